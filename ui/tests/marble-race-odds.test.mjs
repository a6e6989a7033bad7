// The marble race's outcomes under Node, with the same physics engine file
// the game loads and the same seeds: every course ends at its goal in time,
// and no place in the list of names wins more often than another. Only
// arithmetic, so it runs where it is cheapest; the game's page is tested in
// the browser.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire, register } from 'node:module';

// The game's modules are ES modules in .js files of a package that does not
// say so; the board's module hooks tell Node.
register('../../test-support/module-hooks.mjs', import.meta.url);
// The game's page loads this very file as a script, which puts the engine on
// the global object, where the race looks for it.
globalThis.planck = createRequire(import.meta.url)('../../node_modules/planck/dist/planck.min.js');
const { createRace } = await import('../tools/marble-race/simulation.js');
const { COURSES } = await import('../tools/marble-race/courses.js');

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
