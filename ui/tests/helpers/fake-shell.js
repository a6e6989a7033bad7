// The bridge under Node: a window of its own in which the host's real page
// API (page_api.js as the build writes it) talks, through a stand-in for the
// host's relay, to a fake shell that records what the page asks of it; and a
// clock the test moves by hand.
'use strict';

const { runClassicScript, uiFile } = require('../../../test-support/board-modules');
const { pageApiScript, playRelay } = require('../../../test-support/fake-host');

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

// The host as the page API reaches it. `position` and `size` are physical
// pixels. Every call is recorded as { op, label?, command?, event?, args }.
function createFakeShell({ position = { x: 100, y: 50 }, size = { width: 1600, height: 950 }, scale = 1 } = {}) {
  const fake = {
    calls: [],
    openWindows: new Map(),  // label -> { failShow }
    commands: {},            // command -> (args) => result; throw a string to fail
    maximized: false,
    createResult: () => Promise.resolve(null),
  };
  const record = (op, extra) => fake.calls.push({ op, ...extra });
  fake.callsOf = (op) => fake.calls.filter((call) => call.op === op);

  const WINDOW_OPS = { 'window.minimize': 'minimize', 'window.toggle_maximize': 'toggleMaximize', 'window.close': 'close' };
  fake.answer = (op, args) => {
    if (WINDOW_OPS[op]) {
      record(WINDOW_OPS[op]);
      return null;
    }
    switch (op) {
      case 'command': {
        record('invoke', { command: args.command, args: args.args });
        const handler = fake.commands[args.command];
        try {
          return handler ? handler(args.args) : null;
        } catch (text) {
          throw new Error(String(text));
        }
      }
      case 'window.is_maximized': return fake.maximized;
      case 'window.outer_position': return position;
      case 'window.outer_size': return size;
      case 'window.scale_factor': return scale;
      case 'window.create':
        record('create', { label: args.label, args: args.options });
        fake.openWindows.set(args.label, {});
        return fake.createResult();
      case 'window.lookup':
        record('lookup', { label: args.label });
        return fake.openWindows.has(args.label);
      case 'window.show': {
        record('show', { label: args.label });
        const entry = fake.openWindows.get(args.label);
        if (entry && entry.failShow) throw new Error('창을 찾을 수 없습니다');
        return null;
      }
      case 'window.set_focus':
        record('setFocus', { label: args.label });
        return null;
      case 'event.emit':
        record('emit', { event: args.event, args: args.payload });
        fake.deliver(args.event, args.payload);
        return null;
      case 'event.emit_to':
        record('emitTo', { label: args.label, event: args.event, args: args.payload });
        return null;
      default:
        throw new Error(`no such operation: ${op}`);
    }
  };

  // Gives `window` the page API, as the host does before the page's scripts.
  fake.install = (window) => {
    const push = playRelay(window.document, fake.answer);
    fake.deliver = (event, payload) => push(event, payload);
    fake.resize = () => push('dasompan-shell:resized', null);
    runClassicScript(pageApiScript('main'), 'page_api.js', { window, document: window.document, CustomEvent });
  };
  return fake;
}

// Runs the bridge in a window of its own, with the page API of `shell` when
// given (inside the host) or without (an ordinary browser). Answers the window.
function loadBridge({ shell, clock = createFakeClock(), console: log } = {}) {
  const events = new EventTarget();
  const window = {
    document: new EventTarget(),
    addEventListener: events.addEventListener.bind(events),
  };
  window.top = window;
  if (shell) shell.install(window);
  return runClassicScript(uiFile('js/bridge.js'), 'js/bridge.js', {
    window,
    setTimeout: (callback, delay) => clock.setTimeout(callback, delay),
    Date: { now: () => clock.now },
    console: log || { log() {}, warn() {}, error() {} },
  });
}

module.exports = { createFakeClock, createFakeShell, loadBridge };
