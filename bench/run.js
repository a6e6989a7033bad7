// Runs every benchmark and prints the results. Started by bench/run.sh, which
// provides the X server and the session bus.
//
//   node bench/run.js [BUILD_DIR]
//
// Round counts can be changed with BENCH_SAVE_ROUNDS and
// BENCH_STARTUP_ROUNDS; BENCH_ONLY=2,5 runs only those sections. The
// benchmarks only print; the exit status is non-zero only when something is
// broken (a missing binary, a host that does not start, a saved file that
// differs from the document).
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const repo = path.resolve(__dirname, '..');
const buildDir = path.resolve(repo, process.argv[2] || 'build');
const binaries = {
  host: path.join(buildDir, 'bin', 'dasompan'),
  probe: path.join(buildDir, 'tests', 'dasompan_probe'),
  plainSave: path.join(buildDir, 'bench', 'dasompan_bench_save'),
};
// The probe client reads its binary's path when it is loaded.
process.env.DASOMPAN_PROBE = binaries.probe;
process.env.DASOMPAN_BIN = binaries.host;
const { Probe } = require('../test-support/host-probe');
const { serveBoard, closeBrowsers } = require('../test-support/browser-board');

const sizes = require('./sizes');
const savePath = require('./save_path');
const startup = require('./startup');
const boardCore = require('./board_core');
const boardFace = require('./board_face');
const idle = require('./idle');
const monthPlanner = require('./month_planner');
const marbleRace = require('./marble_race');
const drawEffects = require('./draw_effects');
const editing = require('./editing');

// Runs `body` with the address of the board served from loopback.
async function inBrowser(body) {
  const served = await serveBoard();
  try {
    return await body(served.url);
  } finally {
    await served.release();
  }
}

function rounds(name, fallback) {
  const value = Number(process.env[name]);
  return Number.isInteger(value) && value > 0 ? value : fallback;
}

async function main() {
  process.chdir(repo);
  for (const [name, file] of Object.entries(binaries)) {
    if (!fs.existsSync(file)) throw new Error(`${name} binary ${file} is missing; run make bench`);
  }
  if (!process.env.DISPLAY) throw new Error('no DISPLAY: run bench/run.sh, which starts an X server');

  const failures = [];
  const only = (process.env.BENCH_ONLY || '').split(',').filter(Boolean);
  const section = async (title, body) => {
    if (only.length > 0 && !only.includes(title.split('.')[0])) return;
    console.log(`\n== ${title}`);
    const started = Date.now();
    try {
      await body();
    } catch (error) {
      failures.push(title);
      console.log(`  FAILED: ${error.stack || error}`);
    }
    console.log(`  (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  };

  console.log(`다솜판 benchmarks — ${new Date().toISOString()}, ${require('node:os').cpus().length} CPUs`);

  await section('1. Save path: window.settings.save() in the host vs a plain C++ write + rename', () =>
    savePath.run({ Probe, plainBinary: binaries.plainSave, rounds: rounds('BENCH_SAVE_ROUNDS', 40) }));

  await section('2. Start-up and footprint: the host vs Debian Chromium (app mode) on ui/index.html', () => {
    const { chromium } = require('playwright-core');
    return inBrowser((pageUrl) => startup.run({ Probe, hostBinary: binaries.host, chromium, pageUrl, rounds: rounds('BENCH_STARTUP_ROUNDS', 5) }));
  });

  await section('3. Executable size with the assets embedded', () =>
    sizes.run({ binary: binaries.host, uiRoot: path.join(repo, 'ui') }));

  await section('4. Board core in headless Chromium: saveState and buildGrid', () => boardCore.run());

  await section('5. Idle: the board open for a minute, host and Chromium side by side', () =>
    inBrowser((pageUrl) => idle.run({ hostBinary: binaries.host, pageUrl })));

  await section('6. Board face in headless Chromium: the clock tick and refitting 20 text banners', () => boardFace.run());

  await section('7. Month planner: key press to saved with a 5 MB document, in headless Chromium and in the host', () => monthPlanner.run({ Probe }));

  await section('8. Marble race in headless Chromium: step + drawing per frame with 30 and 100 marbles, memory over 20 races', () => marbleRace.run());
  await section('9. The draw in headless Chromium: the wheel turning with 30 names and the confetti shower', () => drawEffects.run());
  await section('10. Editing in headless Chromium: long pastes into a schedule day, a keystroke in a long banner, refits after a rebuild', () => editing.run());

  if (failures.length > 0) {
    console.log(`\nbroken: ${failures.join('; ')}`);
    process.exitCode = 1;
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exitCode = 1;
}).finally(closeBrowsers);
