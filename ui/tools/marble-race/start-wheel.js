// @ts-check
// The start wheel: the marbles ride round a wheel at the top of the course,
// which turns by one to two whole turns and stops, and then lets them all
// fall at once. This is what makes the start slot mean nothing: the slots
// are evenly spaced round a ring, and the angle at which the wheel stops is
// spread evenly over the whole turn, so every slot is as likely as any
// other to come to rest at any point of the ring. Wherever a course favours
// a starting point, no slot is nearer to it than another until the wheel
// has turned, and the class watches it turn. Nothing here holds state: the
// wheel's place at any frame follows from its plan.

export const SPIN_SECONDS = 3.2;
// The wheel rests a moment before the marbles drop, so that the class sees
// where each one stopped.
export const HOLD_SECONDS = 0.5;
// Room along the rim for each marble and its name, and the smallest wheel,
// in marble diameters.
const ROOMY_SPACING = 1.6;
const DENSE_SPACING = 1.2;
const MIN_RADIUS = 3;
const RING_STEP = 1.3;

/**
 * @typedef {object} StartWheel
 * @property {number} x the hub
 * @property {number} y
 * @property {{ radius: number, count: number }[]} rings outermost first
 * @property {number} turn the angle it turns in all, in radians
 * @property {number} spinFrames
 * @property {number} releaseFrame the step at which the marbles are let go
 */

/**
 * How a wheel for `count` marbles is laid out over a course: one ring, as
 * big as the marbles and their names need, while it fits within the
 * course's width (about forty marbles); beyond that, rings inside one
 * another from the widest inwards, the marbles closer together (the widest
 * alone holds about fifty). Slots within one ring are alike by the wheel's
 * symmetry.
 * @param {import('./courses.js').Course} course
 * @param {number} count
 * @param {number} fraction from 0 to 1: the part of a turn it turns beyond one whole turn
 * @param {number} stepSeconds the race's fixed step
 * @returns {StartWheel}
 */
export function planWheel(course, count, fraction, stepSeconds) {
  const widest = Math.max(MIN_RADIUS, course.width / 2 - 1.2);
  /** @type {{ radius: number, count: number }[]} */
  const rings = [];
  const single = Math.max(MIN_RADIUS, (count * ROOMY_SPACING) / (2 * Math.PI));
  if (single <= widest) rings.push({ radius: single, count });
  else {
    let left = count;
    for (let radius = widest; left > 0; radius -= RING_STEP) {
      const innermost = radius - RING_STEP < 1;
      const fits = Math.max(1, Math.floor((2 * Math.PI * radius) / DENSE_SPACING));
      const here = innermost ? left : Math.min(left, fits);
      rings.push({ radius, count: here });
      left -= here;
    }
  }
  const outer = rings.length > 0 ? rings[0].radius : MIN_RADIUS;
  const spinFrames = Math.round(SPIN_SECONDS / stepSeconds);
  return {
    x: course.start.x,
    y: course.start.y - outer,
    rings,
    turn: 2 * Math.PI * (1 + fraction),
    spinFrames,
    releaseFrame: spinFrames + Math.round(HOLD_SECONDS / stepSeconds),
  };
}

/**
 * The wheel's angle after `frame` steps: it speeds up from rest and slows
 * down to rest again, without a jolt.
 * @param {StartWheel} wheel @param {number} frame
 */
export function wheelAngle(wheel, frame) {
  const s = Math.min(1, Math.max(0, frame / wheel.spinFrames));
  return wheel.turn * s * s * (3 - 2 * s);
}

/**
 * Where each slot is when the wheel stands at `angle`: the outer ring's
 * slots first, each ring's from the top going clockwise.
 * @param {StartWheel} wheel @param {number} angle
 * @returns {{ x: number, y: number }[]}
 */
export function slotPositions(wheel, angle) {
  /** @type {{ x: number, y: number }[]} */
  const slots = [];
  for (const ring of wheel.rings) {
    for (let k = 0; k < ring.count; k += 1) {
      const at = -Math.PI / 2 + angle + (2 * Math.PI * k) / ring.count;
      slots.push({ x: wheel.x + Math.cos(at) * ring.radius, y: wheel.y + Math.sin(at) * ring.radius });
    }
  }
  return slots;
}
