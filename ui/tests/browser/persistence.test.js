// Boot and persistence of the board in Chromium: which document a start
// shows, what reaches local storage and the settings file, the save lock that
// keeps an unreadable board from being overwritten, storage refusals, and the
// backup file both ways.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, holdServer, FakeHost, readStorage } = require('./harness');

const LOCK_ALERT = '저장된 설정을 불러오지 못했습니다.\n기존 설정을 덮어쓰지 않도록 저장을 잠갔습니다.\n\n' +
  '다솜판 창이 두 개 떠 있지 않은지 확인하고,\n모두 닫은 뒤 다시 실행해 주세요.';

const bannerBoard = (text, extra = {}) => JSON.stringify({
  theme: 'cork',
  widgets: [{ id: 'b1', type: 'text', x: 0, y: 0, w: 5, h: 1, text }, { id: 'clock', type: 'clock', x: 6, y: 0, w: 3, h: 1 }],
  ...extra,
});

const shownIds = (page) => page.$$eval('#grid-canvas .gw', (els) => els.map((el) => el.dataset.id));

// Edits the banner the way a teacher does: click it, type, click the board.
async function typeIntoBanner(page, id, text) {
  await page.click(`[data-text-id="${id}"]`);
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
  const board = await page.locator('#grid-canvas').boundingBox();
  await page.mouse.click(board.x + board.width - 5, board.y + board.height - 5);
}

async function with_(options, body) {
  const board = await openBoard(options);
  try {
    await body(board);
  } finally {
    await board.close();
  }
}

test('a first start shows the example board and writes nothing, not even the seeded flag, until the first edit', async () => {
  const host = new FakeHost();
  await with_({ host }, async ({ page }) => {
    const exampleIds = await page.evaluate(() => DEFAULT_STATE.widgets.map((w) => w.id));
    assert.equal(exampleIds.length, 13);
    assert.deepEqual(await shownIds(page), exampleIds);
    const before = await readStorage(page);
    assert.equal(before.varnelo, undefined);
    assert.equal(before.varnelo_seeded, undefined);
    assert.deepEqual(host.saves, []);
    assert.equal(host.file, null);

    await typeIntoBanner(page, 'text1', '오늘도 힘차게');
    await page.waitForFunction(() => localStorage.getItem('varnelo') !== null);
    const stored = await readStorage(page);
    assert.equal(JSON.parse(stored.varnelo).widgets[0].text, '오늘도 힘차게');
    assert.equal(host.file, stored.varnelo, 'the settings file holds what local storage holds');
    assert.equal(stored.varnelo_seeded, '1', 'the flag comes with the first document');
  });
});

test('the settings file wins over a different local copy and replaces it', async () => {
  const host = new FakeHost({ file: bannerBoard('파일의 문구') });
  await with_({ host, storage: { varnelo: bannerBoard('옛 문구'), varnelo_seeded: '1' } }, async ({ page }) => {
    assert.equal(await page.textContent('[data-text-id="b1"]'), '파일의 문구');
    const stored = await readStorage(page);
    assert.equal(stored.varnelo, host.file, 'the file text is copied unchanged');
    assert.equal(stored.varnelo_seeded, '1');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'cork');
  });
});

test('a board kept only in local storage moves into a new settings file at boot', async () => {
  const host = new FakeHost();
  const local = bannerBoard('브라우저에만 있던 문구');
  await with_({ host, storage: { varnelo: local } }, async ({ page }) => {
    assert.deepEqual(host.saves, [local], 'the stored text goes to the file as it is, before anything else');
    assert.equal(await page.textContent('[data-text-id="b1"]'), '브라우저에만 있던 문구');
  });
});

test('an edit survives a restart through the settings file', async () => {
  const host = new FakeHost({ file: bannerBoard('처음') });
  const first = await openBoard({ host });
  try {
    await typeIntoBanner(first.page, 'b1', '고친 문구');
    await first.page.waitForFunction(() => JSON.parse(localStorage.getItem('varnelo')).widgets[0].text === '고친 문구');
  } finally {
    await first.close();
  }
  // The restart sees only the file: a fresh context with nothing stored.
  await with_({ host: new FakeHost({ file: host.file }) }, async ({ page }) => {
    assert.equal(await page.textContent('[data-text-id="b1"]'), '고친 문구');
  });
});

const SET_ASIDE_PATH = '/home/teacher/.local/share/kr.varnelo.board/settings.unreadable-2026-12-16.json';
const lockedStarts = [
  {
    name: 'a settings file that is not JSON',
    file: '{"widgets": [',
    storage: {},
    alert: LOCK_ALERT + '\n\n설정 파일이 올바른 JSON 형식이 아닙니다.\n읽지 못한 설정 파일은 여기에 따로 보관했습니다:\n' + SET_ASIDE_PATH,
    setAsides: ['unreadable'],
  },
  // The stored text moves into the new file as it is, unread; nothing else is written.
  { name: 'local storage that is not JSON and no file', file: null, storage: { varnelo: 'not json', varnelo_seeded: '1' }, bootCopy: 'not json', alert: LOCK_ALERT, setAsides: [] },
  { name: 'a board used before whose document is gone', file: null, storage: { varnelo_seeded: '1' }, alert: LOCK_ALERT, setAsides: [] },
];

for (const start of lockedStarts) {
  test(`${start.name}: the board starts locked, says so, and never overwrites what is stored`, async () => {
    const host = new FakeHost({ file: start.file });
    await with_({ host, storage: start.storage }, async (board) => {
      const { page } = board;
      assert.equal(await page.evaluate(() => storageReadable), false);
      await waitFor(() => host.alerts.length > 0);
      assert.deepEqual(host.alerts, [start.alert]);
      assert.deepEqual(host.setAsides, start.setAsides);
      assert.deepEqual(await shownIds(page), ['text1', 'clock', 'calendar', 'meal'], 'the default board is shown');
      assert.equal(await page.textContent('#save-warning:not([hidden])'), '⚠ 저장 잠김', 'the lock stays in view');
      const storedBefore = await readStorage(page);

      await typeIntoBanner(page, 'text1', '잠긴 동안의 입력');
      assert.equal(await page.textContent('[data-text-id="text1"]'), '잠긴 동안의 입력', 'the screen follows the edit');
      assert.equal(await page.evaluate(() => saveState()), false);
      await page.evaluate(() => flushSettingsFile());
      await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));

      assert.deepEqual(host.saves, start.bootCopy ? [start.bootCopy] : []);
      assert.equal(host.file, start.bootCopy || start.file);
      assert.deepEqual(await readStorage(page), storedBefore);
    });
  });
}

test('a settings file that cannot be read locks saving; the board shows its local copy and the file is put aside', async () => {
  const host = new FakeHost({ file: bannerBoard('파일 문구') });
  host.loadError = 'stream did not contain valid UTF-8';
  await with_({ host, storage: { varnelo: bannerBoard('로컬 문구'), varnelo_seeded: '1' } }, async (board) => {
    assert.equal(await board.page.textContent('[data-text-id="b1"]'), '로컬 문구');
    assert.equal(await board.page.evaluate(() => storageReadable), false);
    assert.ok(board.consoleErrors.some((line) => line.startsWith('설정 파일을 읽지 못했습니다:')), board.consoleErrors.join('\n'));
    await waitFor(() => host.alerts.length > 0);
    assert.deepEqual(host.alerts[0].split('\n').slice(5), [
      '',
      '설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)',
      '화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.',
      '읽지 못한 설정 파일은 여기에 따로 보관했습니다:',
      SET_ASIDE_PATH,
    ]);
    assert.deepEqual(host.setAsides, ['unreadable']);
    await typeIntoBanner(board.page, 'b1', '잠긴 동안의 입력');
    await board.page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
    assert.deepEqual(host.saves, [], 'the file is never replaced');
  });
});

test('a failing file write is told at once and stays in view; the next kept write clears it', async () => {
  const host = new FakeHost({ file: bannerBoard('처음') });
  await with_({ host }, async (board) => {
    host.saveError = '디스크가 가득 찼습니다';
    await typeIntoBanner(board.page, 'b1', '새 문구');
    await board.page.waitForFunction(() => JSON.parse(localStorage.getItem('varnelo')).widgets[0].text === '새 문구');
    await waitFor(() => host.alerts.length > 0);
    assert.equal(JSON.parse(host.file).widgets[0].text, '처음');
    assert.ok(board.consoleErrors.some((line) => line.startsWith('설정 파일 저장 실패:')), board.consoleErrors.join('\n'));
    assert.equal(host.alerts.length, 1);
    assert.match(host.alerts[0], /^설정 파일에 저장하지 못했습니다\.\n[^]*\n원인: 디스크가 가득 찼습니다$/);
    assert.equal(await board.page.textContent('#save-warning:not([hidden])'), '⚠ 저장 안 됨');

    await typeIntoBanner(board.page, 'b1', '또 새 문구');
    await board.page.waitForFunction(() => JSON.parse(localStorage.getItem('varnelo')).widgets[0].text === '또 새 문구');
    assert.equal(host.alerts.length, 1, 'one alert, not one per edit');

    host.saveError = null;
    await typeIntoBanner(board.page, 'b1', '다시 저장됨');
    await board.page.waitForSelector('#save-warning[hidden]', { state: 'attached' });
    assert.equal(JSON.parse(host.file).widgets[0].text, '다시 저장됨');
    assert.equal(await board.page.textContent('#app-toast'), '설정 파일에 다시 저장했습니다');
  });
});

test('after file writes failed, a restart takes the newer local copy and puts the older file aside first', async () => {
  const host = new FakeHost({ file: bannerBoard('처음') });
  // The restart must see the same origin, whose local storage holds the copy.
  const releaseServer = await holdServer();
  const first = await openBoard({ host, profile: true });
  let profile;
  try {
    await typeIntoBanner(first.page, 'b1', '저장된 문구');
    await first.page.waitForFunction(() => JSON.parse(localStorage.getItem('varnelo')).widgets[0].text === '저장된 문구');
    host.saveError = '읽기 전용 폴더입니다';
    await typeIntoBanner(first.page, 'b1', '파일에 못 간 문구');
    await first.page.waitForFunction(() => JSON.parse(localStorage.getItem('varnelo')).widgets[0].text === '파일에 못 간 문구');
    await waitFor(() => host.alerts.length > 0);
    profile = first.profile;
  } finally {
    await first.close({ keepProfile: true });
  }
  const restarted = new FakeHost({ file: host.file });
  const order = [];
  const command = restarted.command.bind(restarted);
  restarted.command = (name, args) => { order.push(name); return command(name, args); };
  await with_({ host: restarted, profile }, async ({ page }) => {
    assert.equal(await page.textContent('[data-text-id="b1"]'), '파일에 못 간 문구');
    await waitFor(() => restarted.saves.length > 0);
    assert.deepEqual(order, ['settings_load', 'settings_set_aside', 'settings_save']);
    assert.deepEqual(restarted.setAsides, ['replaced']);
    assert.equal(JSON.parse(restarted.file).widgets[0].text, '파일에 못 간 문구');
    assert.equal(await page.evaluate(() => storageReadable), true);
  });
  await releaseServer();
});

test('a document too big for local storage still reaches the file at every save, and the teacher hears it once', async () => {
  const host = new FakeHost({ file: bannerBoard('사진 전') });
  await with_({ host }, async ({ page }) => {
    const before = await readStorage(page);
    const saved = await page.evaluate(() => {
      // A memo swollen by pictures: far beyond what local storage takes.
      state.widgets.push({ id: 'm1', type: 'memo', x: 0, y: 2, w: 3, h: 3, title: '', text: 'x'.repeat(12 * 1024 * 1024), textHtml: '' });
      return saveState();
    });
    assert.equal(saved, true);
    await typeIntoBanner(page, 'b1', '사진 뒤의 편집');
    await waitFor(() => host.saves.some((text) => JSON.parse(text).widgets.some((w) => w.text === '사진 뒤의 편집')));
    const last = JSON.parse(host.file);
    assert.equal(last.widgets.find((w) => w.id === 'm1').text.length, 12 * 1024 * 1024, 'the file holds the whole board');
    assert.equal(last.widgets.find((w) => w.id === 'b1').text, '사진 뒤의 편집');
    await waitFor(() => host.alerts.length > 0);
    assert.equal(host.alerts.length, 1, 'told once, not at every edit');
    assert.equal(host.alerts[0].split('\n')[0], '보드가 커서 이 컴퓨터의 웹 보기 저장소에는 사본을 두지 못합니다.');
    assert.deepEqual(await readStorage(page), before, 'the local copy keeps its last document');
  });
});

test('without the host the board keeps its document in local storage across reloads', async () => {
  await with_({}, async (board) => {
    await typeIntoBanner(board.page, 'text1', '브라우저 모드');
    await board.reload();
    assert.equal(await board.page.textContent('[data-text-id="text1"]'), '브라우저 모드');
    assert.equal(await board.page.evaluate(() => typeof window.settings), 'undefined');
  });
});

test('closing the window in the middle of an edit keeps the typed text', async () => {
  const host = new FakeHost({ file: bannerBoard('처음') });
  // The page's clock held: the close, not the typing store a second after
  // the first key, is what stores the text.
  const start = new Date(2026, 2, 9, 12, 0, 0);
  const board = await openBoard({ host, beforeLoad: (page) => page.clock.install({ time: start }) });
  try {
    await board.page.clock.pauseAt(new Date(start.getTime() + 120000));
    await board.page.click('[data-text-id="b1"]');
    await board.page.keyboard.press('Control+A');
    await board.page.keyboard.type('닫기 직전');
    await board.page.close({ runBeforeUnload: true });
    // The close does not wait for the page's last save to reach the host;
    // a text typed but never saved ends the wait with a failure.
    await waitFor(() => JSON.parse(host.file).widgets[0].text === '닫기 직전');
  } finally {
    await board.close();
  }
});

test('export proposes the dated name, writes the pretty document, and a cancel stays silent', async () => {
  const host = new FakeHost({ file: bannerBoard('백업할 문구') });
  await with_({ host }, async (board) => {
    await board.page.clock.setFixedTime(new Date(2026, 7, 24, 9, 30));
    await board.page.evaluate(() => exportSettings());
    assert.equal(host.backups.length, 1);
    assert.equal(host.backups[0].defaultName, '다솜판백업(26.08.24).json');
    const state = await board.page.evaluate(() => state);
    assert.equal(host.backups[0].content, JSON.stringify(state, null, 2));

    host.backupAnswer = { success: false, canceled: true };
    await board.page.evaluate(() => exportSettings());
    assert.deepEqual(host.alerts, []);
    assert.deepEqual(board.dialogs, []);
  });
});

test('export without the host downloads the file under the same name', async () => {
  await with_({ storage: { varnelo: bannerBoard('내보낼 문구'), varnelo_seeded: '1' } }, async ({ page }) => {
    await page.clock.setFixedTime(new Date(2027, 0, 5, 9, 30));
    const [download] = await Promise.all([page.waitForEvent('download'), page.evaluate(() => exportSettings())]);
    assert.equal(download.suggestedFilename(), '다솜판백업(27.01.05).json');
    const text = require('node:fs').readFileSync(await download.path(), 'utf8');
    assert.equal(JSON.parse(text).theme, 'cork');
    assert.equal(JSON.parse(text).widgets[0].text, '내보낼 문구');
  });
});

const importCases = [
  { name: 'a JSON number', text: '42', error: '올바른 JSON 형식이 아닙니다' },
  { name: 'JSON null', text: 'null', error: '올바른 JSON 형식이 아닙니다' },
  { name: 'text that is not JSON', text: '{ 깨진 파일', error: null },
];

for (const entry of importCases) {
  test(`importing ${entry.name} fails with the alert and leaves the board as it was`, async () => {
    const host = new FakeHost({ file: bannerBoard('그대로') });
    await with_({ host }, async ({ page }) => {
      await page.evaluate((text) => importSettings(new File([text], 'backup.json', { type: 'application/json' })), entry.text);
      await waitFor(() => host.alerts.length > 0);
      const [head, reason] = host.alerts[0].split('\n');
      assert.equal(head, '설정 파일을 불러오지 못했습니다:');
      if (entry.error) assert.equal(reason, entry.error);
      assert.equal(await page.textContent('[data-text-id="b1"]'), '그대로');
      assert.deepEqual(host.saves, []);
    });
  });
}

test('importing an empty JSON array loads and saves the default board', async () => {
  const host = new FakeHost({ file: bannerBoard('바뀔 문구', { school: { schulCode: '7010001', name: '다솜초' } }) });
  await with_({ host }, async ({ page }) => {
    await page.evaluate(() => importSettings(new File(['[]'], 'backup.json')));
    await waitFor(() => host.saves.length > 0);
    const saved = JSON.parse(host.saves[host.saves.length - 1]);
    assert.equal(saved.school, null);
    assert.equal(saved.theme, 'forest');
    assert.deepEqual(saved.widgets.map((w) => w.id), ['text1', 'clock', 'calendar', 'meal']);
    assert.deepEqual(await shownIds(page), ['text1', 'clock', 'calendar', 'meal']);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'forest');
  });
});

async function waitFor(condition, limitMs = 5000) {
  const until = Date.now() + limitMs;
  while (!condition()) {
    if (Date.now() > until) throw new Error('gave up waiting');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
