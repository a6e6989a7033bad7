// The desktop host as the board's page sees it, for tests and benchmarks: the
// host's real page API (`window.dasompanShell`, as the build writes it from
// host/src/shell/page_api.js and the host's table of page operations)
// carried over a stand-in for the host's relay (host/src/backend/gtk/relay.js)
// to an object in Node that answers the calls.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const BUILD_DIR = path.resolve(process.env.DASOMPAN_BUILD_DIR || path.join(__dirname, '..', 'build'));
const PAGE_API = path.join(BUILD_DIR, 'host', 'generated', 'page_api.js');

// The page API as the host injects it into a window of this label.
function pageApiScript(label = 'main') {
  if (!fs.existsSync(PAGE_API)) {
    throw new Error(`${PAGE_API} is missing: the build writes it (make build, or set DASOMPAN_BUILD_DIR)`);
  }
  return fs.readFileSync(PAGE_API, 'utf8').replace('__DASOMPAN_WINDOW_LABEL__', JSON.stringify(label));
}

// Plays the relay's part on `doc`, the page's document: each call event of
// the page API goes to `answer(op, args)`, whose value or failure goes back
// as the reply event, as JSON text like the relay's. Answers a function that
// pushes an event to the page, as the host does. Runs in Node and, as its
// source text, in the page: it uses nothing from its surroundings.
function playRelay(doc, answer) {
  const send = (type, message) => doc.dispatchEvent(new CustomEvent(type, { detail: JSON.stringify(message) }));
  doc.addEventListener('dasompan-shell:call', (event) => {
    // A long text argument follows the call's JSON after its first line
    // feed, as the page API sends it to the relay.
    const text = event.detail;
    const cut = text.indexOf('\n');
    const call = JSON.parse(cut < 0 ? text : text.slice(0, cut));
    if (cut >= 0) {
      call.args.args[call.longText] = text.slice(cut + 1);
      delete call.longText;
    }
    Promise.resolve()
      .then(() => answer(call.op, call.args))
      .then(
        (value) => send('dasompan-shell:reply', { id: call.id, ok: true, value: value === undefined ? null : value }),
        (error) => send('dasompan-shell:reply', {
          id: call.id, ok: false, error: String(error && error.message !== undefined ? error.message : error),
        }),
      );
  });
  return (event, payload) => send('dasompan-shell:push', { event, payload: payload === undefined ? null : payload });
}

// The host as far as the board sees it. `file` is the settings file's text
// (null: no file); set `loadError` / `saveError` to make those commands fail,
// `holdSaves` to keep writes pending until `releaseSaves()`.
class FakeHost {
  constructor({ file = null } = {}) {
    this.file = file;
    this.loadError = null;
    this.saveError = null;
    this.saves = [];
    this.pieces = new Map();
    this.setAsides = [];
    this.backups = [];
    this.backupAnswer = { success: true, path: '/home/teacher/backup.json' };
    this.alerts = [];
    this.windowCalls = [];
    this.events = [];
    this.holdSaves = false;
    this.heldSaves = [];
  }

  releaseSaves() {
    for (const release of this.heldSaves.splice(0)) release();
  }

  async handle(op, args) {
    switch (op) {
      case 'command':
        return this.command(args.command, args.args || {});
      case 'dialog.message':
        this.alerts.push(args.message);
        return null;
      case 'dialog.confirm':
        this.alerts.push(args.message);
        return true;
      case 'event.emit':
      case 'event.emit_to':
        this.events.push({ op, ...args });
        return null;
      case 'window.is_maximized':
        this.windowCalls.push(op);
        return false;
      case 'window.outer_position':
        return { x: 100, y: 80 };
      case 'window.outer_size':
        return { width: 1600, height: 950 };
      case 'window.scale_factor':
        return 1;
      case 'window.lookup':
        return false;
      default:
        this.windowCalls.push(op);
        return null;
    }
  }

  // A document that names long texts sent with an earlier one (it starts
  // with \u0002; \u0001 id \u0001 text \u0001 gives a text, \u0000 id \u0000
  // names one), made whole again; only the latest document's texts are kept.
  expandPieces(wire) {
    if (typeof wire !== 'string' || !wire.startsWith('\u0002')) return wire;
    const kept = new Map();
    const whole = wire.slice(1).replace(/\u0001(\d{1,9})\u0001([^\u0000-\u0002]*)\u0001|\u0000(\d{1,9})\u0000/g,
      (_, givenId, text, namedId) => {
        if (givenId !== undefined) {
          kept.set(givenId, text);
          return text;
        }
        const found = kept.has(namedId) ? kept.get(namedId) : this.pieces.get(namedId);
        if (found === undefined) throw new Error('보드 내용을 저장하지 못했습니다. 다시 저장합니다.');
        kept.set(namedId, found);
        return found;
      });
    if (/[\u0000-\u0002]/.test(whole)) throw new Error('보드 내용을 저장하지 못했습니다. 다시 저장합니다.');
    this.pieces = kept;
    return whole;
  }

  async command(name, args) {
    if (name === 'settings_load') {
      if (this.loadError) throw new Error(this.loadError);
      return this.file === null ? '' : this.file;
    }
    if (name === 'settings_save') {
      // Expanded at once, in the order the saves arrive, as the host does.
      const content = this.expandPieces(args.content);
      if (this.holdSaves) await new Promise((release) => this.heldSaves.push(release));
      if (this.saveError) throw new Error(this.saveError);
      this.saves.push(content);
      this.file = content;
      return null;
    }
    if (name === 'settings_set_aside') {
      this.setAsides.push(args.kind);
      return this.file === null ? null : { path: `/home/teacher/.local/share/kr.varnelo.board/settings.${args.kind}-2026-12-16.json` };
    }
    if (name === 'backup_save') {
      this.backups.push(args);
      return this.backupAnswer;
    }
    throw new Error(`command ${name} is not allowed`);
  }
}

// The host's reading of a document in the pieced form the page sends (texts
// it holds already named, new ones given once), for stand-in hosts: `held`
// keeps the given texts from one document to the next. Runs in Node and, as
// its source text, in a page: it uses nothing from its surroundings.
function expandPieced(wire, held) {
  if (!wire.startsWith('\u0002')) return wire;
  return wire.slice(1).replace(/\u0001(\d+)\u0001([^\u0001]*)\u0001|\u0000(\d+)\u0000/g, (_, id, text, named) => {
    if (id !== undefined) {
      held.set(id, text);
      return text;
    }
    if (!held.has(named)) throw new Error(`never given: ${named}`);
    return held.get(named);
  });
}

module.exports = { FakeHost, pageApiScript, playRelay, expandPieced };
