// The board document booting in the real host: an edit reaches settings.json
// and survives a restart; a settings file that cannot be read locks saving,
// and then the file stays byte for byte as it was.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Probe, makeHome, waitFor } = require('./probe_client');

const LOCK_ALERT = '저장된 설정을 불러오지 못했습니다.\n기존 설정을 덮어쓰지 않도록 저장을 잠갔습니다.\n\n' +
  '다솜판 창이 두 개 떠 있지 않은지 확인하고,\n모두 닫은 뒤 다시 실행해 주세요.';

async function startBoard(home) {
  const probe = new Probe(home);
  await probe.booted();
  return probe;
}

// Types into the banner as the inline editor does, then commits the way the
// window's close does (the window under test may not hold the focus).
const EDIT_BANNER = (text) => `
  const el = document.querySelector('[data-text-id="text1"]');
  el.click();
  el.textContent = ${JSON.stringify(text)};
  commitPendingEdits();
  return el.isContentEditable;`;

// Closes the board window as the teacher's close would, and waits for the
// process to end with it.
async function closeBoard(probe) {
  await probe.eval('await window.win.close(); return 1').catch(() => {});
  await probe.exited;
}

// The settings file's document, or null while it is missing or not JSON yet.
function readSettings(home) {
  try {
    return JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
  } catch (_) {
    return null;
  }
}

test('an edit in the board reaches settings.json and is there after a restart', async () => {
  const home = makeHome();
  try {
    let probe = await startBoard(home);
    try {
      assert.equal(await probe.eval('return storageReadable'), true);
      assert.equal(await probe.eval(EDIT_BANNER('우리 반 화이팅')), false, 'the commit ends the edit');
      const saved = await waitFor(() => {
        const document = readSettings(home);
        return document && document.widgets.find((w) => w.id === 'text1').text === '우리 반 화이팅' && document;
      }, 'the settings file to hold the edit');
      assert.deepEqual(saved, JSON.parse(await probe.eval('return JSON.stringify(state)')), 'the file holds the live document');
      assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), await probe.eval('return documentText(state)'),
        'compact, as the board writes it');
      await closeBoard(probe);
    } finally {
      await probe.stop();
    }

    // Local storage is wiped: the restart must find the edit in the file.
    fs.rmSync(home.data + '/kr.varnelo.board/webview', { recursive: true, force: true });
    probe = await startBoard(home);
    try {
      assert.equal(await probe.eval('return document.querySelector(\'[data-text-id="text1"]\').textContent'), '우리 반 화이팅');
      assert.equal(await probe.eval('return localStorage.getItem("varnelo")'), fs.readFileSync(home.settingsFile, 'utf8'));
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});

test('a settings.json that is not JSON locks saving and stays unchanged through edits and close', async () => {
  const home = makeHome();
  const broken = Buffer.from('{"widgets": [{"id": "t", "type": "text"', 'utf8');
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, broken);
  try {
    const probe = await startBoard(home);
    try {
      assert.equal(await probe.eval('return storageReadable'), false);
      const box = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'message'), 'the lock alert');
      assert.equal(box.text, LOCK_ALERT);
      await probe.request('close_message_boxes');

      await probe.eval(EDIT_BANNER('잠긴 동안의 입력'));
      assert.equal(await probe.eval('return document.querySelector(\'[data-text-id="text1"]\').textContent'), '잠긴 동안의 입력');
      await probe.eval('await flushSettingsFile(); return 1');
      await closeBoard(probe);
    } finally {
      await probe.stop();
    }
    assert.deepEqual(fs.readFileSync(home.settingsFile), broken);
    assert.deepEqual(fs.readdirSync(home.settingsFolder).filter((name) => name.startsWith('settings')), ['settings.json']);
  } finally {
    home.remove();
  }
});
