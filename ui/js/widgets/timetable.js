// Pupils' timetables and their editor.
// Not built yet: the board runs without it.
