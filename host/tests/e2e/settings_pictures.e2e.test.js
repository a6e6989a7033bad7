// Board documents with pictures through the real host: the page sends a long
// picture once and names it in later saves, and the file must still get
// every document whole and exact, pictures changing or not, and a restart
// must read back the same bytes.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Probe, makeHome } = require('../../../test-support/host-probe');
const { boardGlobalsInstaller } = require('../../../test-support/board-globals');

// A picture as a data address of about `kib` KiB, different for each seed.
function picture(seed, kib) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let state = seed;
  let body = '';
  for (let i = 0; i < kib * 1024; i += 1) {
    state = (state * 1103515245 + 12345) >>> 0;
    body += alphabet[state >>> 26];
  }
  return `data:image/png;base64,${body}`;
}

const P1 = picture(1, 40);
const P2 = picture(2, 300);
const SMALL = picture(3, 1);

// Each document as the board would write it: memo pictures, a background,
// Korean text, and a text that only looks like a picture's start.
const documents = [
  { title: '첫 메모', memos: [{ images: [P1] }] },
  { title: '첫 메모 고침', memos: [{ images: [P1] }] },
  { title: '그림 둘', memos: [{ images: [P1, P2] }, { images: [P1] }], background: SMALL },
  { title: '한 장 빠짐', memos: [{ images: [P2] }], note: '"data:는 글자' },
  { title: '그림 없음', memos: [] },
  { title: '다시 그 그림', memos: [{ images: [P1] }] },
  // A memo keeps its pictures in its markup, between quotes that the JSON
  // escapes.
  { title: '메모 속 그림', memos: [{ textHtml: `<div>준비물</div><img class="memo-inline-img" src="${P2}">` }] },
  { title: '메모 속 그림 고침', memos: [{ textHtml: `<div>준비물!</div><img class="memo-inline-img" src="${P2}">` }] },
].map((doc) => JSON.stringify(doc));

test('every save of a board with pictures reaches the file whole and exact, and a restart reads it back', async () => {
  const home = makeHome();
  try {
    let probe = new Probe(home);
    try {
      await probe.ready();
      for (const [index, doc] of documents.entries()) {
        await probe.eval(`await window.settings.save(${JSON.stringify(doc)}); return 1;`);
        assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), doc, `document ${index}`);
      }
      // Killed, not ended: an ending host lets the board store its own
      // document, over the ones this test wrote past it.
      probe.child.kill('SIGKILL');
      await probe.exited;
    } finally {
      await probe.stop();
    }
    probe = new Probe(home);
    try {
      await probe.ready();
      assert.equal(await probe.eval('return await window.settings.load();'), documents.at(-1));
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});

test('a save naming a picture the host never got is refused and the file stays as it was', async () => {
  const home = makeHome();
  try {
    const probe = new Probe(home);
    try {
      await probe.ready();
      await probe.eval(`await window.settings.save(${JSON.stringify(documents[0])}); return 1;`);
      const refused = await probe.eval(`
        try {
          await window.dasompanShell.invoke('settings_save', { content: '\\u0002{"a":"\\u000077\\u0000"}' });
          return 'saved';
        } catch (error) { return error.message; }`);
      assert.notEqual(refused, 'saved');
      assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), documents[0]);
      // The next save from the board still gets through whole.
      await probe.eval(`await window.settings.save(${JSON.stringify(documents[2])}); return 1;`);
      assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), documents[2]);
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});

// A board as large as local storage takes (5 MiB), nearly all of it pictures
// and the rest Korean text, as a teacher's board with many photos becomes.
// WebKit counts a text kept at two bytes a character twice against that
// limit, and a Korean letter anywhere in the document used to make the whole
// stored text so: such a board was refused from 2.6 MB on.
test('a board of nearly 5 MB with Korean text is kept in both stores and comes back whole after a restart', async () => {
  const home = makeHome();
  const PICTURE_CHARS = 4700000;
  const readBack = `return { local: localStorage.getItem('varnelo'), stored: storedText(),
    memo: state.widgets.find((w) => w.id === 'bigmemo') }`;
  try {
    let probe = new Probe(home);
    let saved;
    try {
      await probe.booted();
      await probe.eval(boardGlobalsInstaller());
      const answer = await probe.eval(`
        window.__alerts = [];
        window.alert = (text) => { window.__alerts.push(text); };
        state.widgets.push({ id: 'bigmemo', type: 'memo', x: 0, y: 6, w: 2, h: 2, title: '현장 체험 학습 사진',
          text: '', textHtml: '<img class="memo-inline-img" src="data:image/jpeg;base64,' + '/9j/'.repeat(${PICTURE_CHARS / 4}) + '">' });
        return { saved: saveState(), alerts: window.__alerts };`);
      assert.deepEqual(answer, { saved: true, alerts: [] });
      await probe.eval('await flushSettingsFile(); return 1');
      saved = await probe.eval(readBack);
      assert.ok(saved.stored.length > PICTURE_CHARS, 'the document holds the picture');
      assert.equal(saved.local, saved.stored, 'local storage holds the document');
      assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), saved.stored, 'the file holds the document');
    } finally {
      await probe.stop();
    }
    probe = new Probe(home);
    try {
      await probe.booted();
      await probe.eval(boardGlobalsInstaller());
      const again = await probe.eval(readBack);
      // (Normalisation may move it to a free place on the grid.)
      assert.deepEqual([again.memo.title, again.memo.textHtml], [saved.memo.title, saved.memo.textHtml],
        'the memo came back with its picture');
      assert.equal(again.local, fs.readFileSync(home.settingsFile, 'utf8'), 'the start put the file into local storage');
    } finally {
      await probe.stop();
    }
  } finally {
    home.remove();
  }
});
