// Runs the board document in Debian's Chromium for the browser tests: the
// ui/ tree served from loopback, a fresh profile per board, and, where a test
// needs the desktop host, a stand-in for the host's scripting interface that
// keeps the "settings file" here in the test and records every call.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const UI_ROOT = path.resolve(__dirname, '..', '..');
const CHROMIUM = process.env.DASOMPAN_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];
const MEDIA_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};
// A page of the board's origin that runs nothing, to prepare local storage
// before the board document loads.
const BLANK_PATH = '/__blank__';
// Files the build packs beside ui/ (the typeface from its npm package).
const PRETENDARD = path.resolve(UI_ROOT, '..', 'node_modules', 'pretendard', 'dist');
const EXTRA_FILES = {
  '/fonts/PretendardVariable.woff2': path.join(PRETENDARD, 'web', 'variable', 'woff2', 'PretendardVariable.woff2'),
  '/fonts/LICENSE-Pretendard.txt': path.join(PRETENDARD, 'LICENSE.txt'),
};

function startServer() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    if (url.pathname === BLANK_PATH) {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end('<!DOCTYPE html><title>blank</title>');
      return;
    }
    const extra = EXTRA_FILES[url.pathname];
    const file = extra || path.normalize(path.join(UI_ROOT, decodeURIComponent(url.pathname)));
    if (!(extra || file.startsWith(UI_ROOT + path.sep)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': MEDIA_TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

// The host as far as the board sees it. `file` is the settings file's text
// (null: no file); set `loadError` / `saveError` to make those commands fail,
// `holdSaves` to keep writes pending until `releaseSaves()`.
class FakeHost {
  constructor({ file = null } = {}) {
    this.file = file;
    this.loadError = null;
    this.saveError = null;
    this.saves = [];
    this.setAsides = [];
    this.backups = [];
    this.backupAnswer = { success: true, path: '/home/teacher/backup.json' };
    this.alerts = [];
    this.windowCalls = [];
    this.events = [];
    this.holdSaves = false;
    this.heldSaves = [];
  }

  releaseSaves() {
    for (const release of this.heldSaves.splice(0)) release();
  }

  async handle(op, args) {
    switch (op) {
      case 'command':
        return this.command(args.command, args.args || {});
      case 'dialog.message':
        this.alerts.push(args.message);
        return null;
      case 'dialog.confirm':
        this.alerts.push(args.message);
        return true;
      case 'event.emit':
      case 'event.emit_to':
        this.events.push({ op, ...args });
        return null;
      case 'window.is_maximized':
        this.windowCalls.push(op);
        return false;
      case 'window.outer_position':
        return { x: 100, y: 80 };
      case 'window.outer_size':
        return { width: 1600, height: 950 };
      case 'window.scale_factor':
        return 1;
      case 'window.lookup':
        return false;
      default:
        this.windowCalls.push(op);
        return null;
    }
  }

  async command(name, args) {
    if (name === 'settings_load') {
      if (this.loadError) throw new Error(this.loadError);
      return this.file === null ? '' : this.file;
    }
    if (name === 'settings_save') {
      if (this.holdSaves) await new Promise((release) => this.heldSaves.push(release));
      if (this.saveError) throw new Error(this.saveError);
      this.saves.push(args.content);
      this.file = args.content;
      return null;
    }
    if (name === 'settings_set_aside') {
      this.setAsides.push(args.kind);
      return this.file === null ? null : { path: `/home/teacher/.local/share/kr.varnelo.board/settings.${args.kind}-2026-12-16.json` };
    }
    if (name === 'backup_save') {
      this.backups.push(args);
      return this.backupAnswer;
    }
    throw new Error(`command ${name} is not allowed`);
  }
}

// Installed before the board's own scripts: the same object shape the host
// gives its granted windows, carried over one exposed binding.
const FAKE_SHELL_SCRIPT = `(() => {
  const send = (op, args) => window.__fakeShell(op, args || {});
  const listeners = new Map();
  const handle = {
    label: 'main',
    minimize: () => send('window.minimize'),
    toggleMaximize: () => send('window.toggle_maximize'),
    close: () => send('window.close'),
    isMaximized: () => send('window.is_maximized'),
    outerPosition: () => send('window.outer_position'),
    outerSize: () => send('window.outer_size'),
    scaleFactor: () => send('window.scale_factor'),
    show: () => send('window.show'),
    setFocus: () => send('window.set_focus'),
    onResized: () => Promise.resolve(() => {}),
  };
  const shell = {
    invoke: (command, args) => send('command', { command, args: args === undefined ? {} : args }),
    currentWindow: handle,
    windows: {
      create: (label, options) => send('window.create', { label, options: options || {} }),
      lookup: (label) => send('window.lookup', { label }).then((found) => (found ? handle : null)),
    },
    events: {
      emit: (event, payload) => send('event.emit', { event, payload }),
      emitTo: (label, event, payload) => send('event.emit_to', { label, event, payload }),
      listen: (event, callback) => { listeners.set(event, callback); return Promise.resolve(() => {}); },
      unlisten: () => {},
    },
  };
  Object.defineProperty(window, 'dasompanShell', { value: shell });
  window.alert = (message) => { send('dialog.message', { message: String(message) }); };
})();`;

let server = null;
let serverUsers = 0;

// Opens a board. Options:
//   host: a FakeHost (or true for a new one); omit for an ordinary browser
//   storage: local storage entries to put in place before the board loads
//   profile: a profile folder to reuse (a restart); default a fresh one
//   viewport: { width, height }, default 1600 × 916 (the window minus its title bar)
//   beforeLoad: async (page, context) => {}, run before the board document
//     first loads: the place to install routes that answer outside services
async function openBoard({ host, storage, profile, viewport = { width: 1600, height: 916 }, beforeLoad } = {}) {
  if (!server) server = await startServer();
  serverUsers += 1;
  const fakeHost = host === true ? new FakeHost() : host || null;
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport,
  });
  const page = context.pages()[0] || (await context.newPage());
  const board = {
    page,
    context,
    host: fakeHost,
    profile: userDataDir,
    origin: server.origin,
    dialogs: [],
    pageErrors: [],
    consoleErrors: [],
  };
  page.on('dialog', (dialog) => {
    board.dialogs.push(dialog.message());
    dialog.dismiss().catch(() => {});
  });
  page.on('pageerror', (error) => board.pageErrors.push(String(error && error.stack ? error.stack : error)));
  page.on('console', (message) => {
    if (message.type() === 'error') board.consoleErrors.push(message.text());
  });
  if (fakeHost) {
    await page.exposeFunction('__fakeShell', (op, args) => fakeHost.handle(op, args));
    await page.addInitScript(FAKE_SHELL_SCRIPT);
  }
  // Nothing leaves the machine: the board asks outside services (the meal
  // menu, symbol pictures) on its own, and such a request fails here unless
  // the test answers it. Routes added later are tried first.
  const origin = server.origin;
  await context.route((url) => url.origin !== origin, (route) => route.abort());
  if (beforeLoad) await beforeLoad(page, context);
  if (storage) {
    await page.goto(server.origin + BLANK_PATH);
    await page.evaluate((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
  }
  board.reload = () => loadBoard(board);
  board.close = async ({ keepProfile = false } = {}) => {
    await context.close();
    if (!keepProfile) fs.rmSync(userDataDir, { recursive: true, force: true });
    await releaseServer();
  };
  await loadBoard(board);
  return board;
}

async function releaseServer() {
  serverUsers -= 1;
  if (serverUsers === 0 && server) {
    const closing = server;
    server = null;
    await closing.close();
  }
}

// Keeps the board's server, and with it the board's origin and so its local
// storage, across a restart of the browser; answers the release.
async function holdServer() {
  if (!server) server = await startServer();
  serverUsers += 1;
  return releaseServer;
}

// Loads the board document and waits until boot has laid the widgets.
async function loadBoard(board) {
  await board.page.goto(board.origin + '/index.html');
  await board.page.waitForFunction(() => document.querySelector('#grid-canvas .gw') !== null);
  // The board refits its texts once the typeface has loaded (its handler was
  // registered at boot, so it has run when this wait ends): tests that
  // measure text must not race that refit.
  // A test that froze the page's clock can hold the font load up; the
  // wait is then bounded on this side.
  await Promise.race([
    board.page.evaluate(() => document.fonts.ready.then(() => true)),
    new Promise((resolve) => setTimeout(resolve, 3000)),
  ]);
}

// The document of a stored text (local storage, the settings file), without
// the save counter that only the stored texts carry.
function documentOf(text) {
  const { saveCount, ...doc } = JSON.parse(text);
  return doc;
}

// Reads local storage of the board's origin.
function readStorage(page) {
  return page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)])));
}

// Runs `body` with an open board, checks that the page threw nothing, and
// closes the board whatever happened.
async function useBoard(board, body) {
  try {
    await body(board);
    assert.deepEqual(board.pageErrors, [], 'the page threw');
  } finally {
    await board.close();
  }
}

// Waits until `condition` (which may be asynchronous) holds, for what arrives
// from the page in its own time.
async function waitFor(condition, what, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await condition()) return;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

module.exports = { openBoard, holdServer, FakeHost, documentOf, readStorage, useBoard, waitFor, UI_ROOT };
