// Editing text in place, in headless Chromium: a paste of 50 and of 300 lines
// into a schedule day and one keystroke in a banner of 10 000 characters,
// each timed from the event to the end of the frame that shows it fitted,
// against one fit of that same box (a full search) measured beside it; and
// fitAllTextWidgets on 20 banners after a rebuild that changed nothing
// against the same call when every banner's text changed (every box searched,
// which is what each call cost before unchanged boxes kept their fit).
'use strict';

const { bannerBoard, onBoard, spread } = require('./lib/board_page');
const { median, fixed } = require('./lib/common');


// Runs in the page: `rounds` interleaved pairs of (paste `lines` lines into
// an empty day, to the end of the next frame) and (one full fit of that day's
// box holding the pasted text).
async function measurePastes({ lines, rounds }) {
  const text = document.querySelector('.sched-text');
  const box = text.closest('.sched-detail');
  const pasted = Array.from({ length: lines }, (_, i) => `${i + 1}. 준비물 챙기기`).join('\n');
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  const paste = async () => {
    text.textContent = '';
    text.contentEditable = 'true';
    text.focus();
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    await nextFrame();
    const t0 = performance.now();
    text.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    return (await nextFrame()) - t0;
  };
  // A text the box has not been fitted to: one space more or less each time.
  let spare = false;
  const fit = () => {
    spare = !spare;
    text.lastChild.data = spare ? text.lastChild.data + ' ' : text.lastChild.data.slice(0, -1);
    const t0 = performance.now();
    fitText(box, '.sched-text', 0.62);
    return performance.now() - t0;
  };
  const pastes = [];
  const fits = [];
  for (let round = 0; round < rounds + 1; round += 1) {
    const p = await paste();
    const f = fit();
    if (round === 0) continue;  // warm-up
    pastes.push(p);
    fits.push(f);
  }
  text.blur();
  return { pastes, fits, stored: text.textContent.length };
}

// Runs in the page: interleaved (one typed character in a banner of
// `length` characters, to the end of the frame that refits it) and (one full
// fit of that banner).
async function measureKeystrokes({ rounds }) {
  const text = document.querySelector('[data-text-id="long"]');
  const box = text.closest('.w-textbox');
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
  text.contentEditable = 'true';
  text.focus();
  const range = document.createRange();
  range.selectNodeContents(text);
  range.collapse(false);
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  let spare = false;
  const keys = [];
  const fits = [];
  for (let round = 0; round < rounds + 1; round += 1) {
    await nextFrame();
    const t0 = performance.now();
    // What a key press does to the box: the editor's text insertion, whose
    // input event the board answers.
    document.execCommand('insertText', false, '가');
    const key = (await nextFrame()) - t0;
    spare = !spare;
    document.execCommand('insertText', false, spare ? ' ' : '.');
    const t1 = performance.now();
    fitText(box);
    const fit = performance.now() - t1;
    if (round === 0) continue;
    keys.push(key);
    fits.push(fit);
  }
  text.blur();
  return { keys, fits, length: text.textContent.length };
}

// Runs in the page, in interleaved rounds: buildGrid of the same banners,
// and of banners whose every text changed (each box searched again); then
// fitAllTextWidgets on banners that did not change since their last fit, and
// on banners whose every text changed, which is what every call cost before
// unchanged boxes kept their fit.
function measureRebuildFits({ rounds }) {
  const banners = state.widgets.filter((w) => w.type === 'text');
  const flip = (text) => (text.endsWith(' ') ? text.trimEnd() : text + ' ');
  const timed = (body) => {
    const t0 = performance.now();
    body();
    // Layout is part of what a rebuild costs.
    document.getElementById('grid-canvas').getBoundingClientRect();
    return performance.now() - t0;
  };
  const pairs = (sides) => {
    const results = [[], []];
    for (let round = 0; round < rounds + 2; round += 1) {
      const order = round % 2 ? [1, 0] : [0, 1];
      const times = order.map((side) => sides[side]());
      if (round < 2) continue;
      results[0].push(times[order.indexOf(0)]);
      results[1].push(times[order.indexOf(1)]);
    }
    return results;
  };
  const [rebuildKept, rebuildChanged] = pairs([
    () => timed(() => buildGrid()),
    () => {
      for (const w of banners) w.text = flip(w.text);
      return timed(() => buildGrid());
    },
  ]);
  const [fitKept, fitChanged] = pairs([
    () => timed(() => fitAllTextWidgets()),
    () => {
      for (const el of document.querySelectorAll('#grid-canvas .w-text-content')) el.textContent = flip(el.textContent);
      return timed(() => fitAllTextWidgets());
    },
  ]);
  return { rebuildKept, rebuildChanged, fitKept, fitChanged, banners: banners.length };
}


function longText(length) {
  const sentence = '오늘은 현장학습 날입니다. 준비물을 꼭 챙기세요. ';
  return sentence.repeat(Math.ceil(length / sentence.length)).slice(0, length);
}


async function run({ pasteRounds = 6, keyRounds = 12, refitRounds = 40, log = console.log } = {}) {
  const schedule = { widgets: [{ id: 'sched', type: 'schedule', x: 0, y: 0, w: 5, h: 6 }] };
  for (const lines of [50, 300]) {
    const r = await onBoard(schedule, (page) => page.evaluate(measurePastes, { lines, rounds: pasteRounds }));
    const paste = median(r.pastes);
    const fit = median(r.fits);
    log(`paste of ${lines} lines into a schedule day (${r.stored} characters), to the end of the frame, ${pasteRounds} rounds`);
    log(`  paste          median ${fixed(paste, 1)} ms  (${spread(r.pastes, 1)} ms)`);
    log(`  one fit of it  median ${fixed(fit, 1)} ms  (${spread(r.fits, 1)} ms)`);
    log(`  ratio paste / one fit: ${fixed(paste / fit, 2)}×`);
  }

  const banner = { widgets: [{ id: 'long', type: 'text', x: 0, y: 0, w: 8, h: 6, text: longText(10000) }] };
  const k = await onBoard(banner, (page) => page.evaluate(measureKeystrokes, { rounds: keyRounds }));
  const key = median(k.keys);
  const keyFit = median(k.fits);
  log(`a keystroke in a banner of ${k.length} characters, to the end of the frame, ${keyRounds} rounds`);
  log(`  keystroke      median ${fixed(key, 1)} ms  (${spread(k.keys, 1)} ms)`);
  log(`  one fit of it  median ${fixed(keyFit, 1)} ms  (${spread(k.fits, 1)} ms)`);
  log(`  ratio keystroke / one fit: ${fixed(key / keyFit, 2)}×`);

  const f = await onBoard({ widgets: bannerBoard() }, (page) => page.evaluate(measureRebuildFits, { rounds: refitRounds }));
  log(`${f.banners} banners, ${refitRounds} interleaved rounds each`);
  const rows = [
    ['buildGrid, texts unchanged', f.rebuildKept], ['buildGrid, every text changed', f.rebuildChanged],
    ['fitAllTextWidgets, nothing changed', f.fitKept], ['fitAllTextWidgets, every text changed', f.fitChanged],
  ];
  for (const [name, values] of rows) log(`  ${name.padEnd(38)} median ${fixed(median(values), 2)} ms  (${spread(values, 2)} ms)`);
  const kept = median(f.fitKept);
  const changed = median(f.fitChanged);
  log(`  ratio buildGrid unchanged / changed: ${fixed(median(f.rebuildKept) / median(f.rebuildChanged), 3)}; ` +
      `fitAllTextWidgets unchanged / changed (its previous cost): ${fixed(kept / changed, 3)}`);
  return { key, keyFit, kept, changed };
}

module.exports = { run };
