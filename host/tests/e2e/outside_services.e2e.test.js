'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { Probe, makeHome } = require('../../../test-support/host-probe');
const { startStandInServices } = require('./stand_in_services');

// A server on loopback that writes down whatever reaches it.
function startLoopbackServer() {
  const hits = [];
  const server = http.createServer((request, response) => {
    hits.push(request.url);
    response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    response.end('{}');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: `http://127.0.0.1:${server.address().port}`,
    hits,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

test('the board reaches its outside services at their real addresses, and nothing else', async () => {
  const schools = { schoolInfo: [{ head: [{ list_total_count: 1 }] }, { row: [{ SCHUL_NM: '다솜초등학교' }] }] };
  const services = await startStandInServices({
    schoolData: (url) => (url.pathname === '/hub/schoolInfo' ? { status: 200, body: schools } : { status: 404, body: {} }),
  });
  const loopback = await startLoopbackServer();
  const home = makeHome();
  const probe = new Probe(home, {}, services.probeArguments);
  try {
    await probe.booted();
    // The school search's request, made the way the board makes it.
    const found = await probe.eval(`const r = await fetch(NEIS_BASE + '/schoolInfo?Type=json&SCHUL_NM=' +
      encodeURIComponent('다솜')); return await r.json()`);
    assert.deepEqual(found, schools);
    const search = services.requests.find((r) => r.path.startsWith('/hub/schoolInfo'));
    assert.deepEqual(search, { service: 'school data', path: '/hub/schoolInfo?Type=json&SCHUL_NM=%EB%8B%A4%EC%86%9C',
      origin: 'dasompan://board' }, 'requests name the board\'s own origin');

    const picture = await probe.eval(`const img = new Image();
      const done = new Promise((resolve) => { img.onload = () => resolve(img.naturalWidth); img.onerror = () => resolve('failed'); });
      img.src = KAAC_BASE + 'bap_.png';
      return await done`);
    assert.equal(picture, 1);
    assert.ok(services.requests.some((r) => r.service === 'symbols' && r.path === '/Symbol/Symbol/bap_.png'));

    // Anywhere else, the content policy stops the request before it leaves.
    const elsewhere = await probe.eval(`const outcomes = [];
      for (const address of ['https://example.org/collect', ${JSON.stringify(loopback.base + '/collect')},
                             'http://220.69.171.28:8080/Symbol/Symbol/x.json']) {
        try { await fetch(address); outcomes.push('sent') } catch (e) { outcomes.push('refused') }
      }
      const img = new Image();
      const done = new Promise((resolve) => { img.onload = () => resolve('shown'); img.onerror = () => resolve('refused'); });
      img.src = 'https://example.org/picture.png';
      outcomes.push(await done);
      return outcomes`);
    assert.deepEqual(elsewhere, ['refused', 'refused', 'refused', 'refused']);
    assert.deepEqual([services.refused, loopback.hits], [[], []], 'nothing reached the proxy or loopback');
    assert.ok(!services.requests.some((r) => r.path.includes('x.json')));
  } finally {
    await probe.stop();
    home.remove();
    await services.close();
    await loopback.close();
  }
});
