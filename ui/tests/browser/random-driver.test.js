// Long seeded runs of random teacher actions, with real pointer and key
// events (random-driver.js). On the example board, after every fifty actions
// the stored board must reload to the board on screen. In the draw dialog,
// on the page's clock, after every action the stored list must be the chips
// and every winner one drawn fairly from the list. The page must never
// throw. A failure names the seed and the actions that led to it, to be
// replayed as a test of its own.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard } = require('./harness');
const { runRandomDriver, runToolsDriver } = require('./random-driver');

const SEED = 20261217;
const ACTIONS = 300;
const CHECK_EVERY = 50;

test(`${ACTIONS} random actions from seed ${SEED} keep the stored board the board on screen`, async () => {
  const board = await openBoard({ host: new FakeHost() });
  await useBoard(board, async () => {
    await runRandomDriver(board, { seed: SEED, count: ACTIONS, checkEvery: CHECK_EVERY });
  });
});

const TOOL_ACTIONS = 160;

test(`${TOOL_ACTIONS} random actions in the draw dialog from seed ${SEED}: the list stored as shown, every winner drawn from the list`, async () => {
  const widgets = [{ id: 'drawtile', type: 'draw', x: 0, y: 0, w: 1, h: 1 }];
  const host = new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets, draw: { names: [] } }) });
  const board = await openBoard({ host, beforeLoad: (page) => page.clock.install() });
  await board.page.clock.pauseAt(await board.page.evaluate(() => Date.now() + 1000));
  await useBoard(board, async () => {
    const run = await runToolsDriver(board, { seed: SEED, count: TOOL_ACTIONS });
    // The run must have drawn for real: a run that never spun checks nothing.
    assert.ok(run.announced >= 3, `${run.announced} winners announced (${JSON.stringify(run.actions)})`);
  });
});
