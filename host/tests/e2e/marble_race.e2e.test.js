'use strict';

// The marble race in the shipped host: its document, its scripts and the
// physics engine the build packs into its folder come from the asset table,
// under the board's content policy, in a frame of the board as the draw
// dialog shows it.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { withBootedBoard, waitFor } = require('../../../test-support/host-probe');

test('the marble race runs in a frame of the board from the asset table and shows its winner', async () => {
  await withBootedBoard(async (probe) => {
    await probe.eval(`
      window.__violations = [];
      const frame = document.createElement('iframe');
      frame.id = 'marble-frame';
      frame.src = 'tools/marble-race/index.html';
      frame.style.cssText = 'position:fixed;left:0;top:0;width:900px;height:560px;border:0;z-index:99999';
      document.body.append(frame);
      return 1`);
    const inGame = (body) => probe.eval(`const w = document.getElementById('marble-frame').contentWindow; ${body}`);
    await waitFor(() => inGame('return !!(w.roulette && w.roulette.isReady && w.document.querySelectorAll("#sltMap option").length >= 4)'),
      'the game to start');
    await inGame(`w.document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
      const field = w.document.getElementById('in_names');
      field.value = '민수,지영,서준';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      w.document.getElementById('btnShuffle').click();
      w.document.getElementById('btnStart').click();
      return 1`);
    // Stepped faster than the animation frames would; the frames step it too.
    const winner = await inGame(`for (let i = 0; !w.roulette.result && i < 1000; i += 1) w.roulette.stepFrames(30);
      return w.document.getElementById('winner-name').textContent`);
    assert.ok(['민수', '지영', '서준'].includes(winner), winner);
    assert.equal(await inGame('return w.document.getElementById("race-winner").hidden'), false);

    const { requests } = await probe.request('decisions');
    const engine = requests.find((r) => r.address.endsWith('/tools/marble-race/planck.min.js'));
    assert.ok(engine && engine.served && engine.status === 200, 'the physics engine is served from the asset table');
    const loaded = await inGame('return w.performance.getEntriesByType("resource").map((e) => e.name)');
    assert.deepEqual(loaded.filter((address) => !address.startsWith('dasompan://board/')), [], 'nothing from elsewhere');
    assert.deepEqual(await probe.eval('return window.__violations'), []);
  });
});
