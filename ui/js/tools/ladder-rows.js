// The rows above and below the ladder: a name button over every post and a
// result box under it. Each row is n equal cells, so that every name and
// every box stands centred on its post. When a cell is too narrow for a name
// (a class of thirty), the labels take turns on two to four tiers, each as
// wide as that many cells, so that a name still reads whole.
// @ts-check

import { escapeHtml } from '../values.js';
import { drawColor } from './draw-names.js';

// The width a name button needs for three syllables at a readable size, and
// a result box for a short result.
const LABEL_MIN_WIDTH = 56;
const MAX_TIERS = 4;
// A label on k tiers is k cells wide less this clearance (as the style sheet
// sizes it), so the outermost one reaches (k - 1) / 2 cells past the row's
// end; the ladder box's padding takes this much of that.
const LABEL_CLEARANCE = 8;
const BOX_PADDING = 14;

/**
 * The room kept free at either end of the rows and the canvas so that the
 * outermost labels on `tiers` tiers are not cut off by the ladder box.
 * @param {number} width  the box's inner width
 * @param {number} count
 * @param {number} tiers
 */
function sideRoom(width, count, tiers) {
  // The reach past the row's end is (tiers - 1) * cell / 2 less half the
  // clearance, with cell = (width - 2 * side) / count; solved for side.
  const spread = (tiers - 1) / count;
  return Math.max(0, ((spread * width) / 2 - LABEL_CLEARANCE / 2 - BOX_PADDING) / (1 + spread));
}

/**
 * How the labels of `count` posts sit in a ladder box `width` wide: on one
 * tier where a cell is wide enough, else on the fewest tiers (at most four)
 * that give every label room; and the room kept free at either end.
 * @param {number} width
 * @param {number} count
 * @returns {{ tiers: number, side: number }}
 */
export function rowLayout(width, count) {
  if (!(count >= 2) || !(width > 0)) return { tiers: 1, side: 0 };
  for (let tiers = 1; ; tiers += 1) {
    const side = sideRoom(width, count, tiers);
    if (tiers === MAX_TIERS || (tiers * (width - 2 * side)) / count >= LABEL_MIN_WIDTH) {
      return { tiers, side: Math.ceil(side) };
    }
  }
}

/** @param {string[]} names */
export function nameRowHtml(names) {
  return names.map((name, i) => {
    const safe = escapeHtml(name);
    return `<div class="ladder-cell"><button type="button" class="ladder-node" data-ladder-idx="${i}"` +
      ` data-tooltip="${safe} 클릭하여 사다리 타기" style="border-color:${drawColor(i)}">` +
      `<span class="ladder-node-dot" style="background:${drawColor(i)}"></span>` +
      `<span class="ladder-node-name">${safe}</span></button></div>`;
  }).join('');
}

/** @param {string[]} slots */
export function slotRowHtml(slots) {
  return slots.map((text, i) =>
    `<div class="ladder-cell"><input type="text" class="ladder-slot-input" data-slot-idx="${i}"` +
    ` value="${escapeHtml(text)}" placeholder="결과" aria-label="${i + 1}번 결과" autocomplete="off" spellcheck="false"></div>`,
  ).join('');
}

/**
 * Puts both rows on the tiers the box's width needs (the style sheet staggers
 * the cells by `data-tiers`) and keeps the room at the ends free.
 * @param {HTMLElement | null} container  the ladder box
 * @param {HTMLElement | null} top
 * @param {HTMLElement | null} bottom
 * @param {number} count
 */
export function layoutLadderRows(container, top, bottom, count) {
  if (!container) return;
  const style = getComputedStyle(container);
  const width = container.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const { tiers, side } = rowLayout(width, count);
  container.style.setProperty('--ladder-side', side + 'px');
  for (const row of [top, bottom]) {
    if (!row) continue;
    if (tiers > 1) row.dataset.tiers = String(tiers);
    else delete row.dataset.tiers;
  }
}
