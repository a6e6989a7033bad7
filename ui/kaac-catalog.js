// The catalogue of picture symbols for dishes.
// Not built yet: the board runs without it.
