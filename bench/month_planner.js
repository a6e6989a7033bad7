// Keystroke to saved in the month planner with a 5 MB board document (memo
// pictures as data URLs): the time from a key press in a planner field until
// the document is in local storage and has been handed to the host's save,
// in headless Chromium beside JSON.stringify of the same document, then in
// the host as it ships; and where the time of one keystroke goes in each.
'use strict';

const fs = require('node:fs');
const { openBoard } = require('../test-support/browser-board');
const { pageApiScript, playRelay, expandPieced } = require('../test-support/fake-host');
const { boardGlobalsInstaller } = require('../test-support/board-globals');
const { makeHome, median, quantile, fixed, pad } = require('./lib/common');

// 5 MB: near the most local storage takes (Chromium's counts two bytes a
// character, WebKit's 5 MiB one byte a character of the stored text).
const DOCUMENT_BYTES = 5 * 1000 * 1000;
const FRAME_MS = 1000 / 60;
const PLANNER_DAY = '20260819';

// The host as the board sees it, inside the page: the host's own page API,
// and in place of the host's relay an answer in the page that comes at once
// and notes when each document was handed over. The real host's own cost of
// a save (its relay and the file write) is measured in section 1. The page
// names the pictures the host holds already; the stand-in puts them back as
// the host does, so that what it got can be compared.
const STAND_IN_HOST = `window.__handedOver = [];
const held = new Map();
(${playRelay})(document, (op, args) => {
  if (op === 'window.is_maximized') return false;
  if (op !== 'command') return null;
  if (args.command === 'settings_save') {
    const at = performance.now();
    window.__handedOver.push({ at, content: (${expandPieced})(args.args.content, held) });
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
// interleaved rounds; with `plainText`, beside JSON.stringify alone and its
// text stored (WebKit's local storage refuses that text at 5 MB: it keeps it
// at two bytes a character).
function measureParts({ rounds, plainText }) {
  const parts = { stringify: [], storage: [], oneByte: [], oneByteStorage: [], handOver: [], schedule: [], saveState: [] };
  for (let round = 0; round < rounds + 2; round += 1) {
    const took = {};
    const time = (name, work) => {
      const t = performance.now();
      const value = work();
      took[name] = performance.now() - t;
      return value;
    };
    if (plainText) {
      const text = time('stringify', () => JSON.stringify(state));
      time('storage', () => localStorage.setItem(STORAGE_KEY, text));
    }
    // What saveState stores: the same document with Korean text as escapes,
    // one byte a character.
    const oneByteText = time('oneByte', () => documentText(state));
    time('oneByteStorage', () => localStorage.setItem(STORAGE_KEY, oneByteText));
    time('handOver', () => window.settings.save(oneByteText));
    time('schedule', () => updateScheduleWidgets());
    if (!time('saveState', () => saveState())) throw new Error('saveState refused the document');
    if (round < 2) continue;  // warm-up
    for (const [name, ms] of Object.entries(took)) parts[name].push(ms);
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

// Runs in the host's page: the real settings service, with the moment each
// document is handed to it noted, as the stand-in host notes it in Chromium.
function noteHandOvers() {
  const save = window.settings.save;
  window.__handedOver = [];
  window.settings.save = (content) => {
    const at = performance.now();
    window.__handedOver.push({ at, content });
    if (window.__handedOver.length > 4) window.__handedOver.shift();
    if (window.__onHandedOver) window.__onHandedOver(at);
    return save(content);
  };
}

// Runs in the host's page: one keystroke's input in the planner field, as the
// field's editor raises it after a key (the host's window has no keyboard of
// its own on a virtual screen), from a quiet moment after a frame until the
// document is handed to the host.
async function typeInHost({ day, key }) {
  const field = document.querySelector(`.month-input[data-date-key="${day}"]`);
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const handed = new Promise((resolve) => { window.__onHandedOver = resolve; });
  const down = performance.now();
  if (key === 'Backspace') field.value = field.value.slice(0, -1);
  else field.value += key;
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: key === 'Backspace' ? 'deleteContentBackward' : 'insertText', data: key === 'Backspace' ? null : key }));
  const handled = performance.now();
  const saved = await handed;
  window.__onHandedOver = null;
  return { down, handled, saved };
}

// The same board and keystrokes in the host as it ships: WebKitGTK, the real
// page API and relay, the settings file written at every save.
async function runInHost({ Probe, keys, partRounds }) {
  const home = makeHome('planner');
  const probe = new Probe(home);
  try {
    await probe.booted();
    await probe.eval(boardGlobalsInstaller());
    const size = await probe.eval(`(${noteHandOvers})();
      return (${prepareBoard})(${JSON.stringify({ bytes: DOCUMENT_BYTES, day: PLANNER_DAY })});`);
    const press = (key) => probe.eval(`return await (${typeInHost})(${JSON.stringify({ day: PLANNER_DAY, key })});`);
    for (const key of ['b', 'Backspace', 'a', 'Backspace']) await press(key);
    const toSaved = [];
    const toHandled = [];
    for (let i = 0; i < keys; i += 1) {
      const times = await press(i % 5 === 4 ? 'Backspace' : String.fromCharCode(97 + (i % 26)));
      toSaved.push(times.saved - times.down);
      toHandled.push(times.handled - times.down);
    }
    const broken = await probe.eval(`return (${checkStores})(${JSON.stringify({ day: PLANNER_DAY })});`);
    if (broken) throw new Error('in the host: ' + broken);
    const parts = await probe.eval(`return (${measureParts})(${JSON.stringify({ rounds: partRounds, plainText: false })});`);
    // The last save has reached the file: it holds what local storage holds.
    await probe.eval('await flushSettingsFile(); return 1');
    const local = await probe.eval('return localStorage.getItem(STORAGE_KEY)');
    if (fs.readFileSync(home.settingsFile, 'utf8') !== local) {
      throw new Error('in the host: the settings file differs from local storage');
    }
    return { size, toSaved, toHandled, parts };
  } finally {
    await probe.stop();
    home.remove();
  }
}

async function run({ Probe, keys = 40, partRounds = 20, log = console.log } = {}) {
  const spread = (values) => `${fixed(quantile(values, 0.25), 2)}–${fixed(quantile(values, 0.75), 2)}`;
  const line = (name, values) => `  ${name.padEnd(52)} median ${pad(fixed(median(values), 2), 7)} ms  (p25–p75 ${spread(values)} ms)`;
  let result;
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
    const parts = await page.evaluate(measureParts, { rounds: partRounds, plainText: true });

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
    result = { savedMedian, stringifyMedian, frames: savedMedian / FRAME_MS };
  } finally {
    await board.close();
  }

  const host = await runInHost({ Probe, keys, partRounds });
  const hostSaved = median(host.toSaved);
  log(`in the host as it ships (WebKitGTK, real relay and settings file), document of ${host.size} characters, ` +
      `${keys} inputs in the same field:`);
  log(line('input → in local storage and handed to the host', host.toSaved));
  log(line('input → input handled (schedule redrawn)', host.toHandled));
  log(`  input → saved: ${fixed(hostSaved / FRAME_MS, 2)} frames of 60 Hz; ${fixed(hostSaved / result.savedMedian, 2)}× Chromium's key → saved above`);
  log(line('documentText(state)', host.parts.oneByte));
  log(line('localStorage.setItem of that text', host.parts.oneByteStorage));
  log(line('handing the text to the host (page API, real relay)', host.parts.handOver));
  log(line('saveState (the three above in one call)', host.parts.saveState));
  log(line('updateScheduleWidgets (redraw + refit of 5 days)', host.parts.schedule));
  return { ...result, hostSavedMedian: hostSaved };
}

module.exports = { run };
