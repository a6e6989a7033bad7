// Start-up and footprint: time from exec to the first picture of the window
// that shows the whole board as it settles (read from the X screen), the
// proportional memory of the whole process tree 10 s after start, and the
// time from exec to the board document's load event, for the host beside
// Debian's Chromium showing the same ui/index.html in app mode. The two
// alternate, one at a time, under the same X server. The picture and the
// memory are those of the executable as it ships; the load event can only be
// read through the test build (the same host with a control channel), which
// is started on its own for it.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { makeHome, median, treePss, waitGone, sleep, mib, fixed, pad } = require('./lib/common');
const { watchPaint } = require('./lib/paint_watch');

const SETTLE_MS = 10000;
const TARGET_MEMORY = 0.5;
const TARGET_TIME = 1;
const TARGET_PAINT = 0.7;
const CHROMIUM = '/usr/bin/chromium';

// Reads, in the page, the wall-clock time of the end of its load event.
// Answers null while the document is not (yet) the loaded board.
const LOAD_EVENT_END = `
  if (location.href === 'about:blank' || document.readyState !== 'complete') return null;
  const entry = performance.getEntriesByType('navigation')[0];
  if (!entry || !(entry.loadEventEnd > 0)) return null;
  return { href: location.href, at: performance.timeOrigin + entry.loadEventEnd };`;

async function poll(read, what, limitMs) {
  const until = Date.now() + limitMs;
  let lastError;
  for (;;) {
    try {
      const value = await read();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > until) {
      throw new Error(`gave up waiting for ${what}` + (lastError ? `: ${lastError.message}` : ''));
    }
    await sleep(100);
  }
}

function summarize(processes) {
  const groups = new Map();
  for (const { name, pssKiB, detached } of processes) {
    const key = name + (detached ? ' (detached)' : '');
    groups.set(key, (groups.get(key) || 0) + pssKiB);
  }
  return [...groups].sort((a, b) => b[1] - a[1]).map(([name, kib]) => `${name} ${fixed(mib(kib))}`).join(', ');
}

// Starts `command` in `home` with its standard error kept (its end), and
// stops it again: a polite request first, then a kill.
function startProcess(command, args, home) {
  const child = spawn(command, args, { env: home.env(), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-20000); });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return {
    child,
    stderrEnd: () => stderr.trim().slice(-2000),
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
    },
  };
}

// The shipped executable, started as a teacher starts it: when its window
// shows the settled board, and its memory after SETTLE_MS.
async function measureShipped({ hostBinary }) {
  const home = makeHome('host');
  const spawnedAt = Date.now();
  const host = startProcess(hostBinary, [], home);
  const { child } = host;
  const paint = watchPaint(child.pid, spawnedAt);
  let pids = [];
  try {
    await sleep(Math.max(0, spawnedAt + SETTLE_MS - Date.now()));
    if (child.exitCode !== null) throw new Error('the host exited early');
    const memory = treePss(child.pid, home.marker);
    pids = memory.processes.map((process) => process.pid);
    const { paintedMs } = await paint.settled();
    if (paintedMs === null) throw new Error('the window showed no board within a minute of the start');
    return { paintedMs, memory };
  } catch (error) {
    if (host.stderrEnd()) error.message += `\nhost stderr:\n${host.stderrEnd()}`;
    throw error;
  } finally {
    await host.stop();
    await waitGone(pids);
    home.remove();
  }
}

// The test build of the host: when the board document's load event ended,
// read as Chromium's is, after the start, with the window watched the same
// way (the watching takes its share of the processors).
async function measureLoad({ Probe }) {
  const home = makeHome('host-load');
  const spawnedAt = Date.now();
  const probe = new Probe(home);
  const paint = watchPaint(probe.child.pid, spawnedAt);
  let pids = [];
  try {
    await sleep(Math.max(0, spawnedAt + SETTLE_MS - Date.now()));
    await paint.settled();
    const load = await poll(() => probe.eval(LOAD_EVENT_END), 'the board to load', 60000);
    if (load.href !== 'dasompan://board/index.html') throw new Error(`the board window shows ${load.href}`);
    pids = treePss(probe.child.pid, home.marker).processes.map((process) => process.pid);
    return load.at - spawnedAt;
  } catch (error) {
    if (probe.stderr.trim()) error.message += `\nhost stderr:\n${probe.stderr.trim().slice(-2000)}`;
    throw error;
  } finally {
    await probe.stop();
    await waitGone(pids);
    home.remove();
  }
}

async function measureOurs({ Probe, hostBinary }) {
  const shipped = await measureShipped({ hostBinary });
  await sleep(500);
  return { ...shipped, loadMs: await measureLoad({ Probe }) };
}

async function measureChromium({ chromium, pageUrl }) {
  const home = makeHome('chromium');
  const profile = path.join(home.root, 'profile');
  const args = [
    '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
    '--window-size=1600,950', `--app=${pageUrl}`,
  ];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const spawnedAt = Date.now();
  const browserProcess = startProcess(CHROMIUM, args, home);
  const { child } = browserProcess;
  const paint = watchPaint(child.pid, spawnedAt);
  let pids = [];
  let browser;
  try {
    await sleep(Math.max(0, spawnedAt + SETTLE_MS - Date.now()));
    if (child.exitCode !== null) throw new Error('Chromium exited early');
    const memory = treePss(child.pid, home.marker);
    const { paintedMs } = await paint.settled();
    if (paintedMs === null) throw new Error('the window showed no board within a minute of the start');
    pids = memory.processes.map((process) => process.pid);
    // Connecting only now leaves the start-up and the memory reading undisturbed.
    const port = await poll(() => {
      const text = fs.readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8');
      return /^\d+$/.test(text.split('\n')[0]) && text.split('\n')[0];
    }, 'DevToolsActivePort', 10000);
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    const page = await poll(() => browser.contexts().flatMap((context) => context.pages())
      .find((candidate) => candidate.url() === pageUrl), 'the board page in Chromium', 10000);
    const load = await poll(() => page.evaluate(`(() => {${LOAD_EVENT_END}})()`), 'the board to load in Chromium', 20000);
    return { loadMs: load.at - spawnedAt, paintedMs, memory };
  } catch (error) {
    error.message += `\nChromium stderr (end):\n${browserProcess.stderrEnd()}`;
    throw error;
  } finally {
    if (browser) await browser.close().catch(() => {});
    await browserProcess.stop();
    await waitGone(pids);
    home.remove();
  }
}

async function run({ Probe, hostBinary, chromium, pageUrl, rounds = 5, log = console.log }) {
  const ours = [];
  const theirs = [];
  log(`${rounds} alternating rounds; memory read ${SETTLE_MS / 1000} s after start ` +
      '(Pss summed over the process and all its descendants)');
  for (let round = 0; round < rounds; round += 1) {
    const sides = [
      async () => { ours.push(await measureOurs({ Probe, hostBinary })); },
      async () => { theirs.push(await measureChromium({ chromium, pageUrl })); },
    ];
    if (round % 2) sides.reverse();
    for (const side of sides) {
      await side();
      await sleep(500);
    }
    const a = ours[ours.length - 1];
    const b = theirs[theirs.length - 1];
    log(`  round ${round + 1}: host load ${pad(fixed(a.loadMs, 0), 5)} ms painted ${pad(fixed(a.paintedMs, 0), 5)} ms` +
        ` ${pad(fixed(mib(a.memory.totalKiB)), 6)} MiB (${a.memory.processes.length} processes)` +
        ` | chromium load ${pad(fixed(b.loadMs, 0), 5)} ms painted ${pad(fixed(b.paintedMs, 0), 5)} ms` +
        ` ${pad(fixed(mib(b.memory.totalKiB)), 6)} MiB (${b.memory.processes.length} processes)`);
  }
  const time = { ours: median(ours.map((r) => r.loadMs)), chromium: median(theirs.map((r) => r.loadMs)) };
  const painted = { ours: median(ours.map((r) => r.paintedMs)), chromium: median(theirs.map((r) => r.paintedMs)) };
  const paintRatio = painted.ours / painted.chromium;
  const memory = {
    ours: median(ours.map((r) => r.memory.totalKiB)),
    chromium: median(theirs.map((r) => r.memory.totalKiB)),
  };
  const timeRatio = time.ours / time.chromium;
  const memoryRatio = memory.ours / memory.chromium;
  const verdict = (ratio, target) => `target ≤ ${target}×: ${ratio <= target ? 'met' : 'NOT met'}`;
  log(`  exec → load event   host median ${pad(fixed(time.ours, 0), 6)} ms    chromium median ${pad(fixed(time.chromium, 0), 6)} ms`);
  log(`  exec → board painted host median ${pad(fixed(painted.ours, 0), 6)} ms    chromium median ${pad(fixed(painted.chromium, 0), 6)} ms`);
  log(`  Pss at ${SETTLE_MS / 1000} s          host median ${pad(fixed(mib(memory.ours)), 6)} MiB   chromium median ${pad(fixed(mib(memory.chromium)), 6)} MiB`);
  log(`  ratio host/chromium: memory ${fixed(memoryRatio, 2)}× (${verdict(memoryRatio, TARGET_MEMORY)}), ` +
      `load ${fixed(timeRatio, 2)}× (${verdict(timeRatio, TARGET_TIME)}), ` +
      `painted ${fixed(paintRatio, 2)}× (${verdict(paintRatio, TARGET_PAINT)})`);
  log(`  last round by process (MiB): host: ${summarize(ours[ours.length - 1].memory.processes)}`);
  log(`                               chromium: ${summarize(theirs[theirs.length - 1].memory.processes)}`);
  return { time, painted, memory, timeRatio, paintRatio, memoryRatio };
}

module.exports = { run };
