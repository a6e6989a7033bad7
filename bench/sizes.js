// Executable size with the board's files embedded, and the size of those
// files on disk for reference.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fixed } = require('./lib/common');

// The files the build packs: everything under ui/ except its tests.
function uiFiles(root) {
  const files = [];
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const full = path.join(folder, entry.name);
      const relative = path.relative(root, full);
      if (entry.isDirectory()) {
        if (relative === 'tests' || relative === 'node_modules') continue;
        walk(full);
      } else if (entry.isFile()) {
        files.push(full);
      }
    }
  };
  walk(root);
  return files;
}

// The size the executable would ship at without symbols and debug info.
function strippedSize(binary) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-bench-size-'));
  try {
    const copy = path.join(folder, 'dasompan');
    execFileSync('objcopy', ['--strip-all', binary, copy], { stdio: 'ignore' });
    return fs.statSync(copy).size;
  } catch (_) {
    return null;  // no objcopy here
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

function run({ binary, uiRoot, log = console.log }) {
  if (!fs.existsSync(binary)) throw new Error(`${binary} is missing; build it first`);
  const size = fs.statSync(binary).size;
  const stripped = strippedSize(binary);
  const files = uiFiles(uiRoot);
  const uiBytes = files.reduce((sum, file) => sum + fs.statSync(file).size, 0);
  const kib = (bytes) => `${bytes} bytes (${fixed(bytes / 1024)} KiB, ${fixed(bytes / 1048576, 2)} MiB)`;
  log(`  ${path.relative(process.cwd(), binary)}: ${kib(size)}`);
  if (stripped !== null) log(`    the same, stripped (objcopy --strip-all): ${kib(stripped)}`);
  log(`  ui/ without ui/tests: ${files.length} files, ${kib(uiBytes)}`);
  return { size, stripped, uiBytes, uiFiles: files.length };
}

module.exports = { run };
