// A fresh home for one start of the desktop host, for tests, benchmarks and
// screenshots: data, cache, config and runtime folders of its own, so that a
// run never sees another's board, web storage or single-instance lock. The
// environment is the caller's with only those folders changed: the host runs
// exactly as a teacher gets it.
'use strict';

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
  // host has gone; a folder left in /tmp then is no failure of the run.
  home.remove = () => {
    try {
      fs.rmSync(root, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 });
    } catch (error) {
      console.error(`left ${root} behind: ${error.message}`);
    }
  };
  return home;
}

module.exports = { makeHome };
