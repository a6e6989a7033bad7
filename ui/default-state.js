// The board laid out on the very first start.
// Not built yet: the board runs without it.
