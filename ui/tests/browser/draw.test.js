// The draw dialog in Chromium: typing and pasting names, the list kept in the
// board document, the bin and its undo, the focus at opening, the chips of a
// class of thirty, the wheel's button spin and its announcement, automatic
// exclusion (also against a spin or a throw started at once), a throw by
// hand, upright labels, the sound switch and the confetti layer.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, documentOf, waitFor } = require('./harness');

const EIGHT = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은', '조예준', '윤지우'];
const THIRTY = EIGHT.concat(['장서준', '임하린', '한도윤', '오지안', '서시우', '신유나', '권주원', '황채원', '안건우', '송다은',
  '류현우', '전소율', '홍예린', '고은우', '문지유', '양서윤', '손민준', '배수빈', '조은서', '백승민', '허지원', '남궁민지']);
// The board on a common classroom screen.
const CLASSROOM = { width: 1366, height: 768 };

// A board whose document holds `names`, with the page's clock in the test's
// hands: time moves only by runFor.
async function openDrawBoard(names = [], { clock = true, viewport, widgets = [] } = {}) {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets, draw: { names } }) });
  const board = await openBoard({ host, viewport, beforeLoad: clock ? (page) => page.clock.install() : undefined });
  if (clock) await board.page.clock.pauseAt(await board.page.evaluate(() => Date.now() + 1000));
  return board;
}

// Opens the dialog on the wheel and lets the view build it.
async function showWheel(page) {
  await page.evaluate(() => openDrawTool('roulette'));
  await page.clock.runFor(100);
  await page.waitForSelector('#roulette-wheel-box canvas');
}

const chipNames = (page) => page.$$eval('#draw-chips .draw-chip .draw-chip-name', (els) => els.map((el) => el.textContent));
const storedNames = (host) => documentOf(host.file).draw.names;

// Counts the announcements: every pill put into the result line.
async function countPills(page) {
  await page.evaluate(() => {
    window.__pills = [];
    new MutationObserver(() => {
      const pill = document.querySelector('#roulette-result .draw-pill');
      if (pill && !window.__pills.includes(pill)) window.__pills.push(pill);
    }).observe(document.getElementById('roulette-result'), { childList: true, subtree: true });
  });
  return () => page.evaluate(() => window.__pills.map((pill) => pill.textContent));
}

// The name on the slice under the pointer, by the wheel's own slices.
const nameUnderPointer = (page) => page.evaluate(async () => {
  const wheelModule = await import('/js/tools/wheel.js');
  const wheel = rouletteWheelInstance;
  return wheel.names[wheelModule.indexAtPointer(wheel.getItemAngles(), 0)];
});

test('names typed into the dialog: numbering off, every separator, 15 characters at most, duplicates kept', async () => {
  await useBoard(await openDrawBoard([], { clock: false }), async ({ page, host }) => {
    await page.evaluate(() => openDrawTool('roulette'));
    assert.deepEqual(await page.textContent('#draw-chips'), '명단을 추가해주세요');
    assert.equal(await page.textContent('#draw-chips-count'), '0명');
    const input = page.locator('#draw-name-input');
    const cases = [
      // typed, then Enter                       names added
      ['1. 김민수', ['김민수']],
      ['2) 이서연, 3) 박지호', ['이서연', '박지호']],
      ['- 최수아/정우진', ['최수아', '정우진']],
      ['3반 민수', ['반 민수']],
      ['가나다라마바사아자차카타파하거', ['가나다라마바사아자차카타파하거']],
      ['가나다라마바사아자차카타파하거너', []],
      ['김민수', ['김민수']],
      ['<i>철수 & "영희"', ['<i>철수 & "영희"']],
      ['   ', []],
      [' , / ,', []],
    ];
    // Every stored text carries a save counter: a change of the list is one save.
    const saves = () => page.evaluate(() => JSON.parse(localStorage.getItem('varnelo') || '{"saveCount":0}').saveCount || 0);
    let expected = [];
    for (const [typed, added] of cases) {
      const before = await saves();
      await input.fill(typed);
      await input.press('Enter');
      expected = expected.concat(added);
      assert.deepEqual(await chipNames(page), expected, `after “${typed}”`);
      assert.equal(await saves(), before + (added.length > 0 ? 1 : 0), `saves after “${typed}”`);
      const left = added.length === 0 && typed.trim() === '' ? typed : '';
      if (typed.trim() === '') assert.equal(await input.inputValue(), left, 'a blank text stays in the field');
    }
    assert.equal(await page.textContent('#draw-chips-count'), expected.length + '명');
    await waitFor(() => host.file && storedNames(host).length === expected.length, 'the list to be saved');
    assert.deepEqual(storedNames(host), expected);

    // Backspace in the empty field takes the last chip; with text it edits.
    await input.fill('');
    await input.press('Backspace');
    await input.press('Backspace');
    assert.deepEqual(await chipNames(page), expected.slice(0, -2));
    await input.fill('오');
    await input.press('Backspace');
    assert.deepEqual(await chipNames(page), expected.slice(0, -2), 'Backspace on text removes no chip');

    // A chip's ✕ and the bin.
    await page.click('#draw-chips [data-chip-del="0"]');
    assert.deepEqual(await chipNames(page), expected.slice(1, -2));
    await page.click('#draw-name-clear');
    assert.equal(await page.textContent('#draw-chips-count'), '0명');
    await waitFor(() => storedNames(host).length === 0, 'the empty list to be saved');
  });
});

test('a pasted list with separators becomes names at once; a single name waits for Enter', async () => {
  await useBoard(await openDrawBoard([], { clock: false }), async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.evaluate(() => openDrawTool('roulette'));
    const input = page.locator('#draw-name-input');
    const paste = async (text) => {
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      await input.focus();
      await page.keyboard.press('Control+V');
    };
    await paste('1) 김민수\n2) 이서연\t박지호,최수아');
    await waitFor(async () => (await chipNames(page)).length === 4, 'the pasted names');
    assert.deepEqual(await chipNames(page), ['김민수', '이서연', '박지호', '최수아']);
    assert.equal(await input.inputValue(), '');
    await paste('정우진');
    assert.equal(await input.inputValue(), '정우진', 'one name stays in the field');
    assert.equal((await chipNames(page)).length, 4);
    await input.press('Enter');
    assert.deepEqual(await chipNames(page), ['김민수', '이서연', '박지호', '최수아', '정우진']);
  });
});

test('the list is kept in the board document and is there after a restart', async () => {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets: [] }) });
  const first = await openBoard({ host });
  await useBoard(first, async ({ page }) => {
    await page.evaluate(() => openDrawTool('roulette'));
    await page.fill('#draw-name-input', '김민수, 이서연, 김민수');
    await page.press('#draw-name-input', 'Enter');
    await waitFor(() => storedNames(host).length === 3, 'the list to be saved');
  });
  // A new browser profile: only the settings file carries the list over.
  await useBoard(await openBoard({ host }), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    assert.deepEqual(await chipNames(page), ['김민수', '이서연', '김민수']);
    assert.equal(await page.textContent('#draw-chips-count'), '3명');
  });
});

test('a spin with one name only tells the teacher; the wheel stays still', async () => {
  await useBoard(await openDrawBoard(['김민수']), async ({ page }) => {
    await showWheel(page);
    await page.click('#roulette-spin');
    assert.equal(await page.textContent('#app-toast'), '참가자를 2명 이상 입력해라');
    await page.clock.runFor(500);
    assert.deepEqual(await page.evaluate(() => [rouletteWheelInstance.rotation, rouletteWheelInstance.isSpinning, drawBusy]), [0, false, false]);
  });
});

test('a button spin: presses while it turns are ignored, it lands after 9.2 s and announces one winner', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const pills = await countPills(page);
    await page.click('#roulette-spin');
    await page.clock.runFor(1000);
    const target = await page.evaluate(() => rouletteWheelInstance.programmed.to);
    await page.click('#roulette-spin');
    await page.clock.runFor(3000);
    await page.click('#roulette-spin');
    assert.equal(await page.evaluate(() => rouletteWheelInstance.programmed.to), target, 'the spin was not restarted');
    assert.equal((await page.evaluate(() => rouletteWheelInstance.rotation)) < target, true);
    await page.clock.runFor(5300);
    assert.equal(await page.evaluate(() => rouletteWheelInstance.rotation), target, 'it stops where it was sent');
    assert.ok(target >= 4320 && target < 5760, `turned ${target}°`);
    const winner = await nameUnderPointer(page);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner]);
    assert.equal(await page.textContent('#roulette-result .draw-pill b'), winner);
    assert.equal(await page.evaluate(() => drawBusy), false);
    await page.clock.runFor(6000);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner], 'no second announcement');

    // The next spin empties the line first and announces its own winner.
    await page.click('#roulette-spin');
    assert.equal(await page.textContent('#roulette-result'), '');
    await page.clock.runFor(9300);
    assert.equal((await pills()).length, 2);
  });
});

test('automatic exclusion takes the winner out 1.8 s after the announcement, the pill still naming them', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page, host }) => {
    await showWheel(page);
    await page.check('#roulette-opt-remove');
    // When the winner was announced, on the page's clock: the wheel comes to
    // rest on a frame, and where the frames fall depends on when the clock
    // was taken over.
    await page.evaluate(() => {
      const result = document.getElementById('roulette-result');
      new MutationObserver(() => {
        if (result.textContent && window.__announcedAt === undefined) window.__announcedAt = Date.now();
      }).observe(result, { childList: true, subtree: true, characterData: true });
    });
    await page.click('#roulette-spin');
    await page.clock.runFor(9300);
    const winner = await nameUnderPointer(page);
    assert.equal(await page.textContent('#roulette-result .draw-pill b'), winner);
    const untilExclusion = await page.evaluate(() => window.__announcedAt + 1800 - Date.now());
    await page.clock.runFor(untilExclusion - 100);
    assert.equal((await chipNames(page)).length, 8, 'still there before 1.8 s');
    await page.clock.runFor(200);
    const left = EIGHT.filter((name) => name !== winner);
    assert.deepEqual(await chipNames(page), left);
    assert.equal(await page.textContent('#draw-chips-count'), '7명');
    assert.deepEqual(await page.evaluate(() => rouletteWheelInstance.names), left, 'the wheel is drawn without the winner');
    assert.equal(await page.textContent('#roulette-result .draw-pill b'), winner);
    await waitFor(() => storedNames(host).length === 7, 'the shorter list to be saved');
    assert.deepEqual(storedNames(host), left);
  });
});

// A button spin's 9.2 s in one step: the wheel's turn is a function of the
// time, so the frame drawn after the jump lands it where the frames in
// between would have; the announcement's timers then run their 0.1 s.
async function landSpin(page) {
  await page.clock.fastForward(9200);
  await page.clock.runFor(100);
}

test('with automatic exclusion, a spin started at once after a win first takes the winner out', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page, host }) => {
    await showWheel(page);
    await page.check('#roulette-opt-remove');
    const pills = await countPills(page);
    await page.click('#roulette-spin');
    await landSpin(page);
    let left = EIGHT.slice();
    // Each round: the spin button pressed 0.1 s after the announcement, long
    // before the 1.8 s after which the winner would leave on their own.
    while (left.length > 2) {
      const winner = await page.textContent('#roulette-result .draw-pill b');
      assert.ok(left.includes(winner), `${winner} won though no longer in the list`);
      left = left.filter((name) => name !== winner);
      await page.clock.runFor(100);
      await page.click('#roulette-spin');
      assert.deepEqual(await page.evaluate(() => [rouletteWheelInstance.names, drawBusy]), [left, true],
        'the wheel turns without the winner');
      assert.deepEqual(await chipNames(page), left);
      await landSpin(page);
      assert.equal(await page.textContent('#roulette-result .draw-pill b'), await nameUnderPointer(page));
    }
    const last = await page.textContent('#roulette-result .draw-pill b');
    assert.ok(left.includes(last), `${last} won though no longer in the list`);
    await page.clock.runFor(2000);
    left = left.filter((name) => name !== last);
    assert.deepEqual(await chipNames(page), left, 'only the winners left, each once');
    assert.equal((await pills()).length, EIGHT.length - 1);
    await waitFor(() => storedNames(host).length === 1, 'the list to be saved');
    assert.deepEqual(storedNames(host), left);
  });
});

// Drags the pointer along an arc around the wheel's centre.
async function dragArc(page, { from, to, steps, radiusFraction = 0.6 }) {
  const box = await page.locator('#roulette-wheel-box canvas').boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const r = (box.width / 2) * 0.86 * radiusFraction;
  const at = (deg) => [cx + Math.sin((deg * Math.PI) / 180) * r, cy - Math.cos((deg * Math.PI) / 180) * r];
  await page.mouse.move(...at(from));
  await page.mouse.down();
  for (let i = 1; i <= steps; i += 1) {
    await page.mouse.move(...at(from + ((to - from) * i) / steps));
  }
  await page.mouse.up();
}

test('a wheel thrown by hand follows the hand, spins and announces the name under the pointer', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const pills = await countPills(page);
    // The hand moves 80° clockwise; time stands still, so all of it counts
    // as the last 250 ms: 320°/s, 704°/s after the boost.
    await dragArc(page, { from: 10, to: 90, steps: 8 });
    const thrown = await page.evaluate(() => ({ rotation: rouletteWheelInstance.rotation, free: rouletteWheelInstance.free }));
    assert.ok(Math.abs(thrown.rotation - 80) < 0.5, `the wheel followed the hand: ${thrown.rotation}°`);
    assert.ok(Math.abs(thrown.free.speed - 704) < 2, `thrown at ${thrown.free.speed}°/s`);
    await page.clock.runFor(11_000);
    assert.equal(await page.evaluate(() => rouletteWheelInstance.isSpinning), false);
    const winner = await nameUnderPointer(page);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner]);
    assert.equal(await page.locator('#draw-view-roulette .celebrate-canvas').count(), 1, 'confetti');
  });
});

test('with automatic exclusion, a throw at once after a win takes the winner out as the hand grabs the wheel', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    await page.check('#roulette-opt-remove');
    const pills = await countPills(page);
    await page.click('#roulette-spin');
    await page.clock.runFor(9300);
    const winner = await page.textContent('#roulette-result .draw-pill b');
    const left = EIGHT.filter((name) => name !== winner);
    await page.clock.runFor(100);
    await dragArc(page, { from: 10, to: 90, steps: 8 });
    const thrown = await page.evaluate(() => ({ names: rouletteWheelInstance.names, slices: rouletteWheelInstance.items.length, speed: rouletteWheelInstance.free && rouletteWheelInstance.free.speed }));
    assert.deepEqual(thrown.names, left, 'the wheel in the hand lost the winner');
    assert.equal(thrown.slices, 7);
    assert.ok(thrown.speed > 600, `the throw goes on: ${thrown.speed}°/s`);
    assert.deepEqual(await chipNames(page), left);
    await page.clock.runFor(11_000);
    const second = await nameUnderPointer(page);
    assert.notEqual(second, winner);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner, '🎉 당첨 ' + second], 'the throw is announced');
  });
});

test('a press outside the wheel circle does not grab it; a hold longer than 250 ms throws nothing', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const pills = await countPills(page);
    const box = await page.locator('#roulette-wheel-box canvas').boundingBox();
    await page.mouse.move(box.x + 6, box.y + box.height - 6);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 6, box.y + box.height - 6, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual(await page.evaluate(() => [rouletteWheelInstance.rotation, rouletteWheelInstance.isSpinning]), [0, false]);

    // Grabbed, turned, held still, let go: no spin, no announcement.
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    await page.mouse.move(cx, cy - 100);
    await page.mouse.down();
    await page.mouse.move(cx + 100, cy, { steps: 6 });
    await page.clock.runFor(300);
    await page.mouse.up();
    const after = await page.evaluate(() => [rouletteWheelInstance.rotation, rouletteWheelInstance.isSpinning]);
    assert.ok(Math.abs(after[0] - 90) < 0.5, `turned by hand to ${after[0]}°`);
    assert.equal(after[1], false);
    await page.clock.runFor(2000);
    assert.deepEqual(await pills(), []);
  });
});

test('with the sound switched off no audio context is ever made; with it on, one for the board', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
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
    await showWheel(page);
    await page.uncheck('#roulette-opt-sound');
    await page.click('#roulette-spin');
    await page.clock.runFor(9300);
    assert.equal(await page.locator('#roulette-result .draw-pill').count(), 1);
    assert.equal(await page.evaluate(() => window.__audioContexts), 0);

    await page.check('#roulette-opt-sound');
    await page.click('#roulette-spin');
    await page.clock.runFor(9300);
    assert.equal(await page.evaluate(() => window.__audioContexts), 1, 'ticks and fanfare share one context');
  });
});

test('confetti: a second shower replaces the first, and no layer is left after 4.8 s', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const layers = () => page.evaluate(() => [...document.querySelectorAll('#draw-view-roulette .celebrate-canvas')]
      .map((c) => ({ w: c.style.width, h: c.style.height, z: c.style.zIndex, events: c.style.pointerEvents })));
    await page.evaluate(() => celebrate(document.getElementById('draw-view-roulette')));
    await page.clock.runFor(200);
    await page.evaluate(() => { window.__firstLayer = document.querySelector('.celebrate-canvas'); });
    await page.evaluate(() => celebrate(document.getElementById('draw-view-roulette')));
    const now = await layers();
    assert.equal(now.length, 1);
    assert.equal(await page.evaluate(() => window.__firstLayer.isConnected), false);
    assert.equal(now[0].z, '50');
    assert.equal(now[0].events, 'none');
    await page.clock.runFor(4700);
    assert.equal((await layers()).length, 1, 'still falling at 4.7 s');
    await page.clock.runFor(150);
    assert.deepEqual(await layers(), []);

    // A winner announced while the dialog is closed: a 500 × 500 layer.
    await page.click('[data-close-modal="draw-modal"]');
    await page.evaluate(() => celebrate(document.getElementById('draw-view-roulette')));
    assert.deepEqual(await layers(), [{ w: '500px', h: '500px', z: '50', events: 'none' }]);
  });
});

test('labels: few names run along the circle at full size, thirty turn along the radius and stay readable', async () => {
  await useBoard(await openDrawBoard(['김민수', '이서연']), async ({ page }) => {
    await showWheel(page);
    const layout = () => page.evaluate(() => {
      const wheel = rouletteWheelInstance;
      const { size, rotation } = wheel.labelLayout(wheel.context);
      return { size: Math.round(size * 10) / 10, rotation, full: Math.round(wheel.getScaledNumber(22) * 10) / 10 };
    });
    const two = await layout();
    assert.deepEqual([two.size, two.rotation], [two.full, 90]);
    const thirty = Array.from({ length: 28 }, (_, i) => '학생' + String(i + 1).padStart(2, '0').replace(/\d/g, (d) => '영일이삼사오육칠팔구'[d]));
    await page.evaluate((names) => addDrawNames(names.join(',')), thirty);
    await page.clock.runFor(100);
    assert.equal(await page.evaluate(() => rouletteWheelInstance.items.length), 30);
    const crowded = await layout();
    assert.equal(crowded.rotation, 0);
    assert.ok(crowded.size >= 12, `labels of ${crowded.size} px`);
  });
});

// Records every label the wheel writes: its text, the way it runs (degrees
// clockwise from ordinary writing) and whether it went onto the wheel's
// canvas or onto the picture that turns while the wheel spins.
async function recordLabels(page) {
  await page.evaluate(() => {
    window.__labels = [];
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function recordLabel(text, x, y, ...rest) {
      const m = this.getTransform();
      const wheel = rouletteWheelInstance;
      window.__labels.push({ text, angle: (Math.atan2(m.b, m.a) * 180) / Math.PI, onWheel: !!wheel && this.canvas === wheel.canvas });
      return fillText.call(this, text, x, y, ...rest);
    };
  });
  return () => page.evaluate(() => window.__labels.splice(0));
}

const upright = (angle) => Math.cos((angle * Math.PI) / 180) > -1e-9;

test('labels of a class of thirty never read upside down, at rest, while turning, and as the wheel stops', async () => {
  await useBoard(await openDrawBoard(THIRTY, { viewport: CLASSROOM }), async ({ page }) => {
    await showWheel(page);
    const labels = await recordLabels(page);
    await page.evaluate(() => rouletteWheelInstance.requestFrame());
    await page.clock.runFor(50);
    const atRest = (await labels()).filter((label) => label.onWheel);
    assert.deepEqual(atRest.map((label) => label.text).sort(), THIRTY.slice().sort());
    for (const label of atRest) assert.ok(upright(label.angle), `${label.text} runs at ${label.angle}°`);

    await page.click('#roulette-spin');
    await page.clock.runFor(500);
    const end = await page.evaluate(() => rouletteWheelInstance.programmed.to);
    // The turning picture is drawn at rotation 0 and turned with the wheel:
    // its labels stand upright where the wheel will stop.
    const turning = new Map((await labels()).filter((label) => !label.onWheel).map((label) => [label.text, label.angle + end]));
    assert.equal(turning.size, 30);
    for (const [text, angle] of turning) assert.ok(upright(angle), `${text} will stop at ${angle}°`);
    await page.clock.runFor(9000);
    assert.equal(await page.evaluate(() => rouletteWheelInstance.isSpinning), false);
    const stopped = (await labels()).filter((label) => label.onWheel);
    assert.equal(stopped.length, 30);
    for (const label of stopped) {
      const difference = ((label.angle - turning.get(label.text)) % 360 + 540) % 360 - 180;
      assert.ok(Math.abs(difference) < 1e-6, `${label.text} turned over as the wheel stopped`);
    }
  });
});

test('the dialog opens with the focus in the name field: a teacher types the class in at once', async () => {
  const widgets = [{ id: 'drawtile', type: 'draw', x: 3, y: 2, w: 1, h: 1 }];
  await useBoard(await openDrawBoard([], { clock: false, widgets }), async ({ page }) => {
    await page.click('[data-icon-open][data-widget-id="drawtile"]');
    await waitFor(() => page.evaluate(() => document.getElementById('draw-modal').classList.contains('is-open')), 'the dialog to open');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'draw-name-input');
    // The marble race loads in its frame as the dialog opens; it must not
    // take the focus away.
    await waitFor(() => page.evaluate(() => {
      const frame = document.getElementById('marble-race-frame');
      const doc = frame.getAttribute('src') ? frame.contentDocument : null;
      return !!doc && doc.readyState === 'complete';
    }), 'the marble race to load', 30_000);
    await page.keyboard.type('김민수');
    await page.keyboard.press('Enter');
    assert.deepEqual(await chipNames(page), ['김민수']);
  });
});

test('a name longer than 15 characters is not added: the toast says so and the field keeps it to be shortened', async () => {
  await useBoard(await openDrawBoard(['김민수'], { clock: false }), async ({ page }) => {
    await page.evaluate(() => openDrawTool('roulette'));
    const input = page.locator('#draw-name-input');
    const toast = () => page.$eval('#app-toast', (el) => (el.classList.contains('is-visible') && !el.hidden ? el.textContent : ''));
    const cases = [
      // typed, then Enter                      chips after           left in the field     toast
      ['가나다라마바사아자차카타파하거너', ['김민수'], '가나다라마바사아자차카타파하거너', '이름은 15자까지만 넣을 수 있습니다'],
      ['이서연, 가나다라마바사아자차카타파하거너, 박지호', ['김민수', '이서연', '박지호'], '가나다라마바사아자차카타파하거너', '이름은 15자까지만 넣을 수 있습니다'],
      ['가나다라마바사아자차카타파하거', ['김민수', '이서연', '박지호', '가나다라마바사아자차카타파하거'], '', ''],
    ];
    for (const [typed, chips, field, message] of cases) {
      await page.evaluate(() => {
        const el = document.getElementById('app-toast');
        el.classList.remove('is-visible');
        el.textContent = '';
      });
      await input.fill(typed);
      await input.press('Enter');
      assert.deepEqual(await chipNames(page), chips, `chips after “${typed}”`);
      assert.equal(await input.inputValue(), field, `field after “${typed}”`);
      assert.equal(await toast(), message, `toast after “${typed}”`);
    }
  });
});

test('the bin empties the list at one click; "되돌리기" in the toast brings it back whole and saved, for 10 s', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page, host }) => {
    await page.evaluate(() => openDrawTool('roulette'));
    await page.clock.runFor(100);
    const undo = '#app-toast .app-toast-action';
    const toastShown = () => page.$eval('#app-toast', (el) => el.classList.contains('is-visible') && !el.hidden);

    // By the keyboard: the bin, then Tab reaches the toast's button.
    await page.focus('#draw-name-clear');
    await page.keyboard.press('Enter');
    assert.deepEqual(await chipNames(page), []);
    await waitFor(() => storedNames(host).length === 0, 'the empty list to be saved');
    assert.equal(await page.textContent('#app-toast'), '이름을 모두 지웠습니다되돌리기');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '되돌리기');
    await page.keyboard.press('Enter');
    assert.deepEqual(await chipNames(page), EIGHT);
    assert.equal(await page.textContent('#draw-chips-count'), '8명');
    await waitFor(() => storedNames(host).length === 8, 'the list to be saved again');
    assert.deepEqual(storedNames(host), EIGHT);
    assert.equal(await page.locator(undo).count(), 0, 'one undo only');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'draw-name-clear', 'the focus back on the bin');
    assert.deepEqual(await page.evaluate(() => rouletteWheelInstance.names), EIGHT, 'the wheel shows the list again');

    // By the mouse, with a name typed in the meantime: it stays, after the list.
    await page.click('#draw-name-clear');
    await page.fill('#draw-name-input', '새친구');
    await page.press('#draw-name-input', 'Enter');
    assert.deepEqual(await chipNames(page), ['새친구']);
    await page.click(undo);
    assert.deepEqual(await chipNames(page), [...EIGHT, '새친구']);
    await waitFor(() => storedNames(host).length === 9, 'the list to be saved');

    // After 10 s the offer is gone, and the list stays empty.
    await page.click('#draw-name-clear');
    await page.clock.runFor(9900);
    assert.equal(await page.locator(undo).count(), 1, 'still offered at 9.9 s');
    await page.clock.runFor(200);
    assert.equal(await page.locator(undo).count(), 0, 'no undo after 10 s');
    await page.clock.runFor(300);
    assert.equal(await toastShown(), false);
    assert.deepEqual(await chipNames(page), []);
    await page.focus('#draw-name-clear');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('#app-toast')), false, 'Tab goes to no old button');
    assert.deepEqual(storedNames(host), []);
  });
});

test('a class of thirty: "모두 보기" shows every chip, each one there to see and to delete', async () => {
  await useBoard(await openDrawBoard(THIRTY, { viewport: CLASSROOM }), async ({ page }) => {
    await showWheel(page);
    // Which chips lie wholly inside the strip's visible box and the window.
    const shownChips = () => page.evaluate(() => {
      const strip = document.getElementById('draw-chips').getBoundingClientRect();
      return [...document.querySelectorAll('#draw-chips .draw-chip')].filter((chip) => {
        const box = chip.getBoundingClientRect();
        return box.left >= strip.left - 0.5 && box.right <= strip.right + 0.5 && box.top >= strip.top - 0.5 &&
          box.bottom <= strip.bottom + 0.5 && box.bottom <= innerHeight && box.right <= innerWidth;
      }).map((chip) => chip.querySelector('.draw-chip-name').textContent);
    });
    const few = await shownChips();
    assert.ok(few.length < 10, `the one-line strip shows ${few.length} chips`);
    assert.equal(await page.isVisible('#draw-chips-more'), true);
    await page.click('#draw-chips-more');
    assert.deepEqual(await shownChips(), THIRTY);
    assert.equal(await page.getAttribute('#draw-chips-more', 'aria-expanded'), 'true');
    assert.equal(await page.textContent('#draw-chips-more'), '접기');
    // The last chip's ✕ takes a real click (nothing lies over it).
    await page.click('#draw-chips [data-chip-del="29"]');
    assert.deepEqual(await chipNames(page), THIRTY.slice(0, 29));
    assert.deepEqual(await shownChips(), THIRTY.slice(0, 29), 'still open after a deletion');
    // A press elsewhere closes the panel; the wheel is all there again.
    await page.mouse.click(200, 700);
    assert.equal(await page.getAttribute('#draw-chips-more', 'aria-expanded'), 'false');
    assert.ok((await shownChips()).length < 10);
    // By the keyboard: the button is a control of the dialog.
    await page.focus('#draw-chips-more');
    await page.keyboard.press('Enter');
    assert.equal((await shownChips()).length, 29);

    // A short list has no such button.
    await page.evaluate(() => { for (let i = 0; i < 26; i += 1) removeDrawName(0); });
    await page.mouse.click(200, 700);
    assert.equal(await page.isVisible('#draw-chips-more'), false);
    assert.equal((await shownChips()).length, 3);
  });
});

// Where the button spin under way will stop: the name on the slice that its
// end rotation puts under the pointer.
const comingWinner = (page) => page.evaluate(async () => {
  const wheelModule = await import('/js/tools/wheel.js');
  const wheel = rouletteWheelInstance;
  return wheel.names[wheelModule.indexAtPointer(wheel.getItemAngles(wheel.programmed.to), 0)];
});

const wheelNames = (page) => page.evaluate(() => rouletteWheelInstance.names);

test('a name deleted while the wheel spins is gone from the wheel before a throw can draw it', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const pills = await countPills(page);
    await page.click('#roulette-spin');
    await page.clock.runFor(1000);
    const winner = await comingWinner(page);
    const deleted = EIGHT.find((name) => name !== winner);
    await page.click(`#draw-chips [data-chip-del="${EIGHT.indexOf(deleted)}"]`);
    const left = EIGHT.filter((name) => name !== deleted);
    assert.deepEqual(await chipNames(page), left);
    await page.clock.runFor(8300);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner], 'the spin goes on to its winner, still on the list');

    // The hand takes the wheel: from then on it holds the list's names.
    await dragArc(page, { from: 10, to: 90, steps: 8 });
    assert.deepEqual(await wheelNames(page), left, 'the thrown wheel shows the list');
    assert.equal(await page.evaluate(() => rouletteWheelInstance.items.length), 7);
    await page.clock.runFor(11_000);
    const second = await nameUnderPointer(page);
    assert.ok(left.includes(second), `${second} drawn`);
    assert.deepEqual(await pills(), ['🎉 당첨 ' + winner, '🎉 당첨 ' + second]);

    // The same for the spin button: a spin starts on the list as it is.
    await page.click('#roulette-spin');
    await page.clock.runFor(1000);
    const third = await comingWinner(page);
    await page.click(`#draw-chips [data-chip-del="${left.indexOf(left.find((name) => name !== third))}"]`);
    await page.clock.runFor(8300);
    const now = await chipNames(page);
    await page.click('#roulette-spin');
    assert.deepEqual(await wheelNames(page), now);
  });
});

// The page's own record of what the wheel's sounds and confetti did.
async function countCelebrations(page) {
  await page.evaluate(() => {
    window.__fanfares = 0;
    const fanfare = playWinFanfare;
    window.playWinFanfare = (...args) => {
      window.__fanfares += 1;
      return fanfare(...args);
    };
  });
  return () => page.evaluate(() => ({
    fanfares: window.__fanfares,
    confetti: document.querySelectorAll('#draw-view-roulette .celebrate-canvas').length,
  }));
}

test('emptied, or the coming winner deleted, during a spin: the wheel stops where it is, with no winner and no fanfare', async () => {
  const CASES = [
    // how the spin starts, what the teacher does meanwhile, the toast, the list after
    { spin: 'button', change: 'bin', toast: '이름을 모두 지웠습니다. 돌던 룰렛은 당첨 없이 멈췄습니다되돌리기', left: [] },
    { spin: 'button', change: 'winner', toast: '명단이 바뀌어 룰렛이 당첨 없이 멈췄습니다', left: null },
    { spin: 'throw', change: 'bin', toast: '이름을 모두 지웠습니다. 돌던 룰렛은 당첨 없이 멈췄습니다되돌리기', left: [] },
    { spin: 'button', change: 'bin on the ladder', toast: '이름을 모두 지웠습니다. 돌던 룰렛은 당첨 없이 멈췄습니다되돌리기', left: [] },
  ];
  for (const { spin, change, toast, left } of CASES) {
    const what = `${spin}, then ${change}`;
    await useBoard(await openDrawBoard(EIGHT), async ({ page, host }) => {
      await showWheel(page);
      const pills = await countPills(page);
      const celebrations = await countCelebrations(page);
      if (spin === 'button') await page.click('#roulette-spin');
      else await dragArc(page, { from: 10, to: 90, steps: 8 });
      await page.clock.runFor(1500);
      let expected = left;
      if (change === 'winner') {
        const winner = await comingWinner(page);
        expected = EIGHT.filter((name) => name !== winner);
        await page.click(`#draw-chips [data-chip-del="${EIGHT.indexOf(winner)}"]`);
      } else {
        if (change === 'bin on the ladder') await page.click('[data-draw-tab="ladder"]');
        await page.click('#draw-name-clear');
      }
      assert.equal(await page.textContent('#app-toast'), toast, what);
      const stopped = await page.evaluate(() => ({ rotation: rouletteWheelInstance.rotation, spinning: rouletteWheelInstance.isSpinning, busy: drawBusy }));
      assert.deepEqual([stopped.spinning, stopped.busy], [false, false], `${what}: the wheel stopped at once`);
      // Where it stopped; the one grey slice of an empty list stands as at the start.
      if (expected.length > 0) assert.ok(stopped.rotation > 10, `${what}: stopped where it was, at ${stopped.rotation}°`);
      else assert.equal(stopped.rotation, 0, `${what}: the empty wheel`);
      assert.deepEqual(await wheelNames(page), expected, `${what}: the wheel shows the list`);
      await page.clock.runFor(12_000);
      assert.deepEqual(await pills(), [], `${what}: no winner`);
      assert.deepEqual(await celebrations(), { fanfares: 0, confetti: 0 }, `${what}: no fanfare`);
      assert.equal(await page.evaluate(() => rouletteWheelInstance.rotation), stopped.rotation, `${what}: it stays still`);
      await waitFor(() => JSON.stringify(storedNames(host)) === JSON.stringify(expected), 'the list to be saved');
    });
  }
});

test('a throw whose name is deleted before the wheel stops announces nothing; one still on the list is announced', async () => {
  await useBoard(await openDrawBoard(EIGHT), async ({ page }) => {
    await showWheel(page);
    const pills = await countPills(page);
    await dragArc(page, { from: 10, to: 90, steps: 8 });
    await page.clock.runFor(500);
    // Every name but two leaves while the wheel turns: where it stops is
    // not known before it stops.
    for (let i = 0; i < 6; i += 1) await page.click('#draw-chips [data-chip-del="1"]');
    const kept = [EIGHT[0], EIGHT[7]];
    assert.deepEqual(await chipNames(page), kept);
    await page.clock.runFor(11_000);
    assert.equal(await page.evaluate(() => rouletteWheelInstance.isSpinning), false);
    const shown = await pills();
    if (shown.length === 1) {
      assert.ok(kept.includes(shown[0].replace('🎉 당첨 ', '')), `announced ${shown[0]}`);
    } else {
      assert.deepEqual(shown, []);
      assert.equal(await page.textContent('#app-toast'), '명단이 바뀌어 룰렛이 당첨 없이 멈췄습니다');
      assert.deepEqual(await wheelNames(page), kept, 'the wheel takes the list where it stopped');
    }
  });
});

test('names of invisible characters are not added, and typed or pasted names lose them: no blank chip, no blank winner', async () => {
  await useBoard(await openDrawBoard([]), async ({ page, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await showWheel(page);
    const input = page.locator('#draw-name-input');
    const cases = [
      // typed, then Enter; or pasted             chips after
      ['type', '\u200b', []],
      ['type', '\u3164', []],
      ['type', '김\u200b민수\u200d', ['김민수']],
      ['type', '\u202e\u0007', ['김민수']],
      ['paste', '\u200b, 이\u200c서연\n\u3164\t\u2060', ['김민수', '이서연']],
      ['paste', '1. \ufeff박지호 / \u00ad', ['김민수', '이서연', '박지호']],
    ];
    for (const [how, text, chips] of cases) {
      if (how === 'type') {
        await input.fill(text);
        await input.press('Enter');
      } else {
        await page.evaluate((t) => navigator.clipboard.writeText(t), text);
        await input.focus();
        await page.keyboard.press('Control+V');
        await page.clock.runFor(20);
      }
      assert.deepEqual(await chipNames(page), chips, `${how} ${JSON.stringify(text)}`);
      assert.equal(await page.textContent('#draw-chips-count'), chips.length + '명');
    }
    const pills = await countPills(page);
    await page.click('#roulette-spin');
    await page.clock.runFor(9300);
    const [pill] = await pills();
    assert.ok(['김민수', '이서연', '박지호'].some((name) => pill === '🎉 당첨 ' + name), `announced “${pill}”`);
  });
});

// The list of a board that stores (or a backup file that holds) names that
// typing would never make.
const UNRULY = ['김민수,이서연', '가'.repeat(10_000), '\u200b', '박\u0000지호\u200b', '\u3164', '최수아', '1모둠', '  '];
const RULED = ['김민수', '이서연', '가'.repeat(15), '박지호', '최수아', '1모둠'];

test('names loaded from the stores or imported from a file follow the typing rules: every view shows them whole', async () => {
  for (const how of ['load', 'import']) {
    const names = how === 'load' ? UNRULY : ['김민수'];
    await useBoard(await openDrawBoard(names, { clock: false }), async ({ page, host }) => {
      if (how === 'import') {
        const file = JSON.stringify({ theme: 'cork', widgets: [], draw: { names: UNRULY } });
        await page.setInputFiles('#import-file', { name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(file) });
        await waitFor(() => page.evaluate(() => document.getElementById('app-toast').textContent === '설정을 성공적으로 불러왔습니다'), 'the import');
        await waitFor(() => host.file && storedNames(host).length === RULED.length, 'the imported list saved');
        assert.deepEqual(storedNames(host), RULED, 'the stored list');
      }
      assert.deepEqual(await page.evaluate(() => drawNames()), RULED, how);
      await page.evaluate(() => openDrawTool('roulette'));
      assert.deepEqual(await chipNames(page), RULED);
      assert.equal(await page.textContent('#draw-chips-count'), RULED.length + '명');
      // The race gets one marble a name, and the wheel one slice.
      assert.equal(await page.evaluate(() => marbleHandOffText()), RULED.join(','));
      await page.waitForSelector('#roulette-wheel-box canvas');
      assert.deepEqual(await wheelNames(page), RULED);
      // Loading the document on screen again changes nothing.
      assert.deepEqual(await page.evaluate(() => normalizeState(JSON.parse(JSON.stringify(state))).draw.names), RULED);
      // The ladder's name buttons stay within the ladder.
      await page.click('[data-draw-tab="ladder"]');
      await page.waitForSelector('#ladder-container .ladder-node-name');
      const overflow = await page.evaluate(() => {
        const box = document.getElementById('draw-view-ladder').getBoundingClientRect();
        return [...document.querySelectorAll('#ladder-container .ladder-node-name')]
          .filter((el) => { const r = el.getBoundingClientRect(); return r.right > box.right + 1 || r.left < box.left - 1; }).length;
      });
      assert.equal(overflow, 0, 'no name reaches out of the ladder');
    });
  }
});
