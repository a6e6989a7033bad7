// The board's boot and wiring: the start-up steps in order, what the stores
// are handed of the screen, every control's binding, and the periodic tasks
// (clock tick, day rollover).
// @ts-check

import { bindContextMenu } from './js/add-menu.js';
import { bindBackupControls } from './js/backup.js';
import { offerChangedFile } from './js/changed-file.js';
import { onCanvasClick } from './js/board-clicks.js';
import { onGlobalKey, onOutsidePress } from './js/board-keys.js';
import { bindConfirmDialog } from './js/confirm-dialog.js';
import { DAY_CHECK_MS, checkDayRollover } from './js/day-rollover.js';
import { bindDialogFocus } from './js/dialog-focus.js';
import { $ } from './js/dom.js';
import { bindGridDrag, buildUnderlay, rebuildGrid, watchEditedWidgets } from './js/grid.js';
import { commitEditable, editorBeingTyped, onCanvasEnter, storeEditable } from './js/inline-editors.js';
import { commitPendingEdits, loadSettingsFile, loadState, lockedAlertText, storageReadable } from './js/persistence.js';
import { setSaveWarning } from './js/save-warning.js';
import { bindSchoolSearch } from './js/school-search.js';
import { bindSettingsControls, closeSettings } from './js/settings-dialog.js';
import { selectedDate } from './js/state.js';
import { connectStoreScreen } from './js/store-screen.js';
import { applyColors } from './js/theme.js';
import { bindWindowControls } from './js/title-bar.js';
import { bindDrawTool } from './js/tools/draw.js';
import { bindToolDialogs } from './js/tools/tool-dialogs.js';
import { bindWeblinkDialog } from './js/tools/weblink-dialog.js';
import { prepareToast, showToast } from './js/toast.js';
import { keepTypingStored } from './js/typing-store.js';
import { initTooltipSystem } from './js/tooltip.js';
import { bindTextWidgetEvents } from './js/widgets/banner.js';
import { updateClock } from './js/widgets/clocks.js';
import { bindMealSymbolControls } from './js/widgets/meal-picker.js';
import { fetchMealForDate } from './js/widgets/meal.js';
import { bindMemoPictureHandle, hideMemoImageHandle } from './js/widgets/memo-picture-handle.js';
import { bindMemoEvents } from './js/widgets/memo-text.js';
import { bindMonthPlannerControls } from './js/widgets/month-planner.js';
import { fitAllTextWidgets } from './js/widgets/text-fit.js';
import { bindTimetableControls, commitTimetableModal, storeTypedTimetable, timetableBeingTyped } from './js/widgets/timetable-editor.js';
import { bindScheduleEvents, fitAllScheduleDetails } from './js/widgets/week-schedule.js';

const CLOCK_TICK_MS = 1000;
const LOCKED_ALERT = [
  '저장된 설정을 불러오지 못했습니다.',
  '기존 설정을 덮어쓰지 않도록 저장을 잠갔습니다.',
  '',
  '다솜판 창이 두 개 떠 있지 않은지 확인하고,',
  '모두 닫은 뒤 다시 실행해 주세요.',
].join('\n');

// A failing step must not keep the rest of the board from starting.
function bootStep(name, step) {
  try {
    step();
  } catch (error) {
    console.error('시작 단계 실패 (' + name + '):', error);
  }
}

async function boot() {
  connectStoreScreen({
    showToast, setSaveWarning, commitEditable, commitTimetableModal,
    // An imported board is drawn anew as a whole, like a start.
    applyColors, buildUnderlay, buildGrid: rebuildGrid, fetchMealForDate, closeSettings,
    offerChangedFile,
  });
  await loadSettingsFile();
  loadState();
  bootStep('applyColors', () => applyColors());
  bootStep('buildGrid', () => {
    buildUnderlay();
    rebuildGrid();
  });
  bootStep('fetchMealForDate', () => fetchMealForDate(selectedDate));
  bootStep('bindEvents', () => bindEvents());
  bootStep('initTooltipSystem', () => initTooltipSystem());
  window.addEventListener('resize', () => {
    fitAllTextWidgets();
    fitAllScheduleDetails();
    hideMemoImageHandle();
  });
  if (document.fonts && document.fonts.ready) {
    document.fonts.ready.then(() => fitAllTextWidgets(), () => {});
  }
  // Alt+F4 or the taskbar close the window without the title bar: keep the
  // last input anyway.
  window.addEventListener('pagehide', commitPendingEdits);
  window.addEventListener('beforeunload', commitPendingEdits);
  if (!storageReadable) {
    setSaveWarning('locked');
    // Not awaited: the clocks start at once; the alert follows once the
    // host has put an unreadable file aside.
    lockedAlertText(LOCKED_ALERT).then((text) => alert(text));
  }
  setInterval(() => updateClock(), CLOCK_TICK_MS);
  setInterval(checkDayRollover, DAY_CHECK_MS);
}

// The order of the bindings is the order in which handlers of one event run.
function bindEvents() {
  prepareToast();
  // First, so that a key meant for an open dialog is kept from the board
  // before any of the board's own key handlers sees it.
  bindDialogFocus();
  bindWindowControls();
  bindSettingsControls();
  bindSchoolSearch();
  bindBackupControls();
  bindConfirmDialog();
  bindContextMenu();
  bindMealSymbolControls();
  bindToolDialogs();
  bindWeblinkDialog();

  const canvas = $('grid-canvas');
  watchEditedWidgets(canvas);
  bindGridDrag(canvas);
  canvas.addEventListener('click', onCanvasClick);
  canvas.addEventListener('focusout', (e) => commitEditable(e.target));
  bindTextWidgetEvents(canvas);
  bindMemoEvents(canvas);
  bindMemoPictureHandle(canvas);
  bindScheduleEvents(canvas);
  bindMonthPlannerControls();
  bindTimetableControls();
  bindDrawTool();
  canvas.addEventListener('keydown', onCanvasEnter);
  keepTypingStored([
    { boxOf: editorBeingTyped, store: storeEditable },
    { boxOf: timetableBeingTyped, store: storeTypedTimetable },
  ]);

  document.addEventListener('pointerdown', onOutsidePress, true);
  document.addEventListener('keydown', onGlobalKey);
}

// Module scripts run once the document is parsed, just before DOMContentLoaded.
boot().catch((error) => console.error('다솜판 시작 실패:', error));
