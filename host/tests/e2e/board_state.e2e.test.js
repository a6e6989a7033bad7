// The board document booting in the real host: an edit reaches settings.json
// and survives a restart; a settings file that cannot be read locks saving,
// is put aside for rescue, and stays byte for byte as it was; a settings
// file that cannot be written is told to the teacher, and the newer local
// copy wins at the next start.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Probe, makeHome, waitFor } = require('../../../test-support/host-probe');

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

// The settings file's document (without the save counter the stored texts
// carry), or null while it is missing or not JSON yet.
function readSettings(home) {
  try {
    const { saveCount, ...doc } = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
    return doc;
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
      // The commit saves once more, the same document with the next count:
      // the file is compared once that write too has landed.
      await waitFor(async () => fs.readFileSync(home.settingsFile, 'utf8') === await probe.eval('return storedText()'),
        'the file to hold the stored text, compact as the board writes it');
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

// "가정통신문" as a hand edit in the Windows Korean code page would store it.
const CP949_TEXT = Buffer.from([0xb0, 0xa1, 0xc1, 0xa4, 0xc5, 0xeb, 0xbd, 0xc5, 0xb9, 0xae]);
const withText = (...parts) => Buffer.concat([
  Buffer.from('{"theme":"cork","widgets":[{"id":"t","type":"text","x":0,"y":0,"w":5,"h":1,"text":"'),
  ...parts,
  Buffer.from('"}]}'),
]);
const NOT_UTF8 = '설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)';

// Settings files the board cannot read, and what the lock alert says of them.
// `kind` "file" stays byte for byte and is copied aside; "folder" is a
// directory in the file's place, which nothing can copy.
const NOT_A_BOARD = '설정 파일의 내용이 다솜판 보드가 아닙니다. (JSON 객체가 아니거나 보드로 볼 수 없는 형태입니다.)';
const UNREADABLE = [
  { name: 'one Latin-1 byte', make: () => withText(Buffer.from('caf'), Buffer.from([0xe9])), reason: NOT_UTF8 },
  { name: 'a hand edit saved in CP949', make: () => withText(CP949_TEXT), reason: NOT_UTF8 },
  { name: 'text that is not JSON', make: () => Buffer.from('{"widgets": [{"id": "t", "type": "text"'), reason: '설정 파일이 올바른 JSON 형식이 아닙니다.' },
  {
    name: 'a document over the size limit',
    // Valid JSON, 33 MiB of blanks around a small board: refused before it is read.
    make: () => Buffer.concat([Buffer.from('{"theme":"cork",'), Buffer.alloc(33 * 1024 * 1024, 0x20), Buffer.from('"widgets":[]}')]),
    reason: '설정 파일이 너무 큽니다. (32MB 초과)',
  },
  { name: 'a folder in the file\'s place', folder: true, reason: /^파일이 있어야 할 자리에 폴더가 있습니다\. \(.*settings\.json: Is a directory\)$/ },
  // Valid JSON that is no board: taken as one, it would be replaced by the
  // default board at the first save.
  { name: 'JSON null', make: () => Buffer.from('null'), reason: NOT_A_BOARD },
  { name: 'objects nested 100,000 deep', make: () => Buffer.from('{"a":'.repeat(100000) + '{}' + '}'.repeat(100000)), reason: NOT_A_BOARD },
];

// Clicks the title bar's close button: the board flushes its last save, then
// the window goes and the process ends with it.
async function closeByTitleBar(probe) {
  await probe.eval('document.getElementById("win-close").click(); return 1').catch(() => {});
  await probe.exited;
}

for (const entry of UNREADABLE) {
  test(`a settings file with ${entry.name} locks saving, says why, is put aside and stays as it was`, async () => {
    const home = makeHome();
    try {
      // A board in use: the web view's storage holds a document of its own.
      let probe = await startBoard(home);
      try {
        await probe.eval(EDIT_BANNER('로컬에 남은 문구'));
        await waitFor(() => readSettings(home), 'the first save');
        await closeByTitleBar(probe);
      } finally {
        await probe.stop();
      }

      let original = null;
      if (entry.folder) {
        fs.rmSync(home.settingsFile);
        fs.mkdirSync(home.settingsFile);
      } else {
        original = entry.make();
        fs.writeFileSync(home.settingsFile, original);
      }

      probe = await startBoard(home);
      try {
        assert.equal(await probe.eval('return storageReadable'), false);
        const box = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'message'), 'the lock alert');
        const lines = box.text.split('\n');
        assert.equal(lines.slice(0, 5).join('\n'), LOCK_ALERT);
        if (entry.reason instanceof RegExp) assert.match(lines[6], entry.reason);
        else assert.equal(lines[6], entry.reason);
        assert.equal(lines[7], '화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.');
        assert.equal(await probe.eval('return document.querySelector(\'[data-text-id="text1"]\').textContent'), '로컬에 남은 문구');
        assert.equal(await probe.eval('return document.querySelector("#save-warning").hidden'), false);
        await probe.request('close_message_boxes');

        if (original) {
          const copies = fs.readdirSync(home.settingsFolder).filter((name) => /^settings\.unreadable-\d{4}-\d{2}-\d{2}\.json$/.test(name));
          assert.equal(copies.length, 1, 'one copy aside');
          assert.deepEqual(lines.slice(8), ['읽지 못한 설정 파일은 여기에 따로 보관했습니다:', home.settingsFolder + '/' + copies[0]]);
          assert.ok(fs.readFileSync(home.settingsFolder + '/' + copies[0]).equals(original), 'the copy holds the same bytes');
        }

        await probe.eval(EDIT_BANNER('잠긴 동안의 입력'));
        await closeByTitleBar(probe);
      } finally {
        await probe.stop();
      }
      if (original) assert.ok(fs.readFileSync(home.settingsFile).equals(original), 'the file is byte for byte as it was');
      else assert.ok(fs.statSync(home.settingsFile).isDirectory());
    } finally {
      home.remove();
    }
  });
}

test('a settings file that cannot be written is told at once; the newer local copy wins at the next start', async () => {
  const home = makeHome();
  // The settings file lives in a folder of its own through a link, so the
  // test can take that folder away even from a process running as root.
  const target = home.root + '/elsewhere';
  fs.mkdirSync(target);
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(target + '/settings.json', JSON.stringify({ widgets: [{ id: 'text1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '처음' }] }));
  fs.symlinkSync(target + '/settings.json', home.settingsFile);
  try {
    let probe = await startBoard(home);
    try {
      await probe.eval(EDIT_BANNER('파일에 간 문구'));
      // The edit's saves have all landed once the file holds the last one.
      const kept = await waitFor(async () => {
        const text = fs.readFileSync(target + '/settings.json', 'utf8');
        return text === await probe.eval('return storedText()') && text.includes('\\ud30c\\uc77c\\uc5d0 \\uac04') && text;
      }, 'the edit in the file');

      fs.renameSync(target, target + '.away');
      fs.writeFileSync(target, 'not a folder');
      await probe.eval(EDIT_BANNER('파일에 못 간 문구'));
      const box = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'message'), 'the failed-save alert');
      assert.match(box.text, /^설정 파일에 저장하지 못했습니다\.\n/);
      assert.equal(await probe.eval('return document.querySelector("#save-warning").textContent'), '⚠ 저장 안 됨');
      await probe.request('close_message_boxes');
      await closeByTitleBar(probe);

      fs.rmSync(target);
      fs.renameSync(target + '.away', target);
      assert.equal(fs.readFileSync(target + '/settings.json', 'utf8'), kept, 'the file kept the earlier document');
    } finally {
      await probe.stop();
    }

    probe = await startBoard(home);
    try {
      assert.equal(await probe.eval('return document.querySelector(\'[data-text-id="text1"]\').textContent'), '파일에 못 간 문구');
      assert.equal(await probe.eval('return storageReadable'), true);
      await waitFor(() => readSettings(home) && readSettings(home).widgets[0].text === '파일에 못 간 문구', 'the newer copy in the file');
      const asides = fs.readdirSync(home.settingsFolder).filter((name) => name.startsWith('settings.replaced-'));
      assert.equal(asides.length, 1, 'the older file was put aside before it was replaced');
      assert.ok(fs.lstatSync(home.settingsFile).isSymbolicLink(), 'the link stays a link');
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});

// A memo of 3.1 million Korean letters without a blank (9.3 MB on disk):
// more than local storage takes, and one long word to fold.
test('a board too large for local storage opens whole, says so once, and keeps saving to the file', async () => {
  const home = makeHome();
  try {
    const memoText = '가나다라마바사아자차카타파하'.repeat(221429);
    const board = {
      theme: 'cork',
      widgets: [
        { id: 'text1', type: 'text', x: 0, y: 0, w: 4, h: 1, text: '큰 보드' },
        { id: 'big', type: 'memo', x: 0, y: 2, w: 4, h: 4, title: '긴 메모', text: memoText, textHtml: '' },
        { id: 'clock', type: 'clock', x: 6, y: 0, w: 3, h: 1 },
      ],
    };
    fs.mkdirSync(home.settingsFolder, { recursive: true });
    fs.writeFileSync(home.settingsFile, JSON.stringify(board));
    assert.ok(fs.statSync(home.settingsFile).size > 9e6);

    const probe = await startBoard(home);
    try {
      assert.deepEqual(await probe.eval('return [...document.querySelectorAll("#grid-canvas .gw")].map((el) => el.dataset.id)'),
        ['text1', 'big', 'clock']);
      assert.equal(await probe.eval('return storageReadable'), true);
      const box = await waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'message'), 'the message');
      assert.match(box.text, /^보드가 커서 이 컴퓨터의 웹 보기 저장소에는 사본을 두지 못합니다\.\n/);
      await probe.request('close_message_boxes');

      await probe.eval(EDIT_BANNER('큰 보드의 새 문구'));
      const saved = await waitFor(() => {
        const document = readSettings(home);
        return document && document.widgets[0].text === '큰 보드의 새 문구' && document;
      }, 'the edit in the file', 60000);
      assert.equal(saved.widgets[1].text, memoText, 'the memo read back whole');
      assert.deepEqual((await probe.dialogs()).filter((d) => d.kind === 'message'), [], 'told once, not at the edit');
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});
