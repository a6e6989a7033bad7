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
// Halving the 313 whole sizes from 8 to 320 px leaves one after nine trials.
const FIT_STEPS = Math.ceil(Math.log2(FIT_MAX_PX - FIT_MIN_PX + 1));
// Boxes this small are still being laid out (or collapsed); fitting them would
// only throw away the size that was right.
const FIT_MIN_BOX_PX = 10;
// Sub-pixel rounding makes a fitting text report a pixel or two of overflow.
const FIT_SLACK_PX = 2;

function paddingOf(style, sideA, sideB) {
  return (parseFloat(style[sideA]) || 0) + (parseFloat(style[sideB]) || 0);
}

// Largest font size, in whole pixels, at which the text inside `boxEl` fits
// the box: a binary search over the whole pixel sizes between 8 px and the
// box's cap, so a fit costs at most nine layouts and ends on a size that fits
// while one pixel more does not (or on the cap itself). The text is never
// cut; what does not fit at 8 px overflows and the box clips it.
export function fitText(boxEl, contentSelector = TEXT_FIT.banner.selector, maxRatio = TEXT_FIT.banner.ratio) {
  const fit = startFit(boxEl, contentSelector, maxRatio);
  if (fit) runFits([fit]);
}

// The search state of one box, or null when there is nothing to fit: no box,
// no text, or a box too small to measure (its text keeps its size).
function startFit(boxEl, contentSelector, maxRatio) {
  if (!boxEl) return null;
  const textEl = boxEl.querySelector(contentSelector);
  if (!textEl) return null;
  const boxWidth = boxEl.clientWidth;
  const boxHeight = boxEl.clientHeight;
  if (boxWidth <= FIT_MIN_BOX_PX || boxHeight <= FIT_MIN_BOX_PX) return null;
  const style = getComputedStyle(boxEl);
  const width = Math.max(FIT_MIN_BOX_PX, boxWidth - paddingOf(style, 'paddingLeft', 'paddingRight'));
  const height = Math.max(FIT_MIN_BOX_PX, boxHeight - paddingOf(style, 'paddingTop', 'paddingBottom'));
  const cap = Math.max(FIT_MIN_PX, Math.floor(Math.min(height * maxRatio, FIT_MAX_PX)));
  // `low` is the largest size known to fit (8 px fits by decree: it is the
  // floor); every size above `high` is known not to fit or lies above the cap.
  return { textEl, width, height, low: FIT_MIN_PX, high: cap, mid: 0 };
}

function fitsAtTrial(fit) {
  const text = fit.textEl;
  return text.scrollWidth <= fit.width + FIT_SLACK_PX && text.scrollHeight <= fit.height + FIT_SLACK_PX;
}

// Runs the searches of boxes whose sizes do not depend on one another in
// lockstep: each step writes every open search's trial size first and then
// reads every text, so the browser lays out once per step for all of them
// instead of once per step and box. A search is done when `low` meets `high`;
// the widest range, 8 to 320 px, takes all nine steps.
function runFits(fits) {
  for (let step = 0; step < FIT_STEPS; step += 1) {
    const open = fits.filter((fit) => fit.low < fit.high);
    if (!open.length) break;
    for (const fit of open) {
      // The upper middle, so that a step always moves `low` or `high`.
      fit.mid = fit.low + Math.ceil((fit.high - fit.low) / 2);
      fit.textEl.style.fontSize = fit.mid + 'px';
    }
    for (const fit of open) {
      if (fitsAtTrial(fit)) fit.low = fit.mid;
      else fit.high = fit.mid - 1;
    }
  }
  for (const fit of fits) {
    const scale = Number(fit.textEl.dataset.scale) || 1;
    fit.textEl.style.fontSize = Math.floor(fit.low * scale) + 'px';
  }
}

function bannerBoxes() {
  return document.querySelectorAll('#grid-canvas .gw-text .w-textbox');
}

// Banners are grid items whose size never depends on their text, so all of
// them can be searched together.
function fitBanners(boxes) {
  const fits = [];
  for (const box of boxes) {
    const fit = startFit(box, TEXT_FIT.banner.selector, TEXT_FIT.banner.ratio);
    if (fit) fits.push(fit);
  }
  runFits(fits);
}

export function fitAllTextWidgets() {
  fitBanners(bannerBoxes());
}

// A day's box takes an equal share of its schedule whatever its text, so the
// days are searched in lockstep: at most nine layouts for the whole schedule
// instead of up to nine per day.
export function refitScheduleDays(wrapper) {
  const day = TEXT_FIT.scheduleDay;
  const fits = [];
  for (const box of wrapper.querySelectorAll(day.box)) {
    const fit = startFit(box, day.selector, day.ratio);
    if (fit) fits.push(fit);
  }
  runFits(fits);
}

let textWidgetObserver = null;

// A banner or schedule changes size without a rebuild when it is dragged to
// another size or the window changes; the observer refits just the ones
// that changed.
export function observeTextWidgets() {
  if (typeof ResizeObserver !== 'function') return;
  if (!textWidgetObserver) {
    textWidgetObserver = new ResizeObserver((entries) => {
      const banners = [];
      for (const { target } of entries) {
        if (target.classList.contains('gw-schedule')) {
          refitScheduleDays(target);
        } else {
          const box = target.querySelector('.w-textbox');
          if (box) banners.push(box);
        }
      }
      fitBanners(banners);
    });
  }
  textWidgetObserver.disconnect();
  for (const wrapper of document.querySelectorAll('#grid-canvas .gw-text, #grid-canvas .gw-schedule')) {
    textWidgetObserver.observe(wrapper);
  }
}
