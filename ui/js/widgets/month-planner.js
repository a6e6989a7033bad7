// The month planner: the school days of a whole month to fill in, opened
// from the week schedule's corner button.
// @ts-check

import { setDayText, typeDayText } from '../board-changes.js';
import { daysInMonth, firstOfMonth, isWeekend, weekdayClass, ymd } from '../dates.js';
import { eventStyle, eventText, styleColor } from '../day-texts.js';
import { $ } from '../dom.js';
import { selectedDate } from '../state.js';
import { escapeHtml } from '../values.js';
import { limitDayField } from './day-text-entry.js';
import { showScheduleDay } from './week-schedule.js';

const PLANNER_ID = 'month-modal';
// The first day of the month the planner shows.
let monthCursor = firstOfMonth(new Date());

function plannerTitle(first) {
  return first.getFullYear() + '년 ' + (first.getMonth() + 1) + '월';
}

function plannerCellHtml(date, todayKey) {
  const key = ymd(date);
  const day = date.getDate();
  const weekend = isWeekend(date);
  const classes = 'month-cell' + (weekend ? ' is-weekend' : '') + (key === todayKey ? ' is-today' : '');
  const number = `<span class="month-day${weekdayClass(date.getDay())}">${day}</span>`;
  if (weekend) return `<div class="${classes}">${number}</div>`;
  const label = escapeHtml(`${date.getMonth() + 1}월 ${day}일 일정`);
  return `<div class="${classes}">${number}` +
    `<textarea class="month-input" data-date-key="${escapeHtml(key)}" placeholder="일정" aria-label="${label}"` +
    ` style="color: ${styleColor(eventStyle(key))}">${escapeHtml(eventText(key))}</textarea></div>`;
}

function renderMonthGrid() {
  const title = $('month-title');
  const grid = $('month-grid');
  if (title) title.textContent = plannerTitle(monthCursor);
  if (!grid) return;
  const lead = monthCursor.getDay();
  const days = daysInMonth(monthCursor);
  const todayKey = ymd(new Date());
  let cells = '<div class="month-cell is-blank"></div>'.repeat(lead);
  for (let day = 1; day <= days; day += 1) {
    cells += plannerCellHtml(new Date(monthCursor.getFullYear(), monthCursor.getMonth(), day), todayKey);
  }
  grid.style.setProperty('--month-weeks', String(Math.ceil((lead + days) / 7)));
  grid.innerHTML = cells;
}

export function openMonthModal() {
  monthCursor = firstOfMonth(selectedDate);
  renderMonthGrid();
  const modal = $(PLANNER_ID);
  if (modal) modal.classList.add('is-open');
}

function closeMonthModal() {
  const modal = $(PLANNER_ID);
  if (modal) modal.classList.remove('is-open');
}

function shiftPlannerMonth(delta) {
  monthCursor = new Date(monthCursor.getFullYear(), monthCursor.getMonth() + delta, 1);
  renderMonthGrid();
}

// Every keystroke is stored and shown on the schedule at once, and saved
// with the keystrokes of the same frame; leaving the field saves at once.
// The field itself keeps what was typed, untrimmed, unless it is longer than
// a day keeps: it is then cut as the stores cut it. Only that day's line of
// the schedule changes: a long day's text must not be laid out again in
// every day of the card at every keystroke.
function saveMonthEvent(input, typing) {
  const key = input.dataset.dateKey;
  if (!key) return;
  if (typing) typeDayText(key, input.value);
  else setDayText(key, input.value);
  showScheduleDay(key);
}

function onMonthField(e) {
  const t = e.target;
  if (!t.matches || !t.matches('.month-input')) return;
  // A letter being composed is not cut: the cut waits for its end.
  if (!e.isComposing) limitDayField(t);
  saveMonthEvent(t, e.type === 'input');
}

function onMonthCompositionEnd(e) {
  const t = e.target;
  if (t.matches && t.matches('.month-input') && limitDayField(t)) saveMonthEvent(t, true);
}

// The planner closes only by its ✕: neither Escape nor a press beside the
// panel throws away the month the teacher is filling in.
export function bindMonthPlannerControls() {
  const prev = $('month-prev');
  const next = $('month-next');
  const grid = $('month-grid');
  const modal = $(PLANNER_ID);
  if (prev) prev.addEventListener('click', () => shiftPlannerMonth(-1));
  if (next) next.addEventListener('click', () => shiftPlannerMonth(1));
  if (grid) {
    grid.addEventListener('input', onMonthField);
    grid.addEventListener('change', onMonthField);
    grid.addEventListener('compositionend', onMonthCompositionEnd);
  }
  if (modal) {
    for (const close of modal.querySelectorAll(`[data-close-modal="${PLANNER_ID}"]`)) {
      close.addEventListener('click', closeMonthModal);
    }
  }
}
