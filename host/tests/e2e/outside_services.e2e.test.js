'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { Probe, makeHome } = require('./probe_client');

// One pixel, for a picture request.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

// Stands in for the open data service (JSON with CORS) and the picture server.
function startServices() {
  const origins = [];
  const server = http.createServer((request, response) => {
    origins.push(request.headers.origin || null);
    if (request.url.startsWith('/Symbol/')) {
      response.writeHead(200, { 'Content-Type': 'image/png' });
      response.end(PIXEL);
    } else {
      response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
      response.end('{"schoolInfo":[]}');
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: `http://127.0.0.1:${server.address().port}`,
    origins,
    close: () => new Promise((done) => server.close(done)),
  })));
}

test('the board reaches outside services: a CORS request for JSON and a picture', async () => {
  const services = await startServices();
  const home = makeHome();
  const probe = new Probe(home);
  try {
    await probe.ready();
    const json = await probe.eval(`const r = await fetch('${services.base}/hub/schoolInfo?Type=json'); return await r.json()`);
    assert.deepEqual(json, { schoolInfo: [] });
    assert.equal(services.origins[0], 'dasompan://board', 'requests name the board\'s own origin');
    const picture = await probe.eval(`const img = new Image();
      const done = new Promise((resolve) => { img.onload = () => resolve(img.naturalWidth); img.onerror = () => resolve('failed'); });
      img.src = '${services.base}/Symbol/Symbol/bap_.png';
      return await done`);
    assert.equal(picture, 1);
  } finally {
    await probe.stop();
    home.remove();
    await services.close();
  }
});
