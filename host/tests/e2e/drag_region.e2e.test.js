'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { Probe, makeHome, waitFor, movePointer } = require('../../../test-support/host-probe');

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

// How many releases the page has seen: a pointer event, which the drag
// regions' own handling leaves alone, or the end of the drag and drop that
// the browser starts when a pressed button is dragged away.
const RECORD_RELEASES = `if (window.__releases === undefined) {
    window.__releases = 0;
    for (const type of ['pointerup', 'dragend']) window.addEventListener(type, () => { window.__releases += 1; }, true);
  }
  return window.__releases`;

// Presses at a point of the page, travels by (dx, dy) and lets go.
// With `arrived`, the drag belongs to the window manager, which takes the
// pointer over some time after the move or resize starts (motions before
// that go to the page): the pointer keeps stepping between the end point and
// the pixel beside it until `arrived` says the drag has got there. Without
// it, the press stays with the page, which must then see the release: a
// window manager's drag would have taken the release instead.
// `seenBy`: who must have seen the pointer arrive before the press (see
// movePointer).
async function dragFrom(probe, pageX, pageY, dx, dy, arrived = null, seenBy = 'page') {
  const board = await probe.window('main');
  const x = board.x + pageX, y = board.y + pageY;
  const releasesBefore = await probe.eval(RECORD_RELEASES);
  await movePointer(probe, x, y, 'main', { seenBy });
  pointer('mousedown', 1);
  for (let step = 1; step <= 10; step += 1) {
    pointer('mousemove', Math.round(x + (dx * step) / 10), Math.round(y + (dy * step) / 10));
  }
  if (arrived) {
    const end = [x + dx, y + dy];
    let wiggle = 0;
    await waitFor(async () => {
      if (await arrived()) return true;
      wiggle += 1;
      pointer('mousemove', end[0] + (wiggle % 2), end[1]);
      return false;
    }, `the drag from (${pageX}, ${pageY}) to reach its end`).finally(() => pointer('mouseup', 1));
  } else {
    pointer('mouseup', 1);
    await waitFor(async () => (await probe.eval('return window.__releases')) > releasesBefore, 'the page to see the release');
  }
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
      // The window manager may hold a window back at the screen's edge, so
      // only the direction and a good part of the distance are waited for.
      const start = await probe.window('main');
      const followed = async () => {
        const w = await probe.window('main');
        return w.x - start.x >= 60 && w.y - start.y >= 40;
      };
      const before = await dragFrom(probe, c.x, c.y, 120, 80, c.moves ? followed : null);
      const after = await probe.window('main');
      const moved = after.x !== before.x || after.y !== before.y;
      assert.equal(moved, c.moves, `${c.what}: from (${before.x}, ${before.y}) to (${after.x}, ${after.y})`);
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
    // The bottom-right corner, inside the band that resizes a frameless
    // window, whose motions go to the host and not to the page. The drag
    // has ended only when the window has followed it all the way: the next
    // drag starts from the corner where this one leaves it.
    await dragFrom(probe, board.width - 2, board.height - 2, -200, -100, async () => {
      const w = await probe.window('main');
      return w.width === board.width - 200 && w.height === board.height - 100;
    }, 'host');
    const smaller = await probe.window('main');
    assert.deepEqual([smaller.width, smaller.height], [board.width - 200, board.height - 100]);
    // Far past the smallest size, so the drag ends held at it.
    await dragFrom(probe, smaller.width - 2, smaller.height - 2, -1200, -900, async () => {
      const w = await probe.window('main');
      return w.width === 900 && w.height === 600;
    }, 'host');
    const smallest = await probe.window('main');
    assert.deepEqual([smallest.width, smallest.height], [900, 600]);
  });
});
