'use strict';
// The timer windows of the real host: opened from the board's tile, placed,
// kept on top, themed before they show, recoloured by the board, running on
// after the board closes, and signalling on time while minimised.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Probe, makeHome, waitFor, withBootedBoard } = require('../../../test-support/host-probe');

const TIMER_TILE = '#grid-canvas [data-icon-open="timer"]';
const timers = async (probe) => (await probe.windows()).filter((w) => w.label.startsWith('timer_'));

// A click on the tile the board renders, through the board's own routing.
const clickTimerTile = (probe) => probe.eval(`document.querySelector(${JSON.stringify(TIMER_TILE)}).click(); return 1`);

async function openTimer(probe, count) {
  await clickTimerTile(probe);
  const open = await waitFor(async () => { const t = await timers(probe); return t.length === count && t; }, `timer window ${count}`);
  const timer = open.find((w) => w.label.endsWith('_' + count));
  await probe.ready(timer.label);
  await waitFor(async () => (await probe.window(timer.label)).visible, `timer ${count} to show`);
  return timer.label;
}

// Records when the end signal is made: the moment an audio context is asked
// for, whether or not the machine has an audio device to give it.
const SPY_ON_SIGNAL = `
  const Real = window.AudioContext;
  window.__signals = [];
  window.AudioContext = function (...args) {
    window.__signals.push(Date.now());
    return new Real(...args);
  };
  return 1`;

// The board's bounds in logical pixels, as the bridge reads them.
const boardBounds = (probe) => probe.eval(`const w = window.dasompanShell.currentWindow;
  const [p, s, k] = await Promise.all([w.outerPosition(), w.outerSize(), w.scaleFactor()]);
  return { x: p.x / k, y: p.y / k, width: s.width / k, height: s.height / k }`);

// The colours a timer shows, read from its elements.
const timerColours = (probe, label) => probe.eval(`const root = getComputedStyle(document.documentElement);
  const start = getComputedStyle(document.getElementById('cd-start'));
  return {
    ready: document.documentElement.classList.contains('theme-ready'),
    visibility: getComputedStyle(document.body).visibility,
    frame: root.getPropertyValue('--frame').trim(),
    accent: root.getPropertyValue('--accent').trim(),
    body: getComputedStyle(document.body).backgroundColor,
    button: start.backgroundColor,
    buttonText: start.color,
  }`, label);

// The example board's theme (charcoal), and the one the tests change to.
const CHARCOAL = { frame: '#433b37', accent: '#37474f', body: 'rgb(67, 59, 55)', button: 'rgb(55, 71, 79)', buttonText: 'rgb(255, 255, 255)' };
const PINK = { frame: '#F18BA7', accent: '#F18BA7', body: 'rgb(241, 139, 167)', button: 'rgb(241, 139, 167)', buttonText: 'rgb(90, 34, 51)' };

test('two clicks on the timer tile open two timers, staggered, on top, shown only once painted in the board\'s theme', async () => {
  await withBootedBoard(async (probe) => {
    const board = await boardBounds(probe);
    await probe.eval(`const tile = document.querySelector(${JSON.stringify(TIMER_TILE)}); tile.click(); tile.click(); return 1`);
    const open = await waitFor(async () => {
      const t = await timers(probe);
      return t.length === 2 && t.every((w) => w.visible) && t;
    }, 'two timers to show');
    const created = (await probe.request('decisions')).created;
    assert.deepEqual(created.map((c) => c.visible), [false, false], 'both created hidden');
    const first = Math.round(board.x + (board.width - 620) / 2);
    const top = Math.round(board.y + (board.height - 520) / 2);
    for (const [n, label] of [[1, created[0].label], [2, created[1].label]]) {
      assert.match(label, new RegExp(`^timer_[0-9a-z]+_${n}$`));
      const timer = open.find((w) => w.label === label);
      assert.equal(timer.decorated, false);
      assert.equal(timer.background, CHARCOAL.frame, 'the theme\'s frame colour fills the window before it paints');
      // Shown is not yet placed: the window manager answers the map in its
      // own time, and then keeps the window above the others.
      const shift = (n - 1) * 28;
      const place = [first + shift, top + shift];
      let seen;
      await waitFor(async () => {
        seen = await probe.window(label);
        return seen.above && seen.x === place[0] && seen.y === place[1];
      }, `timer ${n} kept above at ${place}`).catch((error) => {
        assert.deepEqual({ above: seen.above, place: [seen.x, seen.y] }, { above: true, place }, `timer ${n}`);
        throw error;
      });
      await probe.ready(label);
      assert.deepEqual(await timerColours(probe, label), { ready: true, visibility: 'visible', ...CHARCOAL });
    }
  });
});

test('a timer document shows its hidden window by itself once loaded, already in its theme', async () => {
  await withBootedBoard(async (probe) => {
    // Created as the board creates timers, hidden, but without the board's
    // late rescue show: only the document can show this window.
    const label = 'timer_self_1';
    await probe.eval(`await window.dasompanShell.windows.create(${JSON.stringify(label)}, {
      url: 'tools/timer.html?frame=%23F18BA7&accent=%23F18BA7&accentFg=%235a2233',
      width: 620, height: 520, decorations: false, alwaysOnTop: true, backgroundColor: '#F18BA7', visible: false,
    }); return 1`);
    await waitFor(async () => { const w = await probe.window(label); return w && w.visible; }, 'the timer to show itself');
    await waitFor(async () => (await probe.window(label)).active, 'the timer to get the focus');
    assert.deepEqual(await timerColours(probe, label), { ready: true, visibility: 'visible', ...PINK });
  });
});

test('a theme chosen in the board recolours every open timer at once', async () => {
  await withBootedBoard(async (probe) => {
    const one = await openTimer(probe, 1);
    const two = await openTimer(probe, 2);
    await probe.eval(`document.getElementById('settings-btn').click();
      document.querySelector('#theme-choice .theme-btn[data-theme="pink"]').click();
      document.getElementById('settings-save').click();
      return 1`);
    for (const label of [one, two]) {
      await waitFor(async () => (await timerColours(probe, label)).accent === PINK.accent, 'the new theme in ' + label);
      assert.deepEqual(await timerColours(probe, label), { ready: true, visibility: 'visible', ...PINK });
    }
  });
});

test('closing the board leaves a running timer counting, and the process ends with the last window', async () => {
  const home = makeHome();
  const probe = new Probe(home);
  try {
    await probe.booted();
    const label = await openTimer(probe, 1);
    await probe.eval('document.getElementById("cd-start").click(); return 1', label);
    await probe.eval('document.getElementById("win-close").click(); return 1').catch(() => {});
    await waitFor(async () => !(await probe.window('main')), 'the board to close');
    const shown = await probe.eval('return document.getElementById("cd-display").textContent', label);
    await waitFor(async () => (await probe.eval('return document.getElementById("cd-display").textContent', label)) !== shown,
      'the countdown to go on');
    assert.equal(probe.child.exitCode, null, 'the process still runs');
    assert.deepEqual((await probe.windows()).map((w) => w.label), [label]);
    // The timer's own close button ends it, and with it the process.
    await probe.eval('document.getElementById("win-close").click(); return 1', label).catch(() => {});
    assert.deepEqual(await probe.exited, { code: 0, signal: null });
  } finally {
    await probe.stop();
    home.remove();
  }
});

test('a countdown in a minimised timer window signals within a second of its due time', async () => {
  await withBootedBoard(async (probe) => {
    const label = await openTimer(probe, 1);
    await probe.eval(SPY_ON_SIGNAL, label);
    const delays = [];
    for (let round = 0; round < 3; round += 1) {
      await probe.eval(`window.__signals = [];
        const field = document.getElementById('cd-input');
        field.value = String(5 / 60);
        field.dispatchEvent(new Event('input'));
        return 1`, label);
      const startedAt = await probe.eval('const t = Date.now(); document.getElementById("cd-start").click(); return t', label);
      await probe.request('minimize', { label });
      await waitFor(async () => (await probe.window(label)).minimized, 'the timer to minimise');
      // The web view now treats the page as hidden, which is what holds its
      // own timers back.
      await waitFor(() => probe.eval('return document.visibilityState === "hidden"', label), 'the page to be hidden');
      const hidden = await probe.eval('return Date.now() < ' + (startedAt + 5000), label);
      const [signalledAt] = await waitFor(async () => {
        const s = await probe.eval('return window.__signals', label);
        return s.length > 0 && s;
      }, 'the end signal', 20000);
      delays.push({ delay: signalledAt - (startedAt + 5000), hiddenBeforeDue: hidden });
      assert.equal(await probe.eval('return document.getElementById("cd-display").textContent', label), '00:00');
      await probe.eval('await window.dasompanShell.currentWindow.show(); await window.dasompanShell.currentWindow.setFocus(); return 1', label);
      await waitFor(async () => !(await probe.window(label)).minimized, 'the timer to come back');
    }
    console.log('end signal delays (ms):', JSON.stringify(delays));
    for (const { delay, hiddenBeforeDue } of delays) {
      assert.ok(hiddenBeforeDue, 'the page was hidden before its countdown ended');
      assert.ok(delay >= -5 && delay < 1000, `signalled ${delay} ms after its due time`);
    }
  });
});
