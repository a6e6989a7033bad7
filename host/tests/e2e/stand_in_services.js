// Stand-ins for the outside services the board uses, reached at their real
// addresses: the probe sends every request for an address outside loopback
// through this proxy, which answers the picture-symbol server's plain HTTP
// requests itself and the school data service's HTTPS requests (CONNECT)
// with a certificate made for the test run, which the probe is told to
// accept. Anything else is refused and written down, so a test can tell
// that a request never left the host.
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');

const SYMBOL_SERVER = '220.69.171.28:8080';
const SCHOOL_DATA_HOST = 'open.neis.go.kr';

// One pixel, the picture every symbol request gets unless a test says otherwise.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

// What the school data service answers when it has nothing for the request.
const NO_DATA = { RESULT: { CODE: 'INFO-200', MESSAGE: '해당하는 데이터가 없습니다.' } };

// A certificate for the school data service's host, made once per test file.
let certificate;
function schoolDataCertificate() {
  if (certificate) return certificate;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dasompan-tls-'));
  const key = path.join(folder, 'key.pem');
  const cert = path.join(folder, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', `/CN=${SCHOOL_DATA_HOST}`,
    '-addext', `subjectAltName=DNS:${SCHOOL_DATA_HOST}`], { stdio: 'ignore' });
  certificate = { key: fs.readFileSync(key), cert: fs.readFileSync(cert), file: cert };
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return certificate;
}

// Starts the proxy. `schoolData(url)` answers a request of the school data
// service with { status, body } (body: an object sent as JSON); `symbol(url)`
// answers a picture request with { status, type, body }. Both get the
// request's URL object.
async function startStandInServices({
  schoolData = () => ({ status: 200, body: NO_DATA }),
  symbol = () => ({ status: 200, type: 'image/png', body: PIXEL }),
} = {}) {
  const { key, cert, file } = schoolDataCertificate();
  const requests = []; // { service, path, origin }
  const refused = [];  // addresses the proxy would not reach
  const sockets = new Set();
  const track = (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); };

  const schoolService = https.createServer({ key, cert }, (request, response) => {
    const url = new URL(request.url, `https://${SCHOOL_DATA_HOST}`);
    requests.push({ service: 'school data', path: url.pathname + url.search, origin: request.headers.origin || null });
    const answer = schoolData(url);
    response.writeHead(answer.status, { 'Content-Type': 'application/json;charset=UTF-8', 'Access-Control-Allow-Origin': '*' });
    response.end(typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body));
  });

  const proxy = http.createServer((request, response) => {
    // A proxy request names the whole address: "GET http://host:port/path".
    let url;
    try { url = new URL(request.url); } catch (_) { url = null; }
    if (url && url.protocol === 'http:' && url.host === SYMBOL_SERVER && url.pathname.startsWith('/Symbol/Symbol/')) {
      requests.push({ service: 'symbols', path: url.pathname, origin: request.headers.origin || null });
      const answer = symbol(url);
      response.writeHead(answer.status, { 'Content-Type': answer.type });
      response.end(answer.body);
      return;
    }
    refused.push(request.url);
    response.writeHead(502, { 'Content-Type': 'text/plain' });
    response.end('not reachable in tests');
  });
  proxy.on('connection', track);
  proxy.on('connect', (request, socket, head) => {
    if (request.url !== `${SCHOOL_DATA_HOST}:443`) {
      refused.push(request.url);
      socket.end('HTTP/1.1 502 Bad Gateway\r\n\r\n');
      return;
    }
    socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
    if (head.length > 0) socket.unshift(head);
    schoolService.emit('connection', socket);
  });

  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  const { port } = proxy.address();
  return {
    requests,
    refused,
    // The probe's command line for reaching the stand-ins.
    probeArguments: [`--proxy=http://127.0.0.1:${port}`, `--accept-certificate=${SCHOOL_DATA_HOST}=${file}`],
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      proxy.close(() => resolve());
    }),
  };
}

module.exports = { startStandInServices, SYMBOL_SERVER, SCHOOL_DATA_HOST, NO_DATA, PIXEL };
