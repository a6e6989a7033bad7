// @ts-check
// One race: the physics of a course with its marbles, advanced in fixed
// steps, with everything that decides the result. It draws nothing and
// reads no clock, so the same course, names and seed give the same race on
// every run, frame for frame.
import { seededRandom } from './random.js';
import { planWheel, slotPositions, wheelAngle } from './start-wheel.js';

/** @type {typeof import('planck')} */
const planck = /** @type {any} */ (globalThis).planck;

export const STEP_SECONDS = 1 / 60;
export const MARBLE_RADIUS = 0.5;
const GRAVITY = 9;
// A marble that has moved less than this in STUCK_FRAMES gets a nudge.
const STUCK_DISTANCE = 0.25;
const STUCK_FRAMES = 180;
const STUCK_CHECK_EVERY = 15;
// No nudge in the last stretch before the goal, nor once the leader is in
// it: chance must not touch the finish.
const FINAL_STRETCH = 14;
// The most marbles one entry may ask for, and the most in a race.
export const MAX_COPIES = 50;
export const MAX_MARBLES = 200;

// The game's notation ends an entry: "*" and a number, "/" and a number, in
// either order. A "*" or "/" anywhere else belongs to the name: teachers mask
// pupils' names on a shared screen (김*수, 이*영).
const NOTATION_TAIL = /(?:\s*[*/]\s*\d+(?:\.\d+)?)+\s*$/;

/**
 * Reads entries in the game's name notation: "*" and a number at the end
 * asks for that many marbles, "/" and a number a weight; the text before is
 * the marble's name. Weights are read and left aside: every marble counts
 * the same in this game, so that nobody can be given better odds.
 * @param {string[]} entries
 * @returns {{ name: string, entry: number }[]} one per marble, in entry order, with the place of its entry in the list
 */
export function marbleNames(entries) {
  /** @type {{ name: string, entry: number }[]} */
  const marbles = [];
  entries.forEach((raw, entry) => {
    const text = String(raw).trim();
    const tail = NOTATION_TAIL.exec(text);
    const name = (tail ? text.slice(0, tail.index) : text).trim();
    if (!name) return;
    const copies = tail ? /\*\s*(\d+)/.exec(tail[0]) : null;
    const count = copies ? Math.min(MAX_COPIES, Math.max(1, Number(copies[1]))) : 1;
    for (let i = 0; i < count && marbles.length < MAX_MARBLES; i += 1) marbles.push({ name, entry });
  });
  return marbles;
}

/**
 * @typedef {object} Marble
 * @property {number} index place in the list of names
 * @property {string} name
 * @property {number} slot its place on the start wheel, drawn for it
 * @property {import('planck').Body} body
 * @property {number} place finishing place from 0, or −1
 * @property {number} finishFrame
 * @property {number} anchorX where it was when it last moved
 * @property {number} anchorY
 * @property {number} anchorFrame
 * @property {number} nudges
 */

/**
 * @typedef {object} RaceResult
 * @property {number[]} order marble indexes in finishing order, as far as the race decided it
 * @property {number} winner the winning marble's index
 * @property {number} frames steps run until the winner was decided
 * @property {'goal' | 'time'} decidedBy
 * @property {number} nudges
 * @property {number[]} standing every marble's index: the finished ones by place, then the others, the furthest down first
 */

/**
 * Who stands where: the slot of every marble, in list order, shuffled
 * (Fisher–Yates) with the race's generator.
 * @param {import('./random.js').SeededRandom} random @param {number} count
 */
function shuffledSlots(random, count) {
  const order = Array.from({ length: count }, (_, i) => i);
  for (let i = order.length - 1; i > 0; i -= 1) {
    const j = random.nextInt(i + 1);
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order;
}

/**
 * The slots that the race of this seed gives its `count` marbles, in list
 * order: the first thing a race draws from its seed.
 * @param {number} seed @param {number} count
 */
export function drawnSlots(seed, count) {
  return shuffledSlots(seededRandom(seed), count);
}

/**
 * Sets up a race. Nothing moves until `step` is called. With `listOrder`
 * the marbles stand in the order of the names and their slots are not
 * drawn: the picture before a race, whose slots are drawn when it starts.
 * @param {{ course: import('./courses.js').Course, names: string[], seed: number, winningRank?: number, listOrder?: boolean }} options
 */
export function createRace({ course, names, seed, winningRank = 0, listOrder = false }) {
  const random = seededRandom(seed);
  // The slots first, so that `drawnSlots` tells from the seed alone who
  // stood where.
  const order = listOrder ? names.map((_, i) => i) : shuffledSlots(random, names.length);
  const world = new planck.World({ gravity: { x: 0, y: GRAVITY } });
  const ground = world.createBody();
  const wallFixture = { friction: 0.2, restitution: 0.3 };
  const bottom = course.goal.y + 12;
  ground.createFixture(new planck.Edge({ x: 0, y: -60 }, { x: 0, y: bottom }), wallFixture);
  ground.createFixture(new planck.Edge({ x: course.width, y: -60 }, { x: course.width, y: bottom }), wallFixture);
  for (const line of course.walls) {
    ground.createFixture(new planck.Chain(line.map(([x, y]) => ({ x, y })), false), wallFixture);
  }
  for (const peg of course.pegs) {
    ground.createFixture(new planck.Circle({ x: peg.x, y: peg.y }, peg.r), { friction: 0.1, restitution: 0.45 });
  }
  for (const bumper of course.bumpers) {
    ground.createFixture(new planck.Circle({ x: bumper.x, y: bumper.y }, bumper.r), { friction: 0, restitution: 0.9 });
  }
  // Every turning bar starts at an angle of its own race.
  const spinners = course.spinners.map((spinner) => {
    const body = world.createBody({
      type: 'kinematic', position: { x: spinner.x, y: spinner.y }, angle: random.nextFloat() * Math.PI, angularVelocity: spinner.speed,
    });
    body.createFixture(new planck.Box(spinner.length / 2, 0.18), { friction: 0.2, restitution: 0.4 });
    return body;
  });

  const wheel = planWheel(course, names.length, random.nextFloat(), STEP_SECONDS);
  const slots = slotPositions(wheel, 0);
  // On the wheel the marbles are carried, not thrown: moved with it step by
  // step, touching nothing, until it lets them go.
  /** @type {Marble[]} */
  const marbles = names.map((name, index) => {
    const slot = order[index];
    const at = slots[slot];
    const body = world.createBody({ type: 'kinematic', position: { x: at.x, y: at.y }, bullet: false, linearDamping: 0.05, angularDamping: 0.05 });
    body.createFixture(new planck.Circle(MARBLE_RADIUS), { density: 1, friction: 0.05, restitution: 0.35 });
    return { index, name, slot, body, place: -1, finishFrame: -1, anchorX: at.x, anchorY: at.y, anchorFrame: 0, nudges: 0 };
  });

  const rank = Math.max(0, Math.min(winningRank, names.length - 1));
  const limitFrames = Math.round(course.timeLimit / STEP_SECONDS);
  const race = {
    course,
    seed,
    world,
    spinners,
    wheel,
    marbles,
    winningRank: rank,
    frame: 0,
    /** @type {number[]} */
    finished: [],
    /** @type {number} */
    winner: -1,
    /** @type {'goal' | 'time' | null} */
    decidedBy: null,
    limitFrames,
    nudges: 0,
    /** The marble furthest down the course that has not finished, or −1. */
    leader() {
      let best = -1;
      let bestY = -Infinity;
      for (const marble of marbles) {
        if (marble.place >= 0) continue;
        const y = marble.body.getPosition().y;
        if (y > bestY) {
          bestY = y;
          best = marble.index;
        }
      }
      return best;
    },
    /** Whether the start wheel still holds the marbles. */
    onWheel() {
      return race.frame < wheel.releaseFrame;
    },
    /** One fixed step; answers true when this step decided the winner. */
    step() {
      if (marbles.length === 0) return false;
      if (race.onWheel()) turnWheel(race.frame + 1);
      world.step(STEP_SECONDS, 8, 3);
      race.frame += 1;
      if (race.frame === wheel.releaseFrame) releaseMarbles();
      const before = race.winner;
      collectFinishers();
      if (race.winner < 0) unstick();
      if (race.winner < 0 && race.frame >= limitFrames) decideByDistance();
      return before < 0 && race.winner >= 0;
    },
    /** Runs until the winner is decided (at the latest at the time limit). */
    run() {
      while (race.winner < 0) race.step();
      return race.result();
    },
    /** @returns {RaceResult} */
    result() {
      const running = marbles.filter((marble) => marble.place < 0);
      running.sort((a, b) => b.body.getPosition().y - a.body.getPosition().y || a.slot - b.slot);
      return {
        order: race.finished.slice(),
        winner: race.winner,
        frames: race.frame,
        decidedBy: race.decidedBy || 'goal',
        nudges: race.nudges,
        standing: [...race.finished, ...running.map((marble) => marble.index)],
      };
    },
  };

  /** The marbles where the wheel carries them at `frame`. @param {number} frame */
  function turnWheel(frame) {
    const at = slotPositions(wheel, wheelAngle(wheel, frame));
    for (const marble of marbles) marble.body.setTransform(at[marble.slot], 0);
  }

  function releaseMarbles() {
    for (const marble of marbles) {
      marble.body.setType('dynamic');
      marble.body.setAwake(true);
      const at = marble.body.getPosition();
      marble.anchorX = at.x;
      marble.anchorY = at.y;
      marble.anchorFrame = race.frame;
    }
  }

  // Marbles that crossed the goal line in this step, the furthest past it
  // first; a tie (never seen, but possible in principle) goes to the
  // earlier-drawn slot.
  function collectFinishers() {
    /** @type {Marble[]} */
    const crossing = [];
    for (const marble of marbles) {
      if (marble.place >= 0) continue;
      const at = marble.body.getPosition();
      if (at.y > course.goal.y) crossing.push(marble);
    }
    if (crossing.length === 0) return;
    crossing.sort((a, b) => b.body.getPosition().y - a.body.getPosition().y || a.slot - b.slot);
    for (const marble of crossing) place(marble, 'goal');
  }

  /** @param {Marble} marble @param {'goal' | 'time'} how */
  function place(marble, how) {
    marble.place = race.finished.length;
    marble.finishFrame = race.frame;
    race.finished.push(marble.index);
    if (race.winner < 0 && marble.place === rank) {
      race.winner = marble.index;
      race.decidedBy = how;
    }
  }

  // The time limit: the marbles still running are placed by how far down
  // the course they are (the same measure the camera's leader uses), ties
  // to the earlier-drawn slot.
  function decideByDistance() {
    const running = marbles.filter((marble) => marble.place < 0);
    running.sort((a, b) => b.body.getPosition().y - a.body.getPosition().y || a.slot - b.slot);
    for (const marble of running) {
      if (race.winner >= 0) break;
      place(marble, 'time');
    }
  }

  // A marble that has not moved for STUCK_FRAMES is pushed up and sideways,
  // the push drawn from the race's generator: part of the race, so a replay
  // pushes the same marble the same way at the same frame.
  function unstick() {
    if (race.frame % STUCK_CHECK_EVERY !== 0 || race.onWheel()) return;
    const stretch = course.goal.y - FINAL_STRETCH;
    if (race.finished.length > 0) return;
    for (const marble of marbles) {
      if (marble.place < 0 && marble.body.getPosition().y > stretch) return;
    }
    for (const marble of marbles) {
      if (marble.place >= 0) continue;
      const at = marble.body.getPosition();
      if (Math.hypot(at.x - marble.anchorX, at.y - marble.anchorY) > STUCK_DISTANCE) {
        marble.anchorX = at.x;
        marble.anchorY = at.y;
        marble.anchorFrame = race.frame;
      } else if (race.frame - marble.anchorFrame >= STUCK_FRAMES) {
        const angle = (random.nextFloat() - 0.5) * Math.PI * 0.8;
        const strength = 5 + random.nextFloat() * 3;
        const mass = marble.body.getMass();
        marble.body.applyLinearImpulse({ x: Math.sin(angle) * strength * mass, y: -Math.cos(angle) * strength * mass }, at, true);
        marble.anchorFrame = race.frame;
        marble.nudges += 1;
        race.nudges += 1;
      }
    }
  }

  return race;
}

/** @typedef {ReturnType<typeof createRace>} Race */
