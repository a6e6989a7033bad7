// Elements of the page: by id, and the element of a widget on the board.
// @ts-check

/** @returns {HTMLElement | null} */
export function $(id) {
  return document.getElementById(id);
}

// The grid element of the widget with this id, or null when it is not drawn.
/** @returns {HTMLElement | null} */
export function widgetElementOf(id) {
  const canvas = $('grid-canvas');
  if (!canvas) return null;
  const elements = /** @type {HTMLElement[]} */ ([...canvas.children]);
  return elements.find((el) => el.dataset.id === id) || null;
}

// Wires a control that may not be on the page.
export function on(id, type, handler, options) {
  const el = $(id);
  if (el) el.addEventListener(type, handler, options);
}
