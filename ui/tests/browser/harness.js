// The browser tests' harness: the board in Debian's Chromium, with the host's
// page API and a fake host (test-support/browser-board.js), and what only the
// tests add to it.
'use strict';

const assert = require('node:assert/strict');
const browserBoard = require('../../../test-support/browser-board');

// Runs `body` with an open board, checks that the page threw nothing, and
// closes the board whatever happened.
async function useBoard(board, body) {
  try {
    await body(board);
    assert.deepEqual(board.pageErrors, [], 'the page threw');
  } finally {
    await board.close();
  }
}

module.exports = { ...browserBoard, useBoard };
