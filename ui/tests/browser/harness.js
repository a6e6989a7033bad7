// The browser tests' harness: the board in Debian's Chromium, with the host's
// page API and a fake host (test-support/browser-board.js), and what only the
// tests add to it.
'use strict';

const { after } = require('node:test');
const assert = require('node:assert/strict');
const browserBoard = require('../../../test-support/browser-board');

// One browser serves every test of the file (each test in a context of its
// own); it goes with the file's last test.
after(browserBoard.closeBrowsers);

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
