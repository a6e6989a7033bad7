'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Probe, makeHome, withBoard, runHost, waitFor, processTable } = require('../../../test-support/host-probe');

test('the board opens frameless at 1600 x 950 with the bridge objects in place', async () => {
  await withBoard(async (probe) => {
    const board = await probe.window('main');
    assert.equal(board.uri, 'dasompan://board/index.html');
    assert.equal(board.title, '아라칸 RUZU');
    assert.equal(board.decorated, false);
    assert.deepEqual([board.width, board.height], [1600, 950]);
    assert.equal(board.visible, true);
    assert.equal(board.background, '#5d4037');
    const objects = await probe.eval(
      'return ["win", "tool", "settings", "backup"].map((name) => typeof window[name])');
    assert.deepEqual(objects, ['object', 'object', 'object', 'object']);
  });
});

test('settings save and load go through the real settings file', async () => {
  await withBoard(async (probe, home) => {
    assert.equal(await probe.eval('return await window.settings.load()'), null);
    assert.equal(fs.existsSync(home.settingsFolder), true, 'a load creates the folder');
    assert.equal(fs.existsSync(home.settingsFile), false, 'a load never creates the file');

    const document = JSON.stringify({ school: { name: '다솜초등학교' }, widgets: [] });
    assert.equal(await probe.eval(`return await window.settings.save(${JSON.stringify(document)})`), null);
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), document);
    assert.equal(await probe.eval('return await window.settings.load()'), document);

    fs.writeFileSync(home.settingsFile, Buffer.from([0xc7, 0xd1, 0xb1, 0xdb]));  // "한글" in EUC-KR
    const error = await probe.eval('try { await window.settings.load(); return "loaded" } catch (e) { return e.message }');
    assert.equal(error, 'stream did not contain valid UTF-8');
  });
});

test('a command with a missing or non-text argument is refused before it runs', async () => {
  await withBoard(async (probe, home) => {
    fs.mkdirSync(home.settingsFolder, { recursive: true });
    fs.writeFileSync(home.settingsFile, 'kept');
    const cases = [
      ['settings_save', {}],
      ['settings_save', { content: 5 }],
      ['settings_save', { content: null }],
      ['backup_save', { content: 'x' }],
      ['backup_save', { content: 'x', defaultName: ['a'] }],
      ['settings_delete', {}],
    ];
    for (const [command, args] of cases) {
      const outcome = await probe.eval(`try { await window.dasompanShell.invoke(${JSON.stringify(command)},
        ${JSON.stringify(args)}); return 'ran' } catch (e) { return 'refused: ' + e.message }`);
      assert.match(outcome, /^refused: /, `${command} ${JSON.stringify(args)}`);
    }
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), 'kept');
    assert.deepEqual(await probe.dialogs(), [], 'no save dialog opened');
  });
});

test('local storage of the board survives a restart', async () => {
  const home = makeHome();
  const probes = [];
  try {
    const first = new Probe(home);
    probes.push(first);
    await first.ready();
    // A key of its own: the board rewrites its document key when it closes.
    await first.eval('localStorage.setItem("restart-check", "[\\"김치\\"]"); return true');
    await first.request('close', { label: 'main' });
    assert.deepEqual(await first.exited, { code: 0, signal: null }, 'closing the last window ends the process');

    const second = new Probe(home);
    probes.push(second);
    await second.ready();
    assert.equal(await second.eval('return localStorage.getItem("restart-check")'), '["김치"]');
  } finally {
    for (const probe of probes) await probe.stop();
    home.remove();
  }
});

test('a second start hands over and exits 0, leaving one board', async () => {
  await withBoard(async (probe, home) => {
    const second = await runHost(home);
    assert.equal(second.code, 0, second.stderr);
    const windows = await probe.windows();
    assert.deepEqual(windows.map((w) => w.label), ['main']);
  });
});

test('without a session bus a second start still opens no second board', async () => {
  const noBus = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus' };
  await withBoard(async (probe, home) => {
    const second = await runHost(home, noBus);
    assert.equal(second.code, 0, second.stderr);
    assert.equal((await probe.windows()).length, 1);
  }, { env: noBus });
});

test('alert opens a native box and returns at once; confirm answers later', async () => {
  await withBoard(async (probe) => {
    assert.equal(await probe.eval('alert("저장이 잠겼습니다"); return "went on"'), 'went on');
    const box = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'message'), 'the alert box');
    assert.equal(box.text, '저장이 잠겼습니다');
    assert.equal(box.modal, false);
    await probe.request('close_message_boxes');

    await probe.eval('window.__answer = "pending"; confirm("지울까요?").then((yes) => { window.__answer = yes }); return 1');
    await waitFor(async () => (await probe.dialogs()).some((d) => d.text === '지울까요?'), 'the confirm box');
    assert.equal(await probe.eval('return window.__answer'), 'pending');
    await probe.request('close_message_boxes');
    assert.equal(await waitFor(async () => (await probe.eval('return String(window.__answer)')) === 'true', 'the answer'), true);
  });
});

test('full screen requested by the document covers the screen until it leaves', async () => {
  await withBoard(async (probe) => {
    await probe.eval('await document.documentElement.requestFullscreen(); return 1');
    await waitFor(async () => {
      const w = await probe.window('main');
      return w.x === 0 && w.y === 0 && w.width === 1920 && w.height === 1080;
    }, 'the board to cover the 1920 x 1080 screen');
    await probe.eval('await document.exitFullscreen(); return 1');
    await waitFor(async () => (await probe.window('main')).width === 1600, 'the board to return to 1600 wide');
  });
});

test('a crashed page comes back by itself', async () => {
  await withBoard(async (probe) => {
    await probe.eval('window.__marker = 1; return 1');
    const webProcesses = processTable().filter((p) => p.parent === probe.child.pid && p.name.startsWith('WebKitWebProces'));
    assert.ok(webProcesses.length > 0, 'the web process is a child of the host');
    // Killing the web process is what a crash looks like to the host.
    for (const p of webProcesses) process.kill(p.pid, 'SIGKILL');
    // Until the host has seen the crash, the old page may still seem to answer.
    await waitFor(async () => (await probe.request('decisions')).crashes.some((c) => c.label === 'main'), 'the host to see the crash');
    await probe.ready();
    assert.equal(await probe.eval('return typeof window.__marker'), 'undefined', 'the page was loaded anew');
    assert.equal(await probe.eval('return typeof window.settings'), 'object');
  });
});

test('a start that cannot open a window says so on standard error and exits non-zero', async () => {
  const home = makeHome();
  try {
    const outcome = await runHost(home, { DISPLAY: '', WAYLAND_DISPLAY: '' });
    assert.notEqual(outcome.code, 0);
    assert.match(outcome.stderr, /^다솜판 실행 실패/m);
    assert.equal(fs.existsSync(home.settingsFile), false);
  } finally {
    home.remove();
  }
});

test('the typeface and its licence are served from the executable', async () => {
  const path = require('node:path');
  const dist = path.resolve(__dirname, '../../../node_modules/pretendard/dist');
  await withBoard(async (probe) => {
    const answers = await probe.eval(`
      const out = [];
      for (const key of ['fonts/PretendardVariable.woff2', 'fonts/LICENSE-Pretendard.txt']) {
        const response = await fetch(key);
        out.push({ status: response.status, type: response.headers.get('content-type'),
                   size: (await response.arrayBuffer()).byteLength });
      }
      await document.fonts.load('16px "Pretendard Variable"');
      out.push(document.fonts.check('16px "Pretendard Variable"'));
      return out;`);
    assert.deepEqual(answers[0], { status: 200, type: 'font/woff2',
      size: fs.statSync(path.join(dist, 'web/variable/woff2/PretendardVariable.woff2')).size });
    assert.equal(answers[1].status, 200);
    assert.equal(answers[1].size, fs.statSync(path.join(dist, 'LICENSE.txt')).size);
    assert.equal(answers[2], true, 'the page can use the face');
  });
});
