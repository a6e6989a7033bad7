// The ladder view of the draw dialog. The ladder comes with its game; until
// then rebuilding it from the list does nothing.
// @ts-check

/** Rebuilds the ladder from the name list. */
export function syncLadderData() {}
