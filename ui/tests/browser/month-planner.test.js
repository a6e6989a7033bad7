// The month planner in Chromium: how it opens and closes, which days get a
// field, and that every keystroke reaches the schedule card and both stores.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { withDayBoard, bothStores, scheduleRows, waitFor } = require('./day-board');

const PLANNER = '#month-modal';
const field = (key) => `.month-input[data-date-key="${key}"]`;
const isOpen = (page) => page.$eval(PLANNER, (el) => el.classList.contains('is-open'));

async function openPlanner(page) {
  await page.hover('.gw-schedule');
  await page.click('.gw-schedule [data-open-month]');
  assert.equal(await isOpen(page), true, 'the planner opened');
}

// The planner's cells grouped into rows by their position on screen.
function plannerWeeks(page) {
  return page.evaluate(() => {
    const rows = new Map();
    for (const cell of document.querySelectorAll('#month-grid .month-cell')) {
      const top = Math.round(cell.getBoundingClientRect().top);
      rows.set(top, (rows.get(top) || 0) + 1);
    }
    return [...rows.values()];
  });
}

test('the planner opens at the selected day\'s month, lists fields for Monday to Friday only, and closes only by its ✕', async () => {
  const doc = {
    events: { '20260822': '토요 행사', '20260823': '일요 행사', '20260824': '개학식', '20260901': '<b>진단평가</b>' },
    eventStyles: { '20260824': { color: '#e03131' } },
  };
  await withDayBoard({ doc }, async ({ page }) => {
    // The calendar shows another month; the planner still opens at the selected day's.
    await page.click('#home-calendar [data-cal-nav="1"]');
    await page.click('#home-calendar [data-cal-nav="1"]');
    const action = await page.$eval('.gw-schedule [data-open-month]', (el) => [el.dataset.openMonth, el.dataset.tooltip]);
    assert.deepEqual(action, ['sched', '월간 일정']);
    await openPlanner(page);
    assert.equal(await page.$eval('#month-title', (el) => el.textContent), '2026년 8월');
    assert.equal(await page.$eval(`${PLANNER} .modal-title`, (el) => el.textContent), '월간 일정');
    assert.deepEqual(await page.$$eval(`${PLANNER} .month-head > *`, (els) => els.map((el) => el.textContent)),
      ['일', '월', '화', '수', '목', '금', '토']);

    // August 2026: 31 days from a Saturday, six rows; 21 school days.
    assert.deepEqual(await plannerWeeks(page), [7, 7, 7, 7, 7, 2]);
    assert.equal(await page.$$eval('#month-grid .is-blank', (els) => els.length), 6);
    const fields = await page.$$eval('#month-grid .month-input', (els) => els.map((el) => {
      const key = el.dataset.dateKey;
      return { key, weekday: new Date(+key.slice(0, 4), +key.slice(4, 6) - 1, +key.slice(6)).getDay(), value: el.value };
    }));
    assert.equal(fields.length, 21);
    assert.ok(fields.every((f) => f.weekday >= 1 && f.weekday <= 5), 'a field on a weekend');
    const weekendCell = await page.$eval('#month-grid .month-cell.is-weekend', (el) => [el.textContent, el.querySelector('textarea')]);
    assert.deepEqual(weekendCell, ['1', null]);
    assert.equal(await page.$eval(field('20260824'), (el) => [el.value, el.placeholder, el.style.color].join('|')),
      '개학식|일정|rgb(224, 49, 49)');
    const pageText = await page.evaluate(() => document.body.innerText);
    assert.equal(pageText.includes('토요 행사') || pageText.includes('일요 행사'), false, 'a weekend text is shown');
    assert.equal(await page.$eval('#month-grid .is-today', (el) => el.querySelector('.month-day').textContent), '19');

    await page.click('#month-next');
    assert.equal(await page.$eval('#month-title', (el) => el.textContent), '2026년 9월');
    assert.equal(await page.$eval(field('20260901'), (el) => el.value), '<b>진단평가</b>', 'a text is shown as text');
    assert.deepEqual(await plannerWeeks(page), [7, 7, 7, 7, 4]);
    for (let i = 0; i < 9; i += 1) await page.click('#month-prev');
    assert.equal(await page.$eval('#month-title', (el) => el.textContent), '2025년 12월');

    // Neither Escape nor a press beside the panel closes it.
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(page), true, 'Escape closed the planner');
    await page.mouse.click(4, 500);
    assert.equal(await isOpen(page), true, 'a press on the backdrop closed the planner');
    const close = `${PLANNER} [data-close-modal="month-modal"]`;
    assert.deepEqual(await page.$eval(close, (el) => [el.textContent, el.dataset.tooltip, el.getAttribute('aria-label')]),
      ['✕', '닫기', '닫기']);
    await page.click(close);
    assert.equal(await isOpen(page), false, 'the ✕ left the planner open');
  });
});

test('typing in the planner shows on the schedule and reaches both stores at every keystroke', async () => {
  const key = '20260819';
  await withDayBoard({}, async (board) => {
    const { page, host } = board;
    await openPlanner(page);
    await page.click(field(key));
    let typed = '';
    let stored = '';
    for (const char of '현장 체험 ') {
      typed += char;
      const savesBefore = host.saves.length;
      await page.keyboard.type(char);
      const expected = typed.trim();
      const schedule = (await scheduleRows(page)).find((r) => r.key === key);
      assert.equal(schedule.text, expected, `the schedule after typing "${typed}"`);
      await bothStores(board, (d) => (d.events || {})[key] === expected, `"${expected}" in both stores`);
      // A blank at the end is trimmed away: the board is unchanged by it and
      // is not written again.
      if (expected !== stored) await waitFor(() => host.saves.length > savesBefore, 'a save for the keystroke');
      stored = expected;
      assert.equal(await page.$eval(field(key), (el) => el.value), typed, 'the field keeps what was typed');
    }
    // The schedule row drawn for the planner is fitted like any other.
    const size = await page.$eval(`.sched-text[data-sched-key="${key}"]`, (el) => parseFloat(el.style.fontSize));
    assert.ok(size >= 8, `the redrawn day is fitted (${size}px)`);
  });
});

test('emptying a planner field deletes the day\'s text but keeps its style', async () => {
  const key = '20260820';
  const doc = { events: { [key]: '받아쓰기' }, eventStyles: { [key]: { scale: 0.85, color: '#1971c2' } } };
  await withDayBoard({ doc }, async (board) => {
    const { page } = board;
    await openPlanner(page);
    await page.click(field(key));
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    const saved = await bothStores(board, (d) => !(key in d.events), 'the emptied day removed');
    assert.deepEqual(saved.eventStyles, doc.eventStyles);
    const row = (await scheduleRows(page)).find((r) => r.key === key);
    assert.equal(row.text, '');
    assert.equal(await page.$eval(`.sched-text[data-sched-key="${key}"]`, (el) => [el.dataset.scale, el.style.color].join('|')),
      '0.85|rgb(25, 113, 194)');
  });
});

test('a document whose day stores are lists still keeps what the planner writes', async () => {
  // Stored documents are taken as they are; a list here would drop every
  // date key when the document is written out.
  const key = '20260821';
  await withDayBoard({ doc: { events: [], eventStyles: [] } }, async (board) => {
    const { page } = board;
    await openPlanner(page);
    await page.click(field(key));
    await page.keyboard.type('학부모 상담');
    const saved = await bothStores(board, (d) => d.events && d.events[key] === '학부모 상담', 'the text stored');
    assert.deepEqual(saved.events, { [key]: '학부모 상담' });
    await page.click(`${PLANNER} [data-close-modal="month-modal"]`);
    await page.hover(`.sched-row:has(.sched-text[data-sched-key="${key}"])`);
    await page.fill(`input[data-sched-color="${key}"]`, '#f08c00');
    const styled = await bothStores(board, (d) => d.eventStyles && d.eventStyles[key], 'the colour stored');
    assert.deepEqual(styled.eventStyles, { [key]: { color: '#f08c00' } });
  });
});

test('a planner day takes at most 10,000 characters, cut between letters with a toast, and a restart keeps it so', async () => {
  const key = '20260819';
  // The emoji stands across the limit: kept, the day is its first 9,999 letters.
  const head = '가'.repeat(9999);
  await withDayBoard({}, async (board) => {
    const { page, host } = board;
    await openPlanner(page);
    await page.fill(field(key), head + '😀끝');
    assert.equal(await page.$eval(field(key), (el) => el.value), head, 'the field is cut as the day is kept');
    assert.equal(await page.$eval('#app-toast', (el) => el.textContent), '일정은 10,000자까지만 넣을 수 있어 넘친 뒷부분을 잘랐습니다');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('xy');
    assert.equal(await page.$eval(field(key), (el) => el.value), head + 'x');
    const kept = head + 'x';
    assert.equal((await scheduleRows(page)).find((r) => r.key === key).text, kept, 'the schedule shows the day as kept');
    await bothStores(board, (d) => (d.events || {})[key] === kept, 'the cut text in both stores');
    await board.reload();
    assert.equal(await page.evaluate((day) => state.events[day], key), kept, 'the restart changed the day');
    // The loaded board is the stored one: a save finds nothing to write.
    const saves = host.saves.length;
    await page.evaluate(() => saveState());
    const doc = await bothStores(board, () => true, 'both stores alike');
    assert.equal(doc.events[key], kept, 'the restart changed the stored day');
    assert.equal(host.saves.length, saves, 'the restart changed the stored board');
  });
});
