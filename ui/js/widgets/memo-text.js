// Widget bodies: the markup inside each widget element of the grid, the card
// chrome that timetables, memos and the schedule share, the icon tiles, the
// two clocks, the text banner with the routine that sizes its text to the
// largest font that still fits its box, and the memo: its card, the cleaner
// its markup passes, pasting into it and the handle that resizes a picture.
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
  memo: (w) => memoHtml(w),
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

// A day's box takes an equal share of its schedule whatever its text, so the
// days are searched in lockstep: nine layouts for the whole schedule instead
// of nine per day.
function refitScheduleDays(wrapper) {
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
//
// A memo body may hold pictures, so it is kept as HTML. That HTML travels in
// backups from computer to computer, so every piece of it that enters the
// page passes sanitizeMemoHtml first; it is the board's one gate for markup
// that the board did not build itself.

const MEMO_ALLOWED_TAGS = ['SPAN', 'B', 'STRONG', 'I', 'EM', 'U', 'BR', 'DIV', 'P', 'IMG'];
// Dropped with everything inside: unwrapping them would leave their code (or
// an SVG's hidden text) behind as visible text.
const MEMO_DROP_TAGS = ['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TITLE', 'IFRAME', 'OBJECT', 'SVG'];
// Only pictures carried inside the memo itself: any other address would be a
// request to another server each time the board shows the memo. An SVG
// picture may stay: shown through an img element it runs no script and
// fetches nothing.
const MEMO_IMAGE_PREFIX = 'data:image/';
const MEMO_EMPTY_TAGS = ['IMG', 'BR'];
// A width that the picture handle writes, or that a stored memo carries: a
// plain number of pixels or a percentage, nothing the style parser could
// turn into a call, an address or a variable.
const MEMO_WIDTH_PATTERN = /^(\d{1,5}(?:\.\d{1,4})?)(px|%)$/;
const MEMO_MAX_WIDTH_PX = 10000;
const MEMO_MIN_PICTURE_PX = 24;
const MEMO_MIN_PICTURE_PERCENT = 5;
const MEMO_MAX_PICTURE_PERCENT = 100;
const MEMO_JPEG_QUALITY = 0.8;
const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

let selectedMemoImage = null;
let memoImageHandle = null;
// The resize in progress: the picture, its body and where the drag began.
let memoImageDrag = null;

function memoTitle(w) {
  return (typeof w.title === 'string' ? w.title.trim() : '') || '메모';
}

function memoHtml(w) {
  const id = escapeHtml(w.id);
  return boardCardHtml(w, {
    cardClass: 'memo-card',
    style: `background: ${MEMO_COLOR}`,
    titleHtml: `<h3 class="memo-title-editable" contenteditable="false" data-memo-title-id="${id}"` +
      ` data-tooltip="클릭하여 제목 수정">${escapeHtml(memoTitle(w))}</h3>`,
    deleteTooltip: '메모 삭제',
    bodyClass: 'memo-card-body',
    bodyHtml: `<div class="memo-text-editable" contenteditable="false" data-memo-text-id="${id}">${memoBodyHtml(w)}</div>`,
  });
}

// The body keeps white space, so the line feeds of plain text show as lines.
function memoBodyHtml(w) {
  if (typeof w.textHtml === 'string' && w.textHtml !== '') return sanitizeMemoHtml(w.textHtml);
  return escapeHtml(w.text);
}

// ---- the cleaner

// The nodes being cleaned come from markup anyone may have written, and a
// form element answers its controls' names as properties: <input
// name="childNodes"> makes form.childNodes that input. So every read and
// change goes through the prototypes' own getters and methods, which no
// element can shadow. Looked up on first use: the page has them, a script
// loaded without a DOM does not need them.
let memoDom = null;

function memoDomAccess() {
  if (memoDom) return memoDom;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  memoDom = {
    nodeType: getter(Node.prototype, 'nodeType'),
    firstChild: getter(Node.prototype, 'firstChild'),
    ownerDocument: getter(Node.prototype, 'ownerDocument'),
    data: getter(CharacterData.prototype, 'data'),
    appendChild: Node.prototype.appendChild,
    createElement: Document.prototype.createElement,
    createTextNode: Document.prototype.createTextNode,
    createDocumentFragment: Document.prototype.createDocumentFragment,
    nextSibling: getter(Node.prototype, 'nextSibling'),
    removeChild: Node.prototype.removeChild,
    localName: getter(Element.prototype, 'localName'),
    namespaceURI: getter(Element.prototype, 'namespaceURI'),
    getAttribute: Element.prototype.getAttribute,
    setAttribute: Element.prototype.setAttribute,
    style: getter(HTMLElement.prototype, 'style'),
    getPropertyValue: CSSStyleDeclaration.prototype.getPropertyValue,
    body: getter(Document.prototype, 'body'),
    innerHTML: getter(Element.prototype, 'innerHTML'),
  };
  return memoDom;
}

function sanitizeMemoHtml(html) {
  if (typeof html !== 'string' || html === '') return '';
  try {
    const dom = memoDomAccess();
    // A document of its own that is never shown: parsing it fetches no
    // picture and runs nothing, unlike markup given to an element of the page.
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const body = dom.body.call(doc);
    if (!body) return '';
    cleanMemoNode(body);
    return dom.innerHTML.call(body);
  } catch (err) {
    // Nothing of markup the cleaner could not finish may reach the page.
    console.error('메모 정리 실패:', err);
    return '';
  }
}

// Upper case whatever the namespace, so that an SVG element matches SVG. A
// prefixed name (<svg:script>) is judged by its part after the colon too.
function memoTagNames(el, dom) {
  const name = String(dom.localName.call(el) || '').toUpperCase();
  const colon = name.lastIndexOf(':');
  return colon < 0 ? [name] : [name, name.slice(colon + 1)];
}

function isDroppedMemoTag(el, dom) {
  return memoTagNames(el, dom).some((name) => MEMO_DROP_TAGS.includes(name));
}

function childNodesOf(node, dom) {
  const children = [];
  for (let child = dom.firstChild.call(node); child; child = dom.nextSibling.call(child)) children.push(child);
  return children;
}

// Cleans the subtree of `node` in place: its children are replaced by a
// clean copy built from the top down. Moving the content of every unwrapped
// element up, as an edit in place would, costs the size of that content each
// time, and a deep enough nesting of unknown tags would hold the board up for
// minutes; copying touches every node once, and the explicit list instead of
// recursion lets no depth of nesting exhaust the stack. Each element is judged
// by what it is; what an unwrapped element held is judged on its own.
function cleanMemoNode(node) {
  // Only these hold content that can be replaced; a document's only child is
  // its root element, and a text node holds no markup.
  if (!(node instanceof Element || node instanceof DocumentFragment)) return;
  const dom = memoDomAccess();
  const doc = dom.ownerDocument.call(node) || node;
  const copy = dom.createDocumentFragment.call(doc);
  const pending = [];
  const queueChildren = (source, target) => {
    const children = childNodesOf(source, dom);
    for (let i = children.length - 1; i >= 0; i -= 1) pending.push([children[i], target]);
  };
  queueChildren(node, copy);
  while (pending.length) {
    const [source, target] = pending.pop();
    const type = dom.nodeType.call(source);
    if (type === Node.TEXT_NODE) {
      dom.appendChild.call(target, dom.createTextNode.call(doc, dom.data.call(source)));
    } else if (type === Node.ELEMENT_NODE && !isDroppedMemoTag(source, dom)) {
      const kept = cleanMemoElement(source, doc, dom);
      if (kept === null) queueChildren(source, target);
      else if (kept) dom.appendChild.call(target, kept);
      // Pictures and line breaks hold nothing that markup could show.
      if (kept && !MEMO_EMPTY_TAGS.includes(kept.localName.toUpperCase())) queueChildren(source, kept);
    }
    // Comments, CDATA sections and processing instructions are left behind.
  }
  for (let child = dom.firstChild.call(node); child; child = dom.firstChild.call(node)) dom.removeChild.call(node, child);
  dom.appendChild.call(node, copy);
}

// The clean copy of an element that stays; null for one that is unwrapped
// (its tag goes, its content stays); false for a picture that goes whole.
function cleanMemoElement(source, doc, dom) {
  const [name] = memoTagNames(source, dom);
  // Only the page's own kind of element is kept: a MathML or SVG element
  // that happens to share a name would not behave like the HTML one.
  if (!MEMO_ALLOWED_TAGS.includes(name) || dom.namespaceURI.call(source) !== HTML_NAMESPACE) return null;
  const width = memoWidthOf(source, dom);
  if (name === 'IMG') return cleanMemoPicture(source, width, doc, dom);
  const el = dom.createElement.call(doc, name.toLowerCase());
  if (width) dom.setAttribute.call(el, 'style', 'width: ' + width);
  return el;
}

// A picture keeps its source, the board's class and its width, nothing else.
function cleanMemoPicture(source, width, doc, dom) {
  const src = dom.getAttribute.call(source, 'src');
  if (typeof src !== 'string' || !src.startsWith(MEMO_IMAGE_PREFIX)) return false;
  const img = dom.createElement.call(doc, 'img');
  dom.setAttribute.call(img, 'src', src);
  dom.setAttribute.call(img, 'class', 'memo-inline-img');
  if (width) dom.setAttribute.call(img, 'style', 'width: ' + width);
  return img;
}

// The element's inline width as the style parser reads it, when it is a
// sane length; otherwise the empty text.
function memoWidthOf(el, dom) {
  if (dom.getAttribute.call(el, 'style') === null) return '';
  const value = String(dom.getPropertyValue.call(dom.style.call(el), 'width') || '').trim().toLowerCase();
  const match = MEMO_WIDTH_PATTERN.exec(value);
  if (!match) return '';
  const amount = Number(match[1]);
  const limit = match[2] === '%' ? MEMO_MAX_PICTURE_PERCENT : MEMO_MAX_WIDTH_PX;
  return amount > 0 && amount <= limit ? value : '';
}

// ---- saving

function memoRecordOf(id) {
  return state.widgets.find((w) => w.id === id && w.type === 'memo');
}

// A body without pictures keeps only its text: formatting typed into it is
// gone after the next redraw, and backups stay small.
function saveMemoBody(el) {
  const memo = el && el.dataset ? memoRecordOf(el.dataset.memoTextId) : null;
  if (!memo) return;
  memo.text = el.innerText.trim();
  const html = sanitizeMemoHtml(el.innerHTML);
  memo.textHtml = html.toLowerCase().includes('<img') ? html : '';
  saveState();
}

// ---- pasting

function memoBodyOf(target) {
  const el = target && target.nodeType === Node.ELEMENT_NODE ? target : target && target.parentElement;
  return el && el.closest ? el.closest('[data-memo-text-id]') : null;
}

// The platform's own paste would bring the source's markup along; the body
// takes a picture, shrunk, or else plain text.
function onMemoPaste(e) {
  const body = memoBodyOf(e.target);
  if (!body) return;
  e.preventDefault();
  const data = e.clipboardData;
  if (!data) return;
  const item = Array.from(data.items || []).find((entry) => typeof entry.type === 'string' && entry.type.startsWith('image/'));
  if (item) {
    const file = item.getAsFile();
    if (file) pasteMemoPicture(body, file, caretRangeIn(body));
    return;
  }
  insertMemoText(body, data.getData('text/plain'));
  saveMemoBody(body);
}

// The selection's range when it lies inside `el`, else null.
function caretRangeIn(el) {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  return el.contains(range.startContainer) && el.contains(range.endContainer) ? range.cloneRange() : null;
}

// The range to insert at: the caret when it is in the body, else where the
// caret was when the paste began, else the end of the body.
function insertionRange(body, earlier) {
  const current = caretRangeIn(body);
  if (current) return current;
  if (earlier && body.contains(earlier.startContainer) && body.contains(earlier.endContainer)) return earlier;
  const range = document.createRange();
  range.selectNodeContents(body);
  range.collapse(false);
  return range;
}

function insertAtRange(body, node, range) {
  range.deleteContents();
  range.insertNode(node);
  range.setStartAfter(node);
  range.collapse(true);
  if (document.activeElement === body) {
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }
}

function insertMemoText(body, text) {
  if (!text) return;
  // The editing command keeps the paste on the undo stack; when the body is
  // not the one being edited it does nothing, and the text goes in directly.
  if (document.activeElement === body && caretRangeIn(body) && document.execCommand('insertText', false, text)) return;
  insertAtRange(body, document.createTextNode(text), insertionRange(body, null));
}

async function pasteMemoPicture(body, file, caret) {
  let url;
  try {
    url = await downscaleImage(file);
  } catch (err) {
    console.error('사진 붙여넣기 실패:', err);
    alert('사진을 넣지 못했습니다: ' + errorMessage(err));
    return;
  }
  // A rebuild while the picture was being shrunk replaced the body element.
  const target = body.isConnected ? body : document.querySelector(`[data-memo-text-id="${CSS.escape(body.dataset.memoTextId)}"]`);
  if (!target) return;
  target.focus();
  const img = document.createElement('img');
  img.className = 'memo-inline-img';
  img.src = url;
  insertAtRange(target, img, insertionRange(target, caret));
  saveMemoBody(target);
}

// ---- shrinking a picture

function readFileAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const fail = () => reject(new Error('파일을 읽지 못했습니다'));
    try {
      const reader = new FileReader();
      reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : fail());
      reader.onerror = fail;
      reader.readAsDataURL(file);
    } catch (err) {
      fail();
    }
  });
}

function decodeImage(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('이미지를 열지 못했습니다'));
    img.src = url;
  });
}

// The size of a picture whose longer side is at most `max`: pictures from a
// phone camera are megabytes, and the document keeps them inline. At least
// one pixel a side, or a very thin picture would encode as nothing.
function fitPhotoSize(width, height, max) {
  if (width <= max && height <= max) return { width, height };
  if (width > height) return { width: max, height: Math.max(1, Math.round(height * max / width)) };
  return { width: Math.max(1, Math.round(width * max / height)), height: max };
}

// JPEG has no transparency: transparent parts of a pasted PNG would turn
// black, so the picture is laid on white first.
function encodeScaledJpeg(img) {
  const width = img.naturalWidth;
  const height = img.naturalHeight;
  if (!(width > 0 && height > 0)) throw new Error('이미지를 열지 못했습니다');
  const size = fitPhotoSize(width, height, MEMO_IMAGE_MAX_PX);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(img, 0, 0, canvas.width, canvas.height);
  let url;
  try {
    url = canvas.toDataURL('image/jpeg', MEMO_JPEG_QUALITY);
  } catch (err) {
    throw new Error('이미지를 열지 못했습니다');
  }
  if (!url.startsWith('data:image/jpeg')) throw new Error('이미지를 열지 못했습니다');
  return url;
}

async function downscaleImage(file) {
  const url = await readFileAsDataUrl(file);
  const img = await decodeImage(url);
  return encodeScaledJpeg(img);
}

// ---- the picture handle

function showMemoImageHandle(img) {
  hideMemoImageHandle();
  const container = img && img.closest ? img.closest('.memo-card-body') : null;
  if (!container) return;
  selectedMemoImage = img;
  img.classList.add('is-selected');
  // Beside the editable body, never inside it: the handle is no part of the memo.
  const handle = document.createElement('div');
  handle.className = 'memo-img-handle';
  handle.title = '끌어서 사진 크기 조절';
  container.appendChild(handle);
  memoImageHandle = handle;
  placeMemoImageHandle();
}

// The handle's 14 px square sits centred on the picture's lower right corner.
function placeMemoImageHandle() {
  if (!selectedMemoImage || !memoImageHandle) return;
  const container = memoImageHandle.parentElement;
  if (!container) return;
  const picture = selectedMemoImage.getBoundingClientRect();
  const box = container.getBoundingClientRect();
  memoImageHandle.style.left = (picture.right - box.left - 7) + 'px';
  memoImageHandle.style.top = (picture.bottom - box.top - 7) + 'px';
}

function hideMemoImageHandle() {
  stopMemoImageDrag();
  if (selectedMemoImage) selectedMemoImage.classList.remove('is-selected');
  if (memoImageHandle) memoImageHandle.remove();
  selectedMemoImage = null;
  memoImageHandle = null;
}

function deleteSelectedMemoImage() {
  const img = selectedMemoImage;
  if (!img) return;
  const body = img.closest('[data-memo-text-id]');
  hideMemoImageHandle();
  img.remove();
  if (body) saveMemoBody(body);
}

// Taken before every other press handler: neither the board's widget drag
// nor the end-of-editing rule may see a press on the handle.
function onMemoHandlePress(e) {
  if (!selectedMemoImage || !memoImageHandle || !memoImageHandle.contains(e.target)) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  const body = selectedMemoImage.closest('[data-memo-text-id]');
  const bodyWidth = body ? body.getBoundingClientRect().width : 0;
  if (!bodyWidth) return;
  memoImageDrag = {
    img: selectedMemoImage,
    body,
    bodyWidth,
    startX: e.clientX,
    startWidth: selectedMemoImage.getBoundingClientRect().width,
  };
  window.addEventListener('pointermove', onMemoHandleMove, true);
  window.addEventListener('pointerup', onMemoHandleRelease, true);
  window.addEventListener('pointercancel', onMemoHandleRelease, true);
}

// Only horizontal motion counts; the height follows the picture's aspect.
function memoPictureWidthPercent(drag, clientX) {
  const wanted = Math.max(MEMO_MIN_PICTURE_PX, drag.startWidth + clientX - drag.startX);
  const percent = Math.round((wanted / drag.bodyWidth) * 100);
  return Math.min(MEMO_MAX_PICTURE_PERCENT, Math.max(MEMO_MIN_PICTURE_PERCENT, percent));
}

function onMemoHandleMove(e) {
  if (!memoImageDrag) return;
  e.preventDefault();
  e.stopPropagation();
  memoImageDrag.img.style.width = memoPictureWidthPercent(memoImageDrag, e.clientX) + '%';
  placeMemoImageHandle();
}

function onMemoHandleRelease(e) {
  if (!memoImageDrag) return;
  e.stopPropagation();
  const { body } = memoImageDrag;
  stopMemoImageDrag();
  if (body.isConnected) saveMemoBody(body);
}

function stopMemoImageDrag() {
  memoImageDrag = null;
  window.removeEventListener('pointermove', onMemoHandleMove, true);
  window.removeEventListener('pointerup', onMemoHandleRelease, true);
  window.removeEventListener('pointercancel', onMemoHandleRelease, true);
}

// A rebuild of the board takes the selected picture away without a press;
// Delete and Backspace must then reach the text again.
function dropStaleMemoSelection() {
  if (selectedMemoImage && !selectedMemoImage.isConnected) hideMemoImageHandle();
}

function bindMemoEvents(canvas) {
  canvas.addEventListener('paste', onMemoPaste);
  window.addEventListener('pointerdown', onMemoHandlePress, true);
  window.addEventListener('keydown', dropStaleMemoSelection, true);
  // Text typed before the picture, or a scrolled body, moves the picture.
  canvas.addEventListener('input', placeMemoImageHandle);
  canvas.addEventListener('scroll', placeMemoImageHandle, true);
}
