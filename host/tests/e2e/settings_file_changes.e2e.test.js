// The settings file against the world outside the board, in the real host:
// a file put in place while the board runs (a backup copied over
// settings.json) is kept aside before the next save writes the board, the
// teacher is asked once whether to load it, and either answer is kept; and
// closes by the title bar's ✕ leave the file and local storage holding the
// same document, so that no start ever sets a stray copy of the board aside.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Probe, makeHome, waitFor } = require('../../../test-support/host-probe');
const { processesOf, storedLocally } = require('../../../test-support/desktop-home');

async function startBoard(home) {
  const probe = new Probe(home);
  await probe.booted();
  return probe;
}

const BANNER = '[data-text-id="text1"]';
const bannerText = (probe) => probe.eval(`return document.querySelector('${BANNER}').textContent`);

// Types into the banner as the inline editor does; `commit` ends the edit
// as a click elsewhere would, else the banner stays in editing.
const EDIT_BANNER = (text, commit = true) => `
  const el = document.querySelector('${BANNER}');
  el.click();
  el.textContent = ${JSON.stringify(text)};
  ${commit ? 'commitPendingEdits();' : ''}
  return 1`;

// Waits until the settings file holds exactly what the board stores now:
// every save sent so far has been written.
async function fileHoldsTheBoard(probe, home, what) {
  return waitFor(async () => {
    let text;
    try {
      text = fs.readFileSync(home.settingsFile, 'utf8');
    } catch (_) {
      return false;
    }
    return text === await probe.eval('return storedText()') && text;
  }, what);
}

const messageBoxes = async (probe) => (await probe.dialogs()).filter((d) => d.kind === 'message');
const copiesAside = (home) => fs.readdirSync(home.settingsFolder).filter((name) => /^settings\.(replaced|unreadable)-/.test(name)).sort();

const changedFileQuestion = (copyPath) => [
  '다솜판이 켜져 있는 동안 설정 파일이 다솜판 밖에서 바뀌었습니다.',
  '(백업 파일을 설정 파일 자리에 복사해 넣으셨을 수 있습니다.)',
  '',
  '화면의 보드는 그대로 저장했고, 바뀐 파일은 여기에 따로 보관했습니다:',
  copyPath,
  '',
  '보관한 파일의 보드를 불러올까요?',
  '확인: 보관한 파일을 불러옵니다.',
  '취소: 지금 보드를 그대로 둡니다.',
].join('\n');

// A backup as export writes it (pretty, no save counter). No school: the
// board must not ask the real meal service from here.
const RESTORED = Buffer.from(JSON.stringify({
  school: null,
  theme: 'cork',
  widgets: [{ id: 'text1', type: 'text', x: 0, y: 0, w: 6, h: 1, text: '복원한 문구' }],
}, null, 2));
// "가정통신문" as a hand edit in the Windows Korean code page would store it.
const CP949 = Buffer.concat([
  Buffer.from('{"widgets":[{"id":"text1","type":"text","x":0,"y":0,"w":5,"h":1,"text":"'),
  Buffer.from([0xb0, 0xa1, 0xc1, 0xa4, 0xc5, 0xeb, 0xbd, 0xc5, 0xb9, 0xae]),
  Buffer.from('"}]}'),
]);

// What was put in settings.json, whether the teacher takes it, and what the
// board shows afterwards (null: the board's own banner stays).
const PUT_IN_PLACE = [
  { name: 'a backup, loaded', bytes: RESTORED, accept: true, shows: '복원한 문구' },
  { name: 'a backup, declined', bytes: RESTORED, accept: false, shows: null },
  {
    name: 'a file saved in CP949, loaded',
    bytes: CP949,
    accept: true,
    shows: null,
    alert: '설정 파일을 불러오지 못했습니다:\n설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)',
  },
];

for (const entry of PUT_IN_PLACE) {
  test(`${entry.name}: a file copied over settings.json while the board runs is kept aside and offered once`, async () => {
    const home = makeHome();
    const probe = await startBoard(home);
    try {
      await probe.eval(EDIT_BANNER('보드의 문구'));
      await fileHoldsTheBoard(probe, home, 'the first edit in the file');

      // Copied over the file in place, as a file manager does.
      const backup = path.join(home.root, 'backup.json');
      fs.writeFileSync(backup, entry.bytes);
      fs.copyFileSync(backup, home.settingsFile);

      await probe.eval(EDIT_BANNER('바뀐 뒤의 입력'));
      const box = await waitFor(async () => (await messageBoxes(probe))[0], 'the question about the changed file');
      const copies = copiesAside(home);
      assert.equal(copies.length, 1, 'one copy aside');
      assert.match(copies[0], /^settings\.replaced-\d{4}-\d{2}-\d{2}\.json$/);
      const copyPath = path.join(home.settingsFolder, copies[0]);
      assert.ok(fs.readFileSync(copyPath).equals(entry.bytes), 'the copy holds the file byte for byte');
      assert.equal(box.text, changedFileQuestion(copyPath));
      assert.match(await fileHoldsTheBoard(probe, home, 'the board in the file'), /\\ubc14\\ub010 \\ub4a4\\uc758 \\uc785\\ub825/,
        'the save that found the change wrote the board all the same');

      // Told once: later saves, with the question still open, ask nothing more.
      await probe.eval(EDIT_BANNER('묻는 동안의 입력'));
      await probe.eval('await flushSettingsFile(); return 1');
      await fileHoldsTheBoard(probe, home, 'the edit made while asked');
      assert.equal((await messageBoxes(probe)).length, 1, 'one question');
      assert.deepEqual(copiesAside(home), copies);

      await probe.request('close_message_boxes', { accept: entry.accept });
      if (entry.alert) {
        const alert = await waitFor(async () => (await messageBoxes(probe))[0], 'the alert');
        assert.equal(alert.text, entry.alert);
        await probe.request('close_message_boxes');
      }
      if (entry.shows) {
        await waitFor(async () => (await bannerText(probe)) === entry.shows, 'the loaded board on screen');
        const saved = JSON.parse(await fileHoldsTheBoard(probe, home, 'the loaded board in the file'));
        assert.equal(saved.widgets.find((w) => w.id === 'text1').text, entry.shows);
        assert.equal(saved.theme, 'cork');
        await waitFor(async () => (await probe.eval('return document.getElementById("app-toast").textContent'))
          === '설정을 성공적으로 불러왔습니다', 'the toast');
      } else {
        // Nothing to wait for on a decline but the board staying as it is:
        // one more edit shows that saving goes on, and on the board's own.
        await probe.eval(EDIT_BANNER('그대로 쓰는 보드'));
        const saved = JSON.parse(await fileHoldsTheBoard(probe, home, 'the board kept'));
        assert.equal(saved.widgets.find((w) => w.id === 'text1').text, '그대로 쓰는 보드');
        assert.equal(await bannerText(probe), '그대로 쓰는 보드');
      }
      assert.deepEqual(await messageBoxes(probe), [], 'nothing more to answer');
      assert.deepEqual(copiesAside(home), copies, 'no further copy');
      assert.ok(fs.readFileSync(copyPath).equals(entry.bytes), 'the copy stays as it was');
    } finally {
      await probe.stop();
      home.remove();
    }
  });
}

// The close by ✕ flushes the file and then lets the window go; the page's
// close-time handlers still run after that. Whatever they do, the file and
// the web view's local storage must end with the same document, or the
// next start takes the local copy for newer and sets the file aside.
test('ten closes with the title bar\'s ✕ and ten starts in one home: no copy aside, the file equals local storage', async () => {
  const home = makeHome();
  try {
    for (let run = 1; run <= 10; run++) {
      const probe = await startBoard(home);
      try {
        assert.equal(await probe.eval('return storageReadable'), true);
        if (run > 1) assert.equal(await bannerText(probe), `${run - 1}번째 문구`, 'the last close kept the edit');
        // Every other close comes while the banner is still being edited.
        await probe.eval(EDIT_BANNER(`${run}번째 문구`, run % 2 === 1));
        await probe.eval('document.getElementById("win-close").click(); return 1').catch(() => {});
        await probe.exited;
      } finally {
        await probe.stop();
      }
      await waitFor(() => processesOf(home).length === 0, 'the web view\'s processes to end');
      const file = fs.readFileSync(home.settingsFile, 'utf8');
      assert.equal(JSON.parse(file).widgets.find((w) => w.id === 'text1').text, `${run}번째 문구`, `run ${run}`);
      // Compared as counts first: a whole board is too long to show.
      const local = storedLocally(home, 'varnelo');
      assert.equal(local && JSON.parse(local).saveCount, JSON.parse(file).saveCount, `run ${run}: the save counts`);
      assert.ok(local === file, `run ${run}: local storage holds what the file holds`);
      assert.deepEqual(copiesAside(home), [], `run ${run}: nothing set aside`);
    }
  } finally {
    home.remove();
  }
});
