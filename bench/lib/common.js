// Small helpers shared by the benchmarks: fresh homes, statistics, process
// trees and their proportional memory, formatting.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { makeHome } = require('../../test-support/desktop-home');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every process of a run carries its home's marker.
const markedHome = (tag) => makeHome(`bench-${tag}`, { marked: true });

function median(values) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// The value below which `fraction` of the values lie (nearest rank).
function quantile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1));
  return sorted[rank];
}

function readText(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch (_) {
    return null;  // the process is gone, or never was ours to read
  }
}

// Every process now running: pid → { ppid, comm }.
function processTable() {
  const table = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readText(`/proc/${entry}/stat`);
    if (stat === null) continue;
    // "pid (comm) state ppid ..." where comm may itself hold spaces and parentheses.
    const close = stat.lastIndexOf(')');
    const fields = stat.slice(close + 2).split(' ');
    table.set(Number(entry), { ppid: Number(fields[1]), comm: stat.slice(stat.indexOf('(') + 1, close) });
  }
  return table;
}

function carriesMarker(pid, marker) {
  const environ = readText(`/proc/${pid}/environ`);
  return environ !== null && environ.split('\0').includes(`DASOMPAN_RUN_MARK=${marker}`);
}

// A short name for a process: the program's base name, and for Chromium's
// helpers their --type (and utility sub-type).
function describe(pid, comm) {
  const cmdline = readText(`/proc/${pid}/cmdline`);
  if (!cmdline) return comm;
  const args = cmdline.split('\0').filter(Boolean);
  let name = path.basename(args[0] || comm);
  const type = args.find((arg) => arg.startsWith('--type='));
  if (type) {
    const sub = args.find((arg) => arg.startsWith('--utility-sub-type='));
    name += ' ' + type.slice(7) + (sub ? ' ' + sub.slice(19).split('.').pop() : '');
  }
  return name;
}

// The process `rootPid` and all its descendants, plus any process carrying
// the run's environment marker whose parent chain no longer leads to the root
// (Chromium's crash handlers detach themselves that way).
function processTreeOf(rootPid, marker) {
  const table = processTable();
  const children = new Map();
  for (const [pid, { ppid }] of table) {
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const members = new Map();
  const queue = table.has(rootPid) ? [rootPid] : [];
  while (queue.length > 0) {
    const pid = queue.shift();
    if (members.has(pid)) continue;
    members.set(pid, { pid, detached: false });
    queue.push(...(children.get(pid) || []));
  }
  if (marker) {
    for (const pid of table.keys()) {
      if (members.has(pid) || !carriesMarker(pid, marker)) continue;
      members.set(pid, { pid, detached: true });
      for (const child of children.get(pid) || []) members.set(child, { pid: child, detached: true });
    }
  }
  return [...members.values()].map((member) => ({
    ...member,
    name: describe(member.pid, table.get(member.pid).comm),
  }));
}

// Pss in KiB from /proc/<pid>/smaps_rollup; null when the process is gone.
function pssOf(pid) {
  const rollup = readText(`/proc/${pid}/smaps_rollup`);
  if (rollup === null) return null;
  const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
  return match ? Number(match[1]) : null;
}

// Sums Pss over a process tree; answers the total and each process's share.
function treePss(rootPid, marker) {
  const processes = processTreeOf(rootPid, marker)
    .map((process) => ({ ...process, pssKiB: pssOf(process.pid) }))
    .filter((process) => process.pssKiB !== null);
  return { totalKiB: processes.reduce((sum, process) => sum + process.pssKiB, 0), processes };
}

// Waits until none of `pids` is alive; kills what is left after `limitMs`.
async function waitGone(pids, limitMs = 5000) {
  const alive = () => pids.filter((pid) => fs.existsSync(`/proc/${pid}`) &&
    !/^\d+ \(.*\) Z/s.test(readText(`/proc/${pid}/stat`) || ''));
  const until = Date.now() + limitMs;
  while (alive().length > 0 && Date.now() < until) await sleep(50);
  const left = alive();
  for (const pid of left) {
    try { process.kill(pid, 'SIGKILL'); } catch (_) { /* already gone */ }
  }
  return left;
}

const mib = (kib) => kib / 1024;
const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : 'n/a');
const pad = (text, width) => String(text).padStart(width);

module.exports = {
  sleep, makeHome: markedHome, median, quantile, processTreeOf, treePss, pssOf, waitGone, mib, fixed, pad,
};
