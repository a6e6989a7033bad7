// Runs the board document in Debian's Chromium, for the browser tests and the
// benchmarks: the ui/ tree served from loopback (board-globals.js tells what
// is added to the board's modules), one browser per process and a fresh
// context per board (its own storage, cookies and routes), or a profile on
// disk where a board must be restarted on it; and, where a test needs the
// desktop host, the host's page API talking to a FakeHost (fake-host.js) that
// keeps the "settings file" in Node and records every call. Once a board has
// booted, its exports have page-level names (board-globals.js).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { boardGlobalsInstaller, boardModuleFiles, replaceableExports } = require('./board-globals');
const { FakeHost, pageApiScript, playRelay } = require('./fake-host');

const UI_ROOT = path.resolve(__dirname, '..', 'ui');
const CHROMIUM = process.env.DASOMPAN_CHROMIUM || '/usr/bin/chromium';
// Nothing leaves the machine: the board asks outside services (the meal
// menu, symbol pictures) on its own, and every request to another address
// than loopback goes to a proxy where nobody listens, so it fails unless a
// test answers it with a route. (A route that aborted them would have to see
// every request, and routes keep the browser's cache from serving a board
// that a test loads again.)
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
  '--proxy-server=http://127.0.0.1:9', '--proxy-bypass-list=127.0.0.1',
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
// Files the build packs beside ui/ from npm packages (the typeface, the
// marble race's physics engine).
const NODE_MODULES = path.resolve(__dirname, '..', 'node_modules');
const PRETENDARD = path.join(NODE_MODULES, 'pretendard', 'dist');
const EXTRA_FILES = {
  '/fonts/PretendardVariable.woff2': path.join(PRETENDARD, 'web', 'variable', 'woff2', 'PretendardVariable.woff2'),
  '/fonts/LICENSE-Pretendard.txt': path.join(PRETENDARD, 'LICENSE.txt'),
  '/tools/marble-race/planck.min.js': path.join(NODE_MODULES, 'planck', 'dist', 'planck.min.js'),
  '/tools/marble-race/LICENSE-planck.txt': path.join(NODE_MODULES, 'planck', 'LICENSE.txt'),
};

// The board's modules, served so that a test may replace their functions.
const BOARD_MODULES = new Set(boardModuleFiles(UI_ROOT).map((file) => '/' + file));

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
    // Kept by the browser for the rest of the context: a board loaded again
    // (a restart in a test) takes its files and compiled scripts from the
    // cache, as the host takes them from the executable.
    response.writeHead(200, {
      'content-type': MEDIA_TYPES[path.extname(file)] || 'application/octet-stream',
      'cache-control': 'max-age=3600',
    });
    if (BOARD_MODULES.has(url.pathname)) response.end(replaceableExports(fs.readFileSync(file, 'utf8')));
    else fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

let server = null;
let serverUsers = 0;

// Opens a board. Options:
//   host: a FakeHost (or true for a new one); omit for an ordinary browser
//   storage: local storage entries to put in place before the board loads
//   profile: true for a new profile folder on disk, kept by
//     `close({ keepProfile: true })` so that a later board may be restarted
//     on it; a folder to reuse (the restart); default a fresh context with
//     nothing on disk
//   viewport: { width, height }, default 1600 × 916 (the window minus its title bar)
//   beforeLoad: async (page, context) => {}, run before the board document
//     first loads: the place to install routes that answer outside services
async function openBoard({ host, storage, profile, viewport = { width: 1600, height: 916 }, beforeLoad } = {}) {
  if (!server) server = await startServer();
  serverUsers += 1;
  const fakeHost = host === true ? new FakeHost() : host || null;
  const userDataDir = profile === true ? newProfileFolder() : profile || null;
  const context = userDataDir ? await launchWithProfile(userDataDir, viewport) : await newContext(viewport);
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
    // The host's own page API, and in place of the host's relay a binding to
    // the fake host in Node; looked up at each call, so a test may wrap it.
    await page.exposeFunction('__fakeHost', (op, args) => fakeHost.handle(op, args));
    await page.addInitScript(`(${playRelay})(document, (op, args) => window.__fakeHost(op, args));`);
    await page.addInitScript(pageApiScript('main'));
  }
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
    if (userDataDir && !keepProfile) fs.rmSync(userDataDir, { recursive: true, force: true });
    await releaseServer();
  };
  await loadBoard(board);
  return board;
}

// Browsers of this process by their extra arguments, each started once:
// starting Chromium costs far more than a context in it.
const browsers = new Map();

function sharedBrowser(extraArgs = []) {
  const key = JSON.stringify(extraArgs);
  if (!browsers.has(key)) {
    browsers.set(key, chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...CHROMIUM_ARGS, ...extraArgs] }));
  }
  return browsers.get(key);
}

async function newContext(viewport, extraArgs = []) {
  return (await sharedBrowser(extraArgs)).newContext({ viewport });
}

// Closes the browsers this process started; a process that opened a board
// must call it at its end (the tests' harness does after the last test), or
// the open browser keeps the process alive.
async function closeBrowsers() {
  const open = [...browsers.values()];
  browsers.clear();
  await Promise.all(open.map(async (browser) => (await browser).close()));
}

const newProfileFolder = () => fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-chromium-'));

// A browser of its own on a profile folder, for a board that a test closes
// and starts again on the same storage.
function launchWithProfile(userDataDir, viewport) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, viewport,
  });
}

// Opens another document of ui/ (a tool's page: a tool window's, a game's)
// on its own, without the board, from the same loopback origin, in a fresh
// context (of a browser started with `args`). Every request to another origin
// fails and is kept in `outside`; what the page throws is kept in
// `pageErrors`.
// `beforeLoad(page, context)` runs before the document first loads.
async function openDocument(pathname, { viewport = { width: 1280, height: 720 }, args = [], beforeLoad } = {}) {
  if (!server) server = await startServer();
  serverUsers += 1;
  const context = await newContext(viewport, args);
  const page = await context.newPage();
  const origin = server.origin;
  const opened = { page, context, origin, outside: [], pageErrors: [], consoleErrors: [] };
  page.on('pageerror', (error) => opened.pageErrors.push(String(error && error.stack ? error.stack : error)));
  page.on('console', (message) => {
    if (message.type() === 'error') opened.consoleErrors.push(message.text());
  });
  context.on('request', (request) => {
    const url = new URL(request.url());
    if (/^(https?|wss?):$/.test(url.protocol) && url.origin !== origin) opened.outside.push(request.url());
  });
  opened.close = async () => {
    await context.close();
    await releaseServer();
  };
  try {
    if (beforeLoad) await beforeLoad(page, context);
    await page.goto(origin + pathname);
  } catch (error) {
    await opened.close();
    throw error;
  }
  return opened;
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

// Serves ui/ from loopback for a browser that another program starts (the
// benchmarks' Chromium): module scripts do not load from file:// addresses.
// Answers the board's address and the release of the server.
async function serveBoard() {
  const release = await holdServer();
  return { url: server.origin + '/index.html', release };
}

// Loads the board document, waits until boot has laid the widgets, and gives
// the board's exports their page-level names (board-globals.js).
async function loadBoard(board) {
  await board.page.goto(board.origin + '/index.html');
  await board.page.waitForFunction(() => document.querySelector('#grid-canvas .gw') !== null);
  await board.page.evaluate(`(async () => { ${boardGlobalsInstaller()} })()`);
  // The board refits its texts once the typeface has loaded (its handler was
  // registered at boot, so it has run when this wait ends): tests that
  // measure text must not race that refit.
  // A test that froze the page's clock can hold the font load up; the
  // wait is then bounded on this side.
  let timer;
  await Promise.race([
    board.page.evaluate(() => document.fonts.ready.then(() => true)),
    new Promise((resolve) => { timer = setTimeout(resolve, 3000); }),
  ]).finally(() => clearTimeout(timer));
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

module.exports = { openBoard, openDocument, closeBrowsers, holdServer, serveBoard, FakeHost, documentOf, readStorage, waitFor, UI_ROOT };
