// The board's own hot paths in headless Chromium: saveState with a 5 MiB
// document (pictures as data URLs) beside JSON.stringify alone of the same
// document, and redrawing a full board, the first-run example board and the
// default layout: the whole board anew beside what an add, a delete and a
// redraw without changes cost, measured in the page in interleaved rounds.
'use strict';

const { openBoard, FakeHost } = require('../test-support/browser-board');
const { median, quantile, fixed, pad } = require('./lib/common');

// 5 MB: near the most local storage takes (it counts two bytes per character).
const DOCUMENT_BYTES = 5 * 1000 * 1000;
const FRAME_MS = 1000 / 60;

// Runs in the page: a board whose memos carry pictures until the document is
// `bytes` long, then `rounds` interleaved saves and plain serialisations.
function measureSaves({ bytes, rounds }) {
  const picture = (length) => 'data:image/jpeg;base64,' + 'QUJD'.repeat(Math.ceil(length / 4)).slice(0, length);
  state.widgets = state.widgets.filter((w) => w.type !== 'memo');
  for (let i = 0; i < 4; i += 1) {
    state.widgets.push({ id: 'm' + i, type: 'memo', x: 3 * i, y: 5, w: 3, h: 3, title: '사진 메모', text: '',
      textHtml: '' });
  }
  const base = JSON.stringify(state).length;
  const share = Math.floor((bytes - base) / 4) - 64;
  state.widgets.filter((w) => w.type === 'memo').forEach((memo) => {
    memo.textHtml = `<img class="memo-inline-img" src="${picture(share)}">`;
  });
  const size = JSON.stringify(state).length;
  const save = [];
  const stringify = [];
  for (let round = 0; round < rounds + 2; round += 1) {
    const sides = [
      () => { const t = performance.now(); if (!saveState()) throw new Error('saveState refused'); return performance.now() - t; },
      () => { const t = performance.now(); JSON.stringify(state); return performance.now() - t; },
    ];
    const order = round % 2 ? [1, 0] : [0, 1];
    const times = order.map((index) => sides[index]());
    if (round < 2) continue;  // warm-up
    save.push(times[order.indexOf(0)]);
    stringify.push(times[order.indexOf(1)]);
  }
  return { size, save, stringify };
}

// Runs in the page: in interleaved rounds, a full rebuild of the board
// (rebuildGrid, what a start, an import or a new theme does) beside what an
// add and a delete redraw (buildGrid after the list changed by one widget)
// and a redraw with nothing changed. Layout is part of what each costs the
// teacher.
function measureRebuilds({ widgets, rounds }) {
  state.widgets = widgets;
  const canvas = document.getElementById('grid-canvas');
  const timed = (step) => {
    const t = performance.now();
    step();
    canvas.getBoundingClientRect();
    return performance.now() - t;
  };
  // The widget taken away and put back: the last one, so that it has a place.
  const last = widgets[widgets.length - 1];
  const sides = {
    full: () => timed(() => rebuildGrid()),
    remove: () => timed(() => {
      state.widgets = state.widgets.filter((w) => w !== last);
      buildGrid();
    }),
    add: () => timed(() => {
      state.widgets = [...state.widgets, last];
      buildGrid();
    }),
    same: () => timed(() => buildGrid()),
  };
  const times = { full: [], remove: [], add: [], same: [] };
  rebuildGrid();
  for (let round = 0; round < rounds + 3; round += 1) {
    // remove must come before add; the full rebuild and the unchanged
    // redraw take turns around them.
    const order = round % 2 ? ['full', 'remove', 'add', 'same'] : ['same', 'remove', 'add', 'full'];
    const result = {};
    for (const name of order) result[name] = sides[name]();
    if (round < 3) continue;  // warm-up
    for (const name of order) times[name].push(result[name]);
  }
  return { count: document.querySelectorAll('#grid-canvas .gw').length, times };
}

function fullBoard() {
  const types = ['draw', 'timer', 'weblink'];
  const widgets = [];
  for (let y = 0; y < 8; y += 1) {
    for (let x = 0; x < 12; x += 1) {
      const type = types[(x + y) % 3];
      widgets.push({ id: `w${x}_${y}`, type, x, y, w: 1, h: 1, ...(type === 'weblink' ? { url: '', name: '링크' } : {}) });
    }
  }
  return widgets;
}

async function run({ saveRounds = 20, buildRounds = 30, log = console.log } = {}) {
  const host = new FakeHost();
  const board = await openBoard({ host });
  try {
    const { page } = board;
    // The fake host answers every write at once; the page-side cost is what is measured.
    const saves = await page.evaluate(measureSaves, { bytes: DOCUMENT_BYTES, rounds: saveRounds });
    const spread = (values) => `${fixed(quantile(values, 0.25), 2)}–${fixed(quantile(values, 0.75), 2)}`;
    const saveMedian = median(saves.save);
    const stringifyMedian = median(saves.stringify);
    log(`saveState, document of ${saves.size} characters (${fixed(saves.size / 1e6, 2)} M), ${saveRounds} interleaved rounds`);
    log(`  saveState (serialise + local storage + host call)  median ${pad(fixed(saveMedian, 2), 7)} ms  (p25–p75 ${spread(saves.save)} ms)`);
    log(`  JSON.stringify alone                               median ${pad(fixed(stringifyMedian, 2), 7)} ms  (p25–p75 ${spread(saves.stringify)} ms)`);
    log(`  ratio saveState/stringify: ${fixed(saveMedian / stringifyMedian, 2)}×`);

    const defaults = await page.evaluate(() => defaultLayout());
    const firstRun = await page.evaluate(() => normalizeState(JSON.parse(JSON.stringify(DEFAULT_STATE))).widgets);
    const boards = [['full board (96 × 1×1 tiles)', fullBoard()], ['first-run example board', firstRun], ['default layout', defaults]];
    for (const [name, widgets] of boards) {
      const result = await page.evaluate(measureRebuilds, { widgets, rounds: buildRounds });
      const full = median(result.times.full);
      log(`  ${name}: ${result.count} widgets, ${buildRounds} interleaved rounds`);
      log(`    rebuildGrid (start, import, theme)        median ${pad(fixed(full, 2), 7)} ms  ` +
          `(p25–p75 ${spread(result.times.full)} ms; ${fixed(full / FRAME_MS * 100, 0)} % of a 60 Hz frame)`);
      for (const [side, label] of [['add', 'buildGrid after an add'], ['remove', 'buildGrid after a delete'],
        ['same', 'buildGrid, nothing changed']]) {
        const m = median(result.times[side]);
        log(`    ${label.padEnd(42)}median ${pad(fixed(m, 2), 7)} ms  (p25–p75 ${spread(result.times[side])} ms; ` +
            `${fixed(m / FRAME_MS * 100, 0)} % of a frame; ${fixed(full / m, 1)}× faster than the full rebuild)`);
      }
    }
    return { saveMedian, stringifyMedian };
  } finally {
    await board.close();
  }
}

module.exports = { run };
