// Sizing text to its box: the largest font at which a banner's text or a
// schedule day's text still fits, refitted when their boxes change size.
// @ts-check

// Where fitText looks for the text and how much of the box's height the font
// may take: banners fill their box; schedule days leave room for a second line.
export const TEXT_FIT = {
  banner: { selector: '.w-text-content', ratio: 0.95 },
  scheduleDay: { box: '.sched-detail', selector: '.sched-text', ratio: 0.62 },
};
const FIT_MIN_PX = 8;
const FIT_MAX_PX = 320;
// Boxes this small are still being laid out (or collapsed); fitting them would
// only throw away the size that was right.
const FIT_MIN_BOX_PX = 10;
// Sub-pixel rounding makes a fitting text report a pixel or two of overflow.
const FIT_SLACK_PX = 2;

function paddingOf(style, sideA, sideB) {
  return (parseFloat(style[sideA]) || 0) + (parseFloat(style[sideB]) || 0);
}

// Largest font size, in whole pixels, at which the text inside `boxEl` fits
// the box: a search over the whole pixel sizes between 8 px and the box's
// cap, at most nine layouts afresh and mostly two from the size the text had
// before an edit, that ends on a size that fits while one pixel more does
// not (or on the cap itself). The text is never cut; what does not fit at
// 8 px overflows and the box clips it.
export function fitText(boxEl, contentSelector = TEXT_FIT.banner.selector, maxRatio = TEXT_FIT.banner.ratio) {
  fitBoxes([{ box: boxEl, selector: contentSelector, ratio: maxRatio }]);
}

/**
 * @typedef {{ box: Element | null, selector: string, ratio: number }} FitRequest
 * @typedef {{ textEl: HTMLElement, width: number, height: number, low: number, high: number, mid: number,
 *   first: number, stride: number, identity: string | null, boxKey: string, text: string }} FitSearch
 */

// The size each box was last fitted to, by the banner or day it shows, with
// everything the search depended on: the box (its measures, the cap, the
// typeface) and the text. A rebuild of the board makes new elements for the
// same banners and days; one whose box and text are what they were gets that
// size back without searching again, the very size a search would find. One
// whose text changed in the same box (a keystroke) starts its search at the
// size it had.
/** @type {Map<string, { boxKey: string, text: string, size: number }>} */
const lastFits = new Map();
// Days of weeks long gone and deleted banners need not be remembered.
const LAST_FITS_KEPT = 200;

// Which banner or day a text element shows; null for one the board does not
// know, which is always searched.
function identityOf(textEl) {
  if (textEl.dataset.textId !== undefined) return 'text:' + textEl.dataset.textId;
  if (textEl.dataset.schedKey !== undefined) return 'day:' + textEl.dataset.schedKey;
  return null;
}

function boxKeyOf(boxEl, width, height, cap) {
  // The box's own fraction of a pixel decides where lines wrap too.
  const rect = boxEl.getBoundingClientRect();
  const fonts = document.fonts ? document.fonts.status : '';
  return [rect.width, rect.height, width, height, cap, fonts].join('\u0000');
}

function rememberFit(fit) {
  if (fit.identity === null) return;
  lastFits.delete(fit.identity);
  lastFits.set(fit.identity, { boxKey: fit.boxKey, text: fit.text, size: fit.low });
  if (lastFits.size > LAST_FITS_KEPT) lastFits.delete(lastFits.keys().next().value);
}

// The search state of one box, or null when there is nothing to fit: no box,
// no text, or a box too small to measure (its text keeps its size). A box
// that was fitted before under the same conditions starts finished; one
// whose text changed since starts at the size it had.
/** @returns {FitSearch | null} */
function startFit(boxEl, contentSelector, maxRatio) {
  if (!boxEl) return null;
  const textEl = /** @type {HTMLElement | null} */ (boxEl.querySelector(contentSelector));
  if (!textEl) return null;
  const boxWidth = boxEl.clientWidth;
  const boxHeight = boxEl.clientHeight;
  if (boxWidth <= FIT_MIN_BOX_PX || boxHeight <= FIT_MIN_BOX_PX) return null;
  const style = getComputedStyle(boxEl);
  const width = Math.max(FIT_MIN_BOX_PX, boxWidth - paddingOf(style, 'paddingLeft', 'paddingRight'));
  const height = Math.max(FIT_MIN_BOX_PX, boxHeight - paddingOf(style, 'paddingTop', 'paddingBottom'));
  const cap = Math.max(FIT_MIN_PX, Math.floor(Math.min(height * maxRatio, FIT_MAX_PX)));
  const identity = identityOf(textEl);
  const boxKey = boxKeyOf(boxEl, width, height, cap);
  const text = textEl.innerHTML;
  // `low` is the largest size known to fit (8 px fits by decree: it is the
  // floor); every size above `high` is known not to fit or lies above the cap.
  /** @type {FitSearch} */
  const fit = { textEl, width, height, low: FIT_MIN_PX, high: cap, mid: 0, first: 0, stride: 0, identity, boxKey, text };
  const known = identity === null ? undefined : lastFits.get(identity);
  if (!known || known.boxKey !== boxKey) return fit;
  if (known.text === text) return { ...fit, low: known.size, high: known.size };
  const size = Math.min(cap, known.size);
  // From the floor, which needs no trial, the search goes straight upwards.
  if (size <= fit.low) fit.stride = 1;
  else fit.first = size;
  return fit;
}

function fitsAtTrial(fit) {
  const text = fit.textEl;
  return text.scrollWidth <= fit.width + FIT_SLACK_PX && text.scrollHeight <= fit.height + FIT_SLACK_PX;
}

// The size to try next. A search that starts from a known size tries that
// size first and then moves away from it in steps that double (1, 2, 4 …):
// a keystroke seldom moves the size by more than a pixel, so such a search
// mostly ends after two trials (one when the text stays at the floor),
// where halving 8 to 320 px takes nine. Once a step overshoots, and without
// a known size, the range is halved: at the upper middle, so that every
// trial moves `low` or `high`.
/** @param {FitSearch} fit */
function nextTrial(fit) {
  if (fit.first) return fit.first;
  if (fit.stride > 0) return Math.min(fit.high, fit.low + fit.stride);
  if (fit.stride < 0) return Math.max(fit.low + 1, fit.high + fit.stride + 1);
  return fit.low + Math.ceil((fit.high - fit.low) / 2);
}

/** @param {FitSearch} fit @param {boolean} fits  whether the text fitted at `mid` */
function recordTrial(fit, fits) {
  const fromKnown = fit.first !== 0;
  fit.first = 0;
  if (fits) {
    fit.low = fit.mid;
    fit.stride = fromKnown ? 1 : fit.stride > 0 ? fit.stride * 2 : 0;
  } else {
    fit.high = fit.mid - 1;
    fit.stride = fromKnown ? -1 : fit.stride < 0 ? fit.stride * 2 : 0;
  }
}

// Runs the searches of boxes whose sizes do not depend on one another in
// lockstep: each step writes every open search's trial size first and then
// reads every text, so the browser lays out once per step for all of them
// instead of once per step and box. A search is done when `low` meets `high`.
/** @param {FitSearch[]} fits */
function runFits(fits) {
  for (;;) {
    const open = fits.filter((fit) => fit.low < fit.high);
    if (!open.length) break;
    for (const fit of open) {
      fit.mid = nextTrial(fit);
      fit.textEl.style.fontSize = fit.mid + 'px';
    }
    for (const fit of open) recordTrial(fit, fitsAtTrial(fit));
  }
  for (const fit of fits) {
    rememberFit(fit);
    const scale = Number(fit.textEl.dataset.scale) || 1;
    const size = Math.floor(fit.low * scale) + 'px';
    if (fit.textEl.style.fontSize !== size) fit.textEl.style.fontSize = size;
  }
}

/**
 * Fits the given boxes together: every box is measured in one pass, then all
 * searches run in lockstep (one layout a step for all of them), and boxes whose
 * size and text have not changed since their last fit take that result
 * without a search. Banners' and schedule days' boxes never change size with
 * their text, which is what makes the lockstep sound.
 * @param {FitRequest[]} requests
 */
export function fitBoxes(requests) {
  const fits = [];
  for (const { box, selector, ratio } of requests) {
    const fit = startFit(box, selector, ratio);
    if (fit) fits.push(fit);
  }
  runFits(fits);
}

const BANNER_BOX = '.gw-text .w-textbox';
const DAY_BOX = '.gw-schedule ' + TEXT_FIT.scheduleDay.box;

/** @param {Element} box @returns {FitRequest} */
function requestFor(box) {
  if (box.matches(TEXT_FIT.scheduleDay.box)) {
    return { box, selector: TEXT_FIT.scheduleDay.selector, ratio: TEXT_FIT.scheduleDay.ratio };
  }
  return { box, selector: TEXT_FIT.banner.selector, ratio: TEXT_FIT.banner.ratio };
}

/**
 * Fits every banner and schedule day inside the given elements (widget
 * wrappers, or the whole canvas) in one batch. What a rebuild of some or all
 * of the board calls once its new elements are in place.
 * @param {Iterable<Element>} roots
 */
export function fitTextWidgetsIn(roots) {
  const boxes = new Set();
  for (const root of roots) {
    if (root.matches(BANNER_BOX) || root.matches(DAY_BOX)) boxes.add(root);
    for (const box of root.querySelectorAll(BANNER_BOX + ', ' + DAY_BOX)) boxes.add(box);
  }
  fitBoxes([...boxes].map(requestFor));
}

export function fitAllTextWidgets() {
  fitBoxes([...document.querySelectorAll('#grid-canvas ' + BANNER_BOX)].map(requestFor));
}

// Boxes whose text is being typed into, fitted at the next frame: keys
// pressed faster than a long text can be fitted are fitted once, together.
/** @type {Map<Element, FitRequest>} */
const fitsDue = new Map();
let fitFrame = 0;

/** @param {Element} box */
export function fitBeforeNextFrame(box) {
  if (!box) return;
  fitsDue.set(box, requestFor(box));
  if (!fitFrame) fitFrame = requestAnimationFrame(fitDueBoxes);
}

function fitDueBoxes() {
  fitFrame = 0;
  const requests = [...fitsDue.values()].filter((request) => request.box && request.box.isConnected);
  fitsDue.clear();
  fitBoxes(requests);
}

let textWidgetObserver = null;

function refitAllTexts() {
  fitTextWidgetsIn(document.querySelectorAll('#grid-canvas .gw-text, #grid-canvas .gw-schedule'));
}

// A banner or schedule changes size without a rebuild when it is dragged to
// another size or the window changes; the observer refits just the ones
// that changed, all in one batch.
export function observeTextWidgets() {
  if (typeof ResizeObserver !== 'function') return;
  if (!textWidgetObserver) {
    textWidgetObserver = new ResizeObserver((entries) => {
      fitTextWidgetsIn(entries.map((entry) => entry.target));
    });
    // A typeface that arrives changes every text's measure, the days' as
    // much as the banners': without this the days kept the size found with
    // the fallback face until the next rebuild found another.
    if (document.fonts) document.fonts.addEventListener('loadingdone', refitAllTexts);
  }
  textWidgetObserver.disconnect();
  for (const wrapper of document.querySelectorAll('#grid-canvas .gw-text, #grid-canvas .gw-schedule')) {
    textWidgetObserver.observe(wrapper);
  }
}
