// @ts-check
// What the board's draw dialog sees of the game: the control bar, and the
// hidden fields through which the board hands over its name list.
import { MAP_NAMES_KO } from './courses.js';

const STORAGE_KEY = 'mbr_names';

/** @param {string} id */
const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));
/** @type {any} */
const page = window;

let ready = false;

function storedNames() {
  try {
    return localStorage.getItem(STORAGE_KEY);
  } catch (_) {
    return null;
  }
}

/** @param {number} rank the winning place, from 1 */
function setWinnerRank(rank) {
  /** @type {HTMLInputElement} */ (byId('in_winningRank')).value = String(rank);
  page.options.winningRank = rank - 1;
  page.roulette.setWinningRank(rank - 1);
}

/** Takes the names that stand in `in_names`. */
function getReady() {
  const text = /** @type {HTMLTextAreaElement} */ (byId('in_names')).value.trim();
  const names = text.split(/[,\r\n]/).map((piece) => piece.trim()).filter((piece) => piece.length > 0);
  page.roulette.setMarbles(names);
  ready = names.length > 0;
  try {
    localStorage.setItem(STORAGE_KEY, names.join(','));
  } catch (_) {
    // Storage refused (a private window): the names still race now.
  }
  setWinnerRank(1);
}

function whenGameReady() {
  return new Promise((resolve) => {
    const check = () => {
      if (page.roulette && page.roulette.isReady) resolve(undefined);
      else setTimeout(check, 100);
    };
    check();
  });
}

async function initialize() {
  await whenGameReady();
  const game = page.roulette;
  const names = /** @type {HTMLTextAreaElement} */ (byId('in_names'));
  const fromAddress = new URLSearchParams(location.search).get('names');
  if (fromAddress !== null) names.value = fromAddress.replace(/,/g, '\n');
  else {
    const stored = storedNames();
    if (stored) names.value = stored;
  }

  const bar = byId('settings');
  let barReturn = 0;
  names.addEventListener('input', getReady);
  byId('btnShuffle').addEventListener('click', getReady);
  byId('btnStart').addEventListener('click', () => {
    if (!ready) return;
    // A bar still due back from the race before stays away during this one.
    clearTimeout(barReturn);
    bar.classList.add('hide');
    game.start();
  });
  game.addEventListener('goal', () => {
    ready = false;
    barReturn = setTimeout(() => bar.classList.remove('hide'), 2500);
  });
  byId('btnShuffle').click();

  const chooser = /** @type {HTMLSelectElement} */ (byId('sltMap'));
  for (const map of game.getMaps()) {
    const option = document.createElement('option');
    option.value = String(map.index);
    option.textContent = MAP_NAMES_KO[map.title] || map.title;
    chooser.append(option);
  }
  chooser.addEventListener('change', () => game.setMap(Number(chooser.value)));
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', initialize);
else initialize();
