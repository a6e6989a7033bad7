// The text both stores (local storage and the settings file) receive for a
// document.
// @ts-check

// The stored text of the document: compact JSON with every character beyond
// U+00FF written as a \u escape, so that each character fits in one byte.
// Browsers keep such a text at one byte a character, while a single Korean
// letter makes them keep every character in two; local storage copies the
// whole text on each save, and memo pictures make it megabytes long, so this
// halves the copy. The parsed document is the same.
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
  const pieces = escapeWide(skeleton).split(LONG_TEXT_MARKER_JSON);
  // Only possible if a stored string were the marker itself: write it plainly.
  if (pieces.length !== longTexts.length + 1) return escapeWide(JSON.stringify(doc));
  const kept = new Map();
  const parts = [pieces[0]];
  longTexts.forEach((text, i) => {
    let json = kept.get(text) || longTextJson.get(text);
    if (json === undefined) json = escapeWide(JSON.stringify(text));
    kept.set(text, json);
    parts.push(json, pieces[i + 1]);
  });
  // Only the long strings of this document stay remembered.
  longTextJson = kept;
  return parts.join('');
}
