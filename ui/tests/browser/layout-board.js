// Boards for tests that start many layouts one after another and must know
// exactly what the board wrote: a host that hands every start the case's
// layout, and a marker write that proves every earlier write has arrived.
'use strict';

const assert = require('node:assert/strict');
const { openBoard, FakeHost, readStorage, useBoard } = require('./harness');

// The board saves while it unloads, and that write would replace the settings
// file the next case sets up before the reload reads it. This host hands every
// start the layout the case chose, and still records every write.
class LayoutHost extends FakeHost {
  constructor() {
    super();
    this.layout = '';
  }

  async command(name, args) {
    if (name === 'settings_load') return this.layout;
    return super.command(name, args);
  }
}

const rectOf = ({ x, y, w, h }) => ({ x, y, w, h });

async function withBoard(body) {
  const host = new LayoutHost();
  const board = await openBoard({ host });
  return useBoard(board, body);
}

// Runs checks of one table case so that a failure names the case.
async function withContext(name, checks) {
  try {
    return await checks();
  } catch (error) {
    error.message = `${name}: ${error.message}`;
    throw error;
  }
}

let probeCount = 0;

// Sends a write of the test's own through the page's settings channel and
// waits for it. Writes reach the host in the order the page sends them, so by
// then every write the board sent earlier is recorded. Returns those earlier
// writes and forgets them.
async function takeWrites(board) {
  probeCount += 1;
  const probe = `(probe ${probeCount})`;
  await board.page.evaluate((text) => window.settings.save(text), probe);
  const writes = board.host.saves.splice(0);
  assert.equal(writes[writes.length - 1], probe);
  return writes.slice(0, -1);
}

// Restarts the board on the given widgets and returns the document it loaded.
async function startWith(board, widgets) {
  board.host.layout = JSON.stringify({ widgets });
  await board.reload();
  const doc = await board.page.evaluate(() => JSON.parse(JSON.stringify(state)));
  assert.deepEqual(doc.widgets.map(rectOf), widgets.map(rectOf), 'the case layout loads as written');
  await takeWrites(board);
  return doc;
}

const storedDocument = async (page) => (await readStorage(page)).varnelo;

// Where the widget's element is drawn, against the underlay cells that the
// rectangle should cover.
async function assertDrawnAt(page, id, rect) {
  const { drawn, cells } = await page.evaluate(({ wid, r }) => {
    const box = (el) => {
      const b = el.getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
    };
    const all = document.querySelectorAll('#grid-underlay > *');
    const first = box(all[r.y * 12 + r.x]);
    const last = box(all[(r.y + r.h - 1) * 12 + r.x + r.w - 1]);
    const el = document.querySelector(`#grid-canvas [data-id="${wid}"]`);
    return { drawn: box(el), cells: { left: first.left, top: first.top, right: last.right, bottom: last.bottom } };
  }, { wid: id, r: rect });
  for (const side of ['left', 'top', 'right', 'bottom']) {
    assert.ok(Math.abs(drawn[side] - cells[side]) < 0.5, `${id} ${side} edge: drawn ${drawn[side]}, cells ${cells[side]}`);
  }
}

module.exports = { LayoutHost, assertDrawnAt, rectOf, withBoard, withContext, takeWrites, startWith, storedDocument };
