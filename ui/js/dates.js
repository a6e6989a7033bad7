// Calendar dates as the board keys and shows them: date keys, months, the
// school week of a day, weekends.
// @ts-check

import { DAYS } from './state.js';

export const SUNDAY = 0;
export const SATURDAY = 6;

// The key of a day in every store: "20260824", of the local day.
export function ymd(date) {
  const two = (number) => String(number).padStart(2, '0');
  return String(date.getFullYear()) + two(date.getMonth() + 1) + two(date.getDate());
}

export function firstOfMonth(date) {
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

export function daysInMonth(first) {
  return new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
}

// Monday to Friday of the school week `base` belongs to; a Saturday or a
// Sunday belongs to the coming week. Dates are built from calendar fields,
// never by adding milliseconds, so a clock change cannot shift a day.
export function weekdayDates(base) {
  const weekday = base.getDay();
  const toMonday = weekday === SUNDAY ? 1 : weekday === SATURDAY ? 2 : 1 - weekday;
  const dates = [];
  for (let i = 0; i < DAYS.length; i += 1) {
    dates.push(new Date(base.getFullYear(), base.getMonth(), base.getDate() + toMonday + i));
  }
  return dates;
}

export function isWeekend(date) {
  const weekday = date.getDay();
  return weekday === SUNDAY || weekday === SATURDAY;
}

// The class that colours a Sunday or a Saturday in the calendar and the planner.
export function weekdayClass(weekday) {
  if (weekday === SUNDAY) return ' is-sun';
  if (weekday === SATURDAY) return ' is-sat';
  return '';
}
