// A board left running overnight moves on to the new day by itself: the
// calendar, the timetables, the schedule and the tray show today.
// @ts-check

import { rebuildGrid } from './grid.js';
import { selectedDate, setSelectedDate } from './state.js';
import { resetCalMonth } from './widgets/calendar.js';
import { fetchMealForDate } from './widgets/meal.js';

export const DAY_CHECK_MS = 60000;

let lastRenderedDate = new Date().getDate();

export function checkDayRollover() {
  const today = new Date();
  if (today.getDate() === lastRenderedDate) return;
  lastRenderedDate = today.getDate();
  setSelectedDate(today);
  resetCalMonth();
  // A new day changes what most widgets show (today's ring, the timetables'
  // day, the schedule's week, the lunch): drawn anew, once a day.
  rebuildGrid();
  fetchMealForDate(selectedDate);
}
