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
    school: normalizeSchool(raw.school),
    theme,
    widgets: normalizeWidgets(raw),
    colors: { bg: spec.bg, frame: spec.frame },
    mealSymbols: normalizeMealSymbols(raw.mealSymbols),
    customMealSymbols: normalizeCustomMealSymbols(raw.customMealSymbols),
    events: normalizeEvents(raw.events),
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

// The school record holds the four texts of the school search and nothing
// else: an imported file may carry anything there, and every save writes it.
const SCHOOL_FIELDS = ['atptCode', 'schulCode', 'name', 'sido'];
const SCHOOL_TEXT_MAX = 200;

function normalizeSchool(raw) {
  if (!isObject(raw) || isEmptyValue(raw.schulCode)) return null;
  const school = {};
  for (const key of SCHOOL_FIELDS) school[key] = textOrEmpty(raw[key]).slice(0, SCHOOL_TEXT_MAX);
  return school.schulCode ? school : null;
}

// A day's schedule is a text; anything else (a nested structure from a
// crafted file) would be written on every save and never shown.
const EVENT_TEXT_MAX = 10000;

function normalizeEvents(raw) {
  const stored = plainRecord(raw);
  const events = {};
  for (const key of Object.keys(stored)) {
    const value = stored[key];
    if (typeof value !== 'string') continue;
    const text = value.trim().slice(0, EVENT_TEXT_MAX);
    if (text) putEntry(events, key, text);
  }
  return events;
}

// A picture the tray may show: a photo kept in the document, or a symbol of
// the symbol server. Any other address would make the board ask a server of
// the file's choosing for it, with every start.
function isMealPicture(url) {
  if (typeof url !== 'string') return false;
  if (url.startsWith('data:image/')) return true;
  return typeof KAAC_BASE === 'string' && url.startsWith(KAAC_BASE);
}

function normalizeMealSymbols(raw) {
  const stored = plainRecord(raw);
  const symbols = {};
  for (const key of Object.keys(stored)) {
    if (isMealPicture(stored[key])) putEntry(symbols, key, stored[key]);
  }
  return symbols;
}

// The label of a photo added without a dish.
const CUSTOM_PHOTO_DEFAULT_LABEL = '사진';

function normalizeCustomMealSymbols(raw) {
  if (!Array.isArray(raw)) return [];
  return raw
    .filter((entry) => isObject(entry) && typeof entry.url === 'string' && entry.url.startsWith('data:image/'))
    .map((entry) => ({ label: typeof entry.label === 'string' ? entry.label : CUSTOM_PHOTO_DEFAULT_LABEL, url: entry.url }));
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

// The lasting notice of a board whose edits are not kept ('locked' or
// 'failing'), or none (''). The title bar's code draws it.
function showSaveWarning(kind) {
  if (typeof setSaveWarning === 'function') setSaveWarning(kind);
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

// The stored texts carry a save counter beside the document, so that a start
// can tell which of the settings file and the local copy is newer: a file
// write that failed leaves the local copy ahead, and a local copy that the
// web view had not yet written to disk when the process ended leaves it
// behind. Only the stored texts carry it: normalisation drops it, so the live
// document and the backups never hold it.
const SAVE_COUNT_MEMBER = 'saveCount';
let saveCount = 0;

function saveCountOf(doc) {
  const count = isObject(doc) ? doc[SAVE_COUNT_MEMBER] : undefined;
  return Number.isSafeInteger(count) && count > 0 ? count : 0;
}

// The text both stores receive for the current document.
function storedText() {
  return documentText({ ...state, [SAVE_COUNT_MEMBER]: saveCount });
}

// What the settings file held at start: its text, or the error that kept it
// from being read. A missing file is neither.
let settingsFileText = '';
let settingsFileError = null;
// Why saving is locked, in the teacher's words, when the lock alert has more
// to say than that it is locked.
let lockReasons = [];
// The copy of an unreadable settings file, put aside at start so that it can
// be rescued: a promise of its path (or null).
let unreadableFileCopy = null;

// The host's failure texts that a teacher can act on, in Korean; others are
// shown as they are.
function settingsErrorText(err) {
  const message = errorMessage(err);
  if (message === 'stream did not contain valid UTF-8') {
    return '설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)';
  }
  if (message.startsWith('settings file too large')) return '설정 파일이 너무 큽니다. (32MB 초과)';
  if (message.startsWith('settings file kept')) return '시작할 때 읽지 못한 설정 파일은 그대로 둡니다.';
  return message;
}

// The settings file is the store that survives a killed process; local
// storage is only written to disk by the web view later. Its text is read
// here and judged by loadState.
async function loadSettingsFile() {
  if (!window.settings) return;
  let text;
  try {
    text = await window.settings.load();
  } catch (err) {
    // The file is there but cannot be read. Taken for absent, it would be
    // replaced by the first save; loadState locks saving instead.
    settingsFileError = err;
    console.error('설정 파일을 읽지 못했습니다:', err);
    return;
  }
  if (text) {
    settingsFileText = text;
    return;
  }
  // No file yet: a board used before the file existed moves its document in.
  let local = null;
  try {
    local = localStorage.getItem(STORAGE_KEY);
  } catch (err) {
    console.error('설정 파일을 읽지 못했습니다:', err);
  }
  if (local) await sendToSettingsFile(local);
}

function lockSaving(logText, err, reasons) {
  storageReadable = false;
  if (err === undefined) console.error(logText);
  else console.error(logText, err);
  lockReasons = reasons;
}

// A locked board still shows what it can: the local copy, when it is a
// document, so that the teacher can look at it and export it.
function showReadableCopy(text) {
  try {
    const doc = text ? JSON.parse(text) : null;
    if (!isObject(doc)) return false;
    state = normalizeState(doc);
    return true;
  } catch (err) {
    return false;
  }
}

function parsedOrNothing(text) {
  try {
    return text ? JSON.parse(text) : undefined;
  } catch (err) {
    return undefined;
  }
}

function lockOnUnreadableFile(err, reason, localText) {
  lockSaving('설정 불러오기 실패, 저장을 막습니다:', err, [reason]);
  if (showReadableCopy(localText)) {
    lockReasons.push('화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.');
  }
  unreadableFileCopy = setSettingsFileAside('unreadable');
}

// Asks the host to copy the settings file aside; answers the copy's path, or
// null when there is nothing to copy or the copy failed (logged).
function setSettingsFileAside(kind) {
  if (!window.settings || typeof window.settings.setAside !== 'function') return Promise.resolve(null);
  let asked;
  try {
    asked = Promise.resolve(window.settings.setAside(kind));
  } catch (err) {
    asked = Promise.reject(err);
  }
  return asked.catch((err) => {
    console.error('설정 파일을 따로 보관하지 못했습니다:', err);
    return null;
  });
}

// Both stores hold a document: the one saved last wins. Normally that is the
// file; the local copy is ahead only when file writes failed. A file without
// a counter was put in place by hand (a backup copied over it) or written
// before the board counted its saves: it wins, as it always did.
function localCopyIsNewer(fileDoc, localDoc) {
  const fileCount = saveCountOf(fileDoc);
  return isObject(localDoc) && fileCount > 0 && saveCountOf(localDoc) > fileCount;
}

function loadNewerDocument(fileText, localText) {
  let fileDoc;
  try {
    fileDoc = JSON.parse(fileText);
  } catch (err) {
    lockOnUnreadableFile(err, '설정 파일이 올바른 JSON 형식이 아닙니다.', localText);
    return;
  }
  const localDoc = parsedOrNothing(localText);
  if (localCopyIsNewer(fileDoc, localDoc)) {
    state = normalizeState(localDoc);
    saveCount = saveCountOf(localDoc);
    // The file's older document is kept aside before it is replaced (the
    // host runs the two requests in this order); it may be one restored by
    // hand.
    setSettingsFileAside('replaced');
    sendToSettingsFile(localText);
  } else {
    state = normalizeState(fileDoc);
    saveCount = saveCountOf(fileDoc);
    try {
      localStorage.setItem(STORAGE_KEY, fileText);
    } catch (err) {
      // A document larger than local storage takes still shows and stays in
      // the file; the next save tells the teacher if it cannot be kept.
      console.error('설정을 로컬 저장소에 옮기지 못했습니다:', err);
    }
  }
  localStorage.setItem(SEEDED_KEY, '1');
}

function loadState() {
  try {
    const localText = localStorage.getItem(STORAGE_KEY);
    if (settingsFileError) {
      lockOnUnreadableFile(settingsFileError, settingsErrorText(settingsFileError), localText);
      return;
    }
    if (settingsFileText) {
      loadNewerDocument(settingsFileText, localText);
      return;
    }
    if (localText) {
      const doc = JSON.parse(localText);
      const loaded = normalizeState(doc);
      localStorage.setItem(SEEDED_KEY, '1');
      state = loaded;
      saveCount = saveCountOf(doc);
      return;
    }
    // The board has been used here, yet there is no document: it must be
    // taken as unreadable, never as deleted, or the first save would replace
    // the teacher's board with defaults.
    if (localStorage.getItem(SEEDED_KEY)) {
      lockSaving('저장된 설정을 읽지 못했습니다. 덮어쓰기를 막습니다.', undefined, []);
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
    lockSaving('설정 불러오기 실패, 저장을 막습니다:', err, []);
  }
}

// The lock alert of the boot, with what the board knows of the cause and
// where the unreadable file was put aside.
async function lockedAlertText(baseText) {
  const lines = [baseText];
  const copy = unreadableFileCopy ? await unreadableFileCopy : null;
  if (lockReasons.length > 0 || copy) lines.push('');
  lines.push(...lockReasons);
  if (copy) lines.push('읽지 못한 설정 파일은 여기에 따로 보관했습니다:', copy);
  return lines.join('\n');
}

// ---------------------------------------------------------------------------
// Settings file writes and their failures

// A failing file write is told at once, then kept in view, and retried: the
// teacher must not go on editing a board that is no longer kept.
const FILE_SAVE_RETRY_MS = 10000;
const FILE_SAVE_REMIND_MS = 10 * 60 * 1000;
const FILE_SAVE_FAILED_ALERT = [
  '설정 파일에 저장하지 못했습니다.',
  '방금 바꾼 내용이 아직 파일에 저장되지 않았습니다.',
  '',
  '다솜판이 잠시 뒤 다시 저장해 봅니다.',
  '계속 실패하면 설정에서 "설정 저장하기"로 백업 파일을 만들어 두세요.',
  '',
  '원인: ',
].join('\n');

let fileWritesSent = 0;
let fileWritesAnswered = 0;
// While file writes fail: when the teacher was last told, and the retry.
let fileSaveFailure = null;

// Sends a document to the settings file and tracks the answer. The host
// answers writes in the order they were sent, and each carries the whole
// document, so the newest answer tells whether the file is up to date.
// Answers true when this write was kept.
function sendToSettingsFile(text) {
  fileWritesSent += 1;
  const number = fileWritesSent;
  return writeSettingsFile(text).then(
    () => {
      if (number > fileWritesAnswered) {
        fileWritesAnswered = number;
        fileWriteKept();
      }
      return true;
    },
    (err) => {
      console.error('설정 파일 저장 실패:', err);
      if (number > fileWritesAnswered) {
        fileWritesAnswered = number;
        fileWriteFailed(err);
      }
      return false;
    },
  );
}

function fileWriteFailed(err) {
  const now = Date.now();
  if (!fileSaveFailure) {
    fileSaveFailure = { toldAt: -Infinity, retry: null };
    showSaveWarning('failing');
  }
  if (now - fileSaveFailure.toldAt >= FILE_SAVE_REMIND_MS) {
    fileSaveFailure.toldAt = now;
    window.alert(FILE_SAVE_FAILED_ALERT + settingsErrorText(err));
  }
  if (fileSaveFailure.retry === null) {
    fileSaveFailure.retry = setTimeout(retryFileWrite, FILE_SAVE_RETRY_MS);
  }
}

function retryFileWrite() {
  if (!fileSaveFailure) return;
  fileSaveFailure.retry = null;
  if (storageReadable) sendToSettingsFile(storedText());
}

function fileWriteKept() {
  if (!fileSaveFailure) return;
  clearTimeout(fileSaveFailure.retry);
  fileSaveFailure = null;
  showSaveWarning('');
  notify('설정 파일에 다시 저장했습니다');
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
    saveCount += 1;
    text = storedText();
    localStorage.setItem(STORAGE_KEY, text);
    if (!localStorage.getItem(SEEDED_KEY)) localStorage.setItem(SEEDED_KEY, '1');
  } catch (err) {
    // Local storage refuses the whole value, so it still holds the previous
    // document; the file must not get ahead of it.
    console.error('설정 저장 실패:', err);
    window.alert('설정을 저장하지 못했습니다. 메모 사진 용량이 너무 클 수 있습니다.\n' + errorMessage(err));
    return false;
  }
  // Not awaited: the host performs writes in arrival order, so the last
  // save wins. A failure is told by the write's own tracking.
  if (window.settings) sendToSettingsFile(text);
  return true;
}

// Sends the current document once more and waits for it, even when a write
// from saveState is still on its way: the host queues writes, so when this
// one is done the file holds the current document.
async function flushSettingsFile() {
  if (!window.settings || !storageReadable) return;
  await sendToSettingsFile(storedText());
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
