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

// Bodies drawn from their own record alone. A rebuild asks for every body;
// a memo's pictures make its markup costly to clean (megabytes of data URLs),
// so the markup of these is kept until a member of the record changes.
const RECORD_ONLY_BODIES = new Set(['text', 'clock', 'analogclock', 'calendar', 'meal', 'memo', 'draw', 'timer', 'weblink']);
/** @type {Map<string, { members: [string, unknown][], html: string }>} */
const bodyMarkup = new Map();

function sameMembers(w, members) {
  return Object.keys(w).length === members.length && members.every(([key, value]) => w[key] === value);
}

// Strings and numbers only: a nested value could change inside unseen.
function flatMembers(w) {
  const members = Object.entries(w);
  return members.every(([, value]) => value === null || typeof value !== 'object') ? members : null;
}

export function widgetBodyHtml(w, colorIdx) {
  if (!hasOwn(WIDGET_BODIES, w.type)) return '';
  if (!RECORD_ONLY_BODIES.has(w.type)) return WIDGET_BODIES[w.type](w, colorIdx);
  const known = bodyMarkup.get(w.id);
  if (known && sameMembers(w, known.members)) return known.html;
  const html = WIDGET_BODIES[w.type](w, colorIdx);
  const members = flatMembers(w);
  if (members) bodyMarkup.set(w.id, { members, html });
  else bodyMarkup.delete(w.id);
  return html;
}

// Only the bodies of the widgets on the board stay remembered, so that a
// deleted memo does not hold on to its pictures.
/** @param {Set<string>} ids */
export function forgetBodiesExcept(ids) {
  for (const id of bodyMarkup.keys()) {
    if (!ids.has(id)) bodyMarkup.delete(id);
  }
}
