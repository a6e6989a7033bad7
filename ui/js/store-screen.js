// What the stores (persistence.js, backup.js) ask of the screen around them:
// telling the teacher, committing open editors, redrawing an imported board,
// offering a settings file changed on disk.
// Those parts sit above the stores, so the boot hands them in here; a part
// that is not handed in is skipped.
// @ts-check

/**
 * @typedef {object} StoreScreen
 * @property {(message: string) => void} [showToast]  tells of a success
 * @property {(kind: string) => void} [setSaveWarning]  the lasting notice: 'locked', 'failing' or none ('')
 * @property {(editor: Element) => unknown} [commitEditable]  stores what an inline editor holds
 * @property {() => void} [commitTimetableModal]  stores the open timetable editor's fields
 * @property {() => void} [applyColors]  paints the document's theme
 * @property {() => void} [buildUnderlay]  draws the grid's cells
 * @property {() => void} [buildGrid]  draws every widget anew
 * @property {(date: Date) => unknown} [fetchMealForDate]  shows the lunch of a day
 * @property {() => void} [closeSettings]  closes the settings dialog
 * @property {(copy: { path: string, name: string }) => void} [offerChangedFile]  tells of a settings file
 *   changed on disk, kept aside as `copy`, and offers to load it
 */

/** @type {StoreScreen} */
export let storeScreen = {};

/** @param {StoreScreen} parts */
export function connectStoreScreen(parts) {
  storeScreen = parts;
}

// Without the toast (an early or partial page) success passes silently.
/** @param {string} message */
export function notify(message) {
  if (typeof storeScreen.showToast === 'function') storeScreen.showToast(message);
}
