// The draw tool: the draw dialog over the board.
// @ts-check

import { openToolModal } from './tool-dialogs.js';

const DRAW_DIALOG_ID = 'draw-modal';

/**
 * Opens the draw dialog on its first view.
 */
export function openDrawTool() {
  openToolModal(DRAW_DIALOG_ID);
}
