// When a window first shows the picture it settles on: from a process's
// start, its window is dumped from the X screen over and over; once the run
// is over, the answer is the first dump from which every later one matches
// the last (clocks ticking change a few pixels only). The same measure for
// the host and for Chromium, whatever each reports about itself.
'use strict';

const { execFile } = require('node:child_process');
const { promisify } = require('node:util');
const { parseXwd, windowOfProcess } = require('../../test-support/window-picture');

const run = promisify(execFile);
// Every STEP-th pixel across and down stands for the picture.
const STEP = 6;
// Share of those pixels that must match the settled picture, each within
// TOLERANCE on the sum of its channels.
const SAME_SHARE = 0.985;
const TOLERANCE = 24;
// How long the picture must hold still to count as settled.
const STILL_MS = 3000;

async function sample(windowId) {
  const { stdout } = await run('xwd', ['-id', windowId, '-silent'], { encoding: 'buffer', maxBuffer: 256 * 1024 * 1024 });
  const picture = parseXwd(stdout);
  const values = [];
  for (let y = 0; y < picture.height; y += STEP) {
    for (let x = 0; x < picture.width; x += STEP) values.push(...picture.rgb(x, y));
  }
  return { width: picture.width, height: picture.height, values: Uint8Array.from(values) };
}

// More than this share of one colour: a window showing only its background.
const BLANK_SHARE = 0.9;

function commonestShare(dump) {
  const counts = new Map();
  for (let i = 0; i < dump.values.length; i += 3) {
    const key = (dump.values[i] << 16) | (dump.values[i + 1] << 8) | dump.values[i + 2];
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return Math.max(...counts.values()) / (dump.values.length / 3);
}

function sameShare(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 0;
  let same = 0;
  for (let i = 0; i < a.values.length; i += 3) {
    const d = Math.abs(a.values[i] - b.values[i]) + Math.abs(a.values[i + 1] - b.values[i + 1]) +
      Math.abs(a.values[i + 2] - b.values[i + 2]);
    if (d <= TOLERANCE) same++;
  }
  return same / (a.values.length / 3);
}

// Starts watching the window of process `pid`, spawned at `spawnedAt`
// (Date.now()). `settled()` answers the milliseconds from the spawn to the
// first dump of the settled picture (null when the window still shows only
// its background at the limit), with the number of dumps taken.
function watchPaint(pid, spawnedAt) {
  const dumps = [];
  let stopped = false;
  const loop = (async () => {
    let windowId = null;
    while (!stopped) {
      windowId = windowId || windowOfProcess(pid);
      if (windowId) {
        const at = Date.now() - spawnedAt;
        try {
          dumps.push({ at, ...(await sample(windowId)) });
        } catch (_) {
          windowId = null;  // not mapped (yet), or gone
        }
      }
      await new Promise((resolve) => setTimeout(resolve, windowId ? 20 : 50));
    }
  })();
  // The first dump from which every later one matches the last, or null
  // while the last is blank.
  const firstSettled = () => {
    const last = dumps[dumps.length - 1];
    // A window still all one colour has not been painted at all.
    if (!last || commonestShare(last) > BLANK_SHARE) return null;
    let first = dumps.length - 1;
    while (first > 0 && sameShare(dumps[first - 1], last) >= SAME_SHARE) first--;
    return first;
  };
  return {
    // Waits until the picture has held still for STILL_MS (at most until
    // `limitMs` after the spawn), then stops watching.
    async settled(limitMs = 60000) {
      for (;;) {
        const first = firstSettled();
        const now = Date.now() - spawnedAt;
        if (first !== null && now - dumps[first].at >= STILL_MS) break;
        if (now > limitMs) break;
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
      stopped = true;
      await loop;
      const first = firstSettled();
      return { paintedMs: first === null ? null : dumps[first].at, dumps: dumps.length };
    },
  };
}

module.exports = { watchPaint };
