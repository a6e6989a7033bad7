// The text banner: a line or two of large text in the teacher's colour,
// edited in place and sized to fill its box.
// @ts-check

import { setWidgetMembers } from '../board-changes.js';
import { TEXT_DEFAULT_COLOR, state } from '../state.js';
import { pasteAsPlainText } from '../stored-text.js';
import { escapeHtml, validColor } from '../values.js';
import { widgetDeleteButtonHtml } from './card.js';
import { fitBeforeNextFrame } from './text-fit.js';

function bannerColor(w) {
  return validColor(w.color) || TEXT_DEFAULT_COLOR;
}

export function textWidgetHtml(w) {
  const id = escapeHtml(w.id);
  const color = bannerColor(w);
  return `<div class="w-textbox" style="color: ${color}">` +
    `<div class="w-text-content" contenteditable="false" data-text-id="${id}"` +
    ` placeholder="문구를 입력하세요">${escapeHtml(w.text)}</div>` +
    '<div class="text-action-btns">' +
    `<label class="text-color-btn" data-tooltip="글자색 변경" aria-label="글자색 변경" style="background: ${color}">` +
    `<input type="color" class="text-color-input" data-color-input-id="${id}" value="${color}"></label></div>` +
    widgetDeleteButtonHtml(w, '텍스트 삭제') +
    '</div>';
}

// Sets a banner's colour from its colour input. Runs for every step while the
// teacher drags through the chooser and for the final pick, so the banner
// shows the colour as it is chosen and the board keeps whichever came last.
function setBannerColor(input) {
  const color = validColor(input.value);
  const banner = state.widgets.find((w) => w.id === input.dataset.colorInputId && w.type === 'text');
  if (!color || !banner) return;
  setWidgetMembers(banner.id, { color });
  const box = input.closest('.w-textbox');
  if (box) box.style.color = color;
  const swatch = input.closest('.text-color-btn');
  if (swatch) swatch.style.background = color;
}

function onTextWidgetInput(e) {
  const t = e.target;
  if (!t.closest) return;
  if (t.matches('.text-color-input')) {
    setBannerColor(t);
    return;
  }
  const text = t.closest('[data-text-id]');
  if (text) fitBeforeNextFrame(text.closest('.w-textbox'));
}

function onTextWidgetChange(e) {
  const t = e.target;
  if (t.matches && t.matches('.text-color-input')) setBannerColor(t);
}

// A banner holds plain text only.
function onTextWidgetPaste(e) {
  pasteAsPlainText(e, '[data-text-id]');
}

// Typing into a banner refits it before the next frame, however many keys
// came in since the last; its colour input paints and saves.
export function bindTextWidgetEvents(canvas) {
  canvas.addEventListener('input', onTextWidgetInput);
  canvas.addEventListener('change', onTextWidgetChange);
  canvas.addEventListener('paste', onTextWidgetPaste);
}
