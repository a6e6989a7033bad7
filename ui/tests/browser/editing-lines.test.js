// Line breaks in the boxes edited in place (banners, memo bodies, schedule
// days), driven with real keys, pastes and clicks in Chromium: what the box
// shows once the edit ends is what a redraw and a restart show, the stored
// text holds one line feed per line, a long paste is one change fitted once,
// typing refits once per frame, and a rebuild searches no box whose size and
// text stayed the same.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor } = require('./harness');
const { bothStores } = require('./day-board');

const DAY_KEY = '20260819';
const WEDNESDAY = new Date(2026, 7, 19, 10, 0, 0);

const WIDGETS = [
  { id: 'banner', type: 'text', x: 0, y: 0, w: 4, h: 2, text: '' },
  { id: 'memo', type: 'memo', x: 0, y: 2, w: 4, h: 4, title: '알림장', text: '' },
  { id: 'sched', type: 'schedule', x: 5, y: 0, w: 4, h: 6 },
];

const KINDS = {
  banner: { widget: 'banner', text: '[data-text-id="banner"]', click: '[data-text-id="banner"]' },
  memo: { widget: 'memo', text: '[data-memo-text-id="memo"]', click: '[data-memo-text-id="memo"]' },
  day: { widget: 'sched', text: `.sched-text[data-sched-key="${DAY_KEY}"]`, click: `.sched-detail:has(> [data-sched-key="${DAY_KEY}"])` },
};

function storedText(doc, kind) {
  if (kind === 'day') return doc.events[DAY_KEY];
  return doc.widgets.find((w) => w.id === KINDS[kind].widget).text;
}

// A board holding `text` in the box of `kind`, whose clock stands on
// Wednesday 19 August 2026 (and runs on from there).
async function boardWithText(kind, text, { host } = {}) {
  const widgets = WIDGETS.map((w) => (w.id === KINDS[kind].widget && kind !== 'day' ? { ...w, text } : w));
  const events = kind === 'day' && text ? { [DAY_KEY]: text } : {};
  const fakeHost = host || new FakeHost({ file: JSON.stringify({ widgets, events }) });
  return openBoard({
    host: fakeHost,
    beforeLoad: (page) => page.clock.install({ time: WEDNESDAY }),
  });
}

async function centerOf(page, selector) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box, selector + ' is not on the board');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// An empty cell at the lower right of the board, away from every widget.
async function emptyPoint(page) {
  const canvas = await page.locator('#grid-canvas').boundingBox();
  return { x: canvas.x + canvas.width - 40, y: canvas.y + canvas.height - 40 };
}

async function clickBeside(page) {
  const point = await emptyPoint(page);
  await page.mouse.click(point.x, point.y);
}

async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+V');
}

// Starts editing the box with a click and puts the caret at the end of its
// text, or `back` characters before it.
async function caretIn(page, kind, back) {
  const point = await centerOf(page, KINDS[kind].click);
  await page.mouse.click(point.x, point.y);
  await page.keyboard.press('Control+End');
  for (let i = 0; i < back; i += 1) await page.keyboard.press('ArrowLeft');
}

// The text as the teacher sees it: its lines, their size and place. (The
// frame around a day's box may differ by a shade at its edge from one paint
// to the next; the text does not.)
async function pictureOf(page, kind) {
  return page.locator(KINDS[kind].text).screenshot({ animations: 'disabled', caret: 'hide' });
}

// A widget added from the board's menu rebuilds the whole board.
async function addClockFromMenu(page) {
  const point = await emptyPoint(page);
  await page.mouse.click(point.x, point.y, { button: 'right' });
  await page.waitForFunction(() => document.getElementById('context-menu').classList.contains('is-open'));
  await page.waitForFunction(() => document.getElementById('context-menu').getAnimations().every((a) => a.playState === 'finished'));
  const count = await page.locator('#grid-canvas .gw').count();
  await page.locator('#context-menu [data-fast-add="clock"]').click();
  await waitFor(async () => (await page.locator('#grid-canvas .gw').count()) === count + 1, 'the added clock');
}

// Typed Enters and pasted blank lines, at the end of a line and in its
// middle; a schedule day ends its edit at Enter, so it only takes pastes.
const CASES = [
  { kind: 'banner', how: 'typed', start: '가정통신문', back: 0, keys: ['Enter', 'Enter', '준비물'], stored: '가정통신문\n\n준비물' },
  { kind: 'banner', how: 'typed', start: '가정통신문준비물', back: 3, keys: ['Enter', 'Enter'], stored: '가정통신문\n\n준비물' },
  { kind: 'banner', how: 'pasted', start: '가정통신문', back: 0, paste: '\n\n준비물\n\n색연필', stored: '가정통신문\n\n준비물\n\n색연필' },
  { kind: 'banner', how: 'pasted', start: '가정통신문준비물', back: 3, paste: '\r\n\r\n알림\r\n\r\n', stored: '가정통신문\n\n알림\n\n준비물' },
  { kind: 'memo', how: 'typed', start: '사과\n바나나', back: 0, keys: ['Enter', 'Enter', '포도'], stored: '사과\n바나나\n\n포도' },
  { kind: 'memo', how: 'typed', start: '사과\n바나나포도', back: 2, keys: ['Enter', 'Enter'], stored: '사과\n바나나\n\n포도' },
  { kind: 'memo', how: 'pasted', start: '사과', back: 0, paste: 'a\n\nb\n', stored: '사과a\n\nb' },
  { kind: 'memo', how: 'pasted', start: '사과포도', back: 2, paste: '\n\n바나나\n\n', stored: '사과\n\n바나나\n\n포도' },
  { kind: 'day', how: 'pasted', start: '현장학습', back: 0, paste: '\n\n준비물: 도시락', stored: '현장학습\n\n준비물: 도시락' },
  { kind: 'day', how: 'pasted', start: '현장학습도시락', back: 3, paste: '\n\n', stored: '현장학습\n\n도시락' },
];

// One edit: the caret placed, the keys or the paste, a click beside the box.
async function runCase(c) {
  const board = await boardWithText(c.kind, c.start);
  await useBoard(board, async () => {
    const { page, context } = board;
    const label = `${c.how} ${c.back ? 'in the middle' : 'at the end'}`;
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await caretIn(page, c.kind, c.back);
    if (c.keys) {
      for (const key of c.keys) {
        if (key === 'Enter') await page.keyboard.press('Enter');
        else await page.keyboard.type(key);
      }
    } else {
      await paste(page, c.paste);
    }
    await clickBeside(page);
    const doc = await bothStores(board, (d) => storedText(d, c.kind) === c.stored, `the edit stored (${label})`);
    assert.equal(storedText(doc, c.kind), c.stored, label);
    const committed = await pictureOf(page, c.kind);

    await addClockFromMenu(page);
    assert.ok((await pictureOf(page, c.kind)).equals(committed), `the redraw shows other lines than the edit left (${label})`);

    await board.reload();
    assert.ok((await pictureOf(page, c.kind)).equals(committed), `the restart shows other lines than the edit left (${label})`);
  });
}

for (const kind of ['banner', 'memo', 'day']) {
  test(`${kind}: typed and pasted line breaks store one line feed each, and a redraw and a restart show what the end ` +
    'of the edit showed', async () => {
    for (const c of CASES.filter((entry) => entry.kind === kind)) await runCase(c);
  });
}

// The lines the memo body shows: the height of its content in lines.
function memoLines(page) {
  return page.$eval(KINDS.memo.text, (el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return Math.round(range.getBoundingClientRect().height / parseFloat(getComputedStyle(el).lineHeight));
  });
}

test('two Enters and a word at the end of a memo show four lines after the edit and four after a restart', async () => {
  const board = await boardWithText('memo', '받아쓰기\n수학 익힘책');
  await useBoard(board, async () => {
    const { page } = board;
    await caretIn(page, 'memo', 0);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('줄넘기');
    await clickBeside(page);
    await bothStores(board, (d) => storedText(d, 'memo') === '받아쓰기\n수학 익힘책\n\n줄넘기', 'the memo stored');
    assert.equal(await memoLines(page), 4, 'after the edit');
    await board.reload();
    assert.equal(await memoLines(page), 4, 'after a restart');
  });
});

// Counts every font size written to the text elements of `selector` from now
// on: a fit writes its trial sizes and then the size it found.
function watchFontSizes(page, selector) {
  return page.evaluate((sel) => {
    window.__fontWrites = [];
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        if (r.target instanceof Element && r.target.matches(sel)) window.__fontWrites.push(r.target.style.fontSize);
      }
    });
    observer.observe(document.getElementById('grid-canvas'), { attributes: true, attributeFilter: ['style'], subtree: true });
    window.__takeFontWrites = () => {
      for (const r of observer.takeRecords()) {
        if (r.target instanceof Element && r.target.matches(sel)) window.__fontWrites.push(r.target.style.fontSize);
      }
      const writes = window.__fontWrites;
      window.__fontWrites = [];
      return writes;
    };
  }, selector);
}

const takeFontWrites = (page) => page.evaluate(() => window.__takeFontWrites());

test('300 pasted lines go into a schedule day as one change, fitted once, stored whole and undone in one step', { timeout: 180000 }, async () => {
  const board = await boardWithText('day', '');
  await useBoard(board, async () => {
    const { page, context } = board;
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const lines = Array.from({ length: 300 }, (_, i) => `${i + 1}. 준비물 챙기기`);
    await caretIn(page, 'day', 0);
    await watchFontSizes(page, KINDS.day.text);
    await page.evaluate((sel) => {
      window.__inputs = 0;
      document.querySelector(sel).addEventListener('input', () => { window.__inputs += 1; });
    }, KINDS.day.text);
    await paste(page, lines.join('\r\n'));
    // The fit comes with the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await page.evaluate(() => window.__inputs), 1, 'the paste was not one change');
    const writes = await takeFontWrites(page);
    assert.ok(writes.length >= 1 && writes.length <= 10, `one fit writes at most ten sizes, not ${writes.length}`);
    assert.equal(await page.$eval(KINDS.day.text, (el) => el.style.fontSize), '8px', 'so many lines fit at the smallest size');

    await page.keyboard.press('Control+Z');
    assert.equal(await page.$eval(KINDS.day.text, (el) => el.textContent), '', 'one undo takes the whole paste back');
    await page.keyboard.press('Control+Shift+Z');
    await clickBeside(page);
    const doc = await bothStores(board, (d) => typeof (d.events || {})[DAY_KEY] === 'string', 'the day stored');
    assert.equal(doc.events[DAY_KEY], lines.join('\n'));
  });
});

test('typing into a banner refits it once per frame, however many keys came before the frame', async () => {
  const board = await boardWithText('banner', '우리 반 약속');
  await useBoard(board, async () => {
    const { page } = board;
    await caretIn(page, 'banner', 0);
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await watchFontSizes(page, KINDS.banner.text);
    await page.keyboard.type(' 서로 돕고 아끼기');
    assert.deepEqual(await takeFontWrites(page), [], 'a key refitted the banner before the frame');
    await page.clock.runFor(20);
    const writes = await takeFontWrites(page);
    assert.ok(writes.length >= 1 && writes.length <= 10, `one fit writes at most ten sizes, not ${writes.length}`);
    const fitted = await page.$eval(KINDS.banner.text, (el) => el.style.fontSize);
    await page.evaluate(() => fitAllTextWidgets());
    assert.equal(await page.$eval(KINDS.banner.text, (el) => el.style.fontSize), fitted, 'the frame\'s fit is the fit');
  });
});

test('a rebuild searches only the boxes whose size or text changed, and every box keeps its size', async () => {
  const widgets = [
    { id: 'b1', type: 'text', x: 0, y: 0, w: 4, h: 2, text: '서로 돕는 우리 반' },
    { id: 'b2', type: 'text', x: 0, y: 2, w: 3, h: 1, text: '쉬는 시간에는\n복도에서 걷기' },
    { id: 'sched', type: 'schedule', x: 5, y: 0, w: 4, h: 6 },
  ];
  const events = { 20260817: '받아쓰기', [DAY_KEY]: '현장학습\n도시락', 20260821: '' };
  const board = await openBoard({
    host: new FakeHost({ file: JSON.stringify({ widgets, events }) }),
    beforeLoad: (page) => page.clock.install({ time: WEDNESDAY }),
  });
  await useBoard(board, async () => {
    const { page } = board;
    const sizes = () => page.$$eval('.w-text-content, .sched-text', (els) => els.map((el) => el.style.fontSize));
    const before = await sizes();
    await watchFontSizes(page, '.w-text-content, .sched-text');
    // A full rebuild makes every box anew.
    await page.evaluate(() => rebuildGrid());
    const writes = await takeFontWrites(page);
    assert.equal(writes.length, before.length, 'each new text takes its size once, without a search');
    assert.deepEqual(await sizes(), before);

    // One banner made smaller is searched again; nothing else is.
    await page.evaluate(() => { state.widgets.find((w) => w.id === 'b1').h = 1; saveState(); buildGrid(); });
    // Fitted then or at the next frame, when the resize is seen.
    await waitFor(async () => (await sizes())[0] !== before[0], 'the smaller banner takes a smaller size');
    await page.evaluate(() => new Promise((settled) => requestAnimationFrame(() => requestAnimationFrame(settled))));
    const after = await takeFontWrites(page);
    assert.ok(after.length > 1, `the resized banner was not searched (${after.length} writes)`);
    assert.ok(after.length <= 10, `only the resized banner may be searched, ${after.length} writes`);
    const resized = await sizes();
    assert.deepEqual(resized.slice(1), before.slice(1), 'the other boxes keep their sizes');
    // A fresh start searches every box.
    await bothStores(board, (d) => d.widgets.find((w) => w.id === 'b1').h === 1, 'the smaller banner stored');
    await board.reload();
    assert.deepEqual(await sizes(), resized, 'a fresh search finds other sizes');
  });
});
