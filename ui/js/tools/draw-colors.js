// The participants' colours, one per place in the draw's name list: the
// chips, the wheel's slices, the ladder's players and the marble race's
// marbles all take a name's colour from here, so that a pupil is one colour
// everywhere. Imports nothing, because the marble race, a document of its
// own, loads it too.
// @ts-check

/** The participant at list position i has colour i mod 15. */
export const DRAW_COLORS = Object.freeze([
  '#ff6b6b', '#f06595', '#cc5de8', '#845ef7', '#5c7cfa',
  '#339af0', '#22b8cf', '#20c997', '#51cf66', '#94d82d',
  '#fcc419', '#ff922b', '#e03131', '#c2255c', '#9c36b5',
]);

/** @param {number} index a place in the name list, from 0 */
export function drawColor(index) {
  return DRAW_COLORS[index % DRAW_COLORS.length];
}
