// Runs board scripts under Node the way the page does: classic scripts, one
// after another, in one shared global scope whose global object is also
// `window`. Top-level `let`/`const` names of those scripts are not properties
// of the global object, so tests read and assign them through `run`.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const UI_ROOT = path.join(__dirname, '..', '..');

// `scripts`: paths under ui/ ("js/state.js") or { source, name } for a
// snippet standing in for a script the page would load.
// `globals`: members of the window before the first script runs.
function loadScripts(scripts, globals = {}) {
  const window = { ...globals };
  window.window = window;
  const context = vm.createContext(window);
  for (const script of scripts) {
    const { source, name } = typeof script === 'string'
      ? { source: fs.readFileSync(path.join(UI_ROOT, script), 'utf8'), name: script }
      : script;
    vm.runInContext(source, context, { filename: name });
  }
  return {
    window,
    run: (code) => vm.runInContext(code, context),
  };
}

// Copies a value out of the script's realm into this one, so that strict
// deep equality does not trip over the other realm's prototypes.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// Lets every pending promise chain run to its end.
const settle = () => new Promise((resolve) => setImmediate(resolve));

module.exports = { loadScripts, plain, settle };
