// Adding widgets from the right-click menu and deleting them after the
// question, with a real mouse and keyboard in Chromium: which cell the menu
// opens for and where it is drawn, what closes it, where a new widget lands,
// the refusals and their toasts, how the question names each kind of widget,
// and what confirming and cancelling do to the board and the settings file.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { rectOf, withBoard, withContext, takeWrites, startWith, storedDocument } = require('./layout-board');
const { documentOf } = require('./harness');


const tile = (id, x, y, type = 'draw') => ({ id, type, x, y, w: 1, h: 1 });
const memo = (id, x, y, w = 3, h = 3, title = '') => ({ id, type: 'memo', x, y, w, h, title, text: '' });
const banner = (id, x, y, w, h, text = '') => ({ id, type: 'text', x, y, w, h, text });
const timetable = (id, x, y, name = '') => ({ id, type: 'timetable', x, y, w: 1, h: 3, name });
const widget = (type, x, y, w, h) => ({ id: type, type, x, y, w, h });

const MARGIN = 10;
const FULL_BOARD_TOAST = '빈 자리가 부족합니다. 위젯을 줄이거나 옮긴 뒤 추가해라';





const currentDocument = (page) => page.evaluate(() => JSON.parse(JSON.stringify(state)));

// Nothing happened to the board: same document in memory, no write to the
// file, local storage as it was.
async function assertBoardUnchanged(board, before, stored) {
  assert.deepEqual(await currentDocument(board.page), before, 'the document is unchanged');
  assert.deepEqual(await takeWrites(board), [], 'nothing is saved');
  assert.equal(await storedDocument(board.page), stored, 'local storage is not written either');
}

// The centre of an element (the first that matches), in whole pixels, after
// checking that a press there really lands on it and not on something drawn
// above it.
async function pointOn(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  assert.ok(box, `${selector} is drawn`);
  const point = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
  const hit = await page.evaluate(({ selector: s, point: p }) => {
    const found = document.elementFromPoint(p.x, p.y);
    return !!found && !!found.closest(s);
  }, { selector, point });
  assert.ok(hit, `${selector} is what a press at its centre hits`);
  return point;
}

async function clickOn(page, selector) {
  const point = await pointOn(page, selector);
  await page.mouse.click(point.x, point.y);
}

// Where a cell of the grid is drawn, from the cell outlines underneath.
const cellBox = (page, x, y) => page.evaluate(({ cx, cy }) => {
  const r = document.querySelectorAll('#grid-underlay > *')[cy * 12 + cx].getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
}, { cx: x, cy: y });

async function cellCentre(page, x, y) {
  const box = await cellBox(page, x, y);
  return { x: Math.round((box.left + box.right) / 2), y: Math.round((box.top + box.bottom) / 2) };
}

const rightClick = (page, point) => page.mouse.click(point.x, point.y, { button: 'right' });

const menuIsOpen = (page) => page.evaluate(() => document.getElementById('context-menu').classList.contains('is-open'));
const confirmIsOpen = (page) => page.evaluate(() => document.getElementById('confirm-modal').classList.contains('is-open'));

// The menu's box once its entry pop has played out.
async function menuBox(page) {
  await page.waitForFunction(() => document.getElementById('context-menu').getAnimations().every((a) => a.playState === 'finished'));
  return page.evaluate(() => {
    const r = document.getElementById('context-menu').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

async function openMenuAt(page, point) {
  await rightClick(page, point);
  assert.equal(await menuIsOpen(page), true, 'the right-click opens the menu');
  return menuBox(page);
}

async function chooseItem(page, type) {
  await menuBox(page);
  await clickOn(page, `#context-menu [data-fast-add="${type}"]`);
}

// A toast shown by the step, even when the same text was shown before it.
async function toastAfter(page, step) {
  await page.evaluate(() => { document.getElementById('app-toast').textContent = ''; });
  await step();
  await page.waitForFunction(() => document.getElementById('app-toast').textContent !== '');
  return page.evaluate(() => document.getElementById('app-toast').textContent);
}

// Delete buttons take the pointer only while their widget is hovered.
async function clickDeleteButton(page, id) {
  const box = await page.locator(`#grid-canvas [data-id="${id}"]`).boundingBox();
  await page.mouse.move(Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2));
  await clickOn(page, `#grid-canvas [data-id="${id}"] [data-delete-widget="${id}"]`);
}

async function askToDelete(page, id) {
  await clickDeleteButton(page, id);
  assert.equal(await confirmIsOpen(page), true, 'the delete button opens the question');
  return page.evaluate(() => document.getElementById('confirm-modal-message').textContent);
}

// Where the widget's element is drawn, against the cell outlines the
// rectangle should cover.
async function assertDrawnAt(page, id, rect) {
  const first = await cellBox(page, rect.x, rect.y);
  const last = await cellBox(page, rect.x + rect.w - 1, rect.y + rect.h - 1);
  const drawn = await page.evaluate((wid) => {
    const b = document.querySelector(`#grid-canvas [data-id="${wid}"]`).getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
  }, id);
  const cells = { left: first.left, top: first.top, right: last.right, bottom: last.bottom };
  for (const side of ['left', 'top', 'right', 'bottom']) {
    assert.ok(Math.abs(drawn[side] - cells[side]) < 0.5, `${id} ${side} edge: drawn ${drawn[side]}, cells ${cells[side]}`);
  }
}

test('the menu offers every widget and tool in its order, with an icon each and two separators', async () => {
  const expected = [
    'heading 위젯 및 아이콘 추가',
    'calendar 달력', 'schedule 일정', 'meal 급식표', 'clock 디지털 시계', 'analogclock 아날로그 시계',
    'separator',
    'memo 메모', 'text 텍스트', 'timetable 시간표',
    'separator',
    'draw 뽑기', 'timer 타이머', 'weblink 웹페이지',
  ];
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [tile('t', 0, 0)]);
    assert.equal(await menuIsOpen(page), false, 'the menu is closed at start');
    await openMenuAt(page, await cellCentre(page, 4, 2));
    const entries = await page.evaluate(() => [...document.getElementById('context-menu').children].map((el) => {
      if (el.getAttribute('role') === 'separator') return 'separator';
      if (!el.dataset.fastAdd) return 'heading ' + el.textContent.trim();
      const icon = el.querySelector('svg').getBoundingClientRect();
      return `${el.dataset.fastAdd} ${el.textContent.trim()}` + (icon.width === 16 && icon.height === 16 ? '' : ' (icon not 16 px)');
    }));
    assert.deepEqual(entries, expected);
    assert.equal(await page.evaluate(() => document.getElementById('context-menu').getAttribute('aria-label')), '위젯 및 아이콘 추가');
  });
});

test('the menu remembers the cell under the pointer; gaps belong to the cell before them, the board\'s padding to the border cell', async () => {
  // Points relative to a cell's box; the grid gap is 10 px in this window.
  const cases = [
    { name: 'centre of the top left cell', cell: [0, 0], at: (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2], expect: { x: 0, y: 0 } },
    { name: 'centre of the bottom right cell', cell: [11, 7], at: (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2], expect: { x: 11, y: 7 } },
    { name: 'gap right of a cell', cell: [3, 2], at: (b) => [b.right + 5, (b.top + b.bottom) / 2], expect: { x: 3, y: 2 } },
    { name: 'gap below a cell', cell: [6, 4], at: (b) => [(b.left + b.right) / 2, b.bottom + 5], expect: { x: 6, y: 4 } },
    { name: 'gap crossing right below a cell', cell: [8, 5], at: (b) => [b.right + 5, b.bottom + 5], expect: { x: 8, y: 5 } },
    { name: 'padding left of the grid', cell: [0, 3], at: (b) => [b.left - 4, (b.top + b.bottom) / 2], expect: { x: 0, y: 3 } },
    { name: 'padding right of the grid', cell: [11, 1], at: (b) => [b.right + 4, (b.top + b.bottom) / 2], expect: { x: 11, y: 1 } },
    { name: 'padding below the grid', cell: [5, 7], at: (b) => [(b.left + b.right) / 2, b.bottom + 4], expect: { x: 5, y: 7 } },
    { name: 'on a memo, away from its own cell', cell: [5, 3], at: (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2], expect: { x: 5, y: 3 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [memo('m', 4, 2, 3, 3, '준비물'), tile('t', 0, 0)]);
    for (const { name, cell, at, expect } of cases) {
      await withContext(name, async () => {
        const [x, y] = at(await cellBox(page, ...cell)).map(Math.round);
        await openMenuAt(page, { x, y });
        assert.deepEqual(await page.evaluate(() => contextMenuCell), expect);
        await page.keyboard.press('Escape');
        assert.equal(await menuIsOpen(page), false, 'Escape closes the menu');
        assert.equal(await page.evaluate(() => contextMenuCell), null, 'closing forgets the cell');
      });
    }
  });
});

test('the menu opens at the pointer and stays 10 px inside the window near every edge, full screen included', async () => {
  const W = 1600;
  const H = 916;
  const cases = [
    { name: 'middle of the board', at: [800, 300], expect: (m) => ({ left: 800, top: 300 }) },
    { name: 'near the right edge', at: [W - 15, 300], expect: (m) => ({ left: W - MARGIN - m.width, top: 300 }) },
    { name: 'near the bottom edge', at: [400, H - 16], expect: (m) => ({ left: 400, top: H - MARGIN - m.height }) },
    { name: 'near the bottom right corner', at: [W - 15, H - 16], expect: (m) => ({ left: W - MARGIN - m.width, top: H - MARGIN - m.height }) },
    { name: 'top left corner in full screen', fullScreen: true, at: [2, 2], expect: () => ({ left: MARGIN, top: MARGIN }) },
    { name: 'bottom right corner in full screen', fullScreen: true, at: [W - 2, H - 2], expect: (m) => ({ left: W - MARGIN - m.width, top: H - MARGIN - m.height }) },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [tile('t', 5, 5)]);
    const fullScreen = () => page.evaluate(() => document.body.classList.contains('is-fullscreen'));
    let size = null;
    for (const { name, at: [x, y], fullScreen: wantFull, expect } of cases) {
      await withContext(name, async () => {
        if (!!wantFull !== (await fullScreen())) {
          await page.keyboard.press('F11');
          await page.waitForFunction((want) => document.body.classList.contains('is-fullscreen') === want, !!wantFull);
        }
        const box = await openMenuAt(page, { x, y });
        // The first case has room all around: that is the menu's own size,
        // which no edge may squeeze.
        size = size || { width: box.width, height: box.height };
        assert.deepEqual({ width: box.width, height: box.height }, size, 'the menu keeps its size');
        const want = expect(size);
        assert.ok(Math.abs(box.left - want.left) < 0.5 && Math.abs(box.top - want.top) < 0.5,
          `menu at ${box.left},${box.top}, expected ${want.left},${want.top}`);
        assert.ok(box.left >= MARGIN && box.top >= MARGIN && box.right <= W - MARGIN + 0.5 && box.bottom <= H - MARGIN + 0.5,
          'the menu is wholly inside the window, 10 px from its edges');
        await page.keyboard.press('Escape');
      });
    }
  });
});

test('a press outside the open menu closes it without adding anything; presses inside it keep it open', async () => {
  const presses = [
    { name: 'left press on an empty cell', on: (page) => cellCentre(page, 9, 6), open: false },
    { name: 'left press on a clock', on: (page) => pointOn(page, '[data-id="clock"] > :first-child'), open: false },
    { name: 'press on the title bar', on: (page) => pointOn(page, '#titlebar .titlebar-title'), open: false },
    { name: 'press on the menu heading', on: (page) => pointOn(page, '#context-menu .context-menu-heading'), open: true },
    { name: 'press on the menu\'s padding', on: async (page) => { const b = await menuBox(page); return { x: Math.round(b.left + 3), y: Math.round(b.top + 3) }; }, open: true },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [widget('clock', 0, 0, 3, 1)]);
    const stored = await storedDocument(page);
    for (const { name, on, open } of presses) {
      await withContext(name, async () => {
        await openMenuAt(page, await cellCentre(page, 5, 1));
        const point = await on(page);
        await page.mouse.click(point.x, point.y);
        assert.equal(await menuIsOpen(page), open);
        if (open) await page.keyboard.press('Escape');
        await assertBoardUnchanged(board, before, stored);
      });
    }
  });
});

test('a right-click elsewhere moves the open menu to the new point and cell', async () => {
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [tile('t', 0, 0)]);
    await openMenuAt(page, await cellCentre(page, 2, 1));
    const second = await cellCentre(page, 9, 3);
    const box = await openMenuAt(page, second);
    assert.deepEqual({ left: box.left, top: box.top }, { left: second.x, top: second.y });
    assert.deepEqual(await page.evaluate(() => contextMenuCell), { x: 9, y: 3 });
  });
});

test('right-clicks on buttons, fields in editing and outside the board keep the web view\'s own menu', async () => {
  const places = [
    { name: 'the title bar', prepare: async () => {}, on: (page) => pointOn(page, '#titlebar .titlebar-title') },
    { name: 'a title bar button', prepare: async () => {}, on: (page) => pointOn(page, '#settings-btn') },
    {
      name: 'a widget\'s delete button',
      prepare: async (page) => page.mouse.move(...Object.values(await pointOn(page, '[data-text-id="b"]'))),
      on: (page) => pointOn(page, '[data-id="b"] .widget-delete-btn'),
    },
    {
      name: 'a banner being edited',
      prepare: async (page) => clickOn(page, '[data-text-id="b"]'),
      on: (page) => pointOn(page, '[data-text-id="b"]'),
    },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [banner('b', 2, 2, 5, 2, '받아쓰기')]);
    await page.evaluate(() => window.addEventListener('contextmenu', (e) => { window.lastMenuPrevented = e.defaultPrevented; }));
    const ownMenuKept = () => page.evaluate(() => window.lastMenuPrevented === false);

    await openMenuAt(page, await cellCentre(page, 8, 5));
    assert.equal(await ownMenuKept(), false, 'on the board the web view\'s menu is suppressed');
    await page.keyboard.press('Escape');

    for (const { name, prepare, on } of places) {
      await withContext(name, async () => {
        await prepare(page);
        await rightClick(page, await on(page));
        assert.equal(await menuIsOpen(page), false, 'the add menu stays closed');
        assert.equal(await ownMenuKept(), true, 'the web view\'s own menu is not suppressed');
        await page.mouse.click(...Object.values(await cellCentre(page, 10, 7)));
      });
    }
  });
});

test('a chosen widget takes the clicked cell as its corner at default, then minimum size, else the first free place', async () => {
  // Default and minimum sizes: memo 3 × 3 / 2 × 2, text 5 × 1 / 2 × 1,
  // calendar 3 × 4 / 2 × 2, meal 5 × 2 / 3 × 2, icon tools 1 × 1.
  const cases = [
    { name: 'default size fits at the cell', layout: [tile('t', 0, 0)], at: [2, 1], item: 'memo', expect: { x: 2, y: 1, w: 3, h: 3 } },
    { name: 'an icon tool takes exactly the cell', layout: [tile('t', 0, 0)], at: [11, 0], item: 'timer', expect: { x: 11, y: 0, w: 1, h: 1 } },
    { name: 'past the right border: minimum size at the cell', layout: [tile('t', 0, 0)], at: [10, 7], item: 'text', expect: { x: 10, y: 7, w: 2, h: 1 } },
    { name: 'past the bottom border: minimum size at the cell', layout: [tile('t', 0, 0)], at: [6, 6], item: 'calendar', expect: { x: 6, y: 6, w: 2, h: 2 } },
    { name: 'default would cover a widget: minimum size at the cell', layout: [tile('t', 0, 0), memo('m', 5, 0)], at: [2, 0], item: 'text', expect: { x: 2, y: 0, w: 2, h: 1 } },
    { name: 'even the minimum sticks out: first free place, never shifted left', layout: [tile('t', 0, 0)], at: [11, 7], item: 'text', expect: { x: 1, y: 0, w: 5, h: 1 } },
    { name: 'even the minimum covers a widget: first free place, also left of the cell', layout: [memo('m', 3, 0)], at: [2, 1], item: 'memo', expect: { x: 0, y: 0, w: 3, h: 3 } },
    { name: 'clicked on a widget: first free place of the default size, row by row', layout: [memo('m', 0, 0, 4, 3)], at: [1, 1], item: 'calendar', expect: { x: 4, y: 0, w: 3, h: 4 } },
    {
      // Free: columns 9 to 11 of rows 0 and 1, columns 0 to 3 of rows 6 and 7;
      // nowhere 5 × 2.
      name: 'no free place of the default size: first free place of the minimum size',
      layout: [memo('a', 0, 0, 9, 2), memo('b', 0, 2, 12, 4), memo('c', 4, 6, 8, 2)],
      at: [5, 3],
      item: 'meal',
      expect: { x: 9, y: 0, w: 3, h: 2 },
    },
  ];
  // What a new widget of each type holds besides its place: empty content,
  // so a new web link has no address yet and its first click asks for one.
  const members = {
    memo: { title: '', text: '', textHtml: '' },
    text: { text: '', color: '#fff176', align: 'center' },
    calendar: {},
    meal: {},
    timer: {},
  };
  await withBoard(async (board) => {
    const { page } = board;
    for (const { name, layout, at, item, expect } of cases) {
      await withContext(name, async () => {
        const before = await startWith(board, layout);
        await openMenuAt(page, await cellCentre(page, ...at));
        await chooseItem(page, item);
        assert.equal(await menuIsOpen(page), false, 'choosing closes the menu');

        const after = await currentDocument(page);
        assert.deepEqual(after.widgets.slice(0, -1), before.widgets, 'the other widgets stay as they were');
        const added = after.widgets[after.widgets.length - 1];
        assert.equal(typeof added.id, 'string');
        assert.ok(!before.widgets.some((w) => w.id === added.id), 'the new widget has an id of its own');
        assert.deepEqual(added, { id: added.id, type: item, ...expect, ...members[item] });
        await assertDrawnAt(page, added.id, expect);

        const writes = await takeWrites(board);
        assert.equal(writes.length, 1, 'one save for the addition');
        assert.deepEqual(documentOf(writes[0]), after);
        assert.equal(await storedDocument(page), writes[0], 'local storage holds the saved document');
      });
    }
  });
});

test('a new web link tile has no address and no name yet', async () => {
  await withBoard(async (board) => {
    const { page } = board;
    await startWith(board, [tile('t', 0, 0)]);
    await openMenuAt(page, await cellCentre(page, 7, 4));
    await chooseItem(page, 'weblink');
    const added = (await currentDocument(page)).widgets[1];
    assert.deepEqual(added, { id: added.id, type: 'weblink', x: 7, y: 4, w: 1, h: 1, url: '', name: '' });
  });
});

test('a second widget of a one-only kind is refused with a toast naming the kind; nothing is added or saved', async () => {
  const cases = [
    { item: 'clock', toast: '디지털 시계 위젯은 하나만 둘 수 있습니다' },
    { item: 'analogclock', toast: '아날로그 시계 위젯은 하나만 둘 수 있습니다' },
    { item: 'calendar', toast: '달력 위젯은 하나만 둘 수 있습니다' },
    { item: 'meal', toast: '급식표 위젯은 하나만 둘 수 있습니다' },
    { item: 'schedule', toast: '일정 위젯은 하나만 둘 수 있습니다' },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [
      widget('clock', 0, 0, 3, 1), widget('analogclock', 3, 0, 2, 2), widget('calendar', 5, 0, 2, 2),
      widget('meal', 7, 0, 3, 2), widget('schedule', 0, 1, 2, 2),
    ]);
    const stored = await storedDocument(page);
    for (const { item, toast } of cases) {
      await withContext(item, async () => {
        await openMenuAt(page, await cellCentre(page, 6, 6));
        assert.equal(await toastAfter(page, () => chooseItem(page, item)), toast);
        assert.equal(await menuIsOpen(page), false, 'the menu closes after a refusal too');
        await assertBoardUnchanged(board, before, stored);
      });
    }
  });
});

test('without room even at minimum size the toast asks to make room; a kind that still fits is added', async () => {
  // Full: one memo over the whole grid. One hole: only cell 11,7 is free.
  const full = [memo('a', 0, 0, 12, 8)];
  const oneHole = [memo('a', 0, 0, 12, 7), banner('b', 0, 7, 11, 1, '오늘의 할 일')];
  const cases = [
    { name: 'a memo on a full board', layout: full, item: 'memo', toast: FULL_BOARD_TOAST },
    { name: 'a tile on a full board', layout: full, item: 'draw', toast: FULL_BOARD_TOAST },
    { name: 'a banner where only one cell is free', layout: oneHole, item: 'text', toast: FULL_BOARD_TOAST },
    { name: 'a tile where only one cell is free', layout: oneHole, item: 'draw', added: { x: 11, y: 7, w: 1, h: 1 } },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    for (const { name, layout, item, toast, added } of cases) {
      await withContext(name, async () => {
        const before = await startWith(board, layout);
        const stored = await storedDocument(page);
        await openMenuAt(page, await cellCentre(page, 5, 3));
        if (toast) {
          assert.equal(await toastAfter(page, () => chooseItem(page, item)), toast);
          assert.equal(await menuIsOpen(page), false);
          await assertBoardUnchanged(board, before, stored);
        } else {
          await chooseItem(page, item);
          const widgets = (await currentDocument(page)).widgets;
          assert.deepEqual(rectOf(widgets[widgets.length - 1]), added);
          assert.equal((await takeWrites(board)).length, 1);
        }
      });
    }
  });
});

test('the delete question names the widget by its own text or its kind', async () => {
  const layout = [
    memo('memo-titled', 0, 0, 2, 2, '알림장'),
    memo('memo-untitled', 2, 0, 2, 2),
    memo('memo-markup', 8, 4, 2, 2, '<img src=x onerror=alert(1)>'),
    timetable('tt-named', 4, 0, '민준'),
    timetable('tt-unnamed', 5, 0),
    banner('text-long', 6, 0, 3, 1, '오늘도 힘차게 공부합시다'),
    banner('text-short', 9, 0, 3, 1, '짧은 글'),
    banner('text-markup', 6, 1, 3, 1, '<b>급식</b> & 우유'),
    banner('text-emoji', 9, 1, 3, 1, '🎉🎉 생일 축하해요 민준아'),
    banner('text-empty', 6, 2, 3, 1),
    widget('clock', 9, 2, 2, 1),
    widget('analogclock', 0, 2, 2, 2),
    widget('calendar', 2, 2, 2, 2),
    widget('meal', 0, 4, 3, 2),
    widget('schedule', 3, 4, 2, 2),
    tile('draw', 5, 4),
    { ...tile('weblink', 6, 4, 'weblink'), url: 'https://school.example', name: '학급 홈페이지' },
    tile('timer', 7, 4, 'timer'),
  ];
  const questions = {
    'memo-titled': "'알림장' 메모을(를) 삭제하시겠습니까?",
    'memo-untitled': '메모을(를) 삭제하시겠습니까?',
    'memo-markup': "'<img src=x onerror=alert(1)>' 메모을(를) 삭제하시겠습니까?",
    'tt-named': "'민준' 시간표을(를) 삭제하시겠습니까?",
    'tt-unnamed': '시간표을(를) 삭제하시겠습니까?',
    'text-long': "'오늘도 힘차게 공부'을(를) 삭제하시겠습니까?",
    'text-short': "'짧은 글'을(를) 삭제하시겠습니까?",
    'text-markup': "'<b>급식</b> '을(를) 삭제하시겠습니까?",
    'text-emoji': "'🎉🎉 생일 축하해요'을(를) 삭제하시겠습니까?",
    'text-empty': '텍스트을(를) 삭제하시겠습니까?',
    clock: '디지털 시계을(를) 삭제하시겠습니까?',
    analogclock: '아날로그 시계을(를) 삭제하시겠습니까?',
    calendar: '달력을(를) 삭제하시겠습니까?',
    meal: '급식표을(를) 삭제하시겠습니까?',
    schedule: '일정을(를) 삭제하시겠습니까?',
    draw: '뽑기을(를) 삭제하시겠습니까?',
    weblink: '웹페이지을(를) 삭제하시겠습니까?',
    timer: '타이머을(를) 삭제하시겠습니까?',
  };
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, layout);
    const stored = await storedDocument(page);
    for (const { id } of layout) {
      await withContext(id, async () => {
        assert.equal(await askToDelete(page, id), questions[id]);
        assert.equal(await page.evaluate(() => document.getElementById('confirm-modal-message').children.length), 0,
          'the question is plain text, no markup of the teacher\'s runs');
        await clickOn(page, '#confirm-modal-cancel');
        assert.equal(await confirmIsOpen(page), false);
      });
    }
    assert.deepEqual(board.dialogs, [], 'no script in a name ever ran');
    await assertBoardUnchanged(board, before, stored);
  });
});

test('"취소", the ✕ and Escape keep the widget; "삭제" removes only the asked one and saves once', async () => {
  const keepWays = [
    { name: '취소', close: (page) => clickOn(page, '#confirm-modal-cancel') },
    { name: 'the ✕ in the head', close: (page) => clickOn(page, '#confirm-modal-close') },
    { name: 'Escape', close: (page) => page.keyboard.press('Escape') },
  ];
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [memo('a', 0, 0, 3, 3, '준비물'), memo('b', 4, 0, 3, 3, '알림장'), widget('clock', 8, 0, 3, 1)]);
    const stored = await storedDocument(page);
    for (const { name, close } of keepWays) {
      await withContext(name, async () => {
        await askToDelete(page, 'a');
        await close(page);
        assert.equal(await confirmIsOpen(page), false, 'the question closes');
        assert.equal(await page.locator('#grid-canvas [data-id="a"]').count(), 1, 'the memo is still on the board');
        await assertBoardUnchanged(board, before, stored);
      });
    }

    // After the kept ones, the action that runs is the one asked last.
    await askToDelete(page, 'b');
    await clickOn(page, '#confirm-modal-ok');
    assert.equal(await confirmIsOpen(page), false, 'confirming closes the question');
    const expected = { ...before, widgets: before.widgets.filter((w) => w.id !== 'b') };
    assert.deepEqual(await currentDocument(page), expected);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#grid-canvas .gw')].map((el) => el.dataset.id)), ['a', 'clock']);
    const writes = await takeWrites(board);
    assert.equal(writes.length, 1, 'one save for the deletion');
    assert.deepEqual(documentOf(writes[0]), expected);
    assert.equal(await storedDocument(page), writes[0], 'local storage holds the saved document');

    // A widget whose body has no delete button of its own goes the same way.
    await askToDelete(page, 'clock');
    await clickOn(page, '#confirm-modal-ok');
    assert.deepEqual((await currentDocument(page)).widgets.map((w) => w.id), ['a']);
    assert.equal((await takeWrites(board)).length, 1);
  });
});

test('Escape closes only the menu while the delete question is open too; the next Escape cancels the question', async () => {
  await withBoard(async (board) => {
    const { page } = board;
    const before = await startWith(board, [memo('a', 0, 0, 3, 3, '준비물')]);
    const stored = await storedDocument(page);
    await askToDelete(page, 'a');
    // The question covers the board, so no right-click reaches it: the menu
    // is opened the way the board opens it.
    await page.evaluate(() => openContextMenu(700, 300, { x: 6, y: 3 }));
    assert.equal(await menuIsOpen(page), true);

    await page.keyboard.press('Escape');
    assert.deepEqual({ menu: await menuIsOpen(page), question: await confirmIsOpen(page) }, { menu: false, question: true },
      'the first Escape closes the menu alone');
    await page.keyboard.press('Escape');
    assert.equal(await confirmIsOpen(page), false, 'the second Escape cancels the question');
    await assertBoardUnchanged(board, before, stored);
  });
});
