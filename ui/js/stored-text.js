// The text the board keeps: the text both stores (local storage and the
// settings file) receive for a document, and the text of an edited box, read
// the way the box shows it and put in the way it will be stored.
// @ts-check

import { escapeHtml } from './values.js';

// The stored text of the document: compact JSON with every character beyond
// U+00FF written as a \u escape, so that each character fits in one byte.
// Local storage copies the whole text on each save, and memo pictures make it
// megabytes long; a text kept at one byte a character is half the copy, and
// half the quota: WebKit counts a text kept at two bytes a character at two
// bytes each against its 5 MiB, and so refused every board above 2.6 MB.
// The parsed document is the same.
const WIDE_CHARACTERS = /[\u0100-\uffff]/g;
// Strings this long are memo bodies with pictures (data URLs). They are
// nearly all of the document and rarely change between two saves, so their
// JSON text is kept from one save to the next instead of being written anew
// on every keystroke.
const LONG_TEXT_CHARS = 4096;
let longTextJson = new Map();
// Stands in for a long string while the rest of the document is written; a
// nonce of this page, so no stored text can be mistaken for it.
const LONG_TEXT_MARKER = '\u0000' + Math.random().toString(36).slice(2) + Date.now().toString(36) + '\u0000';
const LONG_TEXT_MARKER_JSON = JSON.stringify(LONG_TEXT_MARKER);

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder();

// Escaping leaves only one-byte characters, yet an engine may still keep the
// result at two bytes a character, as JavaScriptCore kept the text escaped
// from a document with Korean in it; a text joined from such a piece is kept
// so as a whole. Decoding the text's bytes gives it back at one byte a
// character.
function escapedOneByte(json) {
  return utf8Decoder.decode(utf8Encoder.encode(escapeWide(json)));
}

function escapeWide(json) {
  return json.replace(WIDE_CHARACTERS, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

export function documentText(doc) {
  const longTexts = [];
  const skeleton = JSON.stringify(doc, (key, value) => {
    if (typeof value !== 'string' || value.length < LONG_TEXT_CHARS) return value;
    longTexts.push(value);
    return LONG_TEXT_MARKER;
  });
  const pieces = escapedOneByte(skeleton).split(LONG_TEXT_MARKER_JSON);
  // Only possible if a stored string were the marker itself: write it plainly.
  if (pieces.length !== longTexts.length + 1) return escapedOneByte(JSON.stringify(doc));
  const kept = new Map();
  const parts = [pieces[0]];
  longTexts.forEach((text, i) => {
    let json = kept.get(text) || longTextJson.get(text);
    if (json === undefined) json = escapedOneByte(JSON.stringify(text));
    kept.set(text, json);
    parts.push(json, pieces[i + 1]);
  });
  // Only the long strings of this document stay remembered.
  longTextJson = kept;
  return parts.join('');
}

// ---- the text of an edited box

// Elements that the editors of Chromium and WebKit write as lines of their
// own: Enter wraps each new line in a div (an empty one holding a lone br),
// and pasted or stored markup may bring paragraphs.
const LINE_BLOCK_TAGS = ['DIV', 'P'];

/**
 * The text an edited box shows, one line feed per line break: the way the box
 * renders its markup, which innerText does not tell. innerText counts a block
 * after a line as a break and its br as another, so the empty line that Enter
 * leaves (`<div><br></div>`) reads as two line feeds, and every blank line
 * would double at the next redraw. Here a line ends at a br, at a line feed
 * of the text (the boxes keep white space) and where a block starts or ends
 * after text; a break that closes its block (the br that keeps an empty line
 * open, a br after the last word) ends the line it is on and opens none.
 * @param {Node} root
 * @returns {string}
 */
export function editableText(root) {
  let text = '';
  const startLine = () => {
    if (text !== '' && !text.endsWith('\n')) text += '\n';
  };
  // Walked with an explicit list: a paste of deeply nested markup must not
  // exhaust the stack.
  /** @type {Array<Node | 'end'>} */
  const pending = [];
  for (let child = root.lastChild; child; child = child.previousSibling) pending.push(child);
  while (pending.length) {
    const node = pending.pop();
    if (node === 'end') {
      startLine();
    } else if (node.nodeType === Node.TEXT_NODE) {
      text += /** @type {Text} */ (node).data;
    } else if (node.nodeType === Node.ELEMENT_NODE) {
      const tag = /** @type {Element} */ (node).tagName.toUpperCase();
      if (tag === 'BR') {
        text += '\n';
        continue;
      }
      const block = LINE_BLOCK_TAGS.includes(tag);
      if (block) {
        startLine();
        pending.push('end');
      }
      for (let child = node.lastChild; child; child = child.previousSibling) pending.push(child);
    }
  }
  return text.replace(/\r\n?/g, '\n');
}

/**
 * Plain text as the boxes keep it: line feeds, never carriage returns (text
 * copied on Windows ends its lines with both).
 * @param {string} text
 */
export function plainLines(text) {
  return String(text).replace(/\r\n?/g, '\n');
}

/**
 * Puts pasted plain text into the box being edited at the caret, as one
 * change: one input event and one step of undo. The editing command for text
 * would split it into a paragraph per line, each its own step with its own
 * input event, so a long paste refitted the box once per line; the markup
 * command takes the whole text at once and, since the boxes keep white
 * space, keeps its line feeds as they are. Answers false when the editor
 * refused (the box is not being edited).
 * @param {string} text
 */
export function insertPlainText(text) {
  const lines = plainLines(text);
  if (!lines) return true;
  let markup = escapeHtml(lines);
  // A line feed that ends the last line of a block shows no line after it,
  // so a paste that ends with one (a copied line usually does) would leave
  // the caret at the end of its last word; a br holds the new line open, as
  // Enter would have, and reads as that one line feed.
  if (lines.endsWith('\n') && caretEndsItsLine()) markup += '<br>';
  return document.execCommand('insertHTML', false, markup);
}

/**
 * Takes a paste into an editable box of `boxSelector` as plain text in one
 * piece: pasted markup (a table, a picture, another page's fonts) would show
 * until the commit and then be gone. Pastes elsewhere are left alone.
 * @param {ClipboardEvent} e
 * @param {string} boxSelector
 */
export function pasteAsPlainText(e, boxSelector) {
  const target = e.target instanceof Element ? e.target : null;
  const box = target && target.closest(boxSelector);
  if (!(box instanceof HTMLElement) || !box.isContentEditable) return;
  e.preventDefault();
  const plain = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
  if (plain) insertPlainText(plain);
}

// Whether nothing that shows follows the caret on its line: only the end of
// its block, perhaps after the br or line feed that closes it.
function caretEndsItsLine() {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return false;
  const caret = selection.getRangeAt(0);
  let block = caret.endContainer.nodeType === Node.ELEMENT_NODE
    ? /** @type {Element} */ (caret.endContainer)
    : caret.endContainer.parentElement;
  while (block && !LINE_BLOCK_TAGS.includes(block.tagName.toUpperCase())
    && !(block.parentElement && !block.parentElement.isContentEditable)) {
    block = block.parentElement;
  }
  if (!block) return false;
  const rest = document.createRange();
  rest.setStart(caret.endContainer, caret.endOffset);
  rest.setEnd(block, block.childNodes.length);
  const after = rest.cloneContents();
  const words = after.textContent || '';
  const closingBreaks = after.querySelectorAll('br').length + (words.endsWith('\n') ? 1 : 0);
  return words.replace(/\n$/, '') === '' && closingBreaks <= 1;
}

/**
 * Makes `el` show `text` as its one text node, as the board renders a stored
 * text, unless it shows exactly that already. Answers whether it changed.
 * @param {HTMLElement} el
 * @param {string} text
 */
export function showPlainText(el, text) {
  const only = el.firstChild;
  const same = text === ''
    ? only === null
    : only !== null && only === el.lastChild && only.nodeType === Node.TEXT_NODE && /** @type {Text} */ (only).data === text;
  if (same) return false;
  el.textContent = text;
  return true;
}
