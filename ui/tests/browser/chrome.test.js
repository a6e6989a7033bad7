// The board's own window chrome in Chromium: the title bar and what its
// buttons ask of the host, the close that must not lose the last edit, full
// screen, the toast's timing and the tooltip's placement.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor } = require('./harness');

// A memo in the middle of the board: its title carries a tooltip far from
// every edge of the window.
const LAYOUT = [
  { id: 'banner', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '아침 활동' },
  { id: 'memo', type: 'memo', x: 4, y: 3, w: 4, h: 3, title: '알림장', text: '' },
];
const boardFile = () => JSON.stringify({ widgets: LAYOUT });

async function withBoard(options, body) {
  const board = await openBoard(options);
  return useBoard(board, body);
}

const hasClass = (page, selector, name) =>
  page.$eval(selector, (el, className) => el.classList.contains(className), name);

test('in an ordinary browser there is no title bar and the board starts at the top', async () => {
  await withBoard({}, async ({ page }) => {
    assert.equal(await page.evaluate(() => typeof window.win), 'undefined');
    assert.equal(await page.isVisible('#titlebar'), false);
    for (const id of ['settings-btn', 'fullscreen-btn', 'win-min', 'win-max', 'win-close']) {
      assert.equal(await page.isVisible('#' + id), false, id + ' is reachable');
    }
    const panelTop = await page.$eval('#main-bg', (el) => el.getBoundingClientRect().top);
    assert.equal(panelTop, 0);
  });
});

test('inside the host the title bar shows its title and the bar and title are drag regions', async () => {
  await withBoard({ host: new FakeHost({ file: boardFile() }) }, async ({ page }) => {
    assert.equal(await page.isVisible('#titlebar'), true);
    assert.equal(await page.textContent('.titlebar-title'), '아라칸 RUZU');
    const bar = await page.$eval('#titlebar', (el) => el.getBoundingClientRect().height);
    assert.equal(bar, 34);
    const marked = await page.$$eval('[data-drag-region]', (els) => els.map((el) => el.id || el.className));
    assert.deepEqual(marked, ['titlebar', 'titlebar-title'], 'only the bar and its title move the window');
    const names = await page.$$eval('#titlebar button', (els) =>
      els.map((el) => [el.id, el.getAttribute('aria-label'), el.dataset.tooltip]));
    assert.deepEqual(names, [
      ['settings-btn', '설정', '설정'],
      ['fullscreen-btn', '전체화면', '전체화면'],
      ['win-min', '최소화', '최소화'],
      ['win-max', '최대화', '최대화'],
      ['win-close', '닫기', '닫기'],
    ]);
  });
});

test('the minimise and maximise buttons ask the host for their window operation', async () => {
  const cases = [
    // button      operation the host receives
    ['#win-min', 'window.minimize'],
    ['#win-max', 'window.toggle_maximize'],
  ];
  const host = new FakeHost({ file: boardFile() });
  await withBoard({ host }, async ({ page }) => {
    for (const [button, operation] of cases) {
      const before = host.windowCalls.filter((op) => op === operation).length;
      await page.click(button);
      await waitFor(() => host.windowCalls.filter((op) => op === operation).length === before + 1, operation);
    }
    assert.equal(host.windowCalls.includes('window.close'), false);
  });
});

test('the close button commits the open editor and closes only once the settings file holds it', async () => {
  const host = new FakeHost({ file: boardFile() });
  await withBoard({ host }, async ({ page }) => {
    let fileWhenClosed;
    const handle = host.handle.bind(host);
    host.handle = (op, args) => {
      if (op === 'window.close') fileWhenClosed = host.file;
      return handle(op, args);
    };

    await page.click('[data-text-id="banner"]');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('하교 전에 창문 닫기');
    host.holdSaves = true;
    // A click that moves no focus, as when the window is not the active one:
    // the editor never gets its focus-out, so the close has to commit it.
    await page.$eval('#win-close', (button) => button.click());
    await waitFor(() => host.heldSaves.length > 0, 'the settings write');
    assert.equal(await page.$eval('[data-text-id="banner"]', (el) => el.isContentEditable), false,
      'the editor was closed');
    host.releaseSaves();
    await waitFor(() => host.windowCalls.includes('window.close'), 'the window to be closed');

    assert.ok(fileWhenClosed, 'the window closed before the settings file was written');
    const banner = JSON.parse(fileWhenClosed).widgets.find((w) => w.id === 'banner');
    assert.equal(banner.text, '하교 전에 창문 닫기');
  });
});

test('full screen hides the title bar and gives the board the whole window; F11 leaves it', async () => {
  await withBoard({ host: new FakeHost({ file: boardFile() }) }, async ({ page }) => {
    const state = () => page.evaluate(() => ({
      full: !!document.fullscreenElement,
      body: document.body.classList.contains('is-fullscreen'),
      button: document.getElementById('fullscreen-btn').classList.contains('is-fullscreen'),
      tooltip: document.getElementById('fullscreen-btn').dataset.tooltip,
    }));

    await page.click('#fullscreen-btn');
    await waitFor(async () => (await state()).body, 'full screen');
    assert.deepEqual(await state(), { full: true, body: true, button: true, tooltip: '전체화면' });
    assert.equal(await page.isVisible('#titlebar'), false);
    const panel = await page.$eval('#main-bg', (el) => {
      const box = el.getBoundingClientRect();
      return { left: box.left, top: box.top, right: innerWidth - box.right, bottom: innerHeight - box.bottom,
        radius: getComputedStyle(el).borderTopLeftRadius };
    });
    assert.deepEqual(panel, { left: 0, top: 0, right: 0, bottom: 0, radius: '0px' });

    await page.keyboard.press('F11');
    await waitFor(async () => !(await state()).body, 'full screen to end');
    assert.deepEqual(await state(), { full: false, body: false, button: false, tooltip: '전체화면' });
    assert.equal(await page.isVisible('#titlebar'), true);
  });
});

test('a second toast replaces the first at once and stays 2.2 s from its own start', async () => {
  await withBoard({ beforeLoad: (page) => page.clock.install() }, async (board) => {
    const { page } = board;
    // From here on time moves only when the test moves it.
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    const toast = () => page.$eval('#app-toast', (el) => ({
      text: el.textContent, markup: el.children.length, visible: el.classList.contains('is-visible'), hidden: el.hidden,
    }));

    assert.equal((await toast()).visible, false, 'no toast at start');
    await page.evaluate(() => showToast('시간표를 저장하였습니다'));
    assert.deepEqual(await toast(), { text: '시간표를 저장하였습니다', markup: 0, visible: true, hidden: false });
    await page.clock.runFor(1000);
    await page.evaluate(() => showToast('<b>급식 사진이</b> 등록되었습니다'));
    assert.deepEqual(await toast(), { text: '<b>급식 사진이</b> 등록되었습니다', markup: 0, visible: true, hidden: false },
      'the new text replaces the old one as plain text');

    const steps = [
      // ms since the second toast   still shown   element hidden
      [2199, true, false],
      [2200, false, false],
      [2449, false, false],
      [2450, false, true],
    ];
    let elapsed = 0;
    for (const [at, visible, hidden] of steps) {
      await page.clock.runFor(at - elapsed);
      elapsed = at;
      const now = await toast();
      assert.deepEqual([now.visible, now.hidden], [visible, hidden], `${at} ms after the second toast`);
    }
  });
});

test('a toast that arrives while the last one fades out is shown in full', async () => {
  await withBoard({ beforeLoad: (page) => page.clock.install() }, async (board) => {
    const { page } = board;
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    const shown = () => page.$eval('#app-toast', (el) => el.classList.contains('is-visible') && !el.hidden);

    await page.evaluate(() => showToast('설정 파일이 저장되었습니다'));
    await page.clock.runFor(2300);
    assert.equal(await shown(), false, 'fading');
    await page.evaluate(() => showToast('참가자를 2명 이상 입력해라'));
    await page.clock.runFor(2000);
    assert.equal(await shown(), true, 'the fade of the first toast must not hide the second');
  });
});

// Hovers the element, waits until its tooltip has settled and measures both.
async function hoverTooltip(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor(() => page.$eval('#app-tooltip', (el) =>
    el.classList.contains('is-visible') && el.getAnimations().length === 0), 'the tooltip of ' + selector);
  return page.evaluate((sel) => {
    const rect = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, centre: r.left + r.width / 2 };
    };
    const tooltip = document.getElementById('app-tooltip');
    return {
      target: rect(document.querySelector(sel)),
      tooltip: rect(tooltip),
      bubble: rect(tooltip.querySelector('.app-tooltip-text')),
      arrow: rect(tooltip.querySelector('.app-tooltip-arrow')),
      text: tooltip.querySelector('.app-tooltip-text').textContent,
      below: tooltip.classList.contains('placement-bottom'),
      windowWidth: innerWidth,
    };
  }, selector);
}

const near = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) <= 0.5, `${what}: ${actual}, expected ${expected}`);

test('tooltips sit above their control, below it at the top edge, and inside the window at the right edge', async () => {
  const cases = [
    { selector: '[data-memo-title-id="memo"]', text: '클릭하여 제목 수정', below: false, pushedLeft: false },
    { selector: '#settings-btn', text: '설정', below: true, pushedLeft: false },
    { selector: '#win-close', text: '닫기', below: true, pushedLeft: true },
  ];
  await withBoard({ host: new FakeHost({ file: boardFile() }) }, async ({ page }) => {
    for (const c of cases) {
      const m = await hoverTooltip(page, c.selector);
      assert.equal(m.text, c.text, c.selector);
      assert.equal(m.below, c.below, c.selector + ' placement');
      if (c.below) {
        near(m.tooltip.top, m.target.bottom + 7, c.selector + ' 7 px below the control');
        assert.ok(m.arrow.bottom <= m.bubble.top + 0.5, c.selector + ': the arrow sits on top, pointing up');
      } else {
        near(m.tooltip.bottom, m.target.top - 7, c.selector + ' 7 px above the control');
        assert.ok(m.arrow.top >= m.bubble.bottom - 0.5, c.selector + ': the arrow sits below, pointing down');
      }
      if (c.pushedLeft) {
        near(m.windowWidth - m.tooltip.right, 8, c.selector + ' gap to the right edge');
        assert.ok(m.tooltip.centre < m.target.centre, c.selector + ' moved left of the control\'s centre');
      } else {
        near(m.tooltip.centre, m.target.centre, c.selector + ' centred on the control');
      }
      near(m.arrow.centre, m.bubble.centre, c.selector + ' arrow in the middle of the bubble');
      // Away from every tooltip before the next case.
      await page.mouse.move(5, 600);
      await waitFor(() => page.$eval('#app-tooltip', (el) => el.hidden), 'the tooltip to go');
    }
  });
});

test('pressing a control hides its tooltip at once', async () => {
  const host = new FakeHost({ file: boardFile() });
  await withBoard({ host }, async ({ page }) => {
    await hoverTooltip(page, '#win-min');
    await page.mouse.down();
    assert.equal(await hasClass(page, '#app-tooltip', 'is-visible'), false);
    await page.mouse.up();
    await waitFor(() => page.$eval('#app-tooltip', (el) => el.hidden), 'the tooltip to go');
    assert.equal(await hasClass(page, '#app-tooltip', 'is-visible'), false, 'the press did not bring it back');
  });
});
