// The month calendar in Chromium: its label, its rows, its marks, and what a
// picked day moves (the schedule week, the timetables, the meal tray), with
// the page's clock standing in a known month and the NEIS meal service
// answered here.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { withDayBoard, scheduleRows, CALENDAR, SCHEDULE } = require('./day-board');

const NEIS_DATA = path.join(__dirname, '..', 'fixtures', 'neis');
const LUNCH_WEEK = JSON.parse(fs.readFileSync(path.join(NEIS_DATA, 'meal_D10_7271066_20251013-17_lunch.json'), 'utf8'));
const NO_DATA = JSON.parse(fs.readFileSync(path.join(NEIS_DATA, 'errors_and_codes.json'), 'utf8'))['json_no_data_INFO-200'];
const SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
const MEAL = { id: 'meal', type: 'meal', x: 7, y: 0, w: 5, h: 3 };

const label = (page) => page.$eval('#home-calendar [data-cal-today]', (el) => el.textContent);

// The calendar's day cells grouped into rows by their position on screen.
function calendarWeeks(page) {
  return page.evaluate(() => {
    const rows = new Map();
    for (const cell of document.querySelectorAll('#home-calendar [data-date]')) {
      const top = Math.round(cell.getBoundingClientRect().top);
      rows.set(top, [...(rows.get(top) || []), Number(cell.dataset.date)]);
    }
    const widget = document.querySelector('.gw-calendar').getBoundingClientRect();
    const cells = [...document.querySelectorAll('#home-calendar [data-date]')].map((c) => c.getBoundingClientRect());
    return {
      weeks: [...rows.values()],
      heights: [...new Set(cells.map((c) => Math.round(c.height)))],
      inside: cells.every((c) => c.bottom <= widget.bottom + 0.5),
    };
  });
}

test('the label names the year only for a month of another year; the arrows and the label move the month', async () => {
  // Shifts from August 2026, the real current month, and the label then shown.
  const SHIFTS = [[0, '8월'], [4, '12월'], [5, '2027년 1월'], [16, '2027년 12월'], [-7, '1월'], [-8, '2025년 12월']];
  await withDayBoard({}, async ({ page }) => {
    const head = await page.$$eval('#home-calendar .cal-head button', (buttons) => buttons.map((b) => [b.textContent, b.getAttribute('aria-label')]));
    assert.deepEqual(head, [['‹', '이전 달'], ['8월', '이번 달로'], ['›', '다음 달']]);
    assert.deepEqual(await page.$$eval('#home-calendar .cal-weekday', (els) => els.map((el) => el.textContent)),
      ['일', '월', '화', '수', '목', '금', '토']);
    for (const [shift, expected] of SHIFTS) {
      await page.evaluate((n) => { resetCalMonth(); shiftCalMonth(n); }, shift);
      assert.equal(await label(page), expected, `${shift} months from August 2026`);
    }
    await page.evaluate(() => resetCalMonth());
    for (let i = 0; i < 5; i += 1) await page.click('#home-calendar [data-cal-nav="1"]');
    assert.equal(await label(page), '2027년 1월');
    await page.click('#home-calendar [data-cal-nav="-1"]');
    assert.equal(await label(page), '12월');
    await page.click('#home-calendar [data-cal-today]');
    assert.equal(await label(page), '8월');
  });
});

test('a month gets as many rows as it has weeks, and the rows share the widget\'s height', async () => {
  const MONTHS = [
    { shift: 0, name: 'August 2026: 31 days from a Saturday', weeks: 6, blanks: 6 },
    { shift: 1, name: 'September 2026: 30 days from a Tuesday', weeks: 5, blanks: 2 },
    { shift: -6, name: 'February 2026: 28 days from a Sunday', weeks: 4, blanks: 0 },
  ];
  await withDayBoard({}, async ({ page }) => {
    for (const { shift, name, weeks, blanks } of MONTHS) {
      await page.evaluate((n) => { resetCalMonth(); shiftCalMonth(n); }, shift);
      const shown = await calendarWeeks(page);
      assert.equal(shown.weeks.length, weeks, name);
      assert.equal(shown.weeks[0].length, 7 - blanks, `${name}: the first row starts after ${blanks} empty cells`);
      assert.equal(await page.$$eval('#home-calendar .cal-blank', (els) => els.length), blanks, name);
      assert.equal(shown.weeks.flat().at(-1), shown.weeks.flat().length, `${name}: no cell follows the last day`);
      assert.ok(shown.inside, `${name}: every row inside the widget`);
      assert.ok(shown.heights.length === 1 || Math.max(...shown.heights) - Math.min(...shown.heights) <= 1,
        `${name}: rows of one height (${shown.heights})`);
    }
  });
});

test('today has its ring, the selected day its fill, and the weekend its colours', async () => {
  await withDayBoard({}, async ({ page }) => {
    const marks = () => page.$$eval('#home-calendar .cal-num', (nums) => Object.fromEntries(nums.map((n) => [n.textContent, {
      today: n.classList.contains('is-today'),
      selected: n.classList.contains('is-selected'),
      background: getComputedStyle(n).backgroundColor,
      color: getComputedStyle(n).color,
    }])));
    let shown = await marks();
    assert.deepEqual(shown['19'], { today: true, selected: true, background: 'rgba(0, 0, 0, 0)', color: 'rgb(51, 51, 51)' },
      'today, also selected, keeps its own colour and no fill');
    assert.equal(Object.values(shown).filter((m) => m.today || m.selected).length, 1);
    assert.equal(shown['22'].color, 'rgb(30, 136, 229)', 'a Saturday');
    assert.equal(shown['23'].color, 'rgb(229, 57, 53)', 'a Sunday');

    await page.click('#home-calendar [data-date="21"]');
    await page.mouse.move(1500, 880);
    shown = await marks();
    assert.deepEqual(shown['21'], { today: false, selected: true, background: 'rgb(158, 158, 158)', color: 'rgb(255, 255, 255)' });
    assert.deepEqual([shown['19'].today, shown['19'].selected], [true, false]);
  });
});

test('a day of another month is picked without the calendar moving back; schedule, timetables and meal follow it', async () => {
  const requests = [];
  const day = '20260907';
  const row = { ...LUNCH_WEEK.mealServiceDietInfo[1].row[0], MLSV_YMD: day, DDISH_NM: '카레라이스 (5.6)<br/>우유 (2)' };
  const lunch = { mealServiceDietInfo: [LUNCH_WEEK.mealServiceDietInfo[0], { row: [row] }] };
  const beforeLoad = (page, context) => context.route((url) => url.pathname.endsWith('/mealServiceDietInfo'), (route) => {
    const asked = new URL(route.request().url()).searchParams.get('MLSV_YMD');
    requests.push(asked);
    route.fulfill({
      status: 200,
      headers: { 'access-control-allow-origin': '*', 'content-type': 'application/json;charset=UTF-8' },
      body: JSON.stringify(asked === day ? lunch : NO_DATA),
    });
  });
  const doc = { school: SCHOOL, widgets: [CALENDAR, SCHEDULE, MEAL] };
  await withDayBoard({ doc, beforeLoad }, async ({ page }) => {
    await page.evaluate(() => {
      // What the timetables are asked to redraw, and for which day.
      window.timetableRedraws = [];
      window.updateTimetableWidgets = () => window.timetableRedraws.push(ymd(selectedDate));
    });
    await page.click('#home-calendar [data-cal-nav="1"]');
    await page.click('#home-calendar [data-date="7"]');

    assert.equal(await label(page), '9월', 'the calendar stays on the month the day was picked in');
    assert.equal(await page.$eval('#home-calendar .is-selected', (el) => el.textContent), '7');
    assert.equal(await page.$$eval('#home-calendar .is-today', (els) => els.length), 0, 'today is not in September');
    assert.equal(await page.evaluate(() => ymd(selectedDate)), day);
    assert.deepEqual(await page.evaluate(() => window.timetableRedraws), [day]);
    assert.deepEqual((await scheduleRows(page)).map((r) => r.date), ['9/7', '9/8', '9/9', '9/10', '9/11']);

    await page.waitForFunction(() => [...document.querySelectorAll('#tray-grid .tray-cell-text')]
      .map((el) => el.textContent).join(',') === '카레라이스,우유');
    assert.ok(requests.includes(day), `the meal of ${day} was asked for (asked: ${requests})`);
  });
});
