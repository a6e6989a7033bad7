// Deleting a widget, after a question that names it.
// @ts-check

import { removeWidget } from './board-changes.js';
import { showConfirmModal } from './confirm-dialog.js';
import { buildGrid } from './grid.js';
import { WIDGET_SPECS, state } from './state.js';
import { hasOwn } from './values.js';

// Enough of a banner's text to recognise it in the question.
const BANNER_NAME_CHARS = 10;
// Written the same way after every name: the right particle depends on the
// name's last sound, which the board cannot know for a teacher's own text.
const DELETE_QUESTION_SUFFIX = '을(를) 삭제하시겠습니까?';

function hasText(value) {
  return typeof value === 'string' && value !== '';
}

// By code points, so that an emoji is never cut in half.
function firstChars(text, count) {
  return Array.from(text).slice(0, count).join('');
}

function widgetNameForQuestion(w) {
  if (w.type === 'timetable' && hasText(w.name)) return `'${w.name}' 시간표`;
  if (w.type === 'memo' && hasText(w.title)) return `'${w.title}' 메모`;
  if (w.type === 'text' && hasText(w.text)) return `'${firstChars(w.text, BANNER_NAME_CHARS)}'`;
  return hasOwn(WIDGET_SPECS, w.type) ? WIDGET_SPECS[w.type].label : '위젯';
}

export function requestDeleteWidget(id) {
  const widget = state.widgets.find((w) => w.id === id);
  if (!widget) return;
  showConfirmModal(widgetNameForQuestion(widget) + DELETE_QUESTION_SUFFIX, () => deleteWidget(id));
}

function deleteWidget(id) {
  removeWidget(id);
  buildGrid();
}
