'use strict';
// Web-link tiles in the real host: a page opens in a framed window of its
// own, once per tile, and gets nothing of the host.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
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
