// The timer window's document in Chromium, served from loopback without the
// host: the countdown and the stopwatch on Playwright's clock, the theme from
// the address, and the end signal.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openDocument } = require('./harness');

const CORK = '?bg=%23e6d5b8&frame=%236d4c41&accent=%236d4c41&accentFg=%23fff';

// Counts audio contexts and the tones scheduled on them, around the
// browser's own AudioContext, which still plays them.
function spyOnAudio() {
  const Real = window.AudioContext;
  window.__audio = { contexts: 0, tones: [] };
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      window.__audio.contexts += 1;
      const t0 = this.currentTime;
      const createOscillator = this.createOscillator.bind(this);
      this.createOscillator = () => {
        const osc = createOscillator();
        const start = osc.start.bind(osc);
        osc.start = (when) => {
          window.__audio.tones.push({ type: osc.type, hz: osc.frequency.value, at: Math.round((when - t0) * 100) / 100 });
          return start(when);
        };
        return osc;
      };
    }
  };
}

// A machine without an audio device: no context can be made.
function noAudioDevice() {
  window.AudioContext = class {
    constructor() { throw new DOMException('no audio output device', 'NotSupportedError'); }
  };
}

// Every text the countdown display shows, in order.
function recordDisplay() {
  const display = document.getElementById('cd-display');
  window.__shown = [];
  new MutationObserver(() => window.__shown.push(display.textContent))
    .observe(display, { childList: true, characterData: true, subtree: true });
}

// Opens the timer document on a frozen clock: time moves only when the test
// moves it.
async function withTimer({ query = '', audio = spyOnAudio, viewport = { width: 620, height: 486 } } = {}, body) {
  const timer = await openDocument('/tools/timer.html' + query, {
    viewport,
    beforeLoad: async (page) => {
      await page.addInitScript(audio);
      await page.clock.install();
    },
  });
  try {
    const { page } = timer;
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    await page.evaluate(recordDisplay);
    await body(page);
    assert.deepEqual(timer.pageErrors, [], 'the timer threw');
  } finally {
    await timer.close();
  }
}

const cd = (page) => page.evaluate(() => {
  const display = document.getElementById('cd-display');
  return {
    text: display.textContent,
    run: display.classList.contains('is-run'),
    done: display.classList.contains('is-done'),
    alarm: document.getElementById('pane-countdown').classList.contains('alarm'),
    button: document.getElementById('cd-start').textContent,
  };
});
const signals = (page) => page.evaluate(() => window.__audio.contexts);
const shownSince = async (page, step) => {
  await page.evaluate(() => { window.__shown = []; });
  await step();
  return page.evaluate(() => window.__shown);
};
const preset = (page, minutes) => page.click(`[data-minutes="${minutes}"]`);

test('a paused countdown resumes where it stopped and ends on time, once', async () => {
  await withTimer({}, async (page) => {
    assert.deepEqual(await cd(page), { text: '05:00', run: false, done: false, alarm: false, button: '시작' });
    await preset(page, 1);
    await page.click('#cd-start');
    assert.deepEqual(await cd(page), { text: '01:00', run: true, done: false, alarm: false, button: '일시정지' });
    await page.clock.runFor(20000);
    await page.click('#cd-start');
    assert.deepEqual(await cd(page), { text: '00:40', run: false, done: false, alarm: false, button: '시작' });
    await page.clock.runFor(60000);
    assert.equal((await cd(page)).text, '00:40', 'paused');

    await page.click('#cd-start');
    await page.clock.runFor(39000);
    assert.deepEqual(await cd(page), { text: '00:01', run: true, done: false, alarm: false, button: '일시정지' });
    await page.clock.runFor(999);
    assert.equal((await cd(page)).text, '00:01', 'rounded up until the last fraction has passed');
    assert.equal(await signals(page), 0);
    await page.clock.runFor(1);
    assert.deepEqual(await cd(page), { text: '00:00', run: false, done: true, alarm: true, button: '시작' });
    assert.equal(await signals(page), 1);

    // Finished: start does nothing; the flash ends after 4 s.
    await page.click('#cd-start');
    await page.clock.runFor(4000);
    assert.deepEqual(await cd(page), { text: '00:00', run: false, done: true, alarm: false, button: '시작' });
    assert.equal(await signals(page), 1, 'signalled once');
  });
});

test('a tick that comes long after the end shows 00:00 once and signals once', async () => {
  await withTimer({}, async (page) => {
    await preset(page, 3);
    await page.click('#cd-start');
    // A minimised window: nothing runs for ten minutes, then one late tick.
    const shown = await shownSince(page, () => page.clock.fastForward(10 * 60 * 1000));
    assert.deepEqual(shown, ['00:00']);
    assert.deepEqual(await cd(page), { text: '00:00', run: false, done: true, alarm: true, button: '시작' });
    assert.deepEqual(await shownSince(page, () => page.clock.runFor(5000)), []);
    assert.equal(await signals(page), 1);

    // Reset brings back the last set duration, stopped.
    await page.click('#cd-reset');
    assert.deepEqual(await cd(page), { text: '03:00', run: false, done: false, alarm: false, button: '시작' });
  });
});

test('the end signal is one audio context with three 880 Hz tones 0.35 s apart', async () => {
  await withTimer({ query: '' }, async (page) => {
    await page.fill('#cd-input', '0.05');
    assert.equal((await cd(page)).text, '00:03');
    await page.click('#cd-start');
    await page.clock.runFor(3000);
    assert.equal((await cd(page)).text, '00:00');
    assert.deepEqual(await page.evaluate(() => window.__audio), {
      contexts: 1,
      tones: [{ type: 'sine', hz: 880, at: 0 }, { type: 'sine', hz: 880, at: 0.35 }, { type: 'sine', hz: 880, at: 0.7 }],
    });
  });
});

test('without an audio device the countdown still ends red and flashing, and the timer goes on working', async () => {
  await withTimer({ audio: noAudioDevice }, async (page) => {
    await preset(page, 1);
    await page.click('#cd-start');
    await page.clock.runFor(60000);
    assert.deepEqual(await cd(page), { text: '00:00', run: false, done: true, alarm: true, button: '시작' });
    await preset(page, 10);
    await page.click('#cd-start');
    await page.clock.runFor(1000);
    assert.deepEqual(await cd(page), { text: '09:59', run: true, done: false, alarm: true, button: '일시정지' });
  });
});

test('presets and typed minutes set the countdown, also while it runs', async () => {
  await withTimer({}, async (page) => {
    await page.click('#cd-start');
    await page.clock.runFor(3000);
    assert.equal((await cd(page)).text, '04:57');
    await preset(page, 3);
    assert.deepEqual(await cd(page), { text: '03:00', run: false, done: false, alarm: false, button: '시작' });
    await page.clock.runFor(5000);
    assert.equal((await cd(page)).text, '03:00', 'stopped by the preset');

    const typed = [
      // typed, shown
      ['200', '180:00'],
      ['0', '180:00'],
      ['', '180:00'],
      ['-5', '180:00'],
      ['1.5', '01:30'],
      ['180', '180:00'],
      ['7', '07:00'],
    ];
    for (const [value, shown] of typed) {
      await page.fill('#cd-input', value);
      assert.equal((await cd(page)).text, shown, `typed "${value}"`);
    }
    await page.click('#cd-start');
    await page.clock.runFor(2000);
    await page.fill('#cd-input', '10');
    assert.deepEqual(await cd(page), { text: '10:00', run: false, done: false, alarm: false, button: '시작' });
    await preset(page, 5);
    await page.click('#cd-reset');
    assert.equal((await cd(page)).text, '05:00');
  });
});

const sw = (page) => page.evaluate(() => ({
  text: document.getElementById('sw-display').textContent,
  run: document.getElementById('sw-display').classList.contains('is-run'),
  button: document.getElementById('sw-start').textContent,
  laps: [...document.querySelectorAll('#sw-laps li')].map((row) => [...row.children].map((c) => c.textContent)),
}));

test('the stopwatch counts past the hour and a hundred minutes, and lists laps newest first', async () => {
  await withTimer({}, async (page) => {
    await page.click('.tab[data-tab="stopwatch"]');
    assert.equal(await page.isVisible('#pane-countdown'), false);
    assert.equal(await page.isVisible('#pane-stopwatch'), true);
    await page.click('#sw-lap');
    assert.deepEqual(await sw(page), { text: '00:00.0', run: false, button: '시작', laps: [] }, 'no lap at 00:00.0');

    await page.click('#sw-start');
    await page.clock.runFor(1500);
    await page.click('#sw-lap');
    await page.clock.runFor(1000);
    await page.click('#sw-lap');
    await page.click('#sw-start');
    assert.deepEqual(await sw(page), { text: '00:02.5', run: false, button: '시작',
      laps: [['2번째', '00:02.5'], ['1번째', '00:01.5']] });
    await page.click('#sw-lap');
    assert.deepEqual((await sw(page)).laps.map(([n]) => n), ['3번째', '2번째', '1번째'], 'a stopped lap repeats the time');

    await page.click('#sw-reset');
    assert.deepEqual(await sw(page), { text: '00:00.0', run: false, button: '시작', laps: [] });
    await page.click('#sw-start');
    assert.deepEqual(await sw(page), { text: '00:00.0', run: true, button: '정지', laps: [] });
    await page.clock.fastForward(59 * 60000 + 59900);
    assert.equal((await sw(page)).text, '59:59.9');
    await page.clock.runFor(100);
    assert.equal((await sw(page)).text, '60:00.0');
    await page.clock.fastForward(40 * 60000 - 100);
    assert.equal((await sw(page)).text, '99:59.9');
    await page.clock.runFor(100);
    assert.equal((await sw(page)).text, '100:00.0');

    // The countdown runs on while its pane is hidden, and the other way round.
    await page.click('.tab[data-tab="countdown"]');
    await page.click('#cd-start');
    await page.click('.tab[data-tab="stopwatch"]');
    await page.clock.runFor(1000);
    assert.equal((await sw(page)).text, '100:01.0');
    await page.click('.tab[data-tab="countdown"]');
    assert.equal((await cd(page)).text, '04:59');
  });
});

// Where a display's digits are drawn, against the part of its pane that
// content may use and the window, and the display's type size.
const displayFit = (page, id) => page.evaluate((displayId) => {
  const display = document.getElementById(displayId);
  const pane = display.parentElement;
  const range = document.createRange();
  range.selectNodeContents(display);
  const digits = range.getBoundingClientRect();
  const box = pane.getBoundingClientRect();
  const style = getComputedStyle(pane);
  return {
    text: display.textContent,
    inPane: digits.left >= box.left + parseFloat(style.paddingLeft) - 0.5
      && digits.right <= box.right - parseFloat(style.paddingRight) + 0.5,
    inWindow: digits.left >= 0 && digits.right <= window.innerWidth,
    size: parseFloat(getComputedStyle(display).fontSize),
  };
}, id);
const placed = ({ text, inPane, inWindow }) => ({ text, inPane, inWindow });

test('long times fit the window: the stopwatch past 100 minutes and the longest countdown', async () => {
  // The window's size when it opens (its title bar is part of the document).
  await withTimer({ viewport: { width: 620, height: 520 } }, async (page) => {
    const full = (await displayFit(page, 'cd-display')).size;
    assert.equal(full, 128, 'a short time has the full size');
    await page.fill('#cd-input', '180');
    assert.deepEqual(await displayFit(page, 'cd-display'), { text: '180:00', inPane: true, inWindow: true, size: full });

    await page.click('.tab[data-tab="stopwatch"]');
    await page.click('#sw-start');
    await page.clock.fastForward(100 * 60000);
    const hundred = await displayFit(page, 'sw-display');
    assert.deepEqual(placed(hundred), { text: '100:00.0', inPane: true, inWindow: true });
    assert.ok(hundred.size < full && hundred.size > full * 0.8, `made only as small as needed: ${hundred.size}px`);

    // Grown longer while its pane was hidden, the time fits once shown.
    await page.click('.tab[data-tab="countdown"]');
    await page.clock.fastForward(900 * 60000);
    await page.click('.tab[data-tab="stopwatch"]');
    assert.deepEqual(placed(await displayFit(page, 'sw-display')), { text: '1000:00.0', inPane: true, inWindow: true });

    // The smallest window the timer can be made.
    await page.setViewportSize({ width: 380, height: 320 });
    await page.waitForFunction(() => window.innerWidth === 380);
    assert.deepEqual(placed(await displayFit(page, 'sw-display')), { text: '1000:00.0', inPane: true, inWindow: true });
    await page.setViewportSize({ width: 620, height: 520 });
    await page.waitForFunction(() => window.innerWidth === 620);

    await page.click('#sw-reset');
    assert.deepEqual(await displayFit(page, 'sw-display'), { text: '00:00.0', inPane: true, inWindow: true, size: full },
      'back to the full size after a reset');
  });
});

// The colours a timer window shows, read back from its elements.
const colours = (page) => page.evaluate(() => {
  const root = getComputedStyle(document.documentElement);
  return {
    ready: document.documentElement.classList.contains('theme-ready'),
    accent: root.getPropertyValue('--accent').trim(),
    accentFg: root.getPropertyValue('--accent-fg').trim(),
    frame: root.getPropertyValue('--frame').trim(),
    body: getComputedStyle(document.body).backgroundColor,
    button: getComputedStyle(document.getElementById('cd-start')).backgroundColor,
    visible: getComputedStyle(document.body).visibility,
  };
});

test('the theme comes from the address: its accent, text and frame colours, other members ignored', async () => {
  const cases = [
    // query, accent, accentFg, frame, body background, start button
    [CORK + '&extra=%23000', '#6d4c41', '#fff', '#6d4c41', 'rgb(109, 76, 65)', 'rgb(109, 76, 65)'],
    ['?accent=%231864ab&frame=', '#1864ab', '#fff', '#5d4037', 'rgb(93, 64, 55)', 'rgb(24, 100, 171)'],
    ['', '#0f2e21', '#fff', '#5d4037', 'rgb(93, 64, 55)', 'rgb(15, 46, 33)'],
  ];
  for (const [query, accent, accentFg, frame, body, button] of cases) {
    await withTimer({ query }, async (page) => {
      assert.deepEqual(await colours(page), { ready: true, accent, accentFg, frame, body, button, visible: 'visible' }, query);
    });
  }
});
