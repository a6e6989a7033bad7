// The toast: a short message rising at the bottom of the board.
// @ts-check

import { $ } from './dom.js';

const TOAST_SHOW_MS = 2200;
// A little longer than the toast's fade, so it is transparent before it goes.
const TOAST_FADE_MS = 250;

let toastTimer = null;

// The toast is a polite status region so that screen readers read it out;
// the region must exist before its text changes to be announced.
export function prepareToast() {
  const toast = $('app-toast');
  if (!toast) return;
  toast.setAttribute('role', 'status');
  toast.setAttribute('aria-live', 'polite');
  if (!toast.classList.contains('is-visible')) toast.hidden = true;
}

// One toast at a time: a new one replaces the text and starts its time anew.
export function showToast(message) {
  const toast = $('app-toast');
  if (!toast) return;
  toast.textContent = String(message);
  toast.hidden = false;
  clearTimeout(toastTimer);
  // Apply the out-of-view style first, so a toast that was hidden rises from
  // below instead of appearing in place.
  void toast.offsetWidth;
  toast.classList.add('is-visible');
  toastTimer = setTimeout(() => {
    toast.classList.remove('is-visible');
    toastTimer = setTimeout(() => {
      if (!toast.classList.contains('is-visible')) toast.hidden = true;
    }, TOAST_FADE_MS);
  }, TOAST_SHOW_MS);
}
