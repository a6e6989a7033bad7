// The meal tray and its picture picker in Chromium. The NEIS meal service and
// the KAAC symbol server are answered here, in the shapes they really answer
// in (the service's replies are taken from recorded ones): what the board
// asks, when it asks, what it keeps, what it draws, and how the teacher
// replaces a dish's picture.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openBoard, FakeHost, readStorage, useBoard, waitFor: eventually } = require('./harness');

const NEIS_DATA = path.join(__dirname, '..', 'fixtures', 'neis');
const readNeis = (name) => JSON.parse(fs.readFileSync(path.join(NEIS_DATA, name), 'utf8'));
const LUNCH_WEEK = readNeis('meal_D10_7271066_20251013-17_lunch.json');
const NEIS_ANSWERS = readNeis('errors_and_codes.json');
const WEEK_ROWS = LUNCH_WEEK.mealServiceDietInfo[1].row;

const SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
const MEAL_WIDGET = { id: 'meal', type: 'meal', x: 0, y: 0, w: 6, h: 3 };
// A picture the symbol server hands out: a 1 × 1 PNG.
const PNG_1PX = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

function dayKey(date) {
  return String(date.getFullYear()) + String(date.getMonth() + 1).padStart(2, '0') + String(date.getDate()).padStart(2, '0');
}
const TODAY = dayKey(new Date());
const cacheKey = (day, school = SCHOOL) => `meal:${school.schulCode}:${day}`;

// A lunch row of the service for `day`, the recorded row with another menu.
function lunchAnswer(day, ddishNm) {
  const row = { ...WEEK_ROWS[0], MLSV_YMD: day, MLSV_FROM_YMD: day, MLSV_TO_YMD: day, DDISH_NM: ddishNm };
  return { mealServiceDietInfo: [LUNCH_WEEK.mealServiceDietInfo[0], { row: [row] }] };
}

const json = (value) => ({ contentType: 'application/json;charset=UTF-8', body: JSON.stringify(value) });

// The meal service. `days` maps a date key to a reply ({ status, contentType,
// body } or 'unreachable'); other days get the service's no-data reply.
// `hold(day)` keeps that day's reply back until `release(day)`.
function mealService(days = {}) {
  const service = {
    days,
    requests: [],
    held: new Map(),
    holding: new Set(),
    hold: (day) => service.holding.add(day),
    release: (day) => {
      service.holding.delete(day);
      for (const go of service.held.get(day) || []) go();
      service.held.delete(day);
    },
    async install(page, context) {
      // What the board asks for, counted where it asks: identical requests
      // may wait on each other inside the browser before they reach a route.
      await page.addInitScript(() => {
        const send = window.fetch;
        window.__fetched = [];
        window.fetch = function fetch(...args) {
          window.__fetched.push(String(args[0]));
          return send.apply(this, args);
        };
      });
      await context.route((url) => url.pathname.endsWith('/mealServiceDietInfo'), async (route) => {
        const request = route.request();
        service.requests.push({ url: request.url(), method: request.method() });
        const day = new URL(request.url()).searchParams.get('MLSV_YMD');
        if (service.holding.has(day)) {
          await new Promise((go) => service.held.set(day, [...(service.held.get(day) || []), go]));
        }
        const reply = service.days[day] || json(NEIS_ANSWERS['json_no_data_INFO-200']);
        if (reply === 'unreachable') {
          await route.abort('internetdisconnected');
          return;
        }
        // The page is of another origin than the service.
        await route.fulfill({
          status: reply.status || 200,
          headers: { 'access-control-allow-origin': '*', 'content-type': reply.contentType },
          body: reply.body,
        });
      });
    },
  };
  return service;
}

// The symbol server: every picture loads, except the files named in `failing`.
function symbolServer(failing = []) {
  const server = {
    failing: new Set(failing),
    async install(page, context) {
      await context.route((url) => url.pathname.includes('/Symbol/Symbol/'), async (route) => {
        const file = new URL(route.request().url()).pathname.split('/Symbol/Symbol/')[1];
        if (server.failing.has(file)) {
          await route.fulfill({ status: 404, contentType: 'text/html', body: '<h1>Not Found</h1>' });
          return;
        }
        await route.fulfill({ status: 200, contentType: 'image/png', body: PNG_1PX });
      });
    },
  };
  return server;
}

async function withBoard({ doc = {}, storage, neis = mealService(), symbols = symbolServer() }, body) {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'forest', widgets: [MEAL_WIDGET], ...doc }) });
  const board = await openBoard({
    host,
    storage,
    beforeLoad: async (page, context) => {
      await neis.install(page, context);
      await symbols.install(page, context);
    },
  });
  return useBoard(board, () => body({ ...board, neis, symbols }));
}

// The tray as the pupils see it: rows of cell texts.
const trayRows = (page) => page.$$eval('#tray-grid .tray-row', (rows) => rows.map((row) => (
  [...row.querySelectorAll('.tray-cell-text')].map((text) => text.textContent)
)));

const waitForTray = (page, rows) => page.waitForFunction((expected) => {
  const shown = [...document.querySelectorAll('#tray-grid .tray-row')].map((row) => (
    [...row.querySelectorAll('.tray-cell-text')].map((text) => text.textContent)
  ));
  return JSON.stringify(shown) === JSON.stringify(expected);
}, rows);

// Picks another day the way the calendar does, and asks for its menu.
const pickDay = (page, [year, month, day]) => page.evaluate(([y, m, d]) => {
  selectedDate = new Date(y, m - 1, d);
  fetchMealForDate(selectedDate);
}, [year, month, day]);

// ---------------------------------------------------------------------------
// Asking the service

test('without a school the tray asks the teacher to set one, with a picture, and asks no service', async () => {
  await withBoard({}, async ({ page }) => {
    await waitForTray(page, [['학교를 설정해 주세요']]);
    const cell = await page.$eval('#tray-grid .tray-cell', (el) => ({
      photo: el.querySelector('.tray-cell-media').dataset.dishPhoto,
      alt: el.querySelector('img.tray-aac-img').alt,
      message: el.querySelector('.tray-empty-text') !== null,
    }));
    assert.deepEqual(cell, { photo: '학교를 설정해 주세요', alt: '학교를 설정해 주세요', message: false });
    // A rebuild and another day draw the same cell, still without asking.
    await page.evaluate(() => buildGrid());
    await pickDay(page, [2025, 10, 14]);
    await waitForTray(page, [['학교를 설정해 주세요']]);
    assert.deepEqual(await page.evaluate(() => window.__fetched), []);
  });
});

const schools = [
  { name: 'a real school', school: SCHOOL, query: 'ATPT_OFCDC_SC_CODE=D10&SD_SCHUL_CODE=7271066' },
  {
    name: 'codes that would change the query',
    school: { ...SCHOOL, atptCode: 'D10&KEY=x', schulCode: '72 71/066#' },
    query: 'ATPT_OFCDC_SC_CODE=D10%26KEY%3Dx&SD_SCHUL_CODE=72%2071%2F066%23',
  },
];
for (const { name, school, query } of schools) {
  test(`${name}: one request at start, its parameters in order, and the menu drawn and kept`, async () => {
    const neis = mealService({ [TODAY]: json(lunchAnswer(TODAY, WEEK_ROWS[0].DDISH_NM)) });
    await withBoard({ doc: { school }, neis }, async ({ page }) => {
      await waitForTray(page, [['옥수수밥', '쇠고기미역국', '메추리알조림', '진미간장조림'], ['치즈떡볶이', '김구이', '배추김치(1)', '우유']]);
      const base = await page.evaluate(() => NEIS_BASE);
      const url = `${base}/mealServiceDietInfo?Type=json&pIndex=1&pSize=5&${query}&MLSV_YMD=${TODAY}`;
      // The board start and the first grid build both want today: one request serves both.
      assert.deepEqual(await page.evaluate(() => window.__fetched), [url]);
      assert.deepEqual(neis.requests, [{ method: 'GET', url }]);
      const stored = await readStorage(page);
      assert.deepEqual(JSON.parse(stored[cacheKey(TODAY, school)]),
        ['옥수수밥', '쇠고기미역국', '메추리알조림', '진미간장조림', '치즈떡볶이', '김구이', '배추김치(1)', '우유']);
    });
  });
}

test('a day in the cache is drawn from it and not asked for, also after a rebuild', async () => {
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['카레라이스', '우유']) };
  await withBoard({ doc: { school: SCHOOL }, storage }, async ({ page }) => {
    await waitForTray(page, [['카레라이스'], ['우유']]);
    await page.evaluate(() => buildGrid());
    await page.evaluate(() => fetchMealForDate(selectedDate));
    await waitForTray(page, [['카레라이스'], ['우유']]);
    assert.deepEqual(await page.evaluate(() => window.__fetched), []);
  });
});

const unusableEntries = [['an empty list', '[]'], ['text that is not JSON', '[\"밥\",'], ['a list in an object', '{"dishes":["밥"]}']];
for (const [name, entry] of unusableEntries) {
  test(`a cached entry of ${name} counts as absent: the day is asked for again`, async () => {
    const neis = mealService({ [TODAY]: json(lunchAnswer(TODAY, '보리밥 <br/>두부된장국 (5.6)')) });
    await withBoard({ doc: { school: SCHOOL }, storage: { [cacheKey(TODAY)]: entry }, neis }, async ({ page }) => {
      await waitForTray(page, [['보리밥'], ['두부된장국']]);
      assert.equal((await page.evaluate(() => window.__fetched)).length, 1);
      assert.deepEqual(JSON.parse((await readStorage(page))[cacheKey(TODAY)]), ['보리밥', '두부된장국']);
    });
  });
}

test('when the teacher picks another day before the first answer came, the older answer never draws', async () => {
  const neis = mealService({
    20251014: json(lunchAnswer('20251014', WEEK_ROWS[1].DDISH_NM)),
    20251015: json(lunchAnswer('20251015', '흰찰밥 <br/>흑임자삼계탕 (15)')),
  });
  await withBoard({ doc: { school: SCHOOL }, neis }, async ({ page, consoleErrors }) => {
    await waitForTray(page, [['오늘 급식 정보가 없습니다']]);
    neis.hold('20251014');
    await pickDay(page, [2025, 10, 14]);
    await eventually(() => neis.held.has('20251014'), 'the first request is under way');
    await pickDay(page, [2025, 10, 15]);
    await waitForTray(page, [['흰찰밥'], ['흑임자삼계탕']]);

    neis.release('20251014');
    await page.waitForFunction((key) => localStorage.getItem(key) !== null, cacheKey('20251014'));
    // One more turn of the page, for a draw that would follow the store.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    assert.deepEqual(await trayRows(page), [['흰찰밥'], ['흑임자삼계탕']]);
    assert.deepEqual(consoleErrors.filter((line) => line.startsWith('급식 연동 실패:')), []);
  });
});

test('with 51 days in the cache the 21 that sort first are removed', async () => {
  // 50 older days of this school and the menu of today, which is stored 51st.
  const older = Array.from({ length: 50 }, (_, i) => dayKey(new Date(2024, 0, 1 + i)));
  const storage = Object.fromEntries(older.map((day) => [cacheKey(day), '["밥"]']));
  storage.varnelo_probe = 'not the cache';
  const neis = mealService({ [TODAY]: json(lunchAnswer(TODAY, '영양밥 <br/>동태국 (5.6)')) });
  await withBoard({ doc: { school: SCHOOL }, storage, neis }, async ({ page }) => {
    await waitForTray(page, [['영양밥'], ['동태국']]);
    const stored = await readStorage(page);
    const cached = Object.keys(stored).filter((key) => key.startsWith('meal:')).sort();
    const all = [...older.map((day) => cacheKey(day)), cacheKey(TODAY)].sort();
    assert.deepEqual(cached, all.slice(21));
    assert.equal(stored.varnelo_probe, 'not the cache');
  });
});

const unreadable = [
  { name: 'the no-data reply', day: '20251020', reply: json(NEIS_ANSWERS['json_no_data_INFO-200']), logged: false },
  { name: 'an error reply in JSON', day: '20251021', reply: json(NEIS_ANSWERS['json_ERROR-300_missing_param']), logged: false },
  {
    name: 'an HTML error page',
    day: '20251022',
    reply: { status: 502, contentType: 'text/html', body: '<html><body><h1>502 Bad Gateway</h1></body></html>' },
    logged: true,
  },
  {
    name: 'a truncated body',
    day: '20251023',
    reply: { contentType: 'application/json', body: JSON.stringify(lunchAnswer('20251023', '밥')).slice(0, 120) },
    logged: true,
  },
  {
    name: 'an XML reply to a JSON request',
    day: '20251024',
    reply: { contentType: 'text/xml', body: NEIS_ANSWERS['xml_ERROR-300_even_when_Type=json_was_requested (reported by a third-party test as observed from the live server)'] },
    logged: true,
  },
  { name: 'no connection', day: '20251027', reply: 'unreachable', logged: true },
];
test('replies without a menu show the empty-tray message, store nothing, and only failures are logged', async () => {
  const neis = mealService(Object.fromEntries(unreadable.map(({ day, reply }) => [day, reply])));
  await withBoard({ doc: { school: SCHOOL }, neis }, async ({ page, consoleErrors }) => {
    await waitForTray(page, [['오늘 급식 정보가 없습니다']]);
    for (const { name, day, logged } of unreadable) {
      // Something else on the tray first, so that the message is seen to come back.
      await page.evaluate(() => renderTray(['준비']));
      const errorsBefore = consoleErrors.length;
      await pickDay(page, [Number(day.slice(0, 4)), Number(day.slice(4, 6)), Number(day.slice(6))]);
      await waitForTray(page, [['급식 정보가 없습니다']]);
      await eventually(() => neis.requests.some((r) => r.url.endsWith(`MLSV_YMD=${day}`)), `${name} was asked for`);
      const failures = () => consoleErrors.slice(errorsBefore).filter((line) => line.startsWith('급식 연동 실패:'));
      if (logged) {
        await eventually(() => failures().length === 1, `${name} is logged`);
      } else {
        assert.deepEqual(failures(), [], name);
      }
      assert.equal((await readStorage(page))[cacheKey(day)], undefined, `${name}: nothing stored`);
      assert.deepEqual(await page.evaluate(() => lastDishes), [], name);
    }
  });
});

// ---------------------------------------------------------------------------
// Drawing the tray

test('dishes are split into two rows, the first taking the larger half', async () => {
  await withBoard({ doc: { school: SCHOOL }, storage: { [cacheKey(TODAY)]: '["밥"]' } }, async ({ page }) => {
    const cases = [
      { dishes: ['밥'], rows: [['밥']] },
      { dishes: ['밥', '국', '김치', '우유', '사과'], rows: [['밥', '국', '김치'], ['우유', '사과']] },
      { dishes: ['밥', '국', '김치', '우유', '사과', '배'], rows: [['밥', '국', '김치'], ['우유', '사과', '배']] },
      { dishes: ['밥', '국', '김치', '우유', '사과', '배', '떡'], rows: [['밥', '국', '김치', '우유'], ['사과', '배', '떡']] },
      { dishes: [], rows: [['오늘 급식 정보가 없습니다']] },
    ];
    for (const { dishes, rows } of cases) {
      await page.evaluate((list) => renderTray(list), dishes);
      assert.deepEqual(await trayRows(page), rows, `${dishes.length} dishes`);
      assert.deepEqual(await page.evaluate(() => lastDishes), dishes);
    }
  });
});

test('a picture the symbol server cannot deliver becomes 🍱 and still opens the picker', async () => {
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['우유', '사과']) };
  const symbols = symbolServer(['n2_eum_sig_/n1_zcorez_/u_yu_001_.png']);
  await withBoard({ doc: { school: SCHOOL }, storage, symbols }, async ({ page }) => {
    const milk = page.locator('[data-dish-photo="우유"]');
    await eventually(async () => (await milk.textContent()) === '🍱', 'the fallback picture');
    assert.equal(await milk.locator('img').count(), 0);
    assert.equal(await page.locator('[data-dish-photo="사과"] img.tray-aac-img').count(), 1);
    await milk.click();
    await page.waitForSelector('#meal-symbol-modal.is-open');
    assert.equal(await page.textContent('#ms-dish-name'), '우유');
  });
});

test('markup in a dish name is shown as text in the tray, the picker and the photo tooltips', async () => {
  const hostile = '<img src=x onerror="window.__injected=1">';
  const bold = '<b>굵은</b>밥';
  const neis = mealService({ [TODAY]: json(lunchAnswer(TODAY, `${hostile} (5.6)<br/>${bold}<br/>"떡" & 국`)) });
  await withBoard({ doc: { school: SCHOOL }, neis }, async ({ page }) => {
    await waitForTray(page, [[hostile, bold], ['"떡" & 국']]);
    assert.equal(await page.locator('#tray-grid b').count(), 0);
    assert.deepEqual(await page.$$eval('#tray-grid .tray-cell-media', (els) => els.map((el) => [el.dataset.dishPhoto, el.querySelector('img') && el.querySelector('img').alt])),
      [[hostile, hostile], [bold, bold], ['"떡" & 국', '"떡" & 국']]);

    await page.click(`[data-dish-photo="${bold.replace(/"/g, '\\"')}"]`);
    await page.waitForSelector('#meal-symbol-modal.is-open');
    assert.equal(await page.textContent('#ms-dish-name'), bold);
    assert.equal(await page.locator('#ms-dish-name b').count(), 0);

    // A photo for this dish carries the dish name as its label and tooltip.
    const chooser = page.waitForEvent('filechooser');
    await page.click('#ms-add-btn');
    await (await chooser).setFiles({ name: 'photo.png', mimeType: 'image/png', buffer: PNG_1PX });
    await page.waitForFunction(() => state.customMealSymbols.length === 1);
    await page.click(`[data-dish-photo="${bold.replace(/"/g, '\\"')}"]`);
    const tile = await page.$eval('.ms-custom-item', (el) => ({
      title: el.title, label: el.dataset.label, alt: el.querySelector('img').alt, text: el.querySelector('.ms-symbol-label').textContent,
    }));
    assert.deepEqual(tile, { title: bold, label: bold, alt: bold, text: bold });
    assert.equal(await page.locator('#ms-symbol-grid b').count(), 0);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
  });
});

// ---------------------------------------------------------------------------
// The picture picker

const openPicker = async (page, dish) => {
  await page.click(`[data-dish-photo="${dish}"]`);
  await page.waitForSelector('#meal-symbol-modal.is-open');
};

test('the picker opens on the dish, marks its picture, filters by label and keeps the add tile', async () => {
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['배추김치', '우유']) };
  await withBoard({ doc: { school: SCHOOL }, storage }, async ({ page }) => {
    await openPicker(page, '배추김치');
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'ms-search');
    const active = await page.$$eval('#ms-symbol-grid .is-active', (els) => els.map((el) => el.dataset.label));
    assert.deepEqual(active, ['김치'], 'the automatic symbol of 배추김치 is the catalogue\'s 김치');

    await page.fill('#ms-search', ' 김치 ');
    const visible = await page.$$eval('#ms-symbol-grid .ms-symbol-btn', (els) => els.filter((el) => !el.hidden && el.offsetParent !== null).map((el) => el.id || el.dataset.label));
    const expected = await page.evaluate(() => KAAC_CATALOG.filter(([label]) => label.includes('김치')).map(([label]) => label));
    assert.ok(expected.length >= 4, expected.join());
    assert.deepEqual(visible, ['ms-add-btn', ...expected]);

    await page.fill('#ms-search', '');
    const all = await page.$$eval('#ms-symbol-grid .ms-symbol-btn', (els) => els.filter((el) => !el.hidden).length);
    assert.equal(all, 1 + (await page.evaluate(() => KAAC_CATALOG.length)));

    // Only the close button closes it.
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.ok(await page.locator('#meal-symbol-modal.is-open').isVisible());
    await page.click('#ms-modal-close');
    assert.equal(await page.locator('#meal-symbol-modal.is-open').count(), 0);
    assert.equal(await page.evaluate(() => currentPhotoDish), null);
  });
});

test('choosing a symbol keeps it for the dish, saves the board and redraws the tray', async () => {
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['배추김치', '우유']) };
  await withBoard({ doc: { school: SCHOOL }, storage }, async ({ page, host }) => {
    await openPicker(page, '배추김치');
    await page.fill('#ms-search', '김치찌개');
    const tile = page.locator('#ms-symbol-grid .ms-symbol-btn[data-label="김치찌개"]').first();
    const address = await tile.getAttribute('data-symbol');
    await tile.click();

    assert.equal(await page.locator('#meal-symbol-modal.is-open').count(), 0);
    assert.equal(await page.getAttribute('[data-dish-photo="배추김치"] img', 'src'), address);
    await eventually(() => host.saves.length > 0, 'a save');
    assert.deepEqual(JSON.parse(host.file).mealSymbols, { 배추김치: address });
    // The same dish on another day, with its allergy numbers, keeps the choice.
    assert.equal(await page.evaluate(() => getDishKaacSymbol('중)배추김치 (9.13)')), address);
  });
});

const photoSizes = [
  { name: 'a wide photo is scaled to 320 px across', width: 1000, height: 500, stored: [320, 160] },
  { name: 'a tall photo is scaled to 320 px high', width: 400, height: 1000, stored: [128, 320] },
  { name: 'a small photo keeps its size', width: 200, height: 300, stored: [200, 300] },
];
test('a photo of the teacher\'s own is stored as WebP of at most 320 px a side and chosen for the dish', async () => {
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['수제돈까스', '우유']) };
  await withBoard({ doc: { school: SCHOOL }, storage }, async ({ page, host }) => {
    for (const [i, { name, width, height, stored }] of photoSizes.entries()) {
      const png = await page.evaluate(([w, h]) => {
        const canvas = document.createElement('canvas');
        canvas.width = w;
        canvas.height = h;
        const g = canvas.getContext('2d');
        g.fillStyle = '#c0392b';
        g.fillRect(0, 0, w, h);
        return canvas.toDataURL('image/png').split(',')[1];
      }, [width, height]);
      await openPicker(page, '수제돈까스');
      const chooser = page.waitForEvent('filechooser');
      await page.click('#ms-add-btn');
      await (await chooser).setFiles({ name: `photo${i}.png`, mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
      await page.waitForFunction((n) => state.customMealSymbols.length === n, i + 1);

      const photo = await page.evaluate(() => state.customMealSymbols[0]);
      assert.equal(photo.label, '수제돈까스', name);
      assert.ok(photo.url.startsWith('data:image/webp;base64,'), name);
      const size = await page.evaluate((url) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
        image.src = url;
      }), photo.url);
      assert.deepEqual(size, stored, name);
      assert.equal(await page.locator('#meal-symbol-modal.is-open').count(), 0, name);
      assert.equal(await page.getAttribute('[data-dish-photo="수제돈까스"] img', 'src'), photo.url, name);
      assert.equal(await page.textContent('#app-toast'), '급식 사진이 등록되었습니다');
    }
    await eventually(() => host.file && JSON.parse(host.file).customMealSymbols.length === photoSizes.length, 'saved');

    // Not an image: nothing happens.
    await openPicker(page, '수제돈까스');
    await page.setInputFiles('#ms-file-input', { name: 'menu.txt', mimeType: 'text/plain', buffer: Buffer.from('밥') });
    // The field is emptied by its change handler, which has then turned the
    // file down or started reading it.
    await page.waitForFunction(() => document.getElementById('ms-file-input').files.length === 0);
    assert.equal(await page.evaluate(() => state.customMealSymbols.length), photoSizes.length);
    assert.ok(await page.locator('#meal-symbol-modal.is-open').isVisible());
  });
});

test('deleting the photo a dish uses brings back its automatic symbol; another dish keeps the same photo', async () => {
  const photo = 'data:image/webp;base64,' + Buffer.from('not really a picture').toString('base64');
  const other = 'data:image/webp;base64,' + Buffer.from('another picture').toString('base64');
  const doc = {
    school: SCHOOL,
    customMealSymbols: [{ label: '우유', url: other }, { label: '배추김치', url: photo }],
    mealSymbols: { 배추김치: photo, 깍두기: photo },
  };
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['배추김치', '깍두기', '우유']) };
  await withBoard({ doc, storage }, async ({ page, host }) => {
    await openPicker(page, '배추김치');
    assert.deepEqual(await page.$$eval('#ms-symbol-grid .ms-custom-item', (els) => els.map((el) => [el.dataset.label, el.classList.contains('is-active')])),
      [['우유', false], ['배추김치', true]]);
    const tile = page.locator('.ms-custom-item[data-label="배추김치"]');
    await tile.hover();
    await tile.locator('.ms-del-btn').click();

    assert.deepEqual(await page.evaluate(() => state.customMealSymbols.map((p) => p.label)), ['우유']);
    assert.deepEqual(await page.evaluate(() => state.mealSymbols), { 깍두기: photo });
    const automatic = await page.evaluate(() => KAAC_SYMBOLS.side_kimchi);
    assert.equal(await page.getAttribute('[data-dish-photo="배추김치"] img', 'src'), automatic);
    assert.equal(await page.textContent('#app-toast'), '등록된 사진이 삭제되었습니다');
    // The picker stays open on the same dish, rebuilt: the automatic symbol is marked again.
    assert.ok(await page.locator('#meal-symbol-modal.is-open').isVisible());
    assert.equal(await page.textContent('#ms-dish-name'), '배추김치');
    assert.deepEqual(await page.$$eval('#ms-symbol-grid .is-active', (els) => els.map((el) => el.dataset.symbol)), [automatic]);
    assert.equal(await page.locator('.ms-custom-item').count(), 1);
    await eventually(() => host.file && JSON.parse(host.file).customMealSymbols.length === 1, 'saved');
  });
});

test('a catalogue picture that fails to load leaves its tile, with its placeholder, beside the pictures that came', async () => {
  const failing = 'n2_eum_sig_/n7_gan_sig_/ga_rae_ddeog_001_.png';
  const storage = { [cacheKey(TODAY)]: JSON.stringify(['떡국']) };
  await withBoard({ doc: { school: SCHOOL }, storage, symbols: symbolServer([failing]) }, async ({ page }) => {
    await openPicker(page, '떡국');
    const base = await page.evaluate(() => KAAC_BASE);
    await page.waitForFunction((address) => {
      const tile = document.querySelector(`#ms-symbol-grid [data-symbol="${address}"]`);
      return tile !== null && tile.classList.contains('is-missing');
    }, base + failing);
    const second = base + 'n2_eum_sig_/n7_gan_sig_/ga_rae_ddeog_002_.png';
    await page.waitForSelector(`#ms-symbol-grid [data-symbol="${second}"] .has-picture`);
    const first = await page.$$eval('#ms-symbol-grid .ms-symbol-btn', (els) => els.slice(0, 3).map((el) => el.id || el.dataset.symbol));
    assert.deepEqual(first, ['ms-add-btn', base + failing, second]);
    const placeholder = await page.$eval(`#ms-symbol-grid [data-symbol="${base + failing}"] .ms-symbol-pic`,
      (box) => [getComputedStyle(box, '::before').content, box.querySelector('img')]);
    assert.deepEqual(placeholder, ['"🍱"', null]);
  });
});
