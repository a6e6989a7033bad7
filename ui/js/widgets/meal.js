// The lunch tray: the selected day's dishes from the NEIS meal service, each
// in a cell with a picture symbol above its name. The picker that replaces a
// dish's picture is meal-picker.js.
//
// Menus that were found stay in local storage ("meal:" + school code + ":" +
// date key), so that a day is asked for only once; they are not part of the
// board state document. Dish names come from outside: they reach the page
// only as text (textContent, attribute values), never as markup.
// @ts-check

import { ymd } from '../dates.js';
import { $ } from '../dom.js';
import { LUNCH_CODE, NEIS_BASE } from '../neis.js';
import { selectedDate, state } from '../state.js';
import { parseDishes } from './dish-names.js';
import { getDishKaacSymbol } from './meal-symbols.js';

// The dishes the tray shows; the grid draws them again on every rebuild.
export let lastDishes = [];

const MEAL_CACHE_PREFIX = 'meal:';
const MEAL_CACHE_LIMIT = 50;
const MEAL_CACHE_KEEP = 30;
const NO_SCHOOL_DISH = '학교를 설정해 주세요';
const TRAY_FALLBACK_PICTURE = '🍱';

// Answers still on their way, by request address: the board start and the
// first grid build both ask for the same day, and one answer serves both.
const mealRequestsInFlight = new Map();

// A day's menu is kept under the date key every store uses.
function mealDayKey(date) {
  return ymd(date);
}

function isSelectedDay(dayKey) {
  return mealDayKey(selectedDate) === dayKey;
}

function mealCacheKey(school, dayKey) {
  return MEAL_CACHE_PREFIX + school.schulCode + ':' + dayKey;
}

// An entry that cannot be read, or reads as an empty list, counts as absent.
// Entries are never fetched again, so a day stored before its menu's
// separators were understood holds the whole lunch as one dish: such a dish
// is split when read.
function readCachedDishes(cacheKey) {
  try {
    const dishes = JSON.parse(localStorage.getItem(cacheKey));
    if (Array.isArray(dishes) && dishes.length > 0) {
      return dishes.map(String).flatMap((dish) => {
        const pieces = parseDishes(dish);
        return pieces.length > 1 ? pieces : [dish];
      });
    }
  } catch (err) {
    // Absent is the answer for an unreadable entry: the day is asked for anew.
  }
  return null;
}

function mealRequestUrl(school, dayKey) {
  const code = (value) => encodeURIComponent(value === undefined || value === null ? '' : String(value));
  return NEIS_BASE + '/mealServiceDietInfo?Type=json&pIndex=1&pSize=5' +
    '&ATPT_OFCDC_SC_CODE=' + code(school.atptCode) +
    '&SD_SCHUL_CODE=' + code(school.schulCode) +
    '&MLSV_YMD=' + dayKey;
}

// A day without data is answered with an object that has no
// mealServiceDietInfo at all, not with an empty row list.
function dishesFromAnswer(answer) {
  const sections = answer && Array.isArray(answer.mealServiceDietInfo) ? answer.mealServiceDietInfo : [];
  const rows = sections[1] && Array.isArray(sections[1].row) ? sections[1].row : [];
  const lunch = rows.find((row) => row && String(row.MMEAL_SC_CODE) === LUNCH_CODE) || rows[0];
  return lunch ? parseDishes(lunch.DDISH_NM) : [];
}

async function requestDishes(url, cacheKey) {
  // The service answers errors with status 200 too; only the body tells.
  const response = await fetch(url);
  const dishes = dishesFromAnswer(await response.json());
  // An empty day is never stored, so a menu published later is found.
  if (dishes.length > 0) {
    localStorage.setItem(cacheKey, JSON.stringify(dishes));
    pruneMealCache();
  }
  return dishes;
}

function sharedDishRequest(url, cacheKey) {
  if (!mealRequestsInFlight.has(url)) {
    const request = requestDishes(url, cacheKey);
    mealRequestsInFlight.set(url, request);
    const forget = () => mealRequestsInFlight.delete(url);
    request.then(forget, forget);
  }
  return mealRequestsInFlight.get(url);
}

// Several requests may be under way after quick date changes; each fills the
// cache, but only one whose day is still selected draws.
export async function fetchMealForDate(date) {
  const school = state.school;
  if (!school) {
    renderTray([NO_SCHOOL_DISH]);
    return;
  }
  const dayKey = mealDayKey(date);
  const cacheKey = mealCacheKey(school, dayKey);
  const cached = readCachedDishes(cacheKey);
  if (cached) {
    if (isSelectedDay(dayKey)) renderTray(cached);
    return;
  }
  try {
    const dishes = await sharedDishRequest(mealRequestUrl(school, dayKey), cacheKey);
    if (isSelectedDay(dayKey)) renderTray(dishes);
  } catch (err) {
    console.error('급식 연동 실패:', err);
    if (isSelectedDay(dayKey)) renderTray([]);
  }
}

// Entries never expire; this keeps the store from growing without end. Keys
// of one school sort by day, so its oldest days go first.
export function pruneMealCache() {
  const keys = [];
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i);
    if (key !== null && key.startsWith(MEAL_CACHE_PREFIX)) keys.push(key);
  }
  if (keys.length <= MEAL_CACHE_LIMIT) return;
  keys.sort();
  for (const key of keys.slice(0, keys.length - MEAL_CACHE_KEEP)) localStorage.removeItem(key);
}

export function hasFetchedMeal() {
  return lastDishes.length > 0;
}

export function renderTray(dishes) {
  lastDishes = Array.isArray(dishes) ? dishes.slice() : [];
  const tray = $('tray-grid');
  if (!tray) return;
  tray.textContent = '';
  if (lastDishes.length === 0) {
    tray.appendChild(trayRow([trayMessageCell()]));
    return;
  }
  const cells = lastDishes.map(trayDishCell);
  const firstRowCount = Math.ceil(cells.length / 2);
  tray.appendChild(trayRow(cells.slice(0, firstRowCount)));
  if (cells.length > firstRowCount) tray.appendChild(trayRow(cells.slice(firstRowCount)));
}

function trayRow(cells) {
  const row = document.createElement('div');
  row.className = 'tray-row';
  row.append(...cells);
  return row;
}

function trayMessageCell() {
  const today = mealDayKey(selectedDate) === mealDayKey(new Date());
  const cell = document.createElement('div');
  cell.className = 'tray-cell tray-cell-message';
  const text = document.createElement('div');
  text.className = 'tray-cell-text tray-empty-text';
  text.textContent = today ? '오늘 급식 정보가 없습니다' : '급식 정보가 없습니다';
  cell.appendChild(text);
  return cell;
}

function trayDishCell(dish) {
  const cell = document.createElement('div');
  cell.className = 'tray-cell';

  const media = document.createElement('div');
  media.className = 'tray-cell-media';
  media.dataset.dishPhoto = dish;
  media.dataset.tooltip = '사진 바꾸기';
  const img = document.createElement('img');
  img.className = 'tray-aac-img';
  img.loading = 'lazy';
  img.alt = dish;
  // The box keeps its data attribute, so the teacher can still pick a
  // picture that loads.
  img.addEventListener('error', () => {
    media.classList.add('is-fallback');
    media.textContent = TRAY_FALLBACK_PICTURE;
  }, { once: true });
  img.src = getDishKaacSymbol(dish);
  media.appendChild(img);

  const name = document.createElement('div');
  name.className = 'tray-cell-text';
  name.textContent = dish;
  cell.append(media, name);
  return cell;
}
