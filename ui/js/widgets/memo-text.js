// Widget bodies: the markup inside each widget element of the grid, the card
// chrome that timetables, memos and the schedule share, the icon tiles, the
// two clocks, and the text banner with the routine that sizes its text to the
// largest font that still fits its box.
//
// Bodies are markup text built from the widget records; every piece of user
// text passes through escapeHtml on its way in.

// ---------------------------------------------------------------------------
// Card chrome

const DELETE_ICON_SVG = '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6 6l12 12M18 6L6 18"/></svg>';

// Icons of the corner action buttons and the small tile buttons (24 × 24 view box).
const CARD_ACTION_ICONS = {
  pencil: '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false" fill="none" stroke="currentColor"' +
    ' stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 20h4L19.5 8.5l-4-4L4 16z"/>' +
    '<path d="M13.5 6.5l4 4"/></svg>',
  calendar: '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false" fill="none" stroke="currentColor"' +
    ' stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><rect x="4" y="5" width="16" height="15" rx="2"/>' +
    '<path d="M4 10h16M8.5 3v4M15.5 3v4"/></svg>',
};

// `floating` marks the button of a body that is not a card (icon tiles), the
// same look as the one the grid adds to clocks, calendar and meal.
function widgetDeleteButtonHtml(w, tooltip, floating) {
  const label = escapeHtml(tooltip);
  return `<button type="button" class="widget-delete-btn${floating ? ' gw-del-float' : ''}"` +
    ` data-delete-widget="${escapeHtml(w.id)}" data-tooltip="${label}" aria-label="${label}">${DELETE_ICON_SVG}</button>`;
}

// The left corner button of a card. `attr` is the data attribute the board's
// click routing reads (data-edit-timetable, data-open-month), `value` its value.
function cardActionButtonHtml(attr, value, tooltip, iconSvg) {
  const label = escapeHtml(tooltip);
  return `<button type="button" class="widget-action-btn widget-action-btn-left" ${attr}="${escapeHtml(value)}"` +
    ` data-tooltip="${label}" aria-label="${label}">${iconSvg}</button>`;
}

function cardTitleHtml(title) {
  return `<h3>${escapeHtml(title)}</h3>`;
}

// A card: optional left action button, header with the title, the card's own
// delete button, then the body. `titleHtml` is ready markup (cardTitleHtml, or
// an editable title); `style` is ready markup too, for a per-card background.
function boardCardHtml(w, { cardClass = '', style = '', titleHtml, actionHtml = '', deleteTooltip, bodyClass = '', bodyHtml = '' }) {
  return `<div class="board-card${cardClass ? ' ' + cardClass : ''}"${style ? ` style="${style}"` : ''}>` +
    actionHtml +
    `<div class="card-header">${titleHtml}</div>` +
    widgetDeleteButtonHtml(w, deleteTooltip) +
    `<div class="board-card-body${bodyClass ? ' ' + bodyClass : ''}">${bodyHtml}</div></div>`;
}

// Stands in for a card whose own body is not on the board (its script is
// missing): the type's name and a way to remove it.
function placeholderCardHtml(w, deleteTooltip) {
  return boardCardHtml(w, {
    cardClass: 'widget-placeholder',
    titleHtml: cardTitleHtml(WIDGET_SPECS[w.type].label),
    deleteTooltip,
  });
}

// ---------------------------------------------------------------------------
// Body dispatch

const WIDGET_BODIES = {
  text: (w) => textWidgetHtml(w),
  clock: () => digitalClockHtml(),
  analogclock: () => analogClockHtml(),
  calendar: () => '<div class="w-calendar" id="home-calendar"></div>',
  meal: () => '<div class="w-meal"><div class="tray-grid" id="tray-grid"></div></div>',
  timetable: (w, colorIdx) => (typeof timetableHtml === 'function'
    ? timetableHtml(w, colorIdx) : placeholderCardHtml(w, '시간표 삭제')),
  memo: (w) => memoWidgetHtml(w),
  schedule: (w) => (typeof scheduleHtml === 'function' ? scheduleHtml(w) : placeholderCardHtml(w, '일정 삭제')),
  draw: (w) => iconWidgetHtml(w),
  timer: (w) => iconWidgetHtml(w),
  weblink: (w) => iconWidgetHtml(w),
};

function widgetBodyHtml(w, colorIdx) {
  if (!hasOwn(WIDGET_BODIES, w.type)) return '';
  return WIDGET_BODIES[w.type](w, colorIdx);
}

// ---------------------------------------------------------------------------
// Icon tiles

// Inner drawings of a 64 × 64 view box, stroked in the tile's accent colour.
const ICON_ART = {
  draw: '<path d="M14 26h36v28a4 4 0 0 1-4 4H18a4 4 0 0 1-4-4z"/><path d="M10 18h44v8H10z"/>' +
    '<path d="M32 18v40"/><path d="M32 18c-6-10-16-8-14 0M32 18c6-10 16-8 14 0"/>',
  timer: '<circle cx="32" cy="36" r="20"/><path d="M32 36V24M26 8h12M32 8v8M50 20l4-4"/>',
  weblink: '<circle cx="32" cy="32" r="22"/><path d="M10 32h44"/><path d="M32 10c7 7 7 37 0 44M32 10c-7 7-7 37 0 44"/>',
};

function iconLabel(w) {
  const fallback = WIDGET_SPECS[w.type].label;
  if (w.type !== 'weblink') return fallback;
  const name = typeof w.name === 'string' ? w.name.trim() : '';
  return name || fallback;
}

function iconWidgetHtml(w) {
  const id = escapeHtml(w.id);
  const edit = w.type === 'weblink'
    ? `<button type="button" class="icon-mini-btn icon-edit-btn" data-edit-weblink="${id}"` +
      ` data-tooltip="주소 편집" aria-label="주소 편집">${CARD_ACTION_ICONS.pencil}</button>`
    : '';
  // The delete tooltip names the kind of tile, never the teacher's own name for it.
  return `<div class="w-icon" data-icon-open="${escapeHtml(w.type)}" data-widget-id="${id}">` +
    edit +
    widgetDeleteButtonHtml(w, WIDGET_SPECS[w.type].label + ' 삭제', true) +
    '<svg class="w-icon-art" viewBox="0 0 64 64" fill="none" stroke="currentColor" stroke-width="4"' +
    ` stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false">${ICON_ART[w.type] || ''}</svg>` +
    `<span class="w-icon-label">${escapeHtml(iconLabel(w))}</span></div>`;
}

// ---------------------------------------------------------------------------
// Clocks

function digitalClockHtml() {
  return '<div class="w-clock"><span id="digital-clock">--:--</span></div>';
}

// 12-hour clock without a leading zero and without seconds: 0:05 and 12:05 both read 12:05.
function digitalClockText(date) {
  const hour = date.getHours() % 12 || 12;
  return hour + ':' + String(date.getMinutes()).padStart(2, '0');
}

const CLOCK_CENTRE = 50;

function polarPoint(radius, degrees) {
  const theta = (degrees * Math.PI) / 180;
  return [
    (CLOCK_CENTRE + radius * Math.cos(theta)).toFixed(2),
    (CLOCK_CENTRE + radius * Math.sin(theta)).toFixed(2),
  ];
}

function clockDialHtml() {
  let marks = '';
  let numerals = '';
  for (let i = 0; i < 12; i += 1) {
    const angle = i * 30 - 90;
    const major = i % 3 === 0;
    const [x1, y1] = polarPoint(major ? 38 : 40, angle);
    const [x2, y2] = polarPoint(44, angle);
    marks += `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="${major ? '#212529' : '#9e9e9e'}"` +
      ` stroke-width="${major ? 2.6 : 1.2}" stroke-linecap="round"/>`;
    const [nx, ny] = polarPoint(31, angle);
    numerals += `<text class="af-num" x="${nx}" y="${ny}">${i === 0 ? 12 : i}</text>`;
  }
  return marks + numerals;
}

function clockHandHtml(id, y1, y2, color, width) {
  return `<line id="${id}" x1="50" y1="${y1}" x2="50" y2="${y2}" stroke="${color}" stroke-width="${width}"` +
    ' stroke-linecap="round" transform="rotate(0 50 50)"/>';
}

function analogClockHtml() {
  return '<div class="w-analog">' +
    '<svg class="analog-face" viewBox="0 0 100 100" role="img" aria-label="아날로그 시계">' +
    '<circle class="af-face" cx="50" cy="50" r="48" stroke-width="1.5"/>' +
    clockDialHtml() +
    clockHandHtml('af-hour', 50, 27, '#212529', 4.6) +
    clockHandHtml('af-min', 50, 17, '#212529', 3) +
    clockHandHtml('af-sec', 56, 14, '#ff5252', 1.4) +
    '<circle cx="50" cy="50" r="2.6" fill="#ff5252"/>' +
    '</svg></div>';
}

// Degrees clockwise from 12. The hands jump once a second; the hour hand
// moves with the minutes but not with the seconds.
function clockAngles(date) {
  const h = date.getHours() % 12;
  const m = date.getMinutes();
  const s = date.getSeconds();
  return { hour: h * 30 + m * 0.5, minute: m * 6 + s * 0.1, second: s * 6 };
}

function setHand(id, degrees) {
  const hand = $(id);
  if (hand) hand.setAttribute('transform', `rotate(${degrees} 50 50)`);
}

// Runs every second: writes one text and three attributes, nothing else.
function updateClock() {
  const now = new Date();
  const digital = $('digital-clock');
  if (digital) {
    const text = digitalClockText(now);
    if (digital.textContent !== text) digital.textContent = text;
  }
  if (!$('af-hour')) return;
  const angles = clockAngles(now);
  setHand('af-hour', angles.hour);
  setHand('af-min', angles.minute);
  setHand('af-sec', angles.second);
}

// ---------------------------------------------------------------------------
// Text banner

// Where fitText looks for the text and how much of the box's height the font
// may take: banners fill their box; schedule days leave room for a second line.
const TEXT_FIT = {
  banner: { selector: '.w-text-content', ratio: 0.95 },
  scheduleDay: { box: '.sched-detail', selector: '.sched-text', ratio: 0.62 },
};
const FIT_MIN_PX = 8;
const FIT_MAX_PX = 320;
const FIT_STEPS = 9;
// Boxes this small are still being laid out (or collapsed); fitting them would
// only throw away the size that was right.
const FIT_MIN_BOX_PX = 10;
// Sub-pixel rounding makes a fitting text report a pixel or two of overflow.
const FIT_SLACK_PX = 2;

function bannerColor(w) {
  return validColor(w.color) || TEXT_DEFAULT_COLOR;
}

function textWidgetHtml(w) {
  const id = escapeHtml(w.id);
  const color = bannerColor(w);
  return `<div class="w-textbox" style="color: ${color}">` +
    `<div class="w-text-content" contenteditable="false" data-text-id="${id}"` +
    ` placeholder="문구를 입력하세요">${escapeHtml(w.text)}</div>` +
    '<div class="text-action-btns">' +
    `<label class="text-color-btn" data-tooltip="글자색 변경" aria-label="글자색 변경" style="background: ${color}">` +
    `<input type="color" class="text-color-input" data-color-input-id="${id}" value="${color}"></label></div>` +
    widgetDeleteButtonHtml(w, '텍스트 삭제') +
    '</div>';
}

function paddingOf(style, sideA, sideB) {
  return (parseFloat(style[sideA]) || 0) + (parseFloat(style[sideB]) || 0);
}

// Largest font size, in whole pixels, at which the text inside `boxEl` fits
// the box: a binary search of fixed length, so a fit always costs the same
// nine layouts. The text is never cut; what does not fit at 8 px overflows
// and the box clips it.
function fitText(boxEl, contentSelector = TEXT_FIT.banner.selector, maxRatio = TEXT_FIT.banner.ratio) {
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
  return { textEl, width, height, low: FIT_MIN_PX, high: Math.min(height * maxRatio, FIT_MAX_PX), best: FIT_MIN_PX, mid: 0 };
}

// Runs the searches of boxes whose sizes do not depend on one another in
// lockstep: each step writes every trial size first and then reads every
// text, so the browser lays out once per step for all of them instead of
// once per step and box. Every box still gets exactly its own nine trials.
function runFits(fits) {
  for (let step = 0; step < FIT_STEPS; step += 1) {
    for (const fit of fits) {
      fit.mid = (fit.low + fit.high) / 2;
      fit.textEl.style.fontSize = fit.mid + 'px';
    }
    for (const fit of fits) {
      const text = fit.textEl;
      if (text.scrollWidth > fit.width + FIT_SLACK_PX || text.scrollHeight > fit.height + FIT_SLACK_PX) {
        fit.high = fit.mid - 0.5;
      } else {
        fit.best = fit.mid;
        fit.low = fit.mid + 0.5;
      }
    }
  }
  for (const fit of fits) {
    const scale = Number(fit.textEl.dataset.scale) || 1;
    fit.textEl.style.fontSize = Math.floor(fit.best * scale) + 'px';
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

function fitAllTextWidgets() {
  fitBanners(bannerBoxes());
}

// The days of a schedule share its height, so each is fitted on its own.
function refitScheduleDays(wrapper) {
  const day = TEXT_FIT.scheduleDay;
  for (const box of wrapper.querySelectorAll(day.box)) fitText(box, day.selector, day.ratio);
}

let textWidgetObserver = null;

// A banner or schedule changes size without a rebuild when it is dragged to
// another size or the window changes; the observer refits just the ones
// that changed.
function observeTextWidgets() {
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

// Sets a banner's colour from its colour input. Runs for every step while the
// teacher drags through the chooser and for the final pick, so the banner
// shows the colour as it is chosen and the board keeps whichever came last.
function setBannerColor(input) {
  const color = validColor(input.value);
  const banner = state.widgets.find((w) => w.id === input.dataset.colorInputId && w.type === 'text');
  if (!color || !banner) return;
  banner.color = color;
  const box = input.closest('.w-textbox');
  if (box) box.style.color = color;
  const swatch = input.closest('.text-color-btn');
  if (swatch) swatch.style.background = color;
  saveState();
}

function onTextWidgetInput(e) {
  const t = e.target;
  if (!t.closest) return;
  if (t.matches('.text-color-input')) {
    setBannerColor(t);
    return;
  }
  const text = t.closest('[data-text-id]');
  if (text) fitText(text.closest('.w-textbox'));
}

function onTextWidgetChange(e) {
  const t = e.target;
  if (t.matches && t.matches('.text-color-input')) setBannerColor(t);
}

// Typing into a banner refits it at once; its colour input paints and saves.
function bindTextWidgetEvents(canvas) {
  canvas.addEventListener('input', onTextWidgetInput);
  canvas.addEventListener('change', onTextWidgetChange);
}

// ---------------------------------------------------------------------------
// Memo

function memoWidgetHtml(w) {
  const id = escapeHtml(w.id);
  const title = (w.title || '').trim() || '메모';
  const body = w.textHtml ? '' : escapeHtml(w.text);
  return boardCardHtml(w, {
    cardClass: 'memo-card',
    titleHtml: `<h3 class="memo-title-editable" contenteditable="false" data-memo-title-id="${id}"` +
      ` data-tooltip="클릭하여 제목 수정">${escapeHtml(title)}</h3>`,
    deleteTooltip: '메모 삭제',
    bodyClass: 'memo-card-body',
    bodyHtml: `<div class="memo-text-editable" contenteditable="false" data-memo-text-id="${id}">${body}</div>`,
  });
}

// Stores an edited memo body. Bodies holding pictures keep their stored
// markup untouched here, so no picture is ever lost by an edit.
function saveMemoBody(el) {
  const memo = state.widgets.find((w) => w.id === el.dataset.memoTextId);
  if (!memo) return;
  if (!memo.textHtml) memo.text = el.innerText.trim();
  saveState();
}
