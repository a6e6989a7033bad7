// The marble race view of the draw dialog in Chromium: the name list typed
// in the dialog reaches the game in its frame, follows every change, and is
// never handed over while a race runs, but as soon as it has finished.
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
