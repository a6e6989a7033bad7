// The marble race view of the draw dialog: the race is a document of its own
// in a frame of the board (same origin), and the board hands it the name
// list through the hidden fields of the game's control bar. Nothing comes
// back: the game shows its winner itself.
// @ts-check

import { $ } from '../dom.js';
import { drawNames } from './draw-names.js';

const FRAME_ID = 'marble-race-frame';
// While the game cannot take the list yet (its document still loading, the
// game starting, or a race under way), the hand-off is tried again this often, as long as the race is on
// show; the next showing of the view hands the list over anyway.
const RETRY_MS = 250;

let retryTimer = 0;

/** The names as the game reads them: the entries joined with commas. */
export function marbleHandOffText(names = drawNames()) {
  return names.join(',');
}

function raceOnShow() {
  const modal = $('draw-modal');
  const view = $('draw-view-marble');
  return !!modal && modal.classList.contains('is-open') && !!view && view.classList.contains('is-on');
}

/**
 * Where the game stands, as far as a hand-off is concerned: 'gone' when the
 * frame or its document cannot be reached, 'starting' until the game and its
 * control bar have finished starting (the bar fills the map chooser last,
 * after it listens to the hand-off fields), 'racing' from 시작 until the bar
 * returns after the goal (and during a replay), 'idle' otherwise.
 * @param {HTMLIFrameElement} frame
 * @returns {{ phase: 'gone' | 'starting' | 'racing' | 'idle', doc?: Document }}
 */
function gameState(frame) {
  /** @type {any} */
  let win = null;
  /** @type {Document | null} */
  let doc = null;
  try {
    win = frame.contentWindow;
    doc = frame.contentDocument;
  } catch {
    return { phase: 'gone' };
  }
  if (!win || !doc || !doc.getElementById('in_names')) return { phase: 'gone' };
  const game = win.roulette;
  const chooser = doc.getElementById('sltMap');
  if (!game || !game.isReady || !chooser || chooser.children.length === 0) return { phase: 'starting', doc };
  const bar = doc.getElementById('settings');
  // A race from 시작 hides the bar until after its winner has been shown; a
  // replay leaves the bar and runs all the same.
  if ((bar && bar.classList.contains('hide')) || game.phase === 'racing') return { phase: 'racing', doc };
  return { phase: 'idle', doc };
}

function retryLater() {
  if (retryTimer) return;
  retryTimer = window.setTimeout(() => {
    retryTimer = 0;
    if (raceOnShow()) syncMarbleRouletteIframe();
  }, RETRY_MS);
}

/**
 * Hands the name list to the race: the text into the game's name field, an
 * "input" event, then its shuffle button, so that the game takes the list
 * again and the next race is armed (who starts where is drawn only when
 * 시작 is pressed). A race under way is never disturbed: the list goes over
 * once it has finished. A game that cannot be reached is left alone without
 * a word.
 */
export function syncMarbleRouletteIframe() {
  const frame = /** @type {HTMLIFrameElement | null} */ ($(FRAME_ID));
  if (!frame) return;
  // The game is loaded the first time its view is on show, not with the
  // board: a board start should not pay for a game nobody opened, nor let
  // the game write its own keys before the teacher has used anything.
  if (!frame.getAttribute('src')) {
    if (!raceOnShow() || !frame.dataset.src) return;
    frame.src = frame.dataset.src;
  }
  try {
    const { phase, doc } = gameState(frame);
    if (phase !== 'idle' || !doc) {
      retryLater();
      return;
    }
    const field = /** @type {HTMLTextAreaElement} */ (doc.getElementById('in_names'));
    field.value = marbleHandOffText();
    field.dispatchEvent(new Event('input', { bubbles: true }));
    const shuffle = doc.getElementById('btnShuffle');
    if (shuffle) shuffle.click();
  } catch {
    // The game's document is being replaced or failed to load: the next
    // showing of the view tries again.
  }
}
