// The marble race's outcomes under Node, with the same physics engine file
// the game loads and the same seeds: every course ends at its goal in time,
// no place in the list of names wins more often than another, and the start
// wheel leaves no trace of where a marble stood. Whether a start slot wins
// more often is tested per course (marble-race-slots-*). The game's page is
// tested in the browser.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { COURSES, createRace, drawnSlots, marbleNames } from './helpers/marble-race.mjs';

test('every course ends each of 50 seeded races at its goal within its time limit', () => {
  const names = ['가', '나', '다', '라', '마', '바', '사', '아'];
  assert.ok(COURSES.length >= 4);
  for (const course of COURSES) {
    for (let seed = 1; seed <= 50; seed += 1) {
      const race = createRace({ course, names, seed: seed * 2654435761 >>> 0 });
      const result = race.run();
      assert.equal(result.decidedBy, 'goal', `${course.title}, seed ${seed}`);
      assert.ok(result.frames < race.limitFrames, `${course.title}, seed ${seed}`);
    }
  }
});

test('one marble, a class of 45 on one ring and the most marbles on rings inside one another finish on every course', () => {
  for (const count of [1, 45, 200]) {
    const names = Array.from({ length: count }, (_, i) => `학생${i + 1}`);
    for (const course of COURSES) {
      const race = createRace({ course, names, seed: 7919 * count });
      assert.equal(race.wheel.rings.reduce((sum, ring) => sum + ring.count, 0), count);
      assert.equal(race.run().decidedBy, 'goal', `${course.title}, ${count} marbles`);
    }
  }
});

test('over 400 races of four names each name wins about a quarter, whatever its place in the list', () => {
  const wins = [0, 0, 0, 0];
  for (let seed = 1; seed <= 400; seed += 1) {
    wins[createRace({ course: COURSES[0], names: ['하나', '둘', '셋', '넷'], seed: seed * 40503 }).run().winner] += 1;
  }
  for (const count of wins) {
    assert.ok(count >= 0.17 * 400 && count <= 0.33 * 400, `wins by entry place: ${wins}`);
  }
  assert.ok(Math.abs(wins[0] - wins[3]) <= 0.1 * 400, `first entered ${wins[0]}, last entered ${wins[3]}`);
});

test('who stands in which slot is the first draw from the race\'s seed; the picture before a race stands in list order', () => {
  const names = ['가', '나', '다', '라', '마', '바', '사'];
  const seen = new Set();
  for (const seed of [1, 2, 3, 0xffffffff]) {
    const slots = createRace({ course: COURSES[1], names, seed }).marbles.map((m) => m.slot);
    assert.deepEqual(slots, drawnSlots(seed, names.length), `seed ${seed}`);
    assert.deepEqual(slots.slice().sort(), [0, 1, 2, 3, 4, 5, 6], 'one marble a slot');
    seen.add(slots.join());
    const listed = createRace({ course: COURSES[1], names, seed, listOrder: true }).marbles.map((m) => m.slot);
    assert.deepEqual(listed, [0, 1, 2, 3, 4, 5, 6]);
  }
  assert.equal(seen.size, 4, 'each seed its own order');
});

// The reason a slot cannot matter: the wheel stops at an angle spread evenly
// over a whole turn, so each slot is as likely as any to be the lowest, the
// first to drop, when it lets go. 1200 wheels of 6: each slot lowest 200
// times on average, s.d. 12.9; chi-square (5 d.f.) below 37.9 fails an even
// wheel with a chance of 4e-7.
test('when the start wheel lets go, each of 6 slots is the lowest equally often, each one carried on the rim until then', () => {
  const names = ['가', '나', '다', '라', '마', '바'];
  const lowest = new Array(names.length).fill(0);
  for (let k = 1; k <= 1200; k += 1) {
    const race = createRace({ course: COURSES[k % COURSES.length], names, seed: (k * 2246822519) >>> 0 });
    const start = race.marbles.map((m) => ({ ...m.body.getPosition() }));
    while (race.onWheel()) race.step();
    const radius = race.wheel.rings[0].radius;
    for (const [i, marble] of race.marbles.entries()) {
      const at = marble.body.getPosition();
      assert.ok(Math.abs(Math.hypot(at.x - race.wheel.x, at.y - race.wheel.y) - radius) < 1e-6, 'carried on the rim');
      assert.ok(Math.abs(Math.hypot(start[i].x - race.wheel.x, start[i].y - race.wheel.y) - radius) < 1e-6);
    }
    const bottom = race.marbles.reduce((a, b) => (b.body.getPosition().y > a.body.getPosition().y ? b : a));
    lowest[bottom.slot] += 1;
  }
  const chiSquare = lowest.reduce((sum, n) => sum + (n - 200) ** 2 / 200, 0);
  assert.ok(chiSquare < 37.9, `lowest slot counts ${lowest}, chi-square ${chiSquare.toFixed(1)}`);
});

test('an entry of several marbles gives each of them the entry\'s place in the list, which gives their colour', () => {
  assert.deepEqual(marbleNames(['민수', '서준*3', '*2', '지영/4']), [
    { name: '민수', entry: 0 },
    { name: '서준', entry: 1 },
    { name: '서준', entry: 1 },
    { name: '서준', entry: 1 },
    { name: '지영', entry: 3 },
  ]);
});

test('a masked name keeps its stars; only a star and a number at the end ask for more marbles', () => {
  const cases = [
    ['김*수', ['김*수']],
    ['이*영*2', ['이*영', '이*영']],
    ['박**', ['박**']],
    ['*민*', ['*민*']],
    ['최 * 3', ['최', '최', '최']],
    ['정*2/5', ['정', '정']],
    ['한/5*2', ['한', '한']],
  ];
  for (const [entry, names] of cases) {
    assert.deepEqual(marbleNames([entry]).map((marble) => marble.name), names, entry);
  }
});
