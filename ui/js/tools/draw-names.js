// The draw's name list: the participants' colours, the list as the board
// document keeps it, and how typed or pasted text becomes names.
// @ts-check

import { state } from '../state.js';

export { DRAW_COLORS, drawColor } from './draw-colors.js';

export const DRAW_NAME_MAX = 15;

/** The name list itself, or an empty list when the document has none. */
export function drawNames() {
  const draw = state && state.draw;
  return draw && Array.isArray(draw.names) ? draw.names : [];
}

// Pasted class lists come numbered ("1. ", "2) ", "- "): such a lead is not
// part of the name.
const SEPARATORS = /[\r\n,\t/]+/;
const NUMBERING = /^[\d\s.\-)]+/;

/**
 * The names in a typed or pasted text, in order: split at line feeds,
 * commas, tabs and slashes, numbering taken off, and only pieces of 1 to 15
 * characters kept (a longer one is dropped, not shortened).
 * @param {string} rawText
 * @returns {string[]}
 */
export function splitDrawNames(rawText) {
  if (!rawText) return [];
  return String(rawText)
    .split(SEPARATORS)
    .map((piece) => piece.replace(NUMBERING, '').trim())
    .filter((piece) => piece.length >= 1 && piece.length <= DRAW_NAME_MAX);
}

/** Whether a text holds a separator, so that a paste is a list. */
export function looksLikeList(text) {
  return /[,\n\t/]/.test(text);
}
