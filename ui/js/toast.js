// The toast: a short message rising at the bottom of the board, with at most
// one button (such as an undo) that the keyboard reaches as well as the mouse.
// @ts-check

import { reachFromDialogs } from './dialog-focus.js';
import { $ } from './dom.js';

const TOAST_SHOW_MS = 2200;
// A little longer than the toast's fade, so it is transparent before it goes.
const TOAST_FADE_MS = 250;

/**
 * @typedef {object} ToastAction
 * @property {string} label  the button's text
 * @property {() => void} run  what the button does; the toast goes with it
 */

/**
 * The pending hide, and the toast's button while it shows one: the control
 * that had the focus when it came (Tab goes from there to the button, and
 * the focus goes back there when the button leaves) and the way the button
 * leaves the focus ring of an open dialog.
 * @type {{ timer: ReturnType<typeof setTimeout> | undefined, button: HTMLButtonElement | null,
 *   origin: HTMLElement | null, release: () => void }}
 */
const toastState = { timer: undefined, button: null, origin: null, release: () => {} };

// The toast is a polite status region so that screen readers read it out;
// the region must exist before its text changes to be announced.
export function prepareToast() {
  const toast = $('app-toast');
  if (!toast) return;
  toast.setAttribute('role', 'status');
  toast.setAttribute('aria-live', 'polite');
  if (!toast.classList.contains('is-visible')) toast.hidden = true;
}

/**
 * One toast at a time: a new one replaces the text (and any button) and
 * starts its time anew.
 * @param {string} message
 * @param {{ action?: ToastAction, showMs?: number }} [options]  a button, and
 *   how long the toast stays (2.2 s unless told)
 */
export function showToast(message, { action, showMs = TOAST_SHOW_MS } = {}) {
  const toast = $('app-toast');
  if (!toast) return;
  removeButton(toast);
  toast.textContent = String(message);
  if (action) addButton(toast, action);
  toast.hidden = false;
  clearTimeout(toastState.timer);
  // Apply the out-of-view style first, so a toast that was hidden rises from
  // below instead of appearing in place.
  void toast.offsetWidth;
  toast.classList.add('is-visible');
  toastState.timer = setTimeout(() => hideToast(toast), showMs);
}

/** @param {HTMLElement} toast */
function hideToast(toast) {
  clearTimeout(toastState.timer);
  removeButton(toast);
  toast.classList.remove('is-visible');
  toastState.timer = setTimeout(() => {
    if (!toast.classList.contains('is-visible')) toast.hidden = true;
  }, TOAST_FADE_MS);
}

/**
 * @param {HTMLElement} toast
 * @param {ToastAction} action
 */
function addButton(toast, action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'app-toast-action';
  button.textContent = action.label;
  button.addEventListener('click', () => {
    // Once only: the toast and its button go before the action runs.
    if (toastState.button !== button) return;
    hideToast(toast);
    action.run();
  });
  toast.append(button);
  const focused = document.activeElement;
  toastState.button = button;
  toastState.origin = focused instanceof HTMLElement && focused !== document.body ? focused : null;
  toastState.release = reachFromDialogs(button, toastState.origin);
}

/** @param {HTMLElement} toast */
function removeButton(toast) {
  const { button, origin } = toastState;
  if (!button) return;
  toastState.release();
  toastState.button = null;
  toastState.origin = null;
  toastState.release = () => {};
  // The focus on a button that goes would fall onto the page: it goes back
  // to where it came from.
  if (toast.contains(document.activeElement)) {
    if (origin && origin.isConnected) origin.focus({ preventScroll: true });
    if (toast.contains(document.activeElement)) button.blur();
  }
  button.remove();
}
