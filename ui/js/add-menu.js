// The right-click menu of the board, which adds a widget at the cell under
// the pointer.
// @ts-check

import { addWidget } from './board-changes.js';
import { $ } from './dom.js';
import { buildGrid, cellSize, isPlaceable } from './grid.js';
import { GRID_COLS, GRID_ROWS, WIDGET_SPECS, findFreeSpot, state, withTypeData } from './state.js';
import { showToast } from './toast.js';
import { clampInt, hasOwn, newId } from './values.js';

// The menu never touches the window's edges, so its shadow stays visible.
const CONTEXT_MENU_MARGIN_PX = 10;
const SINGLETON_TOAST_SUFFIX = ' 위젯은 하나만 둘 수 있습니다';
const BOARD_FULL_TOAST = '빈 자리가 부족합니다. 위젯을 줄이거나 옮긴 뒤 추가해라';
// Right-clicks on these keep the web view's own menu (cut, copy, paste).
const OWN_MENU_TARGETS = 'button, input, select, textarea';

export let contextMenuCell = null;

export function bindContextMenu() {
  const board = document.querySelector('.chalkboard-bg');
  if (board) board.addEventListener('contextmenu', onBoardContextMenu);
  const menu = $('context-menu');
  if (!menu) return;
  menu.addEventListener('click', onContextMenuClick);
  // The web view's own menu would open on top of ours.
  menu.addEventListener('contextmenu', (e) => e.preventDefault());
}

function onBoardContextMenu(e) {
  const t = e.target;
  if (t.isContentEditable || (t.closest && t.closest(OWN_MENU_TARGETS))) return;
  e.preventDefault();
  openContextMenu(e.clientX, e.clientY, cellAtPoint(e.clientX, e.clientY));
}

// A point in a gap belongs to the cell before it; points beside the grid
// belong to the nearest border cell.
function cellAtPoint(clientX, clientY) {
  const box = $('grid-canvas').getBoundingClientRect();
  const cell = cellSize();
  return {
    x: clampInt(Math.floor((clientX - box.left) / (cell.w + cell.gap)), 0, GRID_COLS - 1, 0),
    y: clampInt(Math.floor((clientY - box.top) / (cell.h + cell.gap)), 0, GRID_ROWS - 1, 0),
  };
}

export function openContextMenu(clientX, clientY, cell) {
  const menu = $('context-menu');
  if (!menu) return;
  contextMenuCell = cell;
  // Measured at the window's corner, where nothing narrows it.
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.classList.add('is-open');
  menu.scrollTop = 0;
  const m = CONTEXT_MENU_MARGIN_PX;
  const left = Math.max(m, Math.min(clientX, window.innerWidth - menu.offsetWidth - m));
  const top = Math.max(m, Math.min(clientY, window.innerHeight - menu.offsetHeight - m));
  menu.style.left = left + 'px';
  menu.style.top = top + 'px';
}

export function closeContextMenu() {
  const menu = $('context-menu');
  if (menu) menu.classList.remove('is-open');
  contextMenuCell = null;
}

function onContextMenuClick(e) {
  const item = e.target.closest('[data-fast-add]');
  if (!item) return;
  const cell = contextMenuCell;
  try {
    addFastWidget(item.dataset.fastAdd, cell);
  } finally {
    closeContextMenu();
  }
}

function addFastWidget(type, cell) {
  if (!hasOwn(WIDGET_SPECS, type)) return;
  const spec = WIDGET_SPECS[type];
  if (spec.singleton && state.widgets.some((w) => w.type === type)) {
    showToast(spec.label + SINGLETON_TOAST_SUFFIX);
    return;
  }
  const place = placeForNewWidget(type, cell);
  if (!place) {
    showToast(BOARD_FULL_TOAST);
    return;
  }
  addWidget(withTypeData({ id: newId(), type, x: place.x, y: place.y, w: place.w, h: place.h }));
  buildGrid();
}

// The clicked cell is only ever the top left corner: a widget that does not
// fit there is placed elsewhere, never shifted, so it never lands on top of
// what the teacher clicked beside.
function placeForNewWidget(type, cell) {
  const spec = WIDGET_SPECS[type];
  const sizes = [{ w: spec.defW, h: spec.defH }, { w: spec.minW, h: spec.minH }];
  if (cell) {
    for (const { w, h } of sizes) {
      if (isPlaceable(state.widgets, { x: cell.x, y: cell.y, w, h, type })) return { x: cell.x, y: cell.y, w, h };
    }
  }
  for (const { w, h } of sizes) {
    const spot = findFreeSpot(state.widgets, w, h);
    if (spot) return { x: spot.x, y: spot.y, w, h };
  }
  return null;
}
