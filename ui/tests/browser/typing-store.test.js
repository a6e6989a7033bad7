// What is typed is stored while the edit goes on, on the page's clock: every
// kind of box typed in and left open is in both stores within a second of the
// last key, while the box stays open, focused and untouched under the caret;
// fast typing saves at most once a second; a Korean syllable being composed
// is never stored half made, and its composition goes on undisturbed.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, readStorage, useBoard, waitFor } = require('./harness');

// A Monday: the schedule lists this week.
const START = new Date(2026, 2, 9, 9, 0, 0);
const MONDAY_KEY = '20260309';
// A store waits for the next frame after it falls due, at most this long.
const FRAME_MS = 100;
// Page time the clock runs on while the board boots, more than any boot
// takes; then it is held.
const BOOT_MS = 120000;

const LAYOUT = [
  { id: 'banner', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '' },
  { id: 'memo', type: 'memo', x: 6, y: 0, w: 3, h: 3, title: '알림장', text: '준비물' },
  { id: 'week', type: 'schedule', x: 0, y: 2, w: 3, h: 4 },
  { id: 'tt', type: 'timetable', x: 9, y: 0, w: 3, h: 3, name: '' },
];

// A board whose clock is held: time moves only when a test runs it.
async function withHeldBoard(body) {
  const host = new FakeHost({ file: JSON.stringify({ widgets: LAYOUT }) });
  const board = await openBoard({ host, beforeLoad: (page) => page.clock.install({ time: START }) });
  await board.page.clock.pauseAt(new Date(START.getTime() + BOOT_MS));
  return useBoard(board, body);
}

const widgetIn = (doc, id) => doc.widgets.find((w) => w.id === id);

async function openTimetableField(page, selector) {
  await page.hover('#grid-canvas > .gw[data-id="tt"]');
  await page.click('[data-edit-timetable="tt"]');
  await page.click(selector);
}

// Each kind of box: how the teacher gets into it, what is typed, and where
// the document keeps it.
const BOXES = [
  {
    box: 'a banner',
    selector: '[data-text-id="banner"]',
    open: (page) => page.click('[data-text-id="banner"]'),
    typed: '오늘도 즐겁게',
    stored: (doc) => widgetIn(doc, 'banner').text,
  },
  {
    box: 'a memo title',
    selector: '[data-memo-title-id="memo"]',
    open: async (page) => { await page.click('[data-memo-title-id="memo"]'); await page.keyboard.press('End'); },
    typed: ' 2',
    stored: (doc) => widgetIn(doc, 'memo').title,
    expected: '알림장 2',
  },
  {
    box: 'a memo body',
    selector: '[data-memo-text-id="memo"]',
    open: async (page) => { await page.click('[data-memo-text-id="memo"]'); await page.keyboard.press('Control+End'); },
    typed: ': 풀, 가위',
    stored: (doc) => widgetIn(doc, 'memo').text,
    expected: '준비물: 풀, 가위',
  },
  {
    box: 'a schedule day',
    selector: `[data-sched-key="${MONDAY_KEY}"]`,
    open: (page) => page.click(`[data-sched-key="${MONDAY_KEY}"]`),
    typed: '학부모 상담',
    stored: (doc) => doc.events[MONDAY_KEY],
  },
  {
    box: 'a timetable subject',
    selector: '#tt-modal-table input[data-day="화"][data-period="2"]',
    open: (page) => openTimetableField(page, '#tt-modal-table input[data-day="화"][data-period="2"]'),
    typed: '영어',
    stored: (doc) => widgetIn(doc, 'tt').schedules['화'][2],
  },
  {
    box: 'a timetable\'s name',
    selector: '#tt-modal-name',
    open: (page) => openTimetableField(page, '#tt-modal-name'),
    typed: '3학년 2반',
    stored: (doc) => widgetIn(doc, 'tt').name,
  },
];

// The box under the caret as the teacher has it: the element itself (marked),
// whether it has the focus and is open for typing, its text, and the caret
// as the number of characters before it and whether nothing is selected.
function boxState(page, selector) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (el instanceof HTMLInputElement) {
      return { marked: el.dataset.typingMark === 'before the store', focused: document.activeElement === el, open: true,
        text: el.value, caret: [el.selectionStart, el.selectionStart === el.selectionEnd] };
    }
    const selection = getSelection();
    const before = document.createRange();
    before.setStart(el, 0);
    before.setEnd(selection.focusNode, selection.focusOffset);
    return { marked: el.dataset.typingMark === 'before the store', focused: document.activeElement === el,
      open: el.isContentEditable, text: el.textContent, caret: [before.toString().length, selection.isCollapsed] };
  }, selector);
}

const liveDocument = (page) => page.evaluate(() => JSON.parse(JSON.stringify(state)));

for (const { box, selector, open, typed, stored, expected = typed } of BOXES) {
  test(`${box} typed in and left open is in both stores within a second, and stays open as it was`, async () => {
    await withHeldBoard(async ({ page, host }) => {
      const storeMs = await page.evaluate(() => TYPING_STORE_MS);
      const savesBefore = host.saves.length;
      const localBefore = (await readStorage(page)).varnelo;
      await open(page);
      await page.keyboard.type(typed);
      await page.evaluate((sel) => { document.querySelector(sel).dataset.typingMark = 'before the store'; }, selector);
      const before = await boxState(page, selector);
      assert.deepEqual([before.marked, before.focused, before.open, before.caret[1]], [true, true, true, true], JSON.stringify(before));
      assert.notEqual(stored(await liveDocument(page)), expected, 'stored before the clock ran');
      assert.deepEqual([host.saves.length, (await readStorage(page)).varnelo], [savesBefore, localBefore],
        'saved before the clock ran');

      await page.clock.runFor(storeMs + FRAME_MS);
      await waitFor(() => host.saves.length > savesBefore, 'a settings file write');
      assert.equal(stored(JSON.parse(host.saves[host.saves.length - 1])), expected, 'the settings file');
      assert.equal(stored(JSON.parse((await readStorage(page)).varnelo)), expected, 'local storage');
      assert.deepEqual(await boxState(page, selector), before, 'the box is as the teacher left it');
      assert.equal(host.saves.length, savesBefore + 1, 'one save');
    });
  });
}

test('typing without a pause saves at most once a second, and the last keys are stored within a second', async () => {
  await withHeldBoard(async ({ page, host }) => {
    const storeMs = await page.evaluate(() => TYPING_STORE_MS);
    await page.click('[data-text-id="banner"]');
    const keys = '가나다라마바사아자차카타파하'.repeat(4).slice(0, 50);
    const keyEveryMs = 100;
    const savesBefore = host.saves.length;
    for (const key of keys) {
      await page.keyboard.type(key);
      await page.clock.runFor(keyEveryMs);
    }
    await page.clock.runFor(storeMs + FRAME_MS);
    await waitFor(() => host.saves.length > savesBefore && widgetIn(JSON.parse(host.saves[host.saves.length - 1]), 'banner').text === keys,
      'every key stored');
    const saves = host.saves.length - savesBefore;
    const typingMs = keys.length * keyEveryMs;
    // One save for each second of typing, and the one after the last key.
    assert.ok(saves <= typingMs / storeMs + 1, `${saves} saves in ${typingMs} ms of typing`);
    assert.ok(saves >= typingMs / storeMs - 1, `${saves} saves: the typing was not stored as it went on`);
  });
});

test('a Korean syllable being composed is never stored half made, and its composition goes on undisturbed', async () => {
  await withHeldBoard(async ({ page, host }) => {
    const storeMs = await page.evaluate(() => TYPING_STORE_MS);
    const BANNER = '[data-text-id="banner"]';
    await page.click(BANNER);
    await page.evaluate((sel) => { document.querySelector(sel).dataset.typingMark = 'before the store'; }, BANNER);
    // The input method of the system, as Chromium's own IME interface drives it.
    const ime = await page.context().newCDPSession(page);
    const compose = (text) => ime.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    const storedBanner = async () => widgetIn(JSON.parse((await readStorage(page)).varnelo || host.file), 'banner').text;

    // 한: composed in three steps, the store falling due long before it ends.
    for (const step of ['ㅎ', '하', '한']) await compose(step);
    await page.clock.runFor(3 * storeMs);
    assert.equal(await storedBanner(), '', 'a syllable still being composed was stored');
    assert.deepEqual(await boxState(page, BANNER),
      { marked: true, focused: true, open: true, text: '한', caret: [1, true] }, 'during the composition');

    // Its end stores it at once, saved with the frame; the next syllable's
    // composition starts.
    await ime.send('Input.insertText', { text: '한' });
    assert.equal(widgetIn(await liveDocument(page), 'banner').text, '한', 'stored at the end of the composition');
    await page.clock.runFor(FRAME_MS);
    assert.equal(await storedBanner(), '한');
    for (const step of ['ㄱ', '그', '글']) await compose(step);
    await page.clock.runFor(3 * storeMs);
    assert.equal(await storedBanner(), '한', 'the second syllable was stored half made');
    await ime.send('Input.insertText', { text: '글' });
    await page.clock.runFor(FRAME_MS);
    await waitFor(() => widgetIn(JSON.parse(host.saves[host.saves.length - 1]), 'banner').text === '한글', 'the word in the settings file');
    assert.deepEqual(await boxState(page, BANNER),
      { marked: true, focused: true, open: true, text: '한글', caret: [2, true] }, 'after the composition');
  });
});
