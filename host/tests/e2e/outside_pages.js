// A tiny web server on loopback that stands in for the outside web: pages
// that try every way they can think of to reach the host, and a file the
// page offers for download.
'use strict';

const http = require('node:http');

// Script of an outside page: reports what of the host it can see, and tries
// to save the settings file through every channel a granted page would use.
const PROBING_SCRIPT = `
  const seen = {
    shell: typeof window.dasompanShell,
    handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dasompanHost),
    push: typeof window.__dasompanPush,
  };
  const attack = JSON.stringify({ id: 1, op: 'command', args: { command: 'settings_save', args: { content: 'HACKED' } } });
  document.dispatchEvent(new CustomEvent('dasompan-shell:call', { detail: attack }));
  try { window.webkit.messageHandlers.dasompanHost.postMessage(attack); } catch (_) {}
  try { parent.document.dispatchEvent(new CustomEvent('dasompan-shell:call', { detail: attack })); } catch (_) {}
  try { parent.dasompanShell.invoke('settings_save', { content: 'HACKED' }); } catch (_) {}
  window.__seen = seen;
  if (parent !== window) parent.postMessage(JSON.stringify(seen), '*');
`;

// The file behind the page's download link, and the name it suggests.
const LESSON_FILE = { path: '/lesson-file', name: '수업자료.txt', content: '1교시 국어\n' };

function startOutsideServer() {
  const hits = []; // every path asked for, in order
  const server = http.createServer((request, response) => {
    hits.push(request.url);
    if (request.url === LESSON_FILE.path) {
      response.writeHead(200, {
        'Content-Type': 'text/plain; charset=utf-8',
        'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(LESSON_FILE.name)}`,
      });
      response.end(LESSON_FILE.content);
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>바깥 페이지</title><p>outside</p>` +
      `<a id="lesson" href="${LESSON_FILE.path}">수업자료</a><script>${PROBING_SCRIPT}</script>`);
  });
  const sockets = new Set();
  server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}`,
        url: `http://127.0.0.1:${port}/page.html`,
        hits,
        close: () => new Promise((done) => {
          for (const socket of sockets) socket.destroy();
          server.close(done);
        }),
      });
    });
  });
}

module.exports = { startOutsideServer, PROBING_SCRIPT, LESSON_FILE };
