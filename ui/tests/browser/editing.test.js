// Inline editing on the board, driven with real pointer and keyboard input:
// how an edit starts, every way it ends and is stored, what a click routes
// to, the text scale steps, the move to a new day and the global keys.
'use strict';

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, readStorage, useBoard, waitFor } = require('./harness');

// A banner without text, a banner with a motto, a memo and a clock; the lower
// half of the board stays free for drags and for presses on empty cells.
const LAYOUT = [
  { id: 'banner', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '' },
  { id: 'motto', type: 'text', x: 0, y: 1, w: 5, h: 1, text: '서로 돕는 우리 반' },
  { id: 'memo', type: 'memo', x: 6, y: 0, w: 3, h: 3, title: '알림장', text: '사과 바나나 포도' },
  { id: 'clock', type: 'clock', x: 10, y: 0, w: 2, h: 1 },
];

const BANNER = '[data-text-id="banner"]';
const MOTTO = '[data-text-id="motto"]';
const MEMO_TITLE = '[data-memo-title-id="memo"]';
const MEMO_BODY = '[data-memo-text-id="memo"]';

async function boardWith(widgets = LAYOUT, { beforeLoad } = {}) {
  return openBoard({ host: new FakeHost({ file: JSON.stringify({ widgets }) }), beforeLoad });
}

// Every test runs on a board of its own and must leave no script error behind.
async function withBoard(widgets, body) {
  const board = await boardWith(widgets);
  return useBoard(board, body);
}

// The same with the page's clock held: what the keys and presses do shows on
// its own, before the typing store (typing-store.js) would store the typed
// text a second after the first key.
async function withClockHeld(widgets, body) {
  const start = new Date(2026, 2, 9, 12, 0, 0);
  const board = await boardWith(widgets, { beforeLoad: (page) => page.clock.install({ time: start }) });
  await board.page.clock.pauseAt(new Date(start.getTime() + 120000));
  return useBoard(board, body);
}

async function boxOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box, selector + ' is not on the board');
  return box;
}

async function clickCenter(page, selector, options) {
  const box = await boxOf(page, selector);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, options);
}

// The window point in the middle of characters [start, end) of the first
// text node inside the element.
function pointInText(page, selector, start, end) {
  return page.evaluate(([sel, from, to]) => {
    const el = document.querySelector(sel);
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    const node = walker.nextNode();
    const range = document.createRange();
    range.setStart(node, from);
    range.setEnd(node, to);
    const rect = range.getBoundingClientRect();
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2, left: rect.x };
  }, [selector, start, end]);
}

function editorState(page, selector) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    const selection = window.getSelection();
    const inside = selection.rangeCount > 0 && el.contains(selection.anchorNode) && el.contains(selection.focusNode);
    return {
      active: document.activeElement ? document.activeElement.outerHTML.slice(0, 80) : null,
      editable: el.isContentEditable,
      focused: document.activeElement === el,
      caretInside: inside && selection.isCollapsed,
      selected: selection.toString(),
      html: el.innerHTML,
    };
  }, selector);
}

function openEditors(page) {
  return page.evaluate(() => document.querySelectorAll('#grid-canvas [contenteditable="true"]').length);
}

function recordOf(doc, id) {
  return doc.widgets.find((w) => w.id === id);
}

function liveRecord(page, id) {
  return page.evaluate((wid) => JSON.parse(JSON.stringify(state.widgets.find((w) => w.id === wid))), id);
}

async function storedRecord(page, id) {
  const storage = await readStorage(page);
  assert.ok(storage.varnelo, 'local storage holds no board document');
  return recordOf(JSON.parse(storage.varnelo), id);
}

function lastSavedRecord(host, id) {
  assert.ok(host.saves.length > 0, 'nothing was written to the settings file');
  return recordOf(JSON.parse(host.saves[host.saves.length - 1]), id);
}

// Waits for the settings file write that follows a commit, then checks that
// the record, local storage and the settings file all hold `expected`.
async function assertStoredEverywhere(board, id, expected, savesBefore) {
  await waitFor(() => board.host.saves.length > savesBefore, 'a settings file write');
  const pick = (record) => Object.fromEntries(Object.keys(expected).map((key) => [key, record[key]]));
  assert.deepEqual(pick(await liveRecord(board.page, id)), expected, 'the widget record');
  assert.deepEqual(pick(await storedRecord(board.page, id)), expected, 'local storage');
  assert.deepEqual(pick(lastSavedRecord(board.host, id)), expected, 'the settings file');
}

// An empty grid cell in the free lower left part of the board.
async function emptyCellPoint(page) {
  const canvas = await boxOf(page, '#grid-canvas');
  return { x: canvas.x + canvas.width * 0.2, y: canvas.y + canvas.height * 0.85 };
}

describe('starting an edit', () => {
  test('clicking an empty banner opens it for typing with the caret inside; the trimmed text is stored', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page, host } = board;
      await clickCenter(page, BANNER);
      const started = await editorState(page, BANNER);
      assert.equal(started.editable, true);
      assert.equal(started.focused, true);
      assert.equal(started.caretInside, true);

      await page.keyboard.type('  오늘도 즐겁게  ');
      const before = host.saves.length;
      const cell = await emptyCellPoint(page);
      await page.mouse.click(cell.x, cell.y);
      await assertStoredEverywhere(board, 'banner', { text: '오늘도 즐겁게' }, before);
      assert.equal((await editorState(page, BANNER)).editable, false);
    });
  });

  test('a memo title emptied by the teacher can be clicked and typed into again', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page } = board;
      await clickCenter(page, MEMO_TITLE);
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Enter');
      assert.equal((await page.locator(MEMO_TITLE).innerText()).trim(), '메모');

      await clickCenter(page, MEMO_TITLE);
      const started = await editorState(page, MEMO_TITLE);
      assert.equal(started.editable, true);
      assert.equal(started.focused, true);
      assert.equal(started.caretInside, true);
      await page.keyboard.press('Control+A');
      await page.keyboard.type('준비물');
      await page.keyboard.press('Enter');
      assert.equal((await liveRecord(page, 'memo')).title, '준비물');
    });
  });

  test('the caret lands where the banner was clicked', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page } = board;
      // "서로 돕는 우리 반": the click falls on the left edge of "우".
      const point = await pointInText(page, MOTTO, 6, 7);
      await page.mouse.click(point.left + 2, point.y);
      await page.keyboard.type('멋진 ');
      await page.keyboard.press('Tab');
      assert.equal((await liveRecord(page, 'motto')).text, '서로 돕는 멋진 우리 반');
    });
  });
});

describe('ending an edit', () => {
  // Each way takes the focus away from a banner holding typed text, with all
  // of it selected. A press must also drop that selection; a right-button
  // press would otherwise leave it standing.
  const WAYS = [
    { name: 'a click on an empty cell of the board', press: true, act: async (page) => {
      const cell = await emptyCellPoint(page);
      await page.mouse.click(cell.x, cell.y);
    } },
    { name: 'a click on another widget', press: true, act: (page) => clickCenter(page, '.gw[data-id="clock"]') },
    { name: 'a press on the board frame outside the grid', press: true, act: async (page) => {
      const frame = await boxOf(page, '#main-bg');
      await page.mouse.click(frame.x + 5, frame.y + frame.height / 2);
    } },
    { name: 'a press on the title bar', press: true, act: async (page) => {
      const bar = await boxOf(page, '#titlebar');
      await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height / 2);
    } },
    // Dragging the window by its title bar takes the press away from the page,
    // so the browser moves no focus by itself.
    { name: 'a press on the title bar that keeps the focus where it is', press: true, act: async (page) => {
      await page.evaluate(() => document.getElementById('titlebar')
        .addEventListener('pointerdown', (e) => e.preventDefault()));
      const bar = await boxOf(page, '#titlebar');
      await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height / 2);
    } },
    { name: 'a right-button press on an empty cell', press: true, act: async (page) => {
      const cell = await emptyCellPoint(page);
      await page.mouse.click(cell.x, cell.y, { button: 'right' });
    } },
    { name: 'Tab moving the focus on', press: false, act: (page) => page.keyboard.press('Tab') },
  ];

  for (const way of WAYS) {
    test(`${way.name} commits the banner and saves it`, async () => {
      await withBoard(LAYOUT, async (board) => {
        const { page, host } = board;
        await clickCenter(page, BANNER);
        await page.keyboard.type('  우리 반 화이팅  ');
        await page.keyboard.press('Control+A');
        assert.equal((await editorState(page, BANNER)).selected.trim(), '우리 반 화이팅');
        const before = host.saves.length;

        await way.act(page);

        await assertStoredEverywhere(board, 'banner', { text: '우리 반 화이팅' }, before);
        const after = await editorState(page, BANNER);
        assert.equal(after.editable, false, 'still in editing mode');
        assert.equal(after.focused, false, 'still focused');
        if (way.press) assert.equal(after.selected, '', 'the selection survived the press');
      });
    });
  }

  test('a press inside the editor being edited keeps it open and commits nothing', async () => {
    await withClockHeld(LAYOUT, async (board) => {
      const { page, host } = board;
      const start = await pointInText(page, MOTTO, 0, 2);
      await page.mouse.click(start.x, start.y);
      await page.keyboard.type('늘 ');
      const before = host.saves.length;
      const end = await pointInText(page, MOTTO, 9, 11);
      await page.mouse.click(end.x, end.y);
      const state = await editorState(page, MOTTO);
      assert.equal(state.editable, true);
      assert.equal(state.focused, true);
      assert.equal(host.saves.length, before);
      assert.equal((await liveRecord(page, 'motto')).text, '서로 돕는 우리 반');
    });
  });

  const TITLE_CASES = [
    { typed: '  주간 알림  ', saved: '주간 알림' },
    { typed: '', saved: '메모' },
    { typed: '   ', saved: '메모' },
  ];
  for (const { typed, saved } of TITLE_CASES) {
    test(`Enter in a memo title typed as ${JSON.stringify(typed)} ends the edit and saves ${JSON.stringify(saved)}`, async () => {
      await withBoard(LAYOUT, async (board) => {
        const { page, host } = board;
        await clickCenter(page, MEMO_TITLE);
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Backspace');
        if (typed) await page.keyboard.type(typed);
        const before = host.saves.length;
        await page.keyboard.press('Enter');
        await assertStoredEverywhere(board, 'memo', { title: saved }, before);
        const after = await editorState(page, MEMO_TITLE);
        assert.equal(after.editable, false);
        assert.equal(after.focused, false);
        // What the card shows is what was stored, and Enter put no line break in.
        assert.equal(after.html, saved);
      });
    });
  }

  const MULTILINE = [
    { editor: 'banner', selector: BANNER, id: 'banner', key: 'text', start: '' },
    { editor: 'memo body', selector: MEMO_BODY, id: 'memo', key: 'text', start: '사과 바나나 포도' },
  ];
  for (const { editor, selector, id, key, start } of MULTILINE) {
    test(`Enter in a ${editor} starts a new line and keeps editing`, async () => {
      await withClockHeld(LAYOUT, async (board) => {
        const { page, host } = board;
        await clickCenter(page, selector);
        await page.keyboard.press('End');
        await page.keyboard.type('첫 줄');
        const before = host.saves.length;
        await page.keyboard.press('Enter');
        await page.keyboard.type('둘째 줄');
        const during = await editorState(page, selector);
        assert.equal(during.editable, true, JSON.stringify(during));
        assert.equal(during.focused, true);
        assert.equal(host.saves.length, before, 'Enter saved as if the edit had ended');

        const cell = await emptyCellPoint(page);
        await page.mouse.click(cell.x, cell.y);
        await assertStoredEverywhere(board, id, { [key]: start + '첫 줄\n둘째 줄' }, before);
      });
    });
  }
});

describe('closing the window in the middle of an edit', () => {
  // No click elsewhere before the window goes: the typed text must still
  // reach both stores. Local storage is read from a fresh page of the same
  // origin where the board page is gone.
  const CLOSES = [
    { name: 'closing the page', selector: MEMO_BODY, id: 'memo', key: 'text', typed: ' 수박', expected: '사과 바나나 포도 수박',
      close: async (board) => {
        await board.page.close({ runBeforeUnload: true });
        const page = await board.context.newPage();
        await page.goto(board.origin + '/__blank__');
        return page;
      } },
    { name: 'navigating away', selector: BANNER, id: 'banner', key: 'text', typed: '즐거운 하루', expected: '즐거운 하루',
      close: async (board) => {
        await board.page.goto(board.origin + '/__blank__');
        return board.page;
      } },
    { name: 'reloading', selector: MEMO_TITLE, id: 'memo', key: 'title', typed: ' 2주차', expected: '알림장 2주차',
      close: async (board) => {
        await board.reload();
        return board.page;
      } },
  ];

  for (const { name, selector, id, key, typed, expected, close } of CLOSES) {
    test(`${name} keeps the text typed into the ${id} ${key}`, async () => {
      const board = await boardWith();
      try {
        const { host } = board;
        await clickCenter(board.page, selector);
        await board.page.keyboard.press('End');
        await board.page.keyboard.type(typed);
        const before = host.saves.length;
        const page = await close(board);
        await waitFor(() => host.saves.length > before, 'the settings file write at close');
        assert.equal(lastSavedRecord(host, id)[key], expected, 'the settings file');
        assert.equal((await storedRecord(page, id))[key], expected, 'local storage');
        assert.deepEqual(board.pageErrors, []);
      } finally {
        await board.close();
      }
    });
  }

  test('the next start shows what was typed just before closing', async () => {
    const board = await boardWith();
    try {
      await clickCenter(board.page, BANNER);
      await board.page.keyboard.type('내일 봐요');
      await board.reload();
      assert.equal(await board.page.locator(BANNER).innerText(), '내일 봐요');
    } finally {
      await board.close();
    }
  });
});

describe('a click into an editor that has the focus', () => {
  const EDITORS = [
    { name: 'memo body', selector: MEMO_BODY, word: [3, 6], wordText: '바나나', tail: [7, 9], extended: '바나나 포도' },
    { name: 'banner', selector: MOTTO, word: [3, 5], wordText: '돕는', tail: [6, 8], extended: '돕는 우리' },
  ];

  for (const { name, selector, word, wordText, tail, extended } of EDITORS) {
    test(`a double-click selects a word of a ${name} at rest, and the second click keeps it`, async () => {
      await withBoard(LAYOUT, async (board) => {
        const { page } = board;
        const point = await pointInText(page, selector, ...word);
        await page.mouse.dblclick(point.x, point.y);
        const state = await editorState(page, selector);
        assert.equal(state.editable, true);
        assert.equal(state.focused, true);
        assert.equal(state.selected, wordText);
      });
    });

    test(`a further shift-click in an editing ${name} extends the selection instead of placing the caret`, async () => {
      await withBoard(LAYOUT, async (board) => {
        const { page } = board;
        await clickCenter(page, selector);
        const point = await pointInText(page, selector, ...word);
        await page.mouse.dblclick(point.x, point.y);
        assert.equal((await editorState(page, selector)).selected, wordText);
        const end = await pointInText(page, selector, ...tail);
        await page.keyboard.down('Shift');
        await page.mouse.click(end.x + 4, end.y);
        await page.keyboard.up('Shift');
        assert.equal((await editorState(page, selector)).selected, extended);
      });
    });
  }
});

describe('click routing', () => {
  test('a drag moves the widget without editing it, and a click right after the drag is ignored', async () => {
    // The moment after a drag in which clicks are ignored is measured with
    // the page's timers: holding the clock keeps that moment open.
    const noon = new Date(2026, 2, 9, 12, 0, 0);
    const board = await boardWith(LAYOUT, { beforeLoad: (page) => page.clock.install({ time: noon }) });
    try {
      const { page, host } = board;
      await page.clock.pauseAt(new Date(noon.getTime() + 30000));

      const from = await boxOf(page, MOTTO);
      const x = from.x + from.width / 2;
      const y = from.y + from.height / 2;
      const row = (await boxOf(page, '.gw[data-id="motto"]')).height;
      const before = host.saves.length;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x, y + row, { steps: 4 });
      await page.mouse.move(x, y + 2.2 * row, { steps: 4 });
      await page.mouse.up();
      await waitFor(() => host.saves.length > before, 'the save of the move');
      assert.equal(lastSavedRecord(host, 'motto').y, 3);
      assert.equal(await openEditors(page), 0, 'the drag started an edit');

      await clickCenter(page, MOTTO);
      assert.equal(await openEditors(page), 0, 'the click right after the drag started an edit');

      await page.clock.runFor(1000);
      await clickCenter(page, MOTTO);
      assert.equal((await editorState(page, MOTTO)).editable, true, 'a later click no longer starts an edit');
      assert.deepEqual(board.pageErrors, []);
    } finally {
      await board.close();
    }
  });

  const DELETE_BUTTONS = [
    { widget: 'banner', button: '.gw[data-id="banner"] [data-delete-widget="banner"]' },
    { widget: 'memo', button: '.gw[data-id="memo"] [data-delete-widget="memo"]' },
    { widget: 'clock', button: '.gw[data-id="clock"] [data-delete-widget="clock"]' },
  ];
  for (const { widget, button } of DELETE_BUTTONS) {
    test(`the delete button of the ${widget} asks to delete it and starts no edit`, async () => {
      await withBoard(LAYOUT, async (board) => {
        const { page } = board;
        await page.evaluate(() => {
          window.deleteRequests = [];
          window.requestDeleteWidget = (id) => window.deleteRequests.push(id);
        });
        // The delete buttons only take the pointer while it is over their widget.
        const card = await boxOf(page, `.gw[data-id="${widget}"]`);
        await page.mouse.move(card.x + card.width / 2, card.y + card.height / 2);
        await clickCenter(page, button);
        assert.deepEqual(await page.evaluate(() => window.deleteRequests), [widget]);
        assert.equal(await openEditors(page), 0);
      });
    });
  }

  test('the delete button inside an icon tile deletes, the rest of the tile opens the tool', async () => {
    const widgets = [{ id: 'draw1', type: 'draw', x: 0, y: 4, w: 1, h: 1 }];
    await withBoard(widgets, async (board) => {
      const { page } = board;
      // A tile shaped as the board renders icon tools: the delete button lives
      // inside the element that opens the tool.
      await page.evaluate(() => {
        const el = document.querySelector('.gw[data-id="draw1"]');
        el.innerHTML = '<div class="w-icon" data-icon-open="draw" data-widget-id="draw1" style="width:100%;height:100%">' +
          '<button type="button" class="widget-delete-btn gw-del-float" data-delete-widget="draw1">x</button>' +
          '<span class="w-icon-label">뽑기</span></div>';
        window.routed = [];
        window.requestDeleteWidget = (id) => window.routed.push(['delete', id]);
        window.openIconTool = (type, id) => window.routed.push(['open', type, id]);
      });
      await clickCenter(page, '.gw[data-id="draw1"] .w-icon-label');
      await clickCenter(page, '.gw[data-id="draw1"] [data-delete-widget]');
      assert.deepEqual(await page.evaluate(() => window.routed), [['open', 'draw', 'draw1'], ['delete', 'draw1']]);
    });
  });
});

describe('nextTextScale', () => {
  const CASES = [
    [1, 1, 1.15], [1.15, 1, 1.3], [1.3, 1, 1.45], [1.45, 1, 1.6], [1.6, 1, 1.6],
    [1, -1, 0.85], [0.85, -1, 0.7], [0.7, -1, 0.7],
    [undefined, 1, 1.15], [null, 1, 1.15], [0, 1, 1.15], [NaN, -1, 0.85], ['abc', -1, 0.85],
    ['1.3', 1, 1.45], [5, -1, 1.6], [0.1, 1, 0.7],
  ];

  test('one step up or down from each scale', async () => {
    await withBoard(LAYOUT, async (board) => {
      // NaN and undefined do not survive the trip into the page as arguments,
      // so each case is rebuilt there from its text.
      const inPage = CASES.map(([current, delta]) => [
        current === undefined ? 'undefined' : Number.isNaN(current) ? 'NaN' : JSON.stringify(current), delta,
      ]);
      const results = await board.page.evaluate((cases) => cases.map(([current, delta]) => {
        const value = current === 'undefined' ? undefined : current === 'NaN' ? NaN : JSON.parse(current);
        return nextTextScale(value, delta);
      }), inPage);
      CASES.forEach(([current, delta, expected], i) => {
        assert.equal(results[i], expected, `nextTextScale(${String(current)}, ${delta})`);
      });
    });
  });

  test('repeated steps land exactly on the listed scales', async () => {
    await withBoard(LAYOUT, async (board) => {
      const walk = await board.page.evaluate(() => {
        const seen = [];
        let scale = 1;
        for (const delta of [1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1]) {
          scale = nextTextScale(scale, delta);
          seen.push(scale);
        }
        return seen;
      });
      assert.deepEqual(walk, [1.15, 1.3, 1.45, 1.6, 1.45, 1.3, 1.15, 1, 0.85, 0.7, 0.7,
        0.85, 1, 1.15, 1.3, 1.45, 1.6, 1.6]);
    });
  });
});

describe('moving on to a new day', () => {
  // The board stands open over midnight. Before midnight the periodic check
  // runs at least once and must leave the board alone; by one minute after
  // midnight the board must show the new day.
  const NIGHTS = [
    { name: 'into the next day', eve: [2026, 2, 9], picked: null, morning: [2026, 3, 10] },
    { name: 'with another day picked in the calendar', eve: [2026, 2, 9], picked: [2026, 2, 3], morning: [2026, 3, 10] },
    { name: 'into a new month', eve: [2026, 2, 31], picked: [2026, 2, 20], morning: [2026, 4, 1] },
  ];

  const shownDay = (page) => page.evaluate(() => [selectedDate.getFullYear(), selectedDate.getMonth() + 1, selectedDate.getDate()]);
  const marked = (page) => page.evaluate(() => document.querySelector('.gw[data-id="motto"]').dataset.marker === 'old');

  for (const { name, eve, picked, morning } of NIGHTS) {
    test(`the board rebuilds for the new day within a minute after midnight, ${name}`, async () => {
      const at = (h, m, s) => new Date(eve[0], eve[1], eve[2], h, m, s);
      const board = await boardWith(LAYOUT, { beforeLoad: (page) => page.clock.install({ time: at(23, 58, 0) }) });
      try {
        const { page } = board;
        await page.clock.pauseAt(at(23, 58, 30));
        await page.evaluate((day) => {
          document.querySelector('.gw[data-id="motto"]').dataset.marker = 'old';
          if (day) selectedDate = new Date(day[0], day[1], day[2]);
        }, picked);
        const pickedShown = picked ? [picked[0], picked[1] + 1, picked[2]] : [eve[0], eve[1] + 1, eve[2]];

        await page.clock.runFor(80000); // 23:59:50
        assert.equal(await marked(page), true, 'the board was rebuilt before midnight');
        assert.deepEqual(await shownDay(page), pickedShown, 'the shown day changed before midnight');

        await page.clock.runFor(70000); // 00:01:00
        assert.equal(await marked(page), false, 'the board was not rebuilt for the new day');
        assert.deepEqual(await shownDay(page), morning);
        assert.equal(await page.locator(MOTTO).innerText(), '서로 돕는 우리 반');
        assert.deepEqual(board.pageErrors, []);
      } finally {
        await board.close();
      }
    });
  }
});

describe('global keys', () => {
  test('Escape with nothing open changes nothing and loses no typing', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page, host } = board;
      const before = host.saves.length;
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('#grid-canvas .gw').count(), LAYOUT.length);
      assert.equal(await page.evaluate(() => document.fullscreenElement), null);
      assert.equal(host.saves.length, before);
      assert.deepEqual(board.dialogs, []);

      await clickCenter(page, BANNER);
      await page.keyboard.type('조용히');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Tab');
      assert.equal((await liveRecord(page, 'banner')).text, '조용히');
    });
  });

  // Which dialog Escape closes when several are open: only the first in this
  // order, and dialogs outside it stay open.
  const ESCAPES = [
    { open: ['context-menu', 'settings-overlay'], closed: 'closeContextMenu' },
    { open: ['confirm-modal', 'timetable-modal', 'settings-overlay'], closed: 'closeConfirmModal' },
    { open: ['timetable-modal', 'settings-overlay'], closed: 'closeTimetableModal' },
    { open: ['settings-overlay'], closed: 'closeSettings' },
    { open: ['draw-modal'], closed: null },
    { open: ['month-modal', 'weblink-modal'], closed: null },
  ];
  test('Escape closes only the first open one of menu, confirmation, timetable editor, settings', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page } = board;
      for (const { open, closed } of ESCAPES) {
        await page.evaluate((ids) => {
          window.escapeCalls = [];
          for (const name of ['closeContextMenu', 'closeConfirmModal', 'closeTimetableModal', 'closeSettings']) {
            window[name] = () => window.escapeCalls.push(name);
          }
          for (const id of ids) document.getElementById(id).classList.add('is-open');
        }, open);
        await page.keyboard.press('Escape');
        const calls = await page.evaluate((ids) => {
          for (const id of ids) document.getElementById(id).classList.remove('is-open');
          return window.escapeCalls;
        }, open);
        assert.deepEqual(calls, closed ? [closed] : [], `Escape with ${open.join(', ')} open`);
      }
    });
  });

  test('F11 has its browser default suppressed, also while typing in an editor', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page } = board;
      await page.evaluate(() => {
        window.f11Defaults = [];
        window.addEventListener('keydown', (e) => {
          if (e.key === 'F11') window.f11Defaults.push(e.defaultPrevented);
        });
      });
      await page.keyboard.press('F11');
      await clickCenter(page, BANNER);
      await page.keyboard.press('F11');
      assert.deepEqual(await page.evaluate(() => window.f11Defaults), [true, true]);
    });
  });
});
