// The draw dialog: one name list shared by three views (the marble race, the
// wheel, the ladder), its tabs, the row where names are typed and shown as
// chips, and the opening of the dialog.
// @ts-check

import { appendDrawNames, clearDrawNameList, removeDrawNameAt } from '../board-changes.js';
import { $ } from '../dom.js';
import { escapeHtml } from '../values.js';
import { drawColor, drawNames, looksLikeList, splitDrawNames } from './draw-names.js';
import { initLadderGame, syncLadderData } from './ladder.js';
import { syncMarbleRouletteIframe } from './marble-view.js';
import { connectRoulette, refreshRouletteAfterListChange, showRouletteView, spinRoulette } from './roulette.js';
import { openToolModal } from './tool-dialogs.js';

export { DRAW_COLORS, drawNames } from './draw-names.js';

/** @typedef {'marble' | 'roulette' | 'ladder'} DrawTab */

const DRAW_TABS = ['marble', 'roulette', 'ladder'];
// The view must be shown and measurable before it is drawn.
const MARBLE_SYNC_MS = 80;
const VIEW_BUILD_MS = 30;
const OPEN_MARBLE_SYNC_MS = 150;
const PASTE_SETTLE_MS = 10;

/** @type {DrawTab} */
export let drawTab = 'marble';

/** Redraws the chips and the count from the list. */
export function renderDrawChips() {
  const strip = $('draw-chips');
  const count = $('draw-chips-count');
  const names = drawNames();
  if (count) count.textContent = names.length + '명';
  if (!strip) return;
  if (names.length === 0) {
    strip.innerHTML = '<span class="draw-chips-empty">명단을 추가해주세요</span>';
    return;
  }
  strip.innerHTML = names.map((name, i) => {
    const safe = escapeHtml(name);
    return `<span class="draw-chip" data-chip-idx="${i}" data-tooltip="${safe}">` +
      `<span class="draw-chip-dot" style="background:${drawColor(i)}"></span>` +
      `<span class="draw-chip-name">${safe}</span>` +
      `<button type="button" class="draw-chip-del" data-chip-del="${i}" aria-label="삭제" data-tooltip="삭제">✕</button></span>`;
  }).join('');
  // The newest name is the one the teacher wants to see.
  strip.scrollLeft = strip.scrollWidth;
}

// After a change of the list: the chips, then the view on show.
function refreshAfterListChange() {
  renderDrawChips();
  if (drawTab === 'marble') syncMarbleRouletteIframe();
  else if (drawTab === 'roulette') refreshRouletteAfterListChange();
  else if (drawTab === 'ladder') syncLadderData();
}

/**
 * Adds the names found in a typed or pasted text.
 * @param {string} rawText
 */
export function addDrawNames(rawText) {
  const names = splitDrawNames(rawText);
  if (names.length === 0) return;
  appendDrawNames(names);
  refreshAfterListChange();
}

/** @param {number} idx  a list position */
export function removeDrawName(idx) {
  const names = drawNames();
  if (!Number.isInteger(idx) || idx < 0 || idx >= names.length) return;
  removeDrawNameAt(idx);
  refreshAfterListChange();
}

export function clearDrawNames() {
  clearDrawNameList();
  refreshAfterListChange();
}

/** @param {string} tab */
export function setDrawTab(tab) {
  const chosen = /** @type {DrawTab} */ (DRAW_TABS.includes(tab) ? tab : 'marble');
  drawTab = chosen;
  for (const button of document.querySelectorAll('#draw-tabs [data-draw-tab]')) {
    const on = /** @type {HTMLElement} */ (button).dataset.drawTab === chosen;
    button.classList.toggle('is-on', on);
    button.setAttribute('aria-selected', String(on));
  }
  for (const view of document.querySelectorAll('#draw-modal .draw-view')) {
    view.classList.toggle('is-on', view.id === 'draw-view-' + chosen);
  }
  if (chosen === 'marble') setTimeout(syncMarbleRouletteIframe, MARBLE_SYNC_MS);
  else if (chosen === 'roulette') setTimeout(showRouletteView, VIEW_BUILD_MS);
  else setTimeout(syncLadderData, VIEW_BUILD_MS);
}

/** @param {string} [tab]  the view to show; the marble race when none is given */
export function openDrawTool(tab) {
  setDrawTab(tab || 'marble');
  renderDrawChips();
  openToolModal('draw-modal');
  if (drawTab === 'marble') setTimeout(syncMarbleRouletteIframe, OPEN_MARBLE_SYNC_MS);
}

/** @param {KeyboardEvent} e */
function onNameKey(e) {
  const input = /** @type {HTMLInputElement} */ (e.currentTarget);
  if (e.isComposing) return;
  if (e.key === 'Enter') {
    e.preventDefault();
    if (input.value.trim() === '') return;
    addDrawNames(input.value);
    input.value = '';
  } else if (e.key === 'Backspace' && input.value === '') {
    const names = drawNames();
    if (names.length > 0) removeDrawName(names.length - 1);
  }
}

/** @param {ClipboardEvent} e */
function onNamePaste(e) {
  const input = /** @type {HTMLInputElement} */ (e.currentTarget);
  // A one-line field drops the line feeds of a pasted class list, and with
  // them the boundaries between names: a list is taken from the clipboard
  // itself, together with what the field held around the selection.
  const pasted = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
  if (pasted && looksLikeList(pasted)) {
    e.preventDefault();
    const start = input.selectionStart ?? input.value.length;
    const end = input.selectionEnd ?? input.value.length;
    const whole = input.value.slice(0, start) + pasted + input.value.slice(end);
    setTimeout(() => {
      addDrawNames(whole);
      input.value = '';
    }, PASTE_SETTLE_MS);
    return;
  }
  setTimeout(() => {
    if (!looksLikeList(input.value)) return;
    addDrawNames(input.value);
    input.value = '';
  }, PASTE_SETTLE_MS);
}

/** Wires the dialog's controls; once, when the board binds its events. */
export function bindDrawTool() {
  connectRoulette({ removeName: removeDrawName });
  initLadderGame();
  const input = /** @type {HTMLInputElement | null} */ ($('draw-name-input'));
  if (input) {
    input.addEventListener('keydown', onNameKey);
    input.addEventListener('paste', onNamePaste);
  }
  const strip = $('draw-chips');
  if (strip) {
    strip.addEventListener('click', (e) => {
      const del = /** @type {HTMLElement} */ (e.target).closest('[data-chip-del]');
      if (del) removeDrawName(Number(/** @type {HTMLElement} */ (del).dataset.chipDel));
    });
    // The strip is one line: a mouse wheel scrolls it sideways.
    strip.addEventListener('wheel', (e) => {
      if (e.deltaX !== 0 || e.deltaY === 0 || strip.scrollWidth <= strip.clientWidth) return;
      e.preventDefault();
      strip.scrollLeft += e.deltaY;
    }, { passive: false });
  }
  const clear = $('draw-name-clear');
  if (clear) clear.addEventListener('click', clearDrawNames);
  const tabs = $('draw-tabs');
  if (tabs) {
    tabs.addEventListener('click', (e) => {
      const tab = /** @type {HTMLElement} */ (e.target).closest('[data-draw-tab]');
      if (tab) setDrawTab(/** @type {HTMLElement} */ (tab).dataset.drawTab || 'marble');
    });
  }
  const spin = $('roulette-spin');
  if (spin) spin.addEventListener('click', spinRoulette);
}
