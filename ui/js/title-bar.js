// The title bar: the window's buttons and full screen. The window
// operations belong to the host; without `window.win` (an ordinary browser)
// there is no window to act on, so the title bar is not shown.
// @ts-check

import { $ } from './dom.js';
import { commitPendingEdits, flushSettingsFile } from './persistence.js';

const MAXIMIZE_LABEL = '최대화';
const RESTORE_LABEL = '이전 크기로';

export function bindWindowControls() {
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

export function toggleFullscreen() {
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
