// The classroom tools launched from icon tiles. The tool launcher (the draw
// dialog, the timer window, the web-link dialog) is not built yet: until it
// is, a tile's click and its pencil button open nothing.
// @ts-check

/**
 * Opens the tool of an icon tile. Nothing yet: the launcher comes next.
 * @param {string} type  the tile's widget type (draw, timer, weblink)
 * @param {string} widgetId
 */
export function openIconTool(type, widgetId) {}

/**
 * Edits a web-link tile's address and name. Nothing yet: the dialog comes
 * with the tool launcher.
 * @param {string} widgetId
 */
export function openWeblinkModal(widgetId) {}
