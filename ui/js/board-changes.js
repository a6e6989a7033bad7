// Every change to the board document that is kept goes through here: each
// operation changes the live document and saves it once. What they answer is
// saveState's answer: false when the save was refused (a locked board, a full
// store), the change then staying on screen only.
// @ts-check

import { eventStyle } from './day-texts.js';
import { saveState, saveStateSoon } from './persistence.js';
import { cleanStyle, normalizeState, setBoardDocument, state } from './state.js';
import { storedDayText } from './text-limits.js';
import { themeEntry } from './theme.js';
import { hasOwn, putEntry } from './values.js';

/** @typedef {import('./state.js').Widget} Widget */
/** @typedef {import('./state.js').School} School */

// ---------------------------------------------------------------------------
// Widgets

/**
 * Sets members of several widgets and saves once. Ids no longer on the
 * board are passed over.
 * @param {[string, Partial<Widget>][]} changes  widget id and the members it gets
 */
export function setMembersOfWidgets(changes) {
  for (const [id, members] of changes) {
    const widget = state.widgets.find((w) => w.id === id);
    if (widget) Object.assign(widget, members);
  }
  return saveState();
}

/**
 * Sets members of one widget (its text, colour, place and size …) and saves.
 * @param {string} id
 * @param {Partial<Widget>} members
 */
export function setWidgetMembers(id, members) {
  return setMembersOfWidgets([[id, members]]);
}

/**
 * Members of one widget as the teacher is typing them, the editor still open:
 * set at once like setWidgetMembers, saved with the other changes of the
 * same frame, once it has painted.
 * @param {string} id
 * @param {Partial<Widget>} members
 */
export function typeWidgetMembers(id, members) {
  const widget = state.widgets.find((w) => w.id === id);
  if (widget) Object.assign(widget, members);
  return saveStateSoon();
}

/** @param {Widget} widget  a complete record, placed where nothing else is */
export function addWidget(widget) {
  state.widgets.push(widget);
  return saveState();
}

/** @param {string} id */
export function removeWidget(id) {
  state.widgets = state.widgets.filter((w) => w.id !== id);
  return saveState();
}

// ---------------------------------------------------------------------------
// Days of the calendar, the schedule and the planner

/**
 * Stores a day's text as loading keeps it (trimmed, at most 10,000
 * characters), and a day without text has no entry.
 * @param {string} key  the date key
 * @param {string} text
 */
export function setDayText(key, text) {
  putDayText(key, text);
  return saveState();
}

function putDayText(key, text) {
  const events = state.events;
  const kept = storedDayText(text);
  if (kept) {
    events[key] = kept;
  } else {
    delete events[key];
  }
}

/**
 * A day's text as it is being typed (the month planner, a schedule day still
 * open): stored at once like setDayText, saved with the other keystrokes of
 * the same frame.
 * @param {string} key  the date key
 * @param {string} text
 */
export function typeDayText(key, text) {
  putDayText(key, text);
  return saveStateSoon();
}

/**
 * Changes how a day's text looks; a day of the normal look has no entry.
 * @param {string} key  the date key
 * @param {import('./state.js').DayStyle} patch
 */
export function setDayStyle(key, patch) {
  const style = cleanStyle({ ...eventStyle(key), ...patch });
  const styles = state.eventStyles;
  if (Object.keys(style).length > 0) {
    styles[key] = style;
  } else {
    delete styles[key];
  }
  return saveState();
}

// ---------------------------------------------------------------------------
// Lunch pictures

/**
 * The picture the tray shows for a dish from now on.
 * @param {string} dish  the cleaned dish name
 * @param {string} url
 */
export function setMealPicture(dish, url) {
  putEntry(state.mealSymbols, dish, url);
  return saveState();
}

/**
 * Adds the teacher's own photo to the picker, first, and makes it the
 * picture of `dish`. Without a dish (no picker open) the photo is only
 * listed, and is kept by the next save.
 * @param {string} label
 * @param {string} url  a data URL
 * @param {string | null} dish
 */
export function addMealPhoto(label, url, dish) {
  state.customMealSymbols.unshift({ label, url });
  return dish === null ? false : setMealPicture(dish, url);
}

/**
 * Removes the teacher's photo at `index` of the picker. When it was the
 * picture of `dish`, that dish goes back to its automatic symbol; other
 * dishes keep it, each entry holding the whole image. Answers whether the
 * dish lost its picture, or null when there is no such photo (nothing saved).
 * @param {number} index
 * @param {string | null} dish
 */
export function removeMealPhoto(index, dish) {
  const photos = state.customMealSymbols;
  if (!Number.isInteger(index) || index < 0 || index >= photos.length) return null;
  const [removed] = photos.splice(index, 1);
  const chosen = state.mealSymbols;
  const dishCleared = dish !== null && hasOwn(chosen, dish) && chosen[dish] === removed.url;
  if (dishCleared) delete chosen[dish];
  saveState();
  return dishCleared;
}

// ---------------------------------------------------------------------------
// The draw's name list

// An imported or hand-edited document may lack the list; it is made here.
function drawList() {
  if (!state.draw || !Array.isArray(state.draw.names)) state.draw = { names: [] };
  return state.draw.names;
}

/**
 * Appends names in their order; the same name may be there already.
 * @param {string[]} names  cleaned names of 1 to 15 characters
 */
export function appendDrawNames(names) {
  drawList().push(...names);
  return saveState();
}

/**
 * Takes the entry at a list position out; a position outside the list
 * changes nothing and saves nothing (answers false then).
 * @param {number} index
 */
export function removeDrawNameAt(index) {
  const names = drawList();
  if (!Number.isInteger(index) || index < 0 || index >= names.length) return false;
  names.splice(index, 1);
  return saveState();
}

export function clearDrawNameList() {
  drawList().length = 0;
  return saveState();
}

/**
 * Puts a cleared list back in front of the names added since, so that
 * taking a clearing back loses nothing typed after it.
 * @param {string[]} names  the list as it was before it was cleared
 */
export function putBackDrawNames(names) {
  drawList().unshift(...names);
  return saveState();
}

// ---------------------------------------------------------------------------
// The whole board

/**
 * The settings dialog's school and theme.
 * @param {School | null} school
 * @param {string} theme  a key of THEME_SPECS
 */
export function setSchoolAndTheme(school, theme) {
  const entry = themeEntry(theme);
  state.school = school;
  state.theme = theme;
  state.colors = { bg: entry.bg, frame: entry.frame };
  return saveState();
}

/**
 * An imported backup replaces the whole board; nothing is merged.
 * @param {object} raw  the parsed file, normalised here
 */
export function replaceBoard(raw) {
  setBoardDocument(normalizeState(raw));
  return saveState();
}
