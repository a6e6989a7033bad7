// Where a click on the board goes: the routing of the widgets' buttons, the
// start of an inline edit, and the calendar's days.
// @ts-check

import { requestDeleteWidget } from './delete-widget.js';
import { wasJustDragged } from './grid.js';
import { placeCaretAt, placeCaretAtEnd, startEditing } from './inline-editors.js';
import { openIconTool } from './tools/launcher.js';
import { openWeblinkModal } from './tools/weblink-dialog.js';
import { pickCalendarDay, resetCalMonth, shiftCalMonth } from './widgets/calendar.js';
import { openMealSymbolModal } from './widgets/meal-picker.js';
import { showMemoImageHandle } from './widgets/memo-picture-handle.js';
import { openMonthModal } from './widgets/month-planner.js';
import { openTimetableModal } from './widgets/timetable-editor.js';
import { stepDayScale } from './widgets/week-schedule.js';

export function onCanvasClick(e) {
  if (wasJustDragged) return;
  const t = e.target;
  let el;
  if ((el = t.closest('[data-open-month]'))) return openMonthModal();
  if ((el = t.closest('[data-sched-scale]'))) return stepDayScale(el.dataset.schedScale, Number(el.dataset.delta));
  if ((el = t.closest('[data-edit-weblink]'))) return openWeblinkModal(el.dataset.editWeblink);
  // The tile's own buttons (its delete button) sit inside the tile and are
  // routed by the rules below, so they must not stop routing here.
  if ((el = t.closest('[data-icon-open]')) && !t.closest('button')) {
    return openIconTool(el.dataset.iconOpen, el.dataset.widgetId);
  }
  if ((el = t.closest('[data-dish-photo]'))) return openMealSymbolModal(el.dataset.dishPhoto);
  if ((el = t.closest('[data-delete-widget]'))) return requestDeleteWidget(el.dataset.deleteWidget);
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
