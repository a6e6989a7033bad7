// Idle cost: the board left open for 60 s, in the host as it ships and in
// Debian's Chromium (app mode) at the same time under the same X server, as
// CPU time of each whole process tree read from /proc, with the processes
// that spent most of it.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { makeHome, processTreeOf, waitGone, sleep, fixed } = require('./lib/common');
const { windowOfProcess } = require('../test-support/window-picture');

const SETTLE_MS = 5000;
const WINDOW_MS = 60000;
const CHROMIUM = '/usr/bin/chromium';
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

// User plus system CPU time, in seconds, of each process of a tree now:
// pid → { name, seconds }.
function treeCpu(rootPid, marker) {
  const times = new Map();
  for (const { pid } of processTreeOf(rootPid, marker)) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    } catch (_) {
      continue;  // ended between the listing and the read
    }
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    times.set(pid, { name, seconds: (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND });  // utime, stime
  }
  return times;
}

const total = (times) => [...times.values()].reduce((sum, { seconds }) => sum + seconds, 0);

// CPU time between two readings, by process name.
function usedByName(before, after) {
  const byName = new Map();
  for (const [pid, { name, seconds }] of after) {
    const used = seconds - (before.get(pid)?.seconds || 0);
    byName.set(name, (byName.get(name) || 0) + used);
  }
  return [...byName].sort((a, b) => b[1] - a[1]);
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

function startHost(hostBinary) {
  const home = makeHome('idle-host');
  const child = spawn(hostBinary, [], { env: home.env(), stdio: 'ignore' });
  return { child, home };
}

async function run({ hostBinary, pageUrl, log = console.log }) {
  // The executable as it ships, beside Chromium.
  const host = startHost(hostBinary);
  const chromium = startChromium(pageUrl);
  const pids = [];
  try {
    const until = Date.now() + 60000;
    while (!windowOfProcess(host.child.pid) && Date.now() < until) await sleep(100);
    await sleep(SETTLE_MS);
    if (host.child.exitCode !== null) throw new Error('the host exited early');
    if (chromium.child.exitCode !== null) throw new Error('Chromium exited early');
    const sides = [
      { name: 'host', pid: host.child.pid, marker: host.home.marker },
      { name: 'chromium', pid: chromium.child.pid, marker: chromium.home.marker },
    ];
    const start = sides.map((side) => treeCpu(side.pid, side.marker));
    const started = Date.now();
    await sleep(WINDOW_MS);
    const seconds = (Date.now() - started) / 1000;
    const end = sides.map((side) => treeCpu(side.pid, side.marker));
    const used = sides.map((side, i) => total(end[i]) - total(start[i]));
    for (const side of sides) pids.push(...processTreeOf(side.pid, side.marker).map((p) => p.pid));
    const share = used.map((cpu) => cpu / seconds * 100);
    const split = (i) => usedByName(start[i], end[i]).slice(0, 4)
      .map(([name, cpu]) => `${name} ${fixed(cpu / seconds * 100, 2)} %`).join(', ');
    log(`board idle for ${fixed(seconds, 0)} s after ${SETTLE_MS / 1000} s of settling, both open at once; ` +
        `CPU time of each whole process tree (${TICKS_PER_SECOND} ticks/s)`);
    log(`  host      ${fixed(used[0], 2)} s CPU = ${fixed(share[0], 2)} % of one core (target: below 0.5 %: ` +
        `${share[0] < 0.5 ? 'met' : 'NOT met'})   ${split(0)}`);
    log(`  chromium  ${fixed(used[1], 2)} s CPU = ${fixed(share[1], 2)} % of one core   ${split(1)}`);
    log(`  ratio host/chromium: ${fixed(used[0] / used[1], 2)}×`);
    return { host: share[0], chromium: share[1] };
  } finally {
    for (const side of [host, chromium]) if (side.child.exitCode === null) side.child.kill('SIGTERM');
    await waitGone(pids);
    host.home.remove();
    chromium.home.remove();
  }
}

module.exports = { run };
