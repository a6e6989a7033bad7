// The draw's name list: the participants' colours, the list as the board
// document keeps it, and how typed or pasted text becomes names.
// @ts-check

import { participantNames } from '../participant-names.js';
import { state } from '../state.js';

export { DRAW_NAME_MAX, looksLikeList } from '../participant-names.js';

/** The participant at list position i has colour i mod 15. */
export const DRAW_COLORS = Object.freeze([
  '#ff6b6b', '#f06595', '#cc5de8', '#845ef7', '#5c7cfa',
  '#339af0', '#22b8cf', '#20c997', '#51cf66', '#94d82d',
  '#fcc419', '#ff922b', '#e03131', '#c2255c', '#9c36b5',
]);

/** @param {number} index */
export function drawColor(index) {
  return DRAW_COLORS[index % DRAW_COLORS.length];
}

/** The name list itself, or an empty list when the document has none. */
export function drawNames() {
  const draw = state && state.draw;
  return draw && Array.isArray(draw.names) ? draw.names : [];
}

/**
 * The names in a typed or pasted text, in order (participantNames): split at
 * line feeds, commas, tabs and slashes, cleaned, numbering taken off, and
 * only pieces of 1 to 15 characters kept; a longer piece is not shortened
 * but answered apart, so that the teacher can be told.
 * @param {string} rawText
 * @returns {{ names: string[], tooLong: string[] }}
 */
export function splitDrawNames(rawText) {
  if (!rawText) return { names: [], tooLong: [] };
  return participantNames([rawText], { typed: true });
}
