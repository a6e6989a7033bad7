// The memo card on a real board: how it shows its record, what a paste puts
// into its body, the handle that resizes a picture, deleting a selected
// picture, and what the body and title store when an edit ends.
'use strict';

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor } = require('./harness');

const BODY = (id) => `[data-memo-text-id="${id}"]`;
const TITLE = (id) => `[data-memo-title-id="${id}"]`;
const memo = (id, x, y, w, h, extra = {}) => ({ id, type: 'memo', x, y, w, h, title: '알림장', text: '', textHtml: '', ...extra });

// A memo of six columns, a narrow one of two, and free cells below them.
const LAYOUT = [
  memo('wide', 0, 0, 6, 4, { text: '가나다' }),
  memo('narrow', 6, 0, 2, 3, { title: '' }),
];

// With `holdClock` the page's clock stands still once the board is up: the
// typing store, which stores what is typed a second after the first key,
// then leaves the saves to the paste and the commit.
async function withBoard(widgets, body, { holdClock = false } = {}) {
  const host = new FakeHost({ file: JSON.stringify({ widgets }) });
  const start = new Date(2026, 2, 9, 12, 0, 0);
  const board = await openBoard({ host, beforeLoad: holdClock ? (page) => page.clock.install({ time: start }) : undefined });
  if (holdClock) await board.page.clock.pauseAt(new Date(start.getTime() + 120000));
  return useBoard(board, body);
}

async function boxOf(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  assert.ok(box, selector + ' is not on the board');
  return box;
}

async function clickCenter(page, selector) {
  const box = await boxOf(page, selector);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// A click into the body's free space below its content: editing starts
// with the caret at the end.
async function startEditingBody(page, id) {
  const box = await boxOf(page, BODY(id));
  await page.mouse.click(box.x + box.width - 6, box.y + box.height - 6);
  await waitFor(() => page.evaluate((sel) => document.activeElement === document.querySelector(sel), BODY(id)), 'the body to be edited');
}

async function clickEmptyCell(page) {
  const canvas = await boxOf(page, '#grid-canvas');
  await page.mouse.click(canvas.x + canvas.width * 0.2, canvas.y + canvas.height * 0.9);
}

// Markup with its picture data cut short, for readable comparisons.
const short = (html) => html.replace(/(data:image\/[a-z+]+;base64,)[^"]+/g, '$1…');

function record(page, id) {
  return page.evaluate((wid) => JSON.parse(JSON.stringify(state.widgets.find((w) => w.id === wid))), id);
}

function lastSaved(host, id) {
  assert.ok(host.saves.length > 0, 'nothing was written to the settings file');
  return JSON.parse(host.saves[host.saves.length - 1]).widgets.find((w) => w.id === id);
}

// A PNG of the given size drawn in the page, as a data URL.
function pictureUrl(page, width, height) {
  return page.evaluate(([w, h]) => {
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const context = canvas.getContext('2d');
    context.fillStyle = '#4a90d9';
    context.fillRect(0, 0, w, h);
    return canvas.toDataURL('image/png');
  }, [width, height]);
}

// Puts a picture memo on the board as a stored record would be, then redraws.
async function showPicture(page, id, { width = 200, height = 100, before = '', after = '', style = '' } = {}) {
  const url = await pictureUrl(page, width, height);
  await page.evaluate(([wid, html]) => {
    state.widgets.find((w) => w.id === wid).textHtml = html;
    buildGrid();
  }, [id, `${before}<img src="${url}" class="memo-inline-img"${style}>${after}`]);
  await page.waitForFunction((sel) => {
    const img = document.querySelector(sel + ' img');
    return img && img.complete && img.naturalWidth > 0;
  }, BODY(id));
  return url;
}

// Dispatches a paste on the focused element, as the platform would: a
// picture file of the given size and type (drawn on a canvas), or raw bytes
// that claim to be a picture, and any text entries.
function paste(page, { picture, bytes, type = 'image/png', entries = {} }) {
  return page.evaluate(async ({ picture: size, bytes: raw, type: mime, entries: texts }) => {
    const data = new DataTransfer();
    for (const [format, text] of Object.entries(texts)) data.setData(format, text);
    if (size) {
      const canvas = document.createElement('canvas');
      canvas.width = size[0];
      canvas.height = size[1];
      canvas.getContext('2d').fillRect(0, 0, size[0], size[1]);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, mime));
      data.items.add(new File([blob], 'clip.png', { type: mime }));
    }
    if (raw) data.items.add(new File([raw], 'clip.png', { type: mime }));
    const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    const target = document.activeElement;
    const notCancelled = target.dispatchEvent(event);
    return { suppressed: !notCancelled };
  }, { picture, bytes, type, entries });
}

function pictureSizes(page, id) {
  return page.evaluate((sel) => Promise.all([...document.querySelectorAll(sel + ' img')].map((img) => new Promise((resolve) => {
    const probe = new Image();
    probe.onload = () => resolve({ width: probe.naturalWidth, height: probe.naturalHeight, jpeg: img.src.startsWith('data:image/jpeg'), cls: img.className });
    probe.onerror = () => resolve(null);
    probe.src = img.src;
  }))), BODY(id));
}

describe('the card', () => {
  const CARDS = [
    { name: 'a titled memo with two lines', rec: { title: '  알림장 ', text: '- 설거지\n- 반팔' }, title: '알림장', body: '- 설거지\n- 반팔' },
    { name: 'an empty title', rec: { title: '', text: '' }, title: '메모', body: '' },
    { name: 'a blank title', rec: { title: '   ', text: 'x' }, title: '메모', body: 'x' },
    { name: 'markup in title and text stays text', rec: { title: '<b>굵게</b>', text: '<img src=x onerror=alert(1)>' }, title: '<b>굵게</b>', body: '<img src=x onerror=alert(1)>' },
  ];
  test('shows its trimmed title or 메모, and its text with line feeds, on the memo background', async () => {
    const widgets = CARDS.map((c, i) => memo('c' + i, i * 3, 0, 3, 3, c.rec));
    await withBoard(widgets, async ({ page }) => {
      const shown = await page.evaluate((count) => Array.from({ length: count }, (_, i) => {
        const title = document.querySelector(`[data-memo-title-id="c${i}"]`);
        const body = document.querySelector(`[data-memo-text-id="c${i}"]`);
        const card = body.closest('.board-card');
        return {
          title: title.textContent,
          body: body.innerText,
          bodyHasElements: body.children.length > 0,
          tag: title.tagName,
          tooltip: title.dataset.tooltip,
          editable: [title.isContentEditable, body.isContentEditable],
          background: getComputedStyle(card).backgroundColor,
          card: card.className,
          container: body.parentElement.className,
          deleteLabel: card.querySelector('[data-delete-widget]').getAttribute('aria-label'),
        };
      }), CARDS.length);
      CARDS.forEach((c, i) => {
        assert.deepEqual(shown[i], {
          title: c.title, body: c.body, bodyHasElements: false, tag: 'H3', tooltip: '클릭하여 제목 수정',
          editable: [false, false], background: 'rgb(255, 248, 231)', card: 'board-card memo-card',
          container: 'board-card-body memo-card-body', deleteLabel: '메모 삭제',
        }, c.name);
      });
    });
  });
});

describe('pasting into a body', () => {
  const PICTURES = [
    { name: 'a 1600 × 1200 picture is stored as an 800 × 600 JPEG', size: [1600, 1200], stored: { width: 800, height: 600 } },
    { name: 'a 1200 × 1600 picture is stored as a 600 × 800 JPEG', size: [1200, 1600], stored: { width: 600, height: 800 } },
    { name: 'a 500 × 300 picture keeps its size as a JPEG', size: [500, 300], stored: { width: 500, height: 300 } },
  ];
  for (const { name, size, stored } of PICTURES) {
    test(name + ', at the caret, and the text that came with it is ignored', async () => {
      await withBoard(LAYOUT, async ({ page, host }) => {
        await startEditingBody(page, 'wide');
        await page.keyboard.type(' 앞');
        const before = host.saves.length;
        const result = await paste(page, { picture: size, entries: { 'text/plain': '무시할 글' } });
        assert.equal(result.suppressed, true, 'the platform paste was not suppressed');
        await waitFor(() => page.evaluate((sel) => !!document.querySelector(sel + ' img'), BODY('wide')), 'the picture');
        await page.keyboard.type('뒤');

        assert.deepEqual(await pictureSizes(page, 'wide'), [{ ...stored, jpeg: true, cls: 'memo-inline-img' }]);
        const html = await page.locator(BODY('wide')).evaluate((el) => el.innerHTML);
        assert.equal(short(html), '가나다 앞<img class="memo-inline-img" src="data:image/jpeg;base64,…">뒤');
        assert.ok(host.saves.length > before, 'the paste was not saved');
        const saved = lastSaved(host, 'wide');
        assert.equal(short(saved.textHtml), '가나다 앞<img src="data:image/jpeg;base64,…" class="memo-inline-img">');
        assert.equal(saved.text, '가나다 앞');
        assert.equal(await page.evaluate((sel) => document.activeElement === document.querySelector(sel), BODY('wide')), true,
          'the body is still being edited');
      }, { holdClock: true });
    });
  }

  test('rich text from a web page arrives as its plain text', async () => {
    await withBoard(LAYOUT, async ({ page, host }) => {
      await startEditingBody(page, 'wide');
      const before = host.saves.length;
      const result = await paste(page, {
        entries: {
          'text/html': '<b style="color:red">굵은</b> <a href="http://evil.example/">링크</a><img src="http://evil.example/x.png">',
          'text/plain': ' 굵은 링크\n둘째 줄',
        },
      });
      assert.equal(result.suppressed, true);
      const html = await page.locator(BODY('wide')).evaluate((el) => el.innerHTML);
      assert.doesNotMatch(html, /<(b|a|img|span)\b/i, html);
      assert.equal(await page.locator(BODY('wide')).innerText(), '가나다 굵은 링크\n둘째 줄');
      assert.ok(host.saves.length > before, 'the paste was not saved');
      assert.deepEqual((({ text, textHtml }) => ({ text, textHtml }))(lastSaved(host, 'wide')), { text: '가나다 굵은 링크\n둘째 줄', textHtml: '' });
    });
  });

  test('a file that is no picture alerts and leaves the body unchanged', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page, host } = board;
      await startEditingBody(page, 'wide');
      const before = await page.locator(BODY('wide')).evaluate((el) => el.innerHTML);
      const saves = host.saves.length;
      await paste(page, { bytes: 'this is not a picture' });
      await waitFor(() => host.alerts.length > 0, 'the alert');
      assert.deepEqual(host.alerts, ['사진을 넣지 못했습니다: 이미지를 열지 못했습니다']);
      assert.equal(await page.locator(BODY('wide')).evaluate((el) => el.innerHTML), before);
      assert.equal(host.saves.length, saves, 'a failed paste saved');
      assert.ok(board.consoleErrors.some((line) => line.startsWith('사진 붙여넣기 실패:')), board.consoleErrors.join('\n'));
    });
  });

  test('a paste outside memo bodies is left to the platform', async () => {
    await withBoard(LAYOUT, async ({ page }) => {
      await clickCenter(page, TITLE('wide'));
      const result = await paste(page, { entries: { 'text/plain': '글' } });
      assert.equal(result.suppressed, false);
    });
  });
});

describe('the picture handle', () => {
  test('a click on a picture selects it and puts the handle on its lower right corner, without editing', async () => {
    await withBoard(LAYOUT, async ({ page }) => {
      await showPicture(page, 'wide', { before: '글 ' });
      await clickCenter(page, BODY('wide') + ' img');
      const shown = await page.evaluate((sel) => {
        const img = document.querySelector(sel + ' img');
        const handles = document.querySelectorAll('.memo-img-handle');
        const handle = handles[0];
        const p = img.getBoundingClientRect();
        const h = handle.getBoundingClientRect();
        return {
          handles: handles.length,
          title: handle.title,
          inBody: document.querySelector(sel).contains(handle),
          container: handle.parentElement.className,
          selected: img.classList.contains('is-selected') && selectedMemoImage === img,
          centre: [Math.round(h.left + h.width / 2 - p.right), Math.round(h.top + h.height / 2 - p.bottom)],
          size: [h.width, h.height],
          editing: document.querySelector(sel).isContentEditable,
        };
      }, BODY('wide'));
      assert.deepEqual(shown, {
        handles: 1, title: '끌어서 사진 크기 조절', inBody: false, container: 'board-card-body memo-card-body',
        selected: true, centre: [0, 0], size: [14, 14], editing: false,
      });
    });
  });

  test('one picture is selected on the whole board; a press elsewhere or a window resize clears it', async () => {
    await withBoard(LAYOUT, async ({ page }) => {
      await showPicture(page, 'wide');
      const url = await pictureUrl(page, 50, 50);
      await page.evaluate(([html]) => {
        state.widgets.find((w) => w.id === 'narrow').textHtml = html;
        buildGrid();
      }, [`<img src="${url}" class="memo-inline-img">`]);
      const selection = () => page.evaluate(() => ({
        handles: document.querySelectorAll('.memo-img-handle').length,
        marked: document.querySelectorAll('.memo-inline-img.is-selected').length,
        memo: selectedMemoImage ? selectedMemoImage.closest('[data-memo-text-id]').dataset.memoTextId : null,
      }));
      await clickCenter(page, BODY('wide') + ' img');
      await clickCenter(page, BODY('narrow') + ' img');
      assert.deepEqual(await selection(), { handles: 1, marked: 1, memo: 'narrow' });
      await clickEmptyCell(page);
      assert.deepEqual(await selection(), { handles: 0, marked: 0, memo: null });
      await clickCenter(page, BODY('wide') + ' img');
      await page.setViewportSize({ width: 1500, height: 900 });
      await waitFor(async () => (await selection()).handles === 0, 'the resize to clear the selection');
      assert.deepEqual(await selection(), { handles: 0, marked: 0, memo: null });
      // A picture that is not in a memo is never selected.
      assert.equal(await page.evaluate(() => {
        const stray = document.body.appendChild(document.createElement('img'));
        showMemoImageHandle(stray);
        return selectedMemoImage === null && document.querySelectorAll('.memo-img-handle').length === 0;
      }), true);
    });
  });

  // Far left stops at the larger of 5 % and the share 24 px makes of the
  // body; far right stops at 100 %.
  const DRAGS = [
    { memo: 'wide', dx: -2000, expect: (bodyWidth) => Math.max(5, Math.round((24 / bodyWidth) * 100)), floor: 5 },
    { memo: 'narrow', dx: -2000, expect: (bodyWidth) => Math.max(5, Math.round((24 / bodyWidth) * 100)), floor: 24 },
    { memo: 'wide', dx: 2000, expect: () => 100 },
    { memo: 'narrow', dx: 2000, expect: () => 100 },
    { memo: 'wide', dx: 60, expect: (bodyWidth, start) => Math.round(((start + 60) / bodyWidth) * 100) },
  ];
  for (const { memo: id, dx, expect, floor } of DRAGS) {
    test(`dragging the handle of the ${id} memo's picture by ${dx}px sets its width in percent and saves it`, async () => {
      await withBoard(LAYOUT, async ({ page, host }) => {
        await showPicture(page, id, { width: 80, height: 40, after: '끝' });
        await clickCenter(page, BODY(id) + ' img');
        const start = await page.evaluate((sel) => ({
          bodyWidth: document.querySelector(sel).getBoundingClientRect().width,
          picture: document.querySelector(sel + ' img').getBoundingClientRect().width,
          widget: document.querySelector(sel).closest('.gw').getAttribute('style'),
        }), BODY(id));
        const wanted = expect(start.bodyWidth, start.picture);
        if (floor === 5) assert.ok((24 / start.bodyWidth) * 100 < 5, 'the body is wide enough for the 5 % floor');
        if (floor === 24) assert.ok(Math.round((24 / start.bodyWidth) * 100) > 5, 'the body is narrow enough for the 24 px floor');

        const handle = await boxOf(page, '.memo-img-handle');
        const saves = host.saves.length;
        await page.mouse.move(handle.x + 7, handle.y + 7);
        await page.mouse.down();
        for (let step = 1; step <= 4; step += 1) await page.mouse.move(handle.x + 7 + (dx * step) / 4, handle.y + 7 + step * 3);
        assert.equal(host.saves.length, saves, 'saved before the release');
        await page.mouse.up();

        const after = await page.evaluate((sel) => {
          const img = document.querySelector(sel + ' img');
          const handleBox = document.querySelector('.memo-img-handle').getBoundingClientRect();
          const p = img.getBoundingClientRect();
          return {
            width: img.style.width,
            widget: img.closest('.gw').getAttribute('style'),
            handleOnCorner: Math.abs(handleBox.left + 7 - p.right) < 1.5 && Math.abs(handleBox.top + 7 - p.bottom) < 1.5,
            selected: selectedMemoImage === img,
          };
        }, BODY(id));
        assert.deepEqual(after, { width: wanted + '%', widget: start.widget, handleOnCorner: true, selected: true });
        assert.ok(host.saves.length > saves, 'the release did not save');
        assert.equal(short(lastSaved(host, id).textHtml), `<img src="data:image/png;base64,…" class="memo-inline-img" style="width: ${wanted}%">끝`);
      });
    });
  }

  test('dragging the handle while the body is edited keeps the edit going', async () => {
    await withBoard(LAYOUT, async ({ page }) => {
      await showPicture(page, 'wide', { before: '가나다' });
      await startEditingBody(page, 'wide');
      await clickCenter(page, BODY('wide') + ' img');
      const handle = await boxOf(page, '.memo-img-handle');
      await page.mouse.move(handle.x + 7, handle.y + 7);
      await page.mouse.down();
      await page.mouse.move(handle.x + 60, handle.y + 7);
      await page.mouse.up();
      assert.equal(await page.evaluate((sel) => {
        const body = document.querySelector(sel);
        return body.isContentEditable && document.activeElement === body;
      }, BODY('wide')), true);
    });
  });

  for (const key of ['Delete', 'Backspace']) {
    test(`${key} with a picture selected while editing removes only the picture and saves`, async () => {
      await withBoard(LAYOUT, async ({ page, host }) => {
        await showPicture(page, 'wide', { before: '가나', after: '다라' });
        await startEditingBody(page, 'wide');
        await page.keyboard.press('End');
        await clickCenter(page, BODY('wide') + ' img');
        const saves = host.saves.length;
        await page.keyboard.press(key);
        const after = await page.evaluate((sel) => ({
          html: document.querySelector(sel).innerHTML,
          handles: document.querySelectorAll('.memo-img-handle').length,
          selected: selectedMemoImage,
        }), BODY('wide'));
        assert.deepEqual(after, { html: '가나다라', handles: 0, selected: null });
        assert.ok(host.saves.length > saves, 'the deletion was not saved');
        assert.deepEqual((({ text, textHtml }) => ({ text, textHtml }))(lastSaved(host, 'wide')), { text: '가나다라', textHtml: '' });
        // The next key is the text's again.
        await page.keyboard.press('End');
        await page.keyboard.press('Backspace');
        assert.equal(await page.locator(BODY('wide')).innerText(), '가나다');
      });
    });
  }

  test('after a rebuild took the selected picture away, Backspace edits text again', async () => {
    await withBoard([...LAYOUT, { id: 'banner', type: 'text', x: 0, y: 5, w: 5, h: 1, text: '반가워' }], async ({ page }) => {
      await showPicture(page, 'wide');
      await clickCenter(page, BODY('wide') + ' img');
      await page.evaluate(() => buildGrid());
      await clickCenter(page, '[data-text-id="banner"]');
      await page.keyboard.press('End');
      await page.keyboard.press('Backspace');
      assert.equal(await page.locator('[data-text-id="banner"]').innerText(), '반가');
    });
  });
});

describe('what an edit stores', () => {
  // The body's own weight is already bold, so the teacher's formatting is
  // tried with italics, which always leave markup behind.
  test('a body of text alone saves an empty textHtml, and formatting typed into it is plain after a redraw', async () => {
    await withBoard(LAYOUT, async ({ page, host }) => {
      await startEditingBody(page, 'wide');
      await page.keyboard.press('End');
      await page.keyboard.press('Control+I');
      await page.keyboard.type(' 기울여');
      assert.match(await page.locator(BODY('wide')).evaluate((el) => el.innerHTML), /<i>/);
      const saves = host.saves.length;
      await clickEmptyCell(page);
      await waitFor(() => host.saves.length > saves, 'the commit');
      assert.deepEqual((({ text, textHtml }) => ({ text, textHtml }))(lastSaved(host, 'wide')), { text: '가나다 기울여', textHtml: '' });
      await page.evaluate(() => buildGrid());
      assert.equal(await page.locator(BODY('wide')).evaluate((el) => el.innerHTML), '가나다 기울여');
    });
  });

  test('a title cleared to nothing is stored and shown as 메모', async () => {
    await withBoard(LAYOUT, async (board) => {
      const { page, host } = board;
      await clickCenter(page, TITLE('wide'));
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Enter');
      assert.equal((await record(page, 'wide')).title, '메모');
      assert.equal(lastSaved(host, 'wide').title, '메모');
      await board.reload();
      assert.equal(await page.locator(TITLE('wide')).innerText(), '메모');
    });
  });

  test('stored hostile and legacy markup is shown and saved cleaned', async () => {
    const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
    const widgets = [
      memo('hostile', 0, 0, 4, 4, {
        textHtml: `<img src="${png}" onerror="top.__memoHit=1" style="width:40%;position:fixed">` +
          '<script>top.__memoHit=1</script><font color="red">빨강</font><img src="http://evil.example/x.png"><svg><text>숨김</text></svg>',
      }),
      memo('legacy', 4, 0, 4, 4, { text: '예전 글', imageData: png }),
    ];
    await withBoard(widgets, async ({ page, host }) => {
      const cleanPicture = `<img src="${png}" class="memo-inline-img" style="width: 40%">`;
      const legacyHtml = `<img src="${png}" class="memo-inline-img"><div>예전 글</div>`;
      const shown = () => page.evaluate(() => [...document.querySelectorAll('[data-memo-text-id]')].map((el) => el.innerHTML));
      assert.deepEqual(await shown(), [cleanPicture + '빨강', legacyHtml]);

      for (const id of ['hostile', 'legacy']) {
        await startEditingBody(page, id);
        await page.keyboard.type('!');
        const saves = host.saves.length;
        await clickEmptyCell(page);
        await waitFor(() => host.saves.length > saves, 'the commit of ' + id);
      }
      const hostile = lastSaved(host, 'hostile');
      const legacy = lastSaved(host, 'legacy');
      assert.equal(hostile.textHtml, cleanPicture + '빨강!');
      assert.equal(hostile.text, '빨강!');
      assert.equal(legacy.textHtml, `<img src="${png}" class="memo-inline-img"><div>예전 글!</div>`);
      assert.equal('imageData' in legacy, false);
      assert.equal(await page.evaluate(() => window.__memoHit), undefined);
    });
  });
});
