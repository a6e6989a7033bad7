// The draw in the real host window, by the real pointer and keyboard: the
// tile opens the dialog, typed names become chips, the spin button and a
// throw by hand each end with the winner's pill, and the list is in
// settings.json once the board has closed.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const { Probe, makeHome, waitFor, sleep, within } = require('../../../test-support/host-probe');

const xdotool = (...args) => execFileSync('xdotool', args.map(String));

const TILE = { id: 'draw1', type: 'draw', x: 0, y: 0, w: 1, h: 1 };

// The screen point of an element's centre, or of a point of it given as
// fractions of its width and height.
async function screenPoint(probe, selector, fx = 0.5, fy = 0.5) {
  const board = await probe.window('main');
  const point = await probe.eval(`const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: box.left + box.width * ${fx}, y: box.top + box.height * ${fy} }`);
  return { x: Math.round(board.x + point.x), y: Math.round(board.y + point.y) };
}

async function click(probe, selector) {
  const { x, y } = await screenPoint(probe, selector);
  xdotool('mousemove', x, y);
  await sleep(50);
  xdotool('click', 1);
}

const pill = (probe) => probe.eval(`const b = document.querySelector('#roulette-result .draw-pill b');
  return b ? b.textContent : null`);

// The name on the slice under the pointer, by the wheel's own slices.
const underPointer = (probe) => probe.eval(`const wheelModule = await import('./js/tools/wheel.js');
  const wheel = rouletteWheelInstance;
  return wheel.names[wheelModule.indexAtPointer(wheel.getItemAngles(), 0)]`);

test('the draw in the host: names typed, a button spin and a throw announce the slice under the pointer, the list is kept', async () => {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ widgets: [TILE] }));
  const probe = new Probe(home);
  try {
    await probe.booted();
    await waitFor(async () => (await probe.window('main')).active, 'the board to have the keyboard');
    await click(probe, '[data-icon-open="draw"]');
    await waitFor(() => probe.eval('return document.getElementById("draw-modal").classList.contains("is-open")'), 'the dialog');
    await click(probe, '[data-draw-tab="roulette"]');
    await click(probe, '#draw-name-input');
    xdotool('type', '--delay', 20, '1. Mina, 2. Joon, Somi/Hana');
    xdotool('key', 'Return');
    await waitFor(() => probe.eval('return drawNames().length === 4'), 'the typed names');
    assert.deepEqual(await probe.eval('return [...document.querySelectorAll("#draw-chips .draw-chip-name")].map((el) => el.textContent)'),
      ['Mina', 'Joon', 'Somi', 'Hana']);
    await waitFor(() => probe.eval('return rouletteWheelInstance && rouletteWheelInstance.names.length === 4'), 'the wheel of four');

    await click(probe, '#roulette-spin');
    await waitFor(() => probe.eval('return drawBusy'), 'the spin to start');
    await waitFor(async () => (await pill(probe)) !== null, 'the button spin\'s winner', 20000);
    assert.equal(await pill(probe), await underPointer(probe));

    // A throw: grab the wheel above its centre and swing the hand clockwise
    // by a quarter turn; every new pill from here on is counted.
    await probe.eval(`window.__pills = 0;
      new MutationObserver(() => { if (document.querySelector('#roulette-result .draw-pill')) window.__pills += 1; })
        .observe(document.getElementById('roulette-result'), { childList: true });
      return 1`);
    const before = await probe.eval('return rouletteWheelInstance.rotation');
    const from = await screenPoint(probe, '#roulette-wheel-box canvas', 0.5, 0.25);
    const to = await screenPoint(probe, '#roulette-wheel-box canvas', 0.75, 0.5);
    xdotool('mousemove', from.x, from.y);
    await sleep(50);
    xdotool('mousedown', 1);
    // The swing and the release in one command: no process start between
    // them, so the release is well inside the 250 ms that set the speed.
    const swing = [];
    for (let i = 1; i <= 6; i += 1) {
      swing.push('mousemove', Math.round(from.x + ((to.x - from.x) * i) / 6), Math.round(from.y + ((to.y - from.y) * i) / 6), 'sleep', 0.01);
    }
    xdotool(...swing, 'mouseup', 1);
    await waitFor(() => probe.eval('return window.__pills > 0'), 'the thrown wheel\'s winner', 20000);
    const after = await probe.eval('return rouletteWheelInstance.rotation');
    assert.ok(after - before > 120, `the wheel followed the hand and spun on: ${before}° to ${after}°`);
    assert.equal(await probe.eval('return window.__pills'), 1);
    assert.equal(await pill(probe), await underPointer(probe));

    xdotool('key', 'alt+F4');
    const exit = await within(probe.exited, 15000, 'still running');
    assert.deepEqual(exit, { code: 0, signal: null });
    assert.deepEqual(JSON.parse(fs.readFileSync(home.settingsFile, 'utf8')).draw.names, ['Mina', 'Joon', 'Somi', 'Hana']);
  } finally {
    await probe.stop();
    home.remove();
  }
});
