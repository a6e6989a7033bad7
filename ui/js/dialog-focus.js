// The keyboard focus while a dialog is open. Every in-page dialog is an
// overlay (`.modal-overlay`) shown by its `is-open` class, whoever opens it;
// this module watches those classes and keeps the focus inside the dialog on
// top: it is placed there as the dialog opens, Tab and Shift+Tab go round
// within it, a key aimed at the board behind goes nowhere, and closing gives
// the focus back to where it was. Without this, Tab walks out of a dialog onto
// the board, and Enter there opens a second dialog over the first, whose
// close button is then covered.
// @ts-check

const DIALOG_SELECTOR = '.modal-overlay';
const FOCUSABLE_SELECTOR = [
  'a[href]', 'area[href]', 'button', 'input', 'select', 'textarea', 'iframe', 'summary',
  '[tabindex]', '[contenteditable="true"]', 'audio[controls]', 'video[controls]',
].join(',');

/**
 * An open dialog and the element that had the focus before it opened.
 * @typedef {{ overlay: HTMLElement, returnTo: HTMLElement | null, returnSelector: string }} OpenDialog
 */

/** @type {OpenDialog[]} the open dialogs, the one on top last */
const openDialogs = [];

/**
 * Controls outside every dialog that Tab reaches from the dialog on top all
 * the same (the toast's button, which floats above the dialogs), each with
 * the control that Tab goes to it from.
 * @type {Map<HTMLElement, HTMLElement | null>}
 */
const floatingControls = new Map();

/**
 * Lets Tab reach `control` while a dialog is open: right after `after` when
 * that is one of the dialog's controls, else after the dialog's last. Answers
 * the function that takes it out again.
 * @param {HTMLElement} control
 * @param {HTMLElement | null} after
 */
export function reachFromDialogs(control, after) {
  floatingControls.set(control, after);
  return () => {
    floatingControls.delete(control);
  };
}

/** @param {Element | null} el */
function isShown(el) {
  return !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
}

/**
 * The controls of `root` that Tab reaches, in the order Tab reaches them:
 * positive tab indices first, then the rest in document order.
 * @param {HTMLElement} root
 * @returns {HTMLElement[]}
 */
export function tabbableIn(root) {
  /** @type {HTMLElement[]} */
  const found = [];
  for (const el of root.querySelectorAll(FOCUSABLE_SELECTOR)) {
    if (!(el instanceof HTMLElement) || el.tabIndex < 0) continue;
    if ('disabled' in el && el.disabled) continue;
    if (el.closest('[inert]') || !isShown(el)) continue;
    found.push(el);
  }
  const ordered = found.filter((el) => el.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex);
  return ordered.concat(found.filter((el) => el.tabIndex === 0));
}

/** @returns {OpenDialog | null} */
function topDialog() {
  return openDialogs.length ? openDialogs[openDialogs.length - 1] : null;
}

/**
 * Whether a node belongs to the dialog on top, or is a floating control.
 * @param {OpenDialog} top
 * @param {Node} node
 */
function withinTop(top, node) {
  if (top.overlay.contains(node)) return true;
  for (const control of floatingControls.keys()) {
    if (control.contains(node)) return true;
  }
  return false;
}

/**
 * The controls Tab goes round while `top` is open: its own and the floating
 * controls on show.
 * @param {OpenDialog} top
 */
function tabRing(top) {
  const controls = tabbableIn(top.overlay);
  for (const [control, after] of floatingControls) {
    if (!control.isConnected || control.tabIndex < 0 || !isShown(control)) continue;
    const at = after ? controls.indexOf(after) : -1;
    controls.splice(at < 0 ? controls.length : at + 1, 0, control);
  }
  return controls;
}

/** @param {Element | null} el */
function focusable(el) {
  return el instanceof HTMLElement && el !== document.body && el !== document.documentElement ? el : null;
}

// A control the board redraws (a widget's button after its widget changed)
// is found again by what names it: its id or its data attributes.
/** @param {HTMLElement | null} el */
function selectorOf(el) {
  if (!el) return '';
  if (el.id) return '#' + CSS.escape(el.id);
  const data = [...el.attributes].filter((a) => a.name.startsWith('data-') && a.name !== 'data-tooltip');
  if (!data.length) return '';
  return el.localName + data.map((a) => `[${a.name}="${CSS.escape(a.value)}"]`).join('');
}

// Where a dialog puts the focus as it opens when its own code has not: its
// first control after the head, so that the close button is not what Enter
// presses; the close button when there is nothing else; the dialog itself
// when it holds no control at all.
/** @param {HTMLElement} overlay */
function focusInto(overlay, last = false) {
  const controls = tabbableIn(overlay);
  if (!controls.length) {
    overlay.focus({ preventScroll: true });
    return;
  }
  if (last) {
    controls[controls.length - 1].focus({ preventScroll: true });
    return;
  }
  const inBody = controls.find((el) => !el.closest('.modal-head'));
  (inBody || controls[0]).focus({ preventScroll: true });
}

/** @param {OpenDialog} closed */
function giveFocusBack(closed) {
  const active = document.activeElement;
  const focusWasInside = !focusable(active) || closed.overlay.contains(active);
  if (!focusWasInside) return;
  const below = topDialog();
  let target = closed.returnTo;
  if (!target || !target.isConnected) {
    target = closed.returnSelector ? /** @type {HTMLElement | null} */ (document.querySelector(closed.returnSelector)) : null;
  }
  if (target && isShown(target) && (!below || below.overlay.contains(target))) {
    target.focus({ preventScroll: true });
    if (document.activeElement === target) return;
  }
  if (below) focusInto(below.overlay);
  else if (active instanceof HTMLElement && closed.overlay.contains(active)) active.blur();
}

/**
 * Brings the list of open dialogs in line with the overlays' classes.
 * @param {Element | null} focusBefore  what had the focus before a dialog
 *   that just opened (it may have taken the focus itself already)
 */
function syncOpenDialogs(focusBefore) {
  for (let i = openDialogs.length - 1; i >= 0; i -= 1) {
    const dialog = openDialogs[i];
    if (dialog.overlay.isConnected && dialog.overlay.classList.contains('is-open')) continue;
    openDialogs.splice(i, 1);
    giveFocusBack(dialog);
  }
  for (const overlay of document.querySelectorAll(DIALOG_SELECTOR)) {
    if (!(overlay instanceof HTMLElement) || !overlay.classList.contains('is-open')) continue;
    if (openDialogs.some((dialog) => dialog.overlay === overlay)) continue;
    const before = focusable(focusBefore);
    const returnTo = before && !overlay.contains(before) ? before : null;
    openDialogs.push({ overlay, returnTo, returnSelector: selectorOf(returnTo) });
    if (!overlay.contains(document.activeElement)) focusInto(overlay);
  }
}

/** @param {KeyboardEvent} e */
function onKeyDown(e) {
  syncOpenDialogs(document.activeElement);
  const top = topDialog();
  if (!top) return;
  const target = e.target instanceof Node ? e.target : null;
  const onNothing = !focusable(/** @type {Element | null} */ (target));
  if (target && !onNothing && !withinTop(top, target)) {
    // Aimed at something behind the dialog: it must not act there.
    e.preventDefault();
    e.stopImmediatePropagation();
    focusInto(top.overlay, e.key === 'Tab' && e.shiftKey);
    return;
  }
  if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
  e.preventDefault();
  const controls = tabRing(top);
  if (!controls.length) {
    top.overlay.focus({ preventScroll: true });
    return;
  }
  const at = controls.indexOf(/** @type {HTMLElement} */ (document.activeElement));
  let next;
  if (at < 0) next = e.shiftKey ? controls.length - 1 : 0;
  else next = (at + (e.shiftKey ? -1 : 1) + controls.length) % controls.length;
  controls[next].focus({ preventScroll: true });
}

// Focus that lands behind the dialog on top by any other way (out of the
// draw dialog's game frame, a control's own delayed focus) is taken back.
/** @param {FocusEvent} e */
function onFocusIn(e) {
  syncOpenDialogs(/** @type {Element | null} */ (e.relatedTarget));
  const top = topDialog();
  const target = e.target;
  if (!top || !(target instanceof Node) || withinTop(top, target)) return;
  focusInto(top.overlay);
}

export function bindDialogFocus() {
  const observer = new MutationObserver(() => syncOpenDialogs(document.activeElement));
  for (const overlay of document.querySelectorAll(DIALOG_SELECTOR)) {
    if (!(overlay instanceof HTMLElement)) continue;
    // A click on the dimmed backdrop or on a dialog's plain text keeps the
    // focus in the dialog instead of dropping it onto the page.
    if (!overlay.hasAttribute('tabindex')) overlay.tabIndex = -1;
    observer.observe(overlay, { attributes: true, attributeFilter: ['class'] });
  }
  document.addEventListener('keydown', onKeyDown, true);
  document.addEventListener('focusin', onFocusIn, true);
  syncOpenDialogs(document.activeElement);
}
