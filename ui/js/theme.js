// Themes: the five colour variables and the theme attribute of the page, and
// the theme payload that open timer windows follow.
// @ts-check

import { DEFAULT_THEME, THEME_KEYS, THEME_SPECS, state } from './state.js';

export function setColorVars(bg, frame, accent, gridLine, accentFg, themeKey) {
  const root = document.documentElement;
  if (themeKey) root.setAttribute('data-theme', themeKey);
  root.style.setProperty('--chalkboard-green', bg);
  root.style.setProperty('--wood-frame', frame);
  if (accent) root.style.setProperty('--accent', accent);
  if (gridLine) root.style.setProperty('--grid-line', gridLine);
  root.style.setProperty('--accent-fg', accentFg || '#fff');
}

export function themeEntry(key) {
  return THEME_SPECS[THEME_KEYS.includes(key) ? key : DEFAULT_THEME];
}

/** The theme payload that tool windows follow. */
export function currentThemeVars() {
  const entry = themeEntry(state.theme);
  return { bg: entry.bg, frame: entry.frame, accent: entry.accent, accentFg: entry.accentFg || '#fff' };
}

export function applyColors() {
  const entry = themeEntry(state.theme);
  setColorVars(state.colors.bg, state.colors.frame, entry.accent, entry.grid, entry.accentFg, state.theme);
  if (window.tool) {
    Promise.resolve(window.tool.setTheme(currentThemeVars()))
      .catch((error) => console.error('테마 전달 실패:', error));
  }
}
