// What a click on an icon tile opens: the draw dialog, a timer window, or a
// web-link tile's page (its dialog while it has no address yet).
// @ts-check

import { state } from '../state.js';
import { currentThemeVars } from '../theme.js';
import { showToast } from '../toast.js';
import { openDrawTool } from './draw.js';
import { readWebAddress } from './web-address.js';
import { openWeblinkModal } from './weblink-dialog.js';

const TIMER_DOCUMENT = 'tools/timer.html';
const BROWSER_TIMER_FEATURES = 'width=380,height=380,resizable=no';

function openTimer() {
  if (window.tool) {
    // Every click is one more timer: teachers run several at once.
    Promise.resolve(window.tool.open('timer', currentThemeVars()))
      .catch((error) => console.error('타이머 열기 실패:', error));
    return;
  }
  window.open(TIMER_DOCUMENT, 'timer', BROWSER_TIMER_FEATURES);
}

// A tile can hold an address that its dialog would not have saved (from an
// old file or a backup); it is never opened.
const NOT_A_WEB_ADDRESS = '올바른 웹 주소가 아니어서 열지 않았습니다. 주소 편집에서 고쳐 주세요.';

/** @param {string} widgetId */
function openWeblink(widgetId) {
  const widget = state.widgets.find((w) => w.id === widgetId);
  const address = readWebAddress(widget && typeof widget.url === 'string' ? widget.url : '');
  if (address.problem) {
    showToast(NOT_A_WEB_ADDRESS);
    return;
  }
  const url = address.url;
  if (!widget || !url) {
    openWeblinkModal(widgetId);
    return;
  }
  if (window.tool && window.tool.openUrl) {
    const title = typeof widget.name === 'string' && widget.name ? widget.name : url;
    // One window per tile: the label names the tile, so a second click
    // brings its window to the front instead of opening another.
    Promise.resolve(window.tool.openUrl('web_' + widgetId, url, title))
      .catch((error) => console.error('웹 페이지 열기 실패:', error));
    return;
  }
  // Without the opener, so the page cannot reach back into the board.
  window.open(url, '_blank', 'noopener');
}

/**
 * Opens the tool of an icon tile.
 * @param {string} type  the tile's widget type (draw, timer, weblink)
 * @param {string} widgetId
 */
export function openIconTool(type, widgetId) {
  if (type === 'timer') openTimer();
  else if (type === 'weblink') openWeblink(widgetId);
  else if (type === 'draw') openDrawTool();
}
