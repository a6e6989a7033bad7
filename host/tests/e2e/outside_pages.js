// A tiny web server on loopback that stands in for the outside web: pages
// that try every way they can think of to reach the host.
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

function startOutsideServer() {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(`<!doctype html><title>바깥 페이지</title><p>outside</p><script>${PROBING_SCRIPT}</script>`);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/page.html`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

module.exports = { startOutsideServer, PROBING_SCRIPT };
