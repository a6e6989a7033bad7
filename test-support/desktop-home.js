// A fresh home for one start of the desktop host, for tests, benchmarks and
// screenshots: data, cache, config and runtime folders of its own, so that a
// run never sees another's board, web storage or single-instance lock. The
// environment is the caller's with only those folders changed: the host runs
// exactly as a teacher gets it.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

let homeCount = 0;

// `tag` names the run in the folder's name; `marked` adds an environment
// marker by which every process of the run can be found again, even one
// that detached itself from its parent (the benchmarks measure them all).
function makeHome(tag = 'e2e', { marked = false } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `dasompan-${tag}-`));
  const home = {
    root,
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    config: path.join(root, 'config'),
    runtime: path.join(root, 'run'),
    marker: marked ? `${process.pid}-${tag}-${++homeCount}` : null,
  };
  for (const folder of [home.data, home.cache, home.config]) fs.mkdirSync(folder);
  fs.mkdirSync(home.runtime, { mode: 0o700 });
  home.settingsFolder = path.join(home.data, 'kr.varnelo.board');
  home.settingsFile = path.join(home.settingsFolder, 'settings.json');
  home.env = (extra = {}) => ({
    ...process.env,
    XDG_DATA_HOME: home.data,
    XDG_CACHE_HOME: home.cache,
    XDG_CONFIG_HOME: home.config,
    XDG_RUNTIME_DIR: home.runtime,
    ...(home.marker ? { DASOMPAN_RUN_MARK: home.marker } : {}),
    ...extra,
  });
  // The web processes may still be writing their data for a moment after the
  // host has gone; a folder left in /tmp then is no failure of the run. The
  // removal blocks the whole test process, so it gives up soon (the retries
  // wait 100, 200, 300 ms) and says who still had the home.
  home.remove = () => {
    try {
      fs.rmSync(root, { recursive: true, force: true, maxRetries: 3, retryDelay: 100 });
    } catch (error) {
      const users = processesOf(home).map(({ pid, name }) => `${name} (${pid})`).join(', ') || 'none';
      console.error(`left ${root} behind: ${error.message}; processes of this home still running: ${users}`);
    }
  };
  return home;
}

// The processes started in `home`: their environment names its data folder.
function processesOf(home) {
  const mark = Buffer.from(`XDG_DATA_HOME=${home.data}\0`);
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/environ`).includes(mark)) continue;
      found.push({ pid: Number(pid), name: fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() });
    } catch (_) {
      // Gone meanwhile, or not ours to read.
    }
  }
  return found;
}

// What the web view keeps on disk under `key` in the board's local storage,
// as the next start will find it, or null. WebKit keeps each origin's local
// storage in a SQLite file of its own, values as UTF-16 text. Read only once
// the home's processes have ended: the web view writes late.
function storedLocally(home, key) {
  const folder = path.join(home.settingsFolder, 'webview', 'localstorage');
  let files = [];
  try {
    files = fs.readdirSync(folder).filter((name) => name.endsWith('.localstorage'));
  } catch (_) {
    return null;
  }
  for (const name of files) {
    // The web view's storage may still hold the database for a moment
    // after its processes are gone from the list (seen once in a clean run:
    // "database is locked"): the reader waits for the lock, up to 5 s.
    const hex = execFileSync('sqlite3', ['-cmd', '.timeout 5000', path.join(folder, name),
      `SELECT hex(value) FROM ItemTable WHERE key = '${key.replace(/'/g, "''")}'`]).toString().trim();
    if (hex) return Buffer.from(hex, 'hex').toString('utf16le');
  }
  return null;
}

module.exports = { makeHome, processesOf, storedLocally };
