// Themes: the five colour variables and the theme attribute of the page, and
// the theme payload that open timer windows follow.

function setColorVars(bg, frame, accent, gridLine, accentFg, themeKey) {
  const root = document.documentElement;
  if (themeKey) root.setAttribute('data-theme', themeKey);
  root.style.setProperty('--chalkboard-green', bg);
  root.style.setProperty('--wood-frame', frame);
  if (accent) root.style.setProperty('--accent', accent);
  if (gridLine) root.style.setProperty('--grid-line', gridLine);
  root.style.setProperty('--accent-fg', accentFg || '#fff');
}

function themeEntry(key) {
  return THEME_SPECS[THEME_KEYS.includes(key) ? key : DEFAULT_THEME];
}

function currentThemeVars() {
  const entry = themeEntry(state.theme);
  return { bg: entry.bg, frame: entry.frame, accent: entry.accent, accentFg: entry.accentFg || '#fff' };
}

function applyColors() {
  const entry = themeEntry(state.theme);
  setColorVars(state.colors.bg, state.colors.frame, entry.accent, entry.grid, entry.accentFg, state.theme);
  if (window.tool) {
    Promise.resolve(window.tool.setTheme(currentThemeVars()))
      .catch((error) => console.error('테마 전달 실패:', error));
  }
}

// ---------------------------------------------------------------------------
// Settings dialog: the school picked from the NEIS school search and the
// theme with its live preview (its backup buttons call the export and import
// of state.js). While the dialog is open only `schoolPick`, `draftTheme` and
// the page's colours change; the document changes on "저장" alone, and every
// way of closing re-applies its theme.
// ---------------------------------------------------------------------------

const SCHOOL_SEARCH_PAGE_SIZE = 20;
const SCHOOL_SEARCHING = '검색 중…';
const SCHOOL_NOT_FOUND = '검색 결과가 없습니다';
const SCHOOL_SEARCH_FAILED = '검색에 실패했습니다. 인터넷 연결을 확인해 주세요.';
const NO_SCHOOL_PICKED = '선택된 학교 없음';

function bindSettingsControls() {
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
  document.querySelectorAll('#theme-choice .theme-btn').forEach((button) => {
    const chosen = button.dataset.theme === activeTheme;
    button.classList.toggle('is-active', chosen);
    button.setAttribute('aria-checked', chosen ? 'true' : 'false');
  });
}

function openSettings() {
  schoolPick = state.school;
  draftTheme = state.theme || DEFAULT_THEME;
  const field = $('in-school-search');
  if (field) field.value = '';
  showSchoolRows([]);
  renderThemeChoice(draftTheme);
  renderSchoolCurrent();
  $('settings-overlay').classList.add('is-open');
}

// Re-applying the document's theme undoes an unsaved preview in full, and
// after a save it is what carries the new theme to open tool windows.
function closeSettings() {
  $('settings-overlay').classList.remove('is-open');
  applyColors();
}

function saveSettings() {
  const entry = themeEntry(draftTheme);
  state.school = schoolPick;
  state.theme = draftTheme;
  state.colors = { bg: entry.bg, frame: entry.frame };
  // Refused under the save lock or by a full store: the dialog stays open so
  // that nothing looks saved that is not.
  if (!saveState()) return;
  closeSettings();
  buildGrid();
  if (typeof fetchMealForDate === 'function') fetchMealForDate(selectedDate);
}

// Members of a stored or searched school may be missing or null; they show
// as nothing rather than as "undefined".
function schoolText(value) {
  return typeof value === 'string' ? value : isEmptyValue(value) ? '' : String(value);
}

function renderSchoolCurrent() {
  const current = $('school-current');
  if (!current) return;
  current.textContent = schoolPick
    ? '선택됨: ' + schoolText(schoolPick.name) + ' (' + schoolText(schoolPick.sido) + ')'
    : NO_SCHOOL_PICKED;
}

function schoolSearchUrl(name) {
  return NEIS_BASE + '/schoolInfo?Type=json&pIndex=1&pSize=' + SCHOOL_SEARCH_PAGE_SIZE +
    '&SCHUL_NM=' + encodeURIComponent(name);
}

// Searches are neither ordered nor cancelled: each writes the list when its
// answer arrives, so the answer that arrives last is the one shown.
async function searchSchool() {
  const field = $('in-school-search');
  const name = field ? field.value.trim() : '';
  if (!name) return;
  showSchoolMessage(SCHOOL_SEARCHING);
  try {
    const response = await fetch(schoolSearchUrl(name));
    // An error page of a proxy or of the service is no answer to read.
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const rows = schoolRowsOf(await response.json());
    if (rows.length === 0) {
      showSchoolMessage(SCHOOL_NOT_FOUND);
      return;
    }
    showSchoolRows(rows.slice(0, SCHOOL_SEARCH_PAGE_SIZE));
  } catch (error) {
    console.error('학교 검색 실패:', error);
    showSchoolMessage(SCHOOL_SEARCH_FAILED);
  }
}

// A search without matches is answered with a bare RESULT object, without
// the schoolInfo member, and so has no rows.
function schoolRowsOf(answer) {
  const sections = isObject(answer) && Array.isArray(answer.schoolInfo) ? answer.schoolInfo : [];
  const rows = isObject(sections[1]) && Array.isArray(sections[1].row) ? sections[1].row : [];
  return rows.filter(isObject);
}

function showSchoolMessage(text) {
  const message = document.createElement('div');
  message.className = 'school-result-msg';
  message.textContent = text;
  $('school-result').replaceChildren(message);
}

// Names and addresses come from the outside service: they are set as text,
// never as markup.
function showSchoolRows(rows) {
  $('school-result').replaceChildren(...rows.map(schoolRow));
}

function schoolRow(row) {
  const item = document.createElement('button');
  item.type = 'button';
  item.className = 'school-result-item';
  const name = document.createElement('span');
  name.className = 'school-result-name';
  name.textContent = schoolText(row.SCHUL_NM);
  const place = document.createElement('span');
  place.className = 'school-result-sub';
  place.textContent = schoolText(row.LCTN_SC_NM) + ' · ' + schoolText(row.ORG_RDNMA);
  item.append(name, place);
  item.addEventListener('click', () => pickSchool(row));
  return item;
}

// Only picked: the document takes the school on "저장".
function pickSchool(row) {
  schoolPick = {
    atptCode: row.ATPT_OFCDC_SC_CODE,
    schulCode: row.SD_SCHUL_CODE,
    name: row.SCHUL_NM,
    sido: row.LCTN_SC_NM,
  };
  showSchoolRows([]);
  renderSchoolCurrent();
}

// ---------------------------------------------------------------------------
// Window chrome: the title bar's buttons, full screen, toasts and tooltips.
// The window operations belong to the host; without `window.win` (an ordinary
// browser) there is no window to act on, so the title bar is not shown.
// ---------------------------------------------------------------------------

const TOAST_SHOW_MS = 2200;
// A little longer than the toast's fade, so it is transparent before it goes.
const TOAST_FADE_MS = 250;
const TOOLTIP_GAP_PX = 7;
const TOOLTIP_TOP_MIN_PX = 10;
const TOOLTIP_EDGE_PX = 8;
const TOOLTIP_FADE_MS = 120;
const MAXIMIZE_LABEL = '최대화';
const RESTORE_LABEL = '이전 크기로';

let toastTimer = null;
let tooltipEl = null;
let tooltipTextEl = null;
let activeTooltipTarget = null;

function bindWindowControls() {
  prepareToast();
  bindFullscreenControls();
  const bar = $('titlebar');
  if (!window.win) {
    if (bar) bar.hidden = true;
    return;
  }
  onWindowButton('win-min', () => window.win.minimize());
  onWindowButton('win-max', () => window.win.toggleMaximize());
  onWindowButton('win-close', closeBoardWindow);
  window.win.onMaximizeChange(showMaximizedState);
}

// Window operations answer asynchronously; a refusal leaves the window as it
// is, and there is nothing the teacher could do about it.
function onWindowButton(id, action) {
  const button = $(id);
  if (!button) return;
  button.addEventListener('click', () => {
    Promise.resolve()
      .then(action)
      .catch((error) => console.error('창 조작 실패:', error));
  });
}

// The window must not go before the settings file holds the last edit: a
// write still in flight when the process ends is lost.
async function closeBoardWindow() {
  commitPendingEdits();
  await flushSettingsFile();
  await window.win.close();
}

function showMaximizedState(maximized) {
  document.body.classList.toggle('is-maximized', !!maximized);
  const button = $('win-max');
  if (!button) return;
  const label = maximized ? RESTORE_LABEL : MAXIMIZE_LABEL;
  button.dataset.tooltip = label;
  button.setAttribute('aria-label', label);
}

function bindFullscreenControls() {
  const button = $('fullscreen-btn');
  if (button) button.addEventListener('click', toggleFullscreen);
  // Full screen also ends by Escape or by the system, so the page follows the
  // document's state instead of its own requests.
  document.addEventListener('fullscreenchange', showFullscreenState);
  showFullscreenState();
}

function toggleFullscreen() {
  const change = document.fullscreenElement
    ? document.exitFullscreen()
    : document.documentElement.requestFullscreen();
  return Promise.resolve(change).catch((error) => console.error('전체화면 전환 실패:', error));
}

function showFullscreenState() {
  const full = !!document.fullscreenElement;
  document.body.classList.toggle('is-fullscreen', full);
  const button = $('fullscreen-btn');
  if (button) button.classList.toggle('is-fullscreen', full);
}

// A board whose edits are not kept says so for as long as that lasts, also
// in full screen where the title bar is hidden: 'locked' (the stored board
// could not be read), 'failing' (the settings file cannot be written), or ''.
const SAVE_WARNINGS = {
  locked: {
    text: '⚠ 저장 잠김',
    tooltip: '저장된 설정을 읽지 못해 기존 파일을 지키려고 저장을 멈췄습니다. 바꾼 내용은 저장되지 않습니다.',
  },
  failing: {
    text: '⚠ 저장 안 됨',
    tooltip: '설정 파일에 저장하지 못하고 있습니다. 잠시 뒤 다시 저장해 봅니다.',
  },
};

function setSaveWarning(kind) {
  const badge = $('save-warning');
  if (!badge) return;
  const warning = SAVE_WARNINGS[kind];
  badge.hidden = !warning;
  badge.textContent = warning ? warning.text : '';
  if (warning) badge.dataset.tooltip = warning.tooltip;
  else delete badge.dataset.tooltip;
  badge.dataset.kind = warning ? kind : '';
}

// The toast is a polite status region so that screen readers read it out;
// the region must exist before its text changes to be announced.
function prepareToast() {
  const toast = $('app-toast');
  if (!toast) return;
  toast.setAttribute('role', 'status');
  toast.setAttribute('aria-live', 'polite');
  if (!toast.classList.contains('is-visible')) toast.hidden = true;
}

// One toast at a time: a new one replaces the text and starts its time anew.
function showToast(message) {
  const toast = $('app-toast');
  if (!toast) return;
  toast.textContent = String(message);
  toast.hidden = false;
  clearTimeout(toastTimer);
  // Apply the out-of-view style first, so a toast that was hidden rises from
  // below instead of appearing in place.
  void toast.offsetWidth;
  toast.classList.add('is-visible');
  toastTimer = setTimeout(() => {
    toast.classList.remove('is-visible');
    toastTimer = setTimeout(() => {
      if (!toast.classList.contains('is-visible')) toast.hidden = true;
    }, TOAST_FADE_MS);
  }, TOAST_SHOW_MS);
}

function initTooltipSystem() {
  const tooltip = $('app-tooltip');
  if (!tooltip) return;
  const text = tooltip.querySelector('.app-tooltip-text') || buildTooltipParts(tooltip);
  if (!text) return;
  tooltipEl = tooltip;
  tooltipTextEl = text;
  tooltip.hidden = true;
  // On the window and in the capture phase, so that no handler of the page
  // that stops an event can keep a tooltip from hiding.
  window.addEventListener('pointerover', onTooltipPointerOver, true);
  window.addEventListener('pointerout', onTooltipPointerOut, true);
  window.addEventListener('pointerdown', hideTooltip, true);
}

function buildTooltipParts(tooltip) {
  const text = document.createElement('div');
  text.className = 'app-tooltip-text';
  const arrow = document.createElement('div');
  arrow.className = 'app-tooltip-arrow';
  tooltip.replaceChildren(text, arrow);
  return text;
}

function tooltipOwner(node) {
  return node instanceof Element ? node.closest('[data-tooltip]') : null;
}

function onTooltipPointerOver(event) {
  const target = tooltipOwner(event.target);
  // Moving between an element and its own children must not restart the
  // tooltip's entry.
  if (!target || target === activeTooltipTarget) return;
  const text = target.dataset.tooltip;
  if (text) showTooltip(target, text);
}

function onTooltipPointerOut(event) {
  const target = tooltipOwner(event.target);
  if (!target || target !== activeTooltipTarget) return;
  if (tooltipOwner(event.relatedTarget) === target) return;
  hideTooltip();
}

function showTooltip(target, text) {
  if (!tooltipEl) return;
  activeTooltipTarget = target;
  tooltipTextEl.textContent = String(text);
  tooltipEl.hidden = false;
  tooltipEl.classList.remove('is-visible', 'placement-bottom');
  // Measured at the origin so that the last position cannot squeeze its
  // width; offset sizes ignore the smaller out-of-view scale.
  tooltipEl.style.left = '0px';
  tooltipEl.style.top = '0px';
  const width = tooltipEl.offsetWidth;
  const height = tooltipEl.offsetHeight;
  const box = target.getBoundingClientRect();

  let top = box.top - height - TOOLTIP_GAP_PX;
  if (top < TOOLTIP_TOP_MIN_PX) {
    top = box.bottom + TOOLTIP_GAP_PX;
    tooltipEl.classList.add('placement-bottom');
  }
  const centred = box.left + box.width / 2 - width / 2;
  const rightmost = window.innerWidth - TOOLTIP_EDGE_PX - width;
  const left = Math.max(TOOLTIP_EDGE_PX, Math.min(centred, rightmost));
  tooltipEl.style.left = left + 'px';
  tooltipEl.style.top = top + 'px';

  // One frame in the out-of-view style first, so the entry is animated.
  requestAnimationFrame(() => {
    if (activeTooltipTarget === target) tooltipEl.classList.add('is-visible');
  });
}

function hideTooltip() {
  if (!tooltipEl) return;
  tooltipEl.classList.remove('is-visible');
  activeTooltipTarget = null;
  setTimeout(() => {
    if (!activeTooltipTarget) tooltipEl.hidden = true;
  }, TOOLTIP_FADE_MS);
}
