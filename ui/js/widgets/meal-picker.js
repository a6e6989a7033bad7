// The lunch picture picker, in which the teacher replaces a dish's picture
// by another KAAC symbol or a photo of their own.
// @ts-check

import { KAAC_BASE, KAAC_CATALOG } from '../../kaac-catalog.js';
import { addMealPhoto, removeMealPhoto, setMealPicture } from '../board-changes.js';
import { $ } from '../dom.js';
import { CUSTOM_PHOTO_DEFAULT_LABEL, state } from '../state.js';
import { showToast } from '../toast.js';
import { cleanDishName } from './dish-names.js';
import { getDishKaacSymbol } from './meal-symbols.js';
import { lastDishes, renderTray } from './meal.js';
import { decodeImage, fitPhotoSize, readFileAsDataUrl } from './picture-file.js';

// The cleaned dish name whose picker is open, or null.
export let currentPhotoDish = null;
const CUSTOM_PHOTO_MAX_PX = 320;
const CUSTOM_PHOTO_QUALITY = 0.85;
const SEARCH_FOCUS_DELAY_MS = 50;
// A catalogue picture is asked for when its tile comes within this distance
// below the visible part of the grid, so that scrolling finds it loaded. The
// catalogue holds 600+ pictures: asking for all of them on opening makes the
// picker wait on the symbol server for pictures nobody looks at.
export const PICTURE_LOAD_AHEAD_PX = 160;
// Watches the tiles of the open picker and asks for their pictures.
/** @type {IntersectionObserver | null} */
let pictureWatch = null;

export function openMealSymbolModal(dish) {
  const modal = $('meal-symbol-modal');
  if (!modal) return;
  currentPhotoDish = cleanDishName(dish);
  $('ms-dish-name').textContent = currentPhotoDish;
  fillMealSymbolGrid(getDishKaacSymbol(currentPhotoDish));
  const search = /** @type {HTMLInputElement} */ ($('ms-search'));
  search.value = '';
  filterMealSymbols('');
  modal.classList.add('is-open');
  setTimeout(() => {
    if (modal.classList.contains('is-open')) search.focus();
  }, SEARCH_FOCUS_DELAY_MS);
}

function closeMealSymbolModal() {
  const modal = $('meal-symbol-modal');
  if (modal) modal.classList.remove('is-open');
  stopWatchingPictures();
  currentPhotoDish = null;
}

function stopWatchingPictures() {
  if (pictureWatch) pictureWatch.disconnect();
  pictureWatch = null;
}

// Tiles hidden by the search take no room and are not seen; they are asked
// for when a search shows them.
function watchTilePictures(grid, tiles) {
  stopWatchingPictures();
  if (typeof IntersectionObserver !== 'function') {
    tiles.forEach(loadTilePicture);
    return;
  }
  const watch = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      watch.unobserve(entry.target);
      loadTilePicture(/** @type {HTMLElement} */ (entry.target));
    }
  }, { root: grid, rootMargin: `0px 0px ${PICTURE_LOAD_AHEAD_PX}px 0px` });
  tiles.forEach((tile) => watch.observe(tile));
  pictureWatch = watch;
}

// The tile keeps its label and its placeholder whatever the server does: a
// server that cannot be reached must not empty the picker. A picture that
// fails leaves the placeholder; one that never answers leaves it too.
function loadTilePicture(tile) {
  const box = tile.querySelector('.ms-symbol-pic');
  if (!box || box.querySelector('img')) return;
  const img = document.createElement('img');
  img.className = 'ms-symbol-img';
  img.alt = tile.dataset.label || '';
  img.addEventListener('load', () => box.classList.add('has-picture'), { once: true });
  img.addEventListener('error', () => {
    img.remove();
    tile.classList.add('is-missing');
  }, { once: true });
  img.src = tile.dataset.symbol;
  box.append(img);
}

function fillMealSymbolGrid(currentPicture) {
  const grid = $('ms-symbol-grid');
  grid.textContent = '';
  /** @type {HTMLElement[]} */
  const tiles = [addPhotoTile()];
  state.customMealSymbols.forEach((item, index) => {
    const label = typeof item.label === 'string' && item.label !== '' ? item.label : '등록 사진';
    tiles.push(customPhotoTile(item.url, label, index));
  });
  for (const [label, path] of KAAC_CATALOG) {
    tiles.push(catalogTile(KAAC_BASE + path, label));
  }
  for (const tile of tiles) {
    if (tile.dataset.symbol !== undefined && tile.dataset.symbol === currentPicture) tile.classList.add('is-active');
  }
  grid.append(...tiles);
  // A photo of the teacher's own is inside the document: nothing to wait for.
  const pictured = tiles.filter((tile) => tile.dataset.symbol !== undefined);
  pictured.filter((tile) => tile.dataset.symbol.startsWith('data:')).forEach(loadTilePicture);
  watchTilePictures(grid, pictured.filter((tile) => !tile.dataset.symbol.startsWith('data:')));
}

function addPhotoTile() {
  const tile = document.createElement('button');
  tile.type = 'button';
  tile.id = 'ms-add-btn';
  tile.className = 'ms-symbol-btn ms-add-btn';
  tile.title = '사진 직접 추가';
  const plus = document.createElement('span');
  plus.className = 'ms-add-plus';
  plus.setAttribute('aria-hidden', 'true');
  plus.textContent = '+';
  const label = document.createElement('span');
  label.className = 'ms-symbol-label';
  label.textContent = '추가';
  tile.append(plus, label);
  return tile;
}

// The picture box shows a placeholder drawn here until the picture is
// there (style.css); the picture itself is asked for by watchTilePictures.
function symbolTileParts(tile, url, label) {
  tile.dataset.symbol = url;
  tile.dataset.label = label;
  tile.title = label;
  const box = document.createElement('span');
  box.className = 'ms-symbol-pic';
  const text = document.createElement('span');
  text.className = 'ms-symbol-label';
  text.textContent = label;
  return [box, text];
}

function catalogTile(url, label) {
  const tile = document.createElement('button');
  tile.type = 'button';
  tile.className = 'ms-symbol-btn';
  tile.append(...symbolTileParts(tile, url, label));
  return tile;
}

// Not a button itself: it holds the delete button, and buttons do not nest.
function customPhotoTile(url, label, index) {
  const tile = document.createElement('div');
  tile.className = 'ms-symbol-btn ms-custom-item';
  tile.setAttribute('role', 'button');
  tile.tabIndex = 0;
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'ms-del-btn';
  remove.dataset.customIdx = String(index);
  remove.title = '사진 삭제';
  remove.setAttribute('aria-label', '삭제');
  remove.textContent = '✕';
  tile.append(remove, ...symbolTileParts(tile, url, label));
  return tile;
}

// A tile is found by any part of its label, and by words in any order:
// "찌개" and "김치 찌개" both find 김치찌개, "볶음 김치" finds 김치볶음밥. Text
// pasted from elsewhere may hold Hangul as separate letters; composed alike,
// it compares equal.
function searchWords(text) {
  return String(text === undefined || text === null ? '' : text)
    .normalize('NFC').toLowerCase().split(/\s+/).filter((word) => word !== '');
}

function filterMealSymbols(query) {
  const grid = $('ms-symbol-grid');
  if (!grid) return;
  const wanted = searchWords(query);
  for (const tile of /** @type {NodeListOf<HTMLElement>} */ (grid.querySelectorAll('.ms-symbol-btn'))) {
    if (tile.id === 'ms-add-btn') continue;
    const label = searchWords(tile.dataset.label).join('');
    tile.hidden = !wanted.every((word) => label.includes(word));
  }
}

// There is no way back to the automatic symbol: choosing its tile stores it
// like any other choice.
function setMealSymbol(url) {
  if (currentPhotoDish === null) return;
  setMealPicture(currentPhotoDish, url);
  renderTray(lastDishes);
  closeMealSymbolModal();
}

// Other dishes that use the same photo keep it: each entry holds the whole
// image, not a reference to the list item.
function deleteCustomMealPhoto(index) {
  const dishCleared = removeMealPhoto(index, currentPhotoDish);
  if (dishCleared === null) return;
  if (dishCleared) renderTray(lastDishes);
  openMealSymbolModal(currentPhotoDish);
  showToast('등록된 사진이 삭제되었습니다');
}

// Reading, decoding and sizing a picture file are shared with the memo's
// pasted pictures (picture-file.js).
function encodeMealPhoto(image) {
  const size = fitPhotoSize(image.naturalWidth, image.naturalHeight, CUSTOM_PHOTO_MAX_PX);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  canvas.getContext('2d').drawImage(image, 0, 0, size.width, size.height);
  return canvas.toDataURL('image/webp', CUSTOM_PHOTO_QUALITY);
}

async function handleCustomMealPhotoUpload(file) {
  if (!file || typeof file.type !== 'string' || !file.type.startsWith('image/')) return;
  let url;
  try {
    url = encodeMealPhoto(await decodeImage(await readFileAsDataUrl(file)));
  } catch (err) {
    // A picture that cannot be decoded adds nothing and tells the teacher
    // nothing; the console keeps the reason.
    console.error('급식 사진 읽기 실패:', err);
    return;
  }
  const dish = currentPhotoDish;
  addMealPhoto(dish || CUSTOM_PHOTO_DEFAULT_LABEL, url, dish);
  if (dish !== null) {
    renderTray(lastDishes);
    closeMealSymbolModal();
  }
  showToast('급식 사진이 등록되었습니다');
}

function onMealSymbolGridClick(event) {
  const target = event.target;
  if (target.closest('#ms-add-btn')) {
    $('ms-file-input').click();
    return;
  }
  const remove = target.closest('.ms-del-btn');
  if (remove) {
    deleteCustomMealPhoto(Number(remove.dataset.customIdx));
    return;
  }
  const tile = target.closest('.ms-symbol-btn');
  if (tile && tile.dataset.symbol !== undefined) setMealSymbol(tile.dataset.symbol);
}

// The custom tiles are not buttons; the keyboard chooses them like one.
function onMealSymbolGridKey(event) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  const tile = event.target;
  if (!tile.classList || !tile.classList.contains('ms-custom-item')) return;
  event.preventDefault();
  setMealSymbol(tile.dataset.symbol);
}

// Escape and a click beside the panel leave the picker open on purpose: only
// its close button closes it.
export function bindMealSymbolControls() {
  const close = $('ms-modal-close');
  const search = /** @type {HTMLInputElement | null} */ ($('ms-search'));
  const fileInput = /** @type {HTMLInputElement | null} */ ($('ms-file-input'));
  const grid = $('ms-symbol-grid');
  if (!close || !search || !fileInput || !grid) return;
  close.addEventListener('click', () => closeMealSymbolModal());
  search.addEventListener('input', () => filterMealSymbols(search.value));
  fileInput.addEventListener('change', () => {
    const file = fileInput.files && fileInput.files[0];
    // Emptied at once, so that choosing the same file again is a change.
    fileInput.value = '';
    handleCustomMealPhotoUpload(file);
  });
  grid.addEventListener('click', onMealSymbolGridClick);
  grid.addEventListener('keydown', onMealSymbolGridKey);
}
