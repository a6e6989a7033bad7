// The settings dialog: the school picked from the NEIS school search
// (school-search.js) and the theme with its live preview; its backup buttons
// are backup.js. While the dialog is open only the picked school, the draft
// theme and the page's colours change; the document changes on "저장" alone,
// and every way of closing re-applies its theme.
// @ts-check

import { setSchoolAndTheme } from './board-changes.js';
import { $, on } from './dom.js';
import { buildGrid } from './grid.js';
import { renderSchoolCurrent, schoolPick, showSchoolRows, startSchoolPick } from './school-search.js';
import { DEFAULT_THEME, THEME_KEYS, THEME_SPECS, selectedDate, state } from './state.js';
import { applyColors, setColorVars, themeEntry } from './theme.js';
import { fetchMealForDate } from './widgets/meal.js';

export let draftTheme = DEFAULT_THEME;

export function bindSettingsControls() {
  on('settings-btn', 'click', () => openSettings());
  on('settings-close', 'click', () => closeSettings());
  on('settings-cancel', 'click', () => closeSettings());
  on('settings-save', 'click', () => saveSettings());
  buildThemeChoice();
  const choice = $('theme-choice');
  if (choice) choice.addEventListener('click', onThemeChoiceClick);
}

// The buttons come from THEME_SPECS, so a swatch can never disagree with the
// colours its theme applies.
function buildThemeChoice() {
  const choice = $('theme-choice');
  if (!choice) return;
  choice.replaceChildren(...THEME_KEYS.map(themeButton));
}

function themeButton(key) {
  const entry = THEME_SPECS[key];
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'theme-btn';
  button.dataset.theme = key;
  button.setAttribute('role', 'radio');
  button.setAttribute('aria-checked', 'false');
  const swatch = document.createElement('span');
  swatch.className = 'theme-swatch';
  swatch.setAttribute('aria-hidden', 'true');
  swatch.style.backgroundColor = entry.bg;
  swatch.style.borderColor = entry.frame;
  const label = document.createElement('span');
  label.className = 'theme-label';
  label.textContent = entry.label;
  button.append(swatch, label);
  return button;
}

function onThemeChoiceClick(event) {
  const button = event.target.closest('.theme-btn');
  if (button) previewTheme(button.dataset.theme);
}

// Shows a theme on the whole page, the dialog's frame included, without
// touching the document.
function previewTheme(themeKey) {
  draftTheme = THEME_KEYS.includes(themeKey) ? themeKey : DEFAULT_THEME;
  const entry = themeEntry(draftTheme);
  setColorVars(entry.bg, entry.frame, entry.accent, entry.grid, entry.accentFg, draftTheme);
  renderThemeChoice(draftTheme);
}

function renderThemeChoice(activeTheme) {
  document.querySelectorAll('#theme-choice .theme-btn').forEach((/** @type {HTMLElement} */ button) => {
    const chosen = button.dataset.theme === activeTheme;
    button.classList.toggle('is-active', chosen);
    button.setAttribute('aria-checked', chosen ? 'true' : 'false');
  });
}

function openSettings() {
  startSchoolPick(state.school);
  draftTheme = state.theme || DEFAULT_THEME;
  const field = /** @type {HTMLInputElement | null} */ ($('in-school-search'));
  if (field) field.value = '';
  showSchoolRows([]);
  renderThemeChoice(draftTheme);
  renderSchoolCurrent();
  $('settings-overlay').classList.add('is-open');
}

// Re-applying the document's theme undoes an unsaved preview in full, and
// after a save it is what carries the new theme to open tool windows.
export function closeSettings() {
  $('settings-overlay').classList.remove('is-open');
  applyColors();
}

function saveSettings() {
  // Refused under the save lock or by a full store: the dialog stays open so
  // that nothing looks saved that is not.
  if (!setSchoolAndTheme(schoolPick, draftTheme)) return;
  closeSettings();
  buildGrid();
  fetchMealForDate(selectedDate);
}
