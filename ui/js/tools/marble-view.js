// The marble race view of the draw dialog. The race itself comes with its
// game; until then handing it the list does nothing.
// @ts-check

/** Hands the name list to the race. */
export function syncMarbleRouletteIframe() {}
