// How many dishes of a school lunch menu get a picture of their own rather
// than the general meal picture. The corpus (fixtures/school-lunch-dishes.txt)
// is written the way schools write their menus; the figure and the dishes
// that still fall back are printed, so that a new rule can be judged by them.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { loadBoard, plain } from '../../test-support/board-modules.js';

const CORPUS = fs.readFileSync(path.join(import.meta.dirname, 'fixtures', 'school-lunch-dishes.txt'), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'));

// The share reached when this test was written; a rule change that loses
// dishes shows here.
const FLOOR = 0.97;

const { run } = await loadBoard({ modules: ['js/widgets/meal-symbols.js'] });

test('the corpus is large enough to mean something', () => {
  assert.ok(new Set(CORPUS).size >= 400, `${new Set(CORPUS).size} dishes`);
});

test(`at least ${FLOOR * 100} % of the corpus gets a specific symbol`, () => {
  run('state.mealSymbols = {}');
  const general = run('KAAC_SYMBOLS').general_dish;
  const clean = run('cleanDishName');
  const symbolOf = run('getDishKaacSymbol');
  const fallBacks = [];
  let dishes = 0;
  for (const raw of CORPUS) {
    if (clean(raw) === '') continue;
    dishes += 1;
    if (symbolOf(raw) === general) fallBacks.push(raw);
  }
  const share = (dishes - fallBacks.length) / dishes;
  console.log(`specific symbol: ${dishes - fallBacks.length} of ${dishes} dishes (${(share * 100).toFixed(1)} %)`);
  console.log(`general picture: ${fallBacks.length ? plain(fallBacks).join(', ') : 'none'}`);
  assert.ok(share >= FLOOR, `${(share * 100).toFixed(1)} %`);
});

test('every dish of the corpus stays one dish, alone or in a menu joined by any separator schools use', () => {
  const clean = run('cleanDishName');
  const parse = run('parseDishes');
  const dishes = CORPUS.filter((raw) => clean(raw) !== '');
  const split = dishes.filter((raw) => parse(raw).length !== 1);
  assert.deepEqual(plain(split), [], 'dishes split on their own');
  const expected = dishes.map(clean);
  for (const separator of ['<br/>', '<BR>', '\n', '\r\n', '  ', ' <br /> ']) {
    assert.deepEqual(plain(parse(dishes.join(separator))), expected, JSON.stringify(separator));
  }
});
