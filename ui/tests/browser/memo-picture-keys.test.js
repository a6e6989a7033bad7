// Delete and Backspace on a selected memo picture, driven with real clicks and
// keys: they remove the picture while its memo has the focus, and once the
// focus has moved on (Tab to a timetable, Enter, typing in its editor) they
// edit the field that has it and leave the picture alone.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor } = require('./harness');

const BODY = '[data-memo-text-id="memo"]';
const EDIT_TIMETABLE = '[data-edit-timetable="tt"]';

// A small blue PNG, made in Node so that the stored board holds it from the
// start, as a memo with a pasted picture does.
function pictureDataUrl() {
  const zlib = require('node:zlib');
  const width = 40;
  const height = 20;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) raw.set([0x4a, 0x90, 0xd9], y * (width * 3 + 1) + 1 + x * 3);
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
  return 'data:image/png;base64,' + png.toString('base64');
}

const PICTURE_HTML = `가나<img src="${pictureDataUrl()}" class="memo-inline-img">다라`;
const WIDGETS = [
  { id: 'memo', type: 'memo', x: 0, y: 0, w: 4, h: 3, title: '알림장', text: '가나다라', textHtml: PICTURE_HTML },
  { id: 'tt', type: 'timetable', x: 5, y: 0, w: 3, h: 3, name: '', periodNames: [], schedules: {} },
];

async function withBoard(body) {
  const host = new FakeHost({ file: JSON.stringify({ widgets: WIDGETS }) });
  const board = await openBoard({ host });
  return useBoard(board, body);
}

async function clickPicture(page) {
  await page.waitForFunction((sel) => {
    const img = document.querySelector(sel + ' img');
    return img && img.complete && img.naturalWidth > 0;
  }, BODY);
  const box = await page.locator(BODY + ' img').boundingBox();
  assert.ok(box, 'the picture is not on the board');
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await page.locator('.memo-img-handle').count(), 1, 'the click did not select the picture');
}

function picturesKept(page, host) {
  const stored = JSON.parse(host.saves.length ? host.saves[host.saves.length - 1] : host.file);
  return page.evaluate((sel) => document.querySelectorAll(sel + ' img').length, BODY)
    .then((shown) => ({ shown, stored: (stored.widgets.find((w) => w.id === 'memo').textHtml.match(/<img/g) || []).length }));
}

for (const key of ['Backspace', 'Delete']) {
  test(`${key} typed in the timetable editor reached by Tab edits its name and leaves the selected memo picture`, async () => {
    await withBoard(async ({ page, host }) => {
      await clickPicture(page);
      for (let i = 0; i < 40; i += 1) {
        if (await page.evaluate((sel) => document.activeElement === document.querySelector(sel), EDIT_TIMETABLE)) break;
        await page.keyboard.press('Tab');
      }
      assert.equal(await page.evaluate((sel) => document.activeElement === document.querySelector(sel), EDIT_TIMETABLE), true,
        'Tab never reached the timetable\'s edit button');
      await page.keyboard.press('Enter');
      await waitFor(() => page.evaluate(() => document.activeElement && document.activeElement.id === 'tt-modal-name'), 'the name field to take the focus');
      await page.keyboard.type('민수');
      if (key === 'Delete') await page.keyboard.press('Home');
      await page.keyboard.press(key);
      assert.equal(await page.inputValue('#tt-modal-name'), key === 'Delete' ? '수' : '민');
      await page.locator('#tt-modal-close').click();
      assert.deepEqual(await picturesKept(page, host), { shown: 1, stored: 1 });
      // Leaving the memo ended the selection.
      assert.equal(await page.locator('.memo-img-handle').count(), 0);
    });
  });
}

test('Delete while the memo holding the selected picture has the focus removes the picture and saves', async () => {
  await withBoard(async ({ page, host }) => {
    await clickPicture(page);
    await page.keyboard.press('Delete');
    assert.equal(await page.locator('.memo-img-handle').count(), 0);
    assert.deepEqual(await picturesKept(page, host), { shown: 0, stored: 0 });
    assert.equal(await page.locator(BODY).innerText(), '가나다라');
  });
});
