// A long seeded run of random teacher actions on the example board, with real
// pointer and key events (random-driver.js): after every fifty actions the
// stored board must reload to the board on screen, and the page must never
// have thrown. A failure names the seed and the actions that led to it, to be
// replayed as a test of its own.
'use strict';

const { test } = require('node:test');
const { openBoard, FakeHost, useBoard } = require('./harness');
const { runRandomDriver } = require('./random-driver');

const SEED = 20261217;
const ACTIONS = 300;
const CHECK_EVERY = 50;

test(`${ACTIONS} random actions from seed ${SEED} keep the stored board the board on screen`, async () => {
  const board = await openBoard({ host: new FakeHost() });
  await useBoard(board, async () => {
    await runRandomDriver(board, { seed: SEED, count: ACTIONS, checkEvery: CHECK_EVERY });
  });
});
