// Widget bodies: the markup inside each widget element of the grid. Text
// banners and memos carry the inline editors the board edits in place; the
// other types show a plain card with their name until their own bodies land.

function deleteWidgetButtonHtml(w, tooltip) {
  const label = escapeHtml(tooltip);
  return `<button type="button" class="widget-delete-btn" data-delete-widget="${escapeHtml(w.id)}"` +
    ` data-tooltip="${label}" aria-label="${label}">` +
    '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg></button>';
}

function textWidgetHtml(w) {
  return `<div class="w-textbox" style="color: ${escapeHtml(w.color)}">` +
    `<div class="w-text-content" contenteditable="false" data-text-id="${escapeHtml(w.id)}"` +
    ` placeholder="문구를 입력하세요">${escapeHtml(w.text)}</div></div>` +
    deleteWidgetButtonHtml(w, '텍스트 삭제');
}

function memoWidgetHtml(w) {
  const title = (w.title || '').trim() || '메모';
  const body = w.textHtml ? '' : escapeHtml(w.text);
  return `<div class="board-card memo-card">` +
    `<div class="card-header"><h3 class="memo-title-editable" contenteditable="false"` +
    ` data-memo-title-id="${escapeHtml(w.id)}" data-tooltip="클릭하여 제목 수정">${escapeHtml(title)}</h3></div>` +
    deleteWidgetButtonHtml(w, '메모 삭제') +
    `<div class="board-card-body memo-card-body"><div class="memo-text-editable" contenteditable="false"` +
    ` data-memo-text-id="${escapeHtml(w.id)}">${body}</div></div></div>`;
}

function placeholderWidgetHtml(w) {
  const spec = WIDGET_SPECS[w.type];
  const ownDelete = ['timetable', 'schedule', 'draw', 'timer', 'weblink'].includes(w.type);
  return `<div class="board-card widget-placeholder"><div class="card-header"><h3>${escapeHtml(spec.label)}</h3></div></div>` +
    (ownDelete ? deleteWidgetButtonHtml(w, spec.label + ' 삭제') : '');
}

function widgetBodyHtml(w, colorIdx) {
  if (!Object.prototype.hasOwnProperty.call(WIDGET_SPECS, w.type)) return '';
  if (w.type === 'text') return textWidgetHtml(w);
  if (w.type === 'memo') return memoWidgetHtml(w);
  return placeholderWidgetHtml(w, colorIdx);
}

// Stores an edited memo body. Bodies holding pictures keep their stored
// markup untouched here, so no picture is ever lost by an edit.
function saveMemoBody(el) {
  const memo = state.widgets.find((w) => w.id === el.dataset.memoTextId);
  if (!memo) return;
  if (!memo.textHtml) memo.text = el.innerText.trim();
  saveState();
}
