// The ladder's arithmetic under Node: bridges per gap, where bridges may
// stand, the paths and their ends, the result boxes across a change of the
// list, and the result line.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const board = await loadBoard({ modules: ['js/tools/ladder-geometry.js'] });
const {
  bridgesPerGap, generateBridges, calculatePaths, slotsFor, resultEntries, resultLineHtml, pointAlong,
} = board.modules['js/tools/ladder-geometry.js'];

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

test('bridges per gap: 4 up to four names, 3 for five or six, 2 from seven on', () => {
  const cases = [[2, 4], [3, 4], [4, 4], [5, 3], [6, 3], [7, 2], [12, 2], [15, 2], [30, 2]];
  for (const [names, perGap] of cases) {
    assert.equal(bridgesPerGap(names), perGap, `${names} names`);
    const bridges = generateBridges(names, seeded(names));
    assert.equal(bridges.length, perGap * (names - 1), `${names} names: all bridges`);
    for (let col = 0; col < names - 1; col += 1) {
      assert.equal(bridges.filter((b) => b.col === col).length, perGap, `${names} names, gap ${col}`);
    }
  }
  assert.deepEqual(generateBridges(1, seeded(1)), []);
  assert.deepEqual(generateBridges(0, seeded(1)), []);
});

test('every bridge stands between 12 % and 88 % of the height, sorted top first, apart within its gap', () => {
  for (let seed = 1; seed <= 300; seed += 1) {
    const names = 2 + (seed % 14);
    const bridges = generateBridges(names, seeded(seed));
    bridges.forEach((bridge, i) => {
      assert.ok(bridge.yRatio >= 0.12 && bridge.yRatio <= 0.88, `seed ${seed}: height ${bridge.yRatio}`);
      assert.ok(Number.isInteger(bridge.col) && bridge.col >= 0 && bridge.col <= names - 2);
      if (i > 0) assert.ok(bridges[i - 1].yRatio <= bridge.yRatio, `seed ${seed}: sorted`);
    });
    // With at most 4 bridges in a span of 0.76, 25 draws leave two bridges of
    // a gap closer than 0.08 only by a vanishing chance.
    for (let col = 0; col < names - 1; col += 1) {
      const heights = bridges.filter((b) => b.col === col).map((b) => b.yRatio).sort((a, b) => a - b);
      for (let i = 1; i < heights.length; i += 1) {
        assert.ok(heights[i] - heights[i - 1] >= 0.08, `seed ${seed}, gap ${col}: ${heights}`);
      }
    }
  }
  // The extremes of the generator land on the limits; a generator that keeps
  // answering the same value still gets every bridge placed.
  assert.deepEqual(generateBridges(2, () => 0).map((b) => b.yRatio), [0.12, 0.12, 0.12, 0.12]);
  const top = generateBridges(3, () => 0.9999999)[0].yRatio;
  assert.ok(top <= 0.88 && top > 0.879);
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

test('a runner between two points of its path', () => {
  const line = [{ col: 0, yRatio: 0 }, { col: 0, yRatio: 0.4 }, { col: 1, yRatio: 0.4 }, { col: 1, yRatio: 1 }];
  assert.deepEqual(pointAlong(line, 0, 0.5), { col: 0, yRatio: 0.2 });
  assert.deepEqual(pointAlong(line, 1, 0.25), { col: 0.25, yRatio: 0.4 });
  assert.deepEqual(pointAlong(line, 2, 1), { col: 1, yRatio: 1 });
});
