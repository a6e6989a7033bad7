'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Probe, makeHome, withBoard, runHost, waitFor } = require('../../../test-support/host-probe');

const CORK = { bg: '#e6d5b8', frame: '#6d4c41', accent: '#6d4c41', accentFg: '#fff' };

const timers = async (probe) => (await probe.windows()).filter((w) => w.label.startsWith('timer_'));

test('a timer window opens hidden, on top and centred on the board, then shows', async () => {
  await withBoard(async (probe) => {
    const board = await probe.eval(`const w = window.dasompanShell.currentWindow;
      const [p, s, k] = await Promise.all([w.outerPosition(), w.outerSize(), w.scaleFactor()]);
      return { x: p.x / k, y: p.y / k, width: s.width / k, height: s.height / k }`);
    await probe.eval(`await window.tool.open('timer', ${JSON.stringify(CORK)}); return 1`);
    const [timer] = await waitFor(async () => { const t = await timers(probe); return t.length === 1 && t; }, 'the timer window');
    assert.match(timer.label, /^timer_[0-9a-z]+_1$/);
    assert.deepEqual((await probe.request('decisions')).created, [{ label: timer.label, visible: false }], 'created hidden');
    assert.equal(timer.keepAbove, true);
    assert.equal(timer.decorated, false);
    assert.equal(timer.title, '타이머');
    assert.equal(timer.uri,
      'dasompan://board/tools/timer.html?bg=%23e6d5b8&frame=%236d4c41&accent=%236d4c41&accentFg=%23fff');
    assert.deepEqual([timer.width, timer.height], [620, 520]);
    assert.equal(timer.background, '#6d4c41', 'the theme\'s frame colour fills the window before it paints');

    await waitFor(async () => (await probe.window(timer.label)).visible, 'the timer to become visible');
    // Shown is not yet placed: the window manager moves the mapped window in
    // its own time, so the test waits for the centre and reports where the
    // window stayed if it never gets there.
    const centre = [Math.round(board.x + (board.width - 620) / 2), Math.round(board.y + (board.height - 520) / 2)];
    let seen;
    await waitFor(async () => {
      seen = await probe.window(timer.label);
      return seen.x === centre[0] && seen.y === centre[1];
    }, `the timer centred at ${centre}`).catch((error) => {
      assert.deepEqual([seen.x, seen.y], centre, 'the timer is centred on the board');
      throw error;
    });
  });
});

test('theme events reach open timer windows, and the timer can read its own window', async () => {
  await withBoard(async (probe) => {
    await probe.eval(`await window.tool.open('timer', ${JSON.stringify(CORK)}); return 1`);
    const [timer] = await waitFor(async () => { const t = await timers(probe); return t.length === 1 && t; }, 'the timer window');
    await probe.ready(timer.label);
    await probe.eval('window.__themes = []; await window.dasompanShell.events.listen("tool:theme", (e) => window.__themes.push(e.payload)); return 1',
      timer.label);
    await probe.eval('window.tool.setTheme({ bg: "#fce4ec", frame: "#ad1457" }); return 1');
    const themes = await waitFor(async () => { const t = await probe.eval('return window.__themes', timer.label); return t.length && t; },
      'the theme event');
    assert.deepEqual(themes, [{ bg: '#fce4ec', frame: '#ad1457' }]);
    assert.equal(await probe.eval('return window.dasompanShell.currentWindow.label', timer.label), timer.label);
  });
});

test('closing the board leaves the process running until the last timer closes', async () => {
  const home = makeHome();
  const probe = new Probe(home);
  try {
    await probe.ready();
    await probe.eval(`await window.tool.open('timer', {}); return 1`);
    const [timer] = await waitFor(async () => { const t = await timers(probe); return t.length === 1 && t; }, 'the timer window');
    await probe.eval('await window.win.close(); return 1').catch(() => {});
    await waitFor(async () => !(await probe.window('main')), 'the board to close');
    // A host that quit with its board would have done so before it could
    // carry a script to the timer's page and its answer back.
    assert.equal(await probe.eval('return 1', timer.label), 1, 'the process still runs');
    assert.equal(probe.child.exitCode, null, 'the process still runs');
    assert.deepEqual((await probe.windows()).map((w) => w.label), [timer.label]);
    await probe.request('close', { label: timer.label });
    assert.deepEqual(await probe.exited, { code: 0, signal: null });
  } finally {
    await probe.stop();
    home.remove();
  }
});

test('a second start brings a minimised board back and leaves a maximised one maximised', async () => {
  await withBoard(async (probe, home) => {
    await probe.request('minimize', { label: 'main' });
    await waitFor(async () => (await probe.window('main')).minimized, 'the board to minimise');
    assert.equal((await runHost(home)).code, 0);
    await waitFor(async () => !(await probe.window('main')).minimized, 'the board to come back');

    await probe.eval('await window.win.toggleMaximize(); return 1');
    await waitFor(async () => (await probe.window('main')).maximized, 'the board to maximise');
    // A timer takes the focus, so that the second start's raising of the
    // board shows as the board getting it back; only after that is the
    // board's state the one the second start left.
    await probe.eval("await window.tool.open('timer', {}); return 1");
    const timer = await waitFor(async () => { const t = (await timers(probe))[0]; return t && t.active && t; }, 'the timer to get the focus');
    assert.equal((await runHost(home)).code, 0);
    await waitFor(async () => (await probe.window('main')).active, 'the board to be raised');
    const board = await probe.window('main');
    assert.equal(board.maximized, true);
    assert.deepEqual((await probe.windows()).map((w) => w.label).sort(), ['main', timer.label].sort(), 'no second board');
  });
});

test('maximise changes are reported to the board', async () => {
  await withBoard(async (probe) => {
    await probe.eval('window.__states = []; window.win.onMaximizeChange((m) => window.__states.push(m)); return 1');
    await waitFor(async () => (await probe.eval('return window.__states')).length === 1, 'the first report');
    await probe.eval('await window.win.toggleMaximize(); return 1');
    const states = await waitFor(async () => { const s = await probe.eval('return window.__states'); return s.includes(true) && s; },
      'a report of the maximised state');
    assert.equal(states[0], false);
    assert.equal(states.at(-1), true);
  });
});
