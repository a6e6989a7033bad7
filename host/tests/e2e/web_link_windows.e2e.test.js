'use strict';
// Web-link tiles in the real host: a page opens in a framed window of its
// own, once per tile, and gets nothing of the host.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { waitFor, withBootedBoard } = require('../../../test-support/host-probe');
const { startOutsideServer } = require('./outside_pages');

let outside;
before(async () => { outside = await startOutsideServer(); });
after(async () => { await outside.close(); });

// The example board's web-link tile.
const EDUNET = 'w_8df4id24pm';
const tileOf = (id) => `#grid-canvas [data-icon-open="weblink"][data-widget-id="${id}"]`;
const clickTile = (probe, id) => probe.eval(`document.querySelector(${JSON.stringify(tileOf(id))}).click(); return 1`);
const webWindows = async (probe) => (await probe.windows()).filter((w) => w.label.startsWith('web_'));

// Gives a tile an address through its pencil button and the dialog.
function setAddress(probe, id, name, url) {
  return probe.eval(`document.querySelector(${JSON.stringify(tileOf(id) + ' [data-edit-weblink]')}).click();
    document.getElementById('weblink-name').value = ${JSON.stringify(name)};
    document.getElementById('weblink-url').value = ${JSON.stringify(url)};
    document.getElementById('weblink-save').click();
    return 1`);
}

test('a web-link tile opens its page once, brings it to the front on the next click, and the page gets no host interface', async () => {
  await withBootedBoard(async (probe) => {
    await setAddress(probe, EDUNET, '바깥 학습', outside.url);
    await clickTile(probe, EDUNET);
    const label = 'web_' + EDUNET;
    const [page] = await waitFor(async () => { const w = await webWindows(probe); return w.length === 1 && w[0].visible && w; },
      'the page window');
    assert.equal(page.label, label);
    assert.equal(page.title, '바깥 학습');
    assert.equal(page.decorated, true);
    assert.equal(page.above, false);
    await waitFor(async () => (await probe.window(label)).uri === outside.url, 'the page to load');
    const seen = await waitFor(() => probe.eval('return window.__seen || null', label), 'the page\'s report');
    assert.deepEqual(seen, { shell: 'undefined', handler: 'undefined', push: 'undefined' });

    await probe.eval('await window.dasompanShell.currentWindow.setFocus(); return 1');
    await waitFor(async () => (await probe.window('main')).active, 'the board in front');
    await clickTile(probe, EDUNET);
    await waitFor(async () => (await probe.window(label)).active, 'the page window in front again');
    assert.deepEqual((await webWindows(probe)).map((w) => w.label), [label], 'no second window');
  });
});

test('two tiles with the same address open two windows', async () => {
  await withBootedBoard(async (probe) => {
    const other = await probe.eval(`const spot = findFreeSpot(state.widgets, 1, 1);
      addWidget({ id: 'w_samepage', type: 'weblink', x: spot.x, y: spot.y, w: 1, h: 1, name: '', url: '' });
      buildGrid();
      return 'w_samepage'`);
    await setAddress(probe, EDUNET, '', outside.url);
    await setAddress(probe, other, '', outside.url);
    await clickTile(probe, EDUNET);
    await clickTile(probe, other);
    const open = await waitFor(async () => { const w = await webWindows(probe); return w.length === 2 && w; }, 'two page windows');
    assert.deepEqual(open.map((w) => w.label).sort(), ['web_' + EDUNET, 'web_' + other].sort());
    assert.deepEqual(open.map((w) => w.title), [outside.url, outside.url], 'without a name the title is the address');
  });
});

// A loopback port where nobody listens: taken from the system, then let go.
async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// A secure server on loopback whose certificate nobody trusts (made here,
// for this run only).
async function untrustedServer() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-untrusted-'));
  const key = path.join(folder, 'key.pem');
  const cert = path.join(folder, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
  { stdio: 'ignore' });
  const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) },
    (request, response) => response.end('<p>never shown</p>'));
  fs.rmSync(folder, { recursive: true, force: true });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `https://127.0.0.1:${server.address().port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

// What a web-page window shows, read from its document; null between documents.
const pageIn = (probe, label) => probe.eval(`return { text: document.body ? document.body.innerText : '',
  lang: document.documentElement.lang, title: document.title,
  retry: (document.querySelector('a.retry') || {}).href || null, scripts: document.scripts.length }`, label)
  .catch(() => null);

test('a page that cannot be loaded shows a Korean page in its window, not the engine\'s English one', async () => {
  const untrusted = await untrustedServer();
  const cases = [
    // address, what the page says happened
    [`http://127.0.0.1:${await closedPort()}/`, '사이트가 연결을 받아 주지 않았습니다.'],
    [untrusted.url, '사이트와 안전하게 연결할 수 없어 열지 않았습니다.'],
  ];
  try {
    await withBootedBoard(async (probe) => {
      for (const [n, [address, what]] of cases.entries()) {
        const id = await probe.eval(`const spot = findFreeSpot(state.widgets, 1, 1);
          addWidget({ id: 'w_failing${n}', type: 'weblink', x: spot.x, y: spot.y, w: 1, h: 1, name: '', url: '' });
          buildGrid();
          return 'w_failing${n}'`);
        await setAddress(probe, id, '안 열리는 곳', address);
        await clickTile(probe, id);
        const label = 'web_' + id;
        const shown = await waitFor(async () => {
          const page = await pageIn(probe, label);
          return page && page.text.includes('웹페이지를 열 수 없습니다') && page;
        }, address + ': the Korean failure page');
        assert.equal(shown.lang, 'ko', address);
        assert.equal(shown.title, '웹페이지를 열 수 없습니다', address);
        assert.ok(shown.text.includes(what), address + ': says what happened');
        assert.ok(shown.text.includes(address), address + ': the address it tried');
        assert.ok(shown.text.includes('이렇게 해 보세요'), address + ': what to try');
        assert.equal(shown.retry, address, address + ': trying again goes to the same address');
        assert.equal(shown.scripts, 0, address);
        assert.doesNotMatch(shown.text, /[A-Za-z]{4,} [A-Za-z]{4,}/, address + ': no English sentence from the engine');
        assert.equal((await probe.window(label)).uri, address, address + ': the window still names the page it tried');
      }
    });
  } finally {
    await untrusted.close();
  }
});
