// Card chrome that timetables, memos and the schedule share: the card with
// its header, corner action button and delete button.
// @ts-check

import { escapeHtml } from '../values.js';

const DELETE_ICON_SVG = '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6 6l12 12M18 6L6 18"/></svg>';

// Icons of the corner action buttons and the small tile buttons (24 × 24 view box).
export const CARD_ACTION_ICONS = {
  pencil: '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false" fill="none" stroke="currentColor"' +
    ' stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M4 20h4L19.5 8.5l-4-4L4 16z"/>' +
    '<path d="M13.5 6.5l4 4"/></svg>',
  calendar: '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false" fill="none" stroke="currentColor"' +
    ' stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><rect x="4" y="5" width="16" height="15" rx="2"/>' +
    '<path d="M4 10h16M8.5 3v4M15.5 3v4"/></svg>',
};

// `floating` marks the button of a body that is not a card (icon tiles), the
// same look as the one the grid adds to clocks, calendar and meal.
export function widgetDeleteButtonHtml(w, tooltip, floating) {
  const label = escapeHtml(tooltip);
  return `<button type="button" class="widget-delete-btn${floating ? ' gw-del-float' : ''}"` +
    ` data-delete-widget="${escapeHtml(w.id)}" data-tooltip="${label}" aria-label="${label}">${DELETE_ICON_SVG}</button>`;
}

// The left corner button of a card. `attr` is the data attribute the board's
// click routing reads (data-edit-timetable, data-open-month), `value` its value.
export function cardActionButtonHtml(attr, value, tooltip, iconSvg) {
  const label = escapeHtml(tooltip);
  return `<button type="button" class="widget-action-btn widget-action-btn-left" ${attr}="${escapeHtml(value)}"` +
    ` data-tooltip="${label}" aria-label="${label}">${iconSvg}</button>`;
}

export function cardTitleHtml(title) {
  return `<h3>${escapeHtml(title)}</h3>`;
}

// A card: optional left action button, header with the title, the card's own
// delete button, then the body. `titleHtml` is ready markup (cardTitleHtml, or
// an editable title); `style` is ready markup too, for a per-card background.
export function boardCardHtml(w, { cardClass = '', style = '', titleHtml, actionHtml = '', deleteTooltip, bodyClass = '', bodyHtml = '' }) {
  return `<div class="board-card${cardClass ? ' ' + cardClass : ''}"${style ? ` style="${style}"` : ''}>` +
    actionHtml +
    `<div class="card-header">${titleHtml}</div>` +
    widgetDeleteButtonHtml(w, deleteTooltip) +
    `<div class="board-card-body${bodyClass ? ' ' + bodyClass : ''}">${bodyHtml}</div></div>`;
}
