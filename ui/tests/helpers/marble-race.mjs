// The marble race under Node, with the same physics engine file the game
// loads, and the test of its start slots that every course gets: nothing
// but arithmetic, so it runs where it is cheapest.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire, register } from 'node:module';

// The game's modules are ES modules in .js files of a package that does not
// say so; the board's module hooks tell Node.
register('../../../test-support/module-hooks.mjs', import.meta.url);
// The game's page loads this very file as a script, which puts the engine on
// the global object, where the race looks for it.
globalThis.planck = createRequire(import.meta.url)('../../../node_modules/planck/dist/planck.min.js');
const simulation = await import('../../tools/marble-race/simulation.js');
const courses = await import('../../tools/marble-race/courses.js');
export const { createRace, drawnSlots, marbleNames } = simulation;
export const { COURSES } = courses;

/** @param {string} title */
export function courseTitled(title) {
  const course = COURSES.find((c) => c.title === title);
  assert.ok(course, `no course "${title}"`);
  return course;
}

const RACES = 400;

// What a fair start gives over 400 races, each slot's wins being binomial
// (400, 1/n), and the bounds that such a start fails with a chance below
// one in a million (the parts added up; chi-square tails from its
// distribution, slot bounds from the exact binomial tail times n):
//
//   6 marbles: mean 66.7 wins a slot, s.d. 7.5 (11 % of the mean). A band of
//   ±25 % (50 to 83 wins) is only 2.2 s.d. wide: a fair start has some
//   slot outside it on 12 % of courses, so it cannot be the test. Instead:
//   chi-square (5 d.f.) below 37.9 (fair fails with 4e-7), every slot
//   between 30 and 109 wins (0.45 to 1.64 times its share; 1.3e-7 and
//   2.3e-7).
//   20 marbles: mean 20 wins a slot, s.d. 4.4 (22 %); ±25 % fails a fair
//   start in 99 % of courses. Instead: chi-square (19 d.f.) below 65.5 (5e-7)
//   and no slot above 48 wins, 2.4 times its share (2.1e-7); a fair start
//   lets some slot win no race at all often enough that no lower bound
//   below one in a million says anything.
//
// The start that had a slot decide the race failed all of these by far
// (on the zigzag slides the rightmost of six slots won 133 races of 150).
const BOUNDS = {
  6: { chiSquare: 37.9, least: 30, most: 109 },
  20: { chiSquare: 65.5, least: 0, most: 48 },
};

/**
 * How many of `RACES` seeded races of `count` marbles the marble drawn into
 * each start slot won, and the chi-square of those wins against an even
 * share.
 * @param {object} course @param {number} count
 */
export function winsBySlot(course, count) {
  const names = Array.from({ length: count }, (_, i) => `구슬${i + 1}`);
  const wins = new Array(count).fill(0);
  for (let k = 1; k <= RACES; k += 1) {
    const race = createRace({ course, names, seed: (k * 2654435761 + count * 40503) >>> 0 });
    const { winner, decidedBy } = race.run();
    assert.equal(decidedBy, 'goal', `${course.title}, race ${k}: no marble reached the goal in time`);
    wins[race.marbles[winner].slot] += 1;
  }
  const expected = RACES / count;
  const chiSquare = wins.reduce((sum, w) => sum + (w - expected) ** 2 / expected, 0);
  return { wins, chiSquare };
}

/**
 * The test that where a marble starts says nothing about whether it wins:
 * one per course and class size.
 * @param {string} title a course's title @param {6 | 20} count
 */
export function testStartSlots(title, count) {
  test(`${title}: over ${RACES} races of ${count} marbles no start slot wins more or less often than chance allows`, (t) => {
    const { wins, chiSquare } = winsBySlot(courseTitled(title), count);
    const bounds = BOUNDS[count];
    const share = (w) => (w / (RACES / count)).toFixed(2);
    t.diagnostic(`wins by slot ${wins.join(' ')}; chi-square ${chiSquare.toFixed(1)}; shares ${share(Math.min(...wins))} to ${share(Math.max(...wins))}`);
    assert.ok(chiSquare < bounds.chiSquare, `chi-square ${chiSquare.toFixed(1)}, wins by slot ${wins.join(' ')}`);
    for (const [slot, w] of wins.entries()) {
      assert.ok(w >= bounds.least && w <= bounds.most, `slot ${slot} won ${w} of ${RACES}: ${wins.join(' ')}`);
    }
  });
}
