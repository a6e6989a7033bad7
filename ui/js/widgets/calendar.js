// The month calendar, which picks the board's day: the calendar marks it,
// the timetables show its weekday, the week schedule its week and the tray
// its lunch.
// @ts-check

import { daysInMonth, firstOfMonth, weekdayClass, ymd } from '../dates.js';
import { $ } from '../dom.js';
import { selectedDate, setSelectedDate } from '../state.js';
import { escapeHtml } from '../values.js';
import { fetchMealForDate } from './meal.js';
import { updateTimetableWidgets } from './timetable.js';
import { updateScheduleWidgets } from './week-schedule.js';

const CAL_WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토'];

// The first day of the month the calendar shows. The planner has a month of
// its own: it always opens at the selected date's month, wherever the
// calendar is.
let calCursor = firstOfMonth(new Date());

function calendarLabel(first) {
  const month = (first.getMonth() + 1) + '월';
  return first.getFullYear() === new Date().getFullYear() ? month : first.getFullYear() + '년 ' + month;
}

function calendarHeadHtml(first) {
  return '<div class="cal-head">' +
    '<button type="button" class="cal-nav" data-cal-nav="-1" aria-label="이전 달">‹</button>' +
    `<button type="button" class="cal-label" data-cal-today aria-label="이번 달로">${escapeHtml(calendarLabel(first))}</button>` +
    '<button type="button" class="cal-nav" data-cal-nav="1" aria-label="다음 달">›</button>' +
    '</div>';
}

function calendarDayHtml(date, todayKey, selectedKey) {
  const key = ymd(date);
  const marks = (key === todayKey ? ' is-today' : '') + (key === selectedKey ? ' is-selected' : '') +
    weekdayClass(date.getDay());
  const day = date.getDate();
  return `<div class="cal-day" data-date="${day}"><span class="cal-num${marks}">${day}</span></div>`;
}

function calendarGridHtml(first) {
  const lead = first.getDay();
  const days = daysInMonth(first);
  const weeks = Math.ceil((lead + days) / 7);
  const todayKey = ymd(new Date());
  const selectedKey = ymd(selectedDate);
  let cells = CAL_WEEKDAYS.map((name) => `<div class="cal-weekday">${name}</div>`).join('');
  cells += '<div class="cal-blank"></div>'.repeat(lead);
  for (let day = 1; day <= days; day += 1) {
    cells += calendarDayHtml(new Date(first.getFullYear(), first.getMonth(), day), todayKey, selectedKey);
  }
  return `<div class="cal-grid" style="--cal-weeks: ${weeks}">${cells}</div>`;
}

export function renderMiniCalendar() {
  const el = $('home-calendar');
  if (!el) return;
  el.innerHTML = calendarHeadHtml(calCursor) + calendarGridHtml(calCursor);
}

export function shiftCalMonth(delta) {
  calCursor = new Date(calCursor.getFullYear(), calCursor.getMonth() + Number(delta), 1);
  renderMiniCalendar();
}

export function resetCalMonth() {
  calCursor = firstOfMonth(new Date());
  renderMiniCalendar();
}

// Makes `date` the board's day: the calendar marks it, the timetables show
// its weekday, the schedule its week and the tray its lunch. The calendar
// keeps the month it shows.
function syncDate(date) {
  setSelectedDate(new Date(date.getTime()));
  renderMiniCalendar();
  updateTimetableWidgets();
  updateScheduleWidgets();
  fetchMealForDate(selectedDate);
}

// A day cell of the calendar names a day of the month the calendar shows.
export function pickCalendarDay(day) {
  syncDate(new Date(calCursor.getFullYear(), calCursor.getMonth(), day));
}
