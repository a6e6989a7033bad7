// The ladder's arithmetic, apart from any drawing: who gets which result,
// the bridges that carry everyone there, the path every participant walks,
// and a runner's pace along it.
// @ts-check

import { randomIndex, randomUnit } from './draw-random.js';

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
// boxes sit.
export const BRIDGE_TOP = 0.12;
export const BRIDGE_SPAN = 0.76;
// How far a bridge may stray from the middle of its level, as a fraction of
// a level's height. Below a half, so that a bridge of one level always lies
// above every bridge of the next: the order of the turns, and with it the
// outcome, is the order of the levels. Small, so that two bridges on one
// post stay at least 0.7 of a level apart.
export const LEVEL_JITTER = 0.15;

/**
 * @typedef {boolean[][]} LadderLevels  `levels[l][col]`: level l, from the
 *   top, has a bridge between post `col` and post `col` + 1. No two bridges
 *   of a level share a post, so the order within a level does not matter.
 */

/**
 * The fewest bridges every gap gets: few posts get more each, so that a small
 * ladder does not look bare; many posts get fewer, so that a wide ladder
 * stays readable. Gaps where the draw needs more crossings get more.
 * @param {number} count  participants
 */
export function bridgesPerGap(count) {
  return Math.max(2, Math.min(4, Math.floor(12 / count) + 1));
}

/**
 * Who gets which result: `assignment[start]` is the post where the path from
 * post `start` ends. Every one of the count! assignments is equally likely
 * (Fisher–Yates on the unbiased cryptographic source); the ladder is then
 * built to realise it, so its fairness does not depend on how the bridges
 * fall.
 * @param {number} count
 * @returns {number[]}
 */
export function drawLadderAssignment(count) {
  const assignment = Array.from({ length: Math.max(0, count) }, (_, i) => i);
  for (let i = assignment.length - 1; i > 0; i -= 1) {
    const j = randomIndex(i + 1);
    [assignment[i], assignment[j]] = [assignment[j], assignment[i]];
  }
  return assignment;
}

/**
 * @param {number} length
 * @param {() => number} random
 */
const pick = (length, random) => Math.min(length - 1, Math.floor(random() * length));

/**
 * @template T
 * @param {T[]} items
 * @param {() => number} random
 */
function shuffleInPlace(items, random) {
  for (let i = items.length - 1; i > 0; i -= 1) {
    const j = pick(i + 1, random);
    [items[i], items[j]] = [items[j], items[i]];
  }
  return items;
}

/**
 * @param {number} count
 * @param {number[]} assignment
 */
function isAssignment(count, assignment) {
  if (!Array.isArray(assignment) || assignment.length !== count) return false;
  const seen = new Set(assignment);
  return seen.size === count && assignment.every((end) => Number.isInteger(end) && end >= 0 && end < count);
}

/**
 * The crossings that carry every participant to their post, level by level:
 * at each level some of the gaps whose two occupants stand in the wrong
 * order are swapped (a random choice of them, no two sharing a post). Every
 * swap puts one pair right, so the levels end when all stand where the
 * assignment says.
 * @param {number} count
 * @param {number[]} assignment
 * @param {() => number} random
 * @returns {LadderLevels}
 */
function crossingLevels(count, assignment, random) {
  const occupant = Array.from({ length: count }, (_, i) => i);
  /** @type {LadderLevels} */
  const levels = [];
  for (;;) {
    const wrongOrder = [];
    for (let col = 0; col < count - 1; col += 1) {
      if (assignment[occupant[col]] > assignment[occupant[col + 1]]) wrongOrder.push(col);
    }
    if (wrongOrder.length === 0) return levels;
    const level = Array(count - 1).fill(false);
    for (const col of shuffleInPlace(wrongOrder, random)) {
      if (!level[col - 1] && !level[col + 1]) level[col] = true;
    }
    level.forEach((on, col) => {
      if (on) [occupant[col], occupant[col + 1]] = [occupant[col + 1], occupant[col]];
    });
    levels.push(level);
  }
}

/**
 * Level l leaves room for a bridge in gap `col`: none there, none beside it.
 * @param {LadderLevels} levels
 * @param {number} l
 * @param {number} col
 */
const roomAt = (levels, l, col) => !levels[l][col - 1] && !levels[l][col] && !levels[l][col + 1];

/**
 * Tops up every gap to `perGap` bridges with pairs that undo each other: two
 * bridges in one gap on consecutive levels, with nothing beside them on
 * either level, so nothing else happens on their two posts between them. A
 * pair goes to a random free place; where there is none, two empty levels
 * are put in at a random depth (an empty level changes nothing).
 * @param {LadderLevels} levels  changed in place
 * @param {number} count
 * @param {number} perGap
 * @param {() => number} random
 */
function addCancellingPairs(levels, count, perGap, random) {
  const gaps = shuffleInPlace(Array.from({ length: count - 1 }, (_, col) => col), random);
  for (const col of gaps) {
    let bridges = levels.filter((level) => level[col]).length;
    while (bridges < perGap) {
      const free = [];
      for (let l = 0; l + 1 < levels.length; l += 1) {
        if (roomAt(levels, l, col) && roomAt(levels, l + 1, col)) free.push(l);
      }
      let at;
      if (free.length > 0) {
        at = free[pick(free.length, random)];
      } else {
        at = pick(levels.length + 1, random);
        levels.splice(at, 0, Array(count - 1).fill(false), Array(count - 1).fill(false));
      }
      levels[at][col] = true;
      levels[at + 1][col] = true;
      bridges += 2;
    }
  }
}

/**
 * The levels of a ladder that sends every participant to the post that
 * `assignment` gives them, with at least `bridgesPerGap(count)` bridges in
 * every gap.
 * @param {number} count
 * @param {number[]} assignment
 * @param {() => number} [random]  uniform in [0, 1); decides only the look
 * @returns {LadderLevels}
 */
export function ladderLevels(count, assignment, random = randomUnit) {
  if (!(count >= 2)) return [];
  if (!isAssignment(count, assignment)) throw new RangeError('ladderLevels: not an assignment of ' + count + ' posts');
  const levels = crossingLevels(count, assignment, random);
  addCancellingPairs(levels, count, bridgesPerGap(count), random);
  return levels;
}

/**
 * The bridges of the levels, each near the middle of its level's band of the
 * ladder's height, sorted top first.
 * @param {LadderLevels} levels
 * @param {() => number} [random]
 * @returns {LadderBridge[]}
 */
export function bridgesOfLevels(levels, random = randomUnit) {
  /** @type {LadderBridge[]} */
  const bridges = [];
  levels.forEach((level, l) => {
    level.forEach((on, col) => {
      if (!on) return;
      const middle = l + 0.5 + LEVEL_JITTER * (2 * random() - 1);
      bridges.push({ col, yRatio: BRIDGE_TOP + (BRIDGE_SPAN * middle) / levels.length });
    });
  });
  return bridges.sort((a, b) => a.yRatio - b.yRatio);
}

/**
 * New bridges for `count` posts, sorted top first, whose paths end where
 * `assignment` says (a fresh uniform draw unless one is given).
 * @param {number} count
 * @param {() => number} [random]  uniform in [0, 1); decides only the look
 * @param {number[]} [assignment]
 * @returns {LadderBridge[]}
 */
export function generateBridges(count, random = randomUnit, assignment = drawLadderAssignment(count)) {
  if (!(count >= 2)) return [];
  return bridgesOfLevels(ladderLevels(count, assignment, random), random);
}

/**
 * The least distance, in height ratio, between two bridges that meet the
 * same post: what a pupil following a path must tell apart. Infinity when
 * no post has two bridges.
 * @param {number} count
 * @param {LadderBridge[]} bridges
 */
export function closestTurns(count, bridges) {
  /** @type {number[][]} */
  const byPost = Array.from({ length: count }, () => []);
  for (const bridge of bridges) {
    byPost[bridge.col]?.push(bridge.yRatio);
    byPost[bridge.col + 1]?.push(bridge.yRatio);
  }
  let closest = Infinity;
  for (const heights of byPost) {
    heights.sort((a, b) => a - b);
    for (let i = 1; i < heights.length; i += 1) closest = Math.min(closest, heights[i] - heights[i - 1]);
  }
  return closest;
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

// A runner's pace: every segment, long or short, takes the same 91 frames,
// so that the pace follows the turns, which is what the pupils watch. That
// holds for paths of up to 9 segments (4 crossings), about 14 s at 60 frames
// a second. A longer path, which a class of thirty brings (some fifteen
// crossings: at that pace most of a minute), walks each segment in fewer
// frames, so that no run takes longer than a calm one of 9 segments.
export const LADDER_STEP_PER_FRAME = 0.011;
export const LADDER_CALM_SEGMENTS = 9;
const CALM_SEGMENT_FRAMES = Math.ceil(1 / LADDER_STEP_PER_FRAME);

/**
 * The share of a segment a runner walks in one frame on a path of
 * `segments` segments.
 * @param {number} segments
 */
export function stepPerFrame(segments) {
  if (segments <= LADDER_CALM_SEGMENTS) return LADDER_STEP_PER_FRAME;
  const frames = Math.max(1, Math.floor((LADDER_CALM_SEGMENTS * CALM_SEGMENT_FRAMES) / segments));
  // A step a little longer than 1 / frames, so that the segment ends after
  // exactly that many frames however the sum of the steps rounds.
  return 1 / (frames - 0.5);
}
