// The memo: its card with an editable title and body, saving the body, and
// pasting into it (a picture, shrunk, or plain text).
//
// A memo body may hold pictures, so it is kept as HTML. That HTML travels in
// backups from computer to computer, so every piece of it that enters the
// page passes sanitizeMemoHtml (memo-cleaner.js) first; it is the board's one
// gate for markup that the board did not build itself.
// @ts-check

import { setWidgetMembers, typeWidgetMembers } from '../board-changes.js';
import { koreanErrorText } from '../error-text.js';
import { MEMO_COLOR, state } from '../state.js';
import { editableText, insertPlainText, plainLines, showPlainText } from '../stored-text.js';
import { escapeHtml } from '../values.js';
import { boardCardHtml } from './card.js';
import { sanitizeMemoHtml } from './memo-cleaner.js';
import { downscaleImage } from './picture-file.js';

function memoTitle(w) {
  return (typeof w.title === 'string' ? w.title.trim() : '') || '메모';
}

export function memoHtml(w) {
  const id = escapeHtml(w.id);
  return boardCardHtml(w, {
    cardClass: 'memo-card',
    style: `background: ${MEMO_COLOR}`,
    titleHtml: `<h3 class="memo-title-editable" contenteditable="false" data-memo-title-id="${id}"` +
      ` data-tooltip="클릭하여 제목 수정">${escapeHtml(memoTitle(w))}</h3>`,
    deleteTooltip: '메모 삭제',
    bodyClass: 'memo-card-body',
    bodyHtml: `<div class="memo-text-editable${hasLongRun(w) ? ' has-long-run' : ''}" contenteditable="false"` +
      ` data-memo-text-id="${id}">${memoBodyHtml(w)}</div>`,
  });
}

// Korean lines break only between words. A run of text with no blank in it
// (thousands of letters pasted or typed in one go) then gives the web view
// a single word to fold, which it measures again for every line it makes:
// time that grows with the square of the run, minutes for a long one, with
// the board blank meanwhile. Such a memo may break anywhere instead; no
// word of real writing is this long. Pictures' data addresses are markup,
// not text, and do not count.
const LONG_RUN = /[^\s<>]{1000}/;

/** @param {{ text?: unknown, textHtml?: unknown }} w */
function hasLongRun(w) {
  const text = typeof w.textHtml === 'string' && w.textHtml !== '' ? w.textHtml.replace(/<[^>]*>/g, ' ') : String(w.text ?? '');
  return LONG_RUN.test(text);
}

// The body keeps white space, so the line feeds of plain text show as lines.
function memoBodyHtml(w) {
  if (typeof w.textHtml === 'string' && w.textHtml !== '') return sanitizeMemoHtml(w.textHtml);
  return escapeHtml(w.text);
}

// ---- saving

function memoRecordOf(id) {
  return state.widgets.find((w) => w.id === id && w.type === 'memo');
}

// A body without pictures keeps only its text: formatting typed into it is
// gone after the next redraw, and backups stay small. A body with pictures
// keeps its cleaned markup, whose lines (divs, brs, line feeds) show as they
// do now.
function memoBodyMembers(el) {
  const html = sanitizeMemoHtml(el.innerHTML);
  return { text: editableText(el).trim(), textHtml: html.toLowerCase().includes('<img') ? html : '' };
}

export function saveMemoBody(el) {
  const memo = el && el.dataset ? memoRecordOf(el.dataset.memoTextId) : null;
  if (!memo) return;
  setWidgetMembers(memo.id, memoBodyMembers(el));
}

// Stores a body still being typed in as its commit would, leaving the body
// itself as it is. Answers whether the memo changed.
export function storeTypedMemoBody(el) {
  const memo = el && el.dataset ? memoRecordOf(el.dataset.memoTextId) : null;
  if (!memo) return false;
  const members = memoBodyMembers(el);
  if (members.text === memo.text && members.textHtml === (memo.textHtml || '')) return false;
  typeWidgetMembers(memo.id, members);
  return true;
}

// Makes a body show its record as a redraw would, once its edit is stored:
// the plain text, or the cleaned markup. Answers whether anything changed.
export function showMemoBody(el) {
  const memo = el && el.dataset ? memoRecordOf(el.dataset.memoTextId) : null;
  if (!memo) return false;
  if (typeof memo.textHtml === 'string' && memo.textHtml !== '') {
    const html = memoBodyHtml(memo);
    if (el.innerHTML === html) return false;
    el.innerHTML = html;
    return true;
  }
  return showPlainText(el, typeof memo.text === 'string' ? memo.text : '');
}

// ---- pasting

function memoBodyOf(target) {
  const el = target && target.nodeType === Node.ELEMENT_NODE ? target : target && target.parentElement;
  return el && el.closest ? el.closest('[data-memo-text-id]') : null;
}

// The platform's own paste would bring the source's markup along; the body
// takes a picture, shrunk, or else plain text.
function onMemoPaste(e) {
  const body = memoBodyOf(e.target);
  if (!body) return;
  e.preventDefault();
  const data = e.clipboardData;
  if (!data) return;
  const item = Array.from(data.items || []).find((entry) => typeof entry.type === 'string' && entry.type.startsWith('image/'));
  if (item) {
    const file = item.getAsFile();
    if (file) pasteMemoPicture(body, file, caretRangeIn(body));
    return;
  }
  insertMemoText(body, data.getData('text/plain'));
  saveMemoBody(body);
}

// The selection's range when it lies inside `el`, else null.
function caretRangeIn(el) {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  return el.contains(range.startContainer) && el.contains(range.endContainer) ? range.cloneRange() : null;
}

// The range to insert at: the caret when it is in the body, else where the
// caret was when the paste began, else the end of the body.
function insertionRange(body, earlier) {
  const current = caretRangeIn(body);
  if (current) return current;
  if (earlier && body.contains(earlier.startContainer) && body.contains(earlier.endContainer)) return earlier;
  const range = document.createRange();
  range.selectNodeContents(body);
  range.collapse(false);
  return range;
}

function insertAtRange(body, node, range) {
  range.deleteContents();
  range.insertNode(node);
  range.setStartAfter(node);
  range.collapse(true);
  if (document.activeElement === body) {
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }
}

function insertMemoText(body, text) {
  if (!text) return;
  // The editing command keeps the paste on the undo stack; when the body is
  // not the one being edited it does nothing, and the text goes in directly.
  if (document.activeElement === body && caretRangeIn(body) && insertPlainText(text)) return;
  insertAtRange(body, document.createTextNode(plainLines(text)), insertionRange(body, null));
}

async function pasteMemoPicture(body, file, caret) {
  let url;
  try {
    url = await downscaleImage(file);
  } catch (err) {
    console.error('사진 붙여넣기 실패:', err);
    alert('사진을 넣지 못했습니다: ' + koreanErrorText(err));
    return;
  }
  // A rebuild while the picture was being shrunk replaced the body element.
  const target = body.isConnected ? body : document.querySelector(`[data-memo-text-id="${CSS.escape(body.dataset.memoTextId)}"]`);
  if (!target) return;
  target.focus();
  const img = document.createElement('img');
  img.className = 'memo-inline-img';
  img.src = url;
  insertAtRange(target, img, insertionRange(target, caret));
  saveMemoBody(target);
}

export function bindMemoEvents(canvas) {
  canvas.addEventListener('paste', onMemoPaste);
}
