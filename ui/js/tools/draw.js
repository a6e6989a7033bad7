// The draw tool: the draw dialog over the board.
// @ts-check

import { openToolModal } from './tool-dialogs.js';

const DRAW_DIALOG_ID = 'draw-modal';

/**
 * Opens the draw dialog, on the given view or on its first one.
 * @param {string} [tab]
 */
export function openDrawTool(tab) {
  void tab;
  openToolModal(DRAW_DIALOG_ID);
}
