'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { withBoard, waitFor } = require('../../../test-support/host-probe');
const { startOutsideServer } = require('./outside_pages');

let outside;
before(async () => { outside = await startOutsideServer(); });
after(async () => { await outside.close(); });

// The board with a settings file that nothing should write.
const withOriginalSettings = (run) => withBoard(run, { settings: 'ORIGINAL' });

// The settings file as the host's settings queue reads it. The queue runs
// calls in the order they arrive, so a write asked for before this load
// would show in its answer.
const fileAfterQueue = (probe) => probe.eval('return await window.settings.load()');

test('an outside page cannot load in an inline frame of the board, so it cannot reach the host', async () => {
  await withOriginalSettings(async (probe, home) => {
    const outcome = await probe.eval(`
      const reported = new Promise((resolve) => {
        window.addEventListener('message', (event) => resolve(JSON.parse(event.data)), { once: true });
        // The board's content policy refuses the frame, and says so: the wait
        // ends there (a page that loaded would have reported instead).
        document.addEventListener('securitypolicyviolation', (event) => {
          if (event.effectiveDirective === 'frame-src') resolve('no report');
        });
      });
      const frame = document.createElement('iframe');
      frame.src = ${JSON.stringify(outside.url)};
      document.body.append(frame);
      return { report: await reported, location: frame.contentWindow.location.href };`);
    assert.deepEqual(outcome, { report: 'no report', location: 'about:blank' });
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), 'ORIGINAL');
  });
});

test('a frame of the board\'s own origin gets no scripting interface of its own', async () => {
  await withOriginalSettings(async (probe, home) => {
    // The board's document is in local storage, as on any board in use, so
    // the framed copy boots as that board.
    const seen = await probe.eval(`
      localStorage.setItem('varnelo', JSON.stringify(state));
      const frame = document.createElement('iframe');
      frame.src = 'index.html?framed';
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      document.body.append(frame);
      await loaded;
      const inner = frame.contentWindow;
      const attack = JSON.stringify({ id: 1, op: 'command', args: { command: 'settings_save', args: { content: 'HACKED' } } });
      inner.document.dispatchEvent(new inner.CustomEvent('dasompan-shell:call', { detail: attack }));
      return {
        shell: typeof inner.dasompanShell,
        settings: typeof inner.settings,
        handler: typeof (inner.webkit && inner.webkit.messageHandlers && inner.webkit.messageHandlers.dasompanHost),
      };`);
    assert.deepEqual(seen, { shell: 'undefined', settings: 'undefined', handler: 'undefined' });
    assert.equal(await fileAfterQueue(probe), 'ORIGINAL');
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), 'ORIGINAL');
  });
});

test('the board\'s own scripts cannot reach the host channel directly', async () => {
  await withOriginalSettings(async (probe) => {
    const seen = await probe.eval(`return {
      handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dasompanHost),
      push: typeof window.__dasompanPush }`);
    assert.deepEqual(seen, { handler: 'undefined', push: 'undefined' });
  });
});

test('a web page in a web_ window has no way to the host', async () => {
  await withOriginalSettings(async (probe, home) => {
    await probe.eval(`await window.tool.openUrl('web_link1', ${JSON.stringify(outside.url)}, '학급 누리집'); return 1`);
    const page = await waitFor(async () => probe.window('web_link1'), 'the web-page window');
    assert.equal(page.decorated, true, 'a web page gets the system frame');
    assert.equal(page.title, '학급 누리집');
    await probe.ready('web_link1');
    const seen = await probe.eval('return window.__seen', 'web_link1');
    assert.deepEqual(seen, { shell: 'undefined', handler: 'undefined', push: 'undefined' });
    // The page tried the host at load, and the answer to the script above
    // came back over the same connection after anything it sent.
    assert.equal(await fileAfterQueue(probe), 'ORIGINAL');
    assert.equal(fs.readFileSync(home.settingsFile, 'utf8'), 'ORIGINAL');
  });
});

test('opening a web link whose window is open focuses it instead of opening another', async () => {
  await withOriginalSettings(async (probe) => {
    const open = `await window.tool.openUrl('web_link2', ${JSON.stringify(outside.url)}, ''); return 1`;
    await probe.eval(open);
    await waitFor(async () => probe.window('web_link2'), 'the web-page window');
    await probe.eval(open);
    const labels = (await probe.windows()).map((w) => w.label).sort();
    assert.deepEqual(labels, ['main', 'web_link2']);
    assert.equal((await probe.window('web_link2')).title, outside.url, 'an empty title falls back to the address');
  });
});

test('the board never navigates away from its own documents, and window.open opens nothing', async () => {
  await withOriginalSettings(async (probe) => {
    await probe.eval(`location.href = ${JSON.stringify(outside.url)}; return 1`);
    const decision = await waitFor(async () => (await probe.request('decisions')).navigations
      .find((n) => n.label === 'main' && n.address === outside.url), 'a decision on the navigation');
    assert.equal(decision.allowed, false);
    assert.equal((await probe.window('main')).uri, 'dasompan://board/index.html');
    // A window would have been made while window.open ran.
    assert.equal(await probe.eval(`return window.open(${JSON.stringify(outside.url)}) === null`), true);
    assert.deepEqual((await probe.windows()).map((w) => w.label), ['main']);
  });
});

test('windows the board may not create are refused', async () => {
  await withOriginalSettings(async (probe) => {
    const cases = [
      ['timer_evil', { url: outside.url }],             // a granted window on an outside page
      ['timer_board', { url: 'index.html' }],           // a timer window on another board document
      ['web_x', { url: 'dasompan://board/index.html' }], // an ungranted window on the board's origin
      ['web_y', { url: 'file:///etc/passwd' }],
      ['main', { url: 'index.html' }],
      ['other', { url: outside.url }],
    ];
    for (const [label, options] of cases) {
      const outcome = await probe.eval(`try { await window.dasompanShell.windows.create(${JSON.stringify(label)},
        ${JSON.stringify(options)}); return 'created' } catch (e) { return 'refused' }`);
      assert.equal(outcome, 'refused', label + ' ' + options.url);
    }
    assert.deepEqual((await probe.windows()).map((w) => w.label), ['main']);
  });
});
