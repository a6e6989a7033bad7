// The example board of the very first start, as a document: that the board's
// own normalisation takes it as it stands, that every widget sits where the
// example places it, and that its lunch picture is what a pasted picture
// would be.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard, plain } from '../../test-support/board-modules.js';

// The same order as the page: the seed uses the symbol server's address.
async function loadSeed() {
  const board = await loadBoard({
    globals: { console: { log() {}, warn() {}, error() {} } },
  });
  return {
    seed: plain(board.run('DEFAULT_STATE')),
    normalized: plain(board.run('normalizeState(JSON.parse(JSON.stringify(DEFAULT_STATE)))')),
    run: board.run,
  };
}

// Widget numbers of the example board, cell by cell (0: a free cell).
const WIDGET_NUMBERS = {
  text1: 1, clock: 2, calendar: 3, meal: 4, w_n5wyyp83fi: 5, w_nlvioqf7a9: 6, w_aomd8fxa5w: 7,
  w_n48mhj63nv: 8, w_9ny83iacof: 9, w_rk0amurfe3: 10, w_21od6bc2q5: 11, w_8df4id24pm: 12, w_236kkyybr9: 13,
};
const EXPECTED_CELLS = [
  [3, 3, 3, 4, 4, 4, 4, 5, 5, 0, 1, 1],
  [3, 3, 3, 4, 4, 4, 4, 5, 5, 0, 0, 0],
  [3, 3, 3, 4, 4, 4, 4, 2, 2, 12, 11, 10],
  [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
  [6, 6, 9, 9, 8, 8, 0, 0, 0, 7, 7, 7],
  [6, 6, 9, 9, 8, 8, 0, 13, 13, 7, 7, 7],
  [6, 6, 9, 9, 8, 8, 0, 13, 13, 7, 7, 7],
  [6, 6, 9, 9, 8, 8, 0, 13, 13, 7, 7, 7],
];

// What each example widget is, in list order (the order gives the
// timetables their card colours).
const EXPECTED_WIDGETS = [
  ['text1', 'text'], ['clock', 'clock'], ['calendar', 'calendar'], ['meal', 'meal'],
  ['w_n5wyyp83fi', 'analogclock'], ['w_nlvioqf7a9', 'schedule'], ['w_aomd8fxa5w', 'memo'],
  ['w_n48mhj63nv', 'timetable'], ['w_9ny83iacof', 'timetable'], ['w_rk0amurfe3', 'draw'],
  ['w_21od6bc2q5', 'timer'], ['w_8df4id24pm', 'weblink'], ['w_236kkyybr9', 'memo'],
];

function cellsOf(widgets) {
  const cells = EXPECTED_CELLS.map((row) => row.map(() => 0));
  for (const w of widgets) {
    for (let y = w.y; y < w.y + w.h; y += 1) {
      for (let x = w.x; x < w.x + w.w; x += 1) {
        assert.equal(cells[y][x], 0, `cell (${x}, ${y}) is covered twice`);
        cells[y][x] = WIDGET_NUMBERS[w.id];
      }
    }
  }
  return cells;
}

test('the example board passes normalisation unchanged, every record in place and size', async () => {
  const { seed, normalized } = await loadSeed();
  assert.deepEqual(normalized, seed);
  assert.deepEqual(Object.keys(normalized).sort(), Object.keys(seed).sort());
  assert.deepEqual(seed.widgets.map((w) => [w.id, w.type]), EXPECTED_WIDGETS);
  assert.deepEqual(cellsOf(normalized.widgets), EXPECTED_CELLS);
});

test('the example document holds the members of a backup file, in their order', async () => {
  const { seed } = await loadSeed();
  assert.deepEqual(Object.keys(seed), [
    'school', 'theme', 'colors', 'widgets', 'mealSymbols', 'customMealSymbols', 'events', 'eventStyles', 'draw',
  ]);
  assert.equal(seed.theme, 'charcoal');
  assert.deepEqual(seed.colors, { bg: '#23272a', frame: '#433b37' });
  assert.deepEqual(Object.keys(seed.school), ['atptCode', 'schulCode', 'name', 'sido']);
  assert.ok(seed.school.schulCode, 'the preset school has a school code');
  assert.deepEqual(seed.customMealSymbols, []);
  assert.deepEqual(seed.draw, { names: [] });
  assert.deepEqual(seed.events, { 20260824: '2시 민방위', 20260827: '체육 한마당' });
  assert.deepEqual(seed.eventStyles, {
    20260824: { scale: 0.7, color: '#000000' },
    20260826: { scale: 0.85 },
    20260827: { scale: 0.7, color: '#185ca0' },
  });
});

test('the example widgets carry their own texts', async () => {
  const { seed } = await loadSeed();
  const byId = Object.fromEntries(seed.widgets.map((w) => [w.id, w]));
  const subjects = (list) => Object.fromEntries(['월', '화', '수', '목', '금'].map((day) => [day, list]));
  const periods = ['1교시', '2교시', '3교시', '4교시', '5교시', '6교시', '7교시'];
  const cases = [
    ['text1', { text: '⚙️에서  학교를 \n먼저 설정하세요', color: '#ffffff', align: 'center' }],
    ['w_aomd8fxa5w', { title: '알림장', text: '- 주말 동안 설거지 하기\n- 반팔 티셔츠 입고 오기', textHtml: '' }],
    ['w_n48mhj63nv', {
      name: '영희', periodNames: periods, schedules: subjects(['체육', '체육', '한문', '체육', '국어', '수학', '진로']),
    }],
    ['w_9ny83iacof', {
      name: '철수', periodNames: periods, schedules: subjects(['사회', '역사', '한문', '체육', '국어', '수학', '진로']),
    }],
  ];
  for (const [id, members] of cases) {
    const { id: _id, type: _type, x: _x, y: _y, w: _w, h: _h, ...own } = byId[id];
    assert.deepEqual(own, members, id);
  }
  const link = byId.w_8df4id24pm;
  assert.match(link.url, /^https:\/\/[^\s"'<>]+$/);
  assert.ok(link.name.trim(), 'the web link has a label');
  const picture = byId.w_236kkyybr9;
  assert.equal(picture.title, '맛있게 드세요');
  assert.equal(picture.text, '');
});

test('the tray entry of a board without a school is mapped to the salmon symbol of the catalogue', async () => {
  const { seed, run } = await loadSeed();
  const salmon = run("KAAC_CATALOG.filter(([label]) => label === '연어').map(([, path]) => KAAC_BASE + path)");
  assert.deepEqual(seed.mealSymbols, { '학교를 설정해 주세요': salmon[0] });
  assert.equal(salmon[0], 'http://220.69.171.28:8080/Symbol/Symbol/n2_eum_sig_/n5_hae_san_mul_go_gi_/yeon_eo_001_.png');
});

// Width and height from the frame header of a JPEG file.
function jpegSize(bytes) {
  assert.equal(bytes.readUInt16BE(0), 0xffd8, 'starts as a JPEG file');
  let at = 2;
  while (at + 9 < bytes.length) {
    assert.equal(bytes[at], 0xff, `a marker at byte ${at}`);
    const marker = bytes[at + 1];
    const isFrame = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
    if (isFrame) return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  throw new Error('no frame header');
}

test('the lunch memo holds one picture: a JPEG data URL of at most 800 px a side', async () => {
  const { seed, run } = await loadSeed();
  const { textHtml } = seed.widgets.find((w) => w.id === 'w_236kkyybr9');
  const match = /^<img src="data:image\/jpeg;base64,([A-Za-z0-9+/]+={0,2})" class="memo-inline-img" style="width: 100%">$/
    .exec(textHtml);
  assert.ok(match, 'one img element with only its source, class and width: ' + textHtml.slice(0, 80));
  const { width, height } = jpegSize(Buffer.from(match[1], 'base64'));
  const limit = run('MEMO_IMAGE_MAX_PX');
  assert.ok(width > 0 && height > 0, `${width} × ${height}`);
  assert.ok(Math.max(width, height) <= limit, `${width} × ${height} is at most ${limit} px a side`);
});
