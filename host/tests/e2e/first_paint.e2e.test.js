// What a teacher sees at the first start: the real window on the X screen
// (not the web view's own snapshot) shows the first-run board's calendar,
// clocks and memos painted. The bound is generous on purpose: how soon the
// board is painted is the benchmark's figure, not this test's.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { withBootedBoard, waitFor } = require('../../../test-support/host-probe');
const { captureWindow, windowOfProcess, isPainted } = require('../../../test-support/window-picture');

// What the window shows before the board is drawn: the window's own
// background, and the board's page without its cards.
const UNPAINTED = ['#5d4037', '#433b37'];
const PAINT_LIMIT_MS = 60000;

const CARDS = `return [...document.querySelectorAll('#grid-canvas .gw')]
  .filter((card) => /gw-(calendar|clock|analogclock|memo)\\b/.test(card.className))
  .map((card) => {
    const box = card.getBoundingClientRect();
    return { type: card.className.replace(/^gw gw-/, ''), x: box.x, y: box.y, width: box.width, height: box.height };
  });`;

test('the first-run board\'s calendar, clocks and memos are painted in the real window', async () => {
  await withBootedBoard(async (probe) => {
    const cards = await probe.eval(CARDS);
    assert.deepEqual([...new Set(cards.map((card) => card.type))].sort(), ['analogclock', 'calendar', 'clock', 'memo']);
    // The page's scale is the window's: the cards' boxes are the window's pixels.
    assert.equal(await probe.eval('return window.devicePixelRatio'), 1);
    const window = await waitFor(() => windowOfProcess(probe.child.pid), 'the board window');

    let unpainted = cards;
    await waitFor(() => {
      const picture = captureWindow(window);
      assert.deepEqual([picture.width, picture.height], [1600, 950]);
      unpainted = cards.filter((card) => !isPainted(picture, card, UNPAINTED));
      return unpainted.length === 0;
    }, 'every card painted in the window', PAINT_LIMIT_MS).catch((error) => {
      throw new Error(`${error.message}; not painted: ${unpainted.map((card) => card.type).join(', ')}`);
    });
  });
});

// The check itself must tell an unpainted board from a painted one: the
// window shows only its background before the page draws.
test('a window showing only its background counts as not painted', () => {
  const background = [0x5d, 0x40, 0x37];
  const blank = { width: 100, height: 100, rgb: () => background };
  assert.equal(isPainted(blank, { x: 0, y: 0, width: 100, height: 100 }, UNPAINTED), false);
  const card = { width: 100, height: 100, rgb: (x, y) => (y % 10 === 0 && x > 20 ? [20, 20, 20] : [255, 255, 255]) };
  assert.equal(isPainted(card, { x: 0, y: 0, width: 100, height: 100 }, UNPAINTED), true);
  const cardWithoutText = { width: 100, height: 100, rgb: () => [255, 255, 255] };
  assert.equal(isPainted(cardWithoutText, { x: 0, y: 0, width: 100, height: 100 }, UNPAINTED), false);
});

// The web process paints the board on the CPU, so the host's own process has
// no use for GL; a GL driver loaded there (Mesa's software rasteriser and
// LLVM, without a graphics card) costs tens of MiB and part of a second at
// every start. The switches the host uses to keep it out must not reach the
// processes it starts: the web process needs its driver.
const GL_DRIVER = /\/(libLLVM[^/]*|[\w-]+_dri\.so|libGLX_mesa[^/]*|libEGL_mesa[^/]*)$/;
const SWITCHES = ['GDK_GL', '__EGL_VENDOR_LIBRARY_FILENAMES'];

const mappedFiles = (pid) => [...new Set(fs.readFileSync(`/proc/${pid}/maps`, 'utf8')
  .split('\n').map((line) => line.split(/\s+/)[5]).filter(Boolean))];

// The processes `pid` started, read from /proc as the kernel keeps them (no
// tool the machine may lack).
function childrenOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch (_) {
      continue;  // ended between the listing and the read
    }
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (parent === pid) children.push(entry);
  }
  return children;
}

// The environment `pid` was started with; null once it has ended.
function environmentOf(pid) {
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/environ`, 'latin1');
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
  const entries = text.split('\0').filter(Boolean);
  return Object.fromEntries(entries.map((entry) => [entry.slice(0, entry.indexOf('=')), entry.slice(entry.indexOf('=') + 1)]));
}

test('the host\'s own process loads no GL driver, and the processes it starts get the environment it was given', async () => {
  await withBootedBoard(async (probe) => {
    const host = probe.child.pid;
    const files = mappedFiles(host);
    assert.ok(files.some((file) => /libwebkit2gtk/.test(file)), 'these are the host\'s maps');
    assert.deepEqual(files.filter((file) => GL_DRIVER.test(file)), []);

    const children = childrenOf(host);
    assert.ok(children.length >= 2, `the web and network processes run: ${children.join(', ')}`);
    for (const child of children) {
      const environment = environmentOf(child);
      if (environment === null) continue;
      for (const name of SWITCHES) assert.equal(environment[name], process.env[name], `${name} of process ${child}`);
    }
  });
});
