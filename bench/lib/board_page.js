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

// Twenty 3 × 1 banners, four to a row, with texts from a word to a sentence
// and one that is kept on two lines.
const BANNER_COUNT = 20;
function bannerBoard() {
  const texts = ['우리 반', '서로 돕는 우리 반', '오늘의 목표: 바른 자세로 앉기',
    '쉬는 시간에는 복도에서 걷기\n점심 뒤에는 양치하기', '가나다라마바사아자차카타파하'];
  const widgets = [];
  for (let i = 0; i < BANNER_COUNT; i += 1) {
    widgets.push({ id: 'b' + i, type: 'text', x: (i % 4) * 3, y: Math.floor(i / 4), w: 3, h: 1, text: texts[i % texts.length] });
  }
  return widgets;
}

module.exports = { bannerBoard, onBoard, spread };
