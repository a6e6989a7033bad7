// How long a kept text may be, and how one that is longer is cut: the same
// rule wherever the text comes in (typed, pasted, saved, loaded), so that
// what the teacher sees after an entry is what every later start shows.
// @ts-check

// Lengths count UTF-16 code units, as the browser's own text lengths do; a
// Hangul syllable is one.
export const DAY_TEXT_MAX = 10000;

// A text is cut between the letters a reader sees: a family emoji or a flag
// is several code units, and cut inside them it would show as a box (and a
// lone surrogate would be written to the stores).
const letters = new Intl.Segmenter('ko', { granularity: 'grapheme' });

/**
 * The longest beginning of `text` made of whole letters and at most `max`
 * code units long; `text` itself when it is not longer.
 * @param {string} text
 * @param {number} max
 */
export function cutText(text, max) {
  if (text.length <= max) return text;
  let end = 0;
  for (const { index, segment } of letters.segment(text)) {
    if (index + segment.length > max) break;
    end = index + segment.length;
  }
  return text.slice(0, end);
}

/**
 * A day's text as it is kept: trimmed, cut to 10,000, and trimmed again (a
 * cut may end on a blank), so that keeping a kept text changes nothing.
 * @param {string} text
 */
export function storedDayText(text) {
  return cutText(String(text).trim(), DAY_TEXT_MAX).trimEnd();
}
