// The very first start on a computer, in Chromium: the example board that
// shows every kind of widget, that it is stored only once the teacher
// changes something, and that it never comes back on a later start.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, documentOf, readStorage, useBoard, waitFor } = require('./harness');

// The example board, in list order: [id, type, x, y, w, h].
const EXAMPLE_LAYOUT = [
  ['text1', 'text', 10, 0, 2, 1],
  ['clock', 'clock', 7, 2, 2, 1],
  ['calendar', 'calendar', 0, 0, 3, 3],
  ['meal', 'meal', 3, 0, 4, 3],
  ['w_n5wyyp83fi', 'analogclock', 7, 0, 2, 2],
  ['w_nlvioqf7a9', 'schedule', 0, 4, 2, 4],
  ['w_aomd8fxa5w', 'memo', 9, 4, 3, 4],
  ['w_n48mhj63nv', 'timetable', 4, 4, 2, 4],
  ['w_9ny83iacof', 'timetable', 2, 4, 2, 4],
  ['w_rk0amurfe3', 'draw', 11, 2, 1, 1],
  ['w_21od6bc2q5', 'timer', 10, 2, 1, 1],
  ['w_8df4id24pm', 'weblink', 9, 2, 1, 1],
  ['w_236kkyybr9', 'memo', 7, 5, 2, 3],
];
const DEFAULT_LAYOUT = [
  ['text1', 'text', 0, 0, 5, 1],
  ['clock', 'clock', 5, 0, 3, 1],
  ['calendar', 'calendar', 0, 1, 3, 4],
  ['meal', 'meal', 3, 1, 5, 2],
];
const LUNCH_MEMO = 'w_236kkyybr9';
const SALMON = 'http://220.69.171.28:8080/Symbol/Symbol/n2_eum_sig_/n5_hae_san_mul_go_gi_/yeon_eo_001_.png';
// A picture the symbol server hands out: a 1 × 1 PNG.
const PNG_1PX = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

async function withBoard(options, body) {
  const board = await openBoard(options);
  return useBoard(board, body);
}

// Where each widget stands on screen, in cells of the board, in page order.
function shownLayout(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('grid-canvas').getBoundingClientRect();
    const cellW = canvas.width / GRID_COLS;
    const cellH = canvas.height / GRID_ROWS;
    return [...document.querySelectorAll('#grid-canvas > .gw')].map((el) => {
      const box = el.getBoundingClientRect();
      const type = [...el.classList].find((name) => name.startsWith('gw-')).slice(3);
      return [el.dataset.id, type, Math.round((box.left - canvas.left) / cellW), Math.round((box.top - canvas.top) / cellH),
        Math.round(box.width / cellW), Math.round(box.height / cellH)];
    });
  });
}

const background = (page, selector) => page.$eval(selector, (el) => getComputedStyle(el).backgroundColor);

test('a first start lays the example board: every widget in its place, the charcoal theme, the timetables in list colours', async () => {
  await withBoard({ host: new FakeHost() }, async ({ page }) => {
    assert.deepEqual(await shownLayout(page), EXAMPLE_LAYOUT);
    assert.equal(await page.getAttribute('html', 'data-theme'), 'charcoal');
    assert.equal(await background(page, '#main-bg'), 'rgb(35, 39, 42)');
    // List order decides, not the place: 영희 stands right of 철수.
    const cards = [['w_n48mhj63nv', '영희', 'rgb(255, 235, 238)'], ['w_9ny83iacof', '철수', 'rgb(227, 242, 253)']];
    for (const [id, name, colour] of cards) {
      const card = `.gw[data-id="${id}"] .board-card`;
      assert.equal((await page.textContent(card + ' .card-header')).trim(), name);
      assert.equal(await background(page, card), colour, name + "'s card");
    }
    assert.equal(await page.innerText('[data-text-id="text1"]'), '⚙️에서  학교를 \n먼저 설정하세요');
  });
});

test('the lunch memo shows its picture as stored, untouched by the memo cleaner', async () => {
  await withBoard({ host: new FakeHost() }, async ({ page }) => {
    const body = `[data-memo-text-id="${LUNCH_MEMO}"]`;
    await page.waitForFunction((sel) => {
      const img = document.querySelector(sel + ' img.memo-inline-img');
      return img && img.complete && img.naturalWidth > 0;
    }, body);
    const shown = await page.evaluate(([sel, id]) => {
      const record = state.widgets.find((w) => w.id === id);
      const el = document.querySelector(sel);
      const img = el.querySelector('img');
      const style = getComputedStyle(el);
      return {
        stored: record.textHtml,
        cleaned: sanitizeMemoHtml(record.textHtml),
        body: el.innerHTML,
        size: [img.naturalWidth, img.naturalHeight],
        width: img.getBoundingClientRect().width,
        bodyWidth: el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      };
    }, [body, LUNCH_MEMO]);
    assert.equal(shown.cleaned, shown.stored, 'the stored picture is already in the cleaned form');
    assert.equal(shown.body, shown.stored);
    assert.ok(Math.max(...shown.size) <= 800, `picture of ${shown.size.join(' × ')}`);
    assert.ok(Math.abs(shown.width - shown.bodyWidth) < 1, `the picture spans the memo body: ${shown.width} of ${shown.bodyWidth}`);
  });
});

test('a first start stores nothing until the first edit, and the edit stores the example board', async () => {
  const host = new FakeHost();
  await withBoard({ host }, async ({ page }) => {
    const stored = await readStorage(page);
    assert.deepEqual(stored, {}, 'nothing, not even the seeded flag');
    assert.deepEqual(host.saves, []);
    assert.equal(host.file, null, 'no settings file yet');

    const title = '[data-memo-title-id="w_aomd8fxa5w"]';
    await page.click(title);
    await page.keyboard.press('End');
    await page.keyboard.type(' 2');
    await page.keyboard.press('Enter');
    await waitFor(() => host.saves.length > 0, 'the first save');

    const expected = await page.evaluate(() => {
      const seed = normalizeState(JSON.parse(JSON.stringify(DEFAULT_STATE)));
      seed.widgets.find((w) => w.id === 'w_aomd8fxa5w').title = '알림장 2';
      return seed;
    });
    const local = documentOf((await readStorage(page)).varnelo);
    assert.deepEqual(local, expected, 'local storage holds the example board with the edit');
    assert.deepEqual(documentOf(host.file), expected, 'so does the settings file');
  });
});

test('a later start never lays the example again, even when every widget was removed', async () => {
  const host = new FakeHost();
  const first = await openBoard({ host });
  try {
    await first.page.evaluate(() => {
      state.widgets = [];
      saveState();
    });
    await first.reload();
    assert.deepEqual(await shownLayout(first.page), DEFAULT_LAYOUT);
    // The rest of the stored board stays the teacher's.
    assert.equal(await first.page.getAttribute('html', 'data-theme'), 'charcoal');
    assert.deepEqual(first.pageErrors, []);
  } finally {
    await first.close();
  }
});

test('the schedule shows the example days in the week of 24 August 2026 only', async () => {
  const cases = [
    { name: 'that week', now: new Date(2026, 7, 26, 9, 0), texts: { 20260824: '2시 민방위', 20260827: '체육 한마당' } },
    { name: 'the week after', now: new Date(2026, 7, 31, 9, 0), texts: {} },
  ];
  for (const { name, now, texts } of cases) {
    const beforeLoad = (page) => page.clock.install({ time: now });
    await withBoard({ host: new FakeHost(), beforeLoad }, async ({ page }) => {
      const shown = await page.$$eval('[data-sched-key]', (els) => Object.fromEntries(
        els.filter((el) => el.textContent.trim()).map((el) => [el.dataset.schedKey, el.textContent.trim()]),
      ));
      assert.deepEqual(shown, texts, name);
      if (name !== 'that week') return;
      const colour = (key) => page.$eval(`.sched-text[data-sched-key="${key}"]`, (el) => getComputedStyle(el).color);
      assert.equal(await colour('20260824'), 'rgb(0, 0, 0)');
      assert.equal(await colour('20260827'), 'rgb(24, 92, 160)');
    });
  }
});

test('once the school is cleared, the tray asks for one under the salmon symbol', async () => {
  const beforeLoad = (page, context) => context.route(SALMON, (route) => (
    route.fulfill({ status: 200, contentType: 'image/png', body: PNG_1PX })));
  await withBoard({ host: new FakeHost(), beforeLoad }, async ({ page }) => {
    await page.evaluate(() => {
      state.school = null;
      fetchMealForDate(selectedDate);
    });
    await page.waitForFunction(() => document.querySelector('#tray-grid .tray-cell-text') !== null);
    const tray = await page.$$eval('#tray-grid .tray-cell', (cells) => cells.map((cell) => ({
      text: cell.querySelector('.tray-cell-text').textContent,
      picture: cell.querySelector('img') ? cell.querySelector('img').src : null,
    })));
    assert.deepEqual(tray, [{ text: '학교를 설정해 주세요', picture: SALMON }]);
  });
});
