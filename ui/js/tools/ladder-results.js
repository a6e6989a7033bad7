// Who got what after a run: one entry per path, the participant's name and
// the result under the post where the path ends. A few entries read as one
// line; a class's worth as a list, one participant to a line.
// @ts-check

import { escapeHtml } from '../values.js';
import { drawColor } from './draw-names.js';

/**
 * @typedef {import('./ladder-geometry.js').LadderPath} LadderPath
 */

/**
 * Who got what, one entry per path in the order given: the participant's
 * name and the result under the post where the path ends ('' when that box
 * was left empty).
 * @param {LadderPath[]} paths
 * @param {string[]} names
 * @param {string[]} slots
 */
export function resultEntries(paths, names, slots) {
  return paths.map((path) => ({
    name: String(names[path.startCol] ?? ''),
    result: String(slots[path.endCol] ?? '').trim(),
  }));
}

/**
 * The result line's markup: a pill listing every entry, "name: result", or
 * the name alone for an empty box; '' for no paths.
 * @param {LadderPath[]} paths
 * @param {string[]} names
 * @param {string[]} slots
 */
export function resultLineHtml(paths, names, slots) {
  if (paths.length === 0) return '';
  const entries = resultEntries(paths, names, slots)
    .map(({ name, result }) => `<b>${escapeHtml(name)}</b>` + (result ? ': ' + escapeHtml(result) : ''));
  return `<span class="draw-pill ladder-pill"><span>📋 ${entries.join(' / ')}</span></span>`;
}

/**
 * The result list's markup: one item per entry in the order given, a dot in
 * the participant's colour, the name, and the result when its box was not
 * left empty; '' for no paths.
 * @param {LadderPath[]} paths
 * @param {string[]} names
 * @param {string[]} slots
 */
export function resultListHtml(paths, names, slots) {
  if (paths.length === 0) return '';
  const items = resultEntries(paths, names, slots).map(({ name, result }, i) =>
    `<li class="ladder-result-item"><span class="ladder-result-dot" style="background:${drawColor(paths[i].startCol)}"></span>` +
    `<b class="ladder-result-name">${escapeHtml(name)}</b>` +
    (result ? `<span class="ladder-result-text">${escapeHtml(result)}</span>` : '') + '</li>');
  return `<ol class="ladder-result-list">${items.join('')}</ol>`;
}
