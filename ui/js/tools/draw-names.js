// The draw's name list: the participants' colours, the list as the board
// document keeps it, and how typed or pasted text becomes names.
// @ts-check

import { state } from '../state.js';

/** The participant at list position i has colour i mod 15. */
export const DRAW_COLORS = Object.freeze([
  '#ff6b6b', '#f06595', '#cc5de8', '#845ef7', '#5c7cfa',
  '#339af0', '#22b8cf', '#20c997', '#51cf66', '#94d82d',
  '#fcc419', '#ff922b', '#e03131', '#c2255c', '#9c36b5',
]);

export const DRAW_NAME_MAX = 15;

/** @param {number} index */
export function drawColor(index) {
  return DRAW_COLORS[index % DRAW_COLORS.length];
}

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
 * characters kept; a longer piece is not shortened but answered apart, so
 * that the teacher can be told.
 * @param {string} rawText
 * @returns {{ names: string[], tooLong: string[] }}
 */
export function splitDrawNames(rawText) {
  if (!rawText) return { names: [], tooLong: [] };
  const pieces = String(rawText)
    .split(SEPARATORS)
    .map((piece) => piece.replace(NUMBERING, '').trim())
    .filter((piece) => piece.length >= 1);
  return {
    names: pieces.filter((piece) => piece.length <= DRAW_NAME_MAX),
    tooLong: pieces.filter((piece) => piece.length > DRAW_NAME_MAX),
  };
}

/** Whether a text holds a separator, so that a paste is a list. */
export function looksLikeList(text) {
  return /[,\n\t/]/.test(text);
}
