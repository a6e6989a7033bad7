// Loads the board's modules into Node for the node tests: a fresh instance
// of every module per board, with the page globals it needs (local storage,
// `document`, `window.settings` …) given by the test, and the exports by name
// on the global object (board-globals.js) so that `run(code)` can use them.
//
// The global object holds one board at a time: loading a board, or running
// code of another one, first takes away what the last one put there.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { register } = require('node:module');
const { pathToFileURL } = require('node:url');
const { SETTERS, UI_ROOT, boardModuleFiles, exposeBoard } = require('./board-globals');
const { importGraph } = require('../tools/check_import_cycles');

register('./module-hooks.mjs', pathToFileURL(__filename));

// The global object as Node made it, and what tests are known to change on
// shared built-ins, restored before each board.
const pristine = Object.getOwnPropertyDescriptors(globalThis);
const pristineBuiltIns = [[Math, 'random', Math.random], [Date, 'now', Date.now]];

function restoreGlobals() {
  for (const name of Reflect.ownKeys(globalThis)) {
    if (!(name in pristine)) delete globalThis[name];
  }
  for (const [name, descriptor] of Object.entries(pristine)) {
    const current = Object.getOwnPropertyDescriptor(globalThis, name);
    if (current && current.configurable === false) continue;
    Object.defineProperty(globalThis, name, descriptor);
  }
  for (const [object, name, value] of pristineBuiltIns) object[name] = value;
}

let boards = 0;
let current = null;

// `files` and every module they import, as paths relative to ui/.
let graph = null;
function withImports(files) {
  if (!graph) graph = importGraph(UI_ROOT).graph;
  const needed = new Set();
  const visit = (file) => {
    if (needed.has(file)) return;
    needed.add(file);
    for (const target of graph.get(file) || []) visit(target);
  };
  files.forEach(visit);
  return boardModuleFiles().filter((file) => needed.has(file));
}

// `modules`: the modules a test needs, as paths relative to ui/ (their
// imports come along); all of them when left out. Each costs its load, and
// some tests make a board each. `globals`: members of the global object
// (which is also `window`) while the board runs. `standIns`:
// { 'default-state.js': 'export const …' }, source texts that this board
// imports instead of those files of ui/.
async function loadBoard({ modules, globals = {}, standIns = {} } = {}) {
  boards += 1;
  const query = new URLSearchParams({ board: String(boards), with: JSON.stringify(standIns) });
  const board = { window: globalThis, modules: {} };
  const activate = () => {
    if (current === board) return;
    current = board;
    restoreGlobals();
    globalThis.window = globalThis;
    Object.assign(globalThis, globals);
    exposeBoard(globalThis, Object.values(board.modules), SETTERS);
  };
  activate();
  const files = modules ? withImports(modules) : boardModuleFiles();
  const namespaces = await Promise.all(files.map((file) => import(pathToFileURL(path.join(UI_ROOT, file)).href + '?' + query)));
  files.forEach((file, i) => { board.modules[file] = namespaces[i]; });
  exposeBoard(globalThis, Object.values(board.modules), SETTERS);
  // Runs `code` as a script of the page would, with the exports by name;
  // a board used after another one takes the global object back first.
  board.run = (code) => {
    activate();
    return (0, eval)(code);
  };
  return board;
}

// Runs a classic script (the bridge, the host's page API) as a page would, but
// against the members of `scope` in place of the page's globals: `window`,
// `document`, `setTimeout`, `Date` … Answers `scope.window`.
function runClassicScript(source, name, scope) {
  const names = Object.keys(scope);
  const run = vm.runInThisContext(`(function (${names.join(', ')}) {\n${source}\n})`, { filename: name });
  run(...names.map((key) => scope[key]));
  return scope.window;
}

// Reads a file of ui/.
const uiFile = (file) => fs.readFileSync(path.join(UI_ROOT, file), 'utf8');

// A copy of a value without its prototypes, as plain data.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// Lets every pending promise chain run to its end.
const settle = () => new Promise((resolve) => setImmediate(resolve));

module.exports = { loadBoard, runClassicScript, uiFile, plain, settle };
