// The classroom tools launched from icon tiles.
// Not built yet: the board runs without it.
