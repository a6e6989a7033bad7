// Board documents with pictures through the real host: the page sends a long
// picture once and names it in later saves, and the file must still get
// every document whole and exact, pictures changing or not, and a restart
// must read back the same bytes.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { Probe, makeHome } = require('../../../test-support/host-probe');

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
