// Fails when a module of the board takes part in an import cycle: a module
// that imports one that imports it back, directly or through others. The
// board's arrows point one way (app.js wires, widgets render, state.js owns
// the document), and a cycle is where that shape starts to go.
//
//   node tools/check_import_cycles.js [UI_DIR]     (default: ui/)
//
// Reads the static `import … from` and `export … from` statements of every
// ui/**/*.js outside ui/tests/. Also fails on an import of a file that is not
// there.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const IMPORT = /^\s*(?:import|export)\s+(?:[\w*${}\s,]+\s+from\s+)?['"]([^'"]+)['"]/gm;

function moduleFiles(root, folder = '') {
  const files = [];
  for (const entry of fs.readdirSync(path.join(root, folder), { withFileTypes: true })) {
    const relative = path.posix.join(folder, entry.name);
    if (entry.isDirectory()) {
      if (relative !== 'tests') files.push(...moduleFiles(root, relative));
    } else if (entry.name.endsWith('.js')) {
      files.push(relative);
    }
  }
  return files;
}

// file → the files it imports, all relative to the root.
function importGraph(root) {
  const graph = new Map();
  const missing = [];
  for (const file of moduleFiles(root)) {
    const source = fs.readFileSync(path.join(root, file), 'utf8');
    const targets = [];
    for (const [, specifier] of source.matchAll(IMPORT)) {
      if (!specifier.startsWith('.')) continue;
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(file), specifier));
      if (!fs.existsSync(path.join(root, target))) missing.push(`${file} imports ${specifier}, which is not there`);
      targets.push(target);
    }
    graph.set(file, targets);
  }
  return { graph, missing };
}

// The strongly connected components of more than one module, or of one that
// imports itself (Tarjan's algorithm, iterative so that no depth of imports
// exhausts the stack).
function cycles(graph) {
  let counter = 0;
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const found = [];
  for (const start of graph.keys()) {
    if (index.has(start)) continue;
    const work = [[start, 0]];
    while (work.length > 0) {
      const frame = work[work.length - 1];
      const [node, next] = frame;
      if (next === 0) {
        index.set(node, counter);
        low.set(node, counter);
        counter += 1;
        stack.push(node);
        onStack.add(node);
      }
      const targets = graph.get(node) || [];
      if (next < targets.length) {
        frame[1] += 1;
        const target = targets[next];
        if (!graph.has(target)) continue;
        if (!index.has(target)) work.push([target, 0]);
        else if (onStack.has(target)) low.set(node, Math.min(low.get(node), index.get(target)));
        continue;
      }
      work.pop();
      if (work.length > 0) {
        const parent = work[work.length - 1][0];
        low.set(parent, Math.min(low.get(parent), low.get(node)));
      }
      if (low.get(node) === index.get(node)) {
        const component = [];
        let member;
        do {
          member = stack.pop();
          onStack.delete(member);
          component.push(member);
        } while (member !== node);
        if (component.length > 1 || targets.includes(node)) found.push(component.sort());
      }
    }
  }
  return found;
}

function main() {
  const root = path.resolve(process.argv[2] || path.join(__dirname, '..', 'ui'));
  const { graph, missing } = importGraph(root);
  const loops = cycles(graph);
  for (const line of missing) console.error(line);
  for (const loop of loops) console.error('import cycle: ' + loop.join(', '));
  if (missing.length > 0 || loops.length > 0) {
    process.exitCode = 1;
    return;
  }
  console.log(`${graph.size} modules of ${path.relative(process.cwd(), root) || '.'}: no import cycle`);
}

if (require.main === module) main();

module.exports = { importGraph, cycles };
