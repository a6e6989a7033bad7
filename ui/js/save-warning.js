// The notice of a board whose edits are not kept, beside the title bar.
// @ts-check

import { $ } from './dom.js';

// A board whose edits are not kept says so for as long as that lasts, also
// in full screen where the title bar is hidden: 'locked' (the stored board
// could not be read), 'failing' (the settings file cannot be written), or ''.
const SAVE_WARNINGS = {
  locked: {
    text: '⚠ 저장 잠김',
    tooltip: '저장된 설정을 읽지 못해 기존 파일을 지키려고 저장을 멈췄습니다. 바꾼 내용은 저장되지 않습니다.',
  },
  failing: {
    text: '⚠ 저장 안 됨',
    tooltip: '설정 파일에 저장하지 못하고 있습니다. 잠시 뒤 다시 저장해 봅니다.',
  },
};

export function setSaveWarning(kind) {
  const badge = $('save-warning');
  if (!badge) return;
  const warning = SAVE_WARNINGS[kind];
  badge.hidden = !warning;
  badge.textContent = warning ? warning.text : '';
  if (warning) badge.dataset.tooltip = warning.tooltip;
  else delete badge.dataset.tooltip;
  badge.dataset.kind = warning ? kind : '';
}
