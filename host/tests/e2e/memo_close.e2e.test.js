// Typing into a memo and the board going away with the memo still open, no
// click elsewhere first: closed by the window manager (Alt+F4), the process
// told to end by a logout or a shutdown (the signals, the desktop session's
// end), or the page crashing. The typed text is in settings.json afterwards.
// The page gets no focus-out in any of these, only the close or nothing.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { Probe, makeHome, waitFor, within, movePointer, pageProcesses } = require('../../../test-support/host-probe');

// Real pointer and keyboard, through the X server.
const xdotool = (...args) => execFileSync('xdotool', args.map(String));

const MEMO = { id: 'memo', type: 'memo', x: 4, y: 2, w: 4, h: 4, title: '알림장', text: '준비물:' };
const BODY = '[data-memo-text-id="memo"]';
const TYPED = ' crayons, glue';
const EXPECTED = '준비물: crayons, glue';

// The end of the memo's text, in screen coordinates: a click there puts the
// caret after the last character.
async function endOfBody(probe) {
  const board = await probe.window('main');
  const point = await probe.eval(`const body = document.querySelector(${JSON.stringify(BODY)});
    const range = document.createRange();
    range.selectNodeContents(body);
    const rects = range.getClientRects();
    const last = rects[rects.length - 1];
    return { x: last.right - 2, y: last.top + last.height / 2 }`);
  return { x: Math.round(board.x + point.x), y: Math.round(board.y + point.y) };
}

function savedMemo(home) {
  return JSON.parse(fs.readFileSync(home.settingsFile, 'utf8')).widgets.find((w) => w.id === 'memo');
}

// Starts the board on the memo, clicks to the end of its text and types
// there with the real keyboard, leaving the memo open and focused. With
// `composing`, the page is first told that an input method's composition
// began, as a Korean syllable still being put together would tell it: the
// typing store then holds back, and only the end itself can store the text.
async function startTyping({ composing }) {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ widgets: [MEMO] }));
  const probe = new Probe(home);
  await probe.booted();
  await waitFor(async () => (await probe.window('main')).active, 'the board to have the keyboard');
  const { x, y } = await endOfBody(probe);
  await movePointer(probe, x, y);
  xdotool('click', 1);
  await waitFor(() => probe.eval(`const body = document.querySelector(${JSON.stringify(BODY)});
    return body.isContentEditable && document.activeElement === body`), 'the memo body to be in editing');
  await probe.eval(`const body = document.querySelector(${JSON.stringify(BODY)});
    body.addEventListener('input', () => { window.__lastKeyAt = performance.now(); });
    if (${composing}) body.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
    return 1`);
  xdotool('type', '--delay', 30, TYPED);
  await waitFor(() => probe.eval(`return document.querySelector(${JSON.stringify(BODY)}).innerText === ${JSON.stringify(EXPECTED)}`),
    'the typed text in the memo');
  return { home, probe };
}

// Every way the board ends without the teacher's title bar close button.
const ENDS = [
  { way: 'Alt+F4', end: () => xdotool('key', 'alt+F4') },
  { way: 'SIGTERM, as a logout or a shutdown sends', end: (probe) => probe.child.kill('SIGTERM') },
  { way: 'SIGINT, as Ctrl+C in a terminal sends', end: (probe) => probe.child.kill('SIGINT') },
  { way: 'SIGHUP, as a closing terminal sends', end: (probe) => probe.child.kill('SIGHUP') },
  {
    way: 'the end of the desktop session',
    async end(probe, home) {
      // The session manager asks first and waits: the board stores while it
      // goes on running, the memo open, in case the logout is cancelled.
      await probe.request('session', { step: 'query-end' });
      await waitFor(() => savedMemo(home).text === EXPECTED, 'the text stored at the session manager\'s query');
      assert.deepEqual((await probe.windows()).map((w) => w.label), ['main'], 'the board stays while the session goes on');
      // Then GTK stops the event loop, no window closed.
      await probe.request('session', { step: 'end' });
    },
  },
  {
    way: 'the session manager stopping the board without asking first',
    end: (probe) => probe.request('session', { step: 'end' }),
  },
];

for (const { way, end } of ENDS) {
  test(`text typed into a memo and left open is in settings.json after ${way}`, async () => {
    const { home, probe } = await startTyping({ composing: true });
    try {
      assert.equal(savedMemo(home).text, '준비물:', 'nothing was written before the end');
      await end(probe, home);
      const exit = await within(probe.exited, 15000, 'still running');
      assert.deepEqual(exit, { code: 0, signal: null }, 'the process ended by itself');
      const memo = savedMemo(home);
      assert.equal(memo.text, EXPECTED);
      assert.equal(memo.textHtml, '');
    } finally {
      await probe.stop();
      home.remove();
    }
  });
}

test('a page that hangs does not keep a signal from ending the process', async () => {
  const { home, probe } = await startTyping({ composing: true });
  const pages = pageProcesses(probe.child.pid);
  try {
    // Asked to store, the page does (the board's own handler comes first),
    // then its one thread is busy for good and it never answers.
    await probe.eval("window.addEventListener('pagehide', () => { for (;;) {} }); return 1");
    probe.child.kill('SIGTERM');
    const exit = await within(probe.exited, 15000, 'still running');
    assert.deepEqual(exit, { code: 0, signal: null }, 'the process ended by itself, after its grace period');
    assert.equal(savedMemo(home).text, EXPECTED, 'what the page sent before it hung is written');
  } finally {
    await probe.stop();
    // A page process busy for good is no one's to keep.
    for (const pid of pages) {
      try {
        if (fs.readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) process.kill(pid, 'SIGKILL');
      } catch (_) { /* gone with the host */ }
    }
    home.remove();
  }
});

test('a crash of the page 1.5 s after the last key loses nothing of the text typed', async () => {
  const { home, probe } = await startTyping({ composing: false });
  try {
    await waitFor(() => probe.eval('return performance.now() - window.__lastKeyAt >= 1500'), '1.5 s after the last key');
    const pages = pageProcesses(probe.child.pid);
    assert.ok(pages.length > 0, 'the board has a page process');
    for (const pid of pages) process.kill(pid, 'SIGKILL');
    await waitFor(async () => (await probe.request('decisions')).crashes.length === 1, 'the host to see the crash');
    await probe.booted();
    assert.equal(await probe.eval(`return document.querySelector(${JSON.stringify(BODY)}).textContent`), EXPECTED,
      'the board loaded again shows the text');
    assert.equal(savedMemo(home).text, EXPECTED);
  } finally {
    await probe.stop();
    home.remove();
  }
});
