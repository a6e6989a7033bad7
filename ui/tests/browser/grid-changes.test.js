// What a change to the board redraws, with a real mouse and keyboard in
// Chromium: adding and deleting a widget leave the elements of the other
// widgets as they are, a widget moved twice is still drawn where its record
// says after the next redraw, an edit in progress survives a delete, a new
// theme draws the whole board anew, and a restart reads back the document
// the board was showing, the planner's last keystrokes included.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { assertDrawnAt, rectOf, withBoard, withContext, takeWrites, startWith, storedDocument } = require('./layout-board');
const { documentOf, openBoard, FakeHost, useBoard, waitFor } = require('./harness');

const banner = (id, x, y, w, h, text = '오늘도 힘차게') => ({ id, type: 'text', x, y, w, h, text });
const memo = (id, x, y) => ({ id, type: 'memo', x, y, w: 3, h: 3, title: '준비물', text: '색연필' });
const clock = (x, y) => ({ id: 'clock', type: 'clock', x, y, w: 3, h: 1 });
const timetable = (id, x, y) => ({ id, type: 'timetable', x, y, w: 3, h: 5, name: '민준' });
const tile = (id, x, y) => ({ id, type: 'draw', x, y, w: 1, h: 1 });
const schedule = (x, y) => ({ id: 'sched', type: 'schedule', x, y, w: 4, h: 5 });

const currentDocument = (page) => page.evaluate(() => JSON.parse(JSON.stringify(state)));
const withRect = (doc, id, rect) => ({ ...doc, widgets: doc.widgets.map((w) => (w.id === id ? { ...w, ...rect } : w)) });

// Remembers the widget elements drawn now, to tell later which of them are
// still the same elements.
const rememberElements = (page) => page.evaluate(() => {
  window.seenElements = new WeakSet(document.querySelectorAll('#grid-canvas > .gw'));
});

// For each widget element on the canvas, in order: its id and whether it is
// one of the remembered elements.
const elementsNow = (page) => page.evaluate(() => [...document.querySelectorAll('#grid-canvas > *')]
  .map((el) => [el.dataset.id, window.seenElements.has(el)]));

// The centre of an element, after checking that a press there lands on it.
async function pointOn(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  assert.ok(box, `${selector} is drawn`);
  const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  const hit = await page.evaluate(({ s, p }) => {
    const found = document.elementFromPoint(p.x, p.y);
    return !!found && !!found.closest(s);
  }, { s: selector, p: point });
  assert.ok(hit, `${selector} is what a press at its centre hits`);
  return point;
}

async function clickOn(page, selector) {
  const point = await pointOn(page, selector);
  await page.mouse.click(point.x, point.y);
}

async function assertEveryWidgetDrawnAtItsRecord(page) {
  for (const w of (await currentDocument(page)).widgets) await assertDrawnAt(page, w.id, rectOf(w));
}

// Drags a widget by its body by whole cells and releases it.
async function dragByCells(page, id, dx, dy) {
  const cell = await page.evaluate(() => cellSize());
  const from = await pointOn(page, `#grid-canvas [data-id="${id}"] .card-header, #grid-canvas [data-id="${id}"] .w-textbox`);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx * (cell.w + cell.gap), from.y + dy * (cell.h + cell.gap), { steps: 8 });
  await page.mouse.up();
}

// Adds a widget from the right-click menu on an empty cell; answers its id.
async function addFromMenu(page, cellX, cellY, type) {
  const ids = new Set((await currentDocument(page)).widgets.map((w) => w.id));
  const cell = await page.evaluate(({ x, y }) => {
    const r = document.querySelectorAll('#grid-underlay > *')[y * 12 + x].getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  }, { x: cellX, y: cellY });
  await page.mouse.click(cell.x, cell.y, { button: 'right' });
  await page.waitForFunction(() => document.getElementById('context-menu').getAnimations().every((a) => a.playState === 'finished'));
  await clickOn(page, `#context-menu [data-fast-add="${type}"]`);
  const added = (await currentDocument(page)).widgets.filter((w) => !ids.has(w.id));
  assert.equal(added.length, 1, 'the menu added one widget');
  return added[0].id;
}

async function deleteWithButton(page, id) {
  const box = await page.locator(`#grid-canvas [data-id="${id}"]`).boundingBox();
  await page.mouse.move(Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2));
  await clickOn(page, `#grid-canvas [data-id="${id}"] [data-delete-widget="${id}"]`);
  await clickOn(page, '#confirm-modal-ok');
}

// One write of exactly this document since the last look, kept in local storage too.
async function assertSavedOnce(board, expected, what) {
  const writes = await takeWrites(board);
  assert.equal(writes.length, 1, `one save for ${what}`);
  assert.deepEqual(documentOf(writes[0]), expected, `the saved document after ${what}`);
  assert.equal(await storedDocument(board.page), writes[0], `local storage holds the document after ${what}`);
}

test('adding and then deleting a widget redraws only that widget; one moved twice before stays where its record says', async () => {
  await withBoard(async (board) => {
    const { page } = board;
    const start = await startWith(board, [banner('b', 0, 0, 3, 1), memo('m', 0, 1), clock(4, 0), timetable('t', 8, 0)]);
    await rememberElements(page);

    await dragByCells(page, 'm', 4, 1);
    await dragByCells(page, 'm', 0, 2);
    const moved = withRect(start, 'm', { x: 4, y: 4, w: 3, h: 3 });
    assert.deepEqual(await currentDocument(page), moved, 'both drops were taken');
    assert.equal((await takeWrites(board)).length, 2, 'one save per drop');

    const id = await addFromMenu(page, 0, 7, 'draw');
    await withContext('after the add', async () => {
      const added = (await currentDocument(page)).widgets.find((w) => w.id === id);
      assert.deepEqual(rectOf(added), { x: 0, y: 7, w: 1, h: 1 });
      assert.deepEqual(await elementsNow(page), [['b', true], ['m', true], ['clock', true], ['t', true], [id, false]],
        'the other widgets keep their elements, in list order');
      await assertEveryWidgetDrawnAtItsRecord(page);
      await assertSavedOnce(board, { ...moved, widgets: [...moved.widgets, added] }, 'the add');
    });

    await deleteWithButton(page, id);
    await withContext('after deleting what was added', async () => {
      assert.deepEqual(await currentDocument(page), moved, 'the board is the one before the add');
      assert.deepEqual(await elementsNow(page), [['b', true], ['m', true], ['clock', true], ['t', true]],
        'only the deleted widget\'s element is gone');
      await assertEveryWidgetDrawnAtItsRecord(page);
      await assertSavedOnce(board, moved, 'the delete');
    });
  });
});

test('deleting a widget while a banner is being edited keeps the typed text; the untouched memo keeps its element', async () => {
  await withBoard(async (board) => {
    const { page } = board;
    const start = await startWith(board, [banner('b', 0, 0, 4, 2, '알림'), memo('m', 5, 0), tile('d', 9, 0)]);
    await rememberElements(page);

    await clickOn(page, '#grid-canvas [data-text-id="b"]');
    await page.keyboard.press('End');
    await page.keyboard.type(' 내일 소풍');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.textId), 'b', 'the banner is being edited');
    await deleteWithButton(page, 'd');

    const expected = {
      ...start,
      widgets: start.widgets.filter((w) => w.id !== 'd').map((w) => (w.id === 'b' ? { ...w, text: '알림 내일 소풍' } : w)),
    };
    assert.deepEqual(await currentDocument(page), expected, 'the edit was kept and the tile deleted');
    const writes = await takeWrites(board);
    assert.deepEqual(documentOf(writes[writes.length - 1]), expected, 'the last save holds both');
    assert.equal(await storedDocument(page), writes[writes.length - 1]);
    assert.equal(await page.$eval('#grid-canvas [data-id="b"] .w-text-content', (el) => el.textContent), '알림 내일 소풍');
    const size = await page.$eval('#grid-canvas [data-id="b"] .w-text-content', (el) => parseFloat(el.style.fontSize));
    assert.ok(size >= 8, `the banner's text is fitted (${size}px)`);
    const now = new Map(await elementsNow(page));
    assert.deepEqual([...now.keys()], ['b', 'm']);
    assert.equal(now.get('m'), true, 'the memo keeps its element');
  });
});

test('a new theme after moves and an add draws every widget anew in its place; a restart reads back the same document, the planner\'s last keys included', async () => {
  const host = new FakeHost({ file: JSON.stringify({ widgets: [banner('b', 0, 0, 3, 1), schedule(4, 0), clock(0, 2)] }) });
  const board = await openBoard({ host });
  await useBoard(board, async () => {
    const { page } = board;
    await dragByCells(page, 'b', 0, 5);
    await dragByCells(page, 'b', 1, 1);
    await addFromMenu(page, 11, 7, 'timer');
    await rememberElements(page);

    await page.click('#settings-btn');
    await page.click('.theme-btn[data-theme="pink"]');
    await page.click('#settings-save');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'pink');
    const doc = await currentDocument(page);
    assert.deepEqual(rectOf(doc.widgets.find((w) => w.id === 'b')), { x: 1, y: 6, w: 3, h: 1 });
    assert.deepEqual(await elementsNow(page), doc.widgets.map((w) => [w.id, false]), 'every widget is drawn anew');
    await assertEveryWidgetDrawnAtItsRecord(page);

    // Keys typed into the planner, and the board reloaded straight away.
    // The corner button shows while the pointer is over the schedule.
    await page.hover('.gw-schedule .card-header');
    await page.click('.gw-schedule [data-open-month]');
    const key = await page.$eval('#month-grid .month-input', (el) => el.dataset.dateKey);
    await page.click(`.month-input[data-date-key="${key}"]`);
    await page.keyboard.type('현장 체험');
    const typed = await currentDocument(page);
    assert.equal(typed.events[key], '현장 체험');
    await board.reload();
    assert.deepEqual(await currentDocument(page), typed, 'the restarted board holds the same document');
    await waitFor(() => documentOf(host.file).events[key] === '현장 체험', 'the settings file holds the last keys');
    await assertEveryWidgetDrawnAtItsRecord(page);
  });
});
