// The board's own keys and presses outside what they concern: F11, Delete
// on a selected memo picture, Escape closing what is open, and a press
// beside an open editor, menu or picture handle ending it.
// @ts-check

import { closeContextMenu } from './add-menu.js';
import { closeConfirmModal } from './confirm-dialog.js';
import { $ } from './dom.js';
import { closeSettings } from './settings-dialog.js';
import { toggleFullscreen } from './title-bar.js';
import { deleteSelectedMemoImage, hideMemoImageHandle, selectedMemoImageHasFocus } from './widgets/memo-picture-handle.js';
import { closeTimetableModal } from './widgets/timetable-editor.js';

export function onOutsidePress(e) {
  const t = e.target;
  if (!(t.closest && (t.closest('.memo-img-handle') || t.closest('.memo-inline-img')))) {
    hideMemoImageHandle();
  }
  const menu = $('context-menu');
  if (menu && menu.classList.contains('is-open') && !menu.contains(t)) closeContextMenu();
  const focused = /** @type {HTMLElement | null} */ (document.activeElement);
  const onEditor = t.closest && !!t.closest('[contenteditable="true"]');
  if (!onEditor && focused && focused.isContentEditable) {
    focused.contentEditable = 'false';
    focused.blur();
    const selection = window.getSelection();
    if (selection) selection.removeAllRanges();
  }
}

function isOpen(id, className = 'is-open') {
  const el = $(id);
  return !!el && el.classList.contains(className);
}

export function onGlobalKey(e) {
  if (e.key === 'F11') {
    e.preventDefault();
    toggleFullscreen();
    return;
  }
  if ((e.key === 'Delete' || e.key === 'Backspace') && selectedMemoImageHasFocus()) {
    e.preventDefault();
    deleteSelectedMemoImage();
    return;
  }
  if (e.key !== 'Escape') return;
  if (isOpen('context-menu')) {
    closeContextMenu();
  } else if (isOpen('confirm-modal')) {
    closeConfirmModal();
  } else if (isOpen('timetable-modal')) {
    closeTimetableModal();
  } else if (isOpen('settings-overlay')) {
    closeSettings();
  } else if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  }
}
