// The lunch tray: the day's dishes with a picture symbol above each.
// Not built yet: the board runs without it.
