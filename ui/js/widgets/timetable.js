// Pupils' timetables: the card that shows the subjects of the selected day.
// Its editor is timetable-editor.js.
// @ts-check

import { widgetElementOf } from '../dom.js';
import { CARD_COLORS, DAYS, DEFAULT_PERIODS, PERIOD_COUNT, selectedDate, state } from '../state.js';
import { escapeHtml, hasOwn } from '../values.js';
import { CARD_ACTION_ICONS, boardCardHtml, cardActionButtonHtml, cardTitleHtml } from './card.js';

const TIMETABLE_WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토'];
const TIMETABLE_TITLE_FALLBACK = '시간표';

export function selectedDayColumn() {
  const day = selectedDate instanceof Date && !Number.isNaN(selectedDate.getTime())
    ? selectedDate.getDay() : new Date().getDay();
  return TIMETABLE_WEEKDAYS[day];
}

export function timetableText(value) {
  return typeof value === 'string' ? value.trim() : '';
}

export function timetablePeriodLabel(w, index) {
  const names = Array.isArray(w.periodNames) ? w.periodNames : [];
  return timetableText(names[index]) || DEFAULT_PERIODS[index];
}

// Subjects of one weekday; a record from an older or hand-edited document may
// lack the day or hold fewer periods.
function timetableSubjectsOfDay(w, day) {
  const schedules = w.schedules && typeof w.schedules === 'object' ? w.schedules : {};
  const list = hasOwn(schedules, day) && Array.isArray(schedules[day]) ? schedules[day] : [];
  const subjects = [];
  for (let i = 0; i < PERIOD_COUNT; i += 1) subjects.push(timetableText(list[i]));
  return subjects;
}

// Free periods leave no gap: only the periods that have a subject get a row.
function timetableRowsHtml(w, day) {
  if (!DAYS.includes(day)) return '';
  return timetableSubjectsOfDay(w, day).map((subject, i) => (subject
    ? '<div class="tt-row">' +
      `<span class="tt-period">${escapeHtml(timetablePeriodLabel(w, i))}</span>` +
      `<div class="tt-subject"><span class="tt-subject-text">${escapeHtml(subject)}</span></div></div>`
    : '')).join('');
}

function timetableCardColor(colorIdx) {
  const index = Number.isInteger(colorIdx) ? colorIdx : 0;
  const count = CARD_COLORS.length;
  return CARD_COLORS[((index % count) + count) % count];
}

export function timetableHtml(w, colorIdx) {
  const day = selectedDayColumn();
  const rows = timetableRowsHtml(w, day);
  const empty = DAYS.includes(day) ? '일과 없음' : '주말 일과 없음';
  return boardCardHtml(w, {
    cardClass: 'tt-card',
    style: 'background:' + timetableCardColor(colorIdx),
    titleHtml: cardTitleHtml(timetableText(w.name) || TIMETABLE_TITLE_FALLBACK),
    actionHtml: cardActionButtonHtml('data-edit-timetable', w.id, '시간표 편집', CARD_ACTION_ICONS.pencil),
    deleteTooltip: '시간표 삭제',
    bodyClass: 'tt-card-body',
    bodyHtml: rows || `<div class="tt-empty">${empty}</div>`,
  });
}

function timetableCardElement(html) {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content.firstElementChild;
}

// Only the card is replaced: the widget element around it keeps its resize
// handles and its place in the grid.
export function updateTimetableWidgets() {
  let colorIdx = 0;
  for (const w of state.widgets) {
    if (w.type !== 'timetable') continue;
    const html = timetableHtml(w, colorIdx);
    colorIdx += 1;
    const el = widgetElementOf(w.id);
    const card = el ? el.querySelector(':scope > .board-card') : null;
    if (card) card.replaceWith(timetableCardElement(html));
  }
}
