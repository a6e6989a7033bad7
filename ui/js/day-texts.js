// The texts and looks of days as the calendar, the week schedule and the
// month planner read them: `state.events` (date key → text) and
// `state.eventStyles` (date key → { scale, color }), plain objects keyed by
// date key (the loader turns anything else into one). One store, so an edit
// in one view shows in the others; changes go through board-changes.js.
// @ts-check

import { SCHED_DEFAULT_COLOR, clampTextScale, state } from './state.js';
import { hasOwn, validColor } from './values.js';

export function eventText(key) {
  const events = state.events;
  if (!events || typeof events !== 'object' || !hasOwn(events, key)) return '';
  const text = events[key];
  return typeof text === 'string' ? text : '';
}

export function eventStyle(key) {
  const styles = state.eventStyles;
  if (!styles || typeof styles !== 'object' || !hasOwn(styles, key)) return {};
  const style = styles[key];
  return style && typeof style === 'object' ? style : {};
}

export function styleScale(style) {
  return typeof style.scale === 'number' && Number.isFinite(style.scale) ? clampTextScale(style.scale) : 1;
}

export function styleColor(style) {
  return validColor(style.color) || SCHED_DEFAULT_COLOR;
}
