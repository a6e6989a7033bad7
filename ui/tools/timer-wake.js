// Wakes the timer window at a given wall-clock time. The web view runs a
// hidden page's own timers (a minimised or covered window) only about once a
// second, which could make the end signal late by as much; a worker's timers
// are not held back that way, so the countdown's end is timed here.
// @ts-check
'use strict';

/** @type {ReturnType<typeof setTimeout> | null} */
let pending = null;

// A message { at: milliseconds since the epoch } sets the wake-up, replacing
// any earlier one; { at: null } cancels it.
self.addEventListener('message', (event) => {
  if (pending !== null) clearTimeout(pending);
  pending = null;
  const at = event.data && event.data.at;
  if (typeof at !== 'number' || !Number.isFinite(at)) return;
  pending = setTimeout(() => {
    pending = null;
    self.postMessage('due');
  }, Math.max(0, at - Date.now()));
});
