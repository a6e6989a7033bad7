// The week schedule: the school days of the selected date's week, one
// editable line per day, each with its own text size and colour.
// @ts-check

import { setDayStyle, setDayText } from '../board-changes.js';
import { weekdayDates, ymd } from '../dates.js';
import { eventStyle, eventText, styleColor, styleScale } from '../day-texts.js';
import { DAYS, TEXT_SCALE_STEP, clampTextScale, selectedDate, state } from '../state.js';
import { editableText, pasteAsPlainText, showPlainText } from '../stored-text.js';
import { escapeHtml, validColor } from '../values.js';
import { CARD_ACTION_ICONS, boardCardHtml, cardActionButtonHtml, cardTitleHtml } from './card.js';
import { limitDayEditor } from './day-text-entry.js';
import { TEXT_FIT, fitBeforeNextFrame, fitText, fitTextWidgetsIn } from './text-fit.js';

function scheduleToolsHtml(key, color) {
  const k = escapeHtml(key);
  return '<div class="sched-tools">' +
    `<button type="button" class="sched-tool-btn" data-sched-scale="${k}" data-delta="-1"` +
    ' data-tooltip="글자 작게" aria-label="글자 작게">−</button>' +
    `<button type="button" class="sched-tool-btn" data-sched-scale="${k}" data-delta="1"` +
    ' data-tooltip="글자 크게" aria-label="글자 크게">+</button>' +
    `<label class="sched-color" data-tooltip="글자색" aria-label="글자색" style="background: ${color}">` +
    `<input type="color" class="sched-color-input" data-sched-color="${k}" value="${color}"></label>` +
    '</div>';
}

function scheduleRowHtml(date, dayName, todayKey) {
  const key = ymd(date);
  const style = eventStyle(key);
  const color = styleColor(style);
  return `<div class="sched-row${key === todayKey ? ' is-today' : ''}">` +
    '<div class="sched-day">' +
    `<span class="sched-day-name">${escapeHtml(dayName)}</span>` +
    `<span class="sched-day-date">${date.getMonth() + 1}/${date.getDate()}</span></div>` +
    '<div class="sched-detail">' +
    `<div class="sched-text" contenteditable="false" data-sched-key="${escapeHtml(key)}"` +
    ` data-scale="${styleScale(style)}" style="color: ${color}">${escapeHtml(eventText(key))}</div></div>` +
    scheduleToolsHtml(key, color) +
    '</div>';
}

export function scheduleHtml(w) {
  const todayKey = ymd(new Date());
  const rows = weekdayDates(selectedDate).map((date, i) => scheduleRowHtml(date, DAYS[i], todayKey)).join('');
  return boardCardHtml(w, {
    cardClass: 'sched-card',
    titleHtml: cardTitleHtml('일정'),
    actionHtml: cardActionButtonHtml('data-open-month', w.id, '월간 일정', CARD_ACTION_ICONS.calendar),
    deleteTooltip: '일정 삭제',
    bodyClass: 'sched-body',
    bodyHtml: rows,
  });
}

function scheduleWrappers() {
  return document.querySelectorAll('#grid-canvas .gw-schedule');
}

export function updateScheduleWidgets() {
  for (const wrapper of /** @type {NodeListOf<HTMLElement>} */ (scheduleWrappers())) {
    const card = wrapper.querySelector('.sched-card');
    const widget = state.widgets.find((w) => w.id === wrapper.dataset.id);
    if (card && widget) card.outerHTML = scheduleHtml(widget);
  }
  fitAllScheduleDetails();
}

/**
 * Shows a day's stored text wherever the schedule lists that day, fitted at
 * the next frame: what the planner calls at each keystroke, instead of
 * building the card anew and fitting all its days.
 * @param {string} key
 */
export function showScheduleDay(key) {
  for (const el of elementsOfDay('.sched-text', 'data-sched-key', key)) {
    if (el.isContentEditable) continue;
    if (showPlainText(/** @type {HTMLElement} */ (el), eventText(key))) fitBeforeNextFrame(el.closest('.sched-detail'));
  }
}

export function fitAllScheduleDetails() {
  fitTextWidgetsIn(scheduleWrappers());
}

function fitScheduleDay(box) {
  const day = TEXT_FIT.scheduleDay;
  if (box) fitText(box, day.selector, day.ratio);
}

// Stores an edited day. The card stays as it is; the day shows the text as
// stored (trimmed, one line feed per line), fitted, as the next redraw would
// show it, without waiting for the frame that typing asked a fit for.
export function saveSchedInline(el) {
  const key = el.dataset.schedKey;
  if (!key) return;
  setDayText(key, editableText(el));
  showPlainText(el, eventText(key));
  fitScheduleDay(el.closest('.sched-detail'));
}

// Elements of one day, compared by value: a key never becomes part of a selector.
function elementsOfDay(selector, attribute, key) {
  return [...document.querySelectorAll(selector)].filter((el) => el.getAttribute(attribute) === key);
}

export function applySchedStyle(key) {
  const style = eventStyle(key);
  const color = styleColor(style);
  for (const text of elementsOfDay('.sched-text', 'data-sched-key', key)) {
    text.dataset.scale = String(styleScale(style));
    text.style.color = color;
    fitScheduleDay(text.closest('.sched-detail'));
  }
  for (const input of elementsOfDay('input[data-sched-color]', 'data-sched-color', key)) {
    input.value = color;
    const swatch = input.closest('.sched-color');
    if (swatch) swatch.style.background = color;
  }
}

// Runs for every step while the teacher drags through the chooser and for
// the final pick, so the day shows the colour as it is chosen.
function onSchedColorPick(input) {
  const color = validColor(input.value);
  const key = input.dataset.schedColor;
  if (!color || !key) return;
  setDayStyle(key, { color });
  applySchedStyle(key);
}

function onScheduleInput(e) {
  const t = e.target;
  if (!t.closest) return;
  if (t.matches('input[data-sched-color]')) {
    onSchedColorPick(t);
    return;
  }
  const text = t.closest('.sched-text');
  if (!text) return;
  // A letter being composed is not cut: the cut waits for its end.
  if (!e.isComposing) limitDayEditor(text);
  fitBeforeNextFrame(text.closest('.sched-detail'));
}

function onScheduleCompositionEnd(e) {
  const text = e.target.closest && e.target.closest('.sched-text');
  if (text && text.isContentEditable && limitDayEditor(text)) fitBeforeNextFrame(text.closest('.sched-detail'));
}

function onScheduleChange(e) {
  const t = e.target;
  if (t.matches && t.matches('input[data-sched-color]')) onSchedColorPick(t);
}

// A day holds plain text only, taken in one piece however many lines it
// has (one input, one fit).
function onSchedulePaste(e) {
  pasteAsPlainText(e, '.sched-text');
}

export function bindScheduleEvents(canvas) {
  canvas.addEventListener('input', onScheduleInput);
  canvas.addEventListener('change', onScheduleChange);
  canvas.addEventListener('paste', onSchedulePaste);
  canvas.addEventListener('compositionend', onScheduleCompositionEnd);
}

export function nextTextScale(current, delta) {
  const base = Number(current);
  const start = Number.isFinite(base) && base !== 0 ? base : 1;
  return Math.round(clampTextScale(start + delta * TEXT_SCALE_STEP) * 100) / 100;
}

// A day's size buttons: one step smaller or larger.
export function stepDayScale(key, delta) {
  const current = (state.eventStyles[key] || {}).scale || 1;
  setDayStyle(key, { scale: nextTextScale(current, delta) });
  applySchedStyle(key);
}
