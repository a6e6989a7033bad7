// The settings dialog's backup buttons in the real host: "설정 저장하기"
// goes through the native save dialog and writes the pretty document byte for
// byte, a cancelled dialog leaves the board silent, and "설정 불러오기"
// restores a backup file and writes it to settings.json.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { waitFor, withBootedBoard } = require('../../../test-support/host-probe');

const withBoard = withBootedBoard;

// The export that the button starts runs on after the click; the page keeps
// hold of it and of the host's answer, so that the test can wait for both.
const TRACK_EXPORT = `
  const save = window.backup.save;
  window.__export = new Promise((done) => {
    window.backup.save = (...args) => save(...args).then((answer) => {
      window.__backupAnswer = answer;
      // The export has told its outcome once what the answer starts is done.
      setTimeout(done);
      return answer;
    });
  });
  document.getElementById('app-toast').textContent = '';
  return 1`;

const CLICK_EXPORT = `
  document.getElementById('settings-btn').click();
  document.getElementById('export-btn').click();
  return 1`;

const EXPORT_RESULT = `
  await window.__export;
  return {
    answer: window.__backupAnswer,
    toast: document.getElementById('app-toast').textContent,
    dialogOpen: document.getElementById('settings-overlay').classList.contains('is-open'),
  }`;

const two = (n) => String(n).padStart(2, '0');
const backupName = (d) => `다솜판백업(${two(d.getFullYear() % 100)}.${two(d.getMonth() + 1)}.${two(d.getDate())}).json`;

async function startExport(probe) {
  await probe.eval(TRACK_EXPORT);
  const before = new Date();
  await probe.eval(CLICK_EXPORT);
  const dialog = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'save'), 'the save dialog');
  // Either side of a midnight that passes while the button is clicked.
  assert.ok([backupName(before), backupName(new Date())].includes(dialog.proposedName), dialog.proposedName);
  return dialog.proposedName;
}

test('"설정 저장하기" writes the board, pretty-printed, to the file picked in the save dialog', async () => {
  await withBoard(async (probe, home) => {
    // The probe picks the folder of the path; a new file keeps the name that
    // the dialog proposes.
    const target = path.join(home.root, await startExport(probe));
    await probe.request('answer_save_dialog', { path: target });
    const result = await probe.eval(EXPORT_RESULT);
    assert.deepEqual(result, {
      answer: { success: true, filePath: target },
      toast: '설정 파일이 저장되었습니다',
      dialogOpen: true,
    });
    const pretty = await probe.eval('return JSON.stringify(state, null, 2)');
    assert.deepEqual(fs.readFileSync(target), Buffer.from(pretty, 'utf8'));
  });
});

test('a cancelled save dialog answers canceled and the board shows nothing', async () => {
  await withBoard(async (probe, home) => {
    await startExport(probe);
    await probe.request('answer_save_dialog', { path: null });
    const result = await probe.eval(EXPORT_RESULT);
    assert.deepEqual(result, { answer: { success: false, canceled: true }, toast: '', dialogOpen: true });
    assert.deepEqual(await probe.dialogs(), [], 'no message box');
    assert.deepEqual(fs.readdirSync(home.root).filter((name) => name.endsWith('.json')), []);
  });
});

// The GTK file chooser is not driven here: the file goes into the input the
// way a chooser leaves it, and the input's change starts the import.
const CHOOSE_BACKUP = (text) => `
  document.getElementById('settings-btn').click();
  const input = document.getElementById('import-file');
  const chosen = new DataTransfer();
  chosen.items.add(new File([${JSON.stringify(text)}], 'backup.json', { type: 'application/json' }));
  input.files = chosen.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
  return 1`;

const BOARD_NOW = `return {
  banner: document.querySelector('[data-text-id="b1"]') && document.querySelector('[data-text-id="b1"]').textContent,
  theme: document.documentElement.dataset.theme,
  dialogOpen: document.getElementById('settings-overlay').classList.contains('is-open'),
  toast: document.getElementById('app-toast').textContent,
  chooserValue: document.getElementById('import-file').value,
}`;

test('"설정 불러오기" restores a backup file and writes it to settings.json', async () => {
  await withBoard(async (probe, home) => {
    // No school: the board must not ask the real meal service from here.
    const backup = JSON.stringify({
      school: null,
      theme: 'cork',
      widgets: [{ id: 'b1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '가져온 문구' }],
    }, null, 2);
    await probe.eval(CHOOSE_BACKUP(backup));
    const saved = await waitFor(() => {
      let document = null;
      try {
        // The stored text counts its saves; the document is the rest.
        const { saveCount, ...stored } = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
        document = stored;
      } catch (_) {
        return false;
      }
      return document.widgets.some((w) => w.text === '가져온 문구') && document;
    }, 'settings.json to hold the imported board');

    assert.deepEqual(saved, JSON.parse(await probe.eval('return JSON.stringify(state)')), 'the file holds the live document');
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), await probe.eval('return storedText()'),
      'compact, as the board writes it');
    assert.equal(saved.theme, 'cork');
    await waitFor(async () => (await probe.eval(BOARD_NOW)).toast !== '', 'the toast');
    assert.deepEqual(await probe.eval(BOARD_NOW), {
      banner: '가져온 문구',
      theme: 'cork',
      dialogOpen: false,
      toast: '설정을 성공적으로 불러왔습니다',
      chooserValue: '',
    });
  });
});
