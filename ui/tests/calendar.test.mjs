// The calendar's date helpers under Node: the date key every store is keyed
// by, and which school week a day belongs to.

import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const { run } = await loadBoard();

// Month numbers below are as people write them (1 = January).
const at = (year, month, day) => `new Date(${year}, ${month - 1}, ${day}, 13, 30)`;

describe('ymd', () => {
  const CASES = [
    [[2026, 8, 24], '20260824'],
    [[2026, 1, 1], '20260101'],
    [[2026, 12, 31], '20261231'],
    [[2027, 10, 5], '20271005'],
  ];
  for (const [[y, m, d], key] of CASES) {
    test(`${y}-${m}-${d} → ${key}`, () => {
      assert.equal(run(`ymd(${at(y, m, d)})`), key);
    });
  }

  test('the key is of the local day, whatever the hour', () => {
    assert.equal(run('ymd(new Date(2026, 7, 24, 0, 0, 0))'), '20260824');
    assert.equal(run('ymd(new Date(2026, 7, 24, 23, 59, 59))'), '20260824');
  });
});

describe('weekdayDates', () => {
  // The day asked about, and the Monday of the week the schedule then lists.
  const CASES = [
    { name: 'a Monday', base: [2026, 8, 24], monday: [2026, 8, 24] },
    { name: 'a Wednesday', base: [2026, 8, 26], monday: [2026, 8, 24] },
    { name: 'a Friday', base: [2026, 8, 28], monday: [2026, 8, 24] },
    { name: 'a Saturday: the coming week', base: [2026, 8, 22], monday: [2026, 8, 24] },
    { name: 'a Sunday: the coming week', base: [2026, 8, 23], monday: [2026, 8, 24] },
    { name: 'a week running into the next month', base: [2026, 9, 1], monday: [2026, 8, 31] },
    { name: 'a Saturday at the end of a month', base: [2026, 10, 31], monday: [2026, 11, 2] },
    { name: 'a Sunday at the end of a month', base: [2026, 5, 31], monday: [2026, 6, 1] },
    { name: 'a week across the new year', base: [2026, 12, 31], monday: [2026, 12, 28] },
    { name: 'a Friday 1 January', base: [2027, 1, 1], monday: [2026, 12, 28] },
    { name: 'a Saturday before the new year', base: [2027, 12, 25], monday: [2027, 12, 27] },
    { name: 'a leap day', base: [2028, 2, 29], monday: [2028, 2, 28] },
    { name: 'a Sunday 28 February of a leap year', base: [2027, 2, 28], monday: [2027, 3, 1] },
  ];

  const dayAfter = ([y, m, d], n) => {
    const date = new Date(y, m - 1, d + n);
    return String(date.getFullYear()) + String(date.getMonth() + 1).padStart(2, '0') +
      String(date.getDate()).padStart(2, '0');
  };

  for (const { name, base, monday } of CASES) {
    test(`${name} (${base.join('-')})`, () => {
      const shown = JSON.parse(run(`JSON.stringify(weekdayDates(${at(...base)}).map((d) => [ymd(d), d.getDay()]))`));
      const expected = [0, 1, 2, 3, 4].map((n) => [dayAfter(monday, n), n + 1]);
      assert.deepEqual(shown, expected);
    });
  }

  test('the day given is left as it was', () => {
    assert.equal(run('(() => { const d = new Date(2026, 7, 22, 9); weekdayDates(d); return d.getTime(); })()'),
      new Date(2026, 7, 22, 9).getTime());
  });
});
