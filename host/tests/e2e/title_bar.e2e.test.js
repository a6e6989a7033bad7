// The board's own title bar in the real frameless window: its buttons act on
// the window, the maximise button follows the window however it was
// maximised, full screen takes the bar away, and the close button keeps the
// last edit in settings.json.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { isDeepStrictEqual } = require('node:util');
const { Probe, makeHome, waitFor, within, withBootedBoard, movePointer } = require('../../../test-support/host-probe');

// Real pointer and keyboard, through the X server.
const xdotool = (...args) => execFileSync('xdotool', args.map(String));

const withBoard = withBootedBoard;

// The centre of an element of the board, in screen coordinates.
async function screenPoint(probe, selector) {
  const board = await probe.window('main');
  const box = await probe.eval(`const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }`);
  return { x: Math.round(board.x + box.x), y: Math.round(board.y + box.y) };
}

async function pointAt(probe, selector) {
  const { x, y } = await screenPoint(probe, selector);
  await movePointer(probe, x, y);
}

async function clickOn(probe, selector) {
  await pointAt(probe, selector);
  xdotool('click', 1);
}

// What the maximise button shows: which icon, its tooltip, its name.
const MAX_BUTTON = `
  const button = document.getElementById('win-max');
  const shown = (cls) => getComputedStyle(button.querySelector(cls)).display !== 'none';
  return {
    icon: shown('.icon-restore') ? 'restore' : shown('.icon-maximize') ? 'maximize' : 'none',
    tooltip: button.dataset.tooltip,
    name: button.getAttribute('aria-label'),
  }`;
const NORMAL = { icon: 'maximize', tooltip: '최대화', name: '최대화' };
const MAXIMISED = { icon: 'restore', tooltip: '이전 크기로', name: '이전 크기로' };

async function waitForButton(probe, expected, what) {
  await waitFor(async () => isDeepStrictEqual(await probe.eval(MAX_BUTTON), expected), what);
}

async function doublePressTitle(probe) {
  await pointAt(probe, '.titlebar-title');
  xdotool('click', '--repeat', 2, '--delay', 80, 1);
}

test('the minimise button minimises the board window', async () => {
  await withBoard(async (probe) => {
    await clickOn(probe, '#win-min');
    await waitFor(async () => (await probe.window('main')).minimized, 'the board to minimise');
  });
});

test('the maximise button maximises and restores, and its hover tooltip says which it will do', async () => {
  await withBoard(async (probe) => {
    assert.deepEqual(await probe.eval(MAX_BUTTON), NORMAL);
    await clickOn(probe, '#win-max');
    await waitFor(async () => (await probe.window('main')).maximized, 'the board to maximise');
    await waitForButton(probe, MAXIMISED, 'the restore icon');
    assert.equal(await probe.eval('return document.body.classList.contains("is-maximized")'), true);

    // Leave the button and come back: the tooltip now offers the way back.
    await pointAt(probe, '.titlebar-title');
    await pointAt(probe, '#win-max');
    await waitFor(() => probe.eval(`const t = document.getElementById('app-tooltip');
      return t.classList.contains('is-visible') && t.textContent === '이전 크기로'`), 'the restore tooltip');

    await clickOn(probe, '#win-max');
    await waitFor(async () => !(await probe.window('main')).maximized, 'the board to restore');
    await waitForButton(probe, NORMAL, 'the maximise icon');
  });
});

test('the maximise button follows a maximise that it did not make', async () => {
  const ways = [
    {
      what: 'the window manager',
      maximise: (probe) => probe.request('maximize', { label: 'main' }),
      restore: (probe) => probe.request('unmaximize', { label: 'main' }),
    },
    { what: 'a double press on the title', maximise: doublePressTitle, restore: doublePressTitle },
  ];
  await withBoard(async (probe) => {
    for (const way of ways) {
      await way.maximise(probe);
      await waitFor(async () => (await probe.window('main')).maximized, way.what + ' to maximise');
      await waitForButton(probe, MAXIMISED, 'the restore icon after ' + way.what);
      await way.restore(probe);
      await waitFor(async () => !(await probe.window('main')).maximized, way.what + ' to restore');
      await waitForButton(probe, NORMAL, 'the maximise icon after ' + way.what);
    }
  });
});

test('F11 puts the board on the whole screen without its title bar, and F11 brings both back', async () => {
  await withBoard(async (probe) => {
    const page = () => probe.eval(`
      const panel = document.getElementById('main-bg').getBoundingClientRect();
      return {
        titleBar: getComputedStyle(document.getElementById('titlebar')).display !== 'none',
        fullscreenClass: document.body.classList.contains('is-fullscreen'),
        panel: [panel.left, panel.top, innerWidth - panel.right, innerHeight - panel.bottom],
      }`);
    await waitFor(async () => (await probe.window('main')).active, 'the board to have the keyboard');
    xdotool('key', 'F11');
    await waitFor(async () => {
      const w = await probe.window('main');
      return w.fullscreen && w.width === 1920 && w.height === 1080;
    }, 'the board to cover the 1920 x 1080 screen');
    await waitFor(async () => (await page()).fullscreenClass, 'the page to know it is full screen');
    assert.deepEqual(await page(), { titleBar: false, fullscreenClass: true, panel: [0, 0, 0, 0] });

    xdotool('key', 'F11');
    await waitFor(async () => (await probe.window('main')).width === 1600, 'the board to return to 1600 wide');
    await waitFor(async () => (await page()).titleBar, 'the title bar to come back');
    assert.equal((await page()).fullscreenClass, false);
  });
});

test('the close button writes the edit in progress to settings.json before the window goes', async () => {
  const clicks = [
    { how: 'the pointer', click: (probe) => clickOn(probe, '#win-close') },
    // A click that leaves the focus in the editor, as on a window that is not
    // the active one: only the close itself can commit the text.
    { how: 'a click that moves no focus', click: (probe) => probe.eval('document.getElementById("win-close").click(); return 1') },
  ];
  for (const { how, click } of clicks) {
    const home = makeHome();
    const probe = new Probe(home);
    try {
      await probe.ready();
      await waitFor(() => probe.eval('return document.querySelector("#grid-canvas .gw") !== null'), 'the board to boot');
      const text = '내일은 현장 체험 학습 (' + how + ')';
      const editing = await probe.eval(`
        const el = document.querySelector('[data-text-id="text1"]');
        el.click();
        el.textContent = ${JSON.stringify(text)};
        return el.isContentEditable`);
      assert.equal(editing, true, how + ': the banner is being edited');
      assert.equal(fs.existsSync(home.settingsFile), false, how + ': nothing written before the close');

      await click(probe);
      const exit = await within(probe.exited, 15000, 'still running');
      assert.deepEqual(exit, { code: 0, signal: null }, how + ': the board window closed and the process ended');
      const saved = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
      assert.equal(saved.widgets.find((w) => w.id === 'text1').text, text, how);
    } finally {
      await probe.stop();
      home.remove();
    }
  }
});
