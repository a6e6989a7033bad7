// The marble race in headless Chromium: the cost of one frame (a fixed
// physics step and the drawing, the canvas flushed) with 30 and with 100
// marbles, beside the physics step alone measured in the same frames, and
// the game's script memory after each of 20 races in a row. A fixed piece of
// work (filling the canvas and a fixed loop of arithmetic) is timed after
// every frame as the reference: on a busy machine its p95 grows as the
// frames' does, and the ratio of the two stays telling.
'use strict';

const { openDocument } = require('../test-support/browser-board');
const { median, quantile, fixed } = require('./lib/common');

const GAME = '/tools/marble-race/index.html';
const FRAME_MS = 1000 / 60;

function names(count) {
  return Array.from({ length: count }, (_, i) => `학생${i + 1}`);
}

// Runs in the page: hands over the names, starts the race and runs it to its
// winner one frame at a time, timing the step and the drawing apart.
function measureRace(list) {
  const game = window.roulette;
  const field = document.getElementById('in_names');
  field.value = list.join(',');
  field.dispatchEvent(new Event('input', { bubbles: true }));
  document.getElementById('btnShuffle').click();
  game.start();
  const step = [];
  const frame = [];
  const reference = [];
  const g = game.canvas.getContext('2d');
  let sink = 0;
  while (!game.result && step.length < 20000) {
    const t0 = performance.now();
    game.stepFrames(1);
    const t1 = performance.now();
    game.draw();
    g.getImageData(0, 0, 1, 1);  // the drawing is done, not only queued
    const t2 = performance.now();
    g.fillStyle = '#0b0e17';
    g.fillRect(0, 0, game.canvas.width, game.canvas.height);
    for (let i = 0; i < 100000; i += 1) sink += Math.sqrt(i);
    g.getImageData(0, 0, 1, 1);
    reference.push(performance.now() - t2);
    step.push(t1 - t0);
    frame.push(t2 - t0);
  }
  return { step, frame, reference, sink, marbles: game.race.marbles.length, frames: game.race.frame };
}

function raceThrough(list) {
  const game = window.roulette;
  const field = document.getElementById('in_names');
  field.value = list.join(',');
  field.dispatchEvent(new Event('input', { bubbles: true }));
  document.getElementById('btnShuffle').click();
  game.start();
  // Drawn every few steps: enough to use every sprite and label the race needs.
  for (let step = 0; game.phase === 'racing' || game.phase === 'afterglow'; step += 1) {
    game.stepFrames(1);
    if (step % 8 === 0) game.draw();
  }
  window.gc();
  return performance.memory.usedJSHeapSize;
}

async function run({ races = 20, log = console.log } = {}) {
  const game = await openDocument(GAME, {
    viewport: { width: 1280, height: 720 },
    args: ['--js-flags=--expose-gc', '--enable-precise-memory-info'],
  });
  try {
    const { page } = game;
    await page.waitForFunction(() => window.roulette && window.roulette.isReady && document.querySelectorAll('#sltMap option').length > 0);
    await page.evaluate(() => document.fonts.ready);
    const figures = {};
    for (const count of [30, 100]) {
      await page.evaluate(measureRace, names(count));  // warm-up
      const result = await page.evaluate(measureRace, names(count));
      const p95 = quantile(result.frame, 0.95);
      figures[count] = p95;
      log(`${result.marbles} marbles, course 1, ${result.frames} frames to the winner:`);
      log(`  step + drawing per frame  median ${fixed(median(result.frame), 2)} ms  p95 ${fixed(p95, 2)} ms  ` +
          `(${fixed(p95 / FRAME_MS * 100, 0)} % of a 60 Hz frame)`);
      log(`  physics step alone        median ${fixed(median(result.step), 2)} ms  p95 ${fixed(quantile(result.step, 0.95), 2)} ms`);
      const referenceP95 = quantile(result.reference, 0.95);
      log(`  reference (fixed work)    median ${fixed(median(result.reference), 2)} ms  p95 ${fixed(referenceP95, 2)} ms` +
          `  (p95/median ${fixed(referenceP95 / median(result.reference), 1)}: how busy the machine was)`);
      log(`  ratio frame p95 / reference p95: ${fixed(p95 / referenceP95, 2)}`);
    }
    log(`  ratio p95 100/30 marbles: ${fixed(figures[100] / figures[30], 2)}×`);
    const heap = [];
    for (let i = 0; i < races; i += 1) heap.push(await page.evaluate(raceThrough, names(100)));
    const mb = (bytes) => fixed(bytes / 1048576, 2);
    log(`script heap after each of ${races} races of 100 marbles (after gc): first ${mb(heap[0])} MB, ` +
        `last ${mb(heap[heap.length - 1])} MB, least ${mb(Math.min(...heap))} MB, most ${mb(Math.max(...heap))} MB`);
    if (game.pageErrors.length > 0) throw new Error('the game threw: ' + game.pageErrors.join('; '));
    return figures;
  } finally {
    await game.close();
  }
}

module.exports = { run };

if (require.main === module) run().catch((error) => { console.error(error); process.exitCode = 1; });
