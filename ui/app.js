// Boot of the board document: the order of the start-up steps, the wiring of
// every control, the routing of clicks on the board, the inline editors
// (banners, memo titles and bodies, schedule days), the global keys and the
// periodic tasks (clock tick, day rollover).

const CLOCK_TICK_MS = 1000;
const DAY_CHECK_MS = 60000;
const LOCKED_ALERT = [
  '저장된 설정을 불러오지 못했습니다.',
  '기존 설정을 덮어쓰지 않도록 저장을 잠갔습니다.',
  '',
  '다솜판 창이 두 개 떠 있지 않은지 확인하고,',
  '모두 닫은 뒤 다시 실행해 주세요.',
].join('\n');

// The inline editors, in the order a commit looks for them.
const EDITOR_SELECTOR = '[data-sched-key], [data-text-id], [data-memo-title-id], [data-memo-text-id]';

let lastRenderedDate = new Date().getDate();

// Calls a board function that a later-loaded feature provides, when present.
function callIfPresent(name, ...args) {
  return typeof window[name] === 'function' ? window[name](...args) : undefined;
}

// A failing step must not keep the rest of the board from starting.
function bootStep(name, step) {
  try {
    step();
  } catch (error) {
    console.error('시작 단계 실패 (' + name + '):', error);
  }
}

async function init() {
  await loadSettingsFile();
  loadState();
  bootStep('applyColors', () => applyColors());
  bootStep('buildGrid', () => {
    buildUnderlay();
    buildGrid();
  });
  bootStep('fetchMealForDate', () => callIfPresent('fetchMealForDate', selectedDate));
  bootStep('bindEvents', () => bindEvents());
  bootStep('initTooltipSystem', () => callIfPresent('initTooltipSystem'));
  window.addEventListener('resize', () => {
    callIfPresent('fitAllTextWidgets');
    callIfPresent('fitAllScheduleDetails');
    callIfPresent('hideMemoImageHandle');
  });
  if (document.fonts && document.fonts.ready) {
    document.fonts.ready.then(() => callIfPresent('fitAllTextWidgets'), () => {});
  }
  // Alt+F4 or the taskbar close the window without the title bar: keep the
  // last input anyway.
  window.addEventListener('pagehide', commitPendingEdits);
  window.addEventListener('beforeunload', commitPendingEdits);
  if (!storageReadable) {
    callIfPresent('setSaveWarning', 'locked');
    // Not awaited: the clocks start at once; the alert follows once the
    // host has put an unreadable file aside.
    lockedAlertText(LOCKED_ALERT).then((text) => alert(text));
  }
  setInterval(() => callIfPresent('updateClock'), CLOCK_TICK_MS);
  setInterval(checkDayRollover, DAY_CHECK_MS);
}

// Wires a control that may not be on the page (features that are not built
// yet have no controls).
function on(id, type, handler, options) {
  const el = $(id);
  if (el) el.addEventListener(type, handler, options);
}

function bindEvents() {
  callIfPresent('bindWindowControls');

  on('settings-btn', 'click', () => openSettings());
  on('settings-close', 'click', () => closeSettings());
  on('settings-cancel', 'click', () => closeSettings());
  on('settings-save', 'click', () => saveSettings());
  callIfPresent('bindSettingsControls');
  on('school-search-btn', 'click', () => searchSchool());
  on('in-school-search', 'keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    searchSchool();
  });
  on('export-btn', 'click', () => exportSettings());
  on('import-btn', 'click', () => $('import-file').click());
  on('import-file', 'change', (e) => {
    const input = e.target;
    importSettings(input.files && input.files[0]);
    input.value = '';
  });
  on('confirm-modal-ok', 'click', () => callIfPresent('runConfirmAction'));
  on('confirm-modal-cancel', 'click', () => callIfPresent('closeConfirmModal'));
  on('confirm-modal-close', 'click', () => callIfPresent('closeConfirmModal'));
  // The board area's right-click and the add menu's items.
  callIfPresent('bindContextMenu');
  callIfPresent('bindFeatureControls');
  callIfPresent('bindMealSymbolControls');

  const canvas = $('grid-canvas');
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerUp);
  // A press that leaves the canvas before the drag starts is not captured;
  // its release elsewhere must still end it.
  window.addEventListener('pointerup', onPointerUp);
  window.addEventListener('pointercancel', onPointerUp);
  canvas.addEventListener('click', onCanvasClick);
  canvas.addEventListener('focusout', (e) => commitEditable(e.target));
  callIfPresent('bindTextWidgetEvents', canvas);
  callIfPresent('bindMemoEvents', canvas);
  callIfPresent('bindScheduleEvents', canvas);
  callIfPresent('bindMonthPlannerControls');
  callIfPresent('bindTimetableControls');
  canvas.addEventListener('keydown', onCanvasEnter);

  document.addEventListener('pointerdown', onOutsidePress, true);
  document.addEventListener('keydown', onGlobalKey);
}

function onCanvasClick(e) {
  if (wasJustDragged) return;
  const t = e.target;
  let el;
  if ((el = t.closest('[data-open-month]'))) return openMonthModal();
  if ((el = t.closest('[data-sched-scale]'))) {
    const key = el.dataset.schedScale;
    const current = (state.eventStyles[key] || {}).scale || 1;
    setSchedStyle(key, { scale: nextTextScale(current, Number(el.dataset.delta)) });
    applySchedStyle(key);
    return;
  }
  if ((el = t.closest('[data-edit-weblink]'))) return openWeblinkModal(el.dataset.editWeblink);
  // The tile's own buttons (its delete button) sit inside the tile and are
  // routed by the rules below, so they must not stop routing here.
  if ((el = t.closest('[data-icon-open]')) && !t.closest('button')) {
    return callIfPresent('openIconTool', el.dataset.iconOpen, el.dataset.widgetId);
  }
  if ((el = t.closest('[data-dish-photo]'))) return openMealSymbolModal(el.dataset.dishPhoto);
  if ((el = t.closest('[data-delete-widget]'))) return callIfPresent('requestDeleteWidget', el.dataset.deleteWidget);
  if ((el = t.closest('.memo-inline-img'))) return showMemoImageHandle(el);
  if ((el = t.closest('.sched-detail'))) {
    const text = el.querySelector('.sched-text');
    if (text && document.activeElement !== text) {
      startEditing(text);
      placeCaretAtEnd(text);
    }
    return;
  }
  if ((el = t.closest('[data-text-id], [data-memo-title-id], [data-memo-text-id]'))) {
    if (document.activeElement !== el) {
      startEditing(el);
      placeCaretAt(el, e.clientX, e.clientY);
    }
    return;
  }
  if ((el = t.closest('[data-edit-timetable]'))) return openTimetableModal(el.dataset.editTimetable);
  if ((el = t.closest('[data-cal-nav]'))) return shiftCalMonth(Number(el.dataset.calNav));
  if ((el = t.closest('[data-cal-today]'))) return resetCalMonth();
  if ((el = t.closest('#home-calendar [data-date]'))) return pickCalendarDay(Number(el.dataset.date));
}

function startEditing(el) {
  el.contentEditable = 'true';
  el.focus();
}

function placeCaretAtEnd(el) {
  const range = document.createRange();
  range.selectNodeContents(el);
  range.collapse(false);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

function caretRangeAt(x, y) {
  if (document.caretRangeFromPoint) return document.caretRangeFromPoint(x, y);
  if (document.caretPositionFromPoint) {
    const position = document.caretPositionFromPoint(x, y);
    if (!position) return null;
    const range = document.createRange();
    range.setStart(position.offsetNode, position.offset);
    range.collapse(true);
    return range;
  }
  return null;
}

function placeCaretAt(el, x, y) {
  const range = caretRangeAt(x, y);
  if (!range || !el.contains(range.startContainer)) {
    placeCaretAtEnd(el);
    return;
  }
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

// A day cell of the calendar names a day of the month the calendar shows.
function pickCalendarDay(day) {
  const shown = typeof calCursor !== 'undefined' && calCursor instanceof Date ? calCursor : new Date();
  syncDate(new Date(shown.getFullYear(), shown.getMonth(), day));
}

function commitEditable(target) {
  const el = target && target.closest ? target.closest(EDITOR_SELECTOR) : null;
  if (!el) return false;
  el.contentEditable = 'false';
  if (el.dataset.schedKey !== undefined) {
    saveSchedInline(el);
  } else if (el.dataset.textId !== undefined) {
    const banner = state.widgets.find((w) => w.id === el.dataset.textId);
    if (banner) {
      banner.text = el.innerText.trim();
      saveState();
      if (typeof fitText === 'function') fitText(el.closest('.w-textbox') || el);
    }
  } else if (el.dataset.memoTitleId !== undefined) {
    const memo = state.widgets.find((w) => w.id === el.dataset.memoTitleId);
    if (memo) {
      memo.title = el.innerText.trim() || '메모';
      // An emptied title must stay clickable and read as it was stored.
      if (el.textContent !== memo.title) el.textContent = memo.title;
      saveState();
    }
  } else {
    saveMemoBody(el);
  }
  return true;
}

// Enter ends the edit of one-line editors; banners and memo bodies take line breaks.
function onCanvasEnter(e) {
  if (e.key !== 'Enter' || e.isComposing) return;
  const el = e.target.closest && e.target.closest('[data-sched-key], [data-memo-title-id]');
  if (!el || !el.isContentEditable) return;
  e.preventDefault();
  el.blur();
}

function onOutsidePress(e) {
  const t = e.target;
  if (!(t.closest && (t.closest('.memo-img-handle') || t.closest('.memo-inline-img')))) {
    callIfPresent('hideMemoImageHandle');
  }
  const menu = $('context-menu');
  if (menu && menu.classList.contains('is-open') && !menu.contains(t)) callIfPresent('closeContextMenu');
  const focused = document.activeElement;
  const onEditor = t.closest && !!t.closest('[contenteditable="true"]');
  if (!onEditor && focused && focused.isContentEditable) {
    focused.contentEditable = 'false';
    focused.blur();
    const selection = window.getSelection();
    if (selection) selection.removeAllRanges();
  }
}

function isOpen(id, className = 'is-open') {
  const el = $(id);
  return !!el && el.classList.contains(className);
}

function onGlobalKey(e) {
  if (e.key === 'F11') {
    e.preventDefault();
    callIfPresent('toggleFullscreen');
    return;
  }
  if ((e.key === 'Delete' || e.key === 'Backspace') && typeof selectedMemoImage !== 'undefined' && selectedMemoImage) {
    e.preventDefault();
    deleteSelectedMemoImage();
    return;
  }
  if (e.key !== 'Escape') return;
  if (isOpen('context-menu')) {
    callIfPresent('closeContextMenu');
  } else if (isOpen('confirm-modal')) {
    callIfPresent('closeConfirmModal');
  } else if (isOpen('timetable-modal')) {
    callIfPresent('closeTimetableModal');
  } else if (isOpen('settings-overlay')) {
    callIfPresent('closeSettings');
  } else if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  }
}

function nextTextScale(current, delta) {
  const base = Number(current);
  const start = Number.isFinite(base) && base !== 0 ? base : 1;
  return Math.round(clampTextScale(start + delta * TEXT_SCALE_STEP) * 100) / 100;
}

function checkDayRollover() {
  const today = new Date();
  if (today.getDate() === lastRenderedDate) return;
  lastRenderedDate = today.getDate();
  selectedDate = today;
  callIfPresent('resetCalMonth');
  buildGrid();
  callIfPresent('fetchMealForDate', selectedDate);
}

document.addEventListener('DOMContentLoaded', () => {
  init().catch((error) => console.error('다솜판 시작 실패:', error));
});
