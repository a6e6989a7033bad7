// Typing into a memo and closing the board by the window manager (Alt+F4),
// with no click elsewhere first: the typed text is in settings.json once the
// process has ended. The page gets no focus-out here, only the close.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { Probe, makeHome, waitFor, within, movePointer } = require('../../../test-support/host-probe');

// Real pointer and keyboard, through the X server.
const xdotool = (...args) => execFileSync('xdotool', args.map(String));

const MEMO = { id: 'memo', type: 'memo', x: 4, y: 2, w: 4, h: 4, title: '알림장', text: '준비물:' };
const BODY = '[data-memo-text-id="memo"]';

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

test('text typed into a memo is in settings.json after Alt+F4 closes the board', async () => {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ widgets: [MEMO] }));
  const probe = new Probe(home);
  try {
    await probe.booted();
    await waitFor(async () => (await probe.window('main')).active, 'the board to have the keyboard');
    const { x, y } = await endOfBody(probe);
    await movePointer(probe, x, y);
    xdotool('click', 1);
    await waitFor(() => probe.eval(`const body = document.querySelector(${JSON.stringify(BODY)});
      return body.isContentEditable && document.activeElement === body`), 'the memo body to be in editing');
    xdotool('type', '--delay', 30, ' crayons, glue');
    await waitFor(() => probe.eval(`return document.querySelector(${JSON.stringify(BODY)}).innerText.endsWith('glue')`),
      'the typed text in the memo');
    assert.equal(JSON.parse(fs.readFileSync(home.settingsFile, 'utf8')).widgets[0].text, '준비물:',
      'nothing was written before the close');

    xdotool('key', 'alt+F4');
    const exit = await within(probe.exited, 15000, 'still running');
    assert.deepEqual(exit, { code: 0, signal: null }, 'the board window closed and the process ended');
    const saved = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
    const memo = saved.widgets.find((w) => w.id === 'memo');
    assert.equal(memo.text, '준비물: crayons, glue');
    assert.equal(memo.textHtml, '');
  } finally {
    await probe.stop();
    home.remove();
  }
});
