// The draw dialog: one name list shared by three views (the marble race, the
// wheel, the ladder), its tabs, the row where names are typed and shown as
// chips, and the opening of the dialog.
// @ts-check

import { appendDrawNames, clearDrawNameList, putBackDrawNames, removeDrawNameAt } from '../board-changes.js';
import { $ } from '../dom.js';
import { showToast } from '../toast.js';
import { escapeHtml } from '../values.js';
import { DRAW_NAME_MAX, drawColor, drawNames, looksLikeList, splitDrawNames } from './draw-names.js';
import { initLadderGame, syncLadderData } from './ladder.js';
import { syncMarbleRouletteIframe } from './marble-view.js';
import {
  STOPPED_WITHOUT_WINNER, connectRoulette, refreshRouletteAfterListChange, showRouletteView, spinRoulette, stopSpinWithoutWinner,
} from './roulette.js';
import { openToolModal } from './tool-dialogs.js';

export { DRAW_COLORS, drawNames } from './draw-names.js';

/** @typedef {'marble' | 'roulette' | 'ladder'} DrawTab */

const DRAW_TABS = ['marble', 'roulette', 'ladder'];
// The view must be shown and measurable before it is drawn.
const MARBLE_SYNC_MS = 80;
const VIEW_BUILD_MS = 30;
const OPEN_MARBLE_SYNC_MS = 150;
const PASTE_SETTLE_MS = 10;
// Long enough to notice a list gone by mistake and take it back.
const CLEAR_UNDO_MS = 10_000;
const TOO_LONG_MESSAGE = `이름은 ${DRAW_NAME_MAX}자까지만 넣을 수 있습니다`;
const CLEARED = '이름을 모두 지웠습니다';
const CLEARED_DURING_SPIN = '이름을 모두 지웠습니다. 돌던 룰렛은 당첨 없이 멈췄습니다';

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
    showChipOverflow();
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
  strip.scrollTop = strip.scrollHeight;
  showChipOverflow();
}

// A class of thirty does not fit the one-line strip: "모두 보기" then opens
// it into a panel of as many lines as the names need, over the view below.
function showChipOverflow() {
  const strip = $('draw-chips');
  const more = $('draw-chips-more');
  if (!strip || !more) return;
  const open = strip.classList.contains('is-expanded');
  more.hidden = !open && strip.scrollWidth <= strip.clientWidth;
}

/** @param {boolean} open */
function setChipsExpanded(open) {
  const strip = $('draw-chips');
  const more = $('draw-chips-more');
  if (!strip || !more) return;
  strip.classList.toggle('is-expanded', open);
  more.textContent = open ? '접기' : '모두 보기';
  more.setAttribute('aria-expanded', String(open));
  strip.scrollLeft = open ? 0 : strip.scrollWidth;
  showChipOverflow();
}

// After a change of the list: the chips, a spin that can no longer announce
// its winner (on show or not), then the view on show. Answers whether a spin
// was stopped.
function refreshAfterListChange() {
  renderDrawChips();
  const stopped = stopSpinWithoutWinner();
  if (drawTab === 'marble') syncMarbleRouletteIframe();
  else if (drawTab === 'roulette' && !stopped) refreshRouletteAfterListChange();
  else if (drawTab === 'ladder') syncLadderData();
  return stopped;
}

/**
 * Adds the names found in a typed or pasted text. Pieces too long to be a
 * name are not added: the teacher is told, and they are answered so that
 * they can be put back where they were typed, to be shortened.
 * @param {string} rawText
 * @returns {string[]}  the pieces left out for their length
 */
export function addDrawNames(rawText) {
  const { names, tooLong } = splitDrawNames(rawText);
  if (tooLong.length > 0) showToast(TOO_LONG_MESSAGE);
  if (names.length === 0) return tooLong;
  appendDrawNames(names);
  refreshAfterListChange();
  return tooLong;
}

/** @param {number} idx  a list position */
export function removeDrawName(idx) {
  const names = drawNames();
  if (!Number.isInteger(idx) || idx < 0 || idx >= names.length) return;
  removeDrawNameAt(idx);
  if (refreshAfterListChange()) showToast(STOPPED_WITHOUT_WINNER);
}

/**
 * Empties the list at one click; the toast offers it back for 10 s. A spin
 * of the wheel does not hold the bin back: it stops where it is, without a
 * winner, and the toast says so.
 */
export function clearDrawNames() {
  const cleared = drawNames().slice();
  clearDrawNameList();
  const stopped = refreshAfterListChange();
  if (cleared.length === 0) return;
  showToast(stopped ? CLEARED_DURING_SPIN : CLEARED, {
    action: { label: '되돌리기', run: () => undoClear(cleared) },
    showMs: CLEAR_UNDO_MS,
  });
}

/** @param {string[]} cleared  the list as it was */
function undoClear(cleared) {
  putBackDrawNames(cleared);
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
  setChipsExpanded(false);
  renderDrawChips();
  openToolModal('draw-modal');
  // The teacher opens the dialog to type the class in: the name field has
  // the focus at once (the dialog is displayed as soon as it is open).
  const input = $('draw-name-input');
  if (input) input.focus();
  if (drawTab === 'marble') setTimeout(syncMarbleRouletteIframe, OPEN_MARBLE_SYNC_MS);
}

/**
 * Puts what could not be added back into the field, or empties it.
 * @param {HTMLInputElement} input
 * @param {string[]} left
 */
function keepInField(input, left) {
  input.value = left.join(', ');
}

/** @param {KeyboardEvent} e */
function onNameKey(e) {
  const input = /** @type {HTMLInputElement} */ (e.currentTarget);
  if (e.isComposing) return;
  if (e.key === 'Enter') {
    e.preventDefault();
    if (input.value.trim() === '') return;
    keepInField(input, addDrawNames(input.value));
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
    setTimeout(() => keepInField(input, addDrawNames(whole)), PASTE_SETTLE_MS);
    return;
  }
  setTimeout(() => {
    if (!looksLikeList(input.value)) return;
    keepInField(input, addDrawNames(input.value));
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
    // Whether the names overflow the strip changes with its width too.
    if (typeof ResizeObserver === 'function') new ResizeObserver(showChipOverflow).observe(strip);
    // The one-line strip: a mouse wheel scrolls it sideways.
    strip.addEventListener('wheel', (e) => {
      if (e.deltaX !== 0 || e.deltaY === 0 || strip.scrollWidth <= strip.clientWidth) return;
      e.preventDefault();
      strip.scrollLeft += e.deltaY;
    }, { passive: false });
  }
  const more = $('draw-chips-more');
  if (more && strip) {
    more.addEventListener('click', () => setChipsExpanded(!strip.classList.contains('is-expanded')));
    // The open panel lies over the view: a press anywhere else closes it.
    document.addEventListener('pointerdown', (e) => {
      const target = /** @type {Node} */ (e.target);
      if (strip.classList.contains('is-expanded') && !strip.contains(target) && !more.contains(target)) setChipsExpanded(false);
    }, true);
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
