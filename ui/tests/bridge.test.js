'use strict';

const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { plain, settle } = require('../../test-support/board-modules');
const { createFakeClock, createFakeShell, loadBridge } = require('./helpers/fake-shell');
const { expandPieced } = require('../../test-support/fake-host');

const CORK = { bg: '#e6d5b8', frame: '#6d4c41', accent: '#6d4c41', accentFg: '#fff' };

function boardWithShell(shellOptions) {
  const fake = createFakeShell(shellOptions);
  const clock = createFakeClock();
  const errors = [];
  const console = { log() {}, warn() {}, error: (...args) => errors.push(args) };
  const window = loadBridge({ shell: fake, clock, console });
  return { fake, clock, window, errors };
}

// Collects rejections nobody handled while `body` runs.
async function unhandledDuring(body) {
  const seen = [];
  const onRejection = (reason) => seen.push(reason);
  process.on('unhandledRejection', onRejection);
  try {
    await body();
    await settle();
  } finally {
    process.off('unhandledRejection', onRejection);
  }
  return seen;
}

const positionsOf = (fake) => fake.callsOf('create').map(({ args }) => [args.x, args.y]);

describe('bridge set-up', () => {
  test('an ordinary browser gets none of the host objects', () => {
    const window = loadBridge();
    for (const name of ['win', 'tool', 'settings', 'backup']) assert.equal(window[name], undefined, name);
  });

  test('inside the host all four objects exist', () => {
    const { window } = boardWithShell();
    for (const name of ['win', 'tool', 'settings', 'backup']) assert.equal(typeof window[name], 'object', name);
  });
});

describe('tool.open', () => {
  const BOARDS = [
    { name: 'at 100 %', position: { x: 100, y: 50 }, size: { width: 1600, height: 950 }, scale: 1, first: [590, 265] },
    { name: 'at 150 %', position: { x: 150, y: 75 }, size: { width: 2400, height: 1425 }, scale: 1.5, first: [590, 265] },
    // Logical bounds (80.8, 40) 1603.2 × 952.8: rounding the position or the
    // size before centring would move the window by a pixel.
    { name: 'at 125 % with fractions', position: { x: 101, y: 50 }, size: { width: 2004, height: 1191 }, scale: 1.25, first: [572, 256] },
  ];
  for (const board of BOARDS) {
    test(`centres the first timer on the board ${board.name}`, async () => {
      const { fake, window } = boardWithShell(board);
      await window.tool.open('timer', CORK);
      assert.deepEqual(positionsOf(fake), [board.first]);
    });
  }

  test('cascades by 28 px and starts over with the ninth window', async () => {
    const { fake, window } = boardWithShell();
    for (let i = 0; i < 9; i += 1) await window.tool.open('timer', CORK);
    assert.deepEqual(positionsOf(fake), [
      [590, 265], [618, 293], [646, 321], [674, 349], [702, 377],
      [730, 405], [758, 433], [786, 461], [590, 265],
    ]);
  });

  test('creates a hidden, frameless, always-on-top window themed from the payload', async () => {
    const { fake, window } = boardWithShell();
    await window.tool.open('timer', CORK);
    const [call] = fake.callsOf('create');
    assert.deepEqual(call.args, {
      url: 'tools/timer.html?bg=%23e6d5b8&frame=%236d4c41&accent=%236d4c41&accentFg=%23fff',
      title: '타이머',
      width: 620,
      height: 520,
      x: 590,
      y: 265,
      minWidth: 380,
      minHeight: 320,
      decorations: false,
      alwaysOnTop: true,
      backgroundColor: '#6d4c41',
      visible: false,
      resizable: true,
      maximizable: true,
    });
  });

  const THEMES = [
    { name: 'no theme', theme: undefined, url: 'tools/timer.html?', background: '#5d4037' },
    { name: 'empty theme', theme: {}, url: 'tools/timer.html?', background: '#5d4037' },
    { name: 'theme without frame', theme: { bg: '#000', accentFg: 'rgb(1, 2, 3)' }, url: 'tools/timer.html?bg=%23000&accentFg=rgb(1%2C%202%2C%203)', background: '#5d4037' },
    { name: 'member order kept', theme: { frame: '#123456', bg: '#fff' }, url: 'tools/timer.html?frame=%23123456&bg=%23fff', background: '#123456' },
  ];
  for (const { name, theme, url, background } of THEMES) {
    test(`address and background for ${name}`, async () => {
      const { fake, window } = boardWithShell();
      await window.tool.open('timer', theme);
      const [{ args }] = fake.callsOf('create');
      assert.equal(args.url, url);
      assert.equal(args.backgroundColor, background);
    });
  }

  test('two quick opens in the same millisecond get different labels', async () => {
    const { fake, clock, window } = boardWithShell();
    await Promise.all([window.tool.open('timer', CORK), window.tool.open('timer', CORK)]);
    const stamp = clock.now.toString(36);
    assert.deepEqual(fake.callsOf('create').map((call) => call.label), [`timer_${stamp}_1`, `timer_${stamp}_2`]);
    assert.deepEqual(positionsOf(fake), [[590, 265], [618, 293]]);
  });

  test('an unknown key opens nothing and does not advance the cascade', async () => {
    const { fake, clock, window } = boardWithShell();
    await window.tool.open('stopwatch', CORK);
    assert.deepEqual(fake.calls, []);
    assert.equal(clock.pendingTimers(), 0);
    await window.tool.open('timer', CORK);
    assert.deepEqual(fake.callsOf('create').map((call) => [call.label.endsWith('_1'), call.args.x]), [[true, 590]]);
  });

  test('shows the window itself 1500 ms after the request, not earlier', async () => {
    const { fake, clock, window } = boardWithShell();
    await window.tool.open('timer', CORK);
    const [{ label }] = fake.callsOf('create');
    clock.advance(1499);
    await settle();
    assert.deepEqual(fake.callsOf('show'), []);
    clock.advance(1);
    await settle();
    assert.deepEqual(fake.callsOf('show'), [{ op: 'show', label }]);
  });

  const RESCUE_FAILURES = [
    { name: 'the show fails', breakWindow: (fake, label) => fake.openWindows.set(label, { failShow: true }) },
    { name: 'the window is closed already', breakWindow: (fake, label) => fake.openWindows.delete(label) },
  ];
  for (const { name, breakWindow } of RESCUE_FAILURES) {
    test(`the late show stays silent when ${name}`, async () => {
      const { fake, clock, window } = boardWithShell();
      const unhandled = await unhandledDuring(async () => {
        await window.tool.open('timer', CORK);
        breakWindow(fake, fake.callsOf('create')[0].label);
        clock.advance(1500);
      });
      assert.deepEqual(unhandled, []);
    });
  }

  const CREATE_OUTCOMES = [
    { name: 'still pending', result: () => new Promise(() => {}) },
    { name: 'failed', result: () => Promise.reject(new Error('웹뷰를 만들 수 없습니다')) },
  ];
  for (const { name, result } of CREATE_OUTCOMES) {
    test(`resolves without waiting for a creation that is ${name}`, async () => {
      const { fake, window } = boardWithShell();
      fake.createResult = result;
      let resolved = false;
      const unhandled = await unhandledDuring(async () => {
        window.tool.open('timer', CORK).then(() => { resolved = true; });
      });
      assert.equal(resolved, true);
      assert.deepEqual(unhandled, []);
    });
  }
});

describe('tool.openUrl', () => {
  test('focuses the window of that label when it is open and creates nothing', async () => {
    const { fake, window } = boardWithShell();
    fake.openWindows.set('web_w7', {});
    await window.tool.openUrl('web_w7', 'https://example.org/', '학급 누리집');
    assert.deepEqual(fake.callsOf('setFocus'), [{ op: 'setFocus', label: 'web_w7' }]);
    assert.deepEqual(fake.callsOf('create'), []);
  });

  const TITLES = [
    { given: '학급 누리집', shown: '학급 누리집' },
    { given: '', shown: 'https://example.org/' },
  ];
  for (const { given, shown } of TITLES) {
    test(`opens a framed window over the board titled "${shown}"`, async () => {
      // Logical bounds (80.8, 40) 1600.8 × 950.4.
      const { fake, window } = boardWithShell({ position: { x: 101, y: 50 }, size: { width: 2001, height: 1188 }, scale: 1.25 });
      await window.tool.openUrl('web_w7', 'https://example.org/', given);
      assert.deepEqual(fake.callsOf('create'), [{
        op: 'create',
        label: 'web_w7',
        args: { url: 'https://example.org/', title: shown, width: 1601, height: 950, x: 81, y: 40, decorations: true, visible: true },
      }]);
    });
  }
});

describe('window and theme events', () => {
  test('onMaximizeChange reports at once and again after every resize', async () => {
    const { fake, window } = boardWithShell();
    const reports = [];
    window.win.onMaximizeChange((maximized) => reports.push(maximized));
    await settle();
    assert.deepEqual(reports, [false]);
    fake.resize();
    await settle();
    fake.maximized = true;
    fake.resize();
    await settle();
    assert.deepEqual(reports, [false, false, true]);
  });

  test('setTheme broadcasts the payload and onTheme hands it to the callback', async () => {
    const { fake, window } = boardWithShell();
    const received = [];
    await window.tool.onTheme((theme) => received.push(plain(theme)));
    await window.tool.setTheme(CORK);
    fake.deliver('tool:other', { bg: '#000' });
    assert.deepEqual(fake.callsOf('emit'), [{ op: 'emit', event: 'tool:theme', args: CORK }]);
    assert.deepEqual(received, [CORK]);
  });
});

describe('host commands', () => {
  const BACKUP_RESULT = { success: true, canceled: false, path: 'C:\\Users\\교사\\다솜판백업(250301).json' };
  const COMMANDS = [
    { name: 'settings.load', call: (w) => w.settings.load(), command: 'settings_load', args: {}, answer: '{"theme":"cork"}', result: '{"theme":"cork"}' },
    { name: 'settings.load without a file', call: (w) => w.settings.load(), command: 'settings_load', args: {}, answer: null, result: null },
    { name: 'settings.save', call: (w) => w.settings.save('{"a":1}'), command: 'settings_save', args: { content: '{"a":1}' }, answer: null, result: null },
    {
      name: 'settings.setAside',
      call: (w) => w.settings.setAside('unreadable'),
      command: 'settings_set_aside',
      args: { kind: 'unreadable' },
      answer: { path: '/home/교사/.local/share/kr.varnelo.board/settings.unreadable-2026-12-16.json' },
      result: '/home/교사/.local/share/kr.varnelo.board/settings.unreadable-2026-12-16.json',
    },
    {
      name: 'settings.save over a file changed on disk',
      call: (w) => w.settings.save('{"a":2}'),
      command: 'settings_save',
      args: { content: '{"a":2}' },
      answer: { changedOnDisk: { path: '/home/교사/.local/share/kr.varnelo.board/settings.replaced-2026-12-16.json', name: 'settings.replaced-2026-12-16.json' } },
      result: { changedOnDisk: { path: '/home/교사/.local/share/kr.varnelo.board/settings.replaced-2026-12-16.json', name: 'settings.replaced-2026-12-16.json' } },
    },
    {
      name: 'settings.loadCopy',
      call: (w) => w.settings.loadCopy('settings.replaced-2026-12-16.json'),
      command: 'settings_load_copy',
      args: { name: 'settings.replaced-2026-12-16.json' },
      answer: '{"theme":"cork"}',
      result: '{"theme":"cork"}',
    },
    { name: 'settings.setAside without a file', call: (w) => w.settings.setAside('replaced'), command: 'settings_set_aside', args: { kind: 'replaced' }, answer: null, result: null },
    {
      name: 'backup.save',
      call: (w) => w.backup.save('{\n  "a": 1\n}', '다솜판백업(250301).json'),
      command: 'backup_save',
      args: { content: '{\n  "a": 1\n}', defaultName: '다솜판백업(250301).json' },
      answer: BACKUP_RESULT,
      result: BACKUP_RESULT,
    },
  ];

  for (const { name, call, command, args, answer, result } of COMMANDS) {
    test(`${name} calls ${command} and resolves with its answer`, async () => {
      const { fake, window } = boardWithShell();
      fake.commands[command] = () => answer;
      assert.deepEqual(await call(window), result);
      assert.deepEqual(fake.callsOf('invoke'), [{ op: 'invoke', command, args }]);
    });

    test(`${name} rejects with the host's error text`, async () => {
      const { fake, window } = boardWithShell();
      const text = '액세스가 거부되었습니다. (os error 5)';
      fake.commands[command] = () => { throw text; };
      await assert.rejects(call(window), (error) => error instanceof Error && error.message === text);
    });
  }
});

describe('settings.save with long pictures', () => {
  const picture = (letter, length) => `data:image/png;base64,${letter.repeat(length)}`;
  const P = picture('A', 20000);
  const Q = picture('B', 20000);
  const SHORT = picture('C', 100);
  const doc = (...images) => JSON.stringify({ title: '메모', images });
  const sent = (fake) => fake.callsOf('invoke').map(({ args }) => args.content);
  test('a picture crosses once; later saves name it, and each expands to its document exactly', async () => {
    const { fake, window } = boardWithShell();
    fake.commands.settings_save = () => null;
    const documents = [doc(P), doc(P, P), doc(Q, P, SHORT), doc(SHORT), doc(Q), doc(P)];
    for (const d of documents) await window.settings.save(d);
    const wires = sent(fake);
    const held = new Map();
    assert.deepEqual(wires.map((wire) => expandPieced(wire, held)), documents);
    assert.ok(wires[1].length < 200, 'the second save names the picture it already sent');
    assert.equal(wires[3], documents[3], 'a document without long texts goes as it is');
    assert.ok(wires[4].length < 200, 'a document without long texts leaves the held pictures as they were');
    assert.ok(wires[5].includes(P), 'a picture the latest named document left out is given again');
  });

  // A memo keeps its pictures inside its markup, where the quotes around an
  // address are escaped in the stored text: the board's biggest pictures.
  test('a picture inside a memo\'s markup crosses once as well, and texts with escapes are sent exactly', async () => {
    const { fake, window } = boardWithShell();
    fake.commands.settings_save = () => null;
    const memo = (typed, ...images) => JSON.stringify({
      widgets: [{ type: 'memo', title: '알림장', textHtml: typed + images.map((src) => `<img class="memo-inline-img" src="${src}">`).join('') }],
    });
    const LOOKALIKE = 'data:' + '"줄\\바꿈"\n\t'.repeat(3000);
    const documents = [memo('가', P), memo('가나', P), memo('가나다', P, Q), memo(LOOKALIKE, Q), memo(LOOKALIKE + '!', Q), memo('', P)];
    for (const d of documents) await window.settings.save(d);
    const wires = sent(fake);
    const held = new Map();
    assert.deepEqual(wires.map((wire) => expandPieced(wire, held)), documents);
    assert.ok(wires[1].length < 300, 'the second save names the picture it already sent');
    assert.ok(wires[2].length < Q.length + 300 && wires[2].includes(Q), 'only the new picture crosses');
    assert.ok(wires[5].includes(P), 'a picture the latest named document left out is given again');
  });

  test('a save that named pictures and failed is sent once more whole, and the next one gives every picture', async () => {
    const { fake, window } = boardWithShell();
    let refuse = false;
    fake.commands.settings_save = () => { if (refuse) { refuse = false; throw '보드 내용을 저장하지 못했습니다.'; } return null; };
    await window.settings.save(doc(P));
    refuse = true;
    await window.settings.save(doc(P, Q));
    await window.settings.save(doc(P, Q));
    const wires = sent(fake);
    assert.equal(wires.length, 4);
    assert.equal(wires[2], doc(P, Q), 'the retry carries the whole document');
    assert.ok(wires[3].includes(P) && wires[3].includes(Q), 'after a failure every picture is given again');
  });

  test('when the whole document fails too, the save rejects with the host\'s text', async () => {
    const { fake, window } = boardWithShell();
    fake.commands.settings_save = () => null;
    await window.settings.save(doc(P));
    fake.commands.settings_save = () => { throw '디스크가 가득 찼습니다.'; };
    await assert.rejects(window.settings.save(doc(P)), (error) => error.message === '디스크가 가득 찼습니다.');
  });
});
