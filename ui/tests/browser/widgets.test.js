// Widget bodies in Chromium: what the clocks show at given times and that
// they keep ticking, the icon tiles' labels, one delete button with the right
// tooltip on every kind of widget, the text fitting of banners and when it
// runs again, and the banner's colour swatch.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, waitFor: eventually } = require('./harness');

// Lets the page render twice, so that resize observers have reported.
const nextFrames = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

async function withBoard(widgets, body, options = {}) {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'forest', widgets }) });
  const board = await openBoard({ host, ...options });
  try {
    await body(board);
  } finally {
    await board.close();
  }
}

const CLOCKS = [
  { id: 'clock', type: 'clock', x: 0, y: 0, w: 3, h: 1 },
  { id: 'analogclock', type: 'analogclock', x: 0, y: 1, w: 3, h: 3 },
];

// The clock faces as the teacher sees them: the digital text and the angles
// of the three hands, read back from the hands' SVG transforms.
function readClocks(page) {
  return page.evaluate(() => {
    const angle = (id) => {
      const list = document.getElementById(id).transform.baseVal;
      return list.numberOfItems ? list.getItem(0).angle : 0;
    };
    return {
      digital: document.getElementById('digital-clock').textContent,
      hour: angle('af-hour'),
      minute: angle('af-min'),
      second: angle('af-sec'),
    };
  });
}

// SVG keeps angles as 32-bit floats.
function assertAngles(actual, expected, label) {
  for (const hand of ['hour', 'minute', 'second']) {
    assert.ok(Math.abs(actual[hand] - expected[hand]) < 1e-3,
      `${label}: ${hand} hand at ${actual[hand]}°, expected ${expected[hand]}°`);
  }
}

const at = (h, m, s = 0) => new Date(2025, 2, 3, h, m, s);

test('the clocks show the local time on a 12-hour dial at every hour of the day', async () => {
  const cases = [
    { time: at(0, 0, 0), digital: '12:00', hour: 0, minute: 0, second: 0 },
    { time: at(0, 5, 0), digital: '12:05', hour: 2.5, minute: 30, second: 0 },
    { time: at(3, 30, 15), digital: '3:30', hour: 105, minute: 181.5, second: 90 },
    { time: at(9, 4, 59), digital: '9:04', hour: 272, minute: 29.9, second: 354 },
    { time: at(12, 0, 0), digital: '12:00', hour: 0, minute: 0, second: 0 },
    { time: at(13, 7, 0), digital: '1:07', hour: 33.5, minute: 42, second: 0 },
    { time: at(23, 59, 59), digital: '11:59', hour: 359.5, minute: 359.9, second: 354 },
  ];
  await withBoard(CLOCKS, async (board) => {
    const { page } = board;
    for (const { time, digital, ...angles } of cases) {
      await page.clock.setFixedTime(time);
      // Nothing but the board's own one-second tick updates the faces.
      await page.clock.runFor(1000);
      const shown = await readClocks(page);
      assert.equal(shown.digital, digital, `digital clock at ${time.toTimeString().slice(0, 8)}`);
      assertAngles(shown, angles, time.toTimeString().slice(0, 8));
    }
    assert.deepEqual(board.pageErrors, []);
  }, { beforeLoad: (page) => page.clock.install({ time: at(8, 0, 0) }) });
});

test('the clocks tick once a second as time passes, and the minute turns over', async () => {
  await withBoard(CLOCKS, async (board) => {
    const { page } = board;
    await page.clock.pauseAt(at(10, 58, 10));
    const before = await readClocks(page);
    assert.equal(before.digital, '10:58');

    await page.clock.runFor(5000);
    const later = await readClocks(page);
    assert.ok(Math.abs(later.second - before.second - 30) < 1e-3, 'five ticks turn the second hand by 30°');
    assert.ok(Math.abs(later.minute - before.minute - 0.5) < 1e-3, 'the minute hand creeps with the seconds');
    assert.equal(later.hour, before.hour, 'the hour hand ignores seconds');

    await page.clock.runFor(60000);
    assert.equal((await readClocks(page)).digital, '10:59');
  }, { beforeLoad: (page) => page.clock.install({ time: at(10, 58, 0) }) });
});

test('a board without clocks runs its one-second tick without errors', async () => {
  await withBoard([{ id: 'b1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '시계 없음' }], async (board) => {
    await board.page.clock.runFor(5000);
    assert.deepEqual(board.pageErrors, []);
    assert.equal(await board.page.$('#digital-clock'), null);
  }, { beforeLoad: (page) => page.clock.install({ time: at(9, 0, 0) }) });
});

const MARKUP_NAME = '<img src=x onerror="window.__injected=1">학교';

const EVERY_TYPE = [
  { widget: { id: 'w-text', type: 'text', x: 0, y: 0, w: 2, h: 1, text: '문구' }, tooltip: '텍스트 삭제' },
  { widget: { id: 'w-clock', type: 'clock', x: 2, y: 0, w: 2, h: 1 }, tooltip: '디지털 시계 삭제' },
  { widget: { id: 'w-analog', type: 'analogclock', x: 4, y: 0, w: 2, h: 2 }, tooltip: '아날로그 시계 삭제' },
  { widget: { id: 'w-cal', type: 'calendar', x: 6, y: 0, w: 2, h: 2 }, tooltip: '달력 삭제' },
  { widget: { id: 'w-meal', type: 'meal', x: 8, y: 0, w: 3, h: 2 }, tooltip: '급식표 삭제' },
  { widget: { id: 'w-tt', type: 'timetable', x: 0, y: 2, w: 2, h: 3 }, tooltip: '시간표 삭제' },
  { widget: { id: 'w-memo', type: 'memo', x: 2, y: 2, w: 2, h: 2, title: '', text: '' }, tooltip: '메모 삭제' },
  { widget: { id: 'w-sched', type: 'schedule', x: 4, y: 2, w: 2, h: 2 }, tooltip: '일정 삭제' },
  { widget: { id: 'w-draw', type: 'draw', x: 0, y: 6, w: 1, h: 1 }, tooltip: '뽑기 삭제', label: '뽑기' },
  { widget: { id: 'w-timer', type: 'timer', x: 1, y: 6, w: 1, h: 1 }, tooltip: '타이머 삭제', label: '타이머' },
  {
    widget: { id: 'w-link', type: 'weblink', x: 2, y: 6, w: 1, h: 1, url: 'https://example.org', name: '  학급 누리집 ' },
    tooltip: '웹페이지 삭제', label: '학급 누리집',
  },
  {
    widget: { id: 'w-blank', type: 'weblink', x: 3, y: 6, w: 1, h: 1, url: 'https://example.org', name: '   ' },
    tooltip: '웹페이지 삭제', label: '웹페이지',
  },
  {
    widget: { id: 'w-markup', type: 'weblink', x: 4, y: 6, w: 1, h: 1, url: 'https://example.org', name: MARKUP_NAME },
    tooltip: '웹페이지 삭제', label: MARKUP_NAME,
  },
];

test('every widget has exactly one delete button, named after its kind', async () => {
  await withBoard(EVERY_TYPE.map((c) => c.widget), async ({ page }) => {
    const shown = await page.$$eval('#grid-canvas .gw', (els) => els.map((el) => ({
      id: el.dataset.id,
      buttons: [...el.querySelectorAll('[data-delete-widget]')].map((b) => ({
        target: b.dataset.deleteWidget, tooltip: b.dataset.tooltip, name: b.getAttribute('aria-label'),
      })),
    })));
    assert.equal(shown.length, EVERY_TYPE.length);
    for (const { widget, tooltip } of EVERY_TYPE) {
      const el = shown.find((s) => s.id === widget.id);
      assert.deepEqual(el.buttons, [{ target: widget.id, tooltip, name: tooltip }], widget.type + ' ' + widget.id);
    }
  });
});

test('icon tiles are labelled with the tool, or the link name as text, and a blank name falls back', async () => {
  const tiles = EVERY_TYPE.filter((c) => c.label !== undefined);
  await withBoard(tiles.map((c) => c.widget), async ({ page }) => {
    for (const { widget, label } of tiles) {
      const tile = page.locator(`.w-icon[data-widget-id="${widget.id}"]`);
      assert.equal(await tile.locator('.w-icon-label').textContent(), label, widget.id);
      assert.equal(await tile.getAttribute('data-icon-open'), widget.type);
      assert.equal(await tile.locator('svg.w-icon-art').count(), 1);
      assert.equal(await tile.locator('[data-edit-weblink]').count(), widget.type === 'weblink' ? 1 : 0);
    }
    assert.equal(await page.locator('[data-widget-id="w-markup"] img').count(), 0, 'a name is never markup');
    assert.equal(await page.evaluate(() => window.__injected), undefined);
  });
});

test('the buttons on a tile act on their own and never open the tool', async () => {
  const widgets = [{ id: 'w-link', type: 'weblink', x: 0, y: 0, w: 2, h: 2, url: 'https://example.org', name: '누리집' }];
  await withBoard(widgets, async ({ page }) => {
    await page.evaluate(() => {
      window.__calls = [];
      window.openIconTool = (type, id) => window.__calls.push(['open', type, id]);
      window.openWeblinkModal = (id) => window.__calls.push(['edit', id]);
      window.requestDeleteWidget = (id) => window.__calls.push(['delete', id]);
    });
    const tile = page.locator('.w-icon');
    await tile.hover();
    await page.click('.w-icon [data-edit-weblink]');
    await page.click('.w-icon [data-delete-widget]');
    await page.click('.w-icon .w-icon-label');
    assert.deepEqual(await page.evaluate(() => window.__calls),
      [['edit', 'w-link'], ['delete', 'w-link'], ['open', 'weblink', 'w-link']]);
  });
});

test('a record of an unknown kind has an empty body, whatever its type is called', async () => {
  await withBoard(CLOCKS, async ({ page }) => {
    const bodies = await page.evaluate(() => ['bogus', 'toString', '__proto__', 'constructor', '']
      .map((type) => widgetBodyHtml({ id: 'x', type, x: 0, y: 0, w: 1, h: 1 }, 0)));
    assert.deepEqual(bodies, ['', '', '', '', '']);
  });
});

// Fits texts in free-standing boxes laid over the board and reports, for
// each, the font size, the cap on it (95 % of the inner height, at most
// 320 px, in whole pixels) and whether the text fits at that size and at one
// pixel more. Boxes have no border; `pad` is their padding on every side.
// A text fits when it overflows its box's inner size by at most two pixels,
// the board's allowance for sub-pixel rounding.
// A banner's line height keeps its text below the height cap, so the cases
// that reach the caps squeeze the lines.
function fitCases(page, cases) {
  return page.evaluate((list) => {
    const stage = document.createElement('div');
    stage.style.cssText = 'position: fixed; left: 0; top: 0; z-index: 99999;';
    document.body.appendChild(stage);
    const results = list.map(({ w, h, pad = 0, text, placeholder, preset, scale, lineHeight }) => {
      const box = document.createElement('div');
      box.className = 'w-textbox';
      box.style.cssText = `width: ${w}px; height: ${h}px; padding: ${pad}px; border: 0;`;
      const content = document.createElement('div');
      content.className = 'w-text-content';
      content.textContent = text;
      if (placeholder) content.setAttribute('placeholder', placeholder);
      if (preset) content.style.fontSize = preset;
      if (scale !== undefined) content.dataset.scale = scale;
      if (lineHeight) content.style.lineHeight = lineHeight;
      box.appendChild(content);
      stage.appendChild(box);
      fitText(box);
      const fontSize = content.style.fontSize;
      const size = parseFloat(fontSize);
      const cap = Math.max(8, Math.floor(Math.min((h - 2 * pad) * 0.95, 320)));
      const fits = () => content.scrollWidth <= w - 2 * pad + 2 && content.scrollHeight <= h - 2 * pad + 2;
      const fitsNow = fits();
      const linePx = parseFloat(getComputedStyle(content).lineHeight);
      const lines = Math.round((content.clientHeight - 4) / linePx);
      content.style.fontSize = size + 1 + 'px';
      const fitsOneMore = fits();
      return { size, fontSize, cap, fits: fitsNow, fitsOneMore, lines };
    });
    stage.remove();
    return results;
  }, cases);
}

test('fitText finds the largest size that fits, within its bounds', async () => {
  await withBoard(CLOCKS, async ({ page }) => {
    const cases = [
      { name: 'short text in a wide box', w: 600, h: 120, text: '우리 반', check: (r) => r.fits && !r.fitsOneMore },
      { name: 'long sentence wraps to fit', w: 300, h: 200, text: '오늘도 서로 돕고 배려하는 즐거운 우리 반이 됩시다',
        check: (r) => r.fits && !r.fitsOneMore && r.lines > 1 },
      { name: 'padding is not room for the text', w: 400, h: 100, pad: 20, text: 'A',
        check: (r) => r.fits && !r.fitsOneMore && r.size < 0.95 * 60 },
      { name: 'never above 95 % of the inner height', w: 2000, h: 100, text: 'A', lineHeight: '0.5',
        check: (r) => r.size === 95 },
      { name: 'never above 320 px', w: 1500, h: 900, text: 'A', lineHeight: '0.5', check: (r) => r.size === 320 },
      { name: 'overlong text ends at the smallest size', w: 60, h: 30, text: '가나다라마바사아자차카타파하'.repeat(20),
        check: (r) => r.fontSize === '8px' },
      { name: 'a box 10 px high keeps its size', w: 300, h: 10, text: '가나다', preset: '17px', check: (r) => r.fontSize === '17px' },
      { name: 'a box 10 px wide keeps its size', w: 10, h: 300, text: '가나다', preset: '17px', check: (r) => r.fontSize === '17px' },
      { name: 'a line feed gives two lines fitted as a whole', w: 1200, h: 150, text: '첫째 줄\n둘째 줄',
        check: (r) => r.lines === 2 && r.fits && !r.fitsOneMore },
      { name: 'the same words without it stay on one line', w: 1200, h: 150, text: '첫째 줄 둘째 줄',
        check: (r) => r.lines === 1 && r.fits },
      { name: 'an empty banner fits its placeholder', w: 120, h: 100, text: '', placeholder: '문구를 입력하세요',
        check: (r) => r.size > 8 && r.size < 40 && r.fits },
      { name: 'whole pixels only', w: 333, h: 77, text: '가나다 라마', check: (r) => Number.isInteger(r.size) },
    ];
    const results = await fitCases(page, cases.map(({ name, check, ...box }) => box));
    cases.forEach((c, i) => assert.ok(c.check(results[i]), `${c.name}: ${JSON.stringify(results[i])}`));
  });
});

// Boxes from a narrow strip to a screen-wide banner, so that the searches
// cover every range of sizes up to the widest (8 to 320 px), with texts that
// stay on one line, wrap, or break at a line feed.
test('fitText lands on the largest whole pixel size that fits, in boxes of every size', async () => {
  const texts = ['우리 반', '오늘도 서로 돕고 배려하는 즐거운 우리 반이 됩시다', '쉬는 시간에는 복도에서 걷기\n점심 뒤에는 양치하기',
    'Reading time', '3학년 2반 🌱'];
  const cases = [];
  for (const w of [140, 260, 430, 700, 1100, 1600]) {
    for (const h of [36, 75, 150, 290, 380, 520]) {
      for (const text of texts) cases.push({ w, h, pad: 6, text });
    }
  }
  await withBoard(CLOCKS, async ({ page }) => {
    const results = await fitCases(page, cases);
    const failures = [];
    results.forEach((r, i) => {
      const c = cases[i];
      const label = `${c.w}×${c.h} ${JSON.stringify(c.text)}: ${r.size} px (cap ${r.cap})`;
      if (!Number.isInteger(r.size) || r.size < 8 || r.size > r.cap) failures.push(`${label} is out of bounds`);
      else if (!r.fits && r.size !== 8) failures.push(`${label} does not fit`);
      else if (r.size < r.cap && r.fitsOneMore) failures.push(`${label} while one pixel more fits too`);
    });
    assert.deepEqual(failures, []);
    // The table must mostly hold texts that the box, not the cap, limits.
    const limitedByBox = results.filter((r) => r.size < r.cap && r.size > 8);
    assert.ok(limitedByBox.length > cases.length / 2, `${limitedByBox.length} of ${cases.length} limited by their box`);
    assert.ok(limitedByBox.some((r) => r.cap > 264), 'no box gave the search more than 256 sizes to try');
  });
});

// A banner or day being typed into is fitted at every keystroke: its search
// starts at the size the text had. It must land where a fresh search lands
// (the largest size that fits), and in far fewer trials: a trial is one
// layout of the whole text.
test('a text typed into is fitted from the size it had: the largest size that fits, in a few trials a keystroke', async () => {
  await withBoard(CLOCKS, async ({ page }) => {
    const steps = await page.evaluate(() => {
      const stage = document.createElement('div');
      stage.style.cssText = 'position: fixed; left: 0; top: 0; z-index: 99999;';
      document.body.appendChild(stage);
      // Two banners alike, one the board knows by its id (and so remembers
      // its size) and one it does not; each counts its trials.
      const banner = (id) => {
        const box = document.createElement('div');
        box.className = 'w-textbox';
        box.style.cssText = 'width: 430px; height: 150px; padding: 6px; border: 0;';
        const content = document.createElement('div');
        content.className = 'w-text-content';
        if (id) content.dataset.textId = id;
        const counted = { box, content, trials: 0 };
        const width = Object.getOwnPropertyDescriptor(Element.prototype, 'scrollWidth');
        Object.defineProperty(content, 'scrollWidth', { get() { counted.trials += 1; return width.get.call(this); } });
        box.appendChild(content);
        stage.appendChild(box);
        return counted;
      };
      const known = banner('typed-into');
      const fresh = banner(null);
      const sentence = '오늘도 서로 돕고 배려하는 즐거운 우리 반이 됩시다. ';
      // Typed letter by letter, pasted on until the text overflows at the
      // smallest size and typed on there; then a line feed, and deleted back
      // in large bites.
      const texts = [];
      let text = '';
      for (const letter of sentence.repeat(7)) texts.push((text += letter));
      for (let i = 0; i < 40; i += 1) texts.push((text += sentence));
      for (const letter of sentence) texts.push((text += letter));
      texts.push(text + '\n끝', '가', sentence.repeat(3), '', sentence);
      const steps = texts.map((t) => {
        const fits = (content, size) => {
          content.style.fontSize = size + 'px';
          return content.scrollWidth <= 420 && content.scrollHeight <= 140;
        };
        const step = {};
        for (const [name, b] of [['known', known], ['fresh', fresh]]) {
          b.content.textContent = t;
          b.trials = 0;
          fitText(b.box);
          const size = parseFloat(b.content.style.fontSize);
          const trials = b.trials;
          // The cap: 95 % of the inner height, 138 px.
          step[name] = { size, trials, fits: size === 8 || fits(b.content, size), fitsOneMore: size < 131 && fits(b.content, size + 1) };
          b.content.style.fontSize = size + 'px';
        }
        step.length = t.length;
        return step;
      });
      stage.remove();
      return steps;
    });
    const failures = [];
    for (const { known, fresh, length } of steps) {
      if (known.size !== fresh.size) failures.push(`${length} letters: ${known.size} px from the size before, ${fresh.size} px afresh`);
      if (!known.fits || known.fitsOneMore) failures.push(`${length} letters: ${known.size} px is not the largest that fits`);
    }
    assert.deepEqual(failures, []);
    assert.ok(steps.some((step) => step.known.size === 8) && steps.some((step) => step.known.size > 40), 'the sizes run from the floor up');
    const trials = (name) => steps.reduce((sum, step) => sum + step[name].trials, 0) / steps.length;
    // Afresh, halving the 124 sizes from 8 to the cap takes 7 trials.
    const counts = `${trials('known').toFixed(2)} trials a keystroke from the size before, ${trials('fresh').toFixed(2)} afresh`;
    assert.ok(trials('known') < 2.5 && trials('fresh') > 6.5, counts);
  });
});

test('fitText scales the fitted size by the text\'s own data-scale', async () => {
  await withBoard(CLOCKS, async ({ page }) => {
    const text = '교실 청소';
    const [plain, half, zero, junk] = await fitCases(page, [
      { w: 400, h: 120, text },
      { w: 400, h: 120, text, scale: '0.5' },
      { w: 400, h: 120, text, scale: '0' },
      { w: 400, h: 120, text, scale: 'abc' },
    ]);
    assert.equal(half.size, Math.floor(plain.size / 2), `half scale: ${half.size} of ${plain.size}`);
    assert.equal(zero.size, plain.size, 'a zero scale counts as none');
    assert.equal(junk.size, plain.size, 'a scale that is not a number counts as none');
  });
});

test('fitting every banner at once gives each the size it gets when fitted alone', async () => {
  const texts = ['우리 반', '오늘의 목표: 바른 자세로 앉기', '쉬는 시간에는 복도에서 걷기\n점심 뒤에는 양치하기', '', 'A',
    '가나다라마바사아자차카타파하'.repeat(6)];
  const sizes = [[3, 1], [4, 2], [5, 3], [2, 1], [12, 2], [2, 2]];
  let x = 0;
  let y = 0;
  const widgets = texts.map((text, i) => {
    const [w, h] = sizes[i];
    if (x + w > 12) { x = 0; y += 3; }
    const widget = { id: 'b' + i, type: 'text', x, y, w, h, text };
    x += w;
    return widget;
  });
  await withBoard(widgets, async ({ page }) => {
    const { together, alone } = await page.evaluate(() => {
      const texts = [...document.querySelectorAll('#grid-canvas .w-text-content')];
      fitAllTextWidgets();
      const together = texts.map((t) => t.style.fontSize);
      const alone = texts.map((t) => {
        t.style.fontSize = '13px';
        fitText(t.closest('.w-textbox'));
        return t.style.fontSize;
      });
      return { together, alone };
    });
    assert.deepEqual(together, alone);
    assert.equal(new Set(together).size > 3, true, `the cases need different sizes: ${together}`);
  });
});

const BANNER = { id: 'b1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '서로 돕는 우리 반' };

const bannerFont = (page) => page.$eval('[data-text-id="b1"]', (el) => parseFloat(el.style.fontSize));

test('a banner is fitted on the board and refitted when dragged to another size, without a rebuild', async () => {
  await withBoard([BANNER], async ({ page, host }) => {
    const first = await bannerFont(page);
    assert.ok(first > 8);
    await page.$eval('.gw-text', (el) => { el.__sameElement = true; });

    const handle = await page.locator('.gw-text .gw-handle-s').boundingBox();
    const x = handle.x + handle.width / 2;
    const y = handle.y + handle.height / 2;
    const cellStep = await page.evaluate(() => { const c = cellSize(); return c.h + c.gap; });
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y + cellStep, { steps: 4 });
    await page.mouse.move(x, y + 2 * cellStep, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction((before) => parseFloat(document.querySelector('[data-text-id="b1"]').style.fontSize) > before,
      first);

    await eventually(() => JSON.parse(host.file || '{}').widgets?.[0].h === 3, 'the new height is saved');
    assert.equal(await page.$eval('.gw-text', (el) => el.__sameElement), true, 'the banner was not rebuilt');
    const grown = await bannerFont(page);
    const box = await page.$eval('.gw-text .w-textbox', (el) => el.clientHeight);
    assert.ok(grown <= 0.95 * box, `font ${grown} px in a box ${box} px high`);
  });
});

test('a banner is refitted when the window changes size', async () => {
  await withBoard([BANNER], async ({ page }) => {
    const wide = await bannerFont(page);
    await page.setViewportSize({ width: 700, height: 500 });
    await page.waitForFunction((before) => parseFloat(document.querySelector('[data-text-id="b1"]').style.fontSize) < before, wide);
    await page.setViewportSize({ width: 1600, height: 916 });
    await page.waitForFunction((before) => parseFloat(document.querySelector('[data-text-id="b1"]').style.fontSize) === before,
      wide);
  });
});

// Holds the document's "fonts loaded" promise until the test lets it go, so
// the test can tell what the board does at that moment.
const HOLD_FONTS = `(() => {
  let release;
  const gate = new Promise((resolve) => { release = resolve; });
  const fonts = document.fonts;
  Object.defineProperty(fonts, 'ready', { configurable: true, get: () => gate.then(() => fonts) });
  window.__releaseFonts = () => release();
})();`;

test('banners are fitted again once the web font has loaded', async () => {
  await withBoard([BANNER], async (board) => {
    const { page } = board;
    await page.addInitScript(HOLD_FONTS);
    await board.reload();
    await nextFrames(page);
    const fitted = await bannerFont(page);
    await page.$eval('[data-text-id="b1"]', (el) => { el.style.fontSize = '9px'; });
    // Two renders: a resize observer that refitted on the change would have
    // reported by then.
    await nextFrames(page);
    assert.equal(await bannerFont(page), 9, 'nothing refits while the font is still loading');

    await page.evaluate(() => window.__releaseFonts());
    await page.waitForFunction(() => document.querySelector('[data-text-id="b1"]').style.fontSize !== '9px');
    // The loaded face has other metrics than the fall-back one, so the size
    // is the one a fit gives now, not necessarily the one from before.
    const refitted = await bannerFont(page);
    await page.$eval('.gw-text .w-textbox', (box) => fitText(box));
    assert.equal(refitted, await bannerFont(page));
    assert.ok(Math.abs(refitted - fitted) <= fitted * 0.2, `${refitted} px after, ${fitted} px before`);
  });
});

test('typing into a banner refits it at once', async () => {
  await withBoard([{ ...BANNER, text: '짧게' }], async ({ page }) => {
    const short = await bannerFont(page);
    await page.click('[data-text-id="b1"]');
    await page.keyboard.press('End');
    await page.keyboard.type(' 그리고 아주 길게 이어지는 문장');
    assert.ok(await bannerFont(page) < short, 'the longer text got a smaller size while still being typed');
  });
});

test('the colour swatch paints the banner while choosing and saves the chosen colour', async () => {
  await withBoard([{ ...BANNER, color: '#ff0000' }], async ({ page, host }) => {
    const swatch = page.locator('.gw-text .text-color-btn');
    assert.equal(await swatch.getAttribute('data-tooltip'), '글자색 변경');
    assert.equal(await page.inputValue('.text-color-input[data-color-input-id="b1"]'), '#ff0000');
    const colours = () => page.evaluate(() => ({
      text: getComputedStyle(document.querySelector('[data-text-id="b1"]')).color,
      swatch: getComputedStyle(document.querySelector('.text-color-btn')).backgroundColor,
    }));
    assert.deepEqual(await colours(), { text: 'rgb(255, 0, 0)', swatch: 'rgb(255, 0, 0)' });

    const choose = (value, type) => page.$eval('.text-color-input', (input, [v, t]) => {
      input.value = v;
      input.dispatchEvent(new Event(t, { bubbles: true }));
    }, [value, type]);
    await choose('#00ff00', 'input');
    assert.deepEqual(await colours(), { text: 'rgb(0, 255, 0)', swatch: 'rgb(0, 255, 0)' });

    await choose('#1a2b3c', 'change');
    assert.deepEqual(await colours(), { text: 'rgb(26, 43, 60)', swatch: 'rgb(26, 43, 60)' });
    await eventually(() => host.saves.length > 0 && JSON.parse(host.saves[host.saves.length - 1]).widgets[0].color === '#1a2b3c',
      'the chosen colour reaches the settings file');
  });
});

test('a banner shows its text centred whatever alignment its record keeps', async () => {
  await withBoard([{ ...BANNER, align: 'left' }], async ({ page }) => {
    const offsets = await page.$eval('.gw-text .w-textbox', (box) => {
      const outer = box.getBoundingClientRect();
      const inner = box.querySelector('.w-text-content').getBoundingClientRect();
      return { left: inner.left - outer.left, right: outer.right - inner.right };
    });
    assert.ok(Math.abs(offsets.left - offsets.right) <= 1, JSON.stringify(offsets));
  });
});
