// The lunch picture picker against a symbol server that answers, refuses or
// stalls, intercepted in the browser: the tiles the teacher chooses from stay
// whatever the server does, their pictures are asked for as they come into
// view, and the search finds a picture by any part of its label.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor: eventually } = require('./harness');

const SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
const MEAL_WIDGET = { id: 'meal', type: 'meal', x: 0, y: 0, w: 6, h: 3 };
const PNG_1PX = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

function dayKey(date) {
  return String(date.getFullYear()) + String(date.getMonth() + 1).padStart(2, '0') + String(date.getDate()).padStart(2, '0');
}
// Today's menu in the cache: the board asks the meal service nothing.
const STORAGE = { [`meal:${SCHOOL.schulCode}:${dayKey(new Date())}`]: JSON.stringify(['떡국', '우유']) };

// The symbol server. `mode`: 'answers' (a picture for every file), 'refuses'
// (the connection is refused) or 'stalls' (no answer until `giveUp()`, which
// ends the held requests as timed out, as a stalled page's requests end).
function symbolServer(mode) {
  const server = {
    requested: [],
    held: [],
    gaveUp: false,
    giveUp() {
      server.gaveUp = true;
      for (const route of server.held.splice(0)) route.abort('timedout').catch(() => {});
    },
    async install(page, context) {
      await context.route((url) => url.pathname.includes('/Symbol/Symbol/'), async (route) => {
        server.requested.push(new URL(route.request().url()).pathname.split('/Symbol/Symbol/')[1]);
        if (mode === 'answers') {
          await route.fulfill({ status: 200, contentType: 'image/png', body: PNG_1PX });
        } else if (mode === 'stalls' && !server.gaveUp) {
          server.held.push(route);
        } else {
          await route.abort(mode === 'refuses' ? 'connectionrefused' : 'timedout');
        }
      });
    },
  };
  return server;
}

async function withPicker(mode, body) {
  const symbols = symbolServer(mode);
  const host = new FakeHost({ file: JSON.stringify({ theme: 'forest', widgets: [MEAL_WIDGET], school: SCHOOL }) });
  const board = await openBoard({ host, storage: STORAGE, beforeLoad: (page, context) => symbols.install(page, context) });
  return useBoard(board, async () => {
    const { page } = board;
    // The tray's own picture is asked for first; only the picker's count.
    await eventually(() => symbols.requested.length > 0, 'the tray\'s picture asked for', 15000);
    symbols.requested.length = 0;
    await page.click('[data-dish-photo="떡국"]');
    await page.waitForSelector('#meal-symbol-modal.is-open');
    await body({ page, symbols });
  });
}

// The catalogue tiles as the teacher sees them.
const tiles = (page) => page.$$eval('#ms-symbol-grid .ms-symbol-btn:not(#ms-add-btn)', (els) => els.map((el) => {
  const box = el.querySelector('.ms-symbol-pic');
  return {
    label: el.querySelector('.ms-symbol-label').textContent,
    visible: !el.hidden,
    placeholder: box !== null && getComputedStyle(box, '::before').content === '"🍱"',
    picture: box !== null && box.classList.contains('has-picture'),
  };
}));

// Waits until every picture the picker asked for has failed.
const allAskedFailed = (page, symbols) => eventually(async () => symbols.requested.length > 0
  && await page.$$eval('#ms-symbol-grid .is-missing', (els) => els.length) === new Set(symbols.requested).size,
'the asked pictures to fail', 15000);

const unreachable = [
  { name: 'refuses every connection', mode: 'refuses' },
  { name: 'stalls, until the page gives the requests up', mode: 'stalls' },
];
for (const { name, mode } of unreachable) {
  test(`a symbol server that ${name} leaves every tile in the picker, labelled, with its placeholder`, async () => {
    await withPicker(mode, async ({ page, symbols }) => {
      const catalogue = await page.evaluate(() => KAAC_CATALOG.map(([label]) => label));
      if (mode === 'stalls') {
        await eventually(() => symbols.held.length > 0, 'pictures asked for', 15000);
        const waiting = await tiles(page);
        assert.deepEqual(waiting.map((tile) => tile.label), catalogue);
        assert.ok(waiting.every((tile) => tile.placeholder && !tile.picture), 'placeholders while the server stalls');
        symbols.giveUp();
      }
      await allAskedFailed(page, symbols);
      // Scrolled to the end, the last pictures are asked for and fail too.
      await page.$eval('#ms-symbol-grid', (grid) => { grid.scrollTop = grid.scrollHeight; });
      const last = await page.evaluate(() => KAAC_BASE + KAAC_CATALOG.at(-1)[1]);
      await page.waitForFunction((address) => {
        const tile = document.querySelector(`#ms-symbol-grid [data-symbol="${address}"]`);
        return tile !== null && tile.classList.contains('is-missing');
      }, last);

      const shown = await tiles(page);
      assert.deepEqual(shown.map((tile) => tile.label), catalogue, 'every tile stays, in catalogue order');
      assert.ok(shown.every((tile) => tile.visible && tile.placeholder && !tile.picture));
      assert.equal(await page.locator('#ms-symbol-grid img').count(), 0, 'no broken picture is shown');
      assert.equal(await page.locator('#ms-add-btn').count(), 1);
      // Still a choice: the tile's address is stored for the dish.
      const chosen = page.locator('#ms-symbol-grid .ms-symbol-btn[data-label="된장국"]').first();
      const address = await chosen.getAttribute('data-symbol');
      await chosen.click();
      assert.equal(await page.evaluate(() => state.mealSymbols['떡국']), address);
    });
  });
}

test('opening the picker asks only for the pictures in view, and the rest as they scroll in', async () => {
  await withPicker('answers', async ({ page, symbols }) => {
    // Every tile in view gets its picture.
    await page.waitForFunction(() => {
      const grid = document.getElementById('ms-symbol-grid');
      const view = grid.getBoundingClientRect();
      const inView = [...grid.querySelectorAll('.ms-symbol-pic')].filter((box) => {
        const r = box.getBoundingClientRect();
        return r.bottom > view.top && r.top < view.bottom;
      });
      return inView.length > 0 && inView.every((box) => box.classList.contains('has-picture'));
    });
    const asked = new Set(symbols.requested);
    const { reach, tops, total } = await page.evaluate((files) => {
      const grid = document.getElementById('ms-symbol-grid');
      const view = grid.getBoundingClientRect();
      const top = {};
      for (const tile of grid.querySelectorAll('.ms-symbol-btn[data-symbol]')) {
        top[tile.dataset.symbol.slice(KAAC_BASE.length)] = tile.getBoundingClientRect().top;
      }
      return { reach: view.bottom + PICTURE_LOAD_AHEAD_PX, tops: files.map((file) => top[file]), total: KAAC_CATALOG.length };
    }, [...asked]);
    assert.ok(asked.size > 0);
    assert.ok(tops.every((top) => top !== undefined && top <= reach), 'only tiles within reach of the view are asked for');
    assert.ok(asked.size < total / 4, `${asked.size} of ${total} pictures asked for on opening`);
    assert.equal(symbols.requested.length, asked.size, 'no picture is asked for twice');

    await page.$eval('#ms-symbol-grid', (grid) => { grid.scrollTop = grid.scrollHeight; });
    const last = await page.evaluate(() => KAAC_CATALOG.at(-1)[1]);
    await eventually(() => symbols.requested.includes(last), 'the last picture asked for once in view', 15000);
  });
});

const searches = [
  { query: '치찌', labels: ['김치찌개'], why: 'the middle of a label' },
  { query: '구마라', labels: ['고구마라떼'], why: 'the middle of a label' },
  { query: '김치 찌개', labels: ['김치찌개'], why: 'words with a blank between' },
  { query: '볶음 김치', labels: ['김치볶음밥'], why: 'words in another order' },
  { query: '  스무디 ', labels: ['딸기스무디', '스무디'], why: 'blanks around' },
  { query: '찌개'.normalize('NFD'), labels: ['김치찌개', '된장찌개', '부대찌개', '순두부찌개', '찌개'], why: 'Hangul as separate letters' },
];
test('the search finds a picture by any part of its label, even with the symbol server unreachable', async () => {
  await withPicker('refuses', async ({ page, symbols }) => {
    await allAskedFailed(page, symbols);
    for (const { query, labels, why } of searches) {
      await page.fill('#ms-search', query);
      const found = (await tiles(page)).filter((tile) => tile.visible).map((tile) => tile.label);
      assert.deepEqual([...new Set(found)], labels, `${JSON.stringify(query)}: ${why}`);
      assert.ok(await page.locator('#ms-add-btn').isVisible(), 'the add tile stays');
    }
  });
});
