// Test doubles for running UI scripts under Node: a fake desktop shell that
// records what the page asks of it, a clock the test moves by hand, and a
// loader that runs a script file in a fresh window-like context.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const UI_ROOT = path.join(__dirname, '..');

// Copies values that cross from the script's context into this one, so that
// assertions compare plain objects of this realm.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// Settles every pending promise chain: immediates run only after the
// microtask queue, which scripts in a vm context share with the test, is empty.
const settle = () => new Promise((resolve) => setImmediate(resolve));

function createFakeClock(start = 1_700_000_000_000) {
  const timers = [];
  const clock = {
    now: start,
    setTimeout(callback, delay = 0) {
      timers.push({ at: clock.now + delay, callback });
      return timers.length;
    },
    advance(ms) {
      const until = clock.now + ms;
      for (;;) {
        const due = timers.filter((t) => t.at <= until).sort((a, b) => a.at - b.at)[0];
        if (!due) break;
        timers.splice(timers.indexOf(due), 1);
        clock.now = due.at;
        due.callback();
      }
      clock.now = until;
    },
    pendingTimers: () => timers.length,
  };
  return clock;
}

// The shell as a document sees it. `position` and `size` are physical pixels.
function createFakeShell({ position = { x: 100, y: 50 }, size = { width: 1600, height: 950 }, scale = 1 } = {}) {
  const fake = {
    calls: [],               // { op, label?, args } in call order
    openWindows: new Map(),  // label -> { failShow }
    commands: {},            // command -> (args) => result; throw a string to fail
    maximized: false,
    createResult: () => Promise.resolve(null),
    resizeListeners: [],
    eventListeners: [],
  };
  const record = (op, extra) => fake.calls.push({ op, ...extra });
  fake.callsOf = (op) => fake.calls.filter((call) => call.op === op);

  function windowOps(label) {
    return {
      label,
      show() {
        record('show', { label });
        const entry = fake.openWindows.get(label);
        return entry && entry.failShow ? Promise.reject(new Error('창을 찾을 수 없습니다')) : Promise.resolve(null);
      },
      setFocus() {
        record('setFocus', { label });
        return Promise.resolve(null);
      },
    };
  }

  const currentWindow = {
    ...windowOps('main'),
    minimize: () => (record('minimize'), Promise.resolve(null)),
    toggleMaximize: () => (record('toggleMaximize'), Promise.resolve(null)),
    close: () => (record('close'), Promise.resolve(null)),
    isMaximized: () => Promise.resolve(fake.maximized),
    outerPosition: () => Promise.resolve({ ...position }),
    outerSize: () => Promise.resolve({ ...size }),
    scaleFactor: () => Promise.resolve(scale),
    onResized(callback) {
      fake.resizeListeners.push(callback);
      return Promise.resolve(() => {});
    },
  };

  fake.shell = {
    invoke(command, args) {
      record('invoke', { command, args: plain(args) });
      const handler = fake.commands[command];
      try {
        return Promise.resolve(handler ? handler(plain(args)) : null);
      } catch (text) {
        return Promise.reject(new Error(String(text)));
      }
    },
    currentWindow,
    windows: {
      create(label, options) {
        record('create', { label, args: plain(options) });
        fake.openWindows.set(label, {});
        return fake.createResult();
      },
      lookup(label) {
        record('lookup', { label });
        return Promise.resolve(fake.openWindows.has(label) ? windowOps(label) : null);
      },
    },
    events: {
      emit(event, payload) {
        record('emit', { event, args: plain(payload) });
        fake.deliver(event, payload);
        return Promise.resolve(null);
      },
      emitTo(label, event, payload) {
        record('emitTo', { label, event, args: plain(payload) });
        return Promise.resolve(null);
      },
      listen(event, callback) {
        fake.eventListeners.push({ event, callback });
        return Promise.resolve(() => {});
      },
    },
  };

  fake.resize = () => fake.resizeListeners.forEach((callback) => callback());
  fake.deliver = (event, payload) => fake.eventListeners
    .filter((listener) => listener.event === event)
    .forEach((listener) => listener.callback({ event, payload }));
  return fake;
}

// Runs ui/<file> as a classic script in a new context whose global object is
// also its `window`. Returns that window.
function loadScript(file, { shell, clock = createFakeClock(), console: log } = {}) {
  const window = {
    console: log || { log() {}, warn() {}, error() {} },
    setTimeout: (callback, delay) => clock.setTimeout(callback, delay),
  };
  window.window = window;
  if (shell) window.dasompanShell = shell;
  const context = vm.createContext(window);
  vm.runInContext('Date', context).now = () => clock.now;
  const source = fs.readFileSync(path.join(UI_ROOT, file), 'utf8');
  vm.runInContext(source, context, { filename: file });
  return window;
}

module.exports = { createFakeClock, createFakeShell, loadScript, plain, settle };
