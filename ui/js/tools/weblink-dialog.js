// The web-link dialog: the name and the address of a web-link tile.
// @ts-check

import { setWidgetMembers } from '../board-changes.js';
import { $ } from '../dom.js';
import { buildGrid } from '../grid.js';
import { state } from '../state.js';
import { closeToolModal, openToolModal } from './tool-dialogs.js';

const DIALOG_ID = 'weblink-modal';

/** The id of the web-link tile whose dialog is open, or null. */
export let currentWeblinkWidgetId = null;

function inputOf(id) {
  const el = $(id);
  return el instanceof HTMLInputElement ? el : null;
}

/**
 * An address as it is kept: trimmed, and with "https://" in front unless it
 * already names http or https, so a tile only ever opens a web page.
 * @param {string} raw
 */
export function weblinkAddress(raw) {
  const url = String(raw || '').trim();
  if (url && !/^https?:\/\//i.test(url)) return 'https://' + url;
  return url;
}

/** @param {string} widgetId */
export function openWeblinkModal(widgetId) {
  currentWeblinkWidgetId = widgetId;
  const widget = state.widgets.find((w) => w.id === widgetId);
  const name = inputOf('weblink-name');
  const url = inputOf('weblink-url');
  if (name) name.value = widget && typeof widget.name === 'string' ? widget.name : '';
  if (url) url.value = widget && typeof widget.url === 'string' ? widget.url : '';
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
  const url = weblinkAddress(inputOf('weblink-url')?.value || '');
  const name = String(inputOf('weblink-name')?.value || '').trim();
  setWidgetMembers(id, { name, url });
  buildGrid();
  closeToolModal(DIALOG_ID);
  currentWeblinkWidgetId = null;
}

export function bindWeblinkDialog() {
  const save = $('weblink-save');
  if (save) save.addEventListener('click', saveWeblink);
}
