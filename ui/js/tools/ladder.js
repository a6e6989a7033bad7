// The ladder view of the draw dialog: one post per participant, random
// bridges between neighbours, the names above and the result boxes the
// teacher fills below; a participant's run creeps down the ladder in their
// colour, all can run together, or every path can be shown at once.
// @ts-check

import { $ } from '../dom.js';
import { showToast } from '../toast.js';
import { drawColor, drawNames } from './draw-names.js';
import { calculatePaths, generateBridges, pointAlong, slotsFor, stepPerFrame } from './ladder-geometry.js';
import { drawLadder, ladderGeometry, ladderMinHeight } from './ladder-canvas.js';
import { resultLineHtml, resultListHtml } from './ladder-results.js';
import { layoutLadderRows, nameRowHtml, slotRowHtml } from './ladder-rows.js';
import { playLadderStepSound, playWinFanfare } from './sounds.js';

/**
 * @typedef {import('./ladder-geometry.js').LadderBridge} LadderBridge
 * @typedef {import('./ladder-geometry.js').LadderPath} LadderPath
 * @typedef {import('./ladder-geometry.js').LadderPoint} LadderPoint
 * @typedef {import('./ladder-geometry.js').LadderTracer} LadderTracer
 */

const TOO_FEW = '참가자를 2명 이상 입력해라';
// From this many names the results no longer fit one line under the ladder:
// they go into a list beside it, one participant to a line, and the dialog
// widens to give the posts room.
const RESULT_LIST_FROM = 9;
// While a ladder taller than its box is run, the lowest runner's head is
// kept at this fraction of the box's height, so that the box scrolls along
// and ends showing the result boxes.
const FOLLOW_AT = 0.55;

export const ladderData = {
  /** @type {string[]} */
  names: [],
  /** @type {string[]} */
  slots: [],
  /** @type {LadderBridge[]} */
  bridges: [],
  /** @type {LadderPath[]} */
  paths: [],
  /** @type {LadderTracer[]} */
  tracers: [],
  revealed: false,
  animating: false,
  animFrameId: 0,
};

function setResultLine(html) {
  const line = $('ladder-result');
  if (line) line.innerHTML = html;
}

function stopAnimation() {
  if (ladderData.animFrameId) cancelAnimationFrame(ladderData.animFrameId);
  ladderData.animFrameId = 0;
  ladderData.animating = false;
}

/** Rebuilds the ladder from the name list: a new ladder, fresh rows. */
export function syncLadderData() {
  ladderData.names = drawNames().slice();
  ladderData.slots = slotsFor(ladderData.slots, ladderData.names.length);
  generateLadderBridges();
  renderLadderUI();
  renderLadderBoard();
}

/** New random bridges; the runs, the reveal and the result line are cleared. */
export function generateLadderBridges() {
  ladderData.bridges = [];
  ladderData.paths = [];
  ladderData.tracers = [];
  ladderData.revealed = false;
  stopAnimation();
  setResultLine('');
  const count = ladderData.names.length;
  if (count >= 2) {
    ladderData.bridges = generateBridges(count);
    calculateLadderPaths();
  }
  sizeLadderRoom();
}

/**
 * Gives the canvas the height its closest turns need (the ladder box then
 * scrolls) and shows a new ladder from its top.
 */
function sizeLadderRoom() {
  const wrap = ladderCanvas()?.parentElement;
  if (wrap) {
    const need = ladderMinHeight(ladderData.names.length, ladderData.bridges);
    wrap.style.minHeight = need > 0 ? need + 'px' : '';
  }
  const container = $('ladder-container');
  if (container) container.scrollTop = 0;
}

export function calculateLadderPaths() {
  ladderData.paths = calculatePaths(ladderData.names.length, ladderData.bridges);
}

/** The name buttons above the posts and the result boxes below them. */
export function renderLadderUI() {
  const top = $('ladder-top-row');
  const bottom = $('ladder-bottom-row');
  const { names, slots } = ladderData;
  $('draw-view-ladder')?.classList.toggle('is-crowded', listsResults());
  if (names.length < 2) {
    if (top) top.innerHTML = `<span class="ladder-empty">${TOO_FEW}</span>`;
    if (bottom) bottom.innerHTML = '';
  } else {
    if (top) top.innerHTML = nameRowHtml(names);
    if (bottom) bottom.innerHTML = slotRowHtml(slots);
  }
  layoutLadderRows($('ladder-container'), top, bottom, names.length);
}

/** A class's worth of names: the results are listed beside the ladder. */
function listsResults() {
  return ladderData.names.length >= RESULT_LIST_FROM;
}

/** The ladder's canvas. */
function ladderCanvas() {
  return /** @type {HTMLCanvasElement | null} */ ($('ladder-canvas'));
}

/** Draws the posts, the bridges and the runs (or every path when revealed). */
export function renderLadderBoard() {
  const canvas = ladderCanvas();
  if (!canvas) return;
  drawLadder(canvas, ladderData);
}

/** @param {number} playerIdx */
function freshTracer(playerIdx) {
  return { playerIdx, color: drawColor(playerIdx), currSegment: 0, segmentProgress: 0, currentPos: null, isDone: false };
}

/** @param {number} playerIdx */
export function startSingleLadder(playerIdx) {
  if (ladderData.animating || ladderData.names.length < 2) return;
  if (!Number.isInteger(playerIdx) || playerIdx < 0 || playerIdx >= ladderData.paths.length) return;
  ladderData.revealed = false;
  // Earlier runs stay on the board; running someone again moves them to the
  // end of the result line.
  ladderData.tracers = ladderData.tracers.filter((tracer) => tracer.playerIdx !== playerIdx);
  ladderData.tracers.push(freshTracer(playerIdx));
  runLadderAnimation();
}

export function startAllLadders() {
  if (ladderData.animating) return;
  if (ladderData.names.length < 2) {
    showToast(TOO_FEW);
    return;
  }
  ladderData.revealed = false;
  ladderData.tracers = ladderData.paths.map((path) => freshTracer(path.startCol));
  runLadderAnimation();
}

/** One frame's walk of a tracer. */
function stepTracer(tracer) {
  const { polyline } = ladderData.paths[tracer.playerIdx];
  if (tracer.currSegment >= polyline.length - 1) {
    tracer.isDone = true;
    tracer.currentPos = polyline[polyline.length - 1];
    onPlayerReachedGoal(tracer.playerIdx, ladderData.paths[tracer.playerIdx].endCol);
    return;
  }
  tracer.segmentProgress += stepPerFrame(polyline.length - 1);
  if (tracer.segmentProgress >= 1) {
    tracer.currSegment += 1;
    tracer.segmentProgress = 0;
    tracer.currentPos = polyline[tracer.currSegment];
    playLadderStepSound();
  } else {
    tracer.currentPos = pointAlong(polyline, tracer.currSegment, tracer.segmentProgress);
  }
}

export function runLadderAnimation() {
  ladderData.animating = true;
  if (ladderData.animFrameId) cancelAnimationFrame(ladderData.animFrameId);
  const frame = () => {
    ladderData.animFrameId = 0;
    // Left (another view, or the dialog closed): the next showing draws a new
    // ladder anyway, so the run ends here rather than sounding its fanfare
    // over the other view.
    if (!ladderOnShow()) {
      ladderData.animating = false;
      return;
    }
    const running = ladderData.tracers.filter((tracer) => !tracer.isDone);
    if (running.length === 0) {
      ladderData.animating = false;
      showLadderResults(ladderData.tracers.map((tracer) => ladderData.paths[tracer.playerIdx]));
      return;
    }
    for (const tracer of running) stepTracer(tracer);
    renderLadderBoard();
    followRunners();
    ladderData.animFrameId = requestAnimationFrame(frame);
  };
  ladderData.animFrameId = requestAnimationFrame(frame);
}

/** Scrolls a ladder taller than its box along with the lowest runner. */
function followRunners() {
  const container = $('ladder-container');
  const canvas = ladderCanvas();
  if (!container || !canvas?.parentElement || container.scrollHeight <= container.clientHeight) return;
  let lowest = -1;
  for (const tracer of ladderData.tracers) {
    if (!tracer.isDone && tracer.currentPos) lowest = Math.max(lowest, tracer.currentPos.yRatio);
  }
  if (lowest < 0) return;
  const { at } = ladderGeometry(canvas, ladderData.names.length);
  const y = canvas.parentElement.offsetTop + at({ col: 0, yRatio: lowest }).y;
  container.scrollTop = Math.round(y - FOLLOW_AT * container.clientHeight);
}

/**
 * @param {number} playerIdx
 * @param {number} endCol  the post where the run ended
 */
export function onPlayerReachedGoal(playerIdx, endCol) {
  const box = document.querySelector(`#ladder-bottom-row [data-slot-idx="${endCol}"]`);
  if (box) box.classList.add('is-result-revealed');
}

/** @param {LadderPath[]} paths  in the order they are to be listed */
export function showLadderResults(paths) {
  if (paths.length === 0) return;
  const markup = listsResults() ? resultListHtml : resultLineHtml;
  setResultLine(markup(paths, ladderData.names, ladderData.slots));
  playWinFanfare();
}

export function revealAllLadders() {
  if (ladderData.names.length < 2) {
    showToast(TOO_FEW);
    return;
  }
  stopAnimation();
  ladderData.revealed = true;
  renderLadderBoard();
  showLadderResults(ladderData.paths);
}

/** A fresh ladder for the same rows; the marks of the old runs go with it. */
function shuffleLadder() {
  generateLadderBridges();
  for (const box of document.querySelectorAll('#ladder-bottom-row .is-result-revealed')) {
    box.classList.remove('is-result-revealed');
  }
  renderLadderBoard();
}

function ladderOnShow() {
  const modal = $('draw-modal');
  const view = $('draw-view-ladder');
  return !!modal && modal.classList.contains('is-open') && !!view && view.classList.contains('is-on');
}

/**
 * Once at boot: the view's controls, and a redraw whenever the ladder's room
 * changes: the window resized, the result line growing to two lines, the
 * labels moving to more or fewer tiers. A change of the box's width may
 * change the tiers.
 */
export function initLadderGame() {
  window.addEventListener('resize', () => {
    if (ladderOnShow()) renderLadderBoard();
  });
  const wrap = ladderCanvas()?.parentElement;
  const container = $('ladder-container');
  if (wrap && container && typeof ResizeObserver === 'function') {
    new ResizeObserver(() => {
      if (ladderOnShow()) layoutLadderRows(container, $('ladder-top-row'), $('ladder-bottom-row'), ladderData.names.length);
    }).observe(container);
    new ResizeObserver(() => {
      if (ladderOnShow()) renderLadderBoard();
    }).observe(wrap);
  }
  const top = $('ladder-top-row');
  if (top) {
    top.addEventListener('click', (e) => {
      const node = e.target instanceof Element ? e.target.closest('[data-ladder-idx]') : null;
      if (node instanceof HTMLElement) startSingleLadder(Number(node.dataset.ladderIdx));
    });
  }
  const bottom = $('ladder-bottom-row');
  if (bottom) {
    bottom.addEventListener('input', (e) => {
      const box = e.target;
      if (!(box instanceof HTMLInputElement) || box.dataset.slotIdx === undefined) return;
      const idx = Number(box.dataset.slotIdx);
      if (idx >= 0 && idx < ladderData.slots.length) ladderData.slots[idx] = box.value;
    });
  }
  const shuffle = $('ladder-shuffle-btn');
  if (shuffle) shuffle.addEventListener('click', shuffleLadder);
  const all = $('ladder-start-all-btn');
  if (all) all.addEventListener('click', startAllLadders);
  const reveal = $('ladder-reveal-btn');
  if (reveal) reveal.addEventListener('click', revealAllLadders);
}
