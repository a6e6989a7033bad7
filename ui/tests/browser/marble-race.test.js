// The marble race game in Chromium, under the content policy the host sends:
// the hand-off fields the draw dialog fills, races run to their end, replays
// from a race's seed, and nothing asked of another origin. The odds and the
// courses' ends are arithmetic, tested under Node (marble-race-odds).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openDocument, waitFor } = require('./harness');

const GAME = '/tools/marble-race/index.html';
// The policy the host sends with every document, read from the host's source.
const POLICY = (() => {
  const header = fs.readFileSync(path.resolve(__dirname, '../../../host/src/grant/content_policy.h'), 'utf8');
  const body = header.slice(header.indexOf('kBoardContentPolicy'), header.indexOf('}  // namespace'))
    .split('\n').filter((line) => !line.trim().startsWith('//')).join('\n');
  return [...body.matchAll(/"([^"]*)"/g)].map((match) => match[1]).join('');
})();

async function openGame(query = '') {
  const game = await openDocument(GAME + query, {
    beforeLoad: async (page) => {
      await page.route((url) => url.pathname.startsWith('/tools/marble-race/') && url.pathname.endsWith('.html'), async (route) => {
        const response = await route.fetch();
        await route.fulfill({ response, headers: { ...response.headers(), 'content-security-policy': POLICY } });
      });
      await page.addInitScript(() => {
        window.__violations = [];
        document.addEventListener('securitypolicyviolation', (event) => window.__violations.push(event.violatedDirective + ' ' + event.blockedURI));
      });
    },
  });
  await game.page.waitForFunction(() => window.roulette && window.roulette.isReady && document.querySelectorAll('#sltMap option').length > 0);
  return game;
}

async function useGame(query, body) {
  const game = await openGame(query);
  try {
    await body(game.page, game);
    assert.deepEqual(game.pageErrors, [], 'the page threw');
    assert.deepEqual(await game.page.evaluate(() => window.__violations), [], 'the content policy refused something');
    assert.deepEqual(game.outside, [], 'a request left the origin');
  } finally {
    await game.close();
  }
}

// What the board's side does with its name list: the text into `in_names`,
// an "input" event, then a click on `btnShuffle`.
function handOff(page, names) {
  return page.evaluate((text) => {
    const field = document.getElementById('in_names');
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    document.getElementById('btnShuffle').click();
  }, names.join(','));
}

// Steps the race (faster than its animation frames would) until its winner.
function raceToWinner(page) {
  return page.evaluate(() => {
    const game = window.roulette;
    for (let guard = 0; !game.result && guard < 2000; guard += 1) game.stepFrames(30);
    const race = game.race;
    return { ...game.result, positions: race.marbles.map((m) => [m.body.getPosition().x, m.body.getPosition().y]) };
  });
}

const barHidden = (page) => page.evaluate(() => document.getElementById('settings').classList.contains('hide'));

test('a race of three names raises one goal for one of them, and 시작 waits for the next hand-off', async () => {
  await useGame('', async (page) => {
    await page.evaluate(() => {
      window.__goals = [];
      window.roulette.addEventListener('goal', (event) => window.__goals.push(event.detail.winner));
    });
    await handOff(page, ['민수', '지영', '서준']);
    assert.equal(await page.evaluate(() => window.roulette.race.marbles.length), 3);
    await page.click('#btnStart');
    assert.equal(await barHidden(page), true, 'the control bar gives way to the race');
    const result = await raceToWinner(page);
    await page.evaluate(() => window.roulette.stepFrames(400));
    const goals = await page.evaluate(() => window.__goals);
    assert.equal(goals.length, 1);
    assert.ok(['민수', '지영', '서준'].includes(goals[0]));
    assert.equal(result.names[result.winner], goals[0]);
    assert.equal(await page.textContent('#winner-name'), goals[0]);
    assert.equal(await page.isVisible('#race-winner'), true);
    await waitFor(async () => !(await barHidden(page)), 'the control bar to come back', 20000);

    // Finished: 시작 does nothing until the board hands the names over again.
    await page.click('#btnStart');
    assert.equal(await barHidden(page), false);
    assert.equal(await page.evaluate(() => window.roulette.phase), 'over');
    await handOff(page, ['민수', '지영', '서준']);
    await page.click('#btnStart');
    assert.equal(await page.evaluate(() => window.roulette.phase), 'racing');
    assert.equal(await barHidden(page), true);
  });
});

test('시작 with no names does nothing', async () => {
  await useGame('', async (page) => {
    await handOff(page, []);
    await page.click('#btnStart');
    assert.equal(await barHidden(page), false);
    assert.equal(await page.evaluate(() => window.roulette.stepFrames(100)), 0);
    assert.equal(await page.evaluate(() => window.roulette.phase), 'waiting');
    assert.equal(await page.isVisible('#race-winner'), false);
  });
});

test('entries in the name notation become marbles', async () => {
  const cases = [
    { names: ['이름*3'], marbles: ['이름', '이름', '이름'] },
    { names: ['철수/2', '영희'], marbles: ['철수', '영희'] },
    { names: ['가*2/5', ' 나 '], marbles: ['가', '가', '나'] },
  ];
  await useGame('', async (page) => {
    for (const { names, marbles } of cases) {
      await handOff(page, names);
      const got = await page.evaluate(() => window.roulette.race.marbles.map((m) => m.name));
      assert.deepEqual(got, marbles, names.join(','));
    }
    await page.click('#btnStart');
    const result = await raceToWinner(page);
    assert.ok(['가', '나'].includes(result.names[result.winner]));
  });
});

test('names come from the address, else from the last names taken', async () => {
  await useGame('?names=' + encodeURIComponent('하나,둘'), async (page, game) => {
    assert.deepEqual(await page.evaluate(() => window.roulette.names), ['하나', '둘']);
    assert.equal(await page.evaluate(() => localStorage.getItem('mbr_names')), '하나,둘');
    await page.goto(game.origin + GAME);
    await page.waitForFunction(() => window.roulette && window.roulette.names.length > 0);
    assert.deepEqual(await page.evaluate(() => window.roulette.names), ['하나', '둘']);
  });
});

// The seed is shown only in a replay, where it tells which race is shown
// again; nobody else has a use for it.
const seedLabel = (page) => page.evaluate(() => {
  const label = document.getElementById('race-seed');
  return label.hidden || getComputedStyle(label).display === 'none' ? null : label.textContent;
});

test('a race replayed from its seed is the same race, frame for frame, and only the replay shows the seed', async () => {
  await useGame('', async (page) => {
    await handOff(page, ['가', '나', '다', '라', '마', '바', '사*2']);
    assert.equal(await seedLabel(page), null, 'no seed before the race');
    await page.click('#btnStart');
    const seed = await page.evaluate(() => window.roulette.seed);
    assert.equal(await seedLabel(page), null, 'no seed during the race');
    const first = await raceToWinner(page);
    assert.equal(first.seed, seed);
    assert.equal(await seedLabel(page), null, 'no seed with the winner');
    await page.click('#btnReplay');
    assert.equal(await page.evaluate(() => window.roulette.result), null, 'the replay runs anew');
    assert.equal(await seedLabel(page), `↺ 다시 보기 · 시드 ${seed}`);
    const again = await raceToWinner(page);
    assert.equal(again.seed, seed);
    assert.equal(again.frames, first.frames);
    assert.deepEqual(again.standing, first.standing);
    assert.deepEqual(again.positions, first.positions);
    assert.equal(again.names[again.winner], first.names[first.winner]);
    assert.equal(await seedLabel(page), `↺ 다시 보기 · 시드 ${seed}`, 'the replay keeps its seed in view to the end');

    // The next race is no replay: the seed goes.
    await handOff(page, ['가', '나']);
    assert.equal(await seedLabel(page), null);
  });
});

test('the game loads, races and finishes without asking anything of another origin', async () => {
  await useGame('?names=' + encodeURIComponent('민수,지영'), async (page) => {
    await page.evaluate(() => document.fonts.ready);
    await page.click('#btnStart');
    // A few frames of the game's own clock, then the rest stepped.
    const frame = await page.evaluate(() => new Promise((resolve) => {
      let frames = 0;
      const next = () => (++frames < 10 ? requestAnimationFrame(next) : resolve(window.roulette.race.frame));
      requestAnimationFrame(next);
    }));
    assert.ok(frame > 0, 'animation frames step the race');
    await raceToWinner(page);
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname));
    assert.ok(loaded.includes('/tools/marble-race/planck.min.js'));
    assert.ok(loaded.includes('/fonts/PretendardVariable.woff2'));
  });
});
