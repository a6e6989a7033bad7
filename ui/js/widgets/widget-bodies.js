// Widget bodies: the markup inside each widget element of the grid, by type.
// Bodies are markup text built from the widget records; every piece of user
// text passes through escapeHtml on its way in.
// @ts-check

import { hasOwn } from '../values.js';
import { textWidgetHtml } from './banner.js';
import { analogClockHtml, digitalClockHtml } from './clocks.js';
import { iconWidgetHtml } from './icon-tiles.js';
import { memoHtml } from './memo-text.js';
import { timetableHtml } from './timetable.js';
import { scheduleHtml } from './week-schedule.js';

const WIDGET_BODIES = {
  text: (w) => textWidgetHtml(w),
  clock: () => digitalClockHtml(),
  analogclock: () => analogClockHtml(),
  calendar: () => '<div class="w-calendar" id="home-calendar"></div>',
  meal: () => '<div class="w-meal"><div class="tray-grid" id="tray-grid"></div></div>',
  timetable: (w, colorIdx) => timetableHtml(w, colorIdx),
  memo: (w) => memoHtml(w),
  schedule: (w) => scheduleHtml(w),
  draw: (w) => iconWidgetHtml(w),
  timer: (w) => iconWidgetHtml(w),
  weblink: (w) => iconWidgetHtml(w),
};

export function widgetBodyHtml(w, colorIdx) {
  if (!hasOwn(WIDGET_BODIES, w.type)) return '';
  return WIDGET_BODIES[w.type](w, colorIdx);
}
