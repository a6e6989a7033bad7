// The ladder's arithmetic, apart from any drawing: how many bridges each gap
// gets, where they go, the path every participant walks, and the line that
// tells who got what.
// @ts-check

import { escapeHtml } from '../values.js';
import { randomUnit } from './draw-random.js';

/**
 * @typedef {{ col: number, yRatio: number }} LadderBridge  `col` is the left
 *   post of the two it joins; `yRatio` its height, 0 at the top, 1 at the bottom
 * @typedef {{ col: number, yRatio: number }} LadderPoint
 * @typedef {{ startCol: number, endCol: number, polyline: LadderPoint[] }} LadderPath
 * @typedef {{ playerIdx: number, color: string, currSegment: number, segmentProgress: number,
 *   currentPos: LadderPoint | null, isDone: boolean }} LadderTracer  one run;
 *   `currentPos` is the runner's head in ladder units (post number, height
 *   ratio), so that a window resized during a run moves it with the ladder
 */

// Bridges stay off the very top and bottom, where the names and the result
// boxes sit, and apart from each other within a gap so that a pupil can
// follow every turn.
export const BRIDGE_TOP = 0.12;
export const BRIDGE_SPAN = 0.76;
export const BRIDGE_MIN_GAP = 0.08;
export const BRIDGE_MAX_DRAWS = 25;

/**
 * Few posts get more bridges each, so that a small ladder still mixes well;
 * many posts get fewer, so that a wide ladder stays readable.
 * @param {number} count  participants
 */
export function bridgesPerGap(count) {
  return Math.max(2, Math.min(4, Math.floor(12 / count) + 1));
}

/**
 * New random bridges for `count` posts, sorted top first (equal heights keep
 * the order they were made in).
 * @param {number} count
 * @param {() => number} [random]  uniform in [0, 1)
 * @returns {LadderBridge[]}
 */
export function generateBridges(count, random = randomUnit) {
  if (!(count >= 2)) return [];
  const perGap = bridgesPerGap(count);
  /** @type {LadderBridge[]} */
  const bridges = [];
  for (let col = 0; col < count - 1; col += 1) {
    /** @type {number[]} */
    const placed = [];
    for (let b = 0; b < perGap; b += 1) {
      let height = 0;
      for (let draw = 0; draw < BRIDGE_MAX_DRAWS; draw += 1) {
        height = BRIDGE_TOP + BRIDGE_SPAN * random();
        if (placed.every((other) => Math.abs(other - height) >= BRIDGE_MIN_GAP)) break;
      }
      // After the last draw the height is kept even if it is still close: a
      // gap always gets all its bridges.
      placed.push(height);
      bridges.push({ col, yRatio: height });
    }
  }
  // Array sort is stable: bridges of equal height keep their order.
  return bridges.sort((a, b) => a.yRatio - b.yRatio);
}

/**
 * The path from the top of every post: down until a bridge at the post, across
 * it, and on down the neighbouring post, to the bottom.
 * @param {number} count
 * @param {LadderBridge[]} bridges  sorted top first
 * @returns {LadderPath[]}
 */
export function calculatePaths(count, bridges) {
  /** @type {LadderPath[]} */
  const paths = [];
  for (let start = 0; start < count; start += 1) {
    let col = start;
    /** @type {LadderPoint[]} */
    const polyline = [{ col, yRatio: 0 }];
    for (const bridge of bridges) {
      if (bridge.col === col) {
        polyline.push({ col, yRatio: bridge.yRatio });
        col += 1;
        polyline.push({ col, yRatio: bridge.yRatio });
      } else if (bridge.col === col - 1) {
        polyline.push({ col, yRatio: bridge.yRatio });
        col -= 1;
        polyline.push({ col, yRatio: bridge.yRatio });
      }
    }
    polyline.push({ col, yRatio: 1 });
    paths.push({ startCol: start, endCol: col, polyline });
  }
  return paths;
}

/**
 * Slots sized to the participants: the typed results stay, by position, while
 * the count is unchanged; a new count starts from empty boxes, since the
 * results no longer match the posts.
 * @param {string[] | undefined} slots
 * @param {number} count
 */
export function slotsFor(slots, count) {
  if (Array.isArray(slots) && slots.length === count) return slots;
  return Array(count).fill('');
}

/**
 * Who got what, one entry per path in the order given: the participant's
 * name and the result under the post where the path ends ('' when that box
 * was left empty).
 * @param {LadderPath[]} paths
 * @param {string[]} names
 * @param {string[]} slots
 */
export function resultEntries(paths, names, slots) {
  return paths.map((path) => ({
    name: String(names[path.startCol] ?? ''),
    result: String(slots[path.endCol] ?? '').trim(),
  }));
}

/**
 * The result line's markup: a pill listing every entry, "name: result", or
 * the name alone for an empty box; '' for no paths.
 * @param {LadderPath[]} paths
 * @param {string[]} names
 * @param {string[]} slots
 */
export function resultLineHtml(paths, names, slots) {
  if (paths.length === 0) return '';
  const entries = resultEntries(paths, names, slots)
    .map(({ name, result }) => `<b>${escapeHtml(name)}</b>` + (result ? ': ' + escapeHtml(result) : ''));
  return `<span class="draw-pill ladder-pill"><span>📋 ${entries.join(' / ')}</span></span>`;
}

/**
 * Where a runner is: `progress` (0 to 1) of the way along segment `segment`
 * of a polyline, in ladder units.
 * @param {LadderPoint[]} polyline
 * @param {number} segment
 * @param {number} progress
 * @returns {LadderPoint}
 */
export function pointAlong(polyline, segment, progress) {
  const from = polyline[Math.min(segment, polyline.length - 1)];
  const to = polyline[Math.min(segment + 1, polyline.length - 1)];
  const t = Math.max(0, Math.min(1, progress));
  return { col: from.col + (to.col - from.col) * t, yRatio: from.yRatio + (to.yRatio - from.yRatio) * t };
}
