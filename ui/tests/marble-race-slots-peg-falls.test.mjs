// On the marble race's course "Peg Falls", where a marble starts says nothing about
// whether it wins (the statistics are explained in helpers/marble-race.mjs).
// One file per course, so that each runs in about a minute beside others.

import { testStartSlots } from './helpers/marble-race.mjs';

testStartSlots('Peg Falls', 6);
testStartSlots('Peg Falls', 20);
