// Small checks and conversions of stored values that every board module
// shares: a document read from a file may hold anything anywhere.
// @ts-check

// "Empty" as the document format uses the word: a missing value and the
// JSON falsy values. (JSON has no NaN, so nothing else is falsy in a document.)
export function isEmptyValue(value) {
  return value === undefined || value === null || value === false || value === 0 || value === '';
}

export function isObject(value) {
  return typeof value === 'object' && value !== null;
}

export function hasOwn(object, key) {
  return Object.prototype.hasOwnProperty.call(object, key);
}

// Plain assignment of a "__proto__" key would change the prototype instead of
// storing an entry, and stored documents may carry any key.
export function putEntry(target, key, value) {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}

// A member that must hold an object keyed by name (date keys, dish names).
// A list there would take the keys as members and drop them when written as
// JSON, so it becomes a plain object; anything else becomes empty.
export function plainRecord(value) {
  if (!isObject(value)) return {};
  if (!Array.isArray(value)) return value;
  const record = {};
  for (const key of Object.keys(value)) putEntry(record, key, value[key]);
  return record;
}

export function escapeHtml(str) {
  if (isEmptyValue(str)) return '';
  let text;
  try {
    text = String(str);
  } catch (err) {
    // An object from a stored document can have members named toString or
    // valueOf that are not functions; it has no text to show.
    return '';
  }
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#039;');
}

export function clampInt(value, min, max, fallback) {
  let number;
  try {
    number = Number(value);
  } catch (err) {
    // Same trap as in escapeHtml: such an object converts to no number at all.
    return fallback;
  }
  if (!Number.isFinite(number)) return fallback;
  return Math.min(max, Math.max(min, Math.round(number)));
}

export function validColor(value) {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : '';
}

export function newId() {
  const random = Math.random().toString(36).slice(2, 9);
  const time = Date.now().toString(36).slice(-3);
  return 'w_' + random + time;
}

// Stored values meant as text. Numbers are what a hand-edited file most
// likely holds instead (a room number, a period); anything else has no
// sensible text and reads as empty.
export function textOrEmpty(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value) && value !== 0) return String(value);
  return '';
}

export function errorMessage(err) {
  return err && typeof err.message === 'string' ? err.message : String(err);
}
