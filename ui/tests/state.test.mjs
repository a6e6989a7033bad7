import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard, plain, settle } from '../../test-support/board-modules.js';

// ---------------------------------------------------------------------------
// Fakes

// Local storage as the web view offers it; `quota` makes it refuse longer
// values the way a full store does, `failRead` makes every read throw.
function createStorage({ entries = {}, quota = Infinity, failRead = false } = {}) {
  const map = new Map(Object.entries(entries));
  return {
    writes: [],
    getItem(key) {
      if (failRead) throw new DOMException('The operation is insecure.', 'SecurityError');
      return map.has(key) ? map.get(key) : null;
    },
    setItem(key, value) {
      const text = String(value);
      if (text.length > quota) {
        throw new DOMException(`Setting the value of '${key}' exceeded the quota.`, 'QuotaExceededError');
      }
      map.set(key, text);
      this.writes.push(key);
    },
    removeItem(key) {
      map.delete(key);
    },
    // For the tests only; the board never calls it.
    stored: (key) => (map.has(key) ? map.get(key) : null),
  };
}

// The bridge's settings service. With `hold`, writes stay in flight until
// the test releases them, oldest first, like the host's queue.
function createSettings({ file = '', loadError = null, saveError = null, hold = false } = {}) {
  const settings = {
    saves: [],
    onDisk: null,
    pending: [],
    saveError,
    // Every request in the order the host receives it: the order matters
    // when a file is put aside before it is replaced.
    requests: [],
    load: () => (loadError ? Promise.reject(loadError) : Promise.resolve(file)),
    setAside(kind) {
      settings.requests.push(['setAside', kind]);
      return Promise.resolve(`/data/kr.varnelo.board/settings.${kind}-2026-12-16.json`);
    },
    save(content) {
      settings.saves.push(content);
      settings.requests.push(['save']);
      if (settings.saveError) return Promise.reject(settings.saveError);
      if (!hold) {
        settings.onDisk = content;
        return Promise.resolve(null);
      }
      return new Promise((resolve) => settings.pending.push(() => {
        settings.onDisk = content;
        resolve(null);
      }));
    },
    releaseOne: () => settings.pending.shift()(),
  };
  return settings;
}

// Loads the board's modules into a fresh page. Records what the teacher
// would see (alerts, toasts), what the console gets, and which parts of the
// screen the stores called (`screen` replaces or takes away some of them).
async function createBoard({ storage = createStorage(), settings, backup, seed, globals = {}, screen = {} } = {}) {
  const seen = { logs: [], alerts: [], toasts: [], calls: [], warnings: [] };
  const timers = [];
  const record = (name) => (...args) => seen.calls.push([name, ...args]);
  const standIns = {
    'default-state.js': `export const DEFAULT_STATE = ${seed === undefined ? 'undefined' : JSON.stringify(seed)};`,
  };
  const board = await loadBoard({ modules: ['js/backup.js'], standIns, globals: {
    localStorage: storage,
    console: { log() {}, warn: (...args) => seen.logs.push(args), error: (...args) => seen.logs.push(args) },
    alert: (message) => seen.alerts.push(message),
    // Timers run only when the test says so.
    setTimeout: (callback) => timers.push(callback),
    clearTimeout: () => {},
    settings,
    backup,
    ...globals,
  } });
  const parts = {
    showToast: (message) => seen.toasts.push(message),
    applyColors: record('applyColors'),
    buildUnderlay: record('buildUnderlay'),
    buildGrid: record('buildGrid'),
    fetchMealForDate: record('fetchMealForDate'),
    closeSettings: record('closeSettings'),
    setSaveWarning: (kind) => seen.warnings.push(kind),
    ...screen,
  };
  board.run('connectStoreScreen')(Object.fromEntries(Object.entries(parts).filter(([, part]) => part !== undefined)));
  const runTimers = () => timers.splice(0).forEach((callback) => callback());
  return { ...board, ...seen, storage, settings, runTimers, state: () => board.run('state') };
}

// A stored text's document, without the save counter that only the stored
// texts carry.
function storedDocument(text) {
  const { saveCount, ...doc } = JSON.parse(text);
  return doc;
}
const saveCountIn = (text) => JSON.parse(text).saveCount;

const logged = (board, message) => board.logs.find((args) => args[0] === message);

// ---------------------------------------------------------------------------
// Normalisation

// The symbol server's address comes from the catalogue script, as in the page.
const normalizer = await loadBoard();
const KAAC_BASE = normalizer.run('KAAC_BASE');
const KIMCHI_SYMBOL = KAAC_BASE + 'n2_eum_sig_/n2_eum_ryo_/gim_ci_.png';
const normalize = (raw) => plain(normalizer.run('normalizeState')(raw));
const widgetsOf = (raw) => normalize(raw).widgets;

const MEMBERS = ['school', 'theme', 'widgets', 'colors', 'mealSymbols', 'customMealSymbols', 'events', 'eventStyles', 'draw'];
const DEFAULT_LAYOUT = [
  { id: 'text1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '', color: '#fff176', align: 'center' },
  { id: 'clock', type: 'clock', x: 5, y: 0, w: 3, h: 1 },
  { id: 'calendar', type: 'calendar', x: 0, y: 1, w: 3, h: 4 },
  { id: 'meal', type: 'meal', x: 3, y: 1, w: 5, h: 2 },
];
const DEFAULT_DOCUMENT = {
  school: null,
  theme: 'forest',
  widgets: DEFAULT_LAYOUT,
  colors: { bg: '#0f2e21', frame: '#5d4037' },
  mealSymbols: {},
  customMealSymbols: [],
  events: {},
  eventStyles: {},
  draw: { names: [] },
};
const THEME_COLORS = {
  forest: { bg: '#0f2e21', frame: '#5d4037' },
  cork: { bg: '#e6d5b8', frame: '#6d4c41' },
  pink: { bg: '#fce4ec', frame: '#F18BA7' },
  ivory: { bg: '#fdfbf7', frame: '#a89078' },
  charcoal: { bg: '#23272a', frame: '#433b37' },
};
const MIN_SIZE = {
  clock: [2, 1], analogclock: [2, 2], calendar: [2, 2], meal: [3, 2], text: [2, 1], timetable: [1, 3],
  memo: [2, 2], schedule: [2, 2], draw: [1, 1], timer: [1, 1], weblink: [1, 1],
};
const SINGLETONS = ['clock', 'analogclock', 'calendar', 'meal', 'schedule'];
const EMPTY_WEEK = { 월: ['', '', '', '', '', '', ''], 화: ['', '', '', '', '', '', ''], 수: ['', '', '', '', '', '', ''], 목: ['', '', '', '', '', '', ''], 금: ['', '', '', '', '', '', ''] };
const PERIODS = ['1교시', '2교시', '3교시', '4교시', '5교시', '6교시', '7교시'];
const NEW_ID = /^w_[0-9a-z]{4,10}$/;
const box = (w) => [w.type, w.x, w.y, w.w, w.h];
const clearIds = (widgets) => widgets.map((w) => ({ ...w, id: NEW_ID.test(w.id) ? '(new)' : w.id }));

describe('normalizeState: whole documents', () => {
  const CASES = [
    { name: 'a number', raw: 42, expect: DEFAULT_DOCUMENT },
    { name: 'a text', raw: '{"theme":"cork"}', expect: DEFAULT_DOCUMENT },
    { name: 'null', raw: null, expect: DEFAULT_DOCUMENT },
    { name: 'nothing', raw: undefined, expect: DEFAULT_DOCUMENT },
    { name: 'an empty array', raw: [], expect: DEFAULT_DOCUMENT },
    { name: 'an empty widget list', raw: { widgets: [] }, expect: DEFAULT_DOCUMENT },
    { name: 'only unusable widgets', raw: { widgets: [null, 3, 'clock', { type: 'nope' }, [], { type: 'roulettes' }] }, expect: DEFAULT_DOCUMENT },
    {
      name: 'a kept document with foreign members',
      raw: {
        version: 3,
        boardSlots: [{ type: 'memo', text: 'x' }],
        draw: { names: ['가'], seed: 7 },
        school: { atptCode: 'B10', schulCode: '7010057', name: '다솜초', sido: '서울' },
        theme: 'ivory',
        colors: { bg: '#000000', frame: '#111111', accent: '#222222' },
        widgets: [{ id: 'tm', type: 'timer', x: 11, y: 7, w: 1, h: 1, extra: true }],
        mealSymbols: { 김치: KIMCHI_SYMBOL },
        customMealSymbols: [{ label: '사진', url: 'data:image/jpeg;base64,AA' }],
        events: { 20260824: '2시 민방위' },
        eventStyles: { 20260824: { scale: 1.3, color: '#ff0000', bold: true } },
      },
      expect: {
        school: { atptCode: 'B10', schulCode: '7010057', name: '다솜초', sido: '서울' },
        theme: 'ivory',
        widgets: [{ id: 'tm', type: 'timer', x: 11, y: 7, w: 1, h: 1 }],
        colors: { bg: '#fdfbf7', frame: '#a89078' },
        mealSymbols: { 김치: KIMCHI_SYMBOL },
        customMealSymbols: [{ label: '사진', url: 'data:image/jpeg;base64,AA' }],
        events: { 20260824: '2시 민방위' },
        eventStyles: { 20260824: { scale: 1.3, color: '#ff0000' } },
        draw: { names: ['가'] },
      },
    },
  ];
  for (const { name, raw, expect } of CASES) {
    test(`${name} → ${expect === DEFAULT_DOCUMENT ? 'the default document' : 'the repaired document'}`, () => {
      const result = normalize(raw);
      assert.deepEqual(result, expect);
      assert.deepEqual(Object.keys(result), MEMBERS, 'members and their order');
    });
  }

  test('each call gives a new document, so editing one never changes the next', () => {
    const normalizeState = normalizer.run('normalizeState');
    const first = normalizeState(null);
    first.widgets[0].text = 'changed';
    first.draw.names.push('x');
    assert.deepEqual(plain(normalizeState(null)), DEFAULT_DOCUMENT);
    assert.deepEqual(plain(normalizer.run('defaultState()')).widgets, DEFAULT_LAYOUT);
  });

  test('the default document carries the whole forest entry as its colours', () => {
    assert.deepEqual(plain(normalizer.run('defaultState()')).colors, {
      label: '포레스트 그린', bg: '#0f2e21', frame: '#5d4037', accent: '#0f2e21', grid: 'rgba(255, 255, 255, 0.3)',
    });
  });
});

describe('isBoardDocument', () => {
  const deep = (open, inner, close, depth) => JSON.parse(open.repeat(depth) + inner + close.repeat(depth));
  const CASES = [
    ['an object', { widgets: [] }, true],
    ['an empty object', {}, true],
    ['a board nested 60 deep inside a member', { widgets: [], extra: deep('{"a":', '1', '}', 60) }, true],
    ['null', null, false],
    ['a number', 3, false],
    ['a text', 'x', false],
    ['a list', [], false],
    ['a list of objects', [{ widgets: [] }], false],
    ['objects nested 100,000 deep', deep('{"a":', '{}', '}', 100000), false],
    ['a member nested past the limit', { widgets: [], extra: deep('[', '', ']', 100) }, false],
  ];
  for (const [name, value, expected] of CASES) {
    test(`${name}: ${expected ? 'a board' : 'no board'}`, async () => {
      const board = await createBoard();
      assert.equal(board.modules['js/state.js'].isBoardDocument(value), expected);
    });
  }
});

describe('normalizeState: theme and colours', () => {
  const CASES = [
    [{ theme: 'cork', colors: { bg: '#000000', frame: '#111111' } }, 'cork'],
    [{ colors: { bg: '#fce4ec' } }, 'pink'],
    [{ colors: { bg: '#FCE4EC' } }, 'forest'],
    [{ colors: { bg: '#e6d5b8' } }, 'cork'],
    [{ colors: { bg: '#fdfbf7' } }, 'ivory'],
    [{ colors: { bg: '#23272a' } }, 'charcoal'],
    [{ colors: { bg: '#0f2e21' } }, 'forest'],
    [{ theme: 'Pink', colors: { bg: '#23272a' } }, 'charcoal'],
    [{ theme: 'dark' }, 'forest'],
    [{ theme: 'constructor', colors: { bg: 'toString' } }, 'forest'],
    [{ colors: null }, 'forest'],
    [{ colors: '#fce4ec' }, 'forest'],
    [{ colors: ['#fce4ec'] }, 'forest'],
  ];
  for (const [raw, theme] of CASES) {
    test(`${JSON.stringify(raw)} → ${theme}`, () => {
      const result = normalize(raw);
      assert.equal(result.theme, theme);
      assert.deepEqual(result.colors, THEME_COLORS[theme]);
    });
  }
});

describe('normalizeState: plain members', () => {
  const school = { atptCode: 'J10', schulCode: '7531234', name: '다솜초등학교', sido: '경기도' };
  const CASES = [
    ['school with a code', { school }, 'school', school],
    ['school with a name but no code', { school: { name: '다솜초' } }, 'school', null],
    ['school with an empty code', { school: { schulCode: '' } }, 'school', null],
    ['school with code 0', { school: { schulCode: 0 } }, 'school', null],
    ['school as text', { school: '7531234' }, 'school', null],
    // Only the four texts of the school search are kept, each bounded.
    [
      'school keeps its four texts, numbers as text, nothing else',
      { school: { atptCode: 'J10', schulCode: 7531234, name: { deep: [[[]]] }, sido: '경기도', extra: 'x'.repeat(50) } },
      'school',
      { atptCode: 'J10', schulCode: '7531234', name: '', sido: '경기도' },
    ],
    ['school texts are bounded', { school: { schulCode: '7531234', name: '가'.repeat(500) } }, 'school', { atptCode: '', schulCode: '7531234', name: '가'.repeat(200), sido: '' }],
    ['school whose code is an object', { school: { schulCode: { a: 1 } } }, 'school', null],
    // A list would lose every name-keyed entry when written as JSON.
    ['mealSymbols array becomes an object with its entries', { mealSymbols: [KIMCHI_SYMBOL] }, 'mealSymbols', { 0: KIMCHI_SYMBOL }],
    ['mealSymbols text', { mealSymbols: 'a' }, 'mealSymbols', {}],
    [
      'mealSymbols keep photos and symbols of the symbol server only',
      { mealSymbols: { 김치: KIMCHI_SYMBOL, 사진: 'data:image/webp;base64,AA', 비콘: 'http://tracker.example/p.png', 옛주소: 'https://example.com' + '/Symbol/Symbol/a.png', 글: 'data:text/html,<b>', 수: 5, 깊음: { a: [] } } },
      'mealSymbols',
      { 김치: KIMCHI_SYMBOL, 사진: 'data:image/webp;base64,AA' },
    ],
    ['events null', { events: null }, 'events', {}],
    ['events keep texts only, trimmed, never empty', { events: { x: 5, 20260824: ' 소풍 ', 20260825: '   ', 20260826: { deep: [] }, 20260827: null } }, 'events', { 20260824: '소풍' }],
    ['events texts are bounded', { events: { 20260824: '가'.repeat(12000) } }, 'events', { 20260824: '가'.repeat(10000) }],
    ['events array becomes an object with its entries', { events: ['소풍'] }, 'events', { 0: '소풍' }],
    [
      'customMealSymbols keeps photo records with a data picture, in order, with only their label and url',
      { customMealSymbols: [{ label: '김치', url: 'data:image/jpeg;base64,AA' }, { label: '밥' }, null, 0, '', { url: 5 }, 'data:x', { url: 'data:image/webp;base64,BB', extra: { deep: [] } }, { label: '비콘', url: 'http://tracker.example/p.png' }] },
      'customMealSymbols',
      [{ label: '김치', url: 'data:image/jpeg;base64,AA' }, { label: '사진', url: 'data:image/webp;base64,BB' }],
    ],
    ['customMealSymbols object', { customMealSymbols: { url: 'data:a' } }, 'customMealSymbols', []],
    [
      'eventStyles',
      {
        eventStyles: {
          20260101: { scale: 1 },
          20260102: { scale: 2 },
          20260103: { scale: 0.5 },
          20260104: { color: 'red' },
          20260105: { color: '#AbCdEf', scale: 1.3, note: 'x' },
          20260106: 'big',
          20260107: { scale: '1.3' },
          20260108: { scale: 1, color: '#123456' },
          20260109: null,
          20260110: { color: '#12345' },
        },
      },
      'eventStyles',
      { 20260102: { scale: 1.6 }, 20260103: { scale: 0.7 }, 20260105: { scale: 1.3, color: '#AbCdEf' }, 20260108: { color: '#123456' } },
    ],
    ['eventStyles array', { eventStyles: [{ scale: 1.3 }] }, 'eventStyles', { 0: { scale: 1.3 } }],
    ['eventStyles text', { eventStyles: 'x' }, 'eventStyles', {}],
    ['draw names as one text', { draw: { names: ' 민수, 지우\n 하린 ,,\n  \n' } }, 'draw', { names: ['민수', '지우', '하린'] }],
    ['draw names as a list', { draw: { names: ['  가 ', '', '   ', 3, null, ['다'], '나'] } }, 'draw', { names: ['가', '나'] }],
    ['draw names a number', { draw: { names: 5 } }, 'draw', { names: [] }],
    ['draw as text', { draw: '가,나' }, 'draw', { names: [] }],
  ];
  for (const [name, raw, member, expect] of CASES) {
    test(name, () => assert.deepEqual(normalize(raw)[member], expect));
  }

  test('an eventStyles key "__proto__" stays an ordinary entry', () => {
    const raw = JSON.parse('{"eventStyles":{"__proto__":{"scale":1.3},"later":{"scale":2}}}');
    const styles = normalizer.run('normalizeState')(raw).eventStyles;
    assert.deepEqual(Object.keys(styles), ['__proto__', 'later']);
    assert.equal(Object.getPrototypeOf(styles), normalizer.run('Object.prototype'));
  });
});

describe('normalizeState: widget records', () => {
  const CASES = [
    {
      name: 'two clocks: the first is kept',
      widgets: [{ id: 'c1', type: 'clock', x: 0, y: 0, w: 3, h: 1 }, { id: 'c2', type: 'clock', x: 0, y: 2, w: 3, h: 1 }],
      expect: [{ id: 'c1', type: 'clock', x: 0, y: 0, w: 3, h: 1 }],
    },
    {
      name: 'a banner reaching past the right edge moves left',
      widgets: [{ id: 't', type: 'text', x: 11, y: 0, w: 5, h: 1, text: '안녕', color: '#ffffff', align: 'left' }],
      expect: [{ id: 't', type: 'text', x: 7, y: 0, w: 5, h: 1, text: '안녕', color: '#ffffff', align: 'left' }],
    },
    {
      name: 'sizes: 0, missing, too small, text, fraction, huge',
      widgets: [
        { id: 'a', type: 'text', x: 0, y: 0, w: 0, h: 0 },
        { id: 'b', type: 'memo', x: 0, y: 1 },
        { id: 'c', type: 'timetable', x: 0, y: 3, w: 1, h: 1 },
        { id: 'd', type: 'timer', x: '4', y: ' 1 ', w: 'NaN', h: '1' },
        { id: 'e', type: 'draw', x: 5.5, y: 0.5, w: 1.4, h: 1.5 },
        { id: 'f', type: 'weblink', x: 1e308, y: -1e308, w: -7, h: null },
      ],
      expect: [
        ['text', 0, 0, 2, 1], ['memo', 0, 1, 2, 2], ['timetable', 0, 3, 1, 3],
        ['timer', 4, 1, 1, 1], ['draw', 6, 1, 1, 2], ['weblink', 11, 0, 1, 1],
      ],
      view: (widgets) => widgets.map(box),
    },
    {
      name: 'a size larger than the grid is cut to the grid',
      widgets: [{ id: 'm', type: 'memo', x: 3, y: 3, w: 40, h: '9' }],
      expect: [['memo', 0, 0, 12, 8]],
      view: (widgets) => widgets.map(box),
    },
    {
      name: 'a record that collides moves to the first free place, row by row',
      widgets: [
        { id: 'top', type: 'text', x: 0, y: 0, w: 12, h: 1 },
        { id: 'left', type: 'memo', x: 0, y: 1, w: 3, h: 3 },
        { id: 'late', type: 'memo', x: 1, y: 2, w: 3, h: 3 },
      ],
      expect: [['text', 0, 0, 12, 1], ['memo', 0, 1, 3, 3], ['memo', 3, 1, 3, 3]],
      view: (widgets) => widgets.map(box),
    },
    {
      name: 'a record that finds no free place is dropped',
      widgets: [
        { id: 'full', type: 'memo', x: 0, y: 0, w: 12, h: 7 },
        { id: 'wide', type: 'text', x: 0, y: 7, w: 10, h: 1 },
        { id: 'late', type: 'text', x: 4, y: 4, w: 3, h: 1 },
        { id: 'fits', type: 'timer', x: 0, y: 0 },
      ],
      expect: [['memo', 0, 0, 12, 7], ['text', 0, 7, 10, 1], ['timer', 10, 7, 1, 1]],
      view: (widgets) => widgets.map(box),
    },
    {
      name: 'roulette and ladder become draw icons and keep their size',
      widgets: [{ id: 'r', type: 'roulette', x: 2, y: 2, w: 2, h: 2, names: ['x'] }, { id: 'l', type: 'ladder', x: 0, y: 0 }],
      expect: [{ id: 'r', type: 'draw', x: 2, y: 2, w: 2, h: 2 }, { id: 'l', type: 'draw', x: 0, y: 0, w: 1, h: 1 }],
    },
    {
      name: 'classinfo becomes a banner "name · motto", other members read as for text',
      widgets: [
        { id: 'a', type: 'classinfo', x: 0, y: 0, w: 6, h: 1, className: '3학년 2반', classMotto: '함께 자라요', color: '#ffffff', align: 'right' },
        { id: 'b', type: 'classinfo', x: 0, y: 1, w: 6, h: 1, className: '3학년 2반', classMotto: '' },
        { id: 'c', type: 'classinfo', x: 0, y: 2, w: 6, h: 1, classMotto: '꿈' },
        { id: 'd', type: 'classinfo', x: 0, y: 3, w: 6, h: 1, className: null, classMotto: null, text: 'old' },
      ],
      expect: [
        { id: 'a', type: 'text', x: 0, y: 0, w: 6, h: 1, text: '3학년 2반 · 함께 자라요', color: '#ffffff', align: 'right' },
        { id: 'b', type: 'text', x: 0, y: 1, w: 6, h: 1, text: '3학년 2반', color: '#fff176', align: 'center' },
        { id: 'c', type: 'text', x: 0, y: 2, w: 6, h: 1, text: ' · 꿈', color: '#fff176', align: 'center' },
        { id: 'd', type: 'text', x: 0, y: 3, w: 6, h: 1, text: '', color: '#fff176', align: 'center' },
      ],
    },
    {
      name: 'text members: wrong kinds take the defaults, line breaks stay',
      widgets: [
        { id: 'a', type: 'text', x: 0, y: 0, w: 5, h: 1, text: 5, color: 12, align: 'justify' },
        { id: 'b', type: 'text', x: 0, y: 1, w: 5, h: 1, text: '줄1\n줄2', color: 'red', align: 'left' },
      ],
      expect: [
        { id: 'a', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '', color: '#fff176', align: 'center' },
        { id: 'b', type: 'text', x: 0, y: 1, w: 5, h: 1, text: '줄1\n줄2', color: 'red', align: 'left' },
      ],
    },
    {
      name: 'timetable: stored entries over the defaults, seven periods, five days',
      widgets: [{
        id: 'tt', type: 'timetable', x: 0, y: 0, w: 3, h: 3, name: '민수',
        periodNames: ['아침', '', null, '넷째', 0, false, '일곱', '여덟', '아홉'],
        schedules: { 월: ['국어', '', '수학', null, '', '', '', '음악'], 토: ['체육'], 화: '국어', 수: null },
      }],
      expect: [{
        id: 'tt', type: 'timetable', x: 0, y: 0, w: 3, h: 3, name: '민수',
        periodNames: ['아침', '2교시', '3교시', '넷째', '5교시', '6교시', '일곱'],
        schedules: { ...EMPTY_WEEK, 월: ['국어', '', '수학', '', '', '', ''] },
      }],
    },
    {
      name: 'timetable without members gets an empty week',
      widgets: [{ id: 'tt', type: 'timetable', schedules: [], periodNames: {} }],
      expect: [{ id: 'tt', type: 'timetable', x: 0, y: 0, w: 1, h: 3, name: '', periodNames: PERIODS, schedules: EMPTY_WEEK }],
    },
    {
      name: 'weblink members',
      widgets: [{ id: 'wl', type: 'weblink', x: 0, y: 0, url: 5, name: '네이버' }],
      expect: [{ id: 'wl', type: 'weblink', x: 0, y: 0, w: 1, h: 1, url: '', name: '네이버' }],
    },
    {
      name: 'memo with an old separate picture gets it as the first thing of its body',
      widgets: [
        { id: 'a', type: 'memo', x: 0, y: 0, w: 3, h: 3, title: '사진', text: 'a<b & "c"', imageData: 'data:image/png;base64,AAA=' },
        { id: 'b', type: 'memo', x: 3, y: 0, w: 3, h: 3, imageData: 'data:image/png;base64,BBB=' },
        { id: 'c', type: 'memo', x: 6, y: 0, w: 3, h: 3, textHtml: '<b>x</b>', imageData: 'data:image/png;base64,CCC=' },
        { id: 'd', type: 'memo', x: 9, y: 0, w: 3, h: 3, text: 't', imageData: 'http://elsewhere/p.png' },
        { id: 'e', type: 'memo', x: 0, y: 3, w: 3, h: 3, imageData: 'data:image/png," onerror="x' },
      ],
      expect: [
        { id: 'a', type: 'memo', x: 0, y: 0, w: 3, h: 3, title: '사진', text: 'a<b & "c"', textHtml: '<img src="data:image/png;base64,AAA=" class="memo-inline-img"><div>a&lt;b &amp; &quot;c&quot;</div>' },
        { id: 'b', type: 'memo', x: 3, y: 0, w: 3, h: 3, title: '', text: '', textHtml: '<img src="data:image/png;base64,BBB=" class="memo-inline-img">' },
        { id: 'c', type: 'memo', x: 6, y: 0, w: 3, h: 3, title: '', text: '', textHtml: '<b>x</b>' },
        { id: 'd', type: 'memo', x: 9, y: 0, w: 3, h: 3, title: '', text: 't', textHtml: '' },
        { id: 'e', type: 'memo', x: 0, y: 3, w: 3, h: 3, title: '', text: '', textHtml: '<img src="data:image/png,&quot; onerror=&quot;x" class="memo-inline-img">' },
      ],
    },
    {
      name: 'icon and plain widgets get no members of their own',
      widgets: [{ id: 's', type: 'schedule', x: 0, y: 0, w: 3, h: 4, text: 'x', url: 'y', name: 'z' }],
      expect: [{ id: 's', type: 'schedule', x: 0, y: 0, w: 3, h: 4 }],
    },
    {
      name: 'types that only look like catalogue keys are dropped',
      widgets: [
        { id: 'a', type: 'Clock' }, { id: 'b', type: 'constructor' }, { id: 'c', type: '__proto__' },
        { id: 'd', type: ['clock'] }, { id: 'e', type: { toString: 1 } }, { id: 'f', type: 'hasOwnProperty' },
        { id: 'g', type: 'timer' },
      ],
      expect: [{ id: 'g', type: 'timer', x: 0, y: 0, w: 1, h: 1 }],
    },
  ];
  for (const { name, widgets, expect, view = (list) => list } of CASES) {
    test(name, () => assert.deepEqual(view(widgetsOf({ widgets })), expect));
  }

  test('every record lists the common members first, then its own, in order', () => {
    const types = ['text', 'timetable', 'memo', 'weblink', 'clock'];
    const widgets = widgetsOf({ widgets: types.map((type, i) => ({ type, y: i, w: 2, h: 1 })) });
    assert.deepEqual(widgets.map((w) => Object.keys(w).join(',')), [
      'id,type,x,y,w,h,text,color,align',
      'id,type,x,y,w,h,name,periodNames,schedules',
      'id,type,x,y,w,h,title,text,textHtml',
      'id,type,x,y,w,h,url,name',
      'id,type,x,y,w,h',
    ]);
  });

  test('a taken or missing id gets a fresh one; the first holder keeps its id', () => {
    const widgets = widgetsOf({
      widgets: [
        { id: 'x', type: 'timer', x: 0 }, { id: 'x', type: 'timer', x: 1 }, { id: 'x', type: 'draw', x: 2 },
        { type: 'timer', x: 3 }, { id: '', type: 'timer', x: 4 }, { id: 7, type: 'timer', x: 5 },
      ],
    });
    assert.equal(widgets[0].id, 'x');
    for (const w of widgets.slice(1)) assert.match(w.id, NEW_ID);
    assert.equal(new Set(widgets.map((w) => w.id)).size, widgets.length);
  });

  test('a singleton dropped as second does not take the place of a later record', () => {
    const widgets = widgetsOf({
      widgets: [
        { id: 'm1', type: 'meal', x: 0, y: 0, w: 5, h: 2 },
        { id: 'm2', type: 'meal', x: 5, y: 0, w: 5, h: 2 },
        { id: 't', type: 'text', x: 5, y: 0, w: 5, h: 1 },
      ],
    });
    assert.deepEqual(widgets.map((w) => [w.id, w.x, w.y]), [['m1', 0, 0], ['t', 5, 0]]);
  });

  test('five hundred records on one cell: the grid fills up, the rest is dropped', () => {
    const widgets = widgetsOf({ widgets: Array.from({ length: 500 }, (_, i) => ({ id: 'b' + i, type: 'text', x: 0, y: 0 })) });
    assert.equal(widgets.length, 48);
    assert.deepEqual(widgets.slice(0, 7).map((w) => [w.x, w.y]), [[0, 0], [2, 0], [4, 0], [6, 0], [8, 0], [10, 0], [0, 1]]);
    assert.deepEqual(widgets.map((w) => w.id), Array.from({ length: 48 }, (_, i) => 'b' + i));
  });
});

describe('normalizeState: documents of the slot era', () => {
  test('timetable, memo and text slots join the default layout as 3 × 3 widgets in the first free places', () => {
    const widgets = widgetsOf({
      colors: { bg: '#e6d5b8' },
      boardSlots: [
        { type: 'timetable', name: '민수', schedules: { 월: ['국어'] } },
        null,
        { type: 'clock' },
        { type: 'memo', text: 'hi', imageData: 'data:image/png;base64,Q' },
        {},
        { type: 'text', text: '환영', align: 'left' },
      ],
    });
    assert.deepEqual(widgets.slice(0, 4), DEFAULT_LAYOUT);
    assert.deepEqual(clearIds(widgets.slice(4)), [
      { id: '(new)', type: 'timetable', x: 8, y: 0, w: 3, h: 3, name: '민수', periodNames: PERIODS, schedules: { ...EMPTY_WEEK, 월: ['국어', '', '', '', '', '', ''] } },
      { id: '(new)', type: 'memo', x: 3, y: 3, w: 3, h: 3, title: '', text: 'hi', textHtml: '<img src="data:image/png;base64,Q" class="memo-inline-img"><div>hi</div>' },
      { id: '(new)', type: 'text', x: 6, y: 3, w: 3, h: 3, text: '환영', color: '#fff176', align: 'left' },
    ]);
    assert.equal(new Set(widgets.map((w) => w.id)).size, 7);
  });

  test('slots beyond the free room are skipped; a widgets list that is no array counts as absent', () => {
    const widgets = widgetsOf({ widgets: 'all', boardSlots: Array.from({ length: 20 }, () => ({ type: 'memo' })) });
    assert.deepEqual(widgets.slice(4).map((w) => [w.x, w.y]), [[8, 0], [3, 3], [6, 3], [9, 3], [0, 5]]);
  });

  test('no slots and no widgets: the default layout', () => {
    assert.deepEqual(widgetsOf({ boardSlots: 'x' }), DEFAULT_LAYOUT);
    assert.deepEqual(widgetsOf({}), DEFAULT_LAYOUT);
  });
});

// ---------------------------------------------------------------------------
// Garbage in, a sound document out

function isObjectValue(value) {
  return typeof value === 'object' && value !== null;
}

function randomSource(seed) {
  let s = seed >>> 0 || 1;
  const next = () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  return { next, int, pick };
}

const NUMBERISH = [
  -5, -1, 0, 0.5, 1, 1.5, 2, 2.5, 3, 5, 7, 11, 12, 13, 100, 1e308, -1e308, -0.4, 6.49,
  '2', '11', ' 4 ', 'NaN', 'Infinity', '', 'abc', null, true, false, [], [3], {}, { toString: 1 }, { valueOf: 'x' },
];
const TYPES = [
  'clock', 'analogclock', 'calendar', 'meal', 'text', 'timetable', 'memo', 'schedule', 'draw', 'timer', 'weblink',
  'roulette', 'ladder', 'classinfo', 'Clock', '', 'unknown', 'constructor', '__proto__', 'toString', 5, null, ['text'],
];
const TEXTISH = ['', ' ', '가', ' 나 , 다\n라 ', '#fce4ec', '#FCE4EC', '#e6d5b8', '#23272a', 'data:image/png;base64,AA', 0, 1, null, true, [], {}];

function randomValue(rand, depth) {
  const roll = rand.int(10);
  if (depth > 0 && roll === 0) return Array.from({ length: rand.int(4) }, () => randomValue(rand, depth - 1));
  if (depth > 0 && roll === 1) {
    const object = {};
    for (let i = rand.int(4); i > 0; i -= 1) object[rand.pick(['scale', 'color', 'names', 'bg', 'url', 'x', 'schulCode', '20260101'])] = randomValue(rand, depth - 1);
    return object;
  }
  return roll < 6 ? rand.pick(NUMBERISH) : rand.pick(TEXTISH);
}

function randomWidget(rand) {
  if (rand.int(12) === 0) return randomValue(rand, 2);
  const widget = { type: rand.pick(TYPES) };
  if (rand.int(5)) widget.id = rand.pick(['a', 'b', 'c', 'clock', '', 7, null, 'w_' + rand.int(5)]);
  for (const key of ['x', 'y', 'w', 'h']) if (rand.int(6)) widget[key] = rand.pick(NUMBERISH);
  const members = ['text', 'color', 'align', 'name', 'periodNames', 'schedules', 'url', 'title', 'textHtml', 'imageData', 'className', 'classMotto'];
  for (let i = rand.int(4); i > 0; i -= 1) {
    const key = rand.pick(members);
    if (key === 'align') widget.align = rand.pick(['left', 'center', 'right', 'middle', 3]);
    else if (key === 'schedules') widget.schedules = { 월: [rand.pick(TEXTISH), rand.pick(TEXTISH)], 토: ['x'], 금: rand.pick(TEXTISH) };
    else widget[key] = randomValue(rand, 2);
  }
  return widget;
}

function randomDocument(rand) {
  if (rand.int(20) === 0) return randomValue(rand, 3);
  const doc = {};
  const maybe = (key, make) => { if (rand.int(3)) doc[key] = make(); };
  maybe('theme', () => rand.pick(['forest', 'cork', 'pink', 'ivory', 'charcoal', 'Forest', '', null, 3]));
  maybe('colors', () => (rand.int(3) ? { bg: rand.pick(TEXTISH), frame: rand.pick(TEXTISH) } : randomValue(rand, 2)));
  maybe('school', () => (rand.int(2) ? { schulCode: rand.pick(TEXTISH), name: '학교' } : randomValue(rand, 2)));
  maybe('widgets', () => {
    if (rand.int(8) === 0) return randomValue(rand, 2);
    const count = rand.int(15) === 0 ? 150 + rand.int(150) : rand.int(30);
    return Array.from({ length: count }, () => randomWidget(rand));
  });
  maybe('boardSlots', () => Array.from({ length: rand.int(12) }, () => randomWidget(rand)));
  for (const key of ['mealSymbols', 'customMealSymbols', 'events', 'eventStyles', 'draw', 'extra']) maybe(key, () => randomValue(rand, 3));
  if (rand.int(3) === 0) doc.eventStyles = { 20260101: { scale: rand.pick(NUMBERISH), color: rand.pick(TEXTISH) } };
  if (rand.int(3) === 0) doc.customMealSymbols = [{ url: rand.pick(TEXTISH) }, rand.pick(TEXTISH)];
  // Stored documents come out of JSON.parse, so the test documents do too.
  return JSON.parse(JSON.stringify(doc));
}

function assertSound(doc) {
  assert.deepEqual(Object.keys(doc), MEMBERS);
  assert.ok(Object.hasOwn(THEME_COLORS, doc.theme), `theme ${doc.theme}`);
  assert.deepEqual(doc.colors, THEME_COLORS[doc.theme]);
  assert.ok(doc.school === null || (typeof doc.school === 'object' && ![undefined, null, false, 0, ''].includes(doc.school.schulCode)));
  assert.ok(Array.isArray(doc.widgets) && doc.widgets.length > 0);
  const ids = new Set();
  const singletonsSeen = new Set();
  doc.widgets.forEach((widget, i) => {
    assert.ok(Object.hasOwn(MIN_SIZE, widget.type), `type ${widget.type}`);
    const [minW, minH] = MIN_SIZE[widget.type];
    for (const key of ['x', 'y', 'w', 'h']) assert.ok(Number.isInteger(widget[key]), `${key} ${widget[key]}`);
    assert.ok(widget.w >= minW && widget.w <= 12 && widget.h >= minH && widget.h <= 8, `size of ${JSON.stringify(widget)}`);
    assert.ok(widget.x >= 0 && widget.x <= 12 - widget.w && widget.y >= 0 && widget.y <= 8 - widget.h, `place of ${JSON.stringify(widget)}`);
    assert.ok(typeof widget.id === 'string' && widget.id !== '' && !ids.has(widget.id), `id ${widget.id}`);
    ids.add(widget.id);
    if (SINGLETONS.includes(widget.type)) {
      assert.ok(!singletonsSeen.has(widget.type), `second ${widget.type}`);
      singletonsSeen.add(widget.type);
    }
    for (const other of doc.widgets.slice(0, i)) {
      const apart = widget.x >= other.x + other.w || other.x >= widget.x + widget.w
        || widget.y >= other.y + other.h || other.y >= widget.y + widget.h;
      assert.ok(apart, `${widget.id} overlaps ${other.id}`);
    }
  });
  for (const style of Object.values(doc.eventStyles)) {
    assert.ok(Object.keys(style).length > 0);
    if ('scale' in style) assert.ok(style.scale >= 0.7 && style.scale <= 1.6 && style.scale !== 1);
    if ('color' in style) assert.match(style.color, /^#[0-9a-fA-F]{6}$/);
  }
  assert.deepEqual(Object.keys(doc.draw), ['names']);
  for (const name of doc.draw.names) assert.ok(typeof name === 'string' && name !== '' && name === name.trim());
  for (const photo of doc.customMealSymbols) assert.equal(typeof photo.url, 'string');
}

describe('normalizeState on random garbage', () => {
  test('three thousand generated documents all come out sound, and stay as they are when loaded again', () => {
    const normalizeState = normalizer.run('normalizeState');
    const rand = randomSource(0x5eed2026);
    for (let n = 0; n < 3000; n += 1) {
      const raw = randomDocument(rand);
      const input = JSON.stringify(raw);
      let doc;
      assert.doesNotThrow(() => { doc = plain(normalizeState(raw)); }, `document ${n}: ${input}`);
      try {
        assertSound(doc);
        assert.deepEqual(plain(normalizeState(plain(doc))), doc, 'normalising again changes it');
      } catch (err) {
        err.message = `document ${n}: ${input.slice(0, 2000)}\n${err.message}`;
        throw err;
      }
    }
  });

  test('deep nesting anywhere in a document does not break it', () => {
    const deep = '['.repeat(5000) + ']'.repeat(5000);
    const text = `{"widgets":[${deep},{"type":"memo","title":${deep},"schedules":${deep}}],"draw":{"names":${deep}},`
      + `"eventStyles":{"a":${deep}},"school":${deep},"colors":${deep},"customMealSymbols":${deep}}`;
    const doc = normalize(JSON.parse(text));
    assertSound(doc);
    assert.deepEqual(doc.widgets.map(box), [['memo', 0, 0, 2, 2]]);
  });
});

// ---------------------------------------------------------------------------
// Shared helpers

describe('overlaps', () => {
  const CASES = [
    [{ x: 0, y: 0, w: 2, h: 2 }, { x: 1, y: 1, w: 2, h: 2 }, true],
    [{ x: 0, y: 0, w: 2, h: 2 }, { x: 2, y: 0, w: 2, h: 2 }, false],
    [{ x: 0, y: 0, w: 2, h: 2 }, { x: 0, y: 2, w: 2, h: 2 }, false],
    [{ x: 0, y: 0, w: 2, h: 2 }, { x: 2, y: 2, w: 1, h: 1 }, false],
    [{ x: 0, y: 0, w: 12, h: 8 }, { x: 5, y: 5, w: 1, h: 1 }, true],
    [{ x: 3, y: 0, w: 1, h: 8 }, { x: 0, y: 4, w: 12, h: 1 }, true],
    [{ x: 1, y: 1, w: 1, h: 1 }, { x: 1, y: 1, w: 1, h: 1 }, true],
  ];
  const overlaps = normalizer.run('overlaps');
  for (const [a, b, expect] of CASES) {
    test(`${JSON.stringify(a)} and ${JSON.stringify(b)} → ${expect}`, () => {
      assert.equal(overlaps(a, b), expect);
      assert.equal(overlaps(b, a), expect);
    });
  }
});

describe('findFreeSpot', () => {
  const CASES = [
    ['empty grid', [], 3, 3, { x: 0, y: 0 }],
    ['wider than the grid', [], 13, 1, null],
    ['taller than the grid', [], 1, 9, null],
    ['the whole grid', [], 12, 8, { x: 0, y: 0 }],
    ['full first row', [{ x: 0, y: 0, w: 12, h: 1 }], 1, 1, { x: 0, y: 1 }],
    ['topmost row wins over leftmost column', [{ x: 0, y: 0, w: 2, h: 2 }], 2, 2, { x: 2, y: 0 }],
    ['a gap too narrow is passed over', [{ x: 0, y: 0, w: 5, h: 2 }, { x: 6, y: 0, w: 6, h: 2 }], 2, 2, { x: 0, y: 2 }],
    ['the last cell', [{ x: 0, y: 0, w: 12, h: 7 }, { x: 0, y: 7, w: 11, h: 1 }], 1, 1, { x: 11, y: 7 }],
    ['nothing left', [{ x: 0, y: 0, w: 12, h: 7 }, { x: 0, y: 7, w: 11, h: 1 }], 2, 1, null],
    ['widgets outside the grid do not matter', [{ x: 12, y: 0, w: 3, h: 3 }], 1, 1, { x: 0, y: 0 }],
  ];
  const findFreeSpot = normalizer.run('findFreeSpot');
  for (const [name, widgets, w, h, expect] of CASES) {
    test(`${name}: ${w} × ${h} → ${JSON.stringify(expect)}`, () => assert.deepEqual(plain(findFreeSpot(widgets, w, h)), expect));
  }
});

describe('clampInt', () => {
  const CASES = [
    ['3', 0, 10, 5, 3],
    [2.5, 0, 10, 5, 3],
    [-2.5, -5, 5, 9, -2],
    [7.49, 0, 10, 5, 7],
    [-1, 0, 10, 5, 0],
    [1e308, 0, 10, 5, 10],
    [Infinity, 0, 10, 5, 5],
    ['Infinity', 0, 10, 5, 5],
    [NaN, 0, 10, 5, 5],
    ['NaN', 0, 10, 5, 5],
    ['abc', 0, 10, 5, 5],
    [undefined, 0, 10, 5, 5],
    [{}, 0, 10, 5, 5],
    [JSON.parse('{"toString":1,"valueOf":2}'), 0, 10, 5, 5],
    [[4], 0, 10, 5, 4],
    [null, 2, 10, 5, 2],
    ['', 2, 10, 5, 2],
  ];
  const clampInt = normalizer.run('clampInt');
  for (const [value, min, max, fallback, expect] of CASES) {
    test(`${JSON.stringify(value) ?? String(value)} in ${min}..${max} (fallback ${fallback}) → ${expect}`, () => {
      assert.equal(clampInt(value, min, max, fallback), expect);
    });
  }
});

describe('clampTextScale', () => {
  const CASES = [[2, 1.6], [0.5, 0.7], [1.15, 1.15], [0.7, 0.7], [1.6, 1.6], [NaN, 1], [Infinity, 1], ['1.3', 1], [undefined, 1], [null, 1]];
  const clampTextScale = normalizer.run('clampTextScale');
  for (const [value, expect] of CASES) {
    test(`${String(value)} → ${expect}`, () => assert.equal(clampTextScale(value), expect));
  }
});

describe('validColor', () => {
  const CASES = [
    ['#abcdef', '#abcdef'], ['#ABCDEF', '#ABCDEF'], ['#a1B2c3', '#a1B2c3'], ['#abc', ''], ['#abcdefa', ''],
    ['abcdef', ''], ['red', ''], ['#abcdeg', ''], ['#abcdef\n', ''], [' #abcdef', ''], [123456, ''], [null, ''], [['#abcdef'], ''],
  ];
  const validColor = normalizer.run('validColor');
  for (const [value, expect] of CASES) {
    test(`${JSON.stringify(value)} → ${JSON.stringify(expect)}`, () => assert.equal(validColor(value), expect));
  }
});

describe('escapeHtml', () => {
  const CASES = [
    [`<a href="x">Tom & 'Jerry'</a>`, '&lt;a href=&quot;x&quot;&gt;Tom &amp; &#039;Jerry&#039;&lt;/a&gt;'],
    ['&lt;', '&amp;lt;'],
    ['plain 한글', 'plain 한글'],
    [undefined, ''], [null, ''], [false, ''], [0, ''], ['', ''],
    [5, '5'], [true, 'true'], [['<b>'], '&lt;b&gt;'],
    [JSON.parse('{"toString":1}'), ''],
  ];
  const escapeHtml = normalizer.run('escapeHtml');
  for (const [value, expect] of CASES) {
    test(`${JSON.stringify(value) ?? 'undefined'} → ${JSON.stringify(expect)}`, () => assert.equal(escapeHtml(value), expect));
  }
});

describe('newId', () => {
  test('"w_", the random fraction\'s first base-36 digits, the time\'s last three', async () => {
    const board = await loadBoard();
    board.run('Date.now = () => 1e12;');
    // 1e12 in base 36 is "cre66i9s"; 0.123456789 is "0.4fzzzxjylrx".
    board.run('Math.random = () => 0.123456789;');
    assert.equal(board.run('newId()'), 'w_4fzzzxji9s');
    board.run('Math.random = () => 0.5;');
    assert.equal(board.run('newId()'), 'w_ii9s');
  });

  test('a thousand ids in one millisecond are all different', async () => {
    const board = await loadBoard();
    board.run('Date.now = () => 1e12;');
    const ids = board.run('Array.from({ length: 1000 }, newId)');
    assert.equal(new Set(ids).size, 1000);
    for (const id of ids) assert.match(id, NEW_ID);
  });
});

describe('tables', () => {
  test('theme keys, widget catalogue and grid constants', async () => {
    const board = await loadBoard();
    assert.deepEqual(plain(board.run('THEME_KEYS')), ['forest', 'cork', 'pink', 'ivory', 'charcoal']);
    assert.deepEqual(plain(board.run('Object.keys(WIDGET_SPECS)')), Object.keys(MIN_SIZE));
    const specs = plain(board.run('WIDGET_SPECS'));
    for (const [type, [minW, minH]] of Object.entries(MIN_SIZE)) {
      assert.deepEqual([specs[type].minW, specs[type].minH], [minW, minH], type);
      assert.equal(specs[type].singleton, SINGLETONS.includes(type), type);
      assert.equal(specs[type].icon, ['draw', 'timer', 'weblink'].includes(type), type);
    }
    assert.deepEqual(plain(board.run('[GRID_COLS, GRID_ROWS, STORAGE_KEY, SEEDED_KEY, NEIS_BASE]')),
      [12, 8, 'varnelo', 'varnelo_seeded', 'https://open.neis.go.kr/hub']);
    assert.deepEqual(plain(board.run('emptySchedule()')), EMPTY_WEEK);
    assert.deepEqual(plain(board.run('THEME_SPECS.pink')), {
      label: '딸기우유 핑크', bg: '#fce4ec', frame: '#F18BA7', accent: '#F18BA7', accentFg: '#5a2233', grid: 'rgba(47, 62, 74, 0.45)',
    });
  });

  test('withTypeData with no source makes a new widget with all defaults', async () => {
    const board = await loadBoard();
    const make = (type) => plain(board.run('withTypeData')({ id: 'n', type, x: 0, y: 0, w: 3, h: 3 }, null));
    assert.deepEqual(make('text'), { id: 'n', type: 'text', x: 0, y: 0, w: 3, h: 3, text: '', color: '#fff176', align: 'center' });
    assert.deepEqual(make('timetable'), { id: 'n', type: 'timetable', x: 0, y: 0, w: 3, h: 3, name: '', periodNames: PERIODS, schedules: EMPTY_WEEK });
    assert.deepEqual(make('memo'), { id: 'n', type: 'memo', x: 0, y: 0, w: 3, h: 3, title: '', text: '', textHtml: '' });
    assert.deepEqual(make('weblink'), { id: 'n', type: 'weblink', x: 0, y: 0, w: 3, h: 3, url: '', name: '' });
    const periods = board.run('withTypeData')({ type: 'timetable' }, null).periodNames;
    periods[0] = 'changed';
    assert.equal(board.run('DEFAULT_PERIODS[0]'), '1교시', 'a new timetable shares the default period list');
  });

  test('the board starts on the default document, unlocked, on today', async () => {
    const board = await loadBoard();
    assert.deepEqual(plain(board.run('state')).widgets, DEFAULT_LAYOUT);
    assert.deepEqual(plain(board.run('[draftTheme, schoolPick, storageReadable]')), ['forest', null, true]);
    assert.equal(board.run('selectedDate.toDateString()'), board.run('new Date().toDateString()'));
  });
});

// ---------------------------------------------------------------------------
// Loading

const STORED = { theme: 'cork', widgets: [{ id: 'tm', type: 'timer', x: 3, y: 3 }] };
const STORED_TEXT = JSON.stringify(STORED);
const SEED = { theme: 'charcoal', school: { schulCode: '1' }, widgets: [{ id: 'seed-memo', type: 'memo', x: 0, y: 0, w: 3, h: 3 }] };

describe('loadState', () => {
  const CASES = [
    {
      name: 'first start without a seed: the default board, nothing stored',
      entries: {},
      expect: { readable: true, theme: 'forest', ids: ['text1', 'clock', 'calendar', 'meal'], seeded: null, doc: null, log: null },
    },
    {
      name: 'first start with a seed: the seed, nothing written yet (not even the flag)',
      entries: {},
      seed: SEED,
      expect: { readable: true, theme: 'charcoal', ids: ['seed-memo'], seeded: null, doc: null, log: null },
    },
    {
      name: 'seeded but no document: locked, the seed not laid',
      entries: { varnelo_seeded: '1' },
      seed: SEED,
      expect: { readable: false, theme: 'forest', ids: ['text1', 'clock', 'calendar', 'meal'], seeded: '1', doc: null, log: '저장된 설정을 읽지 못했습니다. 덮어쓰기를 막습니다.' },
    },
    {
      name: 'any flag value counts as seeded, an empty document as none',
      entries: { varnelo_seeded: 'yes', varnelo: '' },
      expect: { readable: false, theme: 'forest', ids: ['text1', 'clock', 'calendar', 'meal'], seeded: 'yes', doc: '', log: '저장된 설정을 읽지 못했습니다. 덮어쓰기를 막습니다.' },
    },
    {
      name: 'a stored text that is not JSON: locked, the text left alone',
      entries: { varnelo: '{"theme":"cork",' },
      seed: SEED,
      expect: { readable: false, theme: 'forest', ids: ['text1', 'clock', 'calendar', 'meal'], seeded: null, doc: '{"theme":"cork",', log: '설정 불러오기 실패, 저장을 막습니다:' },
    },
    {
      name: 'a stored document: normalised, the flag set',
      entries: { varnelo: STORED_TEXT },
      seed: SEED,
      expect: { readable: true, theme: 'cork', ids: ['tm'], seeded: '1', doc: STORED_TEXT, log: null },
    },
    {
      name: 'a stored JSON value that is no document: the default board, unlocked',
      entries: { varnelo: '"hello"' },
      expect: { readable: true, theme: 'forest', ids: ['text1', 'clock', 'calendar', 'meal'], seeded: '1', doc: '"hello"', log: null },
    },
  ];
  for (const { name, entries, seed, expect } of CASES) {
    test(name, async () => {
      const board = await createBoard({ storage: createStorage({ entries }), seed });
      board.run('loadState()');
      const doc = plain(board.state());
      assert.deepEqual({
        readable: board.run('storageReadable'),
        theme: doc.theme,
        ids: doc.widgets.map((w) => w.id),
        seeded: board.storage.stored('varnelo_seeded'),
        doc: board.storage.stored('varnelo'),
        log: board.logs.length ? board.logs[0][0] : null,
      }, expect);
      assert.deepEqual(board.alerts, [], 'loading itself never alerts');
    });
  }

  test('a first start that ends before any save leaves a first start, not a locked board', async () => {
    const storage = createStorage();
    (await createBoard({ storage, seed: SEED })).run('loadState()');
    const next = await createBoard({ storage, seed: SEED });
    next.run('loadState()');
    assert.equal(next.run('storageReadable'), true);
    assert.deepEqual(plain(next.state()).widgets.map((w) => w.id), ['seed-memo']);
  });

  test('the first stored document sets the seeded flag with it', async () => {
    const storage = createStorage();
    const board = await createBoard({ storage, seed: SEED });
    board.run('loadState()');
    assert.equal(board.run('saveState()'), true);
    assert.equal(storage.stored('varnelo_seeded'), '1');
    assert.deepEqual(JSON.parse(storage.stored('varnelo')).widgets.map((w) => w.id), ['seed-memo']);
  });

  test('local storage that cannot be read locks saving', async () => {
    const board = await createBoard({ storage: createStorage({ failRead: true }), seed: SEED });
    board.run('loadState()');
    assert.equal(board.run('storageReadable'), false);
    const entry = logged(board, '설정 불러오기 실패, 저장을 막습니다:');
    assert.equal(entry[1].name, 'SecurityError');
    assert.deepEqual(plain(board.state()).widgets, DEFAULT_LAYOUT);
  });

  test('the seed object itself is not shared with the live board', async () => {
    const board = await createBoard({ seed: SEED });
    board.run('loadState(); state.school.schulCode = "changed"; state.widgets.length = 0;');
    assert.deepEqual(plain(board.run('DEFAULT_STATE')), SEED);
  });

  const LOCKING = [
    ['seeded without a document', { varnelo_seeded: '1' }],
    ['a broken document', { varnelo: 'not json', varnelo_seeded: '1' }],
  ];
  for (const [name, entries] of LOCKING) {
    test(`locked by ${name}: saves are refused silently and nothing is written anywhere`, async () => {
      const storage = createStorage({ entries });
      const settings = createSettings();
      const board = await createBoard({ storage, settings });
      board.run('loadState()');
      board.run('state.widgets.push(withTypeData({ id: "new", type: "memo", x: 6, y: 4, w: 3, h: 3 }, null))');
      assert.equal(board.run('saveState()'), false);
      await board.run('flushSettingsFile()');
      board.run('commitPendingEdits()');
      await settle();
      assert.deepEqual(storage.writes, []);
      assert.deepEqual(settings.saves, []);
      assert.deepEqual(board.alerts, []);
    });
  }
});

describe('loadSettingsFile', () => {
  test('without the settings service nothing happens', async () => {
    const storage = createStorage({ entries: { varnelo: STORED_TEXT } });
    const board = await createBoard({ storage });
    await board.run('loadSettingsFile()');
    assert.deepEqual(storage.writes, []);
  });

  for (const file of ['', null, undefined]) {
    test(`no file (${JSON.stringify(file) ?? 'undefined'}) and a local document: the document is moved into a new file`, async () => {
      const storage = createStorage({ entries: { varnelo: STORED_TEXT } });
      const settings = createSettings({ file, hold: true });
      const board = await createBoard({ storage, settings });
      let done = false;
      const loading = board.run('loadSettingsFile()').then(() => { done = true; });
      await settle();
      assert.deepEqual(settings.saves, [STORED_TEXT]);
      assert.equal(done, false, 'boot goes on only once the file is written');
      settings.releaseOne();
      await loading;
      assert.equal(settings.onDisk, STORED_TEXT);
      assert.deepEqual(storage.writes, []);
    });
  }

  test('no file and no local document: nothing is written', async () => {
    const storage = createStorage();
    const settings = createSettings();
    const board = await createBoard({ storage, settings });
    await board.run('loadSettingsFile()');
    assert.deepEqual(settings.saves, []);
    assert.deepEqual(storage.writes, []);
  });

  test('a failed move into the new file is logged and told to the teacher', async () => {
    const storage = createStorage({ entries: { varnelo: STORED_TEXT } });
    const error = new Error('디스크가 가득 찼습니다');
    const board = await createBoard({ storage, settings: createSettings({ saveError: error }) });
    await board.run('loadSettingsFile()');
    assert.deepEqual(logged(board, '설정 파일 저장 실패:'), ['설정 파일 저장 실패:', error]);
    assert.equal(board.alerts.length, 1);
    assert.deepEqual(board.warnings, ['failing']);
  });

  test('boot order: the file wins over a different local document', async () => {
    const storage = createStorage({ entries: { varnelo: STORED_TEXT } });
    const board = await createBoard({ storage, settings: createSettings({ file: '{"theme":"pink"}' }) });
    await board.run('loadSettingsFile()');
    board.run('loadState()');
    assert.equal(board.run('state.theme'), 'pink');
  });
});

const NOT_A_BOARD = '설정 파일의 내용이 다솜판 보드가 아닙니다. (JSON 객체가 아니거나 보드로 볼 수 없는 형태입니다.)';

describe('a start with a settings file', () => {
  const fileDoc = (theme, saveCount) => JSON.stringify({ theme, widgets: STORED.widgets, ...(saveCount ? { saveCount } : {}) });
  const LOCKED_BASE = '잠김';
  // What a start shows and asks of the host, for each pair of stores.
  const CASES = [
    {
      name: 'the file and no local copy: the file, copied into local storage',
      file: fileDoc('pink', 4), local: null,
      expect: { readable: true, theme: 'pink', local: fileDoc('pink', 4), requests: [], count: 4 },
    },
    {
      name: 'the file wins over a local copy saved as often',
      file: fileDoc('pink', 4), local: fileDoc('cork', 4),
      expect: { readable: true, theme: 'pink', local: fileDoc('pink', 4), requests: [], count: 4 },
    },
    {
      name: 'the file wins over an older local copy (one the web view had not written yet)',
      file: fileDoc('pink', 9), local: fileDoc('cork', 7),
      expect: { readable: true, theme: 'pink', local: fileDoc('pink', 9), requests: [], count: 9 },
    },
    {
      name: 'a file without a counter (a backup copied over it by hand) wins over a counted local copy',
      file: fileDoc('pink'), local: fileDoc('cork', 30),
      expect: { readable: true, theme: 'pink', local: fileDoc('pink'), requests: [], count: 0 },
    },
    {
      name: 'documents without a counter: the file wins',
      file: fileDoc('pink'), local: fileDoc('cork'),
      expect: { readable: true, theme: 'pink', local: fileDoc('pink'), requests: [], count: 0 },
    },
    {
      name: 'a newer local copy (file writes failed) wins; the file is put aside before it is replaced',
      file: fileDoc('pink', 7), local: fileDoc('cork', 9),
      expect: { readable: true, theme: 'cork', local: fileDoc('cork', 9), requests: [['setAside', 'replaced'], ['save']], file: fileDoc('cork', 9), count: 9 },
    },
    {
      name: 'a local copy that is not JSON does not count',
      file: fileDoc('pink', 2), local: '{"saveCount": 99',
      expect: { readable: true, theme: 'pink', local: fileDoc('pink', 2), requests: [], count: 2 },
    },
    {
      name: 'a file that is not JSON: locked, the local copy shown, the file put aside',
      file: '{"theme":"pink", broken', local: fileDoc('cork', 3),
      expect: {
        readable: false, theme: 'cork', local: fileDoc('cork', 3), requests: [['setAside', 'unreadable']],
        alert: [LOCKED_BASE, '', '설정 파일이 올바른 JSON 형식이 아닙니다.', '화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.',
          '읽지 못한 설정 파일은 여기에 따로 보관했습니다:', '/data/kr.varnelo.board/settings.unreadable-2026-12-16.json'],
      },
    },
    {
      name: 'a file that is not JSON and no local copy: locked on the default board',
      file: '\u0000', local: null,
      expect: {
        readable: false, theme: 'forest', local: null, requests: [['setAside', 'unreadable']],
        alert: [LOCKED_BASE, '', '설정 파일이 올바른 JSON 형식이 아닙니다.',
          '읽지 못한 설정 파일은 여기에 따로 보관했습니다:', '/data/kr.varnelo.board/settings.unreadable-2026-12-16.json'],
      },
    },
    // Valid JSON that is no board: taken as it is, it would show the default
    // board and be saved over the teacher's.
    ...[
      ['null', 'null'], ['a number', '3'], ['a text', '"x"'], ['an empty list', '[]'],
      ['a list of boards', `[${fileDoc('pink', 5)}]`],
      ['lists nested 100,000 deep', '['.repeat(100000) + ']'.repeat(100000)],
      ['objects nested 100,000 deep', '{"a":'.repeat(100000) + '{}' + '}'.repeat(100000)],
    ].map(([what, text]) => ({
      name: `a file of ${what}: locked, the local copy shown and kept, the file put aside`,
      file: text, local: fileDoc('cork', 3),
      expect: {
        readable: false, theme: 'cork', local: fileDoc('cork', 3), requests: [['setAside', 'unreadable']],
        alert: [LOCKED_BASE, '', NOT_A_BOARD, '화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.',
          '읽지 못한 설정 파일은 여기에 따로 보관했습니다:', '/data/kr.varnelo.board/settings.unreadable-2026-12-16.json'],
      },
    })),
    {
      name: 'a file that is no board and a local copy that is none either: locked on the default board',
      file: '[]', local: 'null',
      expect: {
        readable: false, theme: 'forest', local: 'null', requests: [['setAside', 'unreadable']],
        alert: [LOCKED_BASE, '', NOT_A_BOARD,
          '읽지 못한 설정 파일은 여기에 따로 보관했습니다:', '/data/kr.varnelo.board/settings.unreadable-2026-12-16.json'],
      },
    },
    {
      name: 'a newer local copy that is no board does not win over the file',
      file: fileDoc('pink', 2), local: '[{"saveCount": 99}]',
      expect: { readable: true, theme: 'pink', local: fileDoc('pink', 2), requests: [], count: 2 },
    },
  ];
  for (const { name, file, local, expect } of CASES) {
    test(name, async () => {
      const storage = createStorage({ entries: local === null ? {} : { varnelo: local } });
      const settings = createSettings({ file });
      const board = await createBoard({ storage, settings });
      await board.run('loadSettingsFile()');
      board.run('loadState()');
      await settle();
      assert.equal(board.run('storageReadable'), expect.readable);
      assert.equal(board.run('state.theme'), expect.theme);
      assert.equal(storage.stored('varnelo'), expect.local);
      assert.deepEqual(settings.requests, expect.requests);
      if (expect.file) assert.equal(settings.onDisk, expect.file);
      if (expect.count !== undefined) {
        board.run('saveState()');
        assert.equal(saveCountIn(storage.stored('varnelo')), expect.count + 1, 'the next save counts on');
      }
      if (expect.alert) assert.deepEqual((await board.run(`lockedAlertText(${JSON.stringify(LOCKED_BASE)})`)).split('\n'), expect.alert);
      assert.deepEqual(board.alerts, [], 'loading itself never alerts');
    });
  }

  // The host's failure texts, and what the teacher reads of them.
  const FILE_ERRORS = [
    ['stream did not contain valid UTF-8', '설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)'],
    ['settings file too large: 134217728 bytes (limit 33554432)', '설정 파일이 너무 큽니다. (32MB 초과)'],
    ['/data/kr.varnelo.board/settings.json: Permission denied', '파일이나 폴더에 접근할 권한이 없습니다. (/data/kr.varnelo.board/settings.json: Permission denied)'],
    ['/data/kr.varnelo.board/settings.json: Is a directory', '파일이 있어야 할 자리에 폴더가 있습니다. (/data/kr.varnelo.board/settings.json: Is a directory)'],
  ];
  for (const [hostText, shown] of FILE_ERRORS) {
    test(`a file the host cannot read ("${hostText}") locks saving, shows the local copy and is put aside`, async () => {
      const storage = createStorage({ entries: { varnelo: STORED_TEXT, varnelo_seeded: '1' } });
      const settings = createSettings({ loadError: new Error(hostText) });
      const board = await createBoard({ storage, settings });
      await board.run('loadSettingsFile()');
      board.run('loadState()');
      assert.equal(board.run('storageReadable'), false);
      assert.equal(board.run('state.theme'), 'cork', 'the local copy is shown');
      assert.deepEqual(logged(board, '설정 파일을 읽지 못했습니다:')[1].message, hostText);
      const alert = (await board.run('lockedAlertText("잠김")')).split('\n');
      assert.deepEqual(alert.slice(0, 4), ['잠김', '', shown, '화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.']);
      board.run('state.widgets.length = 0');
      assert.equal(board.run('saveState()'), false);
      await board.run('flushSettingsFile()');
      board.run('commitPendingEdits()');
      await settle();
      assert.deepEqual(settings.requests, [['setAside', 'unreadable']], 'put aside, never written');
      assert.deepEqual(storage.writes, []);
    });
  }
});

// ---------------------------------------------------------------------------
// Saving

// The stored text: compact JSON with every character above U+00FF written as
// a \u escape.
function escapeWide(json) {
  return json.replace(/[\u0100-\uffff]/g, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

describe('documentText', () => {
  const text = (doc) => normalizer.run('documentText')(doc);
  const PICTURE = 'data:image/jpeg;base64,' + 'QUJD'.repeat(3000);
  // Long strings of every kind the writer must carry unchanged: Korean text
  // around a picture, quotes, backslashes, control characters, a lone
  // surrogate, an emoji, Latin-1 letters that stay one byte.
  const LONG = [
    PICTURE,
    '<div>준비물</div><img class="memo-inline-img" src="' + PICTURE + '">',
    '"\\\n\t\u0000\u001f'.repeat(1500) + '\ud800' + '😀é',
    'x'.repeat(4095),
    'y'.repeat(4096),
  ];

  test('is the escaped compact JSON of any document, long strings or not', () => {
    const rand = randomSource(0xd0c7e47);
    for (let i = 0; i < 400; i += 1) {
      const doc = randomDocument(rand);
      if (isObjectValue(doc) && Array.isArray(doc.widgets)) {
        for (let j = rand.int(4); j > 0; j -= 1) {
          doc.widgets.push({ id: 'm' + j, type: 'memo', title: '메모', textHtml: rand.pick(LONG), text: rand.pick(LONG) });
        }
      }
      assert.equal(text(doc), escapeWide(JSON.stringify(doc)));
    }
  });

  test('a long string changed between two saves is written as it is now', () => {
    const doc = { widgets: [{ textHtml: LONG[1] }, { textHtml: LONG[1] }, { textHtml: PICTURE }] };
    assert.equal(text(doc), escapeWide(JSON.stringify(doc)));
    doc.widgets[0].textHtml = LONG[1] + '<br>';
    doc.widgets[2].textHtml = PICTURE.slice(0, -1) + 'Z';
    assert.equal(text(doc), escapeWide(JSON.stringify(doc)));
    doc.widgets[0].textHtml = LONG[1];
    assert.equal(text(doc), escapeWide(JSON.stringify(doc)));
    assert.deepEqual(JSON.parse(text(doc)), doc);
  });

  test('holds one-byte characters only', () => {
    assert.match(text({ title: '가나다', body: LONG[2], picture: LONG[1] }), /^[\x00-\xff]*$/);
  });
});

describe('saveState', () => {
  test('writes the compact document to local storage and starts the file write', async () => {
    const storage = createStorage();
    const settings = createSettings({ hold: true });
    const board = await createBoard({ storage, settings });
    board.run('state.widgets[0].text = "오늘도 힘내요"; state.events["20260824"] = "2시 민방위";');
    assert.equal(board.run('saveState()'), true, 'the file write is not awaited');
    const text = storage.stored('varnelo');
    assert.deepEqual(storedDocument(text), plain(board.state()));
    assert.equal(text, escapeWide(JSON.stringify(JSON.parse(text))), 'compact JSON');
    assert.match(text, /^[\x00-\xff]*$/, 'one byte a character: Korean text as JSON escapes');
    assert.deepEqual(settings.saves, [text]);
  });

  test('without the settings service only local storage is written', async () => {
    const storage = createStorage();
    const board = await createBoard({ storage });
    assert.equal(board.run('saveState()'), true);
    assert.deepEqual(storedDocument(storage.stored('varnelo')), plain(board.state()));
  });

  test('every save counts one more, in both stores; the live document never holds the counter', async () => {
    const storage = createStorage();
    const settings = createSettings();
    const board = await createBoard({ storage, settings });
    board.run('saveState(); state.theme = "cork"; saveState(); state.theme = "pink"; saveState()');
    assert.deepEqual(settings.saves.map(saveCountIn), [1, 2, 3]);
    assert.equal(saveCountIn(storage.stored('varnelo')), 3);
    // A save of the same document again stores nothing and counts nothing.
    board.run('saveState()');
    assert.deepEqual(settings.saves.map(saveCountIn), [1, 2, 3]);
    assert.equal(saveCountIn(storage.stored('varnelo')), 3);
    assert.equal(board.run('"saveCount" in state'), false);
    assert.equal(board.run('normalizeState(JSON.parse(localStorage.getItem("varnelo"))).saveCount'), undefined);
  });

  test('a failed file write is told to the teacher at once, shown until it is kept, and retried', async () => {
    const storage = createStorage();
    const error = new Error('쓰기 실패');
    const settings = createSettings({ saveError: error });
    const board = await createBoard({ storage, settings });
    assert.equal(board.run('saveState()'), true, 'local storage holds it: the save counts');
    await settle();
    assert.deepEqual(logged(board, '설정 파일 저장 실패:'), ['설정 파일 저장 실패:', error]);
    assert.equal(board.alerts.length, 1);
    assert.deepEqual(board.alerts[0].split('\n'), [
      '설정 파일에 저장하지 못했습니다.', '방금 바꾼 내용이 아직 파일에 저장되지 않았습니다.', '',
      '다솜판이 잠시 뒤 다시 저장해 봅니다.', '계속 실패하면 설정에서 "설정 저장하기"로 백업 파일을 만들어 두세요.', '',
      '원인: 쓰기 실패',
    ]);
    assert.deepEqual(board.warnings, ['failing']);

    // Typing on while the file still refuses: no alert per keystroke.
    board.run('state.widgets[0].text = "둘"; saveState(); state.widgets[0].text = "셋"; saveState();');
    await settle();
    assert.equal(board.alerts.length, 1);

    // The retry sends the current document; once the file takes it, the notice goes.
    settings.saveError = null;
    board.runTimers();
    await settle();
    assert.equal(storedDocument(settings.onDisk).widgets[0].text, '셋');
    assert.equal(saveCountIn(settings.onDisk), 3, 'the retry carries the newest document, not a new save');
    assert.deepEqual(board.warnings, ['failing', '']);
    assert.deepEqual(board.toasts, ['설정 파일에 다시 저장했습니다']);
    assert.equal(board.alerts.length, 1);
  });

  test('the newest answer decides: a late failure of an older write does not hide a kept newer one', async () => {
    const settings = { saves: [], answers: [], save(content) {
      this.saves.push(content);
      return new Promise((resolve, reject) => this.answers.push({ resolve, reject }));
    } };
    const board = await createBoard({ settings });
    board.run('saveState(); state.theme = "cork"; saveState();');
    settings.answers[1].resolve(null);
    await settle();
    settings.answers[0].reject(new Error('늦은 실패'));
    await settle();
    assert.deepEqual(board.alerts, []);
    assert.deepEqual(board.warnings, []);
  });

  test('a file service that throws at once is handled like a failed write', async () => {
    const storage = createStorage();
    const settings = { save() { throw new Error('bridge gone'); } };
    const board = await createBoard({ storage, settings });
    assert.equal(board.run('saveState()'), true);
    await settle();
    assert.equal(logged(board, '설정 파일 저장 실패:')[1].message, 'bridge gone');
  });

  test('a document over the storage quota still reaches the file at every save; the teacher hears it once', async () => {
    const storage = createStorage({ quota: 5000 });
    const settings = createSettings();
    const board = await createBoard({ storage, settings });
    assert.equal(board.run('saveState()'), true);
    const previous = storage.stored('varnelo');
    board.run(`state.widgets.push(withTypeData({ id: "pic", type: "memo", x: 6, y: 4, w: 3, h: 3 },
      { textHtml: '<img src="data:image/jpeg;base64,${'A'.repeat(6000)}">' }))`);
    assert.equal(board.run('saveState()'), true);
    board.run('state.widgets.find((w) => w.id === "pic").title = "두 번째"');
    assert.equal(board.run('saveState()'), true);
    await settle();
    board.runTimers();
    assert.equal(storage.stored('varnelo'), previous, 'the local copy keeps the last document it took');
    assert.equal(settings.saves.length, 3, 'the file gets every save');
    const last = JSON.parse(settings.saves[2]);
    assert.equal(last.widgets.find((w) => w.id === 'pic').title, '두 번째');
    assert.ok(saveCountIn(settings.saves[2]) > saveCountIn(previous), 'the file is ahead, so it wins at the next start');
    assert.equal(board.alerts.length, 1, 'told once');
    assert.deepEqual(board.alerts[0].split('\n'), [
      '보드가 커서 이 컴퓨터의 웹 보기 저장소에는 사본을 두지 못합니다.',
      '보드는 설정 파일에 빠짐없이 저장되고 있으니 바뀐 내용은 사라지지 않습니다.',
      '',
      '큰 사진이나 아주 긴 글을 줄이면 사본도 다시 저장됩니다.',
      "(이 컴퓨터의 웹 보기 저장 공간이 모자랍니다. 큰 사진이나 긴 글을 줄여 주세요. (Setting the value of 'varnelo' exceeded the quota.))",
    ]);
    assert.equal(board.run('storageReadable'), true, 'a refused local copy does not lock the board');
  });

  test('without the settings file a document over the quota is not kept, and every refusal is told', async () => {
    const storage = createStorage({ quota: 5000 });
    const board = await createBoard({ storage });
    assert.equal(board.run('saveState()'), true);
    const previous = storage.stored('varnelo');
    board.run(`state.widgets.push(withTypeData({ id: "pic", type: "memo", x: 6, y: 4, w: 3, h: 3 },
      { textHtml: '<img src="data:image/jpeg;base64,${'A'.repeat(6000)}">' }))`);
    assert.equal(board.run('saveState()'), false);
    assert.equal(board.run('saveState()'), false);
    assert.equal(storage.stored('varnelo'), previous);
    assert.equal(board.alerts.length, 2);
    assert.equal(board.alerts[0], '설정을 저장하지 못했습니다. 메모 사진 용량이 너무 클 수 있습니다.\n' +
      "이 컴퓨터의 웹 보기 저장 공간이 모자랍니다. 큰 사진이나 긴 글을 줄여 주세요. (Setting the value of 'varnelo' exceeded the quota.)");
    assert.equal(logged(board, '설정 저장 실패:')[1].name, 'QuotaExceededError');
    assert.equal(board.run('state.widgets.length'), 5, 'the change stays on screen');
    assert.equal(board.run('storageReadable'), true, 'a refused save does not lock the board');
  });

  test('a document that cannot be serialised is reported the same way', async () => {
    const storage = createStorage();
    const board = await createBoard({ storage, settings: createSettings() });
    board.run('state.events.loop = state;');
    assert.equal(board.run('saveState()'), false);
    assert.match(board.alerts[0], /^설정을 저장하지 못했습니다\. 메모 사진 용량이 너무 클 수 있습니다\.\n.+/);
    assert.deepEqual(storage.writes, []);
    assert.deepEqual(board.settings.saves, []);
  });
});

describe('flushSettingsFile', () => {
  test('sends the current document even while an earlier write is in flight, and waits for its own', async () => {
    const settings = createSettings({ hold: true });
    const board = await createBoard({ settings });
    board.run('state.widgets[0].text = "하나"; saveState(); state.widgets[0].text = "둘";');
    let done = false;
    const flushing = board.run('flushSettingsFile()').then(() => { done = true; });
    await settle();
    assert.equal(settings.saves.length, 2);
    assert.deepEqual(storedDocument(settings.saves[1]), plain(board.state()));
    settings.releaseOne();
    await settle();
    assert.equal(done, false, 'the earlier write finishing is not enough');
    settings.releaseOne();
    await flushing;
    assert.deepEqual(storedDocument(settings.onDisk), plain(board.state()));
  });

  test('a failed write is logged and the close goes on', async () => {
    const error = new Error('쓰기 실패');
    const board = await createBoard({ settings: createSettings({ saveError: error }) });
    await board.run('flushSettingsFile()');
    assert.deepEqual(logged(board, '설정 파일 저장 실패:'), ['설정 파일 저장 실패:', error]);
  });

  test('without the settings service it returns at once', async () => {
    const storage = createStorage();
    const board = await createBoard({ storage });
    await board.run('flushSettingsFile()');
    assert.deepEqual(storage.writes, []);
  });
});

describe('commitPendingEdits', () => {
  async function editorBoard(activeElement) {
    const settings = createSettings();
    const board = await createBoard({
      settings,
      globals: { document: { activeElement } },
      screen: {
        commitEditable(target) {
          board.calls.push(['commitEditable', target]);
          // The inline editor stores what was typed, as the real one does.
          board.run('state.widgets[0].text = "입력 중이던 글"');
          return true;
        },
      },
    });
    return board;
  }

  test('an open inline editor is committed, loses the focus, and the board is saved', async () => {
    const editor = { isContentEditable: true, blurred: false, blur() { this.blurred = true; } };
    const board = await editorBoard(editor);
    board.run('commitPendingEdits()');
    assert.deepEqual(board.calls, [['commitEditable', editor]]);
    assert.equal(editor.blurred, true);
    assert.equal(JSON.parse(board.storage.stored('varnelo')).widgets[0].text, '입력 중이던 글');
    assert.equal(JSON.parse(board.settings.saves.at(-1)).widgets[0].text, '입력 중이던 글');
  });

  for (const [name, element] of [['a button has the focus', { isContentEditable: false, blur() {} }], ['nothing has the focus', null]]) {
    test(`${name}: nothing is committed but the board is still saved`, async () => {
      const board = await editorBoard(element);
      board.run('commitPendingEdits()');
      assert.deepEqual(board.calls, []);
      assert.deepEqual(storedDocument(board.storage.stored('varnelo')), plain(board.state()));
    });
  }
});

// ---------------------------------------------------------------------------
// Backup export and import

// Pins "now" inside the board to a local date and time.
function pinDate(board, [year, month, day, hour = 12, minute = 0]) {
  board.run(`
    const RealDate = Date;
    globalThis.Date = class extends RealDate {
      constructor(...args) { if (args.length) super(...args); else super(${year}, ${month - 1}, ${day}, ${hour}, ${minute}); }
    };`);
}

function createBackup(answer) {
  const backup = {
    saves: [],
    save(content, name) {
      backup.saves.push({ content, name });
      return typeof answer === 'function' ? answer() : Promise.resolve(answer);
    },
  };
  return backup;
}

describe('exportSettings', () => {
  const DATES = [
    [[2026, 8, 24], '다솜판백업(26.08.24).json'],
    [[2030, 1, 5], '다솜판백업(30.01.05).json'],
    [[2000, 12, 31, 23, 59], '다솜판백업(00.12.31).json'],
    [[2109, 10, 1, 0, 0], '다솜판백업(09.10.01).json'],
  ];
  for (const [date, name] of DATES) {
    test(`on ${date.join('-')} the backup is proposed as ${name}, pretty-printed`, async () => {
      const backup = createBackup({ success: true, canceled: false });
      const board = await createBoard({ backup });
      pinDate(board, date);
      board.run('state.theme = "pink"');
      await board.run('exportSettings()');
      assert.equal(backup.saves.length, 1);
      assert.equal(backup.saves[0].name, name);
      assert.equal(backup.saves[0].content, JSON.stringify(plain(board.state()), null, 2));
      assert.deepEqual(board.toasts, ['설정 파일이 저장되었습니다']);
    });
  }

  const QUIET = [
    ['a cancelled dialog', { success: false, canceled: true }],
    ['an answer without success', {}],
    ['no answer', null],
  ];
  for (const [name, answer] of QUIET) {
    test(`${name} ends the export silently`, async () => {
      const board = await createBoard({ backup: createBackup(answer) });
      await board.run('exportSettings()');
      assert.deepEqual([board.toasts, board.alerts], [[], []]);
    });
  }

  test('a failed backup write is shown as an alert with the host\'s text', async () => {
    const board = await createBoard({ backup: createBackup(() => Promise.reject(new Error('파일을 쓸 수 없습니다'))) });
    await board.run('exportSettings()');
    assert.deepEqual(board.alerts, ['설정 내보내기에 실패했습니다: 파일을 쓸 수 없습니다']);
    assert.deepEqual(board.toasts, []);
  });

  test('a locked board can still be exported', async () => {
    const backup = createBackup({ success: true });
    const board = await createBoard({ backup, storage: createStorage({ entries: { varnelo_seeded: '1' } }) });
    board.run('loadState()');
    await board.run('exportSettings()');
    assert.equal(backup.saves.length, 1);
  });

  test('without the backup service the file is downloaded through a temporary link', async () => {
    const events = [];
    const timers = [];
    const blobs = new Map();
    const document = {
      body: { appendChild: (element) => events.push(['append', element.download]) },
      createElement(tag) {
        const element = {
          tag,
          click: () => events.push(['click', element.href, element.download]),
          remove: () => events.push(['remove']),
        };
        return element;
      },
    };
    const URL = {
      createObjectURL(blob) {
        blobs.set('blob:1', blob);
        events.push(['create']);
        return 'blob:1';
      },
      revokeObjectURL: (url) => events.push(['revoke', url]),
    };
    const board = await createBoard({ globals: { document, URL, Blob, setTimeout: (callback) => timers.push(callback) } });
    pinDate(board, [2026, 8, 24]);
    await board.run('exportSettings()');
    timers.forEach((callback) => callback());
    const name = '다솜판백업(26.08.24).json';
    assert.deepEqual(events, [['create'], ['append', name], ['click', 'blob:1', name], ['remove'], ['revoke', 'blob:1']]);
    const blob = blobs.get('blob:1');
    assert.equal(blob.type, 'application/json');
    assert.equal(await blob.text(), JSON.stringify(plain(board.state()), null, 2));
    assert.deepEqual(board.toasts, ['설정 파일이 다운로드되었습니다']);
    assert.deepEqual(board.alerts, []);
  });

  test('a failing download is shown as an alert', async () => {
    const URL = { createObjectURL() { throw new Error('no blobs here'); } };
    const board = await createBoard({ globals: { URL, Blob } });
    await board.run('exportSettings()');
    assert.deepEqual(board.alerts, ['설정 내보내기에 실패했습니다: 알 수 없는 오류가 났습니다. (no blobs here)']);
  });
});

describe('importSettings', () => {
  const fileOf = (text) => ({ name: 'backup.json', text: () => Promise.resolve(text) });

  async function importInto(board, text) {
    board.window.pickedFile = fileOf(text);
    board.run('importSettings(pickedFile)');
    await settle();
  }

  const REFUSED = [
    ['a JSON number', '42', '올바른 JSON 형식이 아닙니다'],
    ['null', 'null', '올바른 JSON 형식이 아닙니다'],
    ['false', 'false', '올바른 JSON 형식이 아닙니다'],
    ['0', '0', '올바른 JSON 형식이 아닙니다'],
    ['an empty JSON text', '""', '올바른 JSON 형식이 아닙니다'],
    ['a JSON text', '"{}"', '올바른 JSON 형식이 아닙니다'],
    ['true', 'true', '올바른 JSON 형식이 아닙니다'],
  ];
  for (const [name, text, message] of REFUSED) {
    test(`${name} is refused with "${message}" and the board stays as it was`, async () => {
      const board = await createBoard({ settings: createSettings() });
      board.run('state.theme = "ivory"');
      await importInto(board, text);
      assert.deepEqual(board.alerts, ['설정 파일을 불러오지 못했습니다:\n' + message]);
      assert.equal(board.run('state.theme'), 'ivory');
      assert.deepEqual([board.storage.writes, board.settings.saves, board.calls, board.toasts], [[], [], [], []]);
    });
  }

  test('text that is not JSON is refused with the parser\'s message', async () => {
    const board = await createBoard();
    const before = board.state();
    await importInto(board, '{"theme": "cork",');
    assert.equal(board.alerts.length, 1);
    assert.match(board.alerts[0], /^설정 파일을 불러오지 못했습니다:\n\S/);
    assert.equal(board.state(), before);
  });

  test('an empty array loads the default layout, no school, forest, and saves it', async () => {
    const board = await createBoard({ settings: createSettings() });
    board.run('state = normalizeState({ theme: "pink", school: { schulCode: "1" }, widgets: [{ type: "memo" }] })');
    await importInto(board, '[]');
    assert.deepEqual(plain(board.state()), DEFAULT_DOCUMENT);
    assert.deepEqual(storedDocument(board.storage.stored('varnelo')), DEFAULT_DOCUMENT);
    assert.deepEqual(storedDocument(board.settings.saves.at(-1)), DEFAULT_DOCUMENT);
    assert.deepEqual(board.alerts, []);
  });

  test('a backup replaces the whole board, then everything is redrawn and the dialog closes', async () => {
    const board = await createBoard({ settings: createSettings() });
    board.run('state.events["20260101"] = "신정"');
    const selected = board.run('selectedDate');
    await importInto(board, JSON.stringify(STORED));
    assert.deepEqual(plain(board.state()), normalize(STORED));
    assert.deepEqual(board.calls.map(([name]) => name), ['applyColors', 'buildUnderlay', 'buildGrid', 'fetchMealForDate', 'closeSettings']);
    assert.equal(board.calls[3][1], selected);
    assert.deepEqual(board.toasts, ['설정을 성공적으로 불러왔습니다']);
    assert.deepEqual(board.alerts, []);
  });

  test('importing while locked shows the board and the toast but stores nothing', async () => {
    const storage = createStorage({ entries: { varnelo_seeded: '1' } });
    const board = await createBoard({ storage, settings: createSettings() });
    board.run('loadState()');
    await importInto(board, STORED_TEXT);
    assert.equal(board.run('state.theme'), 'cork');
    assert.deepEqual(board.toasts, ['설정을 성공적으로 불러왔습니다']);
    assert.deepEqual([storage.writes, board.settings.saves, board.alerts], [[], [], []]);
  });

  test('without the meal tray, the dialog or the toast the import still succeeds quietly', async () => {
    const board = await createBoard({ screen: { fetchMealForDate: undefined, closeSettings: undefined, showToast: undefined } });
    await importInto(board, STORED_TEXT);
    assert.equal(board.run('state.theme'), 'cork');
    assert.deepEqual(board.calls.map(([name]) => name), ['applyColors', 'buildUnderlay', 'buildGrid']);
    assert.deepEqual(board.alerts, []);
  });

  test('a failing redraw is reported with the import alert', async () => {
    const board = await createBoard({ screen: { buildGrid() { throw new Error('grid broke'); } } });
    await importInto(board, STORED_TEXT);
    assert.deepEqual(board.alerts, ['설정 파일을 불러오지 못했습니다:\n알 수 없는 오류가 났습니다. (grid broke)']);
  });

  test('no file chosen: nothing happens', async () => {
    const board = await createBoard();
    board.run('importSettings(undefined); importSettings(null);');
    await settle();
    assert.deepEqual([board.alerts, board.toasts, board.calls], [[], [], []]);
  });

  test('a file without text() is read with a FileReader', async () => {
    class FakeReader {
      readAsText(file) {
        setImmediate(() => {
          this.result = file.content;
          this.onload();
        });
      }
    }
    const board = await createBoard({ globals: { FileReader: FakeReader } });
    board.window.pickedFile = { content: STORED_TEXT };
    board.run('importSettings(pickedFile)');
    await settle();
    await settle();
    assert.equal(board.run('state.theme'), 'cork');
  });
});
