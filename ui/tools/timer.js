// The timer window: a countdown and a stopwatch, each keeping true time from
// the wall clock, so late ticks (a busy, covered or minimised window) never
// slow them down. Nothing of it is kept: closing the window ends it.
// @ts-check

const TICK_MS = 100;
const MAX_MINUTES = 180;
const ALARM_MS = 4000;
const TONE_HZ = 880;
const TONE_STARTS = [0, 0.35, 0.7];

/** @param {string} id */
function el(id) {
  const found = document.getElementById(id);
  if (!found) throw new Error('타이머 화면 요소 없음: ' + id);
  return found;
}

const cdDisplay = el('cd-display');
const cdStart = el('cd-start');
const cdPane = el('pane-countdown');
const swDisplay = el('sw-display');
const swStart = el('sw-start');
const swLaps = el('sw-laps');

// ---------------------------------------------------------------------------
// Theme

const THEME_VARIABLES = [['accent', '--accent'], ['accentFg', '--accent-fg'], ['frame', '--frame']];

/** @param {Record<string, string> | null | undefined} theme */
function applyTheme(theme) {
  if (!theme) return;
  const root = document.documentElement;
  for (const [member, variable] of THEME_VARIABLES) {
    if (typeof theme[member] === 'string' && theme[member]) root.style.setProperty(variable, theme[member]);
  }
}

// ---------------------------------------------------------------------------
// End signal

// Three short tones from oscillators; no sound file. A machine without an
// audio device still gets the red display and the flash.
function beep() {
  try {
    const Context = window.AudioContext || /** @type {any} */ (window).webkitAudioContext;
    const ctx = new Context();
    const t0 = ctx.currentTime;
    for (const offset of TONE_STARTS) {
      const start = t0 + offset;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = 'sine';
      osc.frequency.value = TONE_HZ;
      gain.gain.setValueAtTime(0.001, start);
      gain.gain.exponentialRampToValueAtTime(0.25, start + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.001, start + 0.28);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(start);
      osc.stop(start + 0.3);
    }
    // The context holds the audio device; give it back once the tones are over.
    setTimeout(() => { Promise.resolve(ctx.close()).catch(() => {}); }, 1500);
  } catch (error) {
    console.error('타이머 소리 실패:', error);
  }
}

// ---------------------------------------------------------------------------
// Countdown

let cdTotal = 300;
let cdLeft = 300;
/** @type {ReturnType<typeof setInterval> | null} */
let cdTimer = null;
let cdEndAt = 0;
/** @type {ReturnType<typeof setTimeout> | null} */
let alarmTimer = null;

const pad2 = (n) => String(n).padStart(2, '0');

// ---------------------------------------------------------------------------
// Display size

// The displays are as large as the window allows, but a long time (the
// stopwatch past 100 minutes, "100:00.0") is wider than the pane at that size
// and would be cut off at both sides. Such a text is made smaller until it
// fits. It is measured rather than estimated, because the digits' width
// depends on the system's font. Measuring is needed only when the number of
// characters changes, the window's size changes or a pane is shown.

/** The text length each display was last fitted for. @type {Map<HTMLElement, number>} */
const fittedLength = new Map();

/** @param {HTMLElement} display */
function fitDisplay(display) {
  const pane = display.parentElement;
  // A hidden pane has no size to measure; its display is fitted when shown.
  if (!pane || !pane.classList.contains('is-on')) return;
  display.style.fontSize = '';
  const paneStyle = getComputedStyle(pane);
  const room = pane.clientWidth - parseFloat(paneStyle.paddingLeft) - parseFloat(paneStyle.paddingRight);
  const width = display.getBoundingClientRect().width;
  if (width > room) {
    let size = Math.floor((parseFloat(getComputedStyle(display).fontSize) * room) / width);
    display.style.fontSize = size + 'px';
    // Glyph widths do not scale quite evenly with the size; a pixel or two less settles it.
    while (size > 8 && display.getBoundingClientRect().width > room) {
      size -= 1;
      display.style.fontSize = size + 'px';
    }
  }
  fittedLength.set(display, (display.textContent || '').length);
}

/**
 * @param {HTMLElement} display
 * @param {string} text
 */
function showTime(display, text) {
  display.textContent = text;
  if (fittedLength.get(display) !== text.length) fitDisplay(display);
}

function refitDisplays() {
  fitDisplay(cdDisplay);
  fitDisplay(swDisplay);
}

// The end is also timed by a worker (timer-wake.js): while the window is
// minimised or covered the interval may run only once a second, and the
// signal must not wait for it. Without a worker the interval alone ends it.
/** @type {Worker | null} */
let wake = null;
try {
  wake = new Worker('timer-wake.js');
  wake.addEventListener('message', () => { if (cdTimer !== null) cdTick(); });
} catch (error) {
  console.error('타이머 보조 작업 시작 실패:', error);
}

/** @param {number | null} at  wall-clock milliseconds, or null for none */
function wakeAt(at) {
  if (wake) wake.postMessage({ at });
}

function cdRender() {
  const s = Math.max(0, Math.ceil(cdLeft));
  showTime(cdDisplay, pad2(Math.floor(s / 60)) + ':' + pad2(s % 60));
}

function cdStop() {
  if (cdTimer !== null) clearInterval(cdTimer);
  cdTimer = null;
  wakeAt(null);
  cdStart.textContent = '시작';
  cdDisplay.classList.remove('is-run');
}

/** @param {number} minutes */
function cdSet(minutes) {
  cdStop();
  cdTotal = minutes * 60;
  cdLeft = cdTotal;
  cdDisplay.classList.remove('is-done');
  cdRender();
}

function cdTick() {
  cdLeft = (cdEndAt - Date.now()) / 1000;
  if (cdLeft <= 0) {
    cdLeft = 0;
    cdRender();
    cdStop();
    cdDisplay.classList.add('is-done');
    cdPane.classList.remove('alarm');
    // Restarts the flash when a second countdown ends during the first's.
    void cdPane.offsetWidth;
    cdPane.classList.add('alarm');
    beep();
    if (alarmTimer !== null) clearTimeout(alarmTimer);
    alarmTimer = setTimeout(() => {
      alarmTimer = null;
      cdPane.classList.remove('alarm');
    }, ALARM_MS);
    return;
  }
  cdRender();
}

function cdToggle() {
  if (cdTimer !== null) {
    cdStop();
    cdLeft = (cdEndAt - Date.now()) / 1000;
    cdRender();
    return;
  }
  // A finished countdown is set or reset first.
  if (cdLeft <= 0) return;
  cdEndAt = Date.now() + cdLeft * 1000;
  cdTimer = setInterval(cdTick, TICK_MS);
  wakeAt(cdEndAt);
  cdStart.textContent = '일시정지';
  cdDisplay.classList.add('is-run');
  cdDisplay.classList.remove('is-done');
}

/** @param {Event} e */
function onMinutesTyped(e) {
  const input = /** @type {HTMLInputElement} */ (e.target);
  const v = Number(input.value);
  // Empty, zero, negative or not a number: the setting stays as it is.
  if (input.value.trim() === '' || !(v > 0)) return;
  cdSet(Math.min(v, MAX_MINUTES));
}

// ---------------------------------------------------------------------------
// Stopwatch

/** @type {ReturnType<typeof setInterval> | null} */
let swTimer = null;
let swBase = 0;
let swAcc = 0;
let lapNo = 0;

/** @param {number} ms */
function swFormat(ms) {
  const t = Math.floor(ms / 100);
  return pad2(Math.floor(t / 600)) + ':' + pad2(Math.floor(t / 10) % 60) + '.' + (t % 10);
}

function swElapsed() {
  return swAcc + (swTimer !== null ? Date.now() - swBase : 0);
}

function swRender() {
  showTime(swDisplay, swFormat(swElapsed()));
}

function swToggle() {
  if (swTimer !== null) {
    swAcc += Date.now() - swBase;
    clearInterval(swTimer);
    swTimer = null;
    swStart.textContent = '시작';
    swDisplay.classList.remove('is-run');
  } else {
    swBase = Date.now();
    swTimer = setInterval(swRender, TICK_MS);
    swStart.textContent = '정지';
    swDisplay.classList.add('is-run');
  }
  swRender();
}

function swLap() {
  const ms = swElapsed();
  // Nothing to mark while the display still reads 00:00.0.
  if (Math.floor(ms / 100) === 0) return;
  lapNo += 1;
  const row = document.createElement('li');
  const number = document.createElement('span');
  number.textContent = lapNo + '번째';
  const time = document.createElement('span');
  time.textContent = swFormat(ms);
  row.append(number, time);
  swLaps.prepend(row);
}

function swReset() {
  if (swTimer !== null) clearInterval(swTimer);
  swTimer = null;
  swAcc = 0;
  lapNo = 0;
  swLaps.replaceChildren();
  swStart.textContent = '시작';
  swDisplay.classList.remove('is-run');
  swRender();
}

// ---------------------------------------------------------------------------
// Tabs, window buttons, showing the window

/** @param {string} key */
function showTab(key) {
  for (const tab of document.querySelectorAll('.tab')) {
    tab.classList.toggle('is-on', tab instanceof HTMLElement && tab.dataset.tab === key);
  }
  for (const pane of document.querySelectorAll('.pane')) pane.classList.toggle('is-on', pane.id === 'pane-' + key);
  refitDisplays();
}

function bindWindowButtons() {
  const win = window.win;
  if (!win) return;
  el('win-min').addEventListener('click', () => { win.minimize().catch(() => {}); });
  el('win-max').addEventListener('click', () => { win.toggleMaximize().catch(() => {}); });
  el('win-close').addEventListener('click', () => { win.close().catch(() => {}); });
  win.onMaximizeChange((maximized) => document.body.classList.toggle('is-max', maximized));
}

// The window is created hidden and shown once the page is ready, so the
// teacher never sees it empty. Two animation frames make sure a painted frame
// exists first; but the web view paints no frames (and runs no animation
// frames) for a page whose window has never been shown, so a hidden page is
// shown once loaded: its window's background, already the theme's frame
// colour, covers the moment until the first frame arrives.
function showWhenPainted() {
  const shell = window.dasompanShell;
  if (!shell) return;
  const reveal = () => {
    shell.currentWindow.show()
      .then(() => shell.currentWindow.setFocus())
      .catch(() => {});
  };
  const show = () => {
    if (document.visibilityState === 'hidden') reveal();
    else requestAnimationFrame(() => requestAnimationFrame(reveal));
  };
  if (document.readyState === 'complete') show();
  else window.addEventListener('load', show, { once: true });
}

function bind() {
  for (const tab of document.querySelectorAll('.tab')) {
    tab.addEventListener('click', () => showTab(/** @type {HTMLElement} */ (tab).dataset.tab || 'countdown'));
  }
  for (const preset of document.querySelectorAll('[data-minutes]')) {
    preset.addEventListener('click', () => cdSet(Number(/** @type {HTMLElement} */ (preset).dataset.minutes)));
  }
  el('cd-input').addEventListener('input', onMinutesTyped);
  cdStart.addEventListener('click', cdToggle);
  el('cd-reset').addEventListener('click', () => cdSet(cdTotal / 60));
  swStart.addEventListener('click', swToggle);
  el('sw-lap').addEventListener('click', swLap);
  el('sw-reset').addEventListener('click', swReset);
  bindWindowButtons();
  window.addEventListener('resize', refitDisplays);
  if (window.tool && window.tool.onTheme) {
    window.tool.onTheme(applyTheme).catch((error) => console.error('테마 구독 실패:', error));
  }
}

bind();
cdRender();
swRender();
showWhenPainted();

export {};
