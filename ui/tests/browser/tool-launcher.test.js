// The icon tiles of the board in Chromium: where a click on a tile goes, the
// web-link dialog and what it stores, and what the tiles do without the host.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, documentOf, useBoard, waitFor } = require('./harness');

// The example board's three icon tiles.
const DRAW = 'w_rk0amurfe3';
const TIMER = 'w_21od6bc2q5';
const EDUNET = 'w_8df4id24pm';

const tile = (id) => `#grid-canvas [data-icon-open][data-widget-id="${id}"]`;

// A board with the host's page API, recording every window it is asked for.
async function withHostBoard(body) {
  const host = new FakeHost();
  const created = [];
  const handle = host.handle.bind(host);
  host.handle = (op, args) => {
    if (op === 'window.create') created.push({ label: args.label, ...args.options });
    return handle(op, args);
  };
  const board = await openBoard({ host });
  return useBoard(board, (b) => body(b, created));
}

// Clicks the middle of a tile, away from its small buttons in the corners,
// after checking that a press there lands on the tile itself.
async function clickTile(page, id) {
  const box = await page.locator(tile(id)).boundingBox();
  const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  const onTile = await page.evaluate(({ selector, x, y }) => {
    const hit = document.elementFromPoint(x, y);
    return !!hit && !!hit.closest(selector) && !hit.closest('button');
  }, { selector: tile(id), x: point.x, y: point.y });
  assert.ok(onTile, `the middle of ${id} is the tile, not one of its buttons`);
  await page.mouse.click(point.x, point.y);
}

const isOpen = (page, id) => page.$eval('#' + id, (el) => el.classList.contains('is-open'));
const savedWidget = (host, id) => documentOf(host.file).widgets.find((w) => w.id === id);

test('each tile opens its own tool: a timer window per click, the page of a web link, the draw dialog', async () => {
  await withHostBoard(async ({ page }, created) => {
    await clickTile(page, TIMER);
    await waitFor(() => created.length === 1, 'the first timer window');
    await clickTile(page, TIMER);
    await waitFor(() => created.length === 2, 'the second timer window');
    const theme = await page.evaluate(() => currentThemeVars());
    const query = new URLSearchParams(theme).toString();
    for (const [n, window] of created.entries()) {
      assert.match(window.label, new RegExp(`^timer_[0-9a-z]+_${n + 1}$`));
      assert.equal(window.url, 'tools/timer.html?' + query);
      assert.equal(window.alwaysOnTop, true);
      assert.equal(window.visible, false);
    }
    assert.deepEqual([created[1].x - created[0].x, created[1].y - created[0].y], [28, 28], 'staggered');

    await clickTile(page, EDUNET);
    await waitFor(() => created.length === 3, 'the web page window');
    assert.deepEqual(
      [created[2].label, created[2].url, created[2].title, created[2].decorations],
      ['web_' + EDUNET, 'https://www.edunet.net/', '에듀넷', true]);
    assert.equal(await isOpen(page, 'weblink-modal'), false);

    await clickTile(page, DRAW);
    assert.equal(await isOpen(page, 'draw-modal'), true);
    assert.equal(await page.textContent('#draw-modal .modal-title'), '뽑기');
    await page.click('#draw-modal [data-close-modal="draw-modal"]');
    assert.equal(await isOpen(page, 'draw-modal'), false);
    // Neither Escape nor the backdrop closes a tool dialog.
    await clickTile(page, DRAW);
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 200);
    assert.equal(await isOpen(page, 'draw-modal'), true);
    assert.equal(created.length, 3, 'the draw tile opens no window');
  });
});

test('the small buttons of a tile and a drag of a tile open no tool', async () => {
  await withHostBoard(async ({ page }, created) => {
    // The pencil of a configured web link opens its dialog, filled, not its page.
    await page.hover(tile(EDUNET));
    await page.click(`${tile(EDUNET)} [data-edit-weblink]`);
    assert.equal(await isOpen(page, 'weblink-modal'), true);
    assert.deepEqual([await page.inputValue('#weblink-name'), await page.inputValue('#weblink-url')],
      ['에듀넷', 'https://www.edunet.net/']);
    await waitFor(() => page.evaluate(() => document.activeElement && document.activeElement.id === 'weblink-name'),
      'the focus in the name field');
    await page.click('#weblink-modal .modal-foot [data-close-modal="weblink-modal"]');
    assert.equal(await isOpen(page, 'weblink-modal'), false);

    // The delete button asks, and opens no timer.
    await page.hover(tile(TIMER));
    await page.click(`${tile(TIMER)} [data-delete-widget]`);
    assert.equal(await isOpen(page, 'confirm-modal'), true);
    await page.click('#confirm-modal-close');

    // A drag one cell down moves the tile and opens nothing when released.
    const box = await page.locator(tile(TIMER)).boundingBox();
    const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x, from.y + box.height * 1.1, { steps: 10 });
    await page.mouse.up();
    await waitFor(() => page.evaluate((id) => state.widgets.find((w) => w.id === id).y === 3, TIMER), 'the tile to move');
    assert.deepEqual(created, [], 'no window was opened');
    assert.equal(await isOpen(page, 'weblink-modal'), false);
    assert.equal(await isOpen(page, 'draw-modal'), false);
  });
});

// What the dialog stores from what the teacher types, and what the tile does next.
const SAVE_CASES = [
  // name typed, address typed, name stored, address stored, tile label
  ['학교 누리집', 'school.example.kr/notice?id=3', '학교 누리집', 'https://school.example.kr/notice?id=3', '학교 누리집'],
  ['  알림장 ', 'http://class.example.kr/', '알림장', 'http://class.example.kr/', '알림장'],
  ['대문', 'HTTPS://WWW.EXAMPLE.KR/', '대문', 'HTTPS://WWW.EXAMPLE.KR/', '대문'],
  ['예시', 'www.example.com', '예시', 'https://www.example.com', '예시'],
  ['예시', 'example.com', '예시', 'https://example.com', '예시'],
  ['', '  https://blank.example.kr/  ', '', 'https://blank.example.kr/', '웹페이지'],
  ['빈 주소', '    ', '빈 주소', '', '빈 주소'],
];

test('the web-link dialog stores a trimmed name and an address that opens only web pages', async () => {
  await withHostBoard(async ({ page, host }, created) => {
    for (const [name, url, storedName, storedUrl, label] of SAVE_CASES) {
      const what = JSON.stringify([name, url]);
      await page.hover(tile(EDUNET));
      await page.click(`${tile(EDUNET)} [data-edit-weblink]`);
      await page.fill('#weblink-name', name);
      await page.fill('#weblink-url', url);
      const saves = host.saves.length;
      await page.click('#weblink-save');
      assert.equal(await isOpen(page, 'weblink-modal'), false, what + ': the dialog closes');
      await waitFor(() => host.saves.length === saves + 1, what + ': one save');
      const stored = savedWidget(host, EDUNET);
      assert.deepEqual([stored.name, stored.url], [storedName, storedUrl], what);
      assert.equal(await page.textContent(`${tile(EDUNET)} .w-icon-label`), label, what + ': the label');

      const before = created.length;
      await clickTile(page, EDUNET);
      if (storedUrl) {
        await waitFor(() => created.length === before + 1, what + ': the page window');
        assert.deepEqual([created.at(-1).url, created.at(-1).title], [storedUrl, storedName || storedUrl], what);
      } else {
        assert.equal(await isOpen(page, 'weblink-modal'), true, what + ': no address, so the dialog again');
        assert.deepEqual([await page.inputValue('#weblink-name'), await page.inputValue('#weblink-url')], [storedName, '']);
        await page.click('#weblink-modal .modal-head [data-close-modal="weblink-modal"]');
        assert.equal(created.length, before, what + ': no window');
      }
    }
  });
});

const NOT_WEB = 'http:// 또는 https://로 시작하는 웹 주소만 저장할 수 있습니다.';
const UNREADABLE = '주소를 알아볼 수 없습니다. https://www.example.kr 처럼 적어 주세요.';

// What the dialog refuses to store, and the message it gives instead.
const REFUSED_CASES = [
  ['javascript:alert(document.cookie)', NOT_WEB],
  ['  JavaScript:alert(1)', NOT_WEB],
  ['data:text/html,<script>alert(1)</script>', NOT_WEB],
  ['file:///etc/passwd', NOT_WEB],
  ['ftp://files.example.kr', NOT_WEB],
  ['학교 홈페이지', UNREADABLE],
  ['https://', UNREADABLE],
];

const addressProblem = (page) => page.evaluate(() => {
  const error = document.getElementById('weblink-error');
  const field = document.getElementById('weblink-url');
  return {
    message: error.hidden ? null : error.textContent,
    shown: error.getBoundingClientRect().height > 0,
    invalid: field.getAttribute('aria-invalid'),
    focused: document.activeElement === field,
  };
});

test('the web-link dialog refuses an address that is not a web page, says why in Korean and stores nothing', async () => {
  await withHostBoard(async ({ page, host }, created) => {
    await page.hover(tile(EDUNET));
    await page.click(`${tile(EDUNET)} [data-edit-weblink]`);
    assert.deepEqual(await addressProblem(page), { message: null, shown: false, invalid: null, focused: false });
    const saves = host.saves.length;
    for (const [typed, message] of REFUSED_CASES) {
      await page.fill('#weblink-name', '나쁜 주소');
      await page.fill('#weblink-url', typed);
      await page.click('#weblink-save');
      assert.equal(await isOpen(page, 'weblink-modal'), true, typed + ': the dialog stays open');
      assert.deepEqual(await addressProblem(page), { message, shown: true, invalid: 'true', focused: true }, typed);
      assert.equal(await page.inputValue('#weblink-url'), typed, typed + ': the typed address stays to be corrected');
    }
    assert.equal(host.saves.length, saves, 'nothing saved');
    assert.deepEqual(await page.evaluate((id) => state.widgets.find((w) => w.id === id).url, EDUNET), 'https://www.edunet.net/');

    // Correcting the address takes the message away, and it saves.
    await page.fill('#weblink-url', 'www.example.com');
    assert.deepEqual(await addressProblem(page), { message: null, shown: false, invalid: null, focused: true });
    await page.click('#weblink-save');
    assert.equal(await isOpen(page, 'weblink-modal'), false);
    await waitFor(() => host.saves.length === saves + 1, 'the save');
    assert.equal(savedWidget(host, EDUNET).url, 'https://www.example.com');

    // A message left from a refused save is gone when the dialog opens again.
    await page.hover(tile(EDUNET));
    await page.click(`${tile(EDUNET)} [data-edit-weblink]`);
    await page.fill('#weblink-url', 'javascript:alert(1)');
    await page.click('#weblink-save');
    await page.click('#weblink-modal .modal-foot [data-close-modal="weblink-modal"]');
    await page.hover(tile(EDUNET));
    await page.click(`${tile(EDUNET)} [data-edit-weblink]`);
    assert.equal((await addressProblem(page)).message, null);
    assert.equal(await page.inputValue('#weblink-url'), 'https://www.example.com');
    assert.deepEqual(created, [], 'no window was opened');
  });
});

// Web-link tiles as an old file or a backup may hold them.
const STORED_CASES = [
  // stored address, what a click opens (null: refused with a toast)
  ['javascript:alert(document.cookie)', null],
  ['data:text/html,<script>alert(1)</script>', null],
  ['file:///etc/passwd', null],
  ['ftp://files.example.kr/', null],
  ['https://', null],
  ['www.example.com', 'https://www.example.com'],
  [' https://school.example.kr/ ', 'https://school.example.kr/'],
];
const REFUSED_TOAST = '올바른 웹 주소가 아니어서 열지 않았습니다. 주소 편집에서 고쳐 주세요.';
const storedTiles = () => STORED_CASES.map(([url], n) => (
  { id: 'w_stored' + n, type: 'weblink', x: n, y: 0, w: 1, h: 1, name: '', url }));

const toastText = (page) => page.evaluate(() => {
  const toast = document.getElementById('app-toast');
  return toast.hidden ? null : toast.textContent;
});

test('a stored address that is not a web page is never opened: the click shows a Korean toast', async () => {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'forest', widgets: storedTiles() }) });
  const created = [];
  const handle = host.handle.bind(host);
  host.handle = (op, args) => {
    if (op === 'window.create') created.push({ label: args.label, ...args.options });
    return handle(op, args);
  };
  await useBoard(await openBoard({ host }), async ({ page }) => {
    for (const [n, [stored, opened]] of STORED_CASES.entries()) {
      const id = 'w_stored' + n;
      await page.evaluate(() => {
        const toast = document.getElementById('app-toast');
        toast.hidden = true;
        toast.textContent = '';
      });
      const before = created.length;
      await clickTile(page, id);
      if (opened) {
        await waitFor(() => created.length === before + 1, stored + ': the page window');
        assert.deepEqual([created.at(-1).label, created.at(-1).url], ['web_' + id, opened], stored);
      } else {
        assert.equal(await toastText(page), REFUSED_TOAST, stored);
        assert.equal(created.length, before, stored + ': no window');
      }
      assert.equal(await isOpen(page, 'weblink-modal'), false, stored + ': no dialog either');
    }
  });
});

test('in an ordinary browser a stored javascript: address runs nothing and opens nothing', async () => {
  const doc = { theme: 'forest', widgets: [{ id: 'w_js', type: 'weblink', x: 0, y: 0, w: 1, h: 1, name: '', url: 'javascript:window.__ran = 1' }] };
  const board = await openBoard({
    storage: { varnelo: JSON.stringify(doc), varnelo_seeded: '1' },
    beforeLoad: (page) => page.addInitScript(() => {
      const open = window.open;
      window.__opened = [];
      window.open = function (...args) {
        window.__opened.push(String(args[0]));
        return open.apply(this, args);
      };
    }),
  });
  await useBoard(board, async ({ page, context }) => {
    assert.equal(await page.evaluate(() => state.widgets.find((w) => w.id === 'w_js').url), 'javascript:window.__ran = 1');
    await clickTile(page, 'w_js');
    assert.equal(await toastText(page), REFUSED_TOAST);
    assert.deepEqual(await page.evaluate(() => [window.__opened, window.__ran]), [[], undefined]);
    assert.equal(context.pages().length, 1, 'no other page');
  });
});

test('a new web-link tile opens its dialog; closing it without saving changes nothing', async () => {
  await withHostBoard(async ({ page, host }, created) => {
    // Added from the board's menu on a free cell, as a teacher does.
    const cell = await page.evaluate(() => {
      const r = document.getElementById('grid-canvas').getBoundingClientRect();
      return { x: Math.round(r.left + (10.5 * r.width) / GRID_COLS), y: Math.round(r.top + (3.5 * r.height) / GRID_ROWS) };
    });
    const before = await page.evaluate(() => state.widgets.map((w) => w.id));
    await page.mouse.click(cell.x, cell.y, { button: 'right' });
    await page.waitForFunction(() => document.getElementById('context-menu').getAnimations().every((a) => a.playState === 'finished'));
    await page.click('#context-menu [data-fast-add="weblink"]');
    const id = await page.evaluate((old) => state.widgets.find((w) => !old.includes(w.id)).id, before);
    assert.equal(await isOpen(page, 'weblink-modal'), false, 'adding opens no dialog');
    const saves = host.saves.length;
    await clickTile(page, id);
    assert.equal(await isOpen(page, 'weblink-modal'), true);
    assert.deepEqual([await page.inputValue('#weblink-name'), await page.inputValue('#weblink-url')], ['', '']);
    await page.fill('#weblink-url', 'example.kr');
    await page.click('#weblink-modal .modal-foot [data-close-modal="weblink-modal"]');
    assert.equal(await isOpen(page, 'weblink-modal'), false);
    assert.equal(host.saves.length, saves, 'nothing saved');
    assert.equal(await page.evaluate((wid) => state.widgets.find((w) => w.id === wid).url, id), '');
    assert.deepEqual(created, []);
  });
});

test('in an ordinary browser a timer opens as a small browser window and a web link in a new tab', async () => {
  const board = await openBoard({});
  await useBoard(board, async ({ page, context }) => {
    assert.equal(await page.evaluate(() => 'tool' in window), false);
    const timerPopup = context.waitForEvent('page');
    await clickTile(page, TIMER);
    const timer = await timerPopup;
    await timer.waitForLoadState('domcontentloaded');
    assert.equal(new URL(timer.url()).pathname, '/tools/timer.html');
    assert.equal(await timer.evaluate(() => window.name), 'timer');
    await timer.close();

    // The outside page, answered here: nothing leaves the machine.
    await context.route('https://www.edunet.net/', (route) => route.fulfill({ contentType: 'text/html', body: '<title>에듀넷</title>' }));
    const linkPopup = context.waitForEvent('page');
    await clickTile(page, EDUNET);
    const link = await linkPopup;
    await link.waitForLoadState('domcontentloaded');
    assert.equal(link.url(), 'https://www.edunet.net/');
  });
});
