// The ladder's arithmetic under Node: the draw of who gets which result and
// its fairness, the bridges that realise it, where bridges may stand, the
// paths and their ends, a runner's pace, the result boxes across a change of
// the list, the result line and list, and how the labels of many names are
// laid out.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const board = await loadBoard({
  modules: ['js/tools/ladder-geometry.js', 'js/tools/ladder-results.js', 'js/tools/ladder-rows.js'],
});
const {
  bridgesPerGap, generateBridges, drawLadderAssignment, ladderLevels, bridgesOfLevels, closestTurns, calculatePaths,
  slotsFor, pointAlong, stepPerFrame, LEVEL_JITTER, BRIDGE_SPAN,
} = board.modules['js/tools/ladder-geometry.js'];
const { resultEntries, resultLineHtml, resultListHtml } = board.modules['js/tools/ladder-results.js'];
const { rowLayout } = board.modules['js/tools/ladder-rows.js'];

// A generator of the test's own, so that a failure can be repeated.
function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// An assignment drawn with the test's generator, for repeatable ladders.
function seededAssignment(count, random) {
  const assignment = [...Array(count).keys()];
  for (let i = count - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [assignment[i], assignment[j]] = [assignment[j], assignment[i]];
  }
  return assignment;
}

const identity = (count) => [...Array(count).keys()];
const reversal = (count) => identity(count).reverse();
const ends = (count, bridges) => calculatePaths(count, bridges).map((path) => path.endCol);
const perGapCounts = (count, bridges) => identity(count - 1).map((col) => bridges.filter((b) => b.col === col).length);
function inversions(assignment) {
  let pairs = 0;
  for (let i = 0; i < assignment.length; i += 1) {
    for (let j = i + 1; j < assignment.length; j += 1) if (assignment[i] > assignment[j]) pairs += 1;
  }
  return pairs;
}

test('the draw: every count gets an assignment of its posts; a broken one is refused', () => {
  for (const count of [0, 1, 2, 3, 7, 40]) {
    assert.deepEqual(drawLadderAssignment(count).slice().sort((a, b) => a - b), identity(count), `${count} names`);
  }
  for (const [count, broken] of [[2, [0, 0]], [3, [0, 1, 3]], [3, [0, 1]], [2, [0, 1.5]], [2, undefined]]) {
    assert.throws(() => ladderLevels(count, broken, seeded(1)), RangeError, JSON.stringify(broken));
  }
});

test('a given assignment is realised exactly, whatever the look', () => {
  const cases = [
    [2, [0, 1]], [2, [1, 0]], [3, [1, 2, 0]], [3, [2, 1, 0]],
    [7, identity(7)], [7, reversal(7)], [7, [1, 2, 3, 4, 5, 6, 0]], [7, [6, 0, 1, 2, 3, 4, 5]],
    [15, reversal(15)], [25, seededAssignment(25, seeded(25))], [30, seededAssignment(30, seeded(30))],
    [40, identity(40)], [40, reversal(40)],
  ];
  for (const [count, assignment] of cases) {
    for (let seed = 1; seed <= 12; seed += 1) {
      const bridges = generateBridges(count, seeded(seed), assignment);
      assert.deepEqual(ends(count, bridges), assignment, `${count} names, look ${seed}: ${assignment}`);
    }
  }
});

test('every gap gets at least its share of bridges: 4 up to four names, 3 for five or six, 2 from seven on', () => {
  const cases = [[2, 4], [3, 4], [4, 4], [5, 3], [6, 3], [7, 2], [12, 2], [15, 2], [30, 2], [40, 2]];
  for (const [names, perGap] of cases) {
    assert.equal(bridgesPerGap(names), perGap, `${names} names`);
    // Nothing to carry: only pairs that undo each other, as few as reach
    // the share.
    const still = generateBridges(names, seeded(names), identity(names));
    assert.deepEqual(perGapCounts(names, still), Array(names - 1).fill(2 * Math.ceil(perGap / 2)), `${names} names, none move`);
    for (let seed = 1; seed <= 20; seed += 1) {
      const assignment = seededAssignment(names, seeded(seed * 31 + names));
      const bridges = generateBridges(names, seeded(seed), assignment);
      const counts = perGapCounts(names, bridges);
      assert.ok(counts.every((n) => n >= perGap), `${names} names, seed ${seed}: ${counts}`);
      // One bridge per pair of names that must cross, and pairs beyond that:
      // never more pairs than the share asks of every gap.
      const extra = bridges.length - inversions(assignment);
      assert.ok(extra >= 0 && extra % 2 === 0, `${names} names, seed ${seed}: ${extra} extra`);
      assert.ok(extra <= (names - 1) * 2 * Math.ceil(perGap / 2), `${names} names, seed ${seed}: ${extra} extra`);
    }
  }
  assert.deepEqual(generateBridges(1, seeded(1)), []);
  assert.deepEqual(generateBridges(0, seeded(1)), []);
});

test('every bridge stands between 12 % and 88 % of the height, sorted top first, turns on a post never at one height', () => {
  const sizes = [...Array(14).keys()].map((i) => i + 2).concat([25, 30, 40]);
  for (const names of sizes) {
    for (let seed = 1; seed <= 20; seed += 1) {
      const random = seeded(seed * 101 + names);
      const levels = ladderLevels(names, seededAssignment(names, random), random);
      const bridges = bridgesOfLevels(levels, random);
      bridges.forEach((bridge, i) => {
        assert.ok(bridge.yRatio >= 0.12 && bridge.yRatio <= 0.88, `${names} names, seed ${seed}: height ${bridge.yRatio}`);
        assert.ok(Number.isInteger(bridge.col) && bridge.col >= 0 && bridge.col <= names - 2);
        if (i > 0) assert.ok(bridges[i - 1].yRatio <= bridge.yRatio, `${names} names, seed ${seed}: sorted`);
      });
      // As far apart as the levels allow: two bridges on one post stand on
      // different levels, each within LEVEL_JITTER of its level's middle.
      const apart = ((1 - 2 * LEVEL_JITTER) * BRIDGE_SPAN) / levels.length;
      const closest = closestTurns(names, bridges);
      assert.ok(closest >= apart - 1e-12, `${names} names, seed ${seed}: ${closest} < ${apart}`);
    }
  }
  // A generator that keeps answering the same value still gets every bridge
  // placed, in range, apart on every post, and the ladder still does what
  // the assignment says.
  for (const value of [0, 0.9999999]) {
    for (const [names, assignment] of [[2, [1, 0]], [3, [2, 0, 1]], [7, reversal(7)]]) {
      const bridges = generateBridges(names, () => value, assignment);
      assert.ok(perGapCounts(names, bridges).every((n) => n >= bridgesPerGap(names)), `${value}, ${names} names`);
      assert.ok(bridges.every((b) => b.yRatio >= 0.12 && b.yRatio <= 0.88), `${value}, ${names} names`);
      assert.ok(closestTurns(names, bridges) > 0, `${value}, ${names} names`);
      assert.deepEqual(ends(names, bridges), assignment, `${value}, ${names} names`);
    }
  }
});

// The upper 1e-6 quantiles of the chi-square distribution with (n - 1)^2
// degrees of freedom (computed once with mpmath).
const CHI_SQUARE_1E6 = { 3: 33.376842, 7: 91.502391, 15: 304.88602, 25: 751.96209, 40: 1797.7126 };

test('the draw is fair: every name is as likely to get every result (chi-square over many ladders)', () => {
  // Ladders per size: enough to catch the old bridge counts at a glance (at
  // 7 names a name kept its own post's result 31 % of the time instead of
  // 14 %) and far smaller leanings, while the test runs in a few seconds.
  // The draw comes from the real default source; the look from the test's
  // generator, which is quicker (Node's cryptographic source is slow) and
  // cannot move an outcome (the test above).
  const LADDERS = { 3: 3000, 7: 2100, 15: 1500, 25: 1000, 40: 800 };
  for (const [count, ladders] of Object.entries(LADDERS).map(([n, k]) => [Number(n), k])) {
    const table = Array.from({ length: count }, () => Array(count).fill(0));
    const look = seeded(count);
    for (let k = 0; k < ladders; k += 1) {
      ends(count, generateBridges(count, look)).forEach((end, start) => { table[start][end] += 1; });
    }
    // Pearson's statistic of the n × n table against ladders / n in every
    // cell. Each ladder adds a permutation matrix, whose rows and columns
    // both sum to one: the statistic times (n - 1) / n follows the
    // chi-square distribution with (n - 1)^2 degrees of freedom, so a fair
    // draw fails here with a chance below 1e-6.
    const expected = ladders / count;
    let statistic = 0;
    for (const row of table) for (const seen of row) statistic += (seen - expected) ** 2 / expected;
    const scaled = (statistic * (count - 1)) / count;
    assert.ok(scaled < CHI_SQUARE_1E6[count], `${count} names: chi-square ${scaled.toFixed(1)} over ${ladders} ladders`);
  }
});

test('the draw is fair with three names: all six assignments alike (chi-square)', () => {
  // Each name's chances alone can look even while some assignments never
  // come: a ladder with a fixed number of bridges only ever gives the even
  // ones (at three names, one in two). So here the assignments themselves
  // are counted, draw and look from the default sources. Pearson's
  // statistic over the 6 assignments has 5 degrees of freedom; 35.888 is
  // its upper 1e-6 quantile.
  const LADDERS = 4800;
  const seen = new Map();
  for (let k = 0; k < LADDERS; k += 1) {
    const key = ends(3, generateBridges(3)).join('');
    seen.set(key, (seen.get(key) || 0) + 1);
  }
  assert.deepEqual([...seen.keys()].sort(), ['012', '021', '102', '120', '201', '210']);
  const expected = LADDERS / 6;
  const statistic = [...seen.values()].reduce((sum, count) => sum + (count - expected) ** 2 / expected, 0);
  assert.ok(statistic < 35.888187, `chi-square ${statistic.toFixed(1)}: ${JSON.stringify([...seen])}`);
});

test('the draw is fair with two names: each gets the other\'s result half of the time', () => {
  // Entirely the default sources, draw and look. Hoeffding's bound: a fair
  // draw strays more than `bound` from one half with a chance below 1e-6.
  const LADDERS = 6000;
  const bound = Math.sqrt(Math.log(2e6) / (2 * LADDERS));
  let swapped = 0;
  for (let k = 0; k < LADDERS; k += 1) if (ends(2, generateBridges(2))[0] === 1) swapped += 1;
  assert.ok(Math.abs(swapped / LADDERS - 0.5) < bound, `${swapped} of ${LADDERS} swapped`);
});

test('a runner keeps the calm pace on a short path and is quicker on a long one, never over a calm run', () => {
  const framesFor = (segments) => {
    const step = stepPerFrame(segments);
    let frames = 0;
    for (let progress = 0; progress < 1; progress += step) frames += 1;
    return frames;
  };
  const calmRun = 9 * 91;
  for (let segments = 1; segments <= 120; segments += 1) {
    const frames = framesFor(segments);
    if (segments <= 9) assert.equal(frames, 91, `${segments} segments`);
    else {
      assert.ok(segments * frames <= calmRun, `${segments} segments: ${segments * frames} frames`);
      assert.ok(segments * frames > calmRun - segments, `${segments} segments: ${segments * frames} frames, needlessly quick`);
    }
  }
});

test('a path turns at every bridge it meets; the n paths end on n different posts', () => {
  // Two bridges: 0–1 at 0.3, 1–2 at 0.5.
  const paths = calculatePaths(3, [{ col: 0, yRatio: 0.3 }, { col: 1, yRatio: 0.5 }]);
  assert.deepEqual(paths.map((p) => [p.startCol, p.endCol]), [[0, 2], [1, 0], [2, 1]]);
  assert.deepEqual(paths[0].polyline, [
    { col: 0, yRatio: 0 }, { col: 0, yRatio: 0.3 }, { col: 1, yRatio: 0.3 },
    { col: 1, yRatio: 0.5 }, { col: 2, yRatio: 0.5 }, { col: 2, yRatio: 1 },
  ]);
  assert.deepEqual(paths[1].polyline, [
    { col: 1, yRatio: 0 }, { col: 1, yRatio: 0.3 }, { col: 0, yRatio: 0.3 }, { col: 0, yRatio: 1 },
  ]);

  for (let seed = 1; seed <= 300; seed += 1) {
    const names = 2 + (seed % 14);
    const bridges = generateBridges(names, seeded(seed * 7));
    const all = calculatePaths(names, bridges);
    assert.deepEqual(all.map((p) => p.startCol), [...Array(names).keys()]);
    assert.deepEqual(all.map((p) => p.endCol).sort((a, b) => a - b), [...Array(names).keys()], `seed ${seed}`);
    for (const path of all) {
      // A path that crosses k bridges has 2k + 1 segments.
      const crossings = path.polyline.slice(1).filter((p, i) => p.col !== path.polyline[i].col).length;
      assert.equal(path.polyline.length - 1, 2 * crossings + 1);
      assert.deepEqual(path.polyline[path.polyline.length - 1], { col: path.endCol, yRatio: 1 });
    }
  }
});

test('result boxes keep their texts while the count is unchanged and are emptied when it changes', () => {
  const typed = ['1등', '', '청소'];
  assert.equal(slotsFor(typed, 3), typed);
  assert.deepEqual(slotsFor(typed, 4), ['', '', '', '']);
  assert.deepEqual(slotsFor(typed, 2), ['', '']);
  assert.deepEqual(slotsFor(undefined, 2), ['', '']);
  assert.deepEqual(slotsFor([], 0), []);
});

test('the result line: name and result, a name alone for an empty box, in the order of the runs', () => {
  const names = ['민수', '<지영>', '서준'];
  const slots = [' 청소 ', '', '   '];
  const paths = [{ startCol: 2, endCol: 0 }, { startCol: 0, endCol: 1 }, { startCol: 1, endCol: 2 }];
  assert.deepEqual(resultEntries(paths, names, slots), [
    { name: '서준', result: '청소' }, { name: '민수', result: '' }, { name: '<지영>', result: '' },
  ]);
  const cases = [
    [paths, '<span class="draw-pill ladder-pill"><span>📋 <b>서준</b>: 청소 / <b>민수</b> / <b>&lt;지영&gt;</b></span></span>'],
    [[paths[0]], '<span class="draw-pill ladder-pill"><span>📋 <b>서준</b>: 청소</span></span>'],
    [[], ''],
  ];
  for (const [given, html] of cases) assert.equal(resultLineHtml(given, names, slots), html);
});

test('the result list: one item per run in its order, the name in its colour, the result when there is one', () => {
  const names = ['민수', '<지영>', '서준'];
  const slots = [' 청소 ', '', '   '];
  const paths = [{ startCol: 2, endCol: 0 }, { startCol: 1, endCol: 2 }];
  assert.equal(resultListHtml(paths, names, slots),
    '<ol class="ladder-result-list">' +
    '<li class="ladder-result-item"><span class="ladder-result-dot" style="background:#cc5de8"></span>' +
    '<b class="ladder-result-name">서준</b><span class="ladder-result-text">청소</span></li>' +
    '<li class="ladder-result-item"><span class="ladder-result-dot" style="background:#f06595"></span>' +
    '<b class="ladder-result-name">&lt;지영&gt;</b></li></ol>');
  assert.equal(resultListHtml([], names, slots), '');
});

test('labels of many names take turns on tiers, the outermost kept inside the box', () => {
  // [box width, names, tiers]: a cell of 56 px or more holds a name.
  const cases = [[806, 7, 1], [806, 14, 1], [806, 15, 2], [1040, 30, 2], [730, 30, 3], [700, 40, 4], [300, 40, 4], [806, 1, 1]];
  for (const [width, names, tiers] of cases) {
    const layout = rowLayout(width, names);
    assert.equal(layout.tiers, tiers, `${names} names in ${width} px`);
    const cell = (width - 2 * layout.side) / names;
    if (tiers > 1 && tiers < 4) assert.ok(tiers * cell >= 56, `${names} names in ${width} px: ${cell} px cells`);
    // The first label, tiers cells wide less 8 px and centred on the first
    // post, reaches past the row by at most the box's 14 px padding and
    // the side room.
    const reach = (tiers * cell - 8) / 2 - cell / 2;
    assert.ok(reach <= 14 + layout.side + 0.5, `${names} names in ${width} px: reaches ${reach} px past the row`);
    if (tiers === 1) assert.equal(layout.side, 0);
  }
});

test('a runner between two points of its path', () => {
  const line = [{ col: 0, yRatio: 0 }, { col: 0, yRatio: 0.4 }, { col: 1, yRatio: 0.4 }, { col: 1, yRatio: 1 }];
  assert.deepEqual(pointAlong(line, 0, 0.5), { col: 0, yRatio: 0.2 });
  assert.deepEqual(pointAlong(line, 1, 0.25), { col: 0.25, yRatio: 0.4 });
  assert.deepEqual(pointAlong(line, 2, 1), { col: 1, yRatio: 1 });
});
