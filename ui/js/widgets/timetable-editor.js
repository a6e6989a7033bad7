// The timetable editor: the dialog for a timetable's name, its period names
// and the week's grid of subjects, moved through with the arrow keys, and
// copied to other timetables. Every field is stored as soon as it is left,
// and while it is typed in (typing-store.js), and the close paths commit the
// field that still has the focus.
// @ts-check

import { setMembersOfWidgets, setWidgetMembers, typeWidgetMembers } from '../board-changes.js';
import { $ } from '../dom.js';
import { DAYS, DEFAULT_PERIODS, PERIOD_COUNT, emptySchedule, state } from '../state.js';
import { showToast } from '../toast.js';
import { escapeHtml, hasOwn } from '../values.js';
import { timetablePeriodLabel, timetableText, updateTimetableWidgets } from './timetable.js';

const TIMETABLE_COPY_NAME_FALLBACK = '이름 없음';
// The dialog has to be on screen before the name field can take the focus.
const TIMETABLE_FOCUS_DELAY_MS = 50;
// Column 0 of the editor's grid holds the period names, columns 1 to 5 the days.
const TIMETABLE_PERIOD_COLUMN = 0;

export let currentEditingTimetableId = null;

/** @returns {HTMLInputElement} */
function nameField() {
  return /** @type {HTMLInputElement} */ ($('tt-modal-name'));
}

/** @returns {NodeListOf<HTMLInputElement>} */
function fieldsOf(container, selector) {
  return container.querySelectorAll(selector);
}

function editedTimetableRecord() {
  if (currentEditingTimetableId === null) return null;
  return state.widgets.find((w) => w.id === currentEditingTimetableId && w.type === 'timetable') || null;
}

function timetableFieldHtml(attrs, value, label) {
  return `<td><input type="text" ${attrs} value="${escapeHtml(value)}" aria-label="${escapeHtml(label)}"` +
    ' autocomplete="off" autocorrect="off" autocapitalize="off" spellcheck="false"></td>';
}

function timetableEditorRowHtml(w, period) {
  let cells = timetableFieldHtml(`class="tt-period-input" data-period="${period}"`, timetablePeriodLabel(w, period),
    DEFAULT_PERIODS[period] + ' 이름');
  for (const day of DAYS) {
    const list = w.schedules && Array.isArray(w.schedules[day]) ? w.schedules[day] : [];
    const subject = typeof list[period] === 'string' ? list[period] : '';
    cells += timetableFieldHtml(`class="tt-subject-input" data-day="${day}" data-period="${period}"`, subject,
      day + '요일 ' + DEFAULT_PERIODS[period]);
  }
  return `<tr>${cells}</tr>`;
}

function timetableEditorHtml(w) {
  const head = '<thead><tr><th scope="col">교시명</th>' +
    DAYS.map((day) => `<th scope="col">${day}</th>`).join('') + '</tr></thead>';
  let rows = '';
  for (let period = 0; period < PERIOD_COUNT; period += 1) rows += timetableEditorRowHtml(w, period);
  return head + `<tbody>${rows}</tbody>`;
}

function setTimetableCopyPanelOpen(open) {
  const panel = $('tt-copy-panel');
  if (panel) panel.hidden = !open;
}

export function openTimetableModal(widgetId) {
  const w = state.widgets.find((item) => item.id === widgetId);
  if (!w || w.type !== 'timetable') return;
  currentEditingTimetableId = widgetId;
  nameField().value = typeof w.name === 'string' ? w.name : '';
  $('tt-modal-table').innerHTML = timetableEditorHtml(w);
  setTimetableCopyPanelOpen(false);
  $('timetable-modal').classList.add('is-open');
  setTimeout(() => {
    const modal = $('timetable-modal');
    // A teacher quick enough to click a field first keeps it: typing must
    // never land in the name instead.
    if (currentEditingTimetableId !== widgetId || modal.contains(document.activeElement)) return;
    $('tt-modal-name').focus();
  }, TIMETABLE_FOCUS_DELAY_MS);
}

function emptyTimetableGrid() {
  return { periodNames: DEFAULT_PERIODS.slice(), schedules: emptySchedule() };
}

function timetableFieldPeriod(input) {
  const period = Number(input.dataset.period);
  return Number.isInteger(period) && period >= 0 && period < PERIOD_COUNT ? period : -1;
}

function readTimetableModal() {
  const grid = emptyTimetableGrid();
  const table = $('tt-modal-table');
  if (!table) return grid;
  for (const input of fieldsOf(table, '.tt-period-input')) {
    const period = timetableFieldPeriod(input);
    if (period >= 0) grid.periodNames[period] = input.value.trim() || DEFAULT_PERIODS[period];
  }
  for (const input of fieldsOf(table, 'input[data-day]')) {
    const period = timetableFieldPeriod(input);
    if (period >= 0 && hasOwn(grid.schedules, input.dataset.day)) {
      grid.schedules[input.dataset.day][period] = input.value.trim();
    }
  }
  return grid;
}

// A period name left empty is stored as its default; the field shows it too,
// so that the editor never disagrees with the card.
function refillEmptyTimetablePeriods(periodNames) {
  for (const input of fieldsOf($('tt-modal-table'), '.tt-period-input')) {
    const period = timetableFieldPeriod(input);
    if (period >= 0 && !input.value.trim()) input.value = periodNames[period];
  }
}

export function commitTimetableModal() {
  const w = editedTimetableRecord();
  if (!w) return;
  const grid = readTimetableModal();
  setWidgetMembers(w.id, { name: nameField().value.trim(), periodNames: grid.periodNames, schedules: grid.schedules });
  updateTimetableWidgets();
  refillEmptyTimetablePeriods(grid.periodNames);
}

// The open editor, when an input event came from one of its fields; else null.
export function timetableBeingTyped(target) {
  if (currentEditingTimetableId === null || !target || !target.closest) return null;
  return target.closest('#tt-modal-table input, input#tt-modal-name') ? $('timetable-modal') : null;
}

// Stores the fields while one is still being typed in, as the commit would,
// but leaves every field as it is: a period name emptied to be typed anew
// stays empty under the caret. Only a change is saved.
export function storeTypedTimetable() {
  const w = editedTimetableRecord();
  if (!w) return false;
  const name = nameField().value.trim();
  const { periodNames, schedules } = readTimetableModal();
  if (JSON.stringify([name, periodNames, schedules]) === JSON.stringify([w.name, w.periodNames, w.schedules])) return false;
  return typeWidgetMembers(w.id, { name, periodNames, schedules });
}

function saveTimetableModal() {
  commitTimetableModal();
  showToast('시간표를 저장하였습니다');
}

export function closeTimetableModal() {
  commitTimetableModal();
  currentEditingTimetableId = null;
  const modal = $('timetable-modal');
  // The commit above has taken the focused field's value; its own change
  // event, which the blur brings, then finds no timetable open.
  if (document.activeElement && modal.contains(document.activeElement)) /** @type {HTMLElement} */ (document.activeElement).blur();
  modal.classList.remove('is-open');
  setTimetableCopyPanelOpen(false);
}

function timetableFieldPosition(input) {
  const period = timetableFieldPeriod(input);
  if (period < 0) return null;
  if (input.classList.contains('tt-period-input')) return { col: TIMETABLE_PERIOD_COLUMN, row: period };
  const day = DAYS.indexOf(input.dataset.day);
  return day < 0 ? null : { col: day + 1, row: period };
}

/** @returns {HTMLInputElement | null} */
function timetableFieldAt(col, row) {
  const table = $('tt-modal-table');
  if (col === TIMETABLE_PERIOD_COLUMN) return table.querySelector(`.tt-period-input[data-period="${row}"]`);
  return table.querySelector(`input[data-day="${DAYS[col - 1]}"][data-period="${row}"]`);
}

function moveTimetableFocus(input, dCol, dRow) {
  const from = timetableFieldPosition(input);
  if (!from) return false;
  const col = from.col + dCol;
  const row = from.row + dRow;
  if (col < TIMETABLE_PERIOD_COLUMN || col > DAYS.length || row < 0 || row >= PERIOD_COUNT) return false;
  const target = timetableFieldAt(col, row);
  if (!target) return false;
  target.focus();
  target.select();
  return true;
}

// An empty field is wholly selected, and so both at its start and its end.
function timetableCaretPlace(input) {
  const length = input.value.length;
  const start = input.selectionStart;
  const end = input.selectionEnd;
  const whole = start === 0 && end === length;
  return {
    atStart: whole || (start === 0 && end === 0),
    atEnd: whole || (start === length && end === length),
  };
}

// Column and row offsets for a key, or null when the key stays in the field.
function timetableNavigationStep(key, input) {
  switch (key) {
    case 'Enter':
    case 'ArrowDown':
      return [0, 1];
    case 'ArrowUp':
      return [0, -1];
    case 'ArrowLeft':
      return timetableCaretPlace(input).atStart ? [-1, 0] : null;
    case 'ArrowRight':
      return timetableCaretPlace(input).atEnd ? [1, 0] : null;
    default:
      return null;
  }
}

function isTimetableGridField(el) {
  return !!el && el.tagName === 'INPUT' && !!el.closest('#tt-modal-table') && !!timetableFieldPosition(el);
}

function onTimetableKeydown(e) {
  const input = e.target;
  // Keys that finish a Korean syllable belong to the input method.
  if (!isTimetableGridField(input) || e.isComposing) return;
  if (e.key === 'Enter') e.preventDefault();
  // With a modifier the keys keep their usual meaning (Shift+arrows select text).
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  const step = timetableNavigationStep(e.key, input);
  if (step && moveTimetableFocus(input, step[0], step[1])) e.preventDefault();
}

function timetableCopyChoiceHtml(w) {
  const label = timetableText(w.name) || TIMETABLE_COPY_NAME_FALLBACK;
  return `<label class="tt-copy-chip"><input type="checkbox" value="${escapeHtml(w.id)}">` +
    `<span>${escapeHtml(label)}</span></label>`;
}

function openTimetableCopyPanel() {
  const others = state.widgets.filter((w) => w.type === 'timetable' && w.id !== currentEditingTimetableId);
  $('tt-copy-list').innerHTML = others.length
    ? others.map(timetableCopyChoiceHtml).join('')
    : '<div class="tt-copy-empty">복사할 다른 시간표가 없습니다.</div>';
  setTimetableCopyPanelOpen(true);
}

function copyTimetableSchedules(schedules) {
  const copy = {};
  for (const day of DAYS) copy[day] = schedules[day].slice();
  return copy;
}

function applyTimetableCopy() {
  const checked = [...fieldsOf($('tt-copy-list'), 'input[type="checkbox"]:checked')].map((box) => box.value);
  if (!checked.length) {
    setTimetableCopyPanelOpen(false);
    return;
  }
  const grid = readTimetableModal();
  const targets = checked.filter((id) => state.widgets.some((w) => w.id === id && w.type === 'timetable'));
  setMembersOfWidgets(targets.map((id) => [id, { periodNames: grid.periodNames.slice(), schedules: copyTimetableSchedules(grid.schedules) }]));
  updateTimetableWidgets();
  setTimetableCopyPanelOpen(false);
  showToast('시간표를 ' + checked.length + '명에게 복사했습니다');
}

export function bindTimetableControls() {
  const bind = (id, type, handler) => {
    const el = $(id);
    if (el) el.addEventListener(type, handler);
  };
  bind('tt-modal-save', 'click', () => saveTimetableModal());
  bind('tt-modal-close', 'click', () => closeTimetableModal());
  bind('tt-modal-copy', 'click', () => openTimetableCopyPanel());
  bind('tt-copy-cancel', 'click', () => setTimetableCopyPanelOpen(false));
  bind('tt-copy-apply', 'click', () => applyTimetableCopy());
  bind('tt-modal-table', 'keydown', onTimetableKeydown);
  bind('tt-modal-table', 'change', () => commitTimetableModal());
  bind('tt-modal-name', 'change', () => commitTimetableModal());
}
