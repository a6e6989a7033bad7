// The host's relay, in an isolated script world of the top frame only. It is
// the one holder of the message channel to the host: frames of the page and
// the page's own scripts cannot reach the channel, only ask this relay through
// DOM events on the document (JSON text in both directions).
(() => {
  'use strict';
  const channel = window.webkit.messageHandlers.dasompanHost;

  function reply(message) {
    document.dispatchEvent(new CustomEvent('dasompan-shell:reply', { detail: JSON.stringify(message) }));
  }

  const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

  // The call's JSON, and after its first line feed, when there is one, a long
  // text argument of the command, named by the call's `longText`.
  function readCall(text) {
    const cut = text.indexOf('\n');
    let call;
    try { call = JSON.parse(cut < 0 ? text : text.slice(0, cut)); } catch (_) { return null; }
    if (!isRecord(call)) return null;
    if (cut < 0) return call;
    const name = call.longText;
    delete call.longText;
    if (typeof name !== 'string' || !isRecord(call.args) || !isRecord(call.args.args)) return null;
    Object.defineProperty(call.args.args, name, { value: text.slice(cut + 1), enumerable: true, writable: true, configurable: true });
    return call;
  }

  document.addEventListener('dasompan-shell:call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const call = readCall(text);
    if (call === null) return;
    const id = call.id;
    // The parsed object goes to the host as it is: parsed once, here.
    channel.postMessage(call).then(
      (value) => {
        let parsed = null;
        try { parsed = JSON.parse(value); } catch (_) { /* the host always answers JSON */ }
        reply({ id, ok: true, value: parsed });
      },
      (error) => reply({ id, ok: false, error: String(error && error.message !== undefined ? error.message : error) }),
    );
  });

  // The host pushes application events and resize notifications here.
  window.__dasompanPush = (messageText) => {
    document.dispatchEvent(new CustomEvent('dasompan-shell:push', { detail: messageText }));
  };
})();
