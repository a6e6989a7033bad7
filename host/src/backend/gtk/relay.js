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

  document.addEventListener('dasompan-shell:call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    let call;
    try { call = JSON.parse(text); } catch (_) { return; }
    if (call === null || typeof call !== 'object' || Array.isArray(call)) return;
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
