// Which addresses a web-link tile may hold and open: web pages only. Any
// other kind of address would run with the board's own rights when the board
// is open in an ordinary browser ("javascript:"), or show something that is
// not a web page ("file:", "data:"). The same rule serves the dialog when an
// address is saved and the tile when it is clicked, so an address that came
// in some other way (an old file, a backup) is held to it as well.
// @ts-check

/**
 * @typedef {object} WebAddress
 * @property {string} url  the address to keep and open; empty for no address
 *   (and when there is a problem)
 * @property {null | 'scheme' | 'malformed'} problem  why the address is
 *   refused: not a web address, or not an address at all; null when it is fine
 */

// A teacher writes "www.school.kr" or "school.kr/notice" as a browser's
// address bar takes it: without a scheme the address means a secure web page.
const DEFAULT_SCHEME = 'https://';
const WEB_SCHEME = /^https?:\/\//i;
// Something before a colon that could name a scheme ("javascript:", "ftp:").
const SCHEME_LIKE = /^[a-z][a-z0-9+.-]*:/i;
// A host with a port ("localhost:8080", "school.kr:8443/x") looks like a
// scheme too, but what follows its colon is only digits.
const HOST_WITH_PORT = /^[a-z0-9.-]+:\d+(?:[/?#]|$)/i;

/**
 * Reads an address as typed or stored: white space around it is dropped, an
 * address without a scheme gets "https://", and what is left must be an http
 * or https address with a host. An empty address stays empty.
 * @param {unknown} raw
 * @returns {WebAddress}
 */
export function readWebAddress(raw) {
  const typed = String(raw ?? '').trim();
  if (!typed) return { url: '', problem: null };
  // White space or control characters inside: engines differ on what such an
  // address means (some drop them, some encode them), so none is accepted.
  if (/[\s\u0000-\u001f\u007f]/.test(typed)) return { url: '', problem: 'malformed' };
  let url = typed;
  if (!WEB_SCHEME.test(typed)) {
    if (SCHEME_LIKE.test(typed) && !HOST_WITH_PORT.test(typed)) return { url: '', problem: 'scheme' };
    url = DEFAULT_SCHEME + typed;
  }
  // The browser reads the address by the same rules when it opens it, so
  // what is checked here is what would be opened.
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    return { url: '', problem: 'malformed' };
  }
  if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') return { url: '', problem: 'scheme' };
  if (!parsed.hostname) return { url: '', problem: 'malformed' };
  return { url, problem: null };
}
