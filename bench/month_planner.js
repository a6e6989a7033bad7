// Keystroke to saved in the month planner, in headless Chromium, with a 5 MB
// board document (memo pictures as data URLs): the time from a key press in
// a planner field until the document is in local storage and has been handed
// to the host's save, beside JSON.stringify of the same document, and where
// the time of one keystroke goes.
'use strict';

const { openBoard } = require('../test-support/browser-board');
const { pageApiScript, playRelay } = require('../test-support/fake-host');
const { median, quantile, fixed, pad } = require('./lib/common');

// 5 MB: near the most local storage takes (it counts two bytes per character).
const DOCUMENT_BYTES = 5 * 1000 * 1000;
const FRAME_MS = 1000 / 60;
const PLANNER_DAY = '20260819';

// The host as the board sees it, inside the page: the host's own page API,
// and in place of the host's relay an answer in the page that comes at once
// and notes when each document was handed over. The real host's own cost of
// a save (its relay and the file write) is measured in section 1.
const STAND_IN_HOST = `window.__handedOver = [];
(${playRelay})(document, (op, args) => {
  if (op === 'window.is_maximized') return false;
  if (op !== 'command') return null;
  if (args.command === 'settings_save') {
    window.__handedOver.push({ at: performance.now(), content: args.args.content });
    if (window.__handedOver.length > 4) window.__handedOver.shift();
    return null;
  }
  if (args.command === 'settings_load') return '';
  throw new Error('not available in the benchmark');
});
${pageApiScript('main')}`;

// Runs in the page: a board with a calendar, the schedule and four memos
// whose pictures make the document `bytes` long; then the planner open at
// August 2026 with the caret in one field.
function prepareBoard({ bytes, day }) {
  const picture = (length) => 'data:image/jpeg;base64,' + 'QUJD'.repeat(Math.ceil(length / 4)).slice(0, length);
  state.widgets = [
    { id: 'cal', type: 'calendar', x: 0, y: 0, w: 3, h: 4 },
    { id: 'sched', type: 'schedule', x: 3, y: 0, w: 4, h: 5 },
  ];
  for (let i = 0; i < 4; i += 1) {
    state.widgets.push({ id: 'm' + i, type: 'memo', x: 7 + (i % 2) * 2, y: Math.floor(i / 2) * 3, w: 2, h: 3,
      title: '사진 메모', text: '', textHtml: '' });
  }
  const base = JSON.stringify(state).length;
  const share = Math.floor((bytes - base) / 4) - 64;
  state.widgets.filter((w) => w.type === 'memo').forEach((memo) => {
    memo.textHtml = `<img class="memo-inline-img" src="${picture(share)}">`;
  });
  selectedDate = new Date(Number(day.slice(0, 4)), Number(day.slice(4, 6)) - 1, Number(day.slice(6)));
  if (!saveState()) throw new Error('saveState refused the document');
  buildGrid();
  openMonthModal();
  const field = document.querySelector(`.month-input[data-date-key="${day}"]`);
  field.focus();
  // When the key went down (the event's own time stamp, on the page's clock)
  // and when the input handlers had finished, schedule redraw included.
  window.__keys = [];
  document.addEventListener('keydown', (e) => window.__keys.push({ down: e.timeStamp, handled: null }), true);
  document.addEventListener('input', () => {
    const key = window.__keys[window.__keys.length - 1];
    if (key) key.handled = performance.now();
  });
  return JSON.stringify(state).length;
}

// Runs in the page: the parts of one keystroke's work, each on its own, in
// interleaved rounds, beside JSON.stringify alone.
function measureParts({ rounds }) {
  const parts = { stringify: [], storage: [], oneByte: [], oneByteStorage: [], handOver: [], schedule: [], saveState: [] };
  for (let round = 0; round < rounds + 2; round += 1) {
    let t = performance.now();
    const text = JSON.stringify(state);
    const stringify = performance.now() - t;
    t = performance.now();
    localStorage.setItem(STORAGE_KEY, text);
    const storage = performance.now() - t;
    // What saveState stores: the same document with Korean text as escapes,
    // one byte a character.
    t = performance.now();
    const oneByteText = documentText(state);
    const oneByte = performance.now() - t;
    t = performance.now();
    localStorage.setItem(STORAGE_KEY, oneByteText);
    const oneByteStorage = performance.now() - t;
    t = performance.now();
    window.settings.save(oneByteText);
    const handOver = performance.now() - t;
    t = performance.now();
    updateScheduleWidgets();
    const schedule = performance.now() - t;
    t = performance.now();
    if (!saveState()) throw new Error('saveState refused the document');
    const whole = performance.now() - t;
    if (round < 2) continue;  // warm-up
    parts.stringify.push(stringify);
    parts.storage.push(storage);
    parts.oneByte.push(oneByte);
    parts.oneByteStorage.push(oneByteStorage);
    parts.handOver.push(handOver);
    parts.schedule.push(schedule);
    parts.saveState.push(whole);
  }
  return parts;
}

async function pressAndWait(page, key) {
  const before = await page.evaluate(() => window.__keys.length);
  await page.keyboard.press(key);
  return page.waitForFunction((count) => {
    const entry = window.__keys[count];
    const last = window.__handedOver[window.__handedOver.length - 1];
    return entry && entry.handled !== null && last && last.at >= entry.down
      ? { down: entry.down, handled: entry.handled, saved: last.at } : null;
  }, before).then((handle) => handle.jsonValue());
}

// The last keystroke must be in both stores: the same document, holding what
// the field shows.
function checkStores({ day }) {
  const field = document.querySelector(`.month-input[data-date-key="${day}"]`);
  const local = localStorage.getItem(STORAGE_KEY);
  const handed = window.__handedOver[window.__handedOver.length - 1].content;
  if (local !== handed) return 'local storage and the host hold different documents';
  if (JSON.parse(local).events[day] !== field.value.trim()) return 'the stored text differs from the field';
  return null;
}

async function run({ keys = 40, partRounds = 20, log = console.log } = {}) {
  const board = await openBoard({
    viewport: { width: 1600, height: 916 },
    beforeLoad: (page) => page.addInitScript(STAND_IN_HOST),
  });
  try {
    const { page } = board;
    const size = await page.evaluate(prepareBoard, { bytes: DOCUMENT_BYTES, day: PLANNER_DAY });
    // A few keys first, so the page's code is warm.
    for (const key of ['b', 'Backspace', 'a', 'Backspace']) await pressAndWait(page, key);

    const toSaved = [];
    const toHandled = [];
    const stringifyBeside = [];
    for (let i = 0; i < keys; i += 1) {
      // Interleaved: one plain serialisation of the same document per key.
      stringifyBeside.push(await page.evaluate(() => {
        const t = performance.now();
        JSON.stringify(state);
        return performance.now() - t;
      }));
      const times = await pressAndWait(page, i % 5 === 4 ? 'Backspace' : String.fromCharCode(97 + (i % 26)));
      toSaved.push(times.saved - times.down);
      toHandled.push(times.handled - times.down);
    }
    const broken = await page.evaluate(checkStores, { day: PLANNER_DAY });
    if (broken) throw new Error(broken);
    const parts = await page.evaluate(measureParts, { rounds: partRounds });

    const spread = (values) => `${fixed(quantile(values, 0.25), 2)}–${fixed(quantile(values, 0.75), 2)}`;
    const line = (name, values) => `  ${name.padEnd(52)} median ${pad(fixed(median(values), 2), 7)} ms  (p25–p75 ${spread(values)} ms)`;
    const savedMedian = median(toSaved);
    const stringifyMedian = median(stringifyBeside);
    log(`document of ${size} characters (${fixed(size / 1e6, 2)} M), ${keys} key presses in a planner field`);
    log(line('key down → in local storage and handed to the host', toSaved));
    log(line('key down → input handled (schedule redrawn)', toHandled));
    log(line('JSON.stringify of the same document (interleaved)', stringifyBeside));
    log(`  key → saved: ${fixed(savedMedian / FRAME_MS, 2)} frames of 60 Hz (${fixed(FRAME_MS, 1)} ms); ` +
        `${fixed(savedMedian / stringifyMedian, 2)}× one JSON.stringify`);
    log(`where one keystroke's time goes (${partRounds} rounds, each part alone):`);
    log(line('JSON.stringify(state)', parts.stringify));
    log(line('localStorage.setItem of that text (two bytes a char)', parts.storage));
    log(line('documentText(state): escapes, long strings kept', parts.oneByte));
    log(line('localStorage.setItem of that text (one byte a char)', parts.oneByteStorage));
    log(`  storing the one-byte text: ${fixed(median(parts.oneByteStorage) / median(parts.storage), 2)}× the cost of the plain JSON text`);
    log(line('handing the text to the host (page API, stand-in relay)', parts.handOver));
    log(line('saveState (the three above in one call)', parts.saveState));
    log(line('updateScheduleWidgets (redraw + refit of 5 days)', parts.schedule));
    return { savedMedian, stringifyMedian, frames: savedMedian / FRAME_MS };
  } finally {
    await board.close();
  }
}

module.exports = { run };
