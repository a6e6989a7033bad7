// The draw's name list: the participants' colours, the list as the board
// document keeps it, and how typed or pasted text becomes names.
// @ts-check

import { participantNames } from '../participant-names.js';
import { state } from '../state.js';

export { DRAW_NAME_MAX, looksLikeList } from '../participant-names.js';
export { DRAW_COLORS, drawColor } from './draw-colors.js';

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
