// The question asked before something goes for good: "삭제" runs the
// action, every other way out keeps things as they are.
// @ts-check

import { $, on } from './dom.js';

let confirmAction = null;

export function showConfirmModal(message, onOk) {
  const modal = $('confirm-modal');
  if (!modal) return;
  $('confirm-modal-message').textContent = String(message);
  confirmAction = typeof onOk === 'function' ? onOk : null;
  modal.classList.add('is-open');
  // Enter on the focused button then keeps the widget; deleting takes a
  // deliberate press on "삭제".
  const cancel = $('confirm-modal-cancel');
  if (cancel) cancel.focus();
}

export function closeConfirmModal() {
  const modal = $('confirm-modal');
  if (modal) modal.classList.remove('is-open');
  confirmAction = null;
}

function runConfirmAction() {
  const action = confirmAction;
  try {
    if (action) action();
  } finally {
    closeConfirmModal();
  }
}

export function bindConfirmDialog() {
  on('confirm-modal-ok', 'click', () => runConfirmAction());
  on('confirm-modal-cancel', 'click', () => closeConfirmModal());
  on('confirm-modal-close', 'click', () => closeConfirmModal());
}
