// The marble race view of the draw dialog in Chromium: the name list typed
// in the dialog reaches the game in its frame, follows every change, and is
// never handed over while a race runs, but as soon as it has finished; who
// starts where is drawn only at 시작; marbles wear their chips' colours; and
// the game's 시작 bar is in view on a small screen.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, useBoard, waitFor } = require('./harness');

async function openRaceBoard(names) {
  return openBoard({ host: new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets: [], draw: { names } }) }) });
}

// The game's frame, or null until it has been loaded.
const loadedGameFrame = (page) => page.frame({ url: /\/tools\/marble-race\/index\.html/ });

function gameFrame(page) {
  const frame = loadedGameFrame(page);
  assert.ok(frame, 'the race frame is in the dialog');
  return frame;
}

// What the game holds: the text of its name field, its marbles' names, and
// whether it is racing; nothing while the game is still on its way (it is
// loaded the first time the race view is on show).
const game = async (page) => {
  const frame = loadedGameFrame(page);
  if (!frame) return {};
  return frame.evaluate(() => ({
    field: document.getElementById('in_names') ? document.getElementById('in_names').value : undefined,
    marbles: window.roulette ? window.roulette.names.slice() : [],
    phase: window.roulette ? window.roulette.phase : '',
  })).catch(() => ({}));
};

async function typeNames(page, text) {
  await page.fill('#draw-name-input', text);
  await page.press('#draw-name-input', 'Enter');
}

const sameMembers = (a, b) => assert.deepEqual(a.slice().sort(), b.slice().sort());

test('names typed in the dialog reach the race; 시작 races one marble per name, 이름*3 three', async () => {
  await useBoard(await openRaceBoard([]), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    await typeNames(page, '민수, 지영, 서준*3');
    await waitFor(async () => (await game(page)).field === '민수,지영,서준*3', 'the names in the game');
    sameMembers((await game(page)).marbles, ['민수', '지영', '서준', '서준', '서준']);

    // 시작 on the game's own control bar, as a teacher presses it.
    await gameFrame(page).click('#btnStart');
    const racing = await game(page);
    assert.equal(racing.phase, 'racing');
    assert.equal(await gameFrame(page).evaluate(() => window.roulette.race.marbles.length), 5);
  });
});

test('a list handed at opening follows every change: on the race view at once, on showing it again', async () => {
  await useBoard(await openRaceBoard(['김민수', '이서연']), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    await waitFor(async () => (await game(page)).field === '김민수,이서연', 'the stored list in the game');
    await typeNames(page, '박지호');
    await waitFor(async () => (await game(page)).field === '김민수,이서연,박지호', 'the added name');
    sameMembers((await game(page)).marbles, ['김민수', '이서연', '박지호']);

    // Changed on the ladder, then the race shown again.
    await page.click('[data-draw-tab="ladder"]');
    await page.click('#draw-chips [data-chip-del="0"]');
    assert.equal((await game(page)).field, '김민수,이서연,박지호', 'not while another view is on show');
    await page.click('[data-draw-tab="marble"]');
    await waitFor(async () => (await game(page)).field === '이서연,박지호', 'the list on showing the race');

    // Closed and reopened after a race: the next race is armed again.
    await gameFrame(page).click('#btnStart');
    await gameFrame(page).evaluate(() => { while (!window.roulette.result) window.roulette.stepFrames(30); });
    await page.click('[data-close-modal="draw-modal"]');
    await waitFor(() => gameFrame(page).evaluate(() => !document.getElementById('settings').classList.contains('hide')), 'the bar back');
    await page.evaluate(() => openDrawTool());
    await waitFor(() => gameFrame(page).evaluate(() => window.roulette.armed), 'the next race armed');
  });
});

test('no hand-off lands during a race; the list goes over once the race has finished', async () => {
  await useBoard(await openRaceBoard(['민수', '지영', '서준']), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    await waitFor(async () => (await game(page)).field === '민수,지영,서준', 'the list in the game');
    await gameFrame(page).click('#btnStart');
    const before = await game(page);
    assert.equal(before.phase, 'racing');

    // The hand-offs tried while the race runs are counted (and still made).
    await page.evaluate(() => {
      window.__handOffs = 0;
      const handOff = syncMarbleRouletteIframe;
      window.syncMarbleRouletteIframe = () => {
        window.__handOffs += 1;
        handOff();
      };
    });
    await typeNames(page, '하늘');
    await page.click('[data-draw-tab="ladder"]');
    await page.click('[data-draw-tab="marble"]');
    // The one of the list change, the one of the view shown again, and a
    // retry of its own.
    await waitFor(() => page.evaluate(() => window.__handOffs >= 3), 'the hand-offs to be tried');
    const during = await game(page);
    assert.equal(during.field, '민수,지영,서준', 'the field is untouched');
    assert.deepEqual(during.marbles, before.marbles, 'the marbles are the race’s');
    assert.equal(during.phase, 'racing');

    await gameFrame(page).evaluate(() => { while (!window.roulette.result) window.roulette.stepFrames(30); });
    await waitFor(async () => (await game(page)).field === '민수,지영,서준,하늘', 'the list after the race', 15000);
    const after = await game(page);
    sameMembers(after.marbles, ['민수', '지영', '서준', '하늘']);
    assert.equal(await gameFrame(page).evaluate(() => window.roulette.armed), true, 'the next race is armed');
  });
});

// Every call of the game's cryptographic generator, with what it gave.
function spyOnGameDraws(page) {
  return gameFrame(page).evaluate(() => {
    const original = crypto.getRandomValues.bind(crypto);
    window.__draws = [];
    crypto.getRandomValues = (array) => {
      const result = original(array);
      window.__draws.push(Array.from(result));
      return result;
    };
  });
}

const slotsInGame = (page) => gameFrame(page).evaluate(() => window.roulette.race.marbles.map((m) => m.slot));

test('who stands in which start slot is drawn when 시작 is pressed, from the cryptographic generator, and not before', async () => {
  const names = ['민수', '지영', '서준', '하늘', '다은', '우진'];
  await useBoard(await openRaceBoard(names), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    await waitFor(async () => (await game(page)).field === names.join(','), 'the list in the game');
    await spyOnGameDraws(page);

    // Armed again and again (a changed list, the dialog reopened): the
    // marbles stand in list order every time and nothing has been drawn.
    await typeNames(page, '채원');
    await waitFor(async () => (await game(page)).marbles.length === 7, 'the added name');
    await page.click('[data-close-modal="draw-modal"]');
    await page.evaluate(() => openDrawTool());
    await waitFor(() => gameFrame(page).evaluate(() => window.roulette.armed), 'the race armed');
    assert.deepEqual(await slotsInGame(page), [0, 1, 2, 3, 4, 5, 6]);
    assert.deepEqual(await gameFrame(page).evaluate(() => window.__draws), [], 'no draw before 시작');

    await gameFrame(page).click('#btnStart');
    const { draws, seed, expected } = await gameFrame(page).evaluate(async () => {
      const { drawnSlots } = await import('/tools/marble-race/simulation.js');
      return { draws: window.__draws, seed: window.roulette.seed, expected: drawnSlots(window.roulette.seed, 7) };
    });
    assert.equal(draws.length, 1, 'one draw at 시작');
    assert.equal(seed, draws[0][0], 'the race\'s seed is that draw');
    assert.deepEqual(await slotsInGame(page), expected, 'the slots are the seed\'s');
  });
});

test('each marble has the colour of its name\'s chip, an entry of several marbles too', async () => {
  const names = ['민수', '지영', '서준*2', '민수'];
  await useBoard(await openRaceBoard(names), async ({ page }) => {
    await page.evaluate(() => openDrawTool());
    await waitFor(async () => (await game(page)).field === names.join(','), 'the list in the game');
    const chips = await page.$$eval('#draw-chips .draw-chip-dot', (dots) => dots.map((dot) => getComputedStyle(dot).backgroundColor));
    assert.equal(chips.length, 4);
    assert.equal(new Set(chips).size, 4, 'four colours, the two 민수 included');
    const marbles = await gameFrame(page).evaluate(() => {
      const game = window.roulette;
      // The colours as the page resolves them, to compare with the chips'.
      const probe = document.createElement('i');
      document.body.append(probe);
      const resolved = game.race.marbles.map((m) => {
        probe.style.color = game.colorOf(m.index);
        return getComputedStyle(probe).color;
      });
      probe.remove();
      return resolved;
    });
    assert.deepEqual(marbles, [chips[0], chips[1], chips[2], chips[2], chips[3]]);

    // The winner's name glows in its marble's colour.
    await gameFrame(page).click('#btnStart');
    const winner = await gameFrame(page).evaluate(() => {
      const game = window.roulette;
      while (!game.result) game.stepFrames(30);
      const probe = document.createElement('i');
      document.body.append(probe);
      probe.style.color = getComputedStyle(document.getElementById('winner-name')).getPropertyValue('--marble').trim();
      const glow = getComputedStyle(probe).color;
      probe.remove();
      return { marble: game.result.winner, glow };
    });
    assert.equal(winner.glow, marbles[winner.marble]);
  });
});

test('the game\'s 시작 bar stays inside the window down to 1024 × 600', async () => {
  for (const viewport of [{ width: 1024, height: 600 }, { width: 1366, height: 768 }, { width: 1920, height: 1080 }]) {
    const board = await openBoard({
      host: new FakeHost({ file: JSON.stringify({ theme: 'cork', widgets: [], draw: { names: ['민수', '지영'] } }) }),
      viewport,
    });
    await useBoard(board, async ({ page }) => {
      await page.evaluate(() => openDrawTool());
      await waitFor(async () => (await game(page)).field === '민수,지영', 'the list in the game');
      const bar = await gameFrame(page).$eval('#btnStart', (el) => {
        const r = el.getBoundingClientRect();
        const x = (r.left + r.right) / 2;
        const y = (r.top + r.bottom) / 2;
        const hit = document.elementFromPoint(x, y);
        return { x, y, hit: !!hit && !!hit.closest('#btnStart') };
      });
      // The button's middle, as the board's window shows it, is the game's
      // frame and, in the frame, the button: in view, not clipped, not
      // scrolled away.
      const shown = await page.$eval('#marble-race-frame', (el, at) => {
        const r = el.getBoundingClientRect();
        const x = r.left + at.x;
        const y = r.top + at.y;
        return { x, y, hit: document.elementFromPoint(x, y) === el, scrolled: el.closest('.draw-body').scrollTop };
      }, bar);
      const where = `${viewport.width} × ${viewport.height}`;
      assert.equal(shown.scrolled, 0, `${where}: the dialog does not scroll`);
      assert.ok(bar.hit, `${where}: the bar is inside the game's frame`);
      assert.ok(shown.hit && shown.y + 17 <= viewport.height, `${where}: 시작 shown at ${Math.round(shown.x)}, ${Math.round(shown.y)}`);
    });
  }
});
