// How text becomes the names of the draw's list: one set of rules for a name
// typed or pasted into the dialog and for a list read from the stores or an
// imported file, so that every name on the list, whichever way it came, is
// one the marble race, the wheel and the ladder can show.
// @ts-check

import { cutText } from './text-limits.js';

/** A name is 1 to 15 code units long (a Hangul syllable is one). */
export const DRAW_NAME_MAX = 15;

// Where a text holds several names. A comma is also how the list reaches the
// marble race, so a name may never hold one.
const SEPARATORS = /[\r\n,\t/]+/;
// Pasted class lists come numbered ("1. ", "2) ", "- "): such a lead is not
// part of the name.
const NUMBERING = /^[\d\s.\-)]+/;

const letters = new Intl.Segmenter('ko', { granularity: 'grapheme' });
// Characters that show nothing: controls, format characters (zero-width
// space, joiners, direction marks, the byte-order mark), lone surrogates,
// and the Hangul fillers and the blank braille pattern, which are letters or
// symbols by their category but are drawn as blanks (and are what people
// type for a name that looks empty).
const INVISIBLE = /[\p{Cc}\p{Cf}\p{Cs}\p{Zl}\p{Zp}\u034f\u115f\u1160\u2800\u3164\uffa0]/gu;
// A letter that shows something; a blank is kept as well, between words.
const SHOWS = /[\p{L}\p{N}\p{P}\p{S}]/u;
const BLANK = /^\p{Zs}+$/u;
// An emoji keeps its joiners and variation selectors: they are what make a
// family or a coloured heart one picture.
const PICTURE = /\p{Extended_Pictographic}/u;

/**
 * The text without what shows nothing: each letter a reader sees is kept
 * whole when it is an emoji, else without its invisible characters, and a
 * letter left with nothing to show (a lone joiner, a mark on nothing or on a
 * blank) goes.
 * @param {string} text
 */
export function visibleText(text) {
  let kept = '';
  for (const { segment } of letters.segment(text)) {
    const letter = PICTURE.test(segment) ? segment : segment.replace(INVISIBLE, '');
    if (SHOWS.test(letter) || BLANK.test(letter)) kept += letter;
  }
  return kept;
}

/**
 * The names in some texts, in their order. Each text is split at line
 * feeds, commas, tabs and slashes; each piece loses what shows nothing and
 * its blanks at both ends, and an empty piece is no name. The same name may
 * come twice.
 *
 * Typed (or pasted) text also loses list numbering before each piece, and a
 * piece longer than 15 is not a name but is answered in `tooLong`: the
 * teacher is there to shorten it. A list read from the stores or a file
 * keeps its leading digits (a name such as "1모둠" was meant so), and a
 * piece longer than 15 is cut to its first 15, never inside a letter: there
 * is nobody to ask, and a shortened name still tells who was meant.
 * @param {string[]} texts
 * @param {{ typed?: boolean }} [how]
 * @returns {{ names: string[], tooLong: string[] }}
 */
export function participantNames(texts, { typed = false } = {}) {
  /** @type {string[]} */
  const names = [];
  /** @type {string[]} */
  const tooLong = [];
  for (const text of texts) {
    for (const raw of String(text).split(SEPARATORS)) {
      let piece = visibleText(raw);
      // Numbering taken off may leave a mark that stood on its last digit.
      if (typed) piece = visibleText(piece.replace(NUMBERING, ''));
      piece = piece.trim();
      if (piece.length > DRAW_NAME_MAX) {
        if (typed) {
          tooLong.push(piece);
          continue;
        }
        piece = cutText(piece, DRAW_NAME_MAX).trimEnd();
      }
      if (piece) names.push(piece);
    }
  }
  return { names, tooLong };
}

/** Whether a text holds a separator, so that a paste is a list. */
export function looksLikeList(text) {
  return /[,\n\t/]/.test(text);
}
