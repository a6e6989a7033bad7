// What the board's face costs while it runs, in headless Chromium: one
// updateClock tick with both clocks on the board (it runs every second for as
// long as the board is open), and fitAllTextWidgets on a board of 20 text
// banners (it runs on every window resize and after every rebuild).
'use strict';

const { bannerBoard, onBoard, spread } = require('./lib/board_page');
const { median, fixed } = require('./lib/common');

const FRAME_MS = 1000 / 60;
const TICK_TARGET_MS = 0.5;

const CLOCKS = [
  { id: 'clock', type: 'clock', x: 0, y: 0, w: 3, h: 1 },
  { id: 'analogclock', type: 'analogclock', x: 3, y: 0, w: 3, h: 3 },
];


// Runs in the page. The clock reads the time through `new Date()`; a stand-in
// Date moves one second per tick, so every tick turns all three hands and the
// digital text changes every sixtieth tick, as on the real board.
function measureTicks({ ticks, warmup, batchSize }) {
  const RealDate = Date;
  let now = new RealDate(2025, 2, 3, 8, 0, 0).getTime();
  window.Date = class extends RealDate {
    constructor(...args) {
      if (args.length) super(...args);
      else super(now);
    }
  };
  // The page's timer is coarse (0.1 ms without cross-origin isolation), so
  // ticks are timed in batches and each batch gives the mean of its ticks.
  const bare = [];
  const flushed = [];
  const batch = (count, flush) => {
    const t0 = performance.now();
    for (let i = 0; i < count; i += 1) {
      now += 1000;
      updateClock();
      // What a tick leaves for the next frame: style and layout of the board.
      if (flush) document.body.getBoundingClientRect();
    }
    return (performance.now() - t0) / count;
  };
  try {
    batch(warmup, true);
    for (let done = 0; done < ticks; done += batchSize) {
      bare.push(batch(batchSize, false));
      flushed.push(batch(batchSize, true));
    }
  } finally {
    window.Date = RealDate;
  }
  return { bare, flushed };
}

// Interleaved rounds of the board's refit of every banner and of the same
// banners fitted one after the other, which lays the page out nine times per
// banner instead of nine times in all.
function measureRefits({ rounds, warmup }) {
  const boxes = [...document.querySelectorAll('#grid-canvas .gw-text .w-textbox')];
  const together = [];
  const oneByOne = [];
  const sides = [
    () => fitAllTextWidgets(),
    () => { for (const box of boxes) fitText(box); },
  ];
  for (let i = 0; i < rounds + warmup; i += 1) {
    const order = i % 2 ? [1, 0] : [0, 1];
    const times = order.map((side) => {
      const t0 = performance.now();
      sides[side]();
      return performance.now() - t0;
    });
    if (i < warmup) continue;
    together.push(times[order.indexOf(0)]);
    oneByOne.push(times[order.indexOf(1)]);
  }
  return { boxes: boxes.length, together, oneByOne };
}


async function run({ ticks = 5000, refitRounds = 60, log = console.log } = {}) {
  const clock = await onBoard({ widgets: CLOCKS }, (page) => page.evaluate(measureTicks, { ticks, warmup: 200, batchSize: 100 }));
  const tick = median(clock.bare);
  const tickFlushed = median(clock.flushed);
  log(`updateClock, digital and analog clock on the board, ${ticks} ticks in batches of 100 (medians of batch means)`);
  log(`  tick alone                median ${fixed(tick * 1000, 1)} µs  (${spread(clock.bare.map((t) => t * 1000), 1)} µs)`);
  log(`  tick + style/layout flush median ${fixed(tickFlushed * 1000, 1)} µs  (${spread(clock.flushed.map((t) => t * 1000), 1)} µs)`);
  log(`  ratio to the 0.5 ms target: ${fixed(tick / TICK_TARGET_MS, 3)} (with flush ${fixed(tickFlushed / TICK_TARGET_MS, 3)}); ` +
      `share of the second between ticks: ${fixed((tickFlushed / 1000) * 100, 4)} %`);

  const refit = await onBoard({ widgets: bannerBoard() }, (page) => page.evaluate(measureRefits, { rounds: refitRounds, warmup: 5 }));
  const full = median(refit.together);
  const single = median(refit.oneByOne);
  log(`fitAllTextWidgets, ${refit.boxes} banners, ${refitRounds} interleaved rounds`);
  log(`  full refit              median ${fixed(full, 2)} ms  (${spread(refit.together, 2)} ms)`);
  log(`  fitText on each in turn median ${fixed(single, 2)} ms  (${spread(refit.oneByOne, 2)} ms)`);
  log(`  ratio to one 60 Hz frame (${fixed(FRAME_MS, 2)} ms): ${fixed(full / FRAME_MS, 3)}; ` +
      `one by one / all together: ${fixed(single / full, 2)}×`);
  return { tick, tickFlushed, refit: full };
}

module.exports = { run };
