// The ladder view of the draw dialog in Chromium: the rows and the canvas
// built from the name list, the typed results across changes of the list,
// single runs and the full run ending each on its own result, show-all, what
// fewer than two names get, and a class of thirty on a small screen. Animation
// time is the page's fake clock.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard } = require('./harness');

const SIX = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은'];
const RESULTS = ['1등', '청소', '발표', '간식', '칠판', '통과'];

// A board whose document holds `names`, the page's clock in the test's hands.
async function openLadderBoard(names, viewport = undefined) {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets: [], draw: { names } }) });
  const board = await openBoard({ host, viewport, beforeLoad: (page) => page.clock.install() });
  await board.page.clock.pauseAt(await board.page.evaluate(() => Date.now() + 1000));
  return board;
}

async function showLadder(page) {
  await page.evaluate(() => openDrawTool('ladder'));
  await page.clock.runFor(100);
}

// Runs the page's clock until no run is under way; a run takes at most
// 9 × 91 frames, well under a minute.
async function runToEnd(page) {
  for (let i = 0; i < 30 && (await page.evaluate(() => ladderData.animating)); i += 1) await page.clock.runFor(5000);
  assert.equal(await page.evaluate(() => ladderData.animating), false, 'the runs ended');
}

// Where each participant's path ends, walked by the test from the bridges
// the view drew.
const endsByWalk = (page) => page.evaluate(() => ladderData.names.map((_, start) => {
  let col = start;
  for (const bridge of ladderData.bridges) {
    if (bridge.col === col) col += 1;
    else if (bridge.col === col - 1) col -= 1;
  }
  return col;
}));

const revealedBoxes = (page) => page.$$eval('#ladder-bottom-row .ladder-slot-input',
  (boxes) => boxes.filter((box) => box.classList.contains('is-result-revealed')).map((box) => Number(box.dataset.slotIdx)));
const boxTexts = (page) => page.$$eval('#ladder-bottom-row .ladder-slot-input', (boxes) => boxes.map((box) => box.value));

async function typeResults(page, results) {
  for (let i = 0; i < results.length; i += 1) await page.fill(`#ladder-bottom-row [data-slot-idx="${i}"]`, results[i]);
}

test('the view from the list: one button and one box per name, bridges in every gap, posts under the rows', async () => {
  await useBoard(await openLadderBoard([]), async ({ page }) => {
    await showLadder(page);
    assert.equal(await page.textContent('#ladder-top-row'), '참가자를 2명 이상 입력해라');
    assert.equal(await page.locator('#ladder-bottom-row > *').count(), 0);
    const cases = [[2, 4], [4, 4], [5, 3], [6, 3], [7, 2], [15, 2]];
    for (const [count, perGap] of cases) {
      const names = Array.from({ length: count }, (_, i) => '학생' + '가나다라마바사아자차카타파하거'[i]);
      await page.evaluate((list) => { clearDrawNames(); addDrawNames(list.join(',')); }, names);
      const view = await page.evaluate(() => {
        const canvas = document.getElementById('ladder-canvas');
        const wrap = canvas.parentElement;
        const rect = wrap.getBoundingClientRect();
        const centre = (el) => { const r = el.getBoundingClientRect(); return r.left + r.width / 2 - rect.left; };
        return {
          bridges: ladderData.bridges.map((b) => [b.col, b.yRatio]),
          nodes: [...document.querySelectorAll('#ladder-top-row .ladder-node')].map((el) => [el.dataset.ladderIdx, el.textContent, centre(el)]),
          boxes: [...document.querySelectorAll('#ladder-bottom-row .ladder-slot-input')].map((el) => [el.dataset.slotIdx, el.placeholder, centre(el)]),
          canvas: [canvas.width, canvas.height],
          wrap: [wrap.clientWidth, wrap.clientHeight],
          ratio: devicePixelRatio,
          crowded: document.getElementById('draw-view-ladder').classList.contains('is-crowded'),
        };
      });
      for (let col = 0; col < count - 1; col += 1) {
        assert.ok(view.bridges.filter(([c]) => c === col).length >= perGap, `${count} names, gap ${col}`);
      }
      assert.ok(view.bridges.every(([, y]) => y >= 0.12 && y <= 0.88));
      // Up to eight names the results still go on one line under the ladder.
      assert.equal(view.crowded, count >= 9, `${count} names: results listed beside`);
      assert.deepEqual(view.nodes.map(([idx, text]) => [idx, text]), names.map((name, i) => [String(i), name]));
      assert.deepEqual(view.boxes.map(([idx, placeholder]) => [idx, placeholder]), names.map((_, i) => [String(i), '결과']));
      assert.deepEqual(view.canvas, view.wrap.map((side) => Math.round(side * view.ratio)), 'the canvas at the pixel ratio');
      assert.ok(view.wrap[1] >= 200);
      // Post i is drawn at (i + 0.5) / n of the width: each name and each box
      // stands on its post.
      const posts = names.map((_, i) => ((i + 0.5) * view.wrap[0]) / count);
      view.nodes.forEach(([, , x], i) => assert.ok(Math.abs(x - posts[i]) < 2, `${count} names: name ${i} at ${x}, post at ${posts[i]}`));
      view.boxes.forEach(([, , x], i) => assert.ok(Math.abs(x - posts[i]) < 2, `${count} names: box ${i} at ${x}, post at ${posts[i]}`));
    }
  });
});

test('typed results stay while the count is unchanged, go when it changes; every visit draws a new ladder', async () => {
  await useBoard(await openLadderBoard(SIX.slice(0, 3)), async ({ page }) => {
    await showLadder(page);
    await typeResults(page, ['1등', '청소', '발표']);
    assert.deepEqual(await page.evaluate(() => ladderData.slots), ['1등', '청소', '발표']);
    await page.fill('#draw-name-input', '최수아');
    await page.press('#draw-name-input', 'Enter');
    assert.deepEqual(await boxTexts(page), ['', '', '', ''], 'a fourth name empties the boxes');

    await typeResults(page, ['1등', '청소', '발표', '간식']);
    const before = await page.evaluate(() => JSON.stringify(ladderData.bridges));
    // On another view: one name out, another in, then back to the ladder.
    await page.click('[data-draw-tab="roulette"]');
    await page.clock.runFor(100);
    await page.click('#draw-chips [data-chip-del="1"]');
    await page.fill('#draw-name-input', '정우진');
    await page.press('#draw-name-input', 'Enter');
    await page.click('[data-draw-tab="ladder"]');
    await page.clock.runFor(100);
    assert.deepEqual(await boxTexts(page), ['1등', '청소', '발표', '간식']);
    assert.deepEqual(await page.$$eval('#ladder-top-row .ladder-node', (els) => els.map((el) => el.textContent)),
      ['김민수', '박지호', '최수아', '정우진']);
    assert.notEqual(await page.evaluate(() => JSON.stringify(ladderData.bridges)), before, 'a new ladder');

    // A run left behind on another view ends there, without its result line.
    await page.click('#ladder-start-all-btn');
    await page.clock.runFor(500);
    await page.click('[data-draw-tab="roulette"]');
    await page.clock.runFor(60_000);
    assert.deepEqual(await page.evaluate(() => [ladderData.animating, ladderData.animFrameId]), [false, 0]);
    assert.equal(await page.textContent('#ladder-result'), '');
  });
});

test('run one: the runner ends on its own result; a second name waits; runs add up in the result line', async () => {
  await useBoard(await openLadderBoard(SIX), async ({ page }) => {
    await showLadder(page);
    await typeResults(page, RESULTS);
    const ends = await endsByWalk(page);
    await page.click('#ladder-top-row [data-ladder-idx="2"]');
    await page.clock.runFor(500);
    // Under way: another name is not taken.
    await page.click('#ladder-top-row [data-ladder-idx="4"]');
    assert.deepEqual(await page.evaluate(() => ladderData.tracers.map((t) => t.playerIdx)), [2]);
    assert.equal(await page.textContent('#ladder-result'), '');
    await runToEnd(page);
    assert.deepEqual(await revealedBoxes(page), [ends[2]]);
    assert.equal(await page.textContent('#ladder-result'), `📋 ${SIX[2]}: ${RESULTS[ends[2]]}`);
    assert.deepEqual(await page.evaluate(() => ladderData.tracers[0].currentPos), { col: ends[2], yRatio: 1 });

    await page.click('#ladder-top-row [data-ladder-idx="4"]');
    await runToEnd(page);
    assert.deepEqual((await revealedBoxes(page)).sort(), [ends[2], ends[4]].sort());
    assert.equal(await page.textContent('#ladder-result'),
      `📋 ${SIX[2]}: ${RESULTS[ends[2]]} / ${SIX[4]}: ${RESULTS[ends[4]]}`);
    // Running the first again moves it to the end of the line.
    await page.click('#ladder-top-row [data-ladder-idx="2"]');
    await runToEnd(page);
    assert.equal(await page.textContent('#ladder-result'),
      `📋 ${SIX[4]}: ${RESULTS[ends[4]]} / ${SIX[2]}: ${RESULTS[ends[2]]}`);
  });
});

test('run all: every runner ends on its own result, in silence with the sound switched off; show-all marks no box', async () => {
  await useBoard(await openLadderBoard(SIX), async ({ page }) => {
    await page.evaluate(() => {
      window.__audioContexts = 0;
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          window.__audioContexts += 1;
        }
      };
    });
    // The switch of every draw sound sits in the wheel view.
    await page.evaluate(() => openDrawTool('roulette'));
    await page.uncheck('#roulette-opt-sound');
    await page.click('[data-draw-tab="ladder"]');
    await page.clock.runFor(100);
    // One box left empty: its participant stands alone in the line.
    const results = RESULTS.slice(0, 5).concat(['']);
    await typeResults(page, results);
    const ends = await endsByWalk(page);
    await page.click('#ladder-start-all-btn');
    await runToEnd(page);
    assert.deepEqual((await revealedBoxes(page)).sort(), [0, 1, 2, 3, 4, 5]);
    assert.deepEqual(await page.evaluate(() => ladderData.tracers.map((t) => [t.playerIdx, t.isDone, t.currentPos])),
      SIX.map((_, i) => [i, true, { col: ends[i], yRatio: 1 }]));
    const line = SIX.map((name, i) => (results[ends[i]] ? `${name}: ${results[ends[i]]}` : name)).join(' / ');
    assert.equal(await page.textContent('#ladder-result'), '📋 ' + line);
    assert.equal(await page.evaluate(() => window.__audioContexts), 0, 'no sound at all');

    // A fresh ladder (shuffle) clears the runs, the marks and the line;
    // show-all then lists everyone and marks nothing.
    await page.click('#ladder-shuffle-btn');
    assert.deepEqual(await revealedBoxes(page), []);
    assert.equal(await page.textContent('#ladder-result'), '');
    assert.deepEqual(await boxTexts(page), results, 'the boxes keep their texts');
    const shuffledEnds = await endsByWalk(page);
    await page.click('#ladder-start-all-btn');
    await page.clock.runFor(1000);
    await page.click('#ladder-reveal-btn');
    assert.deepEqual(await page.evaluate(() => [ladderData.revealed, ladderData.animating]), [true, false]);
    const all = SIX.map((name, i) => (results[shuffledEnds[i]] ? `${name}: ${results[shuffledEnds[i]]}` : name)).join(' / ');
    assert.equal(await page.textContent('#ladder-result'), '📋 ' + all);
    assert.deepEqual(await revealedBoxes(page), []);
    await page.clock.runFor(5000);
    assert.equal(await page.textContent('#ladder-result'), '📋 ' + all, 'the cut-off run does not come back');
  });
});

test('with one name the full run and show-all tell the teacher instead', async () => {
  await useBoard(await openLadderBoard(['김민수']), async ({ page }) => {
    await showLadder(page);
    assert.equal(await page.textContent('#ladder-top-row'), '참가자를 2명 이상 입력해라');
    for (const button of ['#ladder-start-all-btn', '#ladder-reveal-btn']) {
      await page.evaluate(() => { document.getElementById('app-toast').textContent = ''; });
      await page.click(button);
      assert.equal(await page.textContent('#app-toast'), '참가자를 2명 이상 입력해라', button);
    }
    assert.deepEqual(await page.evaluate(() => [ladderData.tracers.length, ladderData.revealed, ladderData.animating]), [0, false, false]);
  });
});

// Where everything of the ladder view stands on screen, in page pixels.
const ladderLayout = (page) => page.evaluate(() => {
  const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
  const container = document.getElementById('ladder-container');
  const wrap = document.getElementById('ladder-canvas').parentElement;
  return {
    labels: [...document.querySelectorAll('#ladder-top-row .ladder-node')].map((node) => {
      const name = node.querySelector('.ladder-node-name');
      return { ...rect(node), text: node.textContent, font: parseFloat(getComputedStyle(node).fontSize), whole: name.scrollWidth <= name.clientWidth };
    }),
    boxes: [...document.querySelectorAll('#ladder-bottom-row .ladder-slot-input')].map(rect),
    topRow: rect(document.getElementById('ladder-top-row')),
    bottomRow: rect(document.getElementById('ladder-bottom-row')),
    container: { ...rect(container), clientLeft: container.clientLeft, clientHeight: container.clientHeight, scrollHeight: container.scrollHeight },
    wrap: { ...rect(wrap), width: wrap.clientWidth, height: wrap.clientHeight },
    list: rect(document.getElementById('ladder-result')),
    buttons: ['ladder-shuffle-btn', 'ladder-start-all-btn', 'ladder-reveal-btn'].map((id) => rect(document.getElementById(id))),
    closest: closestTurns(ladderData.names.length, ladderData.bridges),
  };
});

const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const within = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
  inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;

const CLASS = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은', '조예준', '윤서윤', '장도윤', '임하린',
  '한지우', '오시우', '서지민', '신유나', '권준서', '황채원', '안건우', '송지아', '류현우', '전수빈',
  '홍민준', '고다은', '문서준', '양지유', '손태윤', '배소율', '백하준', '허윤아', '유은우', '남궁민'];
const CLASS_RESULTS = CLASS.map((_, i) => ['1등', '청소', '발표', '간식', '칠판', '통과'][i % 6] + (i >= 6 ? i : ''));

for (const viewport of [{ width: 1366, height: 768 }, { width: 1024, height: 600 }]) {
  test(`a class of thirty on ${viewport.width} × ${viewport.height}: names readable over their posts, turns apart, results in a list`, async () => {
    await useBoard(await openLadderBoard(CLASS, viewport), async ({ page }) => {
      await showLadder(page);
      await typeResults(page, CLASS_RESULTS);
      // Typing in the boxes scrolled the ladder box down to them.
      await page.evaluate(() => { document.getElementById('ladder-container').scrollTop = 0; });
      const view = await ladderLayout(page);
      const n = CLASS.length;
      assert.deepEqual(view.labels.map((label) => label.text), CLASS);
      const inside = { left: view.container.left + view.container.clientLeft, right: view.container.right - view.container.clientLeft, top: -Infinity, bottom: Infinity };
      view.labels.forEach((label, i) => {
        // Readable: the whole name at 12 px or more, in a label at least
        // three syllables wide, over its own post, not cut off by the box.
        assert.ok(label.font >= 12, `${label.text}: ${label.font} px type`);
        assert.ok(label.whole, `${label.text}: the name is cut`);
        assert.ok(label.right - label.left >= 44, `${label.text}: ${label.right - label.left} px wide`);
        const post = view.wrap.left + ((i + 0.5) * view.wrap.width) / n;
        assert.ok(label.left < post && post < label.right, `${label.text} is not over its post`);
        assert.ok(within(label, inside), `${label.text} is cut off at the box's edge`);
        assert.ok(label.bottom <= view.wrap.top + 0.5, `${label.text} lies over the ladder`);
      });
      for (const items of [view.labels, view.boxes]) {
        for (let i = 0; i < items.length; i += 1) {
          for (let j = i + 1; j < items.length; j += 1) assert.ok(!overlap(items[i], items[j]), `items ${i} and ${j} overlap`);
        }
      }
      view.boxes.forEach((box, i) => assert.ok(box.right - box.left >= 44, `box ${i}: ${box.right - box.left} px wide`));
      // Turns a pupil can follow: two bridges on one post 12 px apart or
      // more (the canvas is drawn 9 px inside at the top and the bottom).
      assert.ok(view.closest * (view.wrap.height - 18) >= 12 - 1e-6, `closest turns ${view.closest * (view.wrap.height - 18)} px apart`);
      // The buttons stay on screen whatever the ladder's height: the ladder
      // box scrolls instead.
      for (const button of view.buttons) assert.ok(within(button, { left: 0, top: 0, right: viewport.width, bottom: viewport.height }));
      if (view.container.scrollHeight > view.container.clientHeight) {
        await page.evaluate(() => { document.getElementById('ladder-container').scrollTop = 1e6; });
        const scrolled = await ladderLayout(page);
        assert.ok(Math.abs(scrolled.topRow.top - scrolled.container.top) <= 2, 'the names stay on top while the ladder scrolls');
      }

      // The full run ends with the result boxes in view, every one marked,
      // and the list of who got what beside the ladder.
      const ends = await endsByWalk(page);
      await page.click('#ladder-start-all-btn');
      await runToEnd(page);
      assert.deepEqual((await revealedBoxes(page)).sort((a, b) => a - b), [...Array(n).keys()]);
      const done = await ladderLayout(page);
      assert.ok(done.bottomRow.bottom <= done.container.bottom + 0.5 && done.bottomRow.top >= done.topRow.bottom - 0.5,
        'the result boxes are in view when the run ends');
      const items = await page.$$eval('#ladder-result .ladder-result-item', (els) => els.map((el) =>
        [el.querySelector('.ladder-result-name').textContent, el.querySelector('.ladder-result-text')?.textContent]));
      assert.deepEqual(items, CLASS.map((name, i) => [name, CLASS_RESULTS[ends[i]]]));
      assert.ok(!overlap(done.list, done.container), 'the list stands beside the ladder');
      assert.ok(within(done.list, { left: 0, top: 0, right: viewport.width, bottom: viewport.height }), 'the list is on screen');
      assert.ok(done.list.right - done.list.left >= 140, 'the list is wide enough for a name and a result');

      await page.click('#ladder-reveal-btn');
      assert.equal(await page.locator('#ladder-result .ladder-result-item').count(), n);
    });
  });
}
