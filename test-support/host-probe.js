// Starts the real host with its test control channel (dasompan_probe) and
// talks to it: one JSON request per line on stdin, one answer per line.
'use strict';

const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { boardGlobalsInstaller } = require('./board-globals');
const { makeHome } = require('./desktop-home');

const PROBE = process.env.DASOMPAN_PROBE || path.resolve(__dirname, '../build/tests/dasompan_probe');
const HOST = process.env.DASOMPAN_BIN || path.resolve(__dirname, '../build/bin/dasompan');


const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Answers what `promise` answers, or `late` once `ms` have passed; the timer
// goes when the promise settles, so it keeps no test process waiting.
function within(promise, ms, late = null) {
  let timer;
  const lateAnswer = new Promise((resolve) => { timer = setTimeout(() => resolve(late), ms); });
  return Promise.race([promise, lateAnswer]).finally(() => clearTimeout(timer));
}

// A start of the web view on a machine busy with other test suites can take
// well over the usual bound; this is how long a start may take before the
// test gives up on it.
const START_LIMIT_MS = 60000;

// Polls `check` until it answers something truthy; fails after `limitMs`.
async function waitFor(check, what, limitMs = 15000) {
  const until = Date.now() + limitMs;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > until) throw new Error('gave up waiting for ' + what + '; last answer: ' + JSON.stringify(last));
    await sleep(100);
  }
}

// Every process of the machine as /proc lists it: pid, name and parent.
function processTable() {
  const processes = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch (_) { continue; }
    const match = stat.match(/^(\d+) \((.*)\) \S+ (\d+)/);
    if (match) processes.push({ pid: Number(match[1]), name: match[2], parent: Number(match[3]) });
  }
  return processes;
}

// The WebKit page processes below a process, at any depth (the sandbox puts
// one or two processes in between). Killing them is what a crash of the page
// looks like to the host.
function pageProcesses(rootPid) {
  const processes = processTable();
  const below = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of processes) if (below.has(p.parent) && !below.has(p.pid)) { below.add(p.pid); grew = true; }
  }
  return processes.filter((p) => below.has(p.pid) && p.name.startsWith('WebKitWebProces')).map((p) => p.pid);
}

class Probe {
  // `args`: the probe's own options, such as the stand-in services' proxy.
  constructor(home, extraEnv = {}, args = []) {
    this.home = home;
    this.nextId = 1;
    this.pending = new Map();
    this.stderr = '';
    this.child = spawn(PROBE, args, { env: home.env(extraEnv), stdio: ['pipe', 'pipe', 'pipe'] });
    this.exited = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => resolve({ code, signal }));
    });
    this.child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
      let answer;
      try { answer = JSON.parse(line); } catch (_) { return; }
      const entry = this.pending.get(answer.id);
      if (!entry) return;
      this.pending.delete(answer.id);
      if (answer.ok) entry.resolve(answer.value);
      else entry.reject(new Error(answer.error));
    });
    this.exited.then(() => {
      for (const entry of this.pending.values()) entry.reject(new Error('the host exited'));
      this.pending.clear();
    });
  }

  request(cmd, fields = {}, limitMs = 20000) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`no answer to ${cmd} within ${limitMs} ms`));
      }, limitMs);
      const settle = (how) => (value) => { clearTimeout(timer); how(value); };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject) });
      this.child.stdin.write(JSON.stringify({ id, cmd, ...fields }) + '\n');
    });
  }

  // Runs an async function body in a window's document and answers its result.
  eval(body, label = 'main') { return this.request('eval', { label, body }); }
  windows() { return this.request('windows'); }
  dialogs() { return this.request('dialogs'); }

  async window(label) {
    return (await this.windows()).find((w) => w.label === label);
  }

  // Waits until the window's document has loaded.
  async ready(label = 'main') {
    await waitFor(async () => {
      try {
        // The web view starts on an empty document that is "complete" too.
        return await this.eval('return location.href !== "about:blank" && document.readyState === "complete"', label);
      } catch (_) {
        return false;
      }
    }, label + ' to load', START_LIMIT_MS);
    // The board's exports by name, for the tests' scripts.
    if (label === 'main') await this.eval(boardGlobalsInstaller());
  }

  // Waits until the board document has booted and laid out its widgets.
  async booted() {
    await this.ready();
    await waitFor(() => this.eval('return document.querySelector("#grid-canvas .gw") !== null'), 'the board to boot',
      START_LIMIT_MS);
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill('SIGTERM');
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 3000);
      await this.exited;
      clearTimeout(timer);
    }
  }
}

// Runs `run(probe, home)` against the host started in a fresh home (or in
// `home`, with `env` added to its environment), then stops the host and
// removes the home. It waits for the board's document to load, or with
// `booted` for the board to lay out its widgets; `settings`, when given, is
// written to settings.json once the board is up, so that a test can tell
// later whether anything wrote the file.
async function withBoard(run, { home = makeHome(), env = {}, booted = false, settings = null } = {}) {
  const probe = new Probe(home, env);
  try {
    if (booted) await probe.booted();
    else await probe.ready();
    if (settings !== null) {
      fs.mkdirSync(home.settingsFolder, { recursive: true });
      fs.writeFileSync(home.settingsFile, settings);
    }
    await run(probe, home);
  } finally {
    await probe.stop();
    home.remove();
  }
}

// The same, with the board booted.
const withBootedBoard = (run, options = {}) => withBoard(run, { ...options, booted: true });

// Runs the shipped binary once and answers its exit.
function runHost(home, extraEnv = {}, limitMs = 15000) {
  return new Promise((resolve) => {
    const child = spawn(HOST, [], { env: home.env(extraEnv), stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const timer = setTimeout(() => child.kill('SIGKILL'), limitMs);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr });
    });
  });
}

// Moves the real pointer (through the X server) to the screen point (x, y),
// over the window `label`, and waits until the page has seen it arrive: a
// click sent before that could land where the pointer was. Right after a
// window manager's move or resize, the manager may still hold the pointer
// when the move is made, and the motion never reaches the page: while the
// page has not seen it, the pointer steps to the pixel beside and back, so
// that a motion ending at (x, y) comes again once the manager lets go.
// With `seenBy: 'host'` the host's window, not the page, must have seen it:
// over the resize band along a frameless window's edge the host keeps the
// motion from the page.
async function movePointer(probe, x, y, label = 'main', { seenBy = 'page' } = {}) {
  if (seenBy === 'page') {
    await probe.eval(`if (!window.__pointerSeenAt) {
        window.__pointerSeenAt = null;
        window.addEventListener('mousemove', (e) => { window.__pointerSeenAt = [e.screenX, e.screenY]; }, true);
      }
      return 1`, label);
  }
  const seenAt = seenBy === 'page'
    ? () => probe.eval('return window.__pointerSeenAt', label)
    : async () => {
      const at = await probe.request('pointer');
      return at && [at.x, at.y];
    };
  const moveTo = (...point) => execFileSync('xdotool', ['mousemove', ...point.map(String)]);
  moveTo(x, y);
  let checks = 0;
  await waitFor(async () => {
    const at = await seenAt();
    if (at && at[0] === x && at[1] === y) return true;
    checks += 1;
    if (checks % 5 === 0) {
      moveTo(x + 1, y);
      moveTo(x, y);
    }
    return false;
  }, `the pointer at (${x}, ${y})`);
}

module.exports = { Probe, makeHome, runHost, waitFor, sleep, within, withBoard, withBootedBoard, movePointer, pageProcesses, processTable };
