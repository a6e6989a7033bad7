// The board grid: renders the widget records onto the 12 × 8 grid, shows the
// cell outlines while the teacher arranges the board, and moves and resizes
// widgets with the pointer. The widget stays put during a drag; a ghost
// previews the target (green when free, red when taken) and the record only
// changes when a valid target is released.

const DRAG_THRESHOLD_PX = 4;
// How long after a finished drag the click that the release produces is ignored.
const JUST_DRAGGED_MS = 50;
// Bodies of these types bring no delete button of their own.
const NO_OWN_DELETE = ['clock', 'analogclock', 'calendar', 'meal'];
const HANDLE_DIRS = ['n', 's', 'w', 'e', 'nw', 'ne', 'sw', 'se'];

let drag = null;
let wasJustDragged = false;
let justDraggedTimer = null;

function isPlaceable(widgets, rect, ignoreId) {
  if (rect.x < 0 || rect.y < 0) return false;
  if (rect.x + rect.w > GRID_COLS || rect.y + rect.h > GRID_ROWS) return false;
  const spec = Object.prototype.hasOwnProperty.call(WIDGET_SPECS, rect.type) ? WIDGET_SPECS[rect.type] : null;
  if (spec && (rect.w < spec.minW || rect.h < spec.minH)) return false;
  return !widgets.some((other) => other.id !== ignoreId && overlaps(rect, other));
}

function gridArea(w) {
  return [w.y + 1, w.x + 1, w.y + w.h + 1, w.x + w.w + 1].join(' / ');
}

function buildUnderlay() {
  const underlay = $('grid-underlay');
  if (!underlay) return;
  underlay.textContent = '';
  const cells = document.createDocumentFragment();
  for (let i = 0; i < GRID_COLS * GRID_ROWS; i += 1) {
    const cell = document.createElement('div');
    cell.className = 'grid-cell';
    cells.appendChild(cell);
  }
  underlay.appendChild(cells);
}

function deleteButtonHtml(w) {
  const label = escapeHtml(WIDGET_SPECS[w.type].label + ' 삭제');
  return `<button type="button" class="widget-delete-btn gw-del-float" data-delete-widget="${escapeHtml(w.id)}"` +
    ` data-tooltip="${label}" aria-label="${label}">` +
    '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg></button>';
}

function handlesHtml() {
  return HANDLE_DIRS.map((dir) => `<div class="gw-handle gw-handle-${dir}" data-dir="${dir}"></div>`).join('');
}

function widgetElement(w, colorIdx) {
  const el = document.createElement('section');
  el.className = 'gw gw-' + w.type;
  el.dataset.id = w.id;
  el.style.gridArea = gridArea(w);
  el.innerHTML = widgetBodyHtml(w, colorIdx) + (NO_OWN_DELETE.includes(w.type) ? deleteButtonHtml(w) : '') + handlesHtml();
  return el;
}

// Calls a refresh that a widget script provides; a widget script that fails
// must not leave the rest of the board unrendered.
function refreshPart(name, ...args) {
  if (typeof window[name] !== 'function') return;
  try {
    window[name](...args);
  } catch (error) {
    console.error('위젯 갱신 실패 (' + name + '):', error);
  }
}

function buildGrid() {
  const canvas = $('grid-canvas');
  if (!canvas) return;
  canvas.textContent = '';
  const elements = document.createDocumentFragment();
  let timetables = 0;
  for (const w of state.widgets) {
    const colorIdx = w.type === 'timetable' ? timetables++ : 0;
    elements.appendChild(widgetElement(w, colorIdx));
  }
  canvas.appendChild(elements);

  refreshPart('observeTextWidgets');
  refreshPart('fitAllTextWidgets');
  refreshPart('fitAllScheduleDetails');
  refreshPart('renderMiniCalendar');
  refreshPart('updateClock');
  if (typeof hasFetchedMeal === 'function' && hasFetchedMeal()) {
    refreshPart('renderTray', lastDishes);
  } else {
    refreshPart('fetchMealForDate', selectedDate);
  }
}

function widgetElementOf(id) {
  const canvas = $('grid-canvas');
  if (!canvas) return null;
  return [...canvas.children].find((el) => el.dataset.id === id) || null;
}

function applyRect(w) {
  const el = widgetElementOf(w.id);
  if (!el) return;
  el.style.gridArea = gridArea(w);
  if (w.type === 'text' && typeof fitText === 'function') {
    const box = el.querySelector('.w-textbox');
    if (box) fitText(box);
  }
}

function cellSize() {
  const canvas = $('grid-canvas');
  const box = canvas.getBoundingClientRect();
  const style = getComputedStyle(canvas);
  const gap = parseFloat(style.columnGap || style.gap);
  const g = Number.isFinite(gap) ? gap : 0;
  return {
    w: (box.width - (GRID_COLS - 1) * g) / GRID_COLS,
    h: (box.height - (GRID_ROWS - 1) * g) / GRID_ROWS,
    gap: g,
  };
}

function showGhost(rect, valid) {
  const ghost = $('grid-ghost');
  if (!ghost) return;
  ghost.style.gridArea = gridArea(rect);
  ghost.classList.add('is-on');
  ghost.classList.toggle('is-invalid', !valid);
}

function hideGhost() {
  const ghost = $('grid-ghost');
  if (ghost) ghost.classList.remove('is-on', 'is-invalid');
}

function isInlineEditor(el) {
  return !!el && el.nodeType === 1 && el.isContentEditable;
}

// Ends the edit in progress: its focus-out handler commits it.
function leaveInlineEditor(editor) {
  editor.contentEditable = 'false';
  editor.blur();
}

function onPointerDown(e) {
  if (e.button !== 0) return;
  const focused = document.activeElement;
  const onEditor = isInlineEditor(e.target) || (e.target.closest && !!e.target.closest('[contenteditable="true"]'));
  if (!onEditor && isInlineEditor(focused)) leaveInlineEditor(focused);
  if (onEditor || e.target.closest('button, input, select, textarea')) return;

  const el = e.target.closest('.gw');
  if (!el) return;
  const widget = state.widgets.find((w) => w.id === el.dataset.id);
  if (!widget) return;
  const handle = e.target.closest('.gw-handle');
  const origin = { x: widget.x, y: widget.y, w: widget.w, h: widget.h };
  drag = {
    widget,
    el,
    resizing: !!handle,
    resizeDir: handle ? handle.dataset.dir || null : null,
    cell: cellSize(),
    startX: e.clientX,
    startY: e.clientY,
    pointerId: e.pointerId,
    origin,
    target: { ...origin, type: widget.type },
    active: false,
    valid: true,
  };
  document.body.classList.add('is-dragging-grid');
  if (drag.resizing) {
    activateDrag();
    e.preventDefault();
  }
}

function activateDrag() {
  drag.active = true;
  drag.el.classList.add('is-dragging');
  try {
    drag.el.setPointerCapture(drag.pointerId);
  } catch (_) {
    // The pointer is already gone (a synthetic or cancelled press); the drag
    // still follows the moves that reach the canvas.
  }
  showGhost(drag.origin, true);
}

function resizedRect(o, dir, dx, dy, spec) {
  const r = { x: o.x, y: o.y, w: o.w, h: o.h };
  if (dir.includes('e')) {
    r.w = clampInt(o.w + dx, spec.minW, GRID_COLS - o.x, o.w);
  } else if (dir.includes('w')) {
    r.x = clampInt(o.x + dx, 0, o.x + o.w - spec.minW, o.x);
    r.w = o.x + o.w - r.x;
  }
  if (dir.includes('s')) {
    r.h = clampInt(o.h + dy, spec.minH, GRID_ROWS - o.y, o.h);
  } else if (dir.includes('n')) {
    r.y = clampInt(o.y + dy, 0, o.y + o.h - spec.minH, o.y);
    r.h = o.y + o.h - r.y;
  }
  return r;
}

function onPointerMove(e) {
  if (!drag) return;
  const travelX = e.clientX - drag.startX;
  const travelY = e.clientY - drag.startY;
  if (!drag.active) {
    if (Math.hypot(travelX, travelY) < DRAG_THRESHOLD_PX) return;
    activateDrag();
  }
  const dx = Math.round(travelX / (drag.cell.w + drag.cell.gap));
  const dy = Math.round(travelY / (drag.cell.h + drag.cell.gap));
  const o = drag.origin;
  let rect;
  if (drag.resizing) {
    rect = resizedRect(o, drag.resizeDir || 'se', dx, dy, WIDGET_SPECS[drag.widget.type]);
  } else {
    rect = {
      x: clampInt(o.x + dx, 0, GRID_COLS - o.w, o.x),
      y: clampInt(o.y + dy, 0, GRID_ROWS - o.h, o.y),
      w: o.w,
      h: o.h,
    };
  }
  rect.type = drag.widget.type;
  drag.target = rect;
  drag.valid = isPlaceable(state.widgets, rect, drag.widget.id);
  showGhost(rect, drag.valid);
}

function onPointerUp() {
  if (!drag) return;
  const finished = drag;
  drag = null;
  if (finished.active) {
    wasJustDragged = true;
    clearTimeout(justDraggedTimer);
    justDraggedTimer = setTimeout(() => { wasJustDragged = false; }, JUST_DRAGGED_MS);
    if (finished.valid) {
      const { x, y, w, h } = finished.target;
      Object.assign(finished.widget, { x, y, w, h });
      applyRect(finished.widget);
      saveState();
    }
    finished.el.classList.remove('is-dragging');
    hideGhost();
  }
  document.body.classList.remove('is-dragging-grid');
}

// ---------------------------------------------------------------------------
// Adding and removing widgets: the right-click menu that adds a widget at the
// cell under the pointer, and the question asked before a widget goes away
// for good.

// The menu never touches the window's edges, so its shadow stays visible.
const CONTEXT_MENU_MARGIN_PX = 10;
// Enough of a banner's text to recognise it in the question.
const BANNER_NAME_CHARS = 10;
const SINGLETON_TOAST_SUFFIX = ' 위젯은 하나만 둘 수 있습니다';
const BOARD_FULL_TOAST = '빈 자리가 부족합니다. 위젯을 줄이거나 옮긴 뒤 추가해라';
// Written the same way after every name: the right particle depends on the
// name's last sound, which the board cannot know for a teacher's own text.
const DELETE_QUESTION_SUFFIX = '을(를) 삭제하시겠습니까?';
// Right-clicks on these keep the web view's own menu (cut, copy, paste).
const OWN_MENU_TARGETS = 'button, input, select, textarea';

let contextMenuCell = null;
let confirmAction = null;

function bindContextMenu() {
  const board = document.querySelector('.chalkboard-bg');
  if (board) board.addEventListener('contextmenu', onBoardContextMenu);
  const menu = $('context-menu');
  if (!menu) return;
  menu.addEventListener('click', onContextMenuClick);
  // The web view's own menu would open on top of ours.
  menu.addEventListener('contextmenu', (e) => e.preventDefault());
}

function onBoardContextMenu(e) {
  const t = e.target;
  if (t.isContentEditable || (t.closest && t.closest(OWN_MENU_TARGETS))) return;
  e.preventDefault();
  openContextMenu(e.clientX, e.clientY, cellAtPoint(e.clientX, e.clientY));
}

// A point in a gap belongs to the cell before it; points beside the grid
// belong to the nearest border cell.
function cellAtPoint(clientX, clientY) {
  const box = $('grid-canvas').getBoundingClientRect();
  const cell = cellSize();
  return {
    x: clampInt(Math.floor((clientX - box.left) / (cell.w + cell.gap)), 0, GRID_COLS - 1, 0),
    y: clampInt(Math.floor((clientY - box.top) / (cell.h + cell.gap)), 0, GRID_ROWS - 1, 0),
  };
}

function openContextMenu(clientX, clientY, cell) {
  const menu = $('context-menu');
  if (!menu) return;
  contextMenuCell = cell;
  // Measured at the window's corner, where nothing narrows it.
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.classList.add('is-open');
  menu.scrollTop = 0;
  const m = CONTEXT_MENU_MARGIN_PX;
  const left = Math.max(m, Math.min(clientX, window.innerWidth - menu.offsetWidth - m));
  const top = Math.max(m, Math.min(clientY, window.innerHeight - menu.offsetHeight - m));
  menu.style.left = left + 'px';
  menu.style.top = top + 'px';
}

function closeContextMenu() {
  const menu = $('context-menu');
  if (menu) menu.classList.remove('is-open');
  contextMenuCell = null;
}

function onContextMenuClick(e) {
  const item = e.target.closest('[data-fast-add]');
  if (!item) return;
  const cell = contextMenuCell;
  try {
    addFastWidget(item.dataset.fastAdd, cell);
  } finally {
    closeContextMenu();
  }
}

function addFastWidget(type, cell) {
  if (!hasOwn(WIDGET_SPECS, type)) return;
  const spec = WIDGET_SPECS[type];
  if (spec.singleton && state.widgets.some((w) => w.type === type)) {
    showToast(spec.label + SINGLETON_TOAST_SUFFIX);
    return;
  }
  const place = placeForNewWidget(type, cell);
  if (!place) {
    showToast(BOARD_FULL_TOAST);
    return;
  }
  state.widgets.push(withTypeData({ id: newId(), type, x: place.x, y: place.y, w: place.w, h: place.h }));
  saveState();
  buildGrid();
}

// The clicked cell is only ever the top left corner: a widget that does not
// fit there is placed elsewhere, never shifted, so it never lands on top of
// what the teacher clicked beside.
function placeForNewWidget(type, cell) {
  const spec = WIDGET_SPECS[type];
  const sizes = [{ w: spec.defW, h: spec.defH }, { w: spec.minW, h: spec.minH }];
  if (cell) {
    for (const { w, h } of sizes) {
      if (isPlaceable(state.widgets, { x: cell.x, y: cell.y, w, h, type })) return { x: cell.x, y: cell.y, w, h };
    }
  }
  for (const { w, h } of sizes) {
    const spot = findFreeSpot(state.widgets, w, h);
    if (spot) return { x: spot.x, y: spot.y, w, h };
  }
  return null;
}

function hasText(value) {
  return typeof value === 'string' && value !== '';
}

// By code points, so that an emoji is never cut in half.
function firstChars(text, count) {
  return Array.from(text).slice(0, count).join('');
}

function widgetNameForQuestion(w) {
  if (w.type === 'timetable' && hasText(w.name)) return `'${w.name}' 시간표`;
  if (w.type === 'memo' && hasText(w.title)) return `'${w.title}' 메모`;
  if (w.type === 'text' && hasText(w.text)) return `'${firstChars(w.text, BANNER_NAME_CHARS)}'`;
  return hasOwn(WIDGET_SPECS, w.type) ? WIDGET_SPECS[w.type].label : '위젯';
}

function requestDeleteWidget(id) {
  const widget = state.widgets.find((w) => w.id === id);
  if (!widget) return;
  showConfirmModal(widgetNameForQuestion(widget) + DELETE_QUESTION_SUFFIX, () => deleteWidget(id));
}

function deleteWidget(id) {
  state.widgets = state.widgets.filter((w) => w.id !== id);
  saveState();
  buildGrid();
}

function showConfirmModal(message, onOk) {
  const modal = $('confirm-modal');
  if (!modal) return;
  $('confirm-modal-message').textContent = String(message);
  confirmAction = typeof onOk === 'function' ? onOk : null;
  modal.classList.add('is-open');
  // Enter on the focused button then keeps the widget; deleting takes a
  // deliberate press on "삭제".
  const cancel = $('confirm-modal-cancel');
  if (cancel) cancel.focus();
}

function closeConfirmModal() {
  const modal = $('confirm-modal');
  if (modal) modal.classList.remove('is-open');
  confirmAction = null;
}

function runConfirmAction() {
  const action = confirmAction;
  try {
    if (action) action();
  } finally {
    closeConfirmModal();
  }
}
