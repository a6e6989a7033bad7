// On the marble race's course "Zigzag Slides", where one of 6 marbles starts
// says nothing about whether it wins (the statistics are explained in
// helpers/marble-race.mjs). The longest course: its two class sizes run as
// two files, so that each runs in about a minute beside others.

import { testStartSlots } from './helpers/marble-race.mjs';

testStartSlots('Zigzag Slides', 6);
