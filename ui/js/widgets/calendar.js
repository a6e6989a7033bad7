// The month calendar, the week schedule and the month planner.
// Not built yet: the board runs without it.
