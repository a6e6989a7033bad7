// The inline editors of the board (banners, memo titles and bodies, schedule
// days): starting an edit with the caret where the teacher clicked, and
// storing what an editor holds when the edit ends.
// @ts-check

import { setWidgetMembers } from './board-changes.js';
import { state } from './state.js';
import { saveMemoBody } from './widgets/memo-text.js';
import { fitText } from './widgets/text-fit.js';
import { saveSchedInline } from './widgets/week-schedule.js';

// The inline editors, in the order a commit looks for them.
const EDITOR_SELECTOR = '[data-sched-key], [data-text-id], [data-memo-title-id], [data-memo-text-id]';

export function startEditing(el) {
  el.contentEditable = 'true';
  el.focus();
}

export function placeCaretAtEnd(el) {
  const range = document.createRange();
  range.selectNodeContents(el);
  range.collapse(false);
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

function caretRangeAt(x, y) {
  if (document.caretRangeFromPoint) return document.caretRangeFromPoint(x, y);
  if (document.caretPositionFromPoint) {
    const position = document.caretPositionFromPoint(x, y);
    if (!position) return null;
    const range = document.createRange();
    range.setStart(position.offsetNode, position.offset);
    range.collapse(true);
    return range;
  }
  return null;
}

export function placeCaretAt(el, x, y) {
  const range = caretRangeAt(x, y);
  if (!range || !el.contains(range.startContainer)) {
    placeCaretAtEnd(el);
    return;
  }
  const selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
}

export function commitEditable(target) {
  const el = target && target.closest ? target.closest(EDITOR_SELECTOR) : null;
  if (!el) return false;
  el.contentEditable = 'false';
  if (el.dataset.schedKey !== undefined) {
    saveSchedInline(el);
  } else if (el.dataset.textId !== undefined) {
    const banner = state.widgets.find((w) => w.id === el.dataset.textId);
    if (banner) {
      setWidgetMembers(banner.id, { text: el.innerText.trim() });
      fitText(el.closest('.w-textbox') || el);
    }
  } else if (el.dataset.memoTitleId !== undefined) {
    const memo = state.widgets.find((w) => w.id === el.dataset.memoTitleId);
    if (memo) {
      const title = el.innerText.trim() || '메모';
      // An emptied title must stay clickable and read as it was stored.
      if (el.textContent !== title) el.textContent = title;
      setWidgetMembers(memo.id, { title });
    }
  } else {
    saveMemoBody(el);
  }
  return true;
}

// Enter ends the edit of one-line editors; banners and memo bodies take line breaks.
export function onCanvasEnter(e) {
  if (e.key !== 'Enter' || e.isComposing) return;
  const el = e.target.closest && e.target.closest('[data-sched-key], [data-memo-title-id]');
  if (!el || !el.isContentEditable) return;
  e.preventDefault();
  el.blur();
}
