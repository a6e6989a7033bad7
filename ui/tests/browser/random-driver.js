// A seeded random driver for the board in Chromium: it plays a long run of
// what a teacher might do (adding widgets from the right-click menu,
// dragging, resizing, clicking whatever is on screen, typing, Enter, Tab,
// Escape, pasting, opening and closing dialogs) with real pointer and key
// events, and every so often checks that the stored board reloads to the
// board on screen. After every action it checks that dialogs never stack,
// that an open dialog holds the focus, and that no key removed a picture
// from a memo that did not have the focus. Every action is written down as it is played, so a failure
// comes with the list of actions that led to it.
'use strict';

const assert = require('node:assert/strict');
const { documentOf, waitFor } = require('./harness');

// A small 32-bit generator (xorshift with a multiply to mix the output):
// the same seed always gives the same run.
function seededRandom(seed) {
  let s = (seed >>> 0) || 0x9e3779b9;
  const next = () => {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return (Math.imul(s, 0x2545f491) >>> 0) / 0x100000000;
  };
  return {
    next,
    int: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

// What the driver may click. Left out: the window's own buttons (closing,
// minimising, full screen), and the controls that hand over to the system's
// file chooser or save dialog, which nobody answers in a test.
const CLICK_TARGETS = [
  '#grid-canvas [data-memo-text-id]', '#grid-canvas [data-memo-title-id]', '#grid-canvas [data-text-id]',
  '#grid-canvas .sched-detail', '#grid-canvas [data-sched-scale]', '#grid-canvas [data-edit-timetable]',
  '#grid-canvas [data-open-month]', '#grid-canvas [data-dish-photo]', '#grid-canvas [data-icon-open]',
  '#grid-canvas [data-edit-weblink]', '#grid-canvas [data-delete-widget]', '#grid-canvas .memo-inline-img',
  '#grid-canvas .memo-img-handle', '#grid-canvas .gw', '#settings-btn', '#mini-calendar button',
  '#grid-canvas .cal-day', '#grid-canvas button',
].join(',');
const DIALOG_TARGETS = 'button, input, textarea, select, [role="button"], .modal-overlay, .ms-symbol-btn, iframe';
const NEVER_CLICK = '#win-close, #win-min, #win-max, #fullscreen-btn, #export-btn, #import-btn, #ms-add-btn, input[type="file"], input[type="color"]';

const TEXTS = ['가나다', '수학 익힘책', 'abc', '1교시', ' ', '준비물: 색종이', '<b>굵게</b>', '&amp;', '12', '국어'];
const PASTES = ['받아쓰기 5번', '첫 줄\n둘째 줄', '줄 사이\n\n빈 줄', 'https://example.org', '<img src=x onerror=alert(1)>', '사과, 배, 감'];
const KEYS = ['Enter', 'Tab', 'Shift+Tab', 'Escape', 'Backspace', 'Delete', 'ArrowDown', 'ArrowRight', 'Shift+Enter', 'Home', 'End'];

// The action kinds and how often each is played, out of the sum.
const KINDS = [
  ['add', 6], ['drag', 8], ['resize', 6], ['click', 34], ['type', 16], ['key', 22], ['paste', 6], ['backdrop', 2],
];

function pickKind(random) {
  const total = KINDS.reduce((sum, [, weight]) => sum + weight, 0);
  let at = random.next() * total;
  for (const [kind, weight] of KINDS) {
    at -= weight;
    if (at < 0) return kind;
  }
  return KINDS[0][0];
}

// The boxes of the elements that a click may reach: those of the dialog on
// top when one is open (the rest of the page is covered), else those of the
// board, each only when the point at its middle is the element itself or
// inside it.
function clickableBoxes(page) {
  return page.evaluate(({ board, dialog, never }) => {
    const overlays = [...document.querySelectorAll('.modal-overlay.is-open')];
    const root = overlays.length ? overlays[overlays.length - 1] : document;
    const menu = document.querySelector('#context-menu.is-open');
    const selector = menu ? '#context-menu [data-fast-add]' : overlays.length ? dialog : board;
    const found = [];
    for (const el of (menu || root).querySelectorAll(selector)) {
      if (el.closest(never) || (el.matches && el.matches(never))) continue;
      const r = el.getBoundingClientRect();
      if (r.width < 4 || r.height < 4 || r.bottom < 0 || r.right < 0 || r.left > innerWidth || r.top > innerHeight) continue;
      const x = Math.min(innerWidth - 2, Math.max(1, r.left + r.width / 2));
      const y = Math.min(innerHeight - 2, Math.max(1, r.top + r.height / 2));
      const hit = document.elementFromPoint(x, y);
      if (!hit || !(el === hit || el.contains(hit))) continue;
      const label = el.id ? '#' + el.id : el.className && typeof el.className === 'string' ? el.tagName.toLowerCase() + '.' + el.className.split(' ')[0] : el.tagName.toLowerCase();
      found.push({ x: r.left, y: r.top, w: r.width, h: r.height, label });
    }
    return found;
  }, { board: CLICK_TARGETS, dialog: DIALOG_TARGETS, never: NEVER_CLICK });
}

function widgetBoxes(page) {
  return page.evaluate(() => [...document.querySelectorAll('#grid-canvas > .gw')].map((el) => {
    const r = el.getBoundingClientRect();
    return { id: el.dataset.id, x: r.left, y: r.top, w: r.width, h: r.height };
  }));
}

function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('grid-canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
}

function dialogOpen(page) {
  return page.evaluate(() => !!document.querySelector('.modal-overlay.is-open'));
}

// What keys may change of the memos' pictures: the number in each memo, and
// the memo that holds the focus.
function memoPictures(page) {
  return page.evaluate(() => {
    const focused = document.activeElement;
    const memo = focused && focused.closest ? focused.closest('#grid-canvas > .gw') : null;
    return {
      focused: memo ? memo.dataset.id : null,
      counts: Object.fromEntries([...document.querySelectorAll('#grid-canvas [data-memo-text-id]')]
        .map((body) => [body.getAttribute('data-memo-text-id'), body.querySelectorAll('img').length])),
    };
  });
}

// Checked after every action: dialogs never stack, and while one is open the
// focus is inside it (or nowhere, when what had it was taken away).
async function checkDialogs(page) {
  const seen = await page.evaluate(() => {
    const open = [...document.querySelectorAll('.modal-overlay.is-open')];
    const focused = document.activeElement;
    return {
      open: open.map((el) => el.id),
      focusOutside: open.length > 0 && focused !== document.body && !open[open.length - 1].contains(focused)
        ? (focused ? focused.outerHTML.slice(0, 80) : 'nothing') : null,
    };
  });
  assert.ok(seen.open.length <= 1, 'dialogs stacked: ' + seen.open.join(', '));
  assert.equal(seen.focusOutside, null, `the focus left the open dialog ${seen.open[0]}`);
}

// One action: chosen, written down, then played. Pictures leave a memo that
// stays on the board only by a key typed while that memo has the focus (no
// click or drag of the driver's removes one).
async function playAction(page, random, log) {
  const kind = pickKind(random);
  const before = await memoPictures(page);
  await playPointerOrKey(page, random, log, kind);
  const after = await memoPictures(page);
  for (const [id, count] of Object.entries(before.counts)) {
    if (id in after.counts && after.counts[id] < count) {
      assert.equal(before.focused, id, `a picture of memo ${id} went while the focus was on ${before.focused || 'no memo'}`);
    }
  }
}

async function playPointerOrKey(page, random, log, kind) {
  const mouse = page.mouse;
  const keyboard = page.keyboard;
  const point = (box) => ({ x: Math.round(box.x + 3 + random.next() * Math.max(1, box.w - 6)), y: Math.round(box.y + 3 + random.next() * Math.max(1, box.h - 6)) });
  switch (kind) {
    case 'add': {
      if (await dialogOpen(page)) return playKey(page, random, log);
      const at = point(await canvasBox(page));
      log.push(`right-click ${at.x},${at.y}`);
      await mouse.click(at.x, at.y, { button: 'right' });
      const items = await clickableBoxes(page);
      if (!items.length || !(await page.evaluate(() => !!document.querySelector('#context-menu.is-open')))) return;
      const item = random.pick(items);
      const p = point(item);
      log.push(`click menu item ${p.x},${p.y}`);
      await mouse.click(p.x, p.y);
      return;
    }
    case 'drag':
    case 'resize': {
      if (await dialogOpen(page)) return playKey(page, random, log);
      const widgets = await widgetBoxes(page);
      if (!widgets.length) return;
      const w = random.pick(widgets);
      // A drag takes the card by its top edge, where its own controls are
      // rarest; a resize by a corner or side, where the handles are.
      const from = kind === 'drag'
        ? { x: Math.round(w.x + w.w * (0.3 + random.next() * 0.4)), y: Math.round(w.y + Math.min(12, w.h / 4)) }
        : random.pick([
          { x: Math.round(w.x + w.w - 3), y: Math.round(w.y + w.h - 3) },
          { x: Math.round(w.x + w.w - 3), y: Math.round(w.y + w.h / 2) },
          { x: Math.round(w.x + w.w / 2), y: Math.round(w.y + w.h - 3) },
          { x: Math.round(w.x + 3), y: Math.round(w.y + 3) },
        ]);
      const to = point(await canvasBox(page));
      log.push(`${kind} ${w.id} from ${from.x},${from.y} to ${to.x},${to.y}`);
      await mouse.move(from.x, from.y);
      await mouse.down();
      await mouse.move(to.x, to.y, { steps: 4 });
      await mouse.up();
      return;
    }
    case 'click': {
      const boxes = await clickableBoxes(page);
      if (!boxes.length) return playKey(page, random, log);
      const target = random.pick(boxes);
      const p = point(target);
      const twice = random.int(8) === 0;
      log.push(`${twice ? 'double-click' : 'click'} ${target.label} at ${p.x},${p.y}`);
      if (twice) await mouse.dblclick(p.x, p.y);
      else await mouse.click(p.x, p.y);
      return;
    }
    case 'type': {
      const text = random.pick(TEXTS);
      log.push(`type ${JSON.stringify(text)}`);
      await keyboard.type(text);
      return;
    }
    case 'paste': {
      const text = random.pick(PASTES);
      log.push(`paste ${JSON.stringify(text)}`);
      await page.evaluate((value) => navigator.clipboard.writeText(value), text);
      await keyboard.press('Control+V');
      return;
    }
    case 'backdrop': {
      if (!(await dialogOpen(page))) return playKey(page, random, log);
      log.push('click the backdrop at 4,4');
      await mouse.click(4, 4);
      return;
    }
    default:
      return playKey(page, random, log);
  }
}

async function playKey(page, random, log) {
  const key = random.pick(KEYS);
  log.push(`press ${key}`);
  await page.keyboard.press(key);
}

// What the teacher sees of the board's contents: its widgets and the texts
// shown in them. The schedule's days are those of the week picked in the
// calendar, which a reload sets back to today: they are compared with the
// stored days instead.
function shownBoard(page) {
  return page.evaluate(() => {
    const texts = (selector, attr) => Object.fromEntries([...document.querySelectorAll(selector)]
      .map((el) => [el.getAttribute(attr), el.innerText.trim()]));
    return {
      widgets: [...document.querySelectorAll('#grid-canvas > .gw')].map((el) => el.dataset.id).sort(),
      banners: texts('#grid-canvas [data-text-id]', 'data-text-id'),
      memoTitles: texts('#grid-canvas [data-memo-title-id]', 'data-memo-title-id'),
      memoBodies: texts('#grid-canvas [data-memo-text-id]', 'data-memo-text-id'),
      days: texts('#grid-canvas [data-sched-key]', 'data-sched-key'),
      pictures: document.querySelectorAll('#grid-canvas .memo-inline-img').length,
    };
  });
}

function assertDaysShowStored(days, stored, when) {
  const events = stored.events || {};
  const expected = Object.fromEntries(Object.keys(days).map((key) => [key, String(events[key] || '').trim()]));
  assert.deepEqual(days, expected, 'the schedule shows other texts than it stores, ' + when);
}

function liveDocument(page) {
  return page.evaluate(() => JSON.parse(JSON.stringify(state)));
}

async function storedDocument(page) {
  const text = await page.evaluate(() => localStorage.getItem('varnelo'));
  assert.ok(text, 'the board is not stored');
  return documentOf(text);
}

// The check between runs of actions: the edit in progress is ended as a
// press beside it would end it, then the stored board must be the board in
// memory, the settings file must hold it too, and a reload must show the same
// widgets with the same texts.
async function checkReload(board) {
  const { page, host } = board;
  await page.evaluate(() => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement) focused.blur();
  });
  const stored = await storedDocument(page);
  assert.deepEqual(await liveDocument(page), stored, 'the board in memory differs from the stored board');
  await waitFor(() => host.file !== null && JSON.stringify(documentOf(host.file)) === JSON.stringify(stored),
    'the settings file to hold the stored board');
  const { days, ...before } = await shownBoard(page);
  assertDaysShowStored(days, stored, 'before the reload');
  await board.reload();
  assert.deepEqual(await storedDocument(page), stored, 'loading the board changed what is stored');
  assert.deepEqual(await liveDocument(page), stored, 'the reloaded board differs from the stored board');
  const { days: daysAfter, ...after } = await shownBoard(page);
  assert.deepEqual(after, before, 'the reloaded board shows other widgets or texts');
  assertDaysShowStored(daysAfter, stored, 'after the reload');
  assert.deepEqual(board.pageErrors, [], 'the page threw');
}

// Plays `count` actions from `seed`, checking every `checkEvery`. On a
// failure the error carries the seed and every action played since the
// board was last reloaded.
async function runRandomDriver(board, { seed, count, checkEvery }) {
  const random = seededRandom(seed);
  const { page } = board;
  await board.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: board.origin });
  let log = [];
  const all = [];
  for (let i = 1; i <= count; i += 1) {
    try {
      await playAction(page, random, log);
      // One frame, so that what the action started has been laid out.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(null))));
      assert.deepEqual(board.pageErrors, [], 'the page threw');
      await checkDialogs(page);
      if (i % checkEvery === 0 || i === count) {
        await checkReload(board);
        all.push(...log);
        log = [];
      }
    } catch (error) {
      const where = `seed ${seed}, action ${i}; actions since the last reload:\n  ${log.join('\n  ')}`;
      if (error instanceof Error) error.message += '\n' + where;
      throw error;
    }
  }
  return all.concat(log);
}

// ---------------------------------------------------------------------------
// The draw dialog's tools: a run of what a teacher does there (opening the
// draw tile, typing and pasting names, switching views, spinning and
// throwing the wheel, the exclusion switch, the bin and its undo, the
// ladder, the marble race, closing the dialog while something moves) on the
// page's clock, which only the run moves on. Checked after every action:
// the stored list is the list of chips, every announced winner was on the
// list when its draw began (and still is), no winner is announced after the
// list was emptied, and the page threw nothing.

const TOOL_NAMES = ['김민수', '이서연', '박지호', '최수아, 정우진', '1) 강하은\n2) 조예준', '윤지우/장서준', '\u200b', '김\u200b민수',
  '\u3164', '가나다라마바사아자차카타파하거너', '<b>한도윤</b>', '오지안*2', ' ', '서시우 신유나'];
const TOOL_PASTES = ['임하린\n한도윤\n오지안', '1. 권주원\n2. 황채원', '안건우, \u200b, 송다은', '류현우\t전소율', '홍예린'];
// The action kinds and how often each is played, out of the sum. With the
// dialog closed, any of them but waiting opens it from the draw tile.
const TOOL_KINDS = [
  ['close', 4], ['type', 12], ['paste', 5], ['backspace', 3], ['chip', 6], ['tab', 8], ['spin', 10],
  ['throw', 8], ['exclusion', 3], ['bin', 3], ['undo', 3], ['ladder', 5], ['race', 2], ['wait', 16],
];

function pickToolKind(random) {
  const total = TOOL_KINDS.reduce((sum, [, weight]) => sum + weight, 0);
  let at = random.next() * total;
  for (const [kind, weight] of TOOL_KINDS) {
    at -= weight;
    if (at < 0) return kind;
  }
  return 'wait';
}

// Written into the page after every load: a record, in the order things
// happened, of every draw the wheel began (with the list at that moment),
// every emptying of the list and every announcement (with whether the
// winner was on the list).
function recordDraws(page) {
  return page.evaluate(() => {
    window.__draws = [];
    const record = (entry) => window.__draws.push(entry);
    const proto = Wheel.prototype;
    const spinToItem = proto.spinToItem;
    proto.spinToItem = function recordSpin(...args) {
      record({ kind: 'start', by: 'button', names: drawNames().slice() });
      return spinToItem.apply(this, args);
    };
    const beginSpin = proto.beginSpin;
    proto.beginSpin = function recordThrow(speed, method) {
      if (method === 'interact') record({ kind: 'start', by: 'throw', names: drawNames().slice() });
      return beginSpin.call(this, speed, method);
    };
    const result = document.getElementById('roulette-result');
    const count = document.getElementById('draw-chips-count');
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.addedNodes) {
          if (!(node instanceof Element) || !node.classList.contains('draw-pill')) continue;
          const name = node.querySelector('b') ? node.querySelector('b').textContent : '';
          record({ kind: 'pill', name, onList: drawNames().includes(name) });
        }
      }
    }).observe(result, { childList: true, subtree: true });
    new MutationObserver(() => {
      if (count.textContent === '0명') record({ kind: 'emptied' });
    }).observe(count, { childList: true, characterData: true, subtree: true });
  });
}

// After every action: the chips are the stored list, and every announcement
// since the last look was the end of a draw that began on a list holding
// the winner, with the list not emptied since and the winner still on it.
async function checkToolState(page, draws) {
  const { stored, chips, count, entries, confetti } = await page.evaluate(() => ({
    stored: JSON.parse(localStorage.getItem('varnelo')).draw.names,
    chips: [...document.querySelectorAll('#draw-chips .draw-chip')].map((chip) => chip.querySelector('.draw-chip-name').textContent),
    count: document.getElementById('draw-chips-count').textContent,
    entries: window.__draws.splice(0),
    confetti: window.__confetti,
  }));
  assert.deepEqual(chips, stored, 'the chips are not the stored list');
  assert.equal(count, stored.length + '명');
  for (const name of stored) assert.ok(name.trim() !== '' && name.length <= 15, `a stored name ${JSON.stringify(name)}`);
  for (const entry of entries) {
    if (entry.kind === 'start') {
      draws.current = { names: entry.names, by: entry.by, emptied: false };
    } else if (entry.kind === 'emptied') {
      if (draws.current) draws.current.emptied = true;
    } else {
      const draw = draws.current;
      assert.ok(draw, `“${entry.name}” announced without a draw`);
      assert.ok(!draw.emptied, `“${entry.name}” announced after the list was emptied`);
      assert.ok(entry.name !== '' && draw.names.includes(entry.name),
        `“${entry.name}” announced, not on the list when the ${draw.by} began: ${draw.names.join(', ')}`);
      assert.ok(entry.onList, `“${entry.name}” announced, no longer on the list`);
      draws.current = null;
      draws.announced += 1;
    }
  }
  assert.equal(confetti, draws.announced, 'confetti thrown without a winner');
}

// What the next action may reach, in one look at the page: whether the
// dialog is open and which view it shows, and the boxes of the controls
// that show (a chip's ✕ only where the strip shows it).
function toolScene(page) {
  return page.evaluate(() => {
    const box = (el) => {
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return r.width > 4 && r.height > 4 ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
    };
    const modal = document.getElementById('draw-modal');
    const view = document.querySelector('#draw-modal .draw-view.is-on');
    const strip = document.getElementById('draw-chips').getBoundingClientRect();
    const chips = [...document.querySelectorAll('#draw-chips [data-chip-del]')].map((el) => ({ at: el.dataset.chipDel, box: box(el) }))
      .filter(({ box: b }) => b && b.x >= strip.left && b.x + b.width <= strip.right && b.y >= strip.top && b.y + b.height <= strip.bottom);
    const byId = (id) => box(document.getElementById(id));
    return {
      open: modal.classList.contains('is-open'),
      view: view ? view.id.replace('draw-view-', '') : '',
      tile: box(document.querySelector('#grid-canvas [data-icon-open="draw"]')),
      close: box(document.querySelector('[data-close-modal="draw-modal"]')),
      input: byId('draw-name-input'),
      bin: byId('draw-name-clear'),
      spin: byId('roulette-spin'),
      exclusion: byId('roulette-opt-remove'),
      wheel: box(document.querySelector('#roulette-wheel-box canvas')),
      undo: box(document.querySelector('#app-toast.is-visible .app-toast-action')),
      tabs: Object.fromEntries([...document.querySelectorAll('[data-draw-tab]')].map((el) => [el.dataset.drawTab, box(el)])),
      ladder: ['ladder-start-all-btn', 'ladder-shuffle-btn', 'ladder-reveal-btn'].map(byId)
        .concat([...document.querySelectorAll('#ladder-top-row button')].map(box)).filter(Boolean),
      chips,
    };
  });
}

const middle = (b) => [b.x + b.width / 2, b.y + b.height / 2];

// Half the spins and throws are left to come to rest: a run whose draws were
// all cut short would check no announcement.
async function maybeLetItTurn(page, random, log) {
  if (random.int(2) !== 0) return;
  log.push('wait 10000 ms');
  await page.clock.runFor(10_000);
}

async function playToolAction(page, random, log) {
  const kind = pickToolKind(random);
  const scene = await toolScene(page);
  const click = async (b, what) => {
    log.push(what);
    await page.mouse.click(...middle(b));
  };
  // Everything but waiting happens in the dialog: with it closed, the draw
  // tile opens it.
  if (!scene.open && kind !== 'wait') return click(scene.tile, 'click the draw tile');
  const onView = (view) => scene.view === view;
  switch (kind) {
    case 'close':
      return click(scene.close, 'close the dialog');
    case 'type': {
      const text = random.pick(TOOL_NAMES);
      await click(scene.input, `type ${JSON.stringify(text)} and Enter`);
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Delete');
      await page.keyboard.insertText(text);
      await page.keyboard.press('Enter');
      return;
    }
    case 'paste': {
      const text = random.pick(TOOL_PASTES);
      await page.evaluate((value) => navigator.clipboard.writeText(value), text);
      await click(scene.input, `paste ${JSON.stringify(text)}`);
      await page.keyboard.press('Control+V');
      await page.clock.runFor(20);
      return;
    }
    case 'backspace':
      await click(scene.input, 'Backspace in the empty field');
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Delete');
      await page.keyboard.press('Backspace');
      return;
    case 'chip': {
      if (!scene.chips.length) break;
      const chip = random.pick(scene.chips);
      return click(chip.box, `delete chip ${chip.at}`);
    }
    case 'tab': {
      const tab = random.pick(['marble', 'roulette', 'ladder']);
      return click(scene.tabs[tab], `tab ${tab}`);
    }
    case 'spin':
      if (!onView('roulette') || !scene.spin) break;
      await click(scene.spin, 'spin button');
      return maybeLetItTurn(page, random, log);
    case 'throw': {
      const b = onView('roulette') && scene.wheel;
      if (!b) break;
      const [cx, cy] = middle(b);
      const r = b.width * 0.3;
      const from = random.int(360);
      const turn = (random.next() * 2 - 1) * 120;
      const at = (deg) => [cx + Math.sin((deg * Math.PI) / 180) * r, cy - Math.cos((deg * Math.PI) / 180) * r];
      log.push(`throw from ${from}° by ${Math.round(turn)}°`);
      await page.mouse.move(...at(from));
      await page.mouse.down();
      for (let i = 1; i <= 6; i += 1) await page.mouse.move(...at(from + (turn * i) / 6));
      await page.mouse.up();
      return maybeLetItTurn(page, random, log);
    }
    case 'exclusion':
      if (!onView('roulette') || !scene.exclusion) break;
      return click(scene.exclusion, 'toggle the exclusion');
    case 'bin':
      return click(scene.bin, 'the bin');
    case 'undo':
      if (!scene.undo) break;
      return click(scene.undo, 'undo in the toast');
    case 'ladder':
      if (!onView('ladder') || !scene.ladder.length) break;
      return click(random.pick(scene.ladder), 'a ladder button');
    case 'race': {
      const frame = page.frame({ url: /\/tools\/marble-race\/index\.html/ });
      if (!frame || !onView('marble')) break;
      log.push('start the marble race');
      // Pressed as the game's own button is pressed, when it shows.
      await frame.evaluate(() => {
        const start = document.getElementById('btnStart');
        if (start && start.offsetParent !== null) start.click();
      }).catch(() => {});
      return;
    }
    default:
      break;
  }
  // Waiting, and what could not be done where the run stands: time passes,
  // mostly as long as a spin takes or longer, so that draws come to an end.
  const ms = random.pick([16, 400, 1500, 4000, 10_000, 10_000]);
  log.push(`wait ${ms} ms`);
  await page.clock.runFor(ms);
}

// Plays `count` actions from `seed` on a board holding a draw tile, whose
// page clock the caller has installed and paused. Answers how many winners
// were announced and how often each kind of action was played.
async function runToolsDriver(board, { seed, count }) {
  const random = seededRandom(seed);
  const { page } = board;
  await board.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: board.origin });
  await recordDraws(page);
  // Silent and without confetti (each is tested on its own in the draw's
  // tests): headless, a suspended audio context makes every tick of a spin
  // cost more than its frame, and the confetti, drawn on a canvas without a
  // graphics processor, took most of the run's time. What the confetti is
  // thrown for is still counted, once for each winner.
  await page.evaluate(() => {
    document.getElementById('roulette-opt-sound').checked = false;
    window.__confetti = 0;
    window.celebrate = () => { window.__confetti += 1; };
  });
  const draws = { current: null, announced: 0 };
  const log = [];
  for (let i = 1; i <= count; i += 1) {
    try {
      await playToolAction(page, random, log);
      // A frame, so that what the action started has begun.
      await page.clock.runFor(16);
      assert.deepEqual(board.pageErrors, [], 'the page threw');
      await checkToolState(page, draws);
    } catch (error) {
      const where = `seed ${seed}, action ${i}; the last actions:\n  ${log.slice(-40).join('\n  ')}`;
      if (error instanceof Error) error.message += '\n' + where;
      throw error;
    }
  }
  const actions = {};
  for (const entry of log) {
    const kind = entry.split(' ').slice(0, 2).join(' ');
    actions[kind] = (actions[kind] || 0) + 1;
  }
  return { announced: draws.announced, actions };
}

module.exports = { runRandomDriver, runToolsDriver, seededRandom };
