// Icon tiles: the small widgets that launch a classroom tool or a web page.
// @ts-check

import { WIDGET_SPECS } from '../state.js';
import { escapeHtml } from '../values.js';
import { CARD_ACTION_ICONS, widgetDeleteButtonHtml } from './card.js';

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

export function iconWidgetHtml(w) {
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
