// The Debian package as a teacher's computer gets it: built by CPack from
// this build tree into a scratch folder, unpacked there (never installed),
// its files, control fields, menu entry and software-centre description
// checked, and the program it holds started on a desktop until the board
// shows.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { makeHome, waitFor, sleep } = require('../../../test-support/host-probe');
const { captureWindow, colourShares, windowOfProcess } = require('../../../test-support/window-picture');

const REPO = path.resolve(__dirname, '..', '..', '..');
const BUILD_DIR = process.env.DASOMPAN_BUILD_DIR || path.join(REPO, 'build');
const PACKAGE_FILE = 'dasompan_1.0.0_amd64.deb';
const APP_ID = 'kr.varnelo.board';
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256];

const EXPECTED_FILES = [
  'usr/bin/dasompan',
  `usr/share/applications/${APP_ID}.desktop`,
  'usr/share/doc/dasompan/LICENSE',
  'usr/share/doc/dasompan/LICENSE-Pretendard.txt',
  'usr/share/doc/dasompan/copyright',
  ...ICON_SIZES.map((size) => `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`),
  `usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
  `usr/share/metainfo/${APP_ID}.metainfo.xml`,
].sort();

// The first-run board's theme (soft charcoal) and its white widget cards. The
// window shows none of them until the board has booted: before that it is
// the host's wood brown and the page's default chalkboard green.
const BOOTED_COLOURS = { '#23272a': 0.15, '#433b37': 0.02, '#ffffff': 0.1 };

let scratch;
let root;
let control;

function run(command, args) {
  return execFileSync(command, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
}

// A control file's fields, continuation lines joined to their field.
function parseControl(text) {
  const fields = {};
  let last = null;
  for (const line of text.split('\n')) {
    if (/^\s/.test(line) && last) fields[last] += '\n' + line.trim();
    else if (line.includes(':')) {
      last = line.slice(0, line.indexOf(':'));
      fields[last] = line.slice(line.indexOf(':') + 1).trim();
    }
  }
  return fields;
}

function listFiles(folder, prefix = '') {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const relative = prefix + entry.name;
    return entry.isDirectory() ? listFiles(path.join(folder, entry.name), relative + '/') : [relative];
  });
}

function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${file} is a PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

function desktopEntry() {
  const text = fs.readFileSync(path.join(root, `usr/share/applications/${APP_ID}.desktop`), 'utf8');
  return Object.fromEntries(text.split('\n').filter((line) => line.includes('='))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
}

before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-package-'));
  run('cpack', ['-G', 'DEB', '--config', path.join(BUILD_DIR, 'CPackConfig.cmake'), '-B', scratch]);
  const deb = path.join(scratch, PACKAGE_FILE);
  assert.ok(fs.existsSync(deb), `${PACKAGE_FILE} was built`);
  root = path.join(scratch, 'root');
  run('dpkg-deb', ['-x', deb, root]);
  control = parseControl(run('dpkg-deb', ['-I', deb, 'control']));
});

after(() => {
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

test('the package holds the program, its menu entry, icons, description and licences, and nothing else', () => {
  assert.deepEqual(listFiles(root).sort(), EXPECTED_FILES);
  assert.equal(fs.statSync(path.join(root, 'usr/bin/dasompan')).mode & 0o777, 0o755);
  for (const size of ICON_SIZES) {
    const icon = path.join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`);
    assert.deepEqual(pngSize(icon), [size, size], `the ${size} px icon`);
  }
  assert.equal(fs.readFileSync(path.join(root, 'usr/share/doc/dasompan/LICENSE-Pretendard.txt'), 'utf8'),
    fs.readFileSync(path.join(REPO, 'node_modules/pretendard/dist/LICENSE.txt'), 'utf8'));
  assert.equal(fs.readFileSync(path.join(root, 'usr/share/doc/dasompan/LICENSE'), 'utf8'),
    fs.readFileSync(path.join(REPO, 'LICENSE'), 'utf8'));
});

test('the control fields name the package and the runtime libraries it needs', () => {
  const expected = [
    ['Package', 'dasompan'],
    ['Version', '1.0.0'],
    ['Architecture', 'amd64'],
    ['Maintainer', 'varnelo'],
    ['Section', 'education'],
  ];
  for (const [field, value] of expected) assert.equal(control[field], value, field);
  const depends = control.Depends.split(',').map((dependency) => dependency.trim().split(/[\s(]/)[0]);
  for (const library of ['libwebkit2gtk-4.1-0', 'libgtk-3-0']) assert.ok(depends.includes(library), library);
  assert.deepEqual(depends.filter((name) => name.endsWith('-dev')), [], 'no build packages');
});

test('the menu entry and the software-centre description pass their validators', () => {
  const checks = [
    ['desktop-file-validate', [path.join(root, `usr/share/applications/${APP_ID}.desktop`)]],
    ['appstreamcli', ['validate', '--no-net', path.join(root, `usr/share/metainfo/${APP_ID}.metainfo.xml`)]],
    // The whole tree: the description's launchable and icon must be there.
    ['appstreamcli', ['validate-tree', '--no-net', root]],
  ];
  for (const [command, args] of checks) {
    const outcome = spawnSync(command, args, { encoding: 'utf8' });
    assert.equal(outcome.status, 0, `${command} ${args[0]}:\n${outcome.stdout}${outcome.stderr}`);
  }
  const entry = desktopEntry();
  assert.equal(entry.Name, '다솜판');
  assert.equal(entry.Icon, APP_ID);
  assert.equal(entry.Categories, 'Education;');
});

test('the packaged program shows the board in a window with the icon and the menu entry\'s window class', async () => {
  const home = makeHome();
  const board = spawn(path.join(root, 'usr/bin/dasompan'), [], { env: home.env(), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  board.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => board.on('exit', (code, signal) => resolve({ code, signal })));
  try {
    const window = await waitFor(() => windowOfProcess(board.pid), 'the board window');

    let shares;
    await waitFor(() => {
      shares = colourShares(captureWindow(window), Object.keys(BOOTED_COLOURS));
      return Object.entries(BOOTED_COLOURS).every(([colour, least]) => shares[colour] >= least);
    }, `the booted board's colours, at least ${JSON.stringify(BOOTED_COLOURS)} of the window`, 30000)
      .catch((error) => {
        throw new Error(`${error.message}; the window showed ${JSON.stringify(shares)}\n${stderr}`);
      });

    const windowClass = run('xprop', ['-id', window, 'WM_CLASS']).match(/= "([^"]*)", "([^"]*)"/);
    assert.ok(windowClass, 'the window has a WM_CLASS');
    assert.equal(windowClass[2], desktopEntry().StartupWMClass, 'the taskbar groups it with its menu entry');
    const icons = run('xprop', ['-id', window, '-len', '100000000', '_NET_WM_ICON'])
      .match(/Icon \(\d+ x \d+\)/g) || [];
    assert.deepEqual(icons, ICON_SIZES.map((size) => `Icon (${size} x ${size})`));

    // Closed the way a teacher closes it: the window manager's Alt+F4.
    run('xdotool', ['windowactivate', '--sync', window]);
    await waitFor(() => run('xdotool', ['getactivewindow']).trim() === window, 'the board to have the keyboard');
    run('xdotool', ['key', 'alt+F4']);
    const exit = await Promise.race([exited, sleep(15000).then(() => 'still running')]);
    assert.deepEqual(exit, { code: 0, signal: null }, `the board closed and the program ended\n${stderr}`);
    // Where the teachers' guide says the board is kept.
    const kept = JSON.parse(fs.readFileSync(path.join(home.data, APP_ID, 'settings.json'), 'utf8'));
    assert.ok(Array.isArray(kept.widgets) && kept.widgets.length > 0, 'the example board was kept');
  } finally {
    if (board.exitCode === null && board.signalCode === null) {
      board.kill('SIGKILL');
      await exited;
    }
    home.remove();
  }
});
