// The board document: its constants and tables, the widget catalogue, the
// normalisation that every incoming document passes through (older documents
// are migrated here and nowhere else), and the live document with the day the
// board shows. Changes to the live document that are kept go through
// board-changes.js; loading and saving are persistence.js.
// @ts-check

import { clampInt, escapeHtml, hasOwn, isEmptyValue, isObject, newId, plainRecord, putEntry, textOrEmpty, validColor } from './values.js';
import { KAAC_BASE } from '../kaac-catalog.js';
import { participantNames } from './participant-names.js';
import { storedDayText } from './text-limits.js';

/**
 * A widget record: its place on the grid and the members of its type.
 * @typedef {{ id: string, type: string, x: number, y: number, w: number, h: number, [member: string]: any }} Widget
 */
/** @typedef {{ atptCode: string, schulCode: string, name: string, sido: string }} School */
/** @typedef {{ scale?: number, color?: string }} DayStyle */
/**
 * @typedef {object} BoardDocument
 * @property {School | null} school
 * @property {string} theme
 * @property {Widget[]} widgets
 * @property {{ bg: string, frame: string }} colors
 * @property {Record<string, string>} mealSymbols  cleaned dish name → picture address
 * @property {{ label: string, url: string }[]} customMealSymbols  the teacher's own photos
 * @property {Record<string, string>} events  date key → the day's text
 * @property {Record<string, DayStyle>} eventStyles  date key → how the day's text looks
 * @property {{ names: string[] }} draw
 */

export const GRID_COLS = 12;
export const GRID_ROWS = 8;
export const PERIOD_COUNT = 7;
export const DAYS = ['월', '화', '수', '목', '금'];
export const DEFAULT_PERIODS = ['1교시', '2교시', '3교시', '4교시', '5교시', '6교시', '7교시'];

export const CARD_COLORS = ['#FFEBEE', '#E3F2FD', '#FFF9C4', '#F1F8E9', '#F3E5F5', '#FFF3E0', '#E0F7FA'];
export const MEMO_COLOR = '#FFF8E7';

const TEXT_SCALE_MIN = 0.7;
const TEXT_SCALE_MAX = 1.6;
export const TEXT_SCALE_STEP = 0.15;
export const SCHED_DEFAULT_COLOR = '#212529';

const GRID_LINE_LIGHT = 'rgba(255, 255, 255, 0.3)';
const GRID_LINE_DARK = 'rgba(47, 62, 74, 0.45)';

export const THEME_KEYS = ['forest', 'cork', 'pink', 'ivory', 'charcoal'];
export const DEFAULT_THEME = 'forest';

// Entries without accentFg use "#fff" on the accent; the readers supply it.
export const THEME_SPECS = {
  forest: { label: '포레스트 그린', bg: '#0f2e21', frame: '#5d4037', accent: '#0f2e21', grid: GRID_LINE_LIGHT },
  cork: { label: '클래식 코르크', bg: '#e6d5b8', frame: '#6d4c41', accent: '#6d4c41', grid: GRID_LINE_DARK },
  pink: { label: '딸기우유 핑크', bg: '#fce4ec', frame: '#F18BA7', accent: '#F18BA7', accentFg: '#5a2233', grid: GRID_LINE_DARK },
  ivory: { label: '아이보리', bg: '#fdfbf7', frame: '#a89078', accent: '#8d7358', grid: GRID_LINE_DARK },
  charcoal: { label: '소프트 차콜', bg: '#23272a', frame: '#433b37', accent: '#37474f', grid: GRID_LINE_LIGHT },
};

export const WIDGET_SPECS = {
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

export const TEXT_DEFAULT_COLOR = '#fff176';
const TEXT_ALIGNS = ['left', 'center', 'right'];

// Types that older versions used, and what they are now.
const LEGACY_WIDGET_TYPES = { roulette: 'draw', ladder: 'draw', classinfo: 'text' };
// Older documents kept their widgets in fixed slots; only these kinds carried
// content worth bringing over, each as a 3 × 3 widget.
const LEGACY_SLOT_TYPES = ['timetable', 'memo', 'text'];
const LEGACY_SLOT_SIZE = 3;

// ---------------------------------------------------------------------------
// Small shared helpers

export function clampTextScale(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 1;
  return Math.min(TEXT_SCALE_MAX, Math.max(TEXT_SCALE_MIN, value));
}

// ---------------------------------------------------------------------------
// Placement primitives

export function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

export function findFreeSpot(widgets, w, h) {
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

/** @returns {Widget[]} */
export function defaultLayout() {
  return [
    { id: 'text1', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '', color: TEXT_DEFAULT_COLOR, align: 'center' },
    { id: 'clock', type: 'clock', x: 5, y: 0, w: 3, h: 1 },
    { id: 'calendar', type: 'calendar', x: 0, y: 1, w: 3, h: 4 },
    { id: 'meal', type: 'meal', x: 3, y: 1, w: 5, h: 2 },
  ];
}

/** @returns {BoardDocument} */
export function defaultState() {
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

export function emptySchedule() {
  const schedule = {};
  for (const day of DAYS) schedule[day] = new Array(PERIOD_COUNT).fill('');
  return schedule;
}

// ---------------------------------------------------------------------------
// Normalisation

// A board nests a few levels (the board, its widgets, a widget's table, a
// row); a text nested far deeper was never written by a board, and walking
// it would only risk the page's stack.
const BOARD_DEPTH_LIMIT = 64;

/**
 * Whether a parsed text can be a board document: a JSON object, not nested
 * past any board's depth. Anything else (null, a number, a text, a list, a
 * deep nest) is no board, however valid its JSON, and must never replace
 * one. Walked without recursion, so that a nest millions deep is refused
 * rather than overflowing the stack.
 * @param {unknown} value
 */
export function isBoardDocument(value) {
  if (!isObject(value) || Array.isArray(value)) return false;
  /** @type {[unknown, number][]} */
  const open = [[value, 1]];
  while (open.length > 0) {
    const [item, depth] = /** @type {[unknown, number]} */ (open.pop());
    if (item === null || typeof item !== 'object') continue;
    if (depth > BOARD_DEPTH_LIMIT) return false;
    for (const child of Object.values(item)) {
      if (child !== null && typeof child === 'object') open.push([child, depth + 1]);
    }
  }
  return true;
}

/** @returns {BoardDocument} */
export function normalizeState(raw) {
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

/** @returns {School | null} */
function normalizeSchool(raw) {
  if (!isObject(raw) || isEmptyValue(raw.schulCode)) return null;
  const school = /** @type {School} */ ({});
  for (const key of SCHOOL_FIELDS) school[key] = textOrEmpty(raw[key]).slice(0, SCHOOL_TEXT_MAX);
  return school.schulCode ? school : null;
}

// A day's schedule is a text; anything else (a nested structure from a
// crafted file) would be written on every save and never shown. A text is
// kept as an edit keeps it (storedDayText), so loading a stored board
// changes none of its days.
function normalizeEvents(raw) {
  const stored = plainRecord(raw);
  const events = {};
  for (const key of Object.keys(stored)) {
    const value = stored[key];
    if (typeof value !== 'string') continue;
    const text = storedDayText(value);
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
  return url.startsWith(KAAC_BASE);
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
export const CUSTOM_PHOTO_DEFAULT_LABEL = '사진';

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

export function withTypeData(widget, src) {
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

// Only the two members a style may hold, each only when it is valid; a
// scale of exactly 1 is the normal size and needs no entry.
export function cleanStyle(record) {
  const style = {};
  if (typeof record.scale === 'number' && Number.isFinite(record.scale) && record.scale !== 1) {
    style.scale = clampTextScale(record.scale);
  }
  const color = validColor(record.color);
  if (color) style.color = color;
  return style;
}

function normalizeEventStyles(raw) {
  const styles = {};
  if (!isObject(raw)) return styles;
  for (const key of Object.keys(raw)) {
    const value = raw[key];
    if (!isObject(value)) continue;
    const style = cleanStyle(value);
    if (Object.keys(style).length > 0) putEntry(styles, key, style);
  }
  return styles;
}

// The names pass the rules that typing does (participantNames): a stored or
// imported entry holding a comma is two names, as the marble race would
// read it anyway; one longer than a name is cut; one that shows nothing is
// none.
function normalizeDrawState(raw) {
  if (!isObject(raw)) return { names: [] };
  let texts = [];
  if (Array.isArray(raw.names)) texts = raw.names.filter((name) => typeof name === 'string');
  else if (typeof raw.names === 'string') texts = [raw.names];
  return { names: participantNames(texts).names };
}

// ---------------------------------------------------------------------------
// The live document and the day the board shows

/** The document on screen. @type {BoardDocument} */
export let state = defaultState();
/** The day the calendar marks and the timetables, the schedule and the tray show. */
export let selectedDate = new Date();

/**
 * Shows `doc`, a normalised document, from now on. Whether it is stored is
 * the caller's matter: loading shows what is stored, an import stores it.
 * @param {BoardDocument} doc
 */
export function setBoardDocument(doc) {
  state = doc;
}

/** @param {Date} date */
export function setSelectedDate(date) {
  selectedDate = date;
}
