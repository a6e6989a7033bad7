// The settings dialog in Chromium: the live theme preview and what every way
// of closing restores, saving a theme and a school (also under the save
// lock), the school search against the NEIS service as it really answers
// (answers taken from recorded ones, failures of every kind), and the backup
// buttons with the host's save dialog and the real file input.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openBoard, FakeHost } = require('./harness');

const NEIS_DATA = path.join(__dirname, '..', 'fixtures', 'neis');
const readNeis = (name) => JSON.parse(fs.readFileSync(path.join(NEIS_DATA, name), 'utf8'));
const SEOUL_HIGH = readNeis('schoolInfo_B10_7010083_single.json');
const NEIS_ANSWERS = readNeis('errors_and_codes.json');
const SEOUL_HIGH_ROW = SEOUL_HIGH.schoolInfo[1].row[0];

const SCHOOL_SEARCH = 'https://open.neis.go.kr/hub/schoolInfo';
const MEAL_SERVICE = 'https://open.neis.go.kr/hub/mealServiceDietInfo';
const THEME_VARS = ['--chalkboard-green', '--wood-frame', '--accent', '--accent-fg', '--grid-line'];

const STORED_SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
const SEOUL_HIGH_SCHOOL = { atptCode: 'B10', schulCode: '7010083', name: '서울고등학교', sido: '서울특별시' };

// Charcoal differs from pink in all five colours, so a preview that is not
// undone in full shows in every one of them.
const CHARCOAL_LOOK = {
  theme: 'charcoal', '--chalkboard-green': '#23272a', '--wood-frame': '#433b37', '--accent': '#37474f',
  '--accent-fg': '#fff', '--grid-line': 'rgba(255, 255, 255, 0.3)',
};
const PINK_LOOK = {
  theme: 'pink', '--chalkboard-green': '#fce4ec', '--wood-frame': '#F18BA7', '--accent': '#F18BA7',
  '--accent-fg': '#5a2233', '--grid-line': 'rgba(47, 62, 74, 0.45)',
};
const CHARCOAL_PAYLOAD = { bg: '#23272a', frame: '#433b37', accent: '#37474f', accentFg: '#fff' };
const PINK_PAYLOAD = { bg: '#fce4ec', frame: '#F18BA7', accent: '#F18BA7', accentFg: '#5a2233' };

const boardDocument = ({ theme = 'charcoal', school = STORED_SCHOOL, text = '우리 반' } = {}) => ({
  theme,
  school,
  widgets: [
    { id: 'b1', type: 'text', x: 0, y: 0, w: 5, h: 1, text },
    { id: 'meal', type: 'meal', x: 0, y: 2, w: 5, h: 2 },
  ],
});

const json = (value, status = 200) => ({ status, contentType: 'application/json;charset=UTF-8', body: JSON.stringify(value) });

// The NEIS services as the board meets them: school searches get `reply`
// (a fulfil option object, or 'abort'); `hold()` keeps replies back until
// `release()`. Meal requests get the service's no-data answer.
function neisService(reply = json(SEOUL_HIGH)) {
  const service = {
    reply,
    searches: [],
    meals: [],
    gate: null,
    hold() {
      let open;
      service.gate = new Promise((resolve) => { open = resolve; });
      service.release = () => { service.gate = null; open(); };
    },
    async install(page) {
      await page.route((url) => url.href.startsWith(SCHOOL_SEARCH), async (route) => {
        service.searches.push({ url: route.request().url(), method: route.request().method() });
        if (service.gate) await service.gate;
        if (service.reply === 'abort') return route.abort();
        return route.fulfill(service.reply);
      });
      await page.route((url) => url.href.startsWith(MEAL_SERVICE), (route) => {
        service.meals.push(route.request().url());
        return route.fulfill(json(NEIS_ANSWERS['json_no_data_INFO-200']));
      });
    },
  };
  return service;
}

async function withBoard({ file = boardDocument(), storage, service = neisService() } = {}, body) {
  const host = new FakeHost({ file: file === null ? null : JSON.stringify(file) });
  const board = await openBoard({ host, storage, beforeLoad: (page) => service.install(page) });
  try {
    await body({ ...board, host, service });
    assert.deepEqual(board.pageErrors, [], 'no script error on the page');
  } finally {
    await board.close();
  }
}

const isOpen = (page) => page.$eval('#settings-overlay', (el) => el.classList.contains('is-open'));

async function openSettings(page) {
  await page.click('#settings-btn');
  await page.waitForSelector('#settings-overlay.is-open');
}

function pageLook(page) {
  return page.evaluate((names) => {
    const root = document.documentElement;
    const style = getComputedStyle(root);
    return { theme: root.dataset.theme, ...Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name).trim()])) };
  }, THEME_VARS);
}

const themeEvents = (host) => host.events.filter((e) => e.op === 'event.emit' && e.event === 'tool:theme');

async function waitFor(condition, what, limitMs = 5000) {
  const until = Date.now() + limitMs;
  while (!condition()) {
    if (Date.now() > until) throw new Error('gave up waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// ---------------------------------------------------------------------------
// Themes

const closeWays = [
  { name: 'the ✕ button', close: (page) => page.click('#settings-close') },
  { name: '취소', close: (page) => page.click('#settings-cancel') },
  { name: 'Escape', close: (page) => page.keyboard.press('Escape') },
];

for (const way of closeWays) {
  test(`a pink preview closed by ${way.name} gives back the stored theme in every colour`, async () => {
    await withBoard({}, async ({ page, host }) => {
      assert.deepEqual(await pageLook(page), CHARCOAL_LOOK);
      await openSettings(page);
      const eventsBefore = themeEvents(host).length;

      await page.click('.theme-btn[data-theme="pink"] .theme-label');
      assert.deepEqual(await pageLook(page), PINK_LOOK, 'the whole page previews pink');
      assert.equal(await page.$eval('.settings-panel', (el) => getComputedStyle(el).backgroundColor), 'rgb(241, 139, 167)',
        'the dialog frame previews it too');
      const chosen = await page.$$eval('.theme-btn', (els) => els.map((el) => [el.dataset.theme, el.getAttribute('aria-checked')]));
      assert.deepEqual(chosen, [['forest', 'false'], ['cork', 'false'], ['pink', 'true'], ['ivory', 'false'], ['charcoal', 'false']]);
      assert.equal(themeEvents(host).length, eventsBefore, 'tool windows do not follow a preview');

      await way.close(page);
      assert.equal(await isOpen(page), false);
      assert.deepEqual(await pageLook(page), CHARCOAL_LOOK);
      assert.equal(await page.evaluate(() => state.theme), 'charcoal');
      assert.deepEqual(host.saves, [], 'nothing is saved');
      await waitFor(() => themeEvents(host).length > eventsBefore, 'the theme sent on closing');
      assert.deepEqual(themeEvents(host).at(-1).payload, CHARCOAL_PAYLOAD);
    });
  });
}

test('saving pink stores the theme and its colours, keeps the school and sends pink to tool windows', async () => {
  await withBoard({}, async ({ page, host }) => {
    await openSettings(page);
    assert.deepEqual(await page.$$eval('.theme-btn.is-active', (els) => els.map((el) => el.dataset.theme)), ['charcoal'],
      'the dialog opens on the stored theme');
    await page.click('.theme-btn[data-theme="pink"]');
    await page.click('#settings-save');

    assert.equal(await isOpen(page), false);
    assert.deepEqual(await pageLook(page), PINK_LOOK);
    await waitFor(() => host.saves.length > 0, 'the settings file write');
    const saved = JSON.parse(host.saves.at(-1));
    assert.equal(saved.theme, 'pink');
    assert.deepEqual(saved.colors, { bg: '#fce4ec', frame: '#F18BA7' });
    assert.deepEqual(saved.school, STORED_SCHOOL, 'saving without a pick keeps the school');

    await waitFor(() => themeEvents(host).some((e) => e.payload.accent === '#F18BA7'), 'the pink payload');
    const payload = themeEvents(host).at(-1).payload;
    assert.deepEqual(payload, PINK_PAYLOAD);
    assert.deepEqual(Object.keys(payload), ['bg', 'frame', 'accent', 'accentFg']);
  });
});

test('under the save lock "저장" keeps the dialog open and stores nothing', async () => {
  // A board used here before whose document is gone: saving is locked.
  await withBoard({ file: null, storage: { varnelo_seeded: '1' } }, async ({ page, host }) => {
    assert.equal(await page.evaluate(() => storageReadable), false);
    await openSettings(page);
    await page.click('.theme-btn[data-theme="pink"]');
    await page.click('#settings-save');
    assert.equal(await isOpen(page), true);
    assert.equal((await pageLook(page)).theme, 'pink', 'the preview stays on screen');
    assert.deepEqual(host.saves, []);
    assert.equal(await page.evaluate(() => localStorage.getItem('varnelo')), null);
  });
});

// ---------------------------------------------------------------------------
// School search

function resultRows(page) {
  return page.$$eval('#school-result > *', (els) => els.map((el) => (el.classList.contains('school-result-item')
    ? [el.querySelector('.school-result-name').textContent, el.querySelector('.school-result-sub').textContent]
    : el.textContent)));
}

async function search(page, text) {
  await page.fill('#in-school-search', text);
  await page.press('#in-school-search', 'Enter');
}

const settledRows = (page) => page.waitForFunction(() => {
  const list = document.getElementById('school-result');
  return list.children.length > 0 && list.textContent !== '검색 중…';
}).then(() => resultRows(page));

// The recorded row as another school: a name of its own and one member changed.
const schoolRow = (name, changes = {}) => ({ ...SEOUL_HIGH_ROW, SCHUL_NM: name, ...changes });
const schoolAnswer = (rows) => ({ schoolInfo: [SEOUL_HIGH.schoolInfo[0], { row: rows }] });
const manySchools = Array.from({ length: 25 }, (_, i) => schoolRow(`다솜${i + 1}초등학교`, i === 1 ? { ORG_RDNMA: null } : {}));

const FAILED = '검색에 실패했습니다. 인터넷 연결을 확인해 주세요.';
const recordedText = JSON.stringify(SEOUL_HIGH);
const searchCases = [
  { name: 'the recorded answer', reply: json(SEOUL_HIGH), rows: [['서울고등학교', '서울특별시 · 서울특별시 서초구 효령로 197']] },
  {
    name: 'an answer of 25 schools, one without a road address',
    reply: json(schoolAnswer(manySchools)),
    rows: manySchools.slice(0, 20).map((row, i) => [row.SCHUL_NM, i === 1 ? '서울특별시 · ' : '서울특별시 · 서울특별시 서초구 효령로 197']),
  },
  { name: 'the no-data answer (INFO-200)', reply: json(NEIS_ANSWERS['json_no_data_INFO-200']), rows: ['검색 결과가 없습니다'] },
  { name: 'HTTP 500, even with a readable body', reply: json(SEOUL_HIGH, 500), rows: [FAILED], logged: true },
  { name: 'an HTML error page', reply: { status: 200, contentType: 'text/html', body: '<html><body>Service Unavailable</body></html>' }, rows: [FAILED], logged: true },
  {
    name: 'an XML error answer',
    reply: { status: 200, contentType: 'text/xml', body: NEIS_ANSWERS['xml_ERROR-300_even_when_Type=json_was_requested (reported by a third-party test as observed from the live server)'] },
    rows: [FAILED],
    logged: true,
  },
  { name: 'a body cut off halfway', reply: { status: 200, contentType: 'application/json', body: recordedText.slice(0, recordedText.length / 2) }, rows: [FAILED], logged: true },
  { name: 'an aborted request', reply: 'abort', rows: [FAILED], logged: true },
];

for (const entry of searchCases) {
  test(`a school search answered with ${entry.name} lists what it should`, async () => {
    await withBoard({ service: neisService(entry.reply) }, async (board) => {
      const { page } = board;
      await openSettings(page);
      await search(page, '서울고');
      assert.deepEqual(await settledRows(page), entry.rows);
      const logged = board.consoleErrors.filter((line) => line.startsWith('학교 검색 실패:'));
      assert.equal(logged.length, entry.logged ? 1 : 0, board.consoleErrors.join('\n'));
    });
  });
}

test('a search shows "검색 중…" until its answer arrives', async () => {
  const service = neisService();
  await withBoard({ service }, async ({ page }) => {
    await openSettings(page);
    service.hold();
    await page.fill('#in-school-search', '서울고');
    await page.click('#school-search-btn');
    await waitFor(() => service.searches.length === 1, 'the request');
    assert.deepEqual(await resultRows(page), ['검색 중…']);
    service.release();
    assert.deepEqual(await settledRows(page), [['서울고등학교', '서울특별시 · 서울특별시 서초구 효령로 197']]);
  });
});

test('a search asks for the trimmed name with exactly the four parameters, in order', async () => {
  const service = neisService();
  await withBoard({ service }, async ({ page }) => {
    await openSettings(page);
    const name = '다솜 A&B#초+';
    await search(page, `   ${name}  `);
    await settledRows(page);
    assert.equal(service.searches.length, 1);
    const { url, method } = service.searches[0];
    assert.equal(method, 'GET');
    const asked = new URL(url);
    assert.equal(asked.origin + asked.pathname, SCHOOL_SEARCH);
    assert.deepEqual([...asked.searchParams], [['Type', 'json'], ['pIndex', '1'], ['pSize', '20'], ['SCHUL_NM', name]]);
    assert.equal(url, `${SCHOOL_SEARCH}?Type=json&pIndex=1&pSize=20&SCHUL_NM=${encodeURIComponent(name)}`);
  });
});

test('a name of blanks only starts no search, neither by the button nor by Enter', async () => {
  const service = neisService();
  await withBoard({ service }, async ({ page }) => {
    await openSettings(page);
    await page.fill('#in-school-search', '   ');
    await page.click('#school-search-btn');
    await page.press('#in-school-search', 'Enter');
    assert.equal(await page.$eval('#school-result', (el) => el.children.length), 0);
    // A real search afterwards: when its rows are shown, any request of the
    // blank ones would have been seen before it.
    await search(page, '서울고');
    await settledRows(page);
    assert.deepEqual(service.searches.map((s) => new URL(s.url).searchParams.get('SCHUL_NM')), ['서울고']);
  });
});

test('markup in a school name or address is shown as text, in the list and once picked', async () => {
  const name = '<img src="x" onerror="window.__injected = 1">다솜<b>초</b>';
  const answer = schoolAnswer([schoolRow(name, { LCTN_SC_NM: '서울&amp;', ORG_RDNMA: '<script>window.__injected = 2</script>길 1' })]);
  await withBoard({ service: neisService(json(answer)) }, async ({ page }) => {
    await openSettings(page);
    await search(page, '다솜');
    assert.deepEqual(await settledRows(page), [[name, '서울&amp; · <script>window.__injected = 2</script>길 1']]);
    assert.equal(await page.$$eval('#school-result img, #school-result b, #school-result script', (els) => els.length), 0);
    await page.click('.school-result-item');
    assert.equal(await page.textContent('#school-current'), `선택됨: ${name} (서울&amp;)`);
    assert.equal(await page.$eval('#school-current', (el) => el.children.length), 0);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
  });
});

test('a picked school is stored on "저장" and the meal of that school is asked for', async () => {
  const service = neisService();
  await withBoard({ service }, async ({ page, host }) => {
    await openSettings(page);
    assert.equal(await page.textContent('#school-current'), '선택됨: 남대구초등학교 (대구광역시)');
    await search(page, '서울고');
    await settledRows(page);
    await page.click('.school-result-item');
    assert.equal(await page.textContent('#school-current'), '선택됨: 서울고등학교 (서울특별시)');
    assert.deepEqual(await resultRows(page), [], 'the list closes on a pick');
    assert.deepEqual(await page.evaluate(() => state.school), STORED_SCHOOL, 'a pick alone changes nothing');
    assert.deepEqual(host.saves, []);

    await page.click('#settings-save');
    assert.equal(await isOpen(page), false);
    await waitFor(() => host.saves.length > 0, 'the settings file write');
    assert.deepEqual(JSON.parse(host.saves.at(-1)).school, SEOUL_HIGH_SCHOOL);
    await waitFor(() => service.meals.some((url) => new URL(url).searchParams.get('SD_SCHUL_CODE') === '7010083'),
      'the meal request for the new school');
  });
});

test('a school picked and then cancelled leaves the stored school', async () => {
  await withBoard({}, async ({ page, host }) => {
    await openSettings(page);
    await search(page, '서울고');
    await settledRows(page);
    await page.click('.school-result-item');
    await page.click('#settings-cancel');
    assert.deepEqual(await page.evaluate(() => state.school), STORED_SCHOOL);
    assert.deepEqual(host.saves, []);

    await openSettings(page);
    assert.equal(await page.textContent('#school-current'), '선택됨: 남대구초등학교 (대구광역시)');
    assert.equal(await page.inputValue('#in-school-search'), '', 'the dialog opens with an empty search');
    assert.deepEqual(await resultRows(page), []);
  });
});

test('a board without a school opens the dialog on "선택된 학교 없음"', async () => {
  await withBoard({ file: boardDocument({ school: null }) }, async ({ page }) => {
    await openSettings(page);
    assert.equal(await page.textContent('#school-current'), '선택된 학교 없음');
  });
});

// ---------------------------------------------------------------------------
// Backup buttons

// The export runs asynchronously after the click; the test keeps hold of it
// to know when it has finished, toast included.
async function clickExport(page) {
  await page.evaluate(() => {
    const run = exportSettings;
    window.exportSettings = () => (window.__export = run());
  });
  await page.click('#export-btn');
  await page.evaluate(() => window.__export);
}

const toastText = (page) => page.textContent('#app-toast');

test('"설정 저장하기" hands the pretty document and the dated name to the save dialog; a cancel shows nothing', async () => {
  await withBoard({}, async (board) => {
    const { page, host } = board;
    await page.clock.setFixedTime(new Date(2026, 7, 24, 9, 30));
    await openSettings(page);
    await clickExport(page);
    const pretty = await page.evaluate(() => JSON.stringify(state, null, 2));
    assert.deepEqual(host.backups, [{ content: pretty, defaultName: '다솜판백업(26.08.24).json' }]);
    assert.equal(await toastText(page), '설정 파일이 저장되었습니다');
    assert.equal(await isOpen(page), true, 'the dialog stays open');

    await page.$eval('#app-toast', (el) => { el.textContent = ''; el.classList.remove('is-visible'); });
    host.backupAnswer = { success: false, canceled: true };
    await clickExport(page);
    assert.equal(host.backups.length, 2);
    assert.equal(await toastText(page), '');
    assert.deepEqual(host.alerts, []);
    assert.deepEqual(board.dialogs, []);
  });
});

async function chooseBackupFile(page, text) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#import-btn')]);
  assert.equal(await chooser.element().evaluate((el) => el.id), 'import-file');
  await chooser.setFiles({ name: '다솜판백업(26.08.24).json', mimeType: 'application/json', buffer: Buffer.from(text) });
}

test('"설정 불러오기" restores the board from the chosen file, closes the dialog, and the same file works twice', async () => {
  const backup = JSON.stringify(boardDocument({ theme: 'cork', school: SEOUL_HIGH_SCHOOL, text: '가져온 문구' }), null, 2);
  await withBoard({}, async ({ page, host }) => {
    for (const round of [1, 2]) {
      await page.$eval('#app-toast', (el) => { el.textContent = ''; });
      const savesBefore = host.saves.length;
      await openSettings(page);
      await chooseBackupFile(page, backup);
      await page.waitForFunction(() => document.getElementById('app-toast').textContent !== '');
      assert.equal(await toastText(page), '설정을 성공적으로 불러왔습니다', `round ${round}`);
      assert.equal(await isOpen(page), false);
      assert.equal(await page.textContent('[data-text-id="b1"]'), '가져온 문구');
      assert.equal((await pageLook(page)).theme, 'cork');
      await waitFor(() => host.saves.length > savesBefore, 'the settings file write');
      const saved = JSON.parse(host.saves.at(-1));
      assert.equal(saved.theme, 'cork');
      assert.deepEqual(saved.school, SEOUL_HIGH_SCHOOL);
      // Cleared, so that choosing the same file again is a change again.
      assert.equal(await page.inputValue('#import-file'), '');

      // The board moves on between the two imports.
      await page.evaluate(() => {
        state.widgets[0].text = '바뀐 문구';
        saveState();
        buildGrid();
      });
    }
  });
});
