// The handle that resizes a picture in a memo: a click on the picture
// selects it and shows the handle at its corner; dragging the handle sets the
// picture's width, Delete removes the picture. The selection belongs to the
// memo's focus: it ends when the focus moves on, so a key typed in another
// field can never reach the picture.
// @ts-check

import { MEMO_MAX_PICTURE_PERCENT } from './memo-cleaner.js';
import { saveMemoBody } from './memo-text.js';

const MEMO_MIN_PICTURE_PX = 24;
const MEMO_MIN_PICTURE_PERCENT = 5;

export let selectedMemoImage = null;
let memoImageHandle = null;
// The resize in progress: the picture, its body and where the drag began.
let memoImageDrag = null;

export function showMemoImageHandle(img) {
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
  // A picture selected in a body being edited keeps that editing; otherwise
  // the memo takes the focus, so that Delete is the memo's key and leaving
  // the memo ends the selection.
  if (!container.contains(document.activeElement)) {
    container.tabIndex = -1;
    container.focus({ preventScroll: true });
  }
}

// Delete and Backspace are the picture's only while its memo has the focus.
export function selectedMemoImageHasFocus() {
  const container = selectedMemoImage ? selectedMemoImage.closest('.memo-card-body') : null;
  return !!container && container.contains(document.activeElement);
}

function endSelectionOutsideMemo(e) {
  if (!selectedMemoImage) return;
  const container = selectedMemoImage.closest('.memo-card-body');
  if (!container || !(e.target instanceof Node) || !container.contains(e.target)) hideMemoImageHandle();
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

export function hideMemoImageHandle() {
  stopMemoImageDrag();
  if (selectedMemoImage) selectedMemoImage.classList.remove('is-selected');
  if (memoImageHandle) memoImageHandle.remove();
  selectedMemoImage = null;
  memoImageHandle = null;
}

export function deleteSelectedMemoImage() {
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

export function bindMemoPictureHandle(canvas) {
  window.addEventListener('pointerdown', onMemoHandlePress, true);
  window.addEventListener('keydown', dropStaleMemoSelection, true);
  document.addEventListener('focusin', endSelectionOutsideMemo, true);
  // Text typed before the picture, or a scrolled body, moves the picture.
  canvas.addEventListener('input', placeMemoImageHandle);
  canvas.addEventListener('scroll', placeMemoImageHandle, true);
}
