// The board grid: renders the widget records onto the 12 × 8 grid, shows the
// cell outlines while the teacher arranges the board, and moves and resizes
// widgets with the pointer. The widget stays put during a drag; a ghost
// previews the target (green when free, red when taken) and the record only
// changes when a valid target is released.
// @ts-check

import { setWidgetMembers } from './board-changes.js';
import { $, widgetElementOf } from './dom.js';
import { GRID_COLS, GRID_ROWS, WIDGET_SPECS, overlaps, selectedDate, state } from './state.js';
import { clampInt, escapeHtml } from './values.js';
import { renderMiniCalendar } from './widgets/calendar.js';
import { updateClock } from './widgets/clocks.js';
import { fetchMealForDate, hasFetchedMeal, lastDishes, renderTray } from './widgets/meal.js';
import { fitAllTextWidgets, fitText, fitTextWidgetsIn, observeTextWidgets } from './widgets/text-fit.js';
import { fitAllScheduleDetails } from './widgets/week-schedule.js';
import { forgetBodiesExcept, widgetBodyHtml } from './widgets/widget-bodies.js';

const DRAG_THRESHOLD_PX = 4;
// How long after a finished drag the click that the release produces is ignored.
const JUST_DRAGGED_MS = 50;
// Bodies of these types bring no delete button of their own.
const NO_OWN_DELETE = ['clock', 'analogclock', 'calendar', 'meal'];
const HANDLE_DIRS = ['n', 's', 'w', 'e', 'nw', 'ne', 'sw', 'se'];

let drag = null;
export let wasJustDragged = false;
let justDraggedTimer = null;

export function isPlaceable(widgets, rect, ignoreId) {
  if (rect.x < 0 || rect.y < 0) return false;
  if (rect.x + rect.w > GRID_COLS || rect.y + rect.h > GRID_ROWS) return false;
  const spec = Object.prototype.hasOwnProperty.call(WIDGET_SPECS, rect.type) ? WIDGET_SPECS[rect.type] : null;
  if (spec && (rect.w < spec.minW || rect.h < spec.minH)) return false;
  return !widgets.some((other) => other.id !== ignoreId && overlaps(rect, other));
}

function gridArea(w) {
  return [w.y + 1, w.x + 1, w.y + w.h + 1, w.x + w.w + 1].join(' / ');
}

export function buildUnderlay() {
  const underlay = $('grid-underlay');
  if (!underlay) return;
  underlay.textContent = '';
  const cells = document.createDocumentFragment();
  for (let i = 0; i < GRID_COLS * GRID_ROWS; i += 1) {
    const cell = document.createElement('div');
    cell.className = 'grid-cell';
    cells.appendChild(cell);
  }
  underlay.appendChild(cells);
}

function deleteButtonHtml(w) {
  const label = escapeHtml(WIDGET_SPECS[w.type].label + ' 삭제');
  return `<button type="button" class="widget-delete-btn gw-del-float" data-delete-widget="${escapeHtml(w.id)}"` +
    ` data-tooltip="${label}" aria-label="${label}">` +
    '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg></button>';
}

const HANDLES_HTML = HANDLE_DIRS.map((dir) => `<div class="gw-handle gw-handle-${dir}" data-dir="${dir}"></div>`).join('');

// Everything inside a widget element: what a rebuild compares to tell whether
// the element on the canvas still shows its record.
function widgetContentHtml(w, colorIdx) {
  return widgetBodyHtml(w, colorIdx) + (NO_OWN_DELETE.includes(w.type) ? deleteButtonHtml(w) : '') + HANDLES_HTML;
}

// The content and grid area each widget element was drawn with, and the
// theme the canvas was drawn for.
/** @type {WeakMap<Element, string>} */
const drawnContent = new WeakMap();
/** @type {WeakMap<Element, string>} */
const drawnArea = new WeakMap();
let drawnTheme = null;

// Runs one widget kind's refresh; a refresh that fails must not leave the
// rest of the board unrendered.
function refreshPart(name, refresh) {
  try {
    refresh();
  } catch (error) {
    console.error('위젯 갱신 실패 (' + name + '):', error);
  }
}

// The timetables are told apart by colour, in list order.
function* widgetsWithColors() {
  let timetables = 0;
  for (const w of state.widgets) yield { w, colorIdx: w.type === 'timetable' ? timetables++ : 0 };
}

function fillMealTray() {
  if (hasFetchedMeal()) {
    refreshPart('renderTray', () => renderTray(lastDishes));
  } else {
    refreshPart('fetchMealForDate', () => fetchMealForDate(selectedDate));
  }
}

// Draws the whole canvas anew from the document: at start, for an imported
// board and for a new theme. The elements are parsed in one go; the layout
// of the new board is what the teacher waits for, not the parser.
export function rebuildGrid() {
  const canvas = $('grid-canvas');
  if (!canvas) return;
  const drawing = [...widgetsWithColors()].map(({ w, colorIdx }) => ({ w, content: widgetContentHtml(w, colorIdx) }));
  canvas.innerHTML = drawing.map(({ w, content }) => `<section class="gw gw-${escapeHtml(w.type)}"` +
    ` data-id="${escapeHtml(w.id)}" style="grid-area: ${gridArea(w)}">${content}</section>`).join('');
  const elements = /** @type {HTMLElement[]} */ ([...canvas.children]);
  if (elements.length === drawing.length && elements.every((el, i) => el.dataset.id === drawing[i].w.id)) {
    elements.forEach((el, i) => {
      drawnContent.set(el, drawing[i].content);
      drawnArea.set(el, gridArea(drawing[i].w));
    });
  } else {
    // A body whose markup closed its widget element early: each element
    // is made on its own instead, so that one body cannot spill into the next.
    canvas.textContent = '';
    for (const { w, content } of drawing) canvas.appendChild(widgetElement(w, content));
  }
  drawnTheme = state.theme;
  forgetBodiesExcept(new Set(state.widgets.map((w) => w.id)));

  refreshPart('observeTextWidgets', observeTextWidgets);
  refreshPart('fitAllTextWidgets', fitAllTextWidgets);
  refreshPart('fitAllScheduleDetails', fitAllScheduleDetails);
  refreshPart('renderMiniCalendar', renderMiniCalendar);
  refreshPart('updateClock', updateClock);
  fillMealTray();
}

function widgetElement(w, content) {
  const el = document.createElement('section');
  el.className = 'gw gw-' + w.type;
  el.dataset.id = w.id;
  el.style.gridArea = gridArea(w);
  el.innerHTML = content;
  drawnContent.set(el, content);
  drawnArea.set(el, gridArea(w));
  return el;
}

// Brings the canvas in line with the document, touching only what changed:
// an element whose record still draws the same content stays as it is
// (with its fitted text, its pictures and an edit in progress) and at most
// moves to its record's place; only added or changed widgets get new
// elements, and only those are refreshed. A new theme draws everything anew.
export function buildGrid() {
  const canvas = $('grid-canvas');
  if (!canvas) return;
  if (drawnTheme === null || drawnTheme !== state.theme) {
    rebuildGrid();
    return;
  }
  /** @type {Map<string, HTMLElement>} */
  const drawn = new Map();
  for (const el of /** @type {HTMLElement[]} */ ([...canvas.children])) {
    if (el.dataset.id !== undefined && !drawn.has(el.dataset.id)) drawn.set(el.dataset.id, el);
  }
  // Which elements stay, decided first: the ones that go are taken out
  // before anything is placed, so that the staying ones keep their places
  // in the canvas and are not moved (a moved element loses the focus and is
  // laid out anew).
  const kept = new Set();
  const plan = [];
  for (const { w, colorIdx } of widgetsWithColors()) {
    const content = widgetContentHtml(w, colorIdx);
    const el = drawn.get(w.id);
    const stays = !!el && !kept.has(el) && el.classList.contains('gw-' + w.type) && drawnContent.get(el) === content;
    if (stays) kept.add(el);
    plan.push({ w, content, el: stays ? el : null });
  }
  let removedTextWidget = false;
  for (const el of /** @type {HTMLElement[]} */ ([...canvas.children])) {
    if (kept.has(el)) continue;
    removedTextWidget = removedTextWidget || el.matches('.gw-text, .gw-schedule');
    el.remove();
  }
  /** @type {{ w: import('./state.js').Widget, el: HTMLElement }[]} */
  const added = [];
  let next = canvas.firstElementChild;
  for (const { w, content, el } of plan) {
    if (!el) {
      const made = widgetElement(w, content);
      added.push({ w, el: made });
      canvas.insertBefore(made, next);
      continue;
    }
    if (el === next) {
      next = next.nextElementSibling;
    } else {
      canvas.insertBefore(el, next);
    }
    if (drawnArea.get(el) !== gridArea(w)) applyRect(w);
  }
  forgetBodiesExcept(new Set(state.widgets.map((w) => w.id)));
  refreshAdded(added, removedTextWidget);
}

// The refreshes of buildGrid for the elements it has just made.
function refreshAdded(added, removedTextWidget) {
  const types = new Set(added.map(({ w }) => w.type));
  if (removedTextWidget || types.has('text') || types.has('schedule')) {
    refreshPart('observeTextWidgets', observeTextWidgets);
  }
  // The new banners' and schedules' texts are fitted together, in one batch.
  const texts = added.filter(({ w }) => w.type === 'text' || w.type === 'schedule').map(({ el }) => el);
  if (texts.length > 0) refreshPart('fitTextWidgetsIn', () => fitTextWidgetsIn(texts));
  if (types.has('calendar')) refreshPart('renderMiniCalendar', renderMiniCalendar);
  if (types.has('clock') || types.has('analogclock')) refreshPart('updateClock', updateClock);
  if (types.has('meal')) fillMealTray();
}

function applyRect(w) {
  const el = widgetElementOf(w.id);
  if (!el) return;
  el.style.gridArea = gridArea(w);
  drawnArea.set(el, gridArea(w));
  if (w.type === 'text') {
    const box = el.querySelector('.w-textbox');
    if (box) fitText(box);
  }
}

export function cellSize() {
  const canvas = $('grid-canvas');
  const box = canvas.getBoundingClientRect();
  const style = getComputedStyle(canvas);
  const gap = parseFloat(style.columnGap || style.gap);
  const g = Number.isFinite(gap) ? gap : 0;
  return {
    w: (box.width - (GRID_COLS - 1) * g) / GRID_COLS,
    h: (box.height - (GRID_ROWS - 1) * g) / GRID_ROWS,
    gap: g,
  };
}

function showGhost(rect, valid) {
  const ghost = $('grid-ghost');
  if (!ghost) return;
  ghost.style.gridArea = gridArea(rect);
  ghost.classList.add('is-on');
  ghost.classList.toggle('is-invalid', !valid);
}

function hideGhost() {
  const ghost = $('grid-ghost');
  if (ghost) ghost.classList.remove('is-on', 'is-invalid');
}

function isInlineEditor(el) {
  return !!el && el.nodeType === 1 && el.isContentEditable;
}

// Ends the edit in progress: its focus-out handler commits it.
function leaveInlineEditor(editor) {
  editor.contentEditable = 'false';
  editor.blur();
}

function onPointerDown(e) {
  if (e.button !== 0) return;
  const focused = document.activeElement;
  const onEditor = isInlineEditor(e.target) || (e.target.closest && !!e.target.closest('[contenteditable="true"]'));
  if (!onEditor && isInlineEditor(focused)) leaveInlineEditor(focused);
  if (onEditor || e.target.closest('button, input, select, textarea')) return;

  const el = e.target.closest('.gw');
  if (!el) return;
  const widget = state.widgets.find((w) => w.id === el.dataset.id);
  if (!widget) return;
  const handle = e.target.closest('.gw-handle');
  const origin = { x: widget.x, y: widget.y, w: widget.w, h: widget.h };
  drag = {
    widget,
    el,
    resizing: !!handle,
    resizeDir: handle ? handle.dataset.dir || null : null,
    cell: cellSize(),
    startX: e.clientX,
    startY: e.clientY,
    pointerId: e.pointerId,
    origin,
    target: { ...origin, type: widget.type },
    active: false,
    valid: true,
  };
  document.body.classList.add('is-dragging-grid');
  if (drag.resizing) {
    activateDrag();
    e.preventDefault();
  }
}

function activateDrag() {
  drag.active = true;
  drag.el.classList.add('is-dragging');
  try {
    drag.el.setPointerCapture(drag.pointerId);
  } catch (_) {
    // The pointer is already gone (a synthetic or cancelled press); the drag
    // still follows the moves that reach the canvas.
  }
  showGhost(drag.origin, true);
}

function resizedRect(o, dir, dx, dy, spec) {
  const r = { x: o.x, y: o.y, w: o.w, h: o.h };
  if (dir.includes('e')) {
    r.w = clampInt(o.w + dx, spec.minW, GRID_COLS - o.x, o.w);
  } else if (dir.includes('w')) {
    r.x = clampInt(o.x + dx, 0, o.x + o.w - spec.minW, o.x);
    r.w = o.x + o.w - r.x;
  }
  if (dir.includes('s')) {
    r.h = clampInt(o.h + dy, spec.minH, GRID_ROWS - o.y, o.h);
  } else if (dir.includes('n')) {
    r.y = clampInt(o.y + dy, 0, o.y + o.h - spec.minH, o.y);
    r.h = o.y + o.h - r.y;
  }
  return r;
}

function onPointerMove(e) {
  if (!drag) return;
  const travelX = e.clientX - drag.startX;
  const travelY = e.clientY - drag.startY;
  if (!drag.active) {
    if (Math.hypot(travelX, travelY) < DRAG_THRESHOLD_PX) return;
    activateDrag();
  }
  const dx = Math.round(travelX / (drag.cell.w + drag.cell.gap));
  const dy = Math.round(travelY / (drag.cell.h + drag.cell.gap));
  const o = drag.origin;
  let rect;
  if (drag.resizing) {
    rect = resizedRect(o, drag.resizeDir || 'se', dx, dy, WIDGET_SPECS[drag.widget.type]);
  } else {
    rect = {
      x: clampInt(o.x + dx, 0, GRID_COLS - o.w, o.x),
      y: clampInt(o.y + dy, 0, GRID_ROWS - o.h, o.y),
      w: o.w,
      h: o.h,
    };
  }
  rect.type = drag.widget.type;
  drag.target = rect;
  drag.valid = isPlaceable(state.widgets, rect, drag.widget.id);
  showGhost(rect, drag.valid);
}

function onPointerUp() {
  if (!drag) return;
  const finished = drag;
  drag = null;
  if (finished.active) {
    wasJustDragged = true;
    clearTimeout(justDraggedTimer);
    justDraggedTimer = setTimeout(() => { wasJustDragged = false; }, JUST_DRAGGED_MS);
    if (finished.valid) {
      const { x, y, w, h } = finished.target;
      setWidgetMembers(finished.widget.id, { x, y, w, h });
      applyRect(finished.widget);
    }
    finished.el.classList.remove('is-dragging');
    hideGhost();
  }
  document.body.classList.remove('is-dragging-grid');
}

// What the teacher typed or formatted inside a widget is no longer what the
// element was drawn with, even when the stored record comes out the same
// (a letter typed and taken back, a word made italic in a memo): the next
// rebuild draws that widget anew from its record.
function forgetDrawnContent(e) {
  const el = e.target instanceof Element ? e.target.closest('.gw') : null;
  if (el) drawnContent.delete(el);
}

export function watchEditedWidgets(canvas) {
  canvas.addEventListener('input', forgetDrawnContent, true);
}

export function bindGridDrag(canvas) {
  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerUp);
  // A press that leaves the canvas before the drag starts is not captured;
  // its release elsewhere must still end it.
  window.addEventListener('pointerup', onPointerUp);
  window.addEventListener('pointercancel', onPointerUp);
}
