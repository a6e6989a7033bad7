// A day's text as it is typed or pasted, in the schedule or the planner: cut
// at entry to what the stores keep (storedDayText), with a toast, so that the
// text on screen is the text every later start shows.
// @ts-check

import { editableText, showPlainText } from '../stored-text.js';
import { DAY_TEXT_MAX, storedDayText } from '../text-limits.js';
import { showToast } from '../toast.js';

export const DAY_TEXT_CUT_MESSAGE = '일정은 10,000자까지만 넣을 수 있어 넘친 뒷부분을 잘랐습니다';

/** @param {string} text */
function tooLong(text) {
  return text.length > DAY_TEXT_MAX && text.trim().length > DAY_TEXT_MAX;
}

/**
 * Cuts a planner field that holds more than a day keeps; the caret stays
 * where it was, or at the new end. Answers whether it cut.
 * @param {HTMLTextAreaElement} field
 */
export function limitDayField(field) {
  const text = field.value;
  if (!tooLong(text)) return false;
  const caret = field.selectionEnd;
  field.value = storedDayText(text);
  const at = Math.min(caret, field.value.length);
  field.setSelectionRange(at, at);
  showToast(DAY_TEXT_CUT_MESSAGE);
  return true;
}

/**
 * The same for a schedule day being edited in place: it then holds the kept
 * text as its one text node. Answers whether it cut.
 * @param {HTMLElement} el
 */
export function limitDayEditor(el) {
  const text = editableText(el);
  if (!tooLong(text)) return false;
  const caret = caretOffsetIn(el);
  showPlainText(el, storedDayText(text));
  putCaretAt(el, caret);
  showToast(DAY_TEXT_CUT_MESSAGE);
  return true;
}

// How many characters of the element's text lie before the caret; its end
// when the caret is elsewhere.
/** @param {HTMLElement} el */
function caretOffsetIn(el) {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return Infinity;
  const caret = selection.getRangeAt(0);
  if (!el.contains(caret.endContainer)) return Infinity;
  const before = document.createRange();
  before.selectNodeContents(el);
  before.setEnd(caret.endContainer, caret.endOffset);
  return before.toString().length;
}

/** @param {HTMLElement} el @param {number} offset */
function putCaretAt(el, offset) {
  const selection = window.getSelection();
  const node = el.firstChild;
  if (!selection) return;
  const range = document.createRange();
  if (node && node.nodeType === Node.TEXT_NODE) {
    range.setStart(node, Math.min(offset, /** @type {Text} */ (node).length));
  } else {
    range.selectNodeContents(el);
    range.collapse(false);
  }
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}
