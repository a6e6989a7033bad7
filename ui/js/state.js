// The board state document: its constants and tables, the normalisation that
// every incoming document passes through (older documents are migrated here
// and nowhere else), the small helpers every board script shares, and
// persistence to local storage and the host's settings file.
//
// A classic script: the names below are globals shared with the scripts that
// load after it. Functions of those later scripts (commitEditable,
// applyColors, buildUnderlay, buildGrid, fetchMealForDate, closeSettings,
// showToast) are looked up by name only when they are called.
'use strict';

const STORAGE_KEY = 'varnelo';
const SEEDED_KEY = 'varnelo_seeded';

const GRID_COLS = 12;
const GRID_ROWS = 8;
const PERIOD_COUNT = 7;
const DAYS = ['월', '화', '수', '목', '금'];
const DEFAULT_PERIODS = ['1교시', '2교시', '3교시', '4교시', '5교시', '6교시', '7교시'];

const CARD_COLORS = ['#FFEBEE', '#E3F2FD', '#FFF9C4', '#F1F8E9', '#F3E5F5', '#FFF3E0', '#E0F7FA'];
const MEMO_COLOR = '#FFF8E7';
const MEMO_IMAGE_MAX_PX = 800;

const TEXT_SCALE_MIN = 0.7;
const TEXT_SCALE_MAX = 1.6;
const TEXT_SCALE_STEP = 0.15;
const SCHED_DEFAULT_COLOR = '#212529';

const NEIS_BASE = 'https://open.neis.go.kr/hub';
const LUNCH_CODE = '2';

const GRID_LINE_LIGHT = 'rgba(255, 255, 255, 0.3)';
const GRID_LINE_DARK = 'rgba(47, 62, 74, 0.45)';

const THEME_KEYS = ['forest', 'cork', 'pink', 'ivory', 'charcoal'];
const DEFAULT_THEME = 'forest';

// Entries without accentFg use "#fff" on the accent; the readers supply it.
const THEME_SPECS = {
  forest: { label: '포레스트 그린', bg: '#0f2e21', frame: '#5d4037', accent: '#0f2e21', grid: GRID_LINE_LIGHT },
  cork: { label: '클래식 코르크', bg: '#e6d5b8', frame: '#6d4c41', accent: '#6d4c41', grid: GRID_LINE_DARK },
  pink: { label: '딸기우유 핑크', bg: '#fce4ec', frame: '#F18BA7', accent: '#F18BA7', accentFg: '#5a2233', grid: GRID_LINE_DARK },
  ivory: { label: '아이보리', bg: '#fdfbf7', frame: '#a89078', accent: '#8d7358', grid: GRID_LINE_DARK },
  charcoal: { label: '소프트 차콜', bg: '#23272a', frame: '#433b37', accent: '#37474f', grid: GRID_LINE_LIGHT },
};

const WIDGET_SPECS = {
  clock: { label: '디지털 시계', minW: 2, minH: 1, defW: 3, defH: 1, singleton: true, icon: false },
  analogclock: { label: '아날로그 시계', minW: 2, minH: 2, defW: 3, defH: 3, singleton: true, icon: false },
  calendar: { label: '달력', minW: 2, minH: 2, defW: 3, defH: 4, singleton: true, icon: false },
  meal: { label: '급식표', minW: 3, minH: 2, defW: 5, defH: 2, singleton: true, icon: false },
  text: { label: '텍스트', minW: 2, minH: 1, defW: 5, defH: 1, singleton: false, icon: false },
  timetable: { label: '시간표', minW: 1, minH: 3, defW: 3, defH: 3, singleton: false, icon: false },
  memo: { label: '메모', minW: 2, minH: 2, defW: 3, defH: 3, singleton: false, icon: false },
  schedule: { label: '일정', minW: 2, minH: 2, defW: 3, defH: 4, singleton: true, icon: false },
  draw: { label: '뽑기', minW: 1, minH: 1, defW: 1, defH: 1, singleton: false, icon: true },
  timer: { label: '타이머', minW: 1, minH: 1, defW: 1, defH: 1, singleton: false, icon: true },
  weblink: { label: '웹페이지', minW: 1, minH: 1, defW: 1, defH: 1, singleton: false, icon: true },
};

const TEXT_DEFAULT_COLOR = '#fff176';
const TEXT_ALIGNS = ['left', 'center', 'right'];

// Types that older versions used, and what they are now.
const LEGACY_WIDGET_TYPES = { roulette: 'draw', ladder: 'draw', classinfo: 'text' };
// Older documents kept their widgets in fixed slots; only these kinds carried
// content worth bringing over, each as a 3 × 3 widget.
const LEGACY_SLOT_TYPES = ['timetable', 'memo', 'text'];
const LEGACY_SLOT_SIZE = 3;

// ---------------------------------------------------------------------------
// Small shared helpers

// "Empty" as the document format uses the word: a missing value and the
// JSON falsy values. (JSON has no NaN, so nothing else is falsy in a document.)
function isEmptyValue(value) {
  return value === undefined || value === null || value === false || value === 0 || value === '';
}

function isObject(value) {
  return typeof value === 'object' && value !== null;
}

function hasOwn(object, key) {
  return Object.prototype.hasOwnProperty.call(object, key);
}

// Plain assignment of a "__proto__" key would change the prototype instead of
// storing an entry, and stored documents may carry any key.
function putEntry(target, key, value) {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}

// A member that must hold an object keyed by name (date keys, dish names).
// A list there would take the keys as members and drop them when written as
// JSON, so it becomes a plain object; anything else becomes empty.
function plainRecord(value) {
  if (!isObject(value)) return {};
  if (!Array.isArray(value)) return value;
  const record = {};
  for (const key of Object.keys(value)) putEntry(record, key, value[key]);
  return record;
}

function $(id) {
  return document.getElementById(id);
}

function escapeHtml(str) {
  if (isEmptyValue(str)) return '';
  let text;
  try {
    text = String(str);
  } catch (err) {
    // An object from a stored document can have members named toString or
    // valueOf that are not functions; it has no text to show.
    return '';
  }
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#039;');
}

function clampInt(value, min, max, fallback) {
  let number;
  try {
    number = Number(value);
  } catch (err) {
    // Same trap as in escapeHtml: such an object converts to no number at all.
    return fallback;
  }
  if (!Number.isFinite(number)) return fallback;
  return Math.min(max, Math.max(min, Math.round(number)));
}

function clampTextScale(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  return Math.min(TEXT_SCALE_MAX, Math.max(TEXT_SCALE_MIN, value));
}

function validColor(value) {
  return typeof value === 'string' && /^#[0-9a-fA-F]{6}$/.test(value) ? value : '';
}

function newId() {
  const random = Math.random().toString(36).slice(2, 9);
  const time = Date.now().toString(36).slice(-3);
  return 'w_' + random + time;
}

// ---------------------------------------------------------------------------
// Placement primitives

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

function findFreeSpot(widgets, w, h) {
  if (w > GRID_COLS || h > GRID_ROWS) return null;
  for (let y = 0; y <= GRID_ROWS - h; y += 1) {
    for (let x = 0; x <= GRID_COLS - w; x += 1) {
      const spot = { x, y, w, h };
      if (!widgets.some((other) => overlaps(spot, other))) return { x, y };
    }
  }
  return null;
}

// ---------------------------------------------------------------------------
// Defaults

function defaultLayout() {
  return [
    { id: 'text1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '', color: TEXT_DEFAULT_COLOR, align: 'center' },
    { id: 'clock', type: 'clock', x: 5, y: 0, w: 3, h: 1 },
    { id: 'calendar', type: 'calendar', x: 0, y: 1, w: 3, h: 4 },
    { id: 'meal', type: 'meal', x: 3, y: 1, w: 5, h: 2 },
  ];
}

function defaultState() {
  return {
    school: null,
    theme: DEFAULT_THEME,
    widgets: defaultLayout(),
    colors: { ...THEME_SPECS[DEFAULT_THEME] },
    mealSymbols: {},
    customMealSymbols: [],
    events: {},
    eventStyles: {},
    draw: { names: [] },
  };
}

function emptySchedule() {
  const schedule = {};
  for (const day of DAYS) schedule[day] = new Array(PERIOD_COUNT).fill('');
  return schedule;
}

// ---------------------------------------------------------------------------
// Normalisation

function normalizeState(raw) {
  // Through normalisation too, so that every normalised document has the
  // same shape (the default document carries the whole theme entry).
  if (!isObject(raw)) return normalizeState(defaultState());
  const theme = THEME_KEYS.includes(raw.theme) ? raw.theme : themeFromColors(raw.colors);
  const spec = THEME_SPECS[theme];
  return {
    school: isObject(raw.school) && !isEmptyValue(raw.school.schulCode) ? raw.school : null,
    theme,
    widgets: normalizeWidgets(raw),
    colors: { bg: spec.bg, frame: spec.frame },
    mealSymbols: plainRecord(raw.mealSymbols),
    customMealSymbols: normalizeCustomMealSymbols(raw.customMealSymbols),
    events: plainRecord(raw.events),
    eventStyles: normalizeEventStyles(raw.eventStyles),
    draw: normalizeDrawState(raw.draw),
  };
}

// Older documents stored no theme, only its colours; the board background
// tells which theme they were using.
function themeFromColors(colors) {
  const bg = isObject(colors) ? colors.bg : undefined;
  return THEME_KEYS.find((key) => THEME_SPECS[key].bg === bg) || DEFAULT_THEME;
}

function normalizeCustomMealSymbols(raw) {
  if (!Array.isArray(raw)) return [];
  return raw.filter((entry) => !isEmptyValue(entry) && typeof entry.url === 'string');
}

function normalizeWidgets(raw) {
  if (Array.isArray(raw.widgets)) {
    const placed = [];
    for (const element of raw.widgets) {
      const widget = normalizeWidget(element, placed);
      if (widget) placed.push(widget);
    }
    return placed.length > 0 ? placed : defaultLayout();
  }
  return migrateBoardSlots(raw.boardSlots);
}

function migrateBoardSlots(slots) {
  const widgets = defaultLayout();
  if (!Array.isArray(slots)) return widgets;
  const size = LEGACY_SLOT_SIZE;
  for (const slot of slots) {
    if (!isObject(slot) || !LEGACY_SLOT_TYPES.includes(slot.type)) continue;
    const spot = findFreeSpot(widgets, size, size);
    if (!spot) continue;
    const record = { id: unusedId(widgets), type: slot.type, x: spot.x, y: spot.y, w: size, h: size };
    widgets.push(withTypeData(record, slot));
  }
  return widgets;
}

function normalizeWidget(raw, placed) {
  if (!isObject(raw)) return null;
  // Only text is looked up: any other key would be converted, and an object
  // from a stored document may refuse to be.
  if (typeof raw.type !== 'string') return null;
  const type = hasOwn(LEGACY_WIDGET_TYPES, raw.type) ? LEGACY_WIDGET_TYPES[raw.type] : raw.type;
  if (!hasOwn(WIDGET_SPECS, type)) return null;
  const spec = WIDGET_SPECS[type];
  if (spec.singleton && placed.some((other) => other.type === type)) return null;

  const w = clampInt(raw.w, spec.minW, GRID_COLS, spec.minW);
  const h = clampInt(raw.h, spec.minH, GRID_ROWS, spec.minH);
  // Other code finds widgets by id, so a record whose id is already taken
  // (a hand-edited or merged file) gets a new one rather than shadowing.
  const id = typeof raw.id === 'string' && raw.id !== '' && !placed.some((other) => other.id === raw.id)
    ? raw.id
    : unusedId(placed);
  const record = {
    id,
    type,
    x: clampInt(raw.x, 0, GRID_COLS - w, 0),
    y: clampInt(raw.y, 0, GRID_ROWS - h, 0),
    w,
    h,
  };
  if (placed.some((other) => overlaps(record, other))) {
    const spot = findFreeSpot(placed, w, h);
    if (!spot) return null;
    record.x = spot.x;
    record.y = spot.y;
  }
  const source = raw.type === 'classinfo' ? { ...raw, text: classInfoText(raw) } : raw;
  return withTypeData(record, source);
}

function unusedId(widgets) {
  let id = newId();
  while (widgets.some((other) => other.id === id)) id = newId();
  return id;
}

// The old class banner had a class name and a motto; the text banner shows
// both on one line.
function classInfoText(raw) {
  const name = textOrEmpty(raw.className);
  const motto = textOrEmpty(raw.classMotto);
  return motto ? name + ' · ' + motto : name;
}

// Stored values meant as text. Numbers are what a hand-edited file most
// likely holds instead (a room number, a period); anything else has no
// sensible text and reads as empty.
function textOrEmpty(value) {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value) && value !== 0) return String(value);
  return '';
}

function withTypeData(widget, src) {
  const from = isObject(src) ? src : {};
  switch (widget.type) {
    case 'text':
      widget.text = typeof from.text === 'string' ? from.text : '';
      widget.color = typeof from.color === 'string' ? from.color : TEXT_DEFAULT_COLOR;
      widget.align = TEXT_ALIGNS.includes(from.align) ? from.align : 'center';
      break;
    case 'timetable':
      widget.name = textOrEmpty(from.name);
      widget.periodNames = overlayTexts(DEFAULT_PERIODS.slice(), from.periodNames);
      widget.schedules = emptySchedule();
      if (isObject(from.schedules)) {
        for (const day of DAYS) overlayTexts(widget.schedules[day], from.schedules[day]);
      }
      break;
    case 'weblink':
      widget.url = typeof from.url === 'string' ? from.url : '';
      widget.name = typeof from.name === 'string' ? from.name : '';
      break;
    case 'memo':
      widget.title = textOrEmpty(from.title);
      widget.text = textOrEmpty(from.text);
      widget.textHtml = typeof from.textHtml === 'string' ? from.textHtml : '';
      if (!widget.textHtml && typeof from.imageData === 'string' && from.imageData.startsWith('data:image/')) {
        widget.textHtml = legacyMemoHtml(from.imageData, widget.text);
      }
      break;
    default:
      break;
  }
  return widget;
}

// Fills the fixed-length `target` from a stored array, position by position;
// empty stored entries keep the default, extra entries are ignored.
function overlayTexts(target, stored) {
  if (!Array.isArray(stored)) return target;
  for (let i = 0; i < target.length && i < stored.length; i += 1) {
    const text = textOrEmpty(stored[i]);
    if (text) target[i] = text;
  }
  return target;
}

// Older memos kept one picture beside the text. It becomes the first thing of
// the body, in the form the memo cleaner produces, with the text below it.
function legacyMemoHtml(imageData, text) {
  const picture = '<img src="' + escapeHtml(imageData) + '" class="memo-inline-img">';
  return text ? picture + '<div>' + escapeHtml(text) + '</div>' : picture;
}

function normalizeEventStyles(raw) {
  const styles = {};
  if (!isObject(raw)) return styles;
  for (const key of Object.keys(raw)) {
    const value = raw[key];
    if (!isObject(value)) continue;
    const style = {};
    // A scale of exactly 1 is the normal size, which needs no entry.
    if (typeof value.scale === 'number' && Number.isFinite(value.scale) && value.scale !== 1) {
      style.scale = clampTextScale(value.scale);
    }
    const color = validColor(value.color);
    if (color) style.color = color;
    if (Object.keys(style).length > 0) putEntry(styles, key, style);
  }
  return styles;
}

function normalizeDrawState(raw) {
  if (!isObject(raw)) return { names: [] };
  let names = [];
  if (Array.isArray(raw.names)) {
    names = raw.names.filter((name) => typeof name === 'string').map((name) => name.trim());
  } else if (typeof raw.names === 'string') {
    names = raw.names.split(/[,\n]/).map((name) => name.trim());
  }
  return { names: names.filter((name) => name !== '') };
}

// ---------------------------------------------------------------------------
// Shared variables of the board

let state = defaultState();
let draftTheme = DEFAULT_THEME;
let schoolPick = null;
let selectedDate = new Date();
// False once loading found a document it could not read: from then on no
// save may overwrite what is stored, until the next start.
let storageReadable = true;

// ---------------------------------------------------------------------------
// Persistence

function errorMessage(err) {
  return err && typeof err.message === 'string' ? err.message : String(err);
}

function notify(message) {
  // Without the toast (an early or partial page) success passes silently.
  if (typeof showToast === 'function') showToast(message);
}

// Calls the host's settings file write and always answers with a promise,
// even when the call itself throws, so every caller can attach its handler.
function writeSettingsFile(text) {
  try {
    return Promise.resolve(window.settings.save(text));
  } catch (err) {
    return Promise.reject(err);
  }
}

// The settings file is the store that survives a killed process; local
// storage is only flushed to disk by the web view later. So the file's text
// wins, and everything after boot reads local storage.
async function loadSettingsFile() {
  if (!window.settings) return;
  try {
    const text = await window.settings.load();
    if (text) {
      localStorage.setItem(STORAGE_KEY, text);
      localStorage.setItem(SEEDED_KEY, '1');
      return;
    }
    // No file yet: a board used before the file existed moves its document in.
    const local = localStorage.getItem(STORAGE_KEY);
    if (local) await writeSettingsFile(local);
  } catch (err) {
    console.error('설정 파일을 읽지 못했습니다:', err);
  }
}

function loadState() {
  try {
    const text = localStorage.getItem(STORAGE_KEY);
    if (text) {
      const loaded = normalizeState(JSON.parse(text));
      localStorage.setItem(SEEDED_KEY, '1');
      state = loaded;
      return;
    }
    // The board has been used here, yet there is no document: it must be
    // taken as unreadable, never as deleted, or the first save would replace
    // the teacher's board with defaults.
    if (localStorage.getItem(SEEDED_KEY)) {
      storageReadable = false;
      console.error('저장된 설정을 읽지 못했습니다. 덮어쓰기를 막습니다.');
      return;
    }
    if (typeof DEFAULT_STATE !== 'undefined' && isObject(DEFAULT_STATE)) {
      // A copy, so that edits to the board never change the seed itself. The
      // seeded flag waits for the first stored document (saveState): set
      // now, a first start that ended before any save would leave the flag
      // without a document, and every later start would take that for an
      // unreadable board and refuse to save for good.
      state = normalizeState(JSON.parse(JSON.stringify(DEFAULT_STATE)));
    }
  } catch (err) {
    storageReadable = false;
    console.error('설정 불러오기 실패, 저장을 막습니다:', err);
  }
}

// The stored text of the document: compact JSON with every character beyond
// U+00FF written as a \u escape, so that each character fits in one byte.
// Browsers keep such a text at one byte a character, while a single Korean
// letter makes them keep every character in two; local storage copies the
// whole text on each save, and memo pictures make it megabytes long, so this
// halves the copy. The parsed document is the same.
const WIDE_CHARACTERS = /[\u0100-\uffff]/g;
// Strings this long are memo bodies with pictures (data URLs). They are
// nearly all of the document and rarely change between two saves, so their
// JSON text is kept from one save to the next instead of being written anew
// on every keystroke.
const LONG_TEXT_CHARS = 4096;
let longTextJson = new Map();
// Stands in for a long string while the rest of the document is written; a
// nonce of this page, so no stored text can be mistaken for it.
const LONG_TEXT_MARKER = '\u0000' + Math.random().toString(36).slice(2) + Date.now().toString(36) + '\u0000';
const LONG_TEXT_MARKER_JSON = JSON.stringify(LONG_TEXT_MARKER);

function escapeWide(json) {
  return json.replace(WIDE_CHARACTERS, (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

function documentText(doc) {
  const longTexts = [];
  const skeleton = JSON.stringify(doc, (key, value) => {
    if (typeof value !== 'string' || value.length < LONG_TEXT_CHARS) return value;
    longTexts.push(value);
    return LONG_TEXT_MARKER;
  });
  const pieces = escapeWide(skeleton).split(LONG_TEXT_MARKER_JSON);
  // Only possible if a stored string were the marker itself: write it plainly.
  if (pieces.length !== longTexts.length + 1) return escapeWide(JSON.stringify(doc));
  const kept = new Map();
  const parts = [pieces[0]];
  longTexts.forEach((text, i) => {
    let json = kept.get(text) || longTextJson.get(text);
    if (json === undefined) json = escapeWide(JSON.stringify(text));
    kept.set(text, json);
    parts.push(json, pieces[i + 1]);
  });
  // Only the long strings of this document stay remembered.
  longTextJson = kept;
  return parts.join('');
}

function saveState() {
  if (!storageReadable) return false;
  let text;
  try {
    text = documentText(state);
    localStorage.setItem(STORAGE_KEY, text);
    if (!localStorage.getItem(SEEDED_KEY)) localStorage.setItem(SEEDED_KEY, '1');
  } catch (err) {
    // Local storage refuses the whole value, so it still holds the previous
    // document; the file must not get ahead of it.
    console.error('설정 저장 실패:', err);
    window.alert('설정을 저장하지 못했습니다. 메모 사진 용량이 너무 클 수 있습니다.\n' + errorMessage(err));
    return false;
  }
  if (window.settings) {
    // Not awaited: the host performs writes in arrival order, so the last
    // save wins. A failed write is not the teacher's to handle; local storage
    // already holds the document.
    writeSettingsFile(text).catch((err) => console.error('설정 파일 저장 실패:', err));
  }
  return true;
}

// Sends the current document once more and waits for it, even when a write
// from saveState is still on its way: the host queues writes, so when this
// one is done the file holds the current document.
async function flushSettingsFile() {
  if (!window.settings || !storageReadable) return;
  try {
    await writeSettingsFile(documentText(state));
  } catch (err) {
    console.error('설정 파일 저장 실패:', err);
  }
}

// A window that is not active gets no focus-out event, so closing cannot
// wait for the editor to commit itself.
function commitPendingEdits() {
  const focused = typeof document !== 'undefined' ? document.activeElement : null;
  if (focused && focused.isContentEditable) {
    commitEditable(focused);
    focused.blur();
  }
  // A timetable field keeps its value until it loses the focus, which a
  // window that is going away never reports.
  if (typeof commitTimetableModal === 'function') commitTimetableModal();
  saveState();
}

function backupFileName(date) {
  const two = (number) => String(number).padStart(2, '0');
  return '다솜판백업(' + two(date.getFullYear() % 100) + '.' + two(date.getMonth() + 1) + '.'
    + two(date.getDate()) + ').json';
}

// Chromium may still be reading the object URL when click() returns; it is
// released a moment later.
const DOWNLOAD_URL_RELEASE_MS = 1000;

function downloadText(text, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_RELEASE_MS);
}

// Export writes what is on screen, lock or not: a locked board can still be
// rescued into a backup file.
async function exportSettings() {
  try {
    const text = JSON.stringify(state, null, 2);
    const fileName = backupFileName(new Date());
    if (window.backup) {
      const result = await window.backup.save(text, fileName);
      // A cancelled dialog is the teacher's own choice and needs no message.
      if (result && result.success === true) notify('설정 파일이 저장되었습니다');
      return;
    }
    downloadText(text, fileName);
    notify('설정 파일이 다운로드되었습니다');
  } catch (err) {
    window.alert('설정 내보내기에 실패했습니다: ' + errorMessage(err));
  }
}

function readFileText(file) {
  if (typeof file.text === 'function') return file.text();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

function importSettings(file) {
  if (!file) return;
  readFileText(file)
    .then((text) => {
      const parsed = JSON.parse(text);
      if (isEmptyValue(parsed) || !isObject(parsed)) throw new Error('올바른 JSON 형식이 아닙니다');
      // The imported board replaces the whole board; nothing is merged.
      state = normalizeState(parsed);
      saveState();
      applyColors();
      buildUnderlay();
      buildGrid();
      if (typeof fetchMealForDate === 'function') fetchMealForDate(selectedDate);
      if (typeof closeSettings === 'function') closeSettings();
      notify('설정을 성공적으로 불러왔습니다');
    })
    .catch((err) => {
      window.alert('설정 파일을 불러오지 못했습니다:\n' + errorMessage(err));
    });
}
