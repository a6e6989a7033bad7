// The scripting interface that granted documents see as `window.dasompanShell`.
// It runs in the page's own script world at document start, before the
// document's scripts. It never talks to the host directly: calls cross to the
// host's relay (an isolated script world of the top frame only) as DOM events
// on the document, carrying JSON text so that nothing but a string crosses
// between worlds.
(() => {
  'use strict';
  if (window.top !== window || window.dasompanShell) return;

  const CALL_EVENT = 'dasompan-shell:call';
  const REPLY_EVENT = 'dasompan-shell:reply';
  const PUSH_EVENT = 'dasompan-shell:push';
  const RESIZED = 'dasompan-shell:resized';

  const pending = new Map();
  let nextCallId = 1;

  const listeners = new Map(); // event name -> Map(listener id -> callback)
  let nextListenerId = 1;

  // A long text argument (a whole board document) travels after the call's
  // JSON, on its own, instead of inside it: escaping it here and parsing it
  // again in the relay cost more than the rest of the way to the disk. The
  // JSON never holds a raw line feed, so the first one ends it.
  const LONG_TEXT = 64 * 1024;

  function send(op, args, longText) {
    return new Promise((resolve, reject) => {
      const id = nextCallId++;
      pending.set(id, { resolve, reject });
      const call = { id, op, args: args === undefined ? {} : args };
      const detail = longText === undefined
        ? JSON.stringify(call)
        : JSON.stringify(Object.assign(call, { longText: longText.name })) + '\n' + longText.text;
      document.dispatchEvent(new CustomEvent(CALL_EVENT, { detail }));
    });
  }

  // The command's arguments, with a long text among them set apart.
  function invoke(command, args) {
    const given = args === undefined ? {} : args;
    const name = Object.keys(given).find((key) => typeof given[key] === 'string' && given[key].length >= LONG_TEXT);
    if (name === undefined) return send(page.invoke, { command, args: given });
    const rest = Object.assign({}, given);
    delete rest[name];
    return send(page.invoke, { command, args: rest }, { name, text: given[name] });
  }

  document.addEventListener(REPLY_EVENT, (event) => {
    let reply;
    try { reply = JSON.parse(event.detail); } catch (_) { return; }
    const entry = pending.get(reply.id);
    if (!entry) return;
    pending.delete(reply.id);
    if (reply.ok) entry.resolve(reply.value === undefined ? null : reply.value);
    else entry.reject(new Error(String(reply.error)));
  });

  function deliver(name, payload) {
    const group = listeners.get(name);
    if (!group) return;
    for (const callback of [...group.values()]) {
      try { callback({ event: name, payload }); } catch (error) { console.error(error); }
    }
  }

  document.addEventListener(PUSH_EVENT, (event) => {
    let message;
    try { message = JSON.parse(event.detail); } catch (_) { return; }
    deliver(message.event, message.payload);
  });

  function listen(name, callback) {
    if (!listeners.has(name)) listeners.set(name, new Map());
    const id = nextListenerId++;
    listeners.get(name).set(id, callback);
    return Promise.resolve(() => unlisten(id));
  }

  function unlisten(id) {
    for (const group of listeners.values()) group.delete(id);
  }

  // The host's operations by the names this interface gives them, filled in
  // when the host is built from its one table of page operations: `window`
  // holds the methods of a window handle, `page` the other calls.
  const OPERATIONS = __DASOMPAN_PAGE_OPERATIONS__;
  const page = OPERATIONS.page;

  function windowHandle(label) {
    const target = label === undefined ? {} : { label };
    const handle = { label };
    for (const [method, name] of Object.entries(OPERATIONS.window)) {
      handle[method] = () => send(name, Object.assign({}, target));
    }
    return handle;
  }

  const currentWindow = windowHandle(undefined);
  currentWindow.label = __DASOMPAN_WINDOW_LABEL__;
  currentWindow.onResized = (callback) => listen(RESIZED, () => callback());

  const shell = Object.freeze({
    invoke,
    currentWindow: Object.freeze(currentWindow),
    windows: Object.freeze({
      create: (label, options) => send(page.createWindow, { label, options: options || {} }),
      // Resolves with a handle when a window of that label is open, else null.
      lookup: (label) => send(page.lookupWindow, { label }).then((found) => (found ? windowHandle(label) : null)),
    }),
    events: Object.freeze({
      emit: (event, payload) => send(page.emit, { event, payload: payload === undefined ? null : payload }),
      emitTo: (label, event, payload) => send(page.emitTo, { label, event, payload: payload === undefined ? null : payload }),
      listen,
      unlisten: (id) => unlisten(id),
    }),
  });

  Object.defineProperty(window, 'dasompanShell', { value: shell, enumerable: false });

  // Native boxes that never block the document: alert returns at once,
  // confirm answers later as a promise.
  window.alert = (message) => { send(page.message, { message: String(message === undefined ? '' : message) }).catch(() => {}); };
  window.confirm = (message) => send(page.confirm, { message: String(message === undefined ? '' : message) });

  // Drag regions: a primary press directly on a marked element moves the
  // window, a double press toggles maximise. Presses on unmarked children
  // stay with the page. The move starts only once the pointer travels, so
  // the window manager's grab never swallows the second press of a double press.
  const DRAG_START_PX = 3;
  let pressedAt = null;

  window.addEventListener('mousedown', (event) => {
    pressedAt = null;
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-drag-region')) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    // Every second press of a run toggles: a double press made soon after
    // another one on the same spot arrives as presses 3 and 4 of one run, and
    // must toggle back, not twice or not at all.
    if (event.detail >= 2 && event.detail % 2 === 0) send(OPERATIONS.window.toggleMaximize, {}).catch(() => {});
    else pressedAt = { x: event.screenX, y: event.screenY };
  }, true);

  window.addEventListener('mousemove', (event) => {
    if (!pressedAt) return;
    if ((event.buttons & 1) === 0) { pressedAt = null; return; }
    if (Math.abs(event.screenX - pressedAt.x) + Math.abs(event.screenY - pressedAt.y) < DRAG_START_PX) return;
    pressedAt = null;
    send(page.startDragging, {}).catch(() => {});
  }, true);

  window.addEventListener('mouseup', () => { pressedAt = null; }, true);
})();
