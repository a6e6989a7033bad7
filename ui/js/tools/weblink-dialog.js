// The web-link dialog: the name and the address of a web-link tile.
// @ts-check

import { setWidgetMembers } from '../board-changes.js';
import { $ } from '../dom.js';
import { buildGrid } from '../grid.js';
import { state } from '../state.js';
import { closeToolModal, openToolModal } from './tool-dialogs.js';
import { readWebAddress } from './web-address.js';

const DIALOG_ID = 'weblink-modal';

/** The id of the web-link tile whose dialog is open, or null. */
export let currentWeblinkWidgetId = null;

function inputOf(id) {
  const el = $(id);
  return el instanceof HTMLInputElement ? el : null;
}

// Why an address was not saved, in the teacher's words.
const ADDRESS_PROBLEMS = {
  scheme: 'http:// 또는 https://로 시작하는 웹 주소만 저장할 수 있습니다.',
  malformed: '주소를 알아볼 수 없습니다. https://www.example.kr 처럼 적어 주세요.',
};

/** @param {string} message  empty to take the message away */
function showAddressProblem(message) {
  const error = $('weblink-error');
  if (error) {
    error.textContent = message;
    error.hidden = !message;
  }
  const url = inputOf('weblink-url');
  if (!url) return;
  if (message) url.setAttribute('aria-invalid', 'true');
  else url.removeAttribute('aria-invalid');
}

/** @param {string} widgetId */
export function openWeblinkModal(widgetId) {
  currentWeblinkWidgetId = widgetId;
  const widget = state.widgets.find((w) => w.id === widgetId);
  const name = inputOf('weblink-name');
  const url = inputOf('weblink-url');
  if (name) name.value = widget && typeof widget.name === 'string' ? widget.name : '';
  if (url) url.value = widget && typeof widget.url === 'string' ? widget.url : '';
  showAddressProblem('');
  openToolModal(DIALOG_ID);
  // The overlay is displayed as soon as its class is set, so the name field
  // can take the focus at once; a later focus would pull the caret out of the
  // address field if the teacher had already moved on to it.
  if (name) name.focus();
}

export function saveWeblink() {
  if (currentWeblinkWidgetId === null) return;
  const id = currentWeblinkWidgetId;
  if (!state.widgets.some((w) => w.id === id)) return;
  const address = readWebAddress(inputOf('weblink-url')?.value || '');
  if (address.problem) {
    // Nothing is stored; the teacher corrects the address in place.
    showAddressProblem(ADDRESS_PROBLEMS[address.problem]);
    inputOf('weblink-url')?.focus();
    return;
  }
  const name = String(inputOf('weblink-name')?.value || '').trim();
  setWidgetMembers(id, { name, url: address.url });
  buildGrid();
  closeToolModal(DIALOG_ID);
  currentWeblinkWidgetId = null;
}

export function bindWeblinkDialog() {
  const save = $('weblink-save');
  if (save) save.addEventListener('click', saveWeblink);
  // The message stays only while the address it speaks of is unchanged.
  const url = $('weblink-url');
  if (url) url.addEventListener('input', () => showAddressProblem(''));
}
