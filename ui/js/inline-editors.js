// The inline editors of the board (banners, memo titles and bodies, schedule
// days): starting an edit with the caret where the teacher clicked, storing
// what an editor holds while it is typed in, and when the edit ends.
// @ts-check

import { setWidgetMembers, typeDayText, typeWidgetMembers } from './board-changes.js';
import { eventText } from './day-texts.js';
import { state } from './state.js';
import { editableText, showPlainText } from './stored-text.js';
import { hideMemoImageHandle, selectedMemoImage } from './widgets/memo-picture-handle.js';
import { saveMemoBody, showMemoBody, storeTypedMemoBody } from './widgets/memo-text.js';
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

// Every editor, once its text is stored, shows what was stored, as the next
// redraw or start of the board will show it: the lines the editing left in
// markup of its own (a div per line, a br holding an empty line open, blank
// lines at the end that trimming drops) become the stored text itself.
export function commitEditable(target) {
  const el = target && target.closest ? target.closest(EDITOR_SELECTOR) : null;
  if (!el) return false;
  el.contentEditable = 'false';
  if (el.dataset.schedKey !== undefined) {
    saveSchedInline(el);
  } else if (el.dataset.textId !== undefined) {
    const banner = state.widgets.find((w) => w.id === el.dataset.textId);
    if (banner) {
      const text = editableText(el).trim();
      setWidgetMembers(banner.id, { text });
      showPlainText(el, text);
      fitText(el.closest('.w-textbox') || el);
    }
  } else if (el.dataset.memoTitleId !== undefined) {
    const memo = state.widgets.find((w) => w.id === el.dataset.memoTitleId);
    if (memo) {
      // An emptied title must stay clickable and read as it was stored.
      const title = editableText(el).trim() || '메모';
      showPlainText(el, title);
      setWidgetMembers(memo.id, { title });
    }
  } else {
    saveMemoBody(el);
    // A picture selected in the old markup would keep its handle on nothing.
    if (showMemoBody(el) && selectedMemoImage && !selectedMemoImage.isConnected) hideMemoImageHandle();
  }
  return true;
}

// The inline editor being edited that an input event came from, or null.
export function editorBeingTyped(target) {
  const el = target && target.closest ? target.closest(EDITOR_SELECTOR) : null;
  return el instanceof HTMLElement && el.isContentEditable && el.closest('#grid-canvas') ? el : null;
}

// Stores what an editor still being typed in holds, as its commit would store
// it, and leaves the editor as it is: no redraw, no refit, the focus, the
// caret and an input method's composition untouched. Only a change is saved.
// An editor committed meanwhile has stored itself already.
export function storeEditable(el) {
  if (!el.isConnected || !el.isContentEditable) return false;
  if (el.dataset.schedKey !== undefined) {
    const key = el.dataset.schedKey;
    const text = editableText(el).trim();
    return text !== eventText(key) && typeDayText(key, text);
  }
  if (el.dataset.memoTextId !== undefined) return storeTypedMemoBody(el);
  if (el.dataset.textId !== undefined) {
    const banner = state.widgets.find((w) => w.id === el.dataset.textId);
    const text = editableText(el).trim();
    return !!banner && banner.text !== text && typeWidgetMembers(banner.id, { text });
  }
  const memo = state.widgets.find((w) => w.id === el.dataset.memoTitleId);
  const title = editableText(el).trim() || '메모';
  return !!memo && memo.title !== title && typeWidgetMembers(memo.id, { title });
}

// Enter ends the edit of one-line editors; banners and memo bodies take line breaks.
export function onCanvasEnter(e) {
  if (e.key !== 'Enter' || e.isComposing) return;
  const el = e.target.closest && e.target.closest('[data-sched-key], [data-memo-title-id]');
  if (!el || !el.isContentEditable) return;
  e.preventDefault();
  el.blur();
}
