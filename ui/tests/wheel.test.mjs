// The wheel's and the draw's arithmetic under Node: slice spans, which slice
// the pointer points into, where a programmed spin ends, how fast a throw
// starts and how long it turns, which labels are turned over to stay
// upright, how a name is cut for its slice, and the fairness of the draw.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const board = await loadBoard({ modules: ['js/tools/wheel.js', 'js/tools/roulette.js', 'js/tools/draw-random.js'] });
const wheel = board.modules['js/tools/wheel.js'];
const roulette = board.modules['js/tools/roulette.js'];
const random = board.modules['js/tools/draw-random.js'];
const { sliceAngles, indexAtPointer, spinEndRotation, throwSpeed, freeSpinStep, shortestTurn, landingAngle, labelTurnedOver, mod } = wheel;

const equal = (n) => Array(n).fill(1);
const near = (actual, expected, eps, what) => assert.ok(Math.abs(actual - expected) <= eps, `${what}: ${actual} is not ${expected} ± ${eps}`);

test('slices share the circle equally from the rotation on, and the last one closes it exactly', () => {
  assert.deepEqual(sliceAngles(equal(4), 0), [
    { start: 0, end: 90 }, { start: 90, end: 180 }, { start: 180, end: 270 }, { start: 270, end: 360 },
  ]);
  const turned = sliceAngles(equal(7), -1234.5);
  assert.equal(turned[0].start, -1234.5);
  assert.equal(turned[6].end, -1234.5 + 360);
  turned.forEach((span, i) => near(span.end - span.start, 360 / 7, 1e-9, 'slice ' + i));
  assert.deepEqual(sliceAngles([1], 30), [{ start: 30, end: 390 }]);
});

test('the pointer rule: which slice holds 12 o\'clock, spans through 0 included', () => {
  const cases = [
    // slices, rotation, pointer slice
    [8, 0, 0],
    [8, 44.9, 7],
    [8, 45, 7],
    [8, -0.1, 0],
    [8, -45, 1],
    [8, 22.5, 7], // slice 7 spans 337.5 … 382.5, through 0
    [3, 100, 2], // slice 2 spans 340 … 460
    [3, -3600 - 130, 1],
    [1, 77, 0],
    [0, 0, -1],
  ];
  for (const [n, rotation, expected] of cases) {
    assert.equal(indexAtPointer(sliceAngles(equal(n), rotation), 0), expected, `${n} slices at ${rotation}°`);
  }
});

test('a programmed spin with 12 turns lands on the chosen slice, clockwise, from any start', () => {
  const starts = [0, 17.25, 359.99, 720, -10, -4571.3, -360, 123456.789];
  for (const n of [2, 8, 30]) {
    const spans = sliceAngles(equal(n), 0);
    for (const start of starts) {
      for (const index of [0, Math.floor(n / 2), n - 1]) {
        for (const at of [0, 0.5, 0.999999]) {
          const target = spans[index].start + at * (spans[index].end - spans[index].start);
          const end = spinEndRotation(start, target, 0, 12);
          const turned = end - start;
          assert.ok(turned >= 4320 && turned < 4680, `turned ${turned}° from ${start}`);
          assert.equal(indexAtPointer(sliceAngles(equal(n), end), 0), index, `${n} slices, slice ${index}, from ${start}°`);
          near(shortestTurn(target + end), 0, 1e-6, 'landing point under the pointer');
        }
      }
    }
  }
});

test('a throw: 60° in the last 250 ms is 240°/s, 528°/s after the boost, and rests after about 7.5 s', () => {
  const release = 10_000;
  // Newest first: 60° in three moves within the window, older moves beyond it.
  const events = [
    { angle: 25, x: 0, y: 0, t: 9990 },
    { angle: 20, x: 0, y: 0, t: 9900 },
    { angle: 15, x: 0, y: 0, t: 9800 },
    { angle: 90, x: 0, y: 0, t: 9700 },
    { angle: 0, x: 0, y: 0, t: 9000 },
  ];
  assert.equal(throwSpeed(events, release), 240);
  const speed = roulette.thrownSpeed(240);
  near(speed, 528, 1e-9, 'boosted speed');
  let spin = { rotation: 0, speed, direction: 1 };
  let t = 0;
  for (;;) {
    const step = freeSpinStep(spin, 1000 / 60, roulette.ROULETTE_ROTATION_RESISTANCE);
    t += 1000 / 60;
    spin = { ...spin, rotation: step.rotation, speed: step.speed };
    if (step.rested) break;
    assert.ok(t < 20_000, 'the spin never rests');
  }
  near(t / 1000, 528 / 70, 1 / 60, 'rest time');
  near(spin.rotation, (528 * 528) / 140, 528 / 60, 'distance turned');
});

test('a throw faster than the limit starts at exactly 800°/s, either way', () => {
  assert.equal(roulette.thrownSpeed(2000), 800);
  assert.equal(roulette.thrownSpeed(-2000), -800);
  assert.equal(roulette.thrownSpeed(800 / 2.2 + 1), 800);
});

test('a counter-clockwise free spin slows to rest too', () => {
  const step = freeSpinStep({ rotation: 0, speed: -10, direction: -1 }, 200, -70);
  assert.equal(step.rested, true);
  assert.equal(step.speed, 0);
  assert.equal(freeSpinStep({ rotation: 5, speed: 100, direction: 1 }, 0, -70).rotation, 5, 'a frame without time changes nothing');
});

test('a wheel held still for more than 250 ms is not thrown', () => {
  const events = [
    { angle: 30, x: 0, y: 0, t: 1000 },
    { angle: 0, x: 0, y: 0, t: 900 },
  ];
  assert.equal(throwSpeed(events, 1251), 0);
  assert.equal(throwSpeed([{ angle: 0, x: 0, y: 0, t: 1000 }], 1100), 0, 'pressed and let go');
});

// 96 000 draws over 8 names: each name's count is binomial with mean 12 000
// and standard deviation 102.5; the bounds 12.5 % ± 0.6 % (11 424 … 12 576)
// are 5.6 standard deviations away, so a fair draw fails this test with a
// chance of about 1.5 in 10 million (8 names × 1.9e-8).
test('every name is drawn equally often: 96 000 draws over 8 names', () => {
  const counts = Array(8).fill(0);
  for (let i = 0; i < 96_000; i += 1) counts[roulette.pickSpin(8).index] += 1;
  for (const [i, count] of counts.entries()) {
    assert.ok(count >= 11_424 && count <= 12_576, `name ${i} drawn ${count} times of 96 000`);
  }
  const turns = new Set();
  for (let i = 0; i < 400; i += 1) turns.add(roulette.pickSpin(8).turns);
  assert.deepEqual([...turns].sort(), [12, 13, 14, 15]);
});

// The whole way from the draw to the slice under the pointer, for a class of
// thirty: the pick, a random landing point inside its slice, the end of a
// spin from wherever the wheel stood (a throw may have left it at a negative
// rotation). Every spin must end on the slice drawn, and the slices landed
// on must be equally likely: with 60 000 spins (2 000 a name) the
// chi-square statistic over 30 names has 29 degrees of freedom, and a fair
// draw exceeds 90 with a chance of 3.6e-8.
test('a class of thirty: every spin ends on the slice drawn, and the slices come out evenly (chi-square)', () => {
  const n = 30;
  const draws = 60_000;
  const spans = sliceAngles(equal(n), 0);
  const counts = Array(n).fill(0);
  for (let i = 0; i < draws; i += 1) {
    const { index, turns } = roulette.pickSpin(n);
    const target = landingAngle(spans[index], random.randomUnit(), false);
    const start = random.randomUnit() * 1440 - 720;
    const end = spinEndRotation(start, target, 0, turns);
    const landed = indexAtPointer(sliceAngles(equal(n), end), 0);
    if (landed !== index) assert.fail(`drawn ${index}, landed on ${landed} (from ${start}°, target ${target}°)`);
    counts[landed] += 1;
  }
  const expected = draws / n;
  const chiSquare = counts.reduce((sum, count) => sum + (count - expected) ** 2 / expected, 0);
  assert.ok(chiSquare < 90, `chi-square ${chiSquare.toFixed(1)} over 29 degrees of freedom; counts ${counts.join(' ')}`);
});

test('a landing point stays inside its slice, even at the very edges of the slice', () => {
  for (const n of [2, 7, 30]) {
    const spans = sliceAngles(equal(n), 0);
    for (const [i, span] of spans.entries()) {
      for (const r of [0, 0.5, 1 - 2 ** -53]) {
        const target = landingAngle(span, r, false);
        assert.ok(target > span.start && target < span.end, `${n} slices, slice ${i}, r ${r}: ${target}`);
        for (const start of [0, -4571.3, 123456.789]) {
          assert.equal(indexAtPointer(sliceAngles(equal(n), spinEndRotation(start, target, 0, 15)), 0), i);
        }
      }
      near(landingAngle(span, 0.3, true), (span.start + span.end) / 2, 1e-12, 'centre landing');
    }
  }
});

test('picks refuse no size and reach every value; the unit stays below 1', () => {
  const seen = new Set();
  for (let i = 0; i < 300; i += 1) seen.add(random.randomIndex(3));
  assert.deepEqual([...seen].sort(), [0, 1, 2]);
  assert.equal(random.randomIndex(1), 0);
  assert.throws(() => random.randomIndex(0), RangeError);
  for (let i = 0; i < 1000; i += 1) {
    const u = random.randomUnit();
    assert.ok(u >= 0 && u < 1);
  }
});

test('the spin\'s easing starts at its fastest and stops exactly at the end', () => {
  const e = roulette.spinEasing;
  assert.equal(e(0), 0);
  assert.equal(e(1), 1);
  near(e(0.5), 1 - Math.pow(0.5, 3.1), 1e-12, 'middle');
  assert.ok(e(0.01) - e(0) > e(0.51) - e(0.5), 'faster at the start');
});

// A label is turned from ordinary writing by (middle angle − 90° + its turn
// against the slice), and half a turn more when that would stand it on its
// head: along the radius (turn 0) the labels read outwards on the right half
// and from the rim inwards on the left; along the circle (turn 90) the
// labels on the lower half keep their tops up.
test('labels are turned over where they would read upside down', () => {
  const cases = [
    // middle angle on screen, label turn, turned over
    [10, 0, false], // right half, reads outwards
    [90, 0, false], // 3 o'clock: ordinary writing
    [170, 0, false],
    [180, 0, false], // straight down, read from the centre outwards
    [190, 0, true], // left half, reads from the rim inwards
    [270, 0, true], // 9 o'clock: ordinary writing again
    [350, 0, true],
    [0, 0, true], // straight up, read from the rim inwards
    [-170, 0, true], // 190°
    [3610, 0, false], // 10°
    [0, 90, false], // top, along the circle, upright
    [80, 90, false],
    [100, 90, true], // lower half
    [180, 90, true],
    [260, 90, true],
    [280, 90, false],
    [180, -90, false], // the single slice of an empty list, at the bottom
    [0, -90, true],
  ];
  for (const [middle, turn, expected] of cases) {
    assert.equal(labelTurnedOver(middle, turn), expected, `middle ${middle}°, label turn ${turn}°`);
  }
  // All the way round: a label never leans more than a quarter turn from
  // ordinary writing, so it is never upside down.
  for (const turn of [0, 90, -90]) {
    for (let middle = -360; middle <= 720; middle += 0.25) {
      const onScreen = mod(middle - 90 + turn + (labelTurnedOver(middle, turn) ? 180 : 0));
      assert.ok(onScreen <= 90 || onScreen > 270, `middle ${middle}°, label turn ${turn}°: turned ${onScreen}°`);
    }
  }
});

const SEGMENTS = new Intl.Segmenter('ko', { granularity: 'grapheme' });
const graphemes = (text) => [...SEGMENTS.segment(text)].map((part) => part.segment);
const FAMILY = '👨‍👩‍👧‍👦';

test('a name is cut for its slice after 7 letters as they are seen, never inside an emoji', () => {
  const cases = [
    // name                                   label on the slice
    ['김민수', '김민수'],
    ['가나다라마바사', '가나다라마바사'],
    ['가나다라마바사아자', '가나다라마바사…'],
    ['Christopher', 'Christo…'],
    ['민수' + FAMILY, '민수' + FAMILY], // 13 code units, 3 letters
    [FAMILY.repeat(8), FAMILY.repeat(7) + '…'],
    ['가족' + FAMILY + '사랑해요!', '가족' + FAMILY + '사랑해요…'],
    ['🇰🇷🇯🇵🇺🇸🇫🇷', '🇰🇷🇯🇵🇺🇸🇫🇷'], // four flags, 16 code units
    ['지우🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷', '지우🇰🇷🇰🇷🇰🇷🇰🇷🇰🇷…'],
    ['👍🏽👍🏽👍🏽👍🏽', '👍🏽👍🏽👍🏽👍🏽'], // skin tones, 16 code units
    ['ab👍🏽cdefgh', 'ab👍🏽cdef…'],
    ['👋🏿서연👋🏻👋🏼👋🏽👋🏾', '👋🏿서연👋🏻👋🏼👋🏽👋🏾'],
    // Hangul written as separate jamo, as some pasted texts come: three
    // code points make one syllable.
    ['가나다라마바사아자'.normalize('NFD'), '가나다라마바사'.normalize('NFD') + '…'],
    ['한'.normalize('NFD').repeat(7), '한'.normalize('NFD').repeat(7)],
    ['Zoe\u0308 Chloe\u0308', 'Zoe\u0308 Chl…'],
  ];
  for (const [name, label] of cases) {
    const shown = roulette.sliceLabel(name);
    assert.equal(shown, label, `label of ${JSON.stringify(name)}`);
    // Every letter of the label is a whole letter of the name.
    const kept = graphemes(shown.endsWith('…') && !name.endsWith('…') ? shown.slice(0, -1) : shown);
    assert.deepEqual(kept, graphemes(name).slice(0, kept.length), `${JSON.stringify(name)} cut inside a letter`);
    assert.ok(kept.length <= 7);
  }
});
