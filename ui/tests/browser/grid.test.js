// Moving and resizing widgets on the board grid with a real mouse in Chromium:
// the drag threshold, the cell outlines and the ghost, where a drop lands,
// minimum sizes and the grid border, refused drops, the click that follows a
// drag, and presses that must never move anything.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { assertDrawnAt, rectOf, withBoard, withContext, takeWrites, startWith, storedDocument } = require('./layout-board');
const { documentOf } = require('./harness');


const banner = (id, x, y, w = 3, h = 1) => ({ id, type: 'text', x, y, w, h, text: '오늘도 힘차게' });
const memo = (id, x, y, w = 3, h = 3) => ({ id, type: 'memo', x, y, w, h, title: '준비물', text: '색연필' });
const timetable = (id, x, y, w = 3, h = 5) => ({ id, type: 'timetable', x, y, w, h, name: '민준' });
const meal = (x, y, w = 5, h = 4) => ({ id: 'meal', type: 'meal', x, y, w, h });
const clock = (x, y, w = 3, h = 1) => ({ id: 'clock', type: 'clock', x, y, w, h });

// Far enough past any border to need clamping, wherever the widget starts.
const FAR = 30;






const cellPitch = async (page) => {
  const cell = await page.evaluate(() => cellSize());
  return { x: cell.w + cell.gap, y: cell.h + cell.gap, cell };
};

// The centre of an element, in whole pixels, after checking that a press
// there really lands on it and not on something drawn above it.
async function pointOn(page, selector) {
  const box = await page.locator(selector).boundingBox();
  const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  const hit = await page.evaluate(({ selector: s, point: p }) => {
    const found = document.elementFromPoint(p.x, p.y);
    return !!found && !!found.closest(s);
  }, { selector, point });
  assert.ok(hit, `${selector} is what a press at its centre hits`);
  return point;
}

const offset = (from, dx, dy) => ({ x: from.x + dx, y: from.y + dy });
const byCells = (from, pitch, dx, dy) => offset(from, dx * pitch.x, dy * pitch.y);

async function press(page, point) {
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
}

const moveTo = (page, point, steps = 8) => page.mouse.move(point.x, point.y, { steps });

const recordOf = (page, id) => page.evaluate((wid) => {
  const w = state.widgets.find((r) => r.id === wid);
  return { x: w.x, y: w.y, w: w.w, h: w.h };
}, id);

const withRect = (doc, id, rect) => ({
  ...doc,
  widgets: doc.widgets.map((w) => (w.id === id ? { ...w, ...rect } : w)),
});

const ghostOf = (page) => page.evaluate(() => {
  const ghost = document.getElementById('grid-ghost');
  const drawn = getComputedStyle(ghost, '::before');
  return {
    on: ghost.classList.contains('is-on'),
    invalid: ghost.classList.contains('is-invalid'),
    width: parseFloat(drawn.width),
    height: parseFloat(drawn.height),
  };
});

async function assertGhost(page, cell, rect, valid) {
  const ghost = await ghostOf(page);
  assert.equal(ghost.on, true, 'the ghost shows during the drag');
  assert.equal(ghost.invalid, !valid, valid ? 'the ghost is green' : 'the ghost is red');
  assert.ok(Math.abs(ghost.width - (rect.w * cell.w + (rect.w - 1) * cell.gap)) < 0.5, `ghost width ${ghost.width} for ${rect.w} columns`);
  assert.ok(Math.abs(ghost.height - (rect.h * cell.h + (rect.h - 1) * cell.gap)) < 0.5, `ghost height ${ghost.height} for ${rect.h} rows`);
}

const dragFlags = (page, id) => page.evaluate((wid) => ({
  grid: document.body.classList.contains('is-dragging-grid'),
  widget: document.querySelector(`#grid-canvas [data-id="${wid}"]`).classList.contains('is-dragging'),
  ghost: document.getElementById('grid-ghost').className.includes('is-on'),
}), id);

const underlayShows = (page, opacity) => page.waitForFunction(
  (want) => getComputedStyle(document.getElementById('grid-underlay')).opacity === want, opacity);

// A drop that took a rectangle: the record, the element and exactly one write
// of the whole new document, which local storage holds too.
async function assertTaken(board, before, id, rect) {
  assert.deepEqual(await recordOf(board.page, id), rect);
  await assertDrawnAt(board.page, id, rect);
  const writes = await takeWrites(board);
  assert.equal(writes.length, 1, 'one save per drop');
  assert.deepEqual(documentOf(writes[0]), withRect(before, id, rect));
  assert.equal(await storedDocument(board.page), writes[0], 'local storage holds the saved document');
}

// A drop that changed nothing: same record, same place, no write at all.
async function assertUntouched(board, before, stored, id) {
  const origin = rectOf(before.widgets.find((w) => w.id === id));
  assert.deepEqual(await recordOf(board.page, id), origin);
  await assertDrawnAt(board.page, id, origin);
  assert.deepEqual(await takeWrites(board), [], 'nothing is saved');
  assert.equal(await storedDocument(board.page), stored, 'local storage is not written either');
}

const assertDragOver = async (page, id) =>
  assert.deepEqual(await dragFlags(page, id), { grid: false, widget: false, ghost: false }, 'the drag is over');

test('a press released within 4 px moves nothing, saves nothing, lets the click edit, and shows the outlines only while held', async () => {
  const travels = [[0, 0], [3, 0], [0, -3], [-2, -2]];
  await withBoard(async (board) => {
    const { page } = board;
    for (const [dx, dy] of travels) {
      const before = await startWith(board, [banner('b', 4, 3), memo('m', 0, 0)]);
      const stored = await storedDocument(page);
      const start = await pointOn(page, '[data-text-id="b"]');
      await press(page, start);
      await moveTo(page, offset(start, dx, dy), 3);
      await underlayShows(page, '1');
      assert.deepEqual(await dragFlags(page, 'b'), { grid: true, widget: false, ghost: false }, `held after ${dx},${dy} px`);
      await page.mouse.up();
      await underlayShows(page, '0');
      await assertDragOver(page, 'b');
      assert.ok(await page.evaluate(() => {
        const text = document.querySelector('[data-text-id="b"]');
        return text.isContentEditable && document.activeElement === text;
      }), `the click after ${dx},${dy} px starts editing the banner`);
      await assertUntouched(board, before, stored, 'b');
    }
  });
});

test('a move by whole cells takes the new place, repositions only that element and saves the new document', async () => {
  // Travel in cells from the press point; rounding takes the nearest cell.
  const cases = [
    { travel: [2, 1], expect: { x: 6, y: 4, w: 3, h: 1 } },
    { travel: [-1, -2], expect: { x: 3, y: 1, w: 3, h: 1 } },
    { travel: [1.6, -0.6], expect: { x: 6, y: 2, w: 3, h: 1 } },
    { travel: [-3.4, 2.45], expect: { x: 1, y: 5, w: 3, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    for (const { travel, expect } of cases) {
      const before = await startWith(board, [banner('b', 4, 3), memo('m', 0, 0)]);
      const pitch = await cellPitch(page);
      await page.evaluate(() => document.querySelectorAll('#grid-canvas .gw').forEach((el) => { el.keptElement = true; }));
      const start = await pointOn(page, '[data-text-id="b"]');
      await press(page, start);
      await moveTo(page, byCells(start, pitch, ...travel));
      assert.deepEqual(await dragFlags(page, 'b'), { grid: true, widget: true, ghost: true });
      await assertGhost(page, pitch.cell, expect, true);
      assert.deepEqual(await recordOf(page, 'b'), rectOf(before.widgets[0]), 'the record waits for the drop');
      await page.mouse.up();
      await assertDragOver(page, 'b');
      await assertTaken(board, before, 'b', expect);
      assert.ok(await page.evaluate(() => [...document.querySelectorAll('#grid-canvas .gw')].every((el) => el.keptElement)),
        'the drop does not rebuild the widget elements');
    }
  });
});

test('a move far past a border pins the widget against it', async () => {
  // Each drag first goes one cell the same way: the canvas has to see the
  // pointer travel before the drag follows it out of the window.
  const cases = [
    { name: 'right', way: [1, 0], expect: { x: 9, y: 3, w: 3, h: 1 } },
    { name: 'left', way: [-1, 0], expect: { x: 0, y: 3, w: 3, h: 1 } },
    { name: 'bottom', way: [0, 1], expect: { x: 4, y: 7, w: 3, h: 1 } },
    { name: 'top', way: [0, -1], expect: { x: 4, y: 0, w: 3, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    for (const { name, way: [dx, dy], expect } of cases) {
      const before = await startWith(board, [banner('b', 4, 3)]);
      const pitch = await cellPitch(page);
      const start = await pointOn(page, '[data-text-id="b"]');
      await press(page, start);
      await moveTo(page, byCells(start, pitch, dx, dy));
      await moveTo(page, byCells(start, pitch, dx * FAR, dy * FAR));
      await page.mouse.up();
      await assertDragOver(page, 'b');
      await withContext(`past the ${name} border`, () => assertTaken(board, before, 'b', expect));
    }
  });
});

test('a drop onto a place partly covered by another widget is refused: red ghost, nothing changes, nothing saved', async () => {
  // The banner starts at 0,0 (3 × 1); the memo covers columns 4 to 6, rows 0 and 1.
  const layout = () => [banner('b', 0, 0), memo('m', 4, 0, 3, 2)];
  const body = '[data-text-id="b"]';
  const cases = [
    { name: 'moved onto the memo', on: body, path: [[1, 0, { x: 1, y: 0, w: 3, h: 1 }, true], [2, 0, { x: 2, y: 0, w: 3, h: 1 }, false]] },
    { name: 'moved onto the memo\'s lower row', on: body, path: [[3, 1, { x: 3, y: 1, w: 3, h: 1 }, false]] },
    { name: 'widened over the memo', on: '[data-id="b"] .gw-handle-e', path: [[1, 0, { x: 0, y: 0, w: 4, h: 1 }, true], [2, 0, { x: 0, y: 0, w: 5, h: 1 }, false]] },
    { name: 'grown down and right into the memo', on: '[data-id="b"] .gw-handle-se', path: [[2, 1, { x: 0, y: 0, w: 5, h: 2 }, false]] },
    { name: 'red, then back to a free place', on: body, path: [[2, 0, { x: 2, y: 0, w: 3, h: 1 }, false], [1, 0, { x: 1, y: 0, w: 3, h: 1 }, true]], taken: { x: 1, y: 0, w: 3, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    for (const { name, on, path, taken } of cases) {
      const before = await startWith(board, layout());
      const stored = await storedDocument(page);
      const pitch = await cellPitch(page);
      const start = await pointOn(page, on);
      await press(page, start);
      for (const [dx, dy, target, valid] of path) {
        await moveTo(page, byCells(start, pitch, dx, dy));
        await withContext(`${name}, at ${dx},${dy}`, () => assertGhost(page, pitch.cell, target, valid));
      }
      await page.mouse.up();
      await assertDragOver(page, 'b');
      await withContext(name, async () => {
        if (taken) await assertTaken(board, before, 'b', taken);
        else await assertUntouched(board, before, stored, 'b');
        assert.deepEqual(await recordOf(page, 'm'), { x: 4, y: 0, w: 3, h: 2 }, 'the memo stays');
      });
    }
  });
});

test('a drag shorter than half a cell (but at least 4 px) puts the widget back where it was; the unchanged board is not written again', async () => {
  // Travel in pixels, from the pitch of one cell.
  const travels = [
    () => [4, 0],
    () => [0, -4],
    (p) => [0.4 * p.x, 0],
    (p) => [0, -0.45 * p.y],
    (p) => [-0.3 * p.x, 0.3 * p.y],
    (p) => [0.45 * p.x, -0.45 * p.y],
  ];
  const origin = { x: 4, y: 3, w: 3, h: 1 };
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [banner('b', 4, 3), memo('m', 0, 0)]);
    // The case's file is not in the stored form (no theme, no counter): one
    // save puts the board there, and from then on it is unchanged.
    await page.evaluate(() => saveState());
    await takeWrites(board);
    const stored = await storedDocument(page);
    const pitch = await cellPitch(page);
    // Nothing moves, so every case starts from the board the last one left.
    for (const travel of travels) {
      const [dx, dy] = travel(pitch).map(Math.round);
      const start = await pointOn(page, '[data-text-id="b"]');
      await press(page, start);
      await moveTo(page, offset(start, dx, dy), 4);
      assert.deepEqual(await dragFlags(page, 'b'), { grid: true, widget: true, ghost: true }, `${dx},${dy} px starts the drag`);
      await assertGhost(page, pitch.cell, origin, true);
      await page.mouse.up();
      await assertDragOver(page, 'b');
      await withContext(`${dx},${dy} px`, () => assertUntouched(board, before, stored, 'b'));
    }
  });
});

test('resize handles keep the opposite edges, stop at the type\'s minimum size and at the grid border', async () => {
  const cases = [
    // text: at least 2 × 1
    { widget: banner('t', 4, 3, 5, 1), dir: 'w', travel: [6, 0], expect: { x: 7, y: 3, w: 2, h: 1 } },
    // memo: at least 2 × 2
    { widget: memo('t', 4, 2, 3, 4), dir: 'n', travel: [0, 5], expect: { x: 4, y: 4, w: 3, h: 2 } },
    { widget: memo('t', 4, 2), dir: 'e', travel: [1, 2], expect: { x: 4, y: 2, w: 4, h: 3 } },
    { widget: memo('t', 4, 2), dir: 'se', travel: [2, 1], expect: { x: 4, y: 2, w: 5, h: 4 } },
    { widget: memo('t', 4, 2), dir: 'nw', travel: [-2, -1], expect: { x: 2, y: 1, w: 5, h: 4 } },
    { widget: memo('t', 4, 2), dir: 'ne', travel: [1, 1], expect: { x: 4, y: 3, w: 4, h: 2 } },
    // timetable: one column is enough, three rows are not negotiable
    { widget: timetable('t', 4, 1), dir: 'se', travel: [-5, -5], expect: { x: 4, y: 1, w: 1, h: 3 } },
    // meal: at least 3 × 2
    { widget: meal(4, 2), dir: 'nw', travel: [6, 6], expect: { x: 6, y: 4, w: 3, h: 2 } },
    // the grid border
    { widget: memo('t', 4, 2), dir: 'se', travel: [FAR, FAR], expect: { x: 4, y: 2, w: 8, h: 6 } },
    { widget: memo('t', 4, 2), dir: 'nw', travel: [-FAR, -FAR], expect: { x: 0, y: 0, w: 7, h: 5 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    for (const { widget, dir, travel, expect } of cases) {
      await withContext(`${widget.type} ${dir} by ${travel}`, async () => {
        const before = await startWith(board, [widget]);
        const pitch = await cellPitch(page);
        const start = await pointOn(page, `[data-id="${widget.id}"] .gw-handle-${dir}`);
        await press(page, start);
        assert.deepEqual(await dragFlags(page, widget.id), { grid: true, widget: true, ghost: true }, 'a handle press starts at once');
        await moveTo(page, byCells(start, pitch, ...travel));
        await assertGhost(page, pitch.cell, expect, true);
        await page.mouse.up();
        await assertDragOver(page, widget.id);
        await assertTaken(board, before, widget.id, expect);
      });
    }
  });
});

test('the click that ends a drag is ignored, so a banner does not start editing until the moment has passed', async () => {
  const ways = [
    { name: 'a handle pressed and released at once', on: '[data-id="b"] .gw-handle-e', travel: [0, 0], rect: { x: 4, y: 3, w: 3, h: 1 } },
    { name: 'a move by one cell', on: '[data-text-id="b"]', travel: [1, 0], rect: { x: 5, y: 3, w: 3, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    // A frozen clock holds the short "just dragged" moment open for as long
    // as the test needs it, however slowly the clicks arrive.
    await page.clock.install();
    for (const { name, on, travel, rect } of ways) {
      await withContext(name, async () => {
        const before = await startWith(board, [banner('b', 4, 3)]);
        await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
        const pitch = await cellPitch(page);
        const start = await pointOn(page, on);
        await press(page, start);
        if (travel[0] || travel[1]) await moveTo(page, byCells(start, pitch, ...travel));
        await page.mouse.up();
        await assertTaken(board, before, 'b', rect);

        const editing = () => page.evaluate(() => document.querySelector('[data-text-id="b"]').isContentEditable);
        const clickBanner = async () => {
          const point = await pointOn(page, '[data-text-id="b"]');
          await page.mouse.click(point.x, point.y);
        };
        await clickBanner();
        assert.equal(await editing(), false, 'the click right after the drag is ignored');
        await assertDragOver(page, 'b');

        await page.clock.runFor(100);
        await clickBanner();
        assert.equal(await editing(), true, 'a later click edits the banner');
      });
    }
  });
});

test('a press on a widget\'s delete button never starts a drag', async () => {
  const buttons = [
    { id: 'b', button: '[data-id="b"] .widget-delete-btn' },
    { id: 'clock', button: '[data-id="clock"] .gw-del-float' },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [banner('b', 4, 3), clock(0, 0)]);
    const stored = await storedDocument(page);
    const pitch = await cellPitch(page);
    for (const { id, button } of buttons) {
      await withContext(button, async () => {
        // The button takes the pointer only while its widget is hovered.
        const body = await pointOn(page, `[data-id="${id}"] > :first-child`);
        await page.mouse.move(body.x, body.y);
        const start = await pointOn(page, button);
        await press(page, start);
        await moveTo(page, byCells(start, pitch, 2, 2));
        assert.deepEqual(await dragFlags(page, id), { grid: false, widget: false, ghost: false }, 'no drag from the delete button');
        await page.mouse.up();
        await assertDragOver(page, id);
        await assertUntouched(board, before, stored, id);
      });
    }
  });
});

test('a press that leaves the canvas and is released outside it ends the drag', async () => {
  const cases = [
    // One jump: no move ever reaches the canvas, so the press never becomes a drag.
    { name: 'leaving before the drag starts', steps: 1, taken: null },
    // Small steps: the drag starts on the canvas and follows the pointer out,
    // pinned against the top border.
    { name: 'leaving during the drag', steps: 10, taken: { x: 0, y: 0, w: 3, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    // The first case changes nothing, so the second starts from the same board.
    const before = await startWith(board, [banner('b', 0, 2), memo('m', 6, 4)]);
    const stored = await storedDocument(page);
    const pitch = await cellPitch(page);
    for (const { name, steps, taken } of cases) {
      await withContext(name, async () => {
        const start = await pointOn(page, '[data-text-id="b"]');
        const outside = await pointOn(page, '#titlebar');
        await press(page, start);
        await moveTo(page, { x: start.x, y: outside.y }, steps);
        assert.equal((await dragFlags(page, 'b')).grid, true, 'the press is still held');
        await page.mouse.up();
        await assertDragOver(page, 'b');
        if (taken) await assertTaken(board, before, 'b', taken);
        else await assertUntouched(board, before, stored, 'b');

        // With the button up, passing over the board again must not pick the
        // widget back up.
        await moveTo(page, start, 4);
        await moveTo(page, byCells(start, pitch, 2, 2));
        assert.deepEqual(await dragFlags(page, 'b'), { grid: false, widget: false, ghost: false }, 'nothing follows the free pointer');
        assert.deepEqual(await recordOf(page, 'b'), taken || rectOf(before.widgets[0]));
        assert.deepEqual(await takeWrites(board), []);
      });
    }
  });
});
