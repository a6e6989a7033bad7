'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { Probe, makeHome, waitFor, sleep, movePointer } = require('../../../test-support/host-probe');

// The real pointer, through the X server.
const pointer = (...args) => execFileSync('xdotool', args.map(String));

const TITLE_BAR = `
  document.body.insertAdjacentHTML('afterbegin', \`
    <header id="bar" data-drag-region style="position:fixed;top:0;left:0;right:0;height:48px;background:#333">
      <span id="title" data-drag-region style="position:absolute;left:300px;top:10px">아라칸 RUZU</span>
      <span id="plain" style="position:absolute;left:500px;top:10px">not marked</span>
      <button id="close" style="position:absolute;left:700px;top:8px">x</button>
    </header>\`);
  window.__clicks = 0;
  document.getElementById('close').addEventListener('click', () => { window.__clicks += 1; });
  window.__pagePresses = 0;
  document.addEventListener('mousedown', () => { window.__pagePresses += 1; });
  return 1`;

async function withTitleBar(run) {
  const home = makeHome();
  // A board in use with the plain layout: the example board of a first start
  // would only add work to a busy machine while the window manager is timed.
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ widgets: [] }));
  const probe = new Probe(home);
  try {
    await probe.ready();
    await probe.eval(TITLE_BAR);
    await run(probe);
  } finally {
    await probe.stop();
    home.remove();
  }
}

// Presses at a point of the page, moves by (dx, dy) and lets go.
async function dragFrom(probe, pageX, pageY, dx, dy) {
  const board = await probe.window('main');
  const x = board.x + pageX, y = board.y + pageY;
  await movePointer(probe, x, y);
  pointer('mousedown', 1);
  await sleep(200);
  for (let step = 1; step <= 10; step += 1) {
    pointer('mousemove', Math.round(x + (dx * step) / 10), Math.round(y + (dy * step) / 10));
    await sleep(30);
  }
  pointer('mouseup', 1);
  await sleep(300);
  return board;
}

test('pressing a drag region moves the window; unmarked children and buttons do not', async () => {
  await withTitleBar(async (probe) => {
    const cases = [
      // where the press starts       moves the window
      { x: 100, y: 20, what: 'the bar', moves: true },
      { x: 310, y: 20, what: 'the marked title', moves: true },
      { x: 510, y: 20, what: 'an unmarked child', moves: false },
      { x: 705, y: 18, what: 'a button', moves: false },
      { x: 100, y: 300, what: 'the page below the bar', moves: false },
    ];
    for (const c of cases) {
      const before = await dragFrom(probe, c.x, c.y, 120, 80);
      const after = await probe.window('main');
      const moved = after.x !== before.x || after.y !== before.y;
      assert.equal(moved, c.moves, `${c.what}: from (${before.x}, ${before.y}) to (${after.x}, ${after.y})`);
      // The window manager may hold a window back at the screen's edge, so
      // only the direction and a good part of the distance are checked.
      if (c.moves) assert.ok(after.x - before.x >= 60 && after.y - before.y >= 40, c.what);
    }
    assert.equal(await probe.eval('return window.__pagePresses'), 3, 'presses on a drag region are kept from the page');
    const board = await probe.window('main');
    await movePointer(probe, board.x + 705, board.y + 18);
    pointer('click', 1);
    await waitFor(async () => (await probe.eval('return window.__clicks')) === 1, 'the button to get its click');
    assert.deepEqual(await probe.window('main').then((w) => [w.x, w.y]), [board.x, board.y]);
  });
});

test('a double press on a drag region toggles maximise', async () => {
  await withTitleBar(async (probe) => {
    const board = await probe.window('main');
    await movePointer(probe, board.x + 100, board.y + 20);
    pointer('click', '--repeat', 2, '--delay', 80, 1);
    await waitFor(async () => (await probe.window('main')).maximized, 'the board to maximise');
    const maximised = await probe.window('main');
    await movePointer(probe, maximised.x + 100, maximised.y + 20);
    pointer('click', '--repeat', 2, '--delay', 80, 1);
    await waitFor(async () => !(await probe.window('main')).maximized, 'the board to restore');
  });
});

test('the frameless board resizes from its edge, but never below 900 x 600', async () => {
  await withTitleBar(async (probe) => {
    const board = await probe.window('main');
    // The bottom-right corner, inside the band that resizes a frameless window.
    await dragFrom(probe, board.width - 2, board.height - 2, -200, -100);
    const smaller = await probe.window('main');
    assert.ok(smaller.width <= board.width - 100 && smaller.height <= board.height - 50,
      `resized to ${smaller.width} x ${smaller.height}`);
    await dragFrom(probe, smaller.width - 2, smaller.height - 2, -1200, -900);
    const smallest = await probe.window('main');
    assert.deepEqual([smallest.width, smallest.height], [900, 600]);
  });
});
