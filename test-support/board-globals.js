// Tests and benchmarks reach the board's functions and variables by name, as
// page-level names: `saveState()`, `state.widgets`, `selectedDate = …`. The
// board itself has none (its modules import what they use), so this support
// gives every export of the board's modules such a name, on the page's
// `window` or on Node's global object. Reading a name reads the module's
// live binding; assigning one of the names below goes through the function
// of the module that owns it. Test support only: never part of ui/.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const UI_ROOT = path.resolve(__dirname, '..', 'ui');

// The exports that may be assigned, and the function of their own module
// that does it.
const SETTERS = { state: 'setBoardDocument', selectedDate: 'setSelectedDate' };

// Defines every export of `namespaces` (module namespace objects) on `target`.
// `replacers[i]`, when given, holds for the exported functions of the i-th
// module a function that replaces it inside the board (replaceableExports).
// Runs in Node and, as its source text, in the page: it uses nothing from
// its surroundings.
function exposeBoard(target, namespaces, setters, replacers = []) {
  namespaces.forEach((namespace, i) => {
    for (const name of Object.keys(namespace)) {
      const setterName = setters[name];
      const replace = replacers[i] && replacers[i][name];
      const set = setterName ? namespace[setterName] : replace;
      Object.defineProperty(target, name, {
        configurable: true,
        enumerable: false,
        get: () => namespace[name],
        set: set ? (value) => set(value) : undefined,
      });
    }
  });
}

// Appended to a board module when the browser tests serve it: a test may
// replace one of its exported functions inside the board by assigning the
// page-level name (`window.requestDeleteWidget = spy`), as it could when the
// board's functions were page globals. An exported function declaration is a
// binding of its module that the module may assign, and what imports it sees
// the new value.
function replaceableExports(source) {
  const names = [...source.matchAll(/^export (?:async )?function ([\w$]+)/gm)].map((match) => match[1]);
  if (names.length === 0) return source;
  const entries = names.map((name) => `${name}: (f) => { ${name} = f; }`).join(', ');
  return `${source}\n(window.${REPLACERS} ||= new Map()).set(import.meta.url, { ${entries} });\n`;
}

// The board's modules, as paths relative to ui/: every script of ui/ but the
// bridge (a classic script that runs first) and the boot (app.js, which
// starts the board when it is imported), and nothing of the tests.
function boardModuleFiles(uiRoot = UI_ROOT) {
  const files = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(path.join(uiRoot, folder), { withFileTypes: true })) {
      const relative = folder ? folder + '/' + entry.name : entry.name;
      if (entry.isDirectory()) {
        // tools/ holds the documents of the tool windows and games, with
        // scripts of their own that run only in those documents; so does any
        // folder with a document of its own.
        const ownDocument = fs.existsSync(path.join(uiRoot, relative, 'index.html'));
        if (relative !== 'tests' && relative !== 'tools' && !ownDocument) walk(relative);
      } else if (entry.name.endsWith('.js') && relative !== 'app.js' && relative !== 'js/bridge.js') {
        files.push(relative);
      }
    }
  };
  walk('');
  return files.sort();
}

const EXPOSED_FLAG = '__boardGlobals';
const REPLACERS = '__boardReplacers';

// A function body for a page's `evaluate` (the host probe's, Playwright's):
// it imports the modules the page has loaded already (the same instances: a
// module is loaded once per address) and gives their exports their names.
// Imported, not added as a script of the page: the board's content policy
// runs no inline script, and the page is tested as it ships.
function boardGlobalsInstaller(files = boardModuleFiles()) {
  const replacers = `${JSON.stringify(files)}.map((file) => (window.${REPLACERS} || new Map()).get(new URL(file, document.baseURI).href))`;
  return `if (window.${EXPOSED_FLAG}) return true;
  const namespaces = await Promise.all(${JSON.stringify(files)}.map((file) => import(new URL(file, document.baseURI).href)));
  (${exposeBoard})(window, namespaces, ${JSON.stringify(SETTERS)}, ${replacers});
  window.${EXPOSED_FLAG} = true;
  return true;`;
}

module.exports = {
  UI_ROOT, SETTERS, exposeBoard, replaceableExports, boardModuleFiles, boardGlobalsInstaller,
};
