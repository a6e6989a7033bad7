// UI bridge: the only place where the board documents talk to the desktop
// shell. It builds `window.win`, `window.tool`, `window.settings` and
// `window.backup`; the rest of the board only checks whether they exist, so
// in an ordinary browser (no `window.dasompanShell`) none of them is built
// and every caller falls back to plain browser behaviour.
//
// A classic script, loaded before the board's modules and by the tool
// windows; it leaves no names of its own on the page but those four.
// @ts-check
(() => {
  'use strict';

  const THEME_EVENT = 'tool:theme';
  const FALLBACK_FRAME = '#5d4037';
  const TOOL_WINDOWS = {
    timer: { file: 'tools/timer.html', width: 620, height: 520, title: '타이머' },
  };

  // Tool windows opened from this document so far; it staggers new windows and
  // keeps labels unique even within one millisecond. Never reset.
  let toolOpenCount = 0;

  const TOOL_MIN_WIDTH = 380;
  const TOOL_MIN_HEIGHT = 320;
  const CASCADE_STEPS = 8;
  const CASCADE_STEP_PX = 28;
  // Normally the tool document shows its window itself once painted; this late
  // show only rescues a window whose document never got that far.
  const TOOL_RESCUE_SHOW_MS = 1500;

  // Position and size of a window in logical pixels. The three values are read
  // together so they describe the same moment; they are left unrounded so each
  // caller rounds only its final result.
  function readWindowBounds(handle) {
    return Promise.all([handle.outerPosition(), handle.outerSize(), handle.scaleFactor()])
      .then(([position, size, scale]) => ({
        x: position.x / scale,
        y: position.y / scale,
        width: size.width / scale,
        height: size.height / scale,
      }));
  }

  // The theme payload as a query string, members in the payload's own order.
  // Colour values contain "#", which must be escaped to survive in an address.
  function themeQuery(theme) {
    return Object.keys(theme || {})
      .map((name) => encodeURIComponent(name) + '=' + encodeURIComponent(theme[name]))
      .join('&');
  }

  function makeWinApi(current) {
    return {
      minimize: () => current.minimize(),
      toggleMaximize: () => current.toggleMaximize(),
      close: () => current.close(),
      // The shell has no maximise notification of its own, but maximising and
      // restoring always change the size, so every resize re-reads the state.
      onMaximizeChange(callback) {
        const report = () => {
          current.isMaximized().then(callback, (error) => console.error('창 상태 확인 실패:', error));
        };
        current.onResized(report);
        report();
      },
    };
  }

  function makeToolApi(shell) {
    const current = shell.currentWindow;

    async function open(key, theme) {
      const entry = TOOL_WINDOWS[key];
      if (!entry) return;
      let bounds;
      try {
        bounds = await readWindowBounds(current);
      } catch (error) {
        console.error('도구 창 열기 실패:', error);
        return;
      }
      const shift = (toolOpenCount % CASCADE_STEPS) * CASCADE_STEP_PX;
      toolOpenCount += 1;
      const label = key + '_' + Date.now().toString(36) + '_' + toolOpenCount;
      // Created hidden so the first visible frame is the painted tool in the
      // theme's colours; the background colour covers the moment before that.
      shell.windows.create(label, {
        url: entry.file + '?' + themeQuery(theme),
        title: entry.title,
        width: entry.width,
        height: entry.height,
        x: Math.round(bounds.x + (bounds.width - entry.width) / 2) + shift,
        y: Math.round(bounds.y + (bounds.height - entry.height) / 2) + shift,
        minWidth: TOOL_MIN_WIDTH,
        minHeight: TOOL_MIN_HEIGHT,
        decorations: false,
        alwaysOnTop: true,
        backgroundColor: (theme && theme.frame) || FALLBACK_FRAME,
        visible: false,
        resizable: true,
        maximizable: true,
      }).catch((error) => console.error('도구 창 생성 실패:', error));
      setTimeout(() => {
        // The window may be gone already; nothing to do then.
        shell.windows.lookup(label)
          .then((handle) => handle && handle.show())
          .catch(() => {});
      }, TOOL_RESCUE_SHOW_MS);
    }

    async function openUrl(label, url, title) {
      try {
        const existing = await shell.windows.lookup(label);
        if (existing) {
          await existing.setFocus();
          return;
        }
        const bounds = await readWindowBounds(current);
        // Framed, so the teacher can move and close a page that has no title bar of ours.
        await shell.windows.create(label, {
          url,
          title: title || url,
          width: Math.round(bounds.width),
          height: Math.round(bounds.height),
          x: Math.round(bounds.x),
          y: Math.round(bounds.y),
          decorations: true,
          visible: true,
        });
      } catch (error) {
        console.error('웹 페이지 창 열기 실패:', error);
      }
    }

    return {
      open,
      openUrl,
      setTheme: (theme) => shell.events.emit(THEME_EVENT, theme)
        .catch((error) => console.error('테마 전달 실패:', error)),
      onTheme: (callback) => shell.events.listen(THEME_EVENT, (event) => callback(event.payload)),
    };
  }

  // Long strings of the document (pictures as data addresses) cross to the
  // host once; later saves name them, and the host writes them back in. The
  // host keeps what the latest document in this form gave or named, and so
  // does this side (a document without long texts goes plain and changes
  // nothing of that). Raw control characters never occur in JSON text, so they
  // mark the names unmistakably (the host reads the same form).
  const PIECED_MARK = '\u0002';
  const PIECE_MIN_LENGTH = 16 * 1024;

  function makePiecedDocuments() {
    // text -> id, as the host holds them. Looked up by length first and then
    // compared: hashing a picture of megabytes at every save costs more than
    // comparing it with the few of the same length.
    /** @type {Map<number, {text: string, id: string}[]>} */
    let known = new Map();
    let nextId = 1;

    /** @param {Map<number, {text: string, id: string}[]>} table @param {string} text */
    const find = (table, text) => (table.get(text.length) || []).find((entry) => entry.text === text)?.id;
    /** @param {Map<number, {text: string, id: string}[]>} table @param {string} text @param {string} id */
    const keep = (table, text, id) => {
      const entries = table.get(text.length);
      if (entries) entries.push({ text, id });
      else table.set(text.length, [{ text, id }]);
    };

    // The document in the form that names the texts the host holds already.
    function toWire(content) {
      /** @type {Map<number, {text: string, id: string}[]>} */
      const named = new Map();
      const parts = [PIECED_MARK];
      let copied = 0;
      let at = content.indexOf('"data:');
      while (at >= 0) {
        const start = at + 1;
        const end = content.indexOf('"', start);
        if (end < 0) break;
        const text = end - start >= PIECE_MIN_LENGTH ? content.slice(start, end) : '';
        // The host puts a text back exactly as it was cut out, so a text
        // need not be a whole JSON string: a memo's picture stands in its
        // markup between escaped quotes, and its text ends with the
        // backslash of the closing one.
        let piece = '';
        if (text) {
          const id = find(named, text) ?? find(known, text);
          if (id !== undefined) {
            piece = '\u0000' + id + '\u0000';
            if (find(named, text) === undefined) keep(named, text, id);
          } else {
            const fresh = String(nextId++);
            piece = '\u0001' + fresh + '\u0001' + text + '\u0001';
            keep(named, text, fresh);
          }
        }
        if (piece) {
          parts.push(content.slice(copied, start), piece);
          copied = end;
        }
        at = content.indexOf('"data:', end + 1);
      }
      if (parts.length === 1) return content;
      parts.push(content.slice(copied));
      known = named;
      return parts.join('');
    }

    // After a failure the host may hold anything: every text is sent again.
    function forget() {
      known = new Map();
    }

    return { toWire, forget };
  }

  // Host command failures reject with the host's own error text as the message,
  // which callers show to the teacher as it is.
  function makeSettingsApi(shell) {
    const pieced = makePiecedDocuments();
    // Null, or where the host put a settings file that had been changed on
    // disk before it was replaced ({ changedOnDisk: { path, name } }).
    const sendWhole = (content) => shell.invoke('settings_save', { content })
      .then((answer) => (answer && answer.changedOnDisk ? { changedOnDisk: answer.changedOnDisk } : null));
    return {
      load: () => shell.invoke('settings_load', {}),
      // A save that named texts and failed is tried once more with every
      // text in it, so a host that lost track costs a save nothing.
      save: (content) => {
        const wire = typeof content === 'string' ? pieced.toWire(content) : content;
        if (wire === content) return sendWhole(content);
        return sendWhole(wire).catch(() => {
          pieced.forget();
          return sendWhole(content);
        });
      },
      // Copies the settings file aside ("unreadable" or "replaced") before the
      // board stops trusting it or replaces it; answers the copy's path, or
      // null when there is no file.
      setAside: (kind) => shell.invoke('settings_set_aside', { kind })
        .then((result) => (result && typeof result.path === 'string' ? result.path : null)),
      // The text of a copy put aside, by its file name.
      loadCopy: (name) => shell.invoke('settings_load_copy', { name }),
    };
  }

  function makeBackupApi(shell) {
    return {
      save: (content, defaultFileName) =>
        shell.invoke('backup_save', { content, defaultName: defaultFileName }),
    };
  }

  if (window.dasompanShell) {
    const shell = window.dasompanShell;
    window.win = makeWinApi(shell.currentWindow);
    window.tool = makeToolApi(shell);
    window.settings = makeSettingsApi(shell);
    window.backup = makeBackupApi(shell);
  }
})();
