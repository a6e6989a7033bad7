'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { withBoard, waitFor } = require('../../../test-support/host-probe');

const NAME = '다솜판백업(26.12.16).json';

// Starts an export without waiting for it; its answer lands in window.__backup.
async function startExport(probe, content) {
  await probe.eval(`window.__backup = 'pending';
    window.backup.save(${JSON.stringify(content)}, ${JSON.stringify(NAME)})
      .then((answer) => { window.__backup = answer }, (error) => { window.__backup = { error: error.message } });
    return 1`);
  return waitFor(async () => (await probe.dialogs()).find((d) => d.kind === 'save'), 'the save dialog');
}

const answerOf = (probe) =>
  waitFor(async () => { const a = await probe.eval('return window.__backup'); return a !== 'pending' && a; }, 'the export answer');

test('the save dialog is titled, filtered, proposes the name and does not hold up the board', async () => {
  await withBoard(async (probe) => {
    const dialog = await startExport(probe, '{}');
    assert.deepEqual(dialog, {
      kind: 'save', title: '백업파일 저장', proposedName: NAME, filter: 'JSON 백업 파일', modal: false, transientFor: false,
    });
    // The board keeps running its own script while the dialog is open.
    assert.equal(await probe.eval('return 6 * 7'), 42);
    assert.equal(await probe.eval('return window.__backup'), 'pending');
    await probe.request('answer_save_dialog', { path: null });
  });
});

test('saving writes the content exactly and answers the path; choosing an existing file replaces it', async () => {
  await withBoard(async (probe, home) => {
    const target = path.join(home.root, NAME);
    fs.writeFileSync(target, 'an older backup that is longer than the new one'.repeat(100));
    const content = JSON.stringify({ school: { name: '다솜초' }, widgets: [] }, null, 2);
    await startExport(probe, content);
    await probe.request('answer_save_dialog', { path: target });
    assert.deepEqual(await answerOf(probe), { success: true, filePath: target });
    assert.equal(fs.readFileSync(target, 'utf8'), content);
  });
});

test('cancelling answers canceled and writes nothing', async () => {
  await withBoard(async (probe, home) => {
    await startExport(probe, '{}');
    await probe.request('answer_save_dialog', { path: null });
    assert.deepEqual(await answerOf(probe), { success: false, canceled: true });
    assert.deepEqual(fs.readdirSync(home.root).filter((f) => f.endsWith('.json')), []);
  });
});

test('a file that cannot be written is reported with the system\'s error text', async () => {
  await withBoard(async (probe) => {
    // A kernel file: opening it works, writing to it fails, even for root.
    const target = '/proc/version';
    await startExport(probe, '{}');
    await probe.request('answer_save_dialog', { path: target });
    const answer = await answerOf(probe);
    assert.ok(answer.error, JSON.stringify(answer));
    assert.match(answer.error, /^\/proc\/version: /);
  });
});
