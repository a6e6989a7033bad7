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
