// Opening and closing the in-page tool dialogs (the draw, the web link).
// They close only through their own close controls: neither Escape nor a
// click on the dimmed board closes them.
// @ts-check

import { $ } from '../dom.js';

/** @param {string} id  the overlay's id */
export function openToolModal(id) {
  const overlay = $(id);
  if (overlay) overlay.classList.add('is-open');
}

/** @param {string} id  the overlay's id */
export function closeToolModal(id) {
  const overlay = $(id);
  if (overlay) overlay.classList.remove('is-open');
}

const TOOL_DIALOGS = ['draw-modal', 'weblink-modal'];

/** Wires the close buttons of the tool dialogs; once, at boot. */
export function bindToolDialogs() {
  for (const button of document.querySelectorAll('[data-close-modal]')) {
    const id = /** @type {HTMLElement} */ (button).dataset.closeModal || '';
    if (TOOL_DIALOGS.includes(id)) button.addEventListener('click', () => closeToolModal(id));
  }
}
