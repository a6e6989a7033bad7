// The board saving a document of a few megabytes as fast as it can, and the
// real host killed (SIGKILL: a crash, the task manager) at a random instant,
// 300 times. After every kill settings.json is whole, parses, is private, and
// is never older than before the start; the next start loads exactly that
// file, never a temporary file the kill left behind.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { Probe, makeHome, waitFor, within } = require('../../../test-support/host-probe');
const { boardGlobalsInstaller } = require('../../../test-support/board-globals');

const KILLS = 300;
// Several boards, each in a home of its own, each killed a share of the
// times: most of a round is the start of the web view, which leaves the disk
// idle, so the homes storm at once.
const HOMES = 4;
// The homes can be split between runs of this file (DASOMPAN_STORM_SHARD,
// "2/4": the second of four runs, each with the homes whose number is its
// own in turn), so that the test runner spreads them like other files.
const SHARD = (() => {
  const text = process.env.DASOMPAN_STORM_SHARD || '1/1';
  const match = /^(\d+)\/(\d+)$/.exec(text);
  const [index, count] = match ? [Number(match[1]), Number(match[2])] : [0, 0];
  if (!(count >= 1 && HOMES % count === 0 && index >= 1 && index <= count)) {
    throw new Error(`DASOMPAN_STORM_SHARD=${text}: give k/n, with n a divisor of ${HOMES} and 1 <= k <= n`);
  }
  return { index, count };
})();
// The teacher's own lunch photo makes the document this big, in bytes, as
// photos make a real board megabytes long; it is drawn only in the symbol
// picker, so a start does not spend its time on it. The banner carries the
// save's number.
const PHOTO_BYTES = 2000000;
// The kill comes when a save of the round starts writing its temporary file,
// up to this much later: writing and flushing the document takes about as
// long, so some kills cut a write short and some come just after one.
const KILL_WITHIN_MS = 20;

const BANNER = /^storm (\d+) (\d+)$/;
const TEMPORARY = /^\.settings\.json\.[A-Za-z0-9]{6}$/;

const PHOTO = 'data:image/jpeg;base64,' + 'A'.repeat(PHOTO_BYTES);
const SEED = {
  widgets: [{ id: 'text1', type: 'text', x: 10, y: 0, w: 2, h: 1, text: 'storm 0 0', color: '#ffffff' }],
  customMealSymbols: [{ label: '우리 반 급식', url: PHOTO }],
};

// Boards in different homes must not find each other: without a session bus
// each is unique by the lock in its own runtime folder.
function startBoard(home) {
  return new Probe(home, { DBUS_SESSION_BUS_ADDRESS: 'unix:path=' + path.join(home.root, 'no-session-bus') });
}

// A busy machine may take a while to answer while the other homes storm.
const evalIn = (probe, body) => probe.request('eval', { label: 'main', body }, 60000);

// Waits only until the board's scripts are there, not for the whole board.
async function scriptsLoaded(probe) {
  await waitFor(async () => {
    try {
      if (!await probe.eval('return location.href !== "about:blank" && typeof window.settings === "object"')) return false;
      // The board's exports by name (state, flushSettingsFile) for the storm's script.
      return await probe.eval(boardGlobalsInstaller());
    } catch (_) {
      return false;
    }
  }, 'the board scripts', 60000);
}

// Waits until the board's own start has loaded its document (the banner
// shows the one in the file), then answers the SHA-256 of the text the host
// gave it, which the board keeps in its local storage.
const LOADED_DIGEST = (banner) => `
  const until = Date.now() + 50000;
  while ((state.widgets.find((w) => w.id === 'text1') || {}).text !== ${JSON.stringify(banner)}) {
    if (Date.now() > until) throw new Error('the board did not load its document');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const loaded = localStorage.getItem('varnelo');
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(loaded));
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');`;

// Keeps changing the banner and writing the board to the file, as the
// board's close does, until the process dies. Two writes are under way at a
// time: the host always has the next one waiting, and the page never sends
// faster than the host takes the messages.
const STORM = (round) => `
  (async () => {
    let previous = Promise.resolve();
    for (let save = 1; ; save++) {
      state.widgets.find((w) => w.id === 'text1').text = 'storm ${round} ' + save;
      const current = flushSettingsFile();
      await previous;
      previous = current;
    }
  })();
  return true;`;

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// (round, save) of the document in the file, checking that it is whole.
function documentOnDisk(home) {
  const bytes = fs.readFileSync(home.settingsFile);
  let document;
  try {
    document = JSON.parse(bytes.toString('utf8'));
  } catch (error) {
    assert.fail(`settings.json (${bytes.length} bytes) does not parse: ${error.message}`);
  }
  const banner = document.widgets.find((w) => w.id === 'text1').text;
  const match = BANNER.exec(banner);
  assert.ok(match, 'a banner the storm wrote: ' + banner.slice(0, 40));
  assert.ok(document.customMealSymbols[0].url === PHOTO, 'the whole photo');
  return { bytes, banner, round: Number(match[1]), save: Number(match[2]) };
}

function isLater(a, b) {
  return a.round > b.round || (a.round === b.round && a.save >= b.save);
}

function modeOf(file) {
  return fs.statSync(file).mode & 0o777;
}

const temporaryFiles = (home) => fs.readdirSync(home.settingsFolder).filter((name) => TEMPORARY.test(name));

// Kills the host at a random instant of the round's first writes: when the
// first or second new temporary file appears, plus up to KILL_WITHIN_MS.
function killDuringWrites(home, probe) {
  const known = new Set(temporaryFiles(home));
  const killAt = 1 + Math.floor(Math.random() * 2);
  let seen = 0;
  const watcher = fs.watch(home.settingsFolder, (_, name) => {
    if (!name || !TEMPORARY.test(name) || known.has(name)) return;
    known.add(name);
    if (++seen !== killAt) return;
    watcher.close();
    setTimeout(() => probe.child.kill('SIGKILL'), Math.random() * KILL_WITHIN_MS);
  });
  probe.exited.then(() => watcher.close());
}

// One home: `rounds` starts, each killed while saving; then one start that
// closes in order.
async function storm(home, firstRound, rounds, tally) {
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify(SEED), { mode: 0o600 });
  let before = documentOnDisk(home);

  for (let round = firstRound; round < firstRound + rounds; round++) {
    const leftBefore = new Set(temporaryFiles(home));
    const probe = startBoard(home);
    try {
      await scriptsLoaded(probe);
      assert.equal(await evalIn(probe, LOADED_DIGEST(before.banner)), sha256(before.bytes),
        `round ${round}: the host loads settings.json as it is, whatever the last kill left beside it`);
      killDuringWrites(home, probe);
      // The kill may come before this answer does.
      await evalIn(probe, STORM(round)).catch(() => {});
      const ended = await within(probe.exited, 60000);
      assert.ok(ended && ended.signal === 'SIGKILL', `round ${round}: killed while writing`);
    } finally {
      await probe.stop();
    }

    const after = documentOnDisk(home);
    assert.ok(isLater(after, before), `round ${round}: the file went back from ${before.banner} to ${after.banner}`);
    assert.equal(modeOf(home.settingsFile), 0o600, 'only the teacher may read the file');
    assert.equal(modeOf(home.settingsFolder), 0o700, 'or look into its folder');
    tally.kills += 1;
    if (after.round === round) tally.advanced += 1;
    if (temporaryFiles(home).some((name) => !leftBefore.has(name))) tally.midWrite += 1;
    before = after;
  }

// A last start that saves in order clears what the kills left behind.
  const probe = startBoard(home);
  try {
    // The whole start this time: the board's own load must not come after
    // the edit below.
    await scriptsLoaded(probe);
    await waitFor(async () => {
      try {
        return await probe.eval('return document.querySelector("#grid-canvas .gw") !== null');
      } catch (_) {
        return false;
      }
    }, 'the board to boot', 60000);
    assert.equal(await evalIn(probe, 'return await window.settings.load()'), before.bytes.toString('utf8'));
    const written = await evalIn(probe, `
      state.widgets.find((w) => w.id === 'text1').text = 'storm ${firstRound + rounds} 1';
      await flushSettingsFile();
      return documentText(state);`);
    // The file carries the board's count of its saves besides the document
    // (none here: the storm writes the file directly, as the close does).
    const { saveCount, ...onDisk } = JSON.parse(fs.readFileSync(home.settingsFile, 'utf8'));
    assert.ok(Number.isSafeInteger(saveCount) && saveCount >= 0, 'the count of saves: ' + saveCount);
    assert.deepEqual(onDisk, JSON.parse(written));
    assert.deepEqual(temporaryFiles(home), []);
  } finally {
    await probe.stop();
  }
}

const SHARE = KILLS / HOMES;
const HOMES_HERE = Array.from({ length: HOMES }, (_, i) => i).filter((i) => i % SHARD.count === SHARD.index - 1);
const KILLS_HERE = SHARE * HOMES_HERE.length;
const OF_ALL = SHARD.count === 1 ? '' : ` (${KILLS_HERE} of ${KILLS}: homes ${HOMES_HERE.map((i) => i + 1).join(', ')} of ${HOMES})`;

test(`${KILLS_HERE} kills while the board saves leave a whole settings.json every time${OF_ALL}`, { timeout: 3300000 }, async () => {
  const started = Date.now();
  const tally = { kills: 0, advanced: 0, midWrite: 0 };
  const homes = HOMES_HERE.map(() => makeHome());
  try {
    // Each home its own rounds, numbered apart from every other home's.
    await Promise.all(homes.map((home, i) => storm(home, 1 + HOMES_HERE[i] * SHARE, SHARE, tally)));
  } finally {
    homes.forEach((home) => home.remove());
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`# ${tally.kills} kills in ${seconds} s: ${tally.midWrite} during a write, ` +
    `${tally.advanced} after a save of their own round had landed`);
  assert.equal(tally.kills, KILLS_HERE);
  // Otherwise the storm proved nothing.
  assert.ok(tally.midWrite > 0, 'some kills landed in the middle of a write');
  assert.ok(tally.advanced > 0, 'some saves landed between the kills');
});
