// A board in headless Chromium for the in-page benchmarks: opened on a
// document, with the web font arrived, so every measurement uses the same
// face.
'use strict';

const { openBoard, FakeHost } = require('../../test-support/browser-board');
const { quantile, fixed } = require('./common');

// Runs `body(page)` on a board opened on `doc` and closes it whatever happens.
async function onBoard(doc, body) {
  const board = await openBoard({ host: new FakeHost({ file: JSON.stringify(doc) }) });
  try {
    await board.page.evaluate(() => document.fonts.ready.then(() => undefined));
    return await body(board.page);
  } finally {
    await board.close();
  }
}

const spread = (values, digits) => `p25–p75 ${fixed(quantile(values, 0.25), digits)}–${fixed(quantile(values, 0.75), digits)}`;

module.exports = { onBoard, spread };
