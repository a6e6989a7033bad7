// Idle cost: the board left open for 60 s, in the real host and in Debian's
// Chromium (app mode) at the same time under the same X server, as CPU time
// of each whole process tree read from /proc.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { makeHome, processTreeOf, waitGone, sleep, fixed } = require('./lib/common');

const SETTLE_MS = 5000;
const WINDOW_MS = 60000;
const CHROMIUM = '/usr/bin/chromium';
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

// User plus system CPU time, in seconds, of a process tree now.
function treeCpuSeconds(rootPid, marker) {
  let ticks = 0;
  for (const { pid } of processTreeOf(rootPid, marker)) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch (_) {
      continue;  // ended between the listing and the read
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
  }
  return ticks / TICKS_PER_SECOND;
}

function startChromium(pageUrl) {
  const home = makeHome('idle-chromium');
  const args = [
    '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${path.join(home.root, 'profile')}`, '--window-size=1600,950',
    `--app=${pageUrl}`,
  ];
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(CHROMIUM, args, { env: home.env(), stdio: 'ignore' });
  return { child, home };
}

async function run({ Probe, pageUrl, log = console.log }) {
  const hostHome = makeHome('idle-host');
  const probe = new Probe(hostHome);
  const chromium = startChromium(pageUrl);
  const pids = [];
  try {
    await probe.ready();
    await sleep(SETTLE_MS);
    if (probe.child.exitCode !== null) throw new Error('the host exited early');
    if (chromium.child.exitCode !== null) throw new Error('Chromium exited early');
    const sides = [
      { name: 'host', pid: probe.child.pid, marker: hostHome.marker },
      { name: 'chromium', pid: chromium.child.pid, marker: chromium.home.marker },
    ];
    const start = sides.map((side) => treeCpuSeconds(side.pid, side.marker));
    const started = Date.now();
    await sleep(WINDOW_MS);
    const seconds = (Date.now() - started) / 1000;
    const used = sides.map((side, i) => treeCpuSeconds(side.pid, side.marker) - start[i]);
    for (const side of sides) pids.push(...processTreeOf(side.pid, side.marker).map((p) => p.pid));
    const share = used.map((cpu) => cpu / seconds * 100);
    log(`board idle for ${fixed(seconds, 0)} s after ${SETTLE_MS / 1000} s of settling, both open at once; ` +
        `CPU time of each whole process tree (${TICKS_PER_SECOND} ticks/s)`);
    log(`  host      ${fixed(used[0], 2)} s CPU = ${fixed(share[0], 2)} % of one core (target: well under 1 %)`);
    log(`  chromium  ${fixed(used[1], 2)} s CPU = ${fixed(share[1], 2)} % of one core`);
    log(`  ratio host/chromium: ${fixed(used[0] / used[1], 2)}×`);
    return { host: share[0], chromium: share[1] };
  } finally {
    await probe.stop();
    if (chromium.child.exitCode === null) chromium.child.kill('SIGTERM');
    await waitGone(pids);
    hostHome.remove();
    chromium.home.remove();
  }
}

module.exports = { run };
