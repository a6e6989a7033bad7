// The spinning wheel of the draw tool.
// Not built yet: the board runs without it.
// @ts-check
export {};
