// The wheel view of the draw: the wheel built from the name list, the spin
// button's draw, the pointer that flaps at each slice, and the winner's
// announcement with its fanfare, confetti and, when asked, exclusion.
// @ts-check

import { $ } from '../dom.js';
import { showToast } from '../toast.js';
import { escapeHtml } from '../values.js';
import { celebrate } from './confetti.js';
import { drawColor, drawNames } from './draw-names.js';
import { randomIndex, randomUnit } from './draw-random.js';
import { playTickSound, playWinFanfare } from './sounds.js';
import { Wheel, initSpinWheelPegs, limitSpeed } from './wheel.js';

/** @typedef {import('./wheel.js').WheelItem} WheelItem */

// A throw by hand is boosted so that a quick flick looks strong; the top
// speed still stops after about 11.4 s (800 / 70).
export const DRAG_SPIN_BOOST = 2.2;
export const ROULETTE_ROTATION_SPEED_MAX = 800;
export const ROULETTE_ROTATION_RESISTANCE = -70;

export const SPIN_DURATION_MS = 9200;
export const SPIN_TURNS = [12, 13, 14, 15];
const LABEL_CHARS = 7;
const TICKER_FLAP_MS = 50;
const EXCLUDE_AFTER_MS = 1800;
const EMPTY_LABEL = '참가자를 입력하세요';
export const STOPPED_WITHOUT_WINNER = '명단이 바뀌어 룰렛이 당첨 없이 멈췄습니다';

/** Starts at full speed and slows without a pause until it stops. */
export const spinEasing = (p) => 1 - Math.pow(1 - Math.min(1, Math.max(0, p)), 3.1);

/** The speed a throw starts with, after the boost and the limit. */
export function thrownSpeed(speed) {
  return limitSpeed(speed * DRAG_SPIN_BOOST, ROULETTE_ROTATION_SPEED_MAX);
}

/** What a button spin asks of the wheel: the slice, the turns. */
export function pickSpin(count) {
  return { index: randomIndex(count), turns: SPIN_TURNS[randomIndex(SPIN_TURNS.length)] };
}

/**
 * The wheel with what the draw keeps on it: the names its slices show, and
 * the name a button spin is heading for (none for a throw, whose end the
 * hand decided).
 * @typedef {Wheel & { names?: string[], comingWinner?: string | null }} DrawWheel
 */

export let drawBusy = false;
/** @type {DrawWheel | null} */
export let rouletteWheelInstance = null;

/** @type {{ removeName: (index: number) => void }} */
const hooks = { removeName: () => {} };

/**
 * The winner's exclusion while it waits for its time: a spin or a grab of
 * the wheel that comes first runs it at once.
 * @type {{ timer: ReturnType<typeof setTimeout> | undefined, run: (() => void) | null }}
 */
const exclusion = { timer: undefined, run: null };

/**
 * What the view needs from the dialog: the list operation that takes a
 * winner out (it saves and refreshes the dialog).
 * @param {{ removeName: (index: number) => void }} given
 */
export function connectRoulette(given) {
  Object.assign(hooks, given);
}

// A name is cut between the letters a reader sees: a family emoji or a flag
// is several code units, and cut inside them it would show as a box.
const letters = new Intl.Segmenter('ko', { granularity: 'grapheme' });

/**
 * The name as its slice shows it: its first 7 letters and "…" when longer.
 * @param {string} name
 */
export function sliceLabel(name) {
  const kept = [];
  for (const { segment } of letters.segment(name)) {
    if (kept.length === LABEL_CHARS) return kept.join('') + '…';
    kept.push(segment);
  }
  return name;
}

/** @param {string[]} names @returns {WheelItem[]} */
function slicesOf(names) {
  if (names.length === 0) return [{ label: EMPTY_LABEL, backgroundColor: '#e9ecef', labelColor: '#868e96', weight: 1 }];
  return names.map((name, i) => ({ label: sliceLabel(name), backgroundColor: drawColor(i), labelColor: '#212529', weight: 1 }));
}

/** Whether the wheel shows the list as it is now. */
function wheelMatchesList() {
  const shown = rouletteWheelInstance && rouletteWheelInstance.names;
  const names = drawNames();
  return !!shown && shown.length === names.length && shown.every((name, i) => name === names[i]);
}

/**
 * Puts the list's names on the wheel where it stands, also in the hand: the
 * throw that follows draws among them.
 * @param {DrawWheel} wheel
 */
function takeListInPlace(wheel) {
  const names = drawNames().slice();
  wheel.names = names;
  wheel.setItems(slicesOf(names));
}

/**
 * Builds the wheel anew from the name list, at rotation 0 unless told (a
 * spin stopped without a winner stays where it stopped, unless the list is
 * empty).
 * @param {number} [rotation]
 */
export function drawRoulette(rotation = 0) {
  const box = $('roulette-wheel-box');
  if (!box) return;
  if (rouletteWheelInstance) rouletteWheelInstance.destroy();
  rouletteWheelInstance = null;
  for (const child of [...box.children]) {
    if (child.id !== 'roulette-ticker') child.remove();
  }
  initSpinWheelPegs();
  const names = drawNames().slice();
  try {
    /** @type {DrawWheel} */
    const wheel = new Wheel(box, {
      items: slicesOf(names),
      // The one slice of an empty list stands with its label upright at the
      // bottom, wherever the wheel was.
      rotation: names.length > 0 ? rotation : 0,
      itemLabelRadius: 0.65,
      itemLabelRotation: names.length > 0 ? 90 : -90,
      itemLabelTurnWhenCrowded: true,
      itemLabelAlign: 'center',
      itemLabelFont: 'Pretendard Variable, sans-serif',
      itemLabelFontSizeMax: 22,
      itemLabelColors: ['#111827'],
      lineWidth: 2,
      lineColor: '#ffffff',
      radius: 0.86,
      borderWidth: 7,
      borderColor: '#ffd43b',
      isInteractive: true,
      rotationSpeedMax: ROULETTE_ROTATION_SPEED_MAX,
      rotationResistance: ROULETTE_ROTATION_RESISTANCE,
      pointerAngle: 0,
      random: randomUnit,
      onCurrentIndexChange: () => {
        playTickSound();
        triggerTickerFlap();
      },
      onRest: (e) => onWheelRest(wheel, e.currentIndex),
      // The winner of the last draw leaves before the hand can throw the
      // wheel again, and a wheel left behind by the list (changed while a
      // spin ran) takes the list's names: a throw draws among the names on
      // the list, on a wheel that shows them. The hand ends a button spin,
      // and with it the name it was heading for.
      onGrab: () => {
        wheel.comingWinner = null;
        runPendingExclusion();
        if (wheel === rouletteWheelInstance && !wheelMatchesList()) takeListInPlace(wheel);
      },
      onRelease: (e) => {
        // A button spin grabbed and let go without a throw never rests:
        // the draw is over without a winner and the button works again.
        if (!e.thrown && wheel === rouletteWheelInstance) drawBusy = false;
      },
    });
    wheel.names = names;
    wheel.comingWinner = null;
    const beginSpin = wheel.beginSpin.bind(wheel);
    wheel.beginSpin = (speed, method) => beginSpin(method === 'interact' ? speed * DRAG_SPIN_BOOST : speed, method);
    rouletteWheelInstance = wheel;
  } catch (error) {
    console.error('룰렛 만들기 실패:', error);
  }
}

/** The spin button: a fair draw among the slices, announced when it stops. */
export function spinRoulette() {
  if (drawBusy) return;
  // A winner still waiting to be taken out leaves first: a spin started
  // right after the announcement must not draw them again.
  runPendingExclusion();
  if (drawNames().length < 2) {
    showToast('참가자를 2명 이상 입력해라');
    return;
  }
  // The list changed while an earlier spin ran: the wheel is brought in line
  // first, so that the draw is among the names of the list.
  if (!rouletteWheelInstance || !wheelMatchesList()) drawRoulette();
  const wheel = rouletteWheelInstance;
  if (!wheel) return;
  drawBusy = true;
  const result = $('roulette-result');
  if (result) result.innerHTML = '';
  const { index, turns } = pickSpin(wheel.items.length);
  wheel.spinToItem(index, SPIN_DURATION_MS, false, turns, 1, spinEasing);
  wheel.comingWinner = (wheel.names || [])[index];
}

/** Flaps the pointer once, as a slice's peg passes it. */
export function triggerTickerFlap() {
  const ticker = $('roulette-ticker');
  if (!ticker) return;
  ticker.classList.add('tick');
  setTimeout(() => ticker.classList.remove('tick'), TICKER_FLAP_MS);
}

/**
 * @param {DrawWheel} wheel
 * @param {number} index  the slice under the pointer
 */
function onWheelRest(wheel, index) {
  drawBusy = false;
  wheel.comingWinner = null;
  const names = wheel.names || [];
  if (index < 0 || index >= names.length) return;
  const winner = names[index];
  // A throw's end is not known before it comes: the name it stopped on may
  // have left the list meanwhile. No winner then, and the wheel takes the
  // list where it stands.
  if (!drawNames().includes(winner)) {
    showToast(STOPPED_WITHOUT_WINNER);
    if (wheel === rouletteWheelInstance) drawRoulette(wheel.rotation);
    return;
  }
  const result = $('roulette-result');
  if (result) {
    result.innerHTML = `<span class="draw-pill">🎉 당첨 <b>${escapeHtml(winner)}</b></span>`;
  }
  playWinFanfare();
  celebrate($('draw-view-roulette'));
  const remove = /** @type {HTMLInputElement | null} */ ($('roulette-opt-remove'));
  if (remove && remove.checked) {
    scheduleExclusion(() => {
      // The winner's entry: at the slice's position while the list is as the
      // wheel showed it, else wherever the name is now.
      const list = drawNames();
      const at = list[index] === winner ? index : list.indexOf(winner);
      if (at >= 0) hooks.removeName(at);
    });
  }
}

/** @param {() => void} run  takes the winner out of the list */
function scheduleExclusion(run) {
  runPendingExclusion();
  exclusion.run = run;
  exclusion.timer = setTimeout(runPendingExclusion, EXCLUDE_AFTER_MS);
}

function runPendingExclusion() {
  const run = exclusion.run;
  clearTimeout(exclusion.timer);
  exclusion.run = null;
  if (run) run();
}

/**
 * Called at every change of the list, whichever view is on show, before the
 * view is refreshed: a spin whose winner could no longer be announced stops
 * where it is, without a winner, fanfare or confetti. That is a spin when
 * the list has been emptied, and a button spin whose coming winner has left
 * the list. Answers whether it stopped one.
 */
export function stopSpinWithoutWinner() {
  const wheel = rouletteWheelInstance;
  if (!wheel || !wheel.isSpinning) return false;
  const names = drawNames();
  const coming = wheel.comingWinner;
  if (names.length > 0 && (coming == null || names.includes(coming))) return false;
  wheel.stop();
  drawBusy = false;
  drawRoulette(wheel.rotation);
  return true;
}

/**
 * Brings the wheel in line with the list after a change. A wheel at rest is
 * rebuilt; one in the hand takes the new slices in place, so that its throw
 * draws among them. A spin that goes on keeps its slices: its winner is
 * announced if still on the list when it stops, and the wheel catches up at
 * the next spin, grab or change.
 */
export function refreshRouletteAfterListChange() {
  const wheel = rouletteWheelInstance;
  if (wheel && wheel.dragging) {
    takeListInPlace(wheel);
    return;
  }
  if (drawBusy || (wheel && wheel.isSpinning)) return;
  drawRoulette();
}

/**
 * The view is shown: the wheel is rebuilt at rest. A button spin that is
 * still running keeps its wheel, so that it ends where everyone sees it and
 * announces its winner once.
 */
export function showRouletteView() {
  if (drawBusy && rouletteWheelInstance) {
    rouletteWheelInstance.resize();
    return;
  }
  drawRoulette();
}
