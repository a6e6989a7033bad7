// The in-page tool dialogs (the draw dialog, the web-link dialog): an overlay
// is open while it carries `is-open`. They close only through their own close
// controls, never by Escape or a click on the dimmed backdrop, so a teacher
// who misses a button loses nothing typed into them.
// @ts-check

import { $ } from '../dom.js';

/** @param {string} id  the overlay's element id */
export function openToolModal(id) {
  const overlay = $(id);
  if (overlay) overlay.classList.add('is-open');
}

/** @param {string} id  the overlay's element id */
export function closeToolModal(id) {
  const overlay = $(id);
  if (overlay) overlay.classList.remove('is-open');
}

// Delegated, so close controls that a dialog builds later (the draw dialog's
// views) are covered as well as those in the page's markup.
export function bindToolDialogs() {
  document.addEventListener('click', (e) => {
    const target = e.target instanceof Element ? e.target.closest('[data-close-modal]') : null;
    if (target instanceof HTMLElement && target.dataset.closeModal) closeToolModal(target.dataset.closeModal);
  });
}
