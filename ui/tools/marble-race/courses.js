// @ts-check
// The courses, each a small description of its walls, pegs, spinners and
// goal. Coordinates are in marble diameters, x to the right, y downwards;
// every course is `width` wide between two side walls that the race adds
// itself, starts on the wheel that hangs over (`start.x`, `start.y`) and
// ends when a marble crosses the line y = `goal.y` between `goal.x0` and
// `goal.x1`. Nothing in a course is random: a race's chance comes from its
// seed alone.

/**
 * @typedef {[number, number]} Point
 * @typedef {{ x: number, y: number, r: number }} Peg
 * @typedef {{ x: number, y: number, length: number, speed: number }} Spinner
 * @typedef {object} Course
 * @property {string} title
 * @property {number} width
 * @property {number} timeLimit seconds of race time before the race is decided without a goal
 * @property {{ x: number, y: number }} start the start wheel turns about a point above x, its lowest marble at y
 * @property {Point[][]} walls polylines
 * @property {Peg[]} pegs
 * @property {Peg[]} bumpers bouncy pegs
 * @property {Spinner[]} spinners bars turning about their middle at `speed` radians a second
 * @property {{ y: number, x0: number, x1: number }} goal
 * @property {string} accent the colour of the course's walls
 */

/**
 * Rows of pegs, every other row shifted by half a spacing.
 * @param {{ y: number, rows: number, dy: number, x0: number, x1: number, dx: number, r?: number }} grid
 * @returns {Peg[]}
 */
function pegRows({ y, rows, dy, x0, x1, dx, r = 0.32 }) {
  /** @type {Peg[]} */
  const pegs = [];
  for (let row = 0; row < rows; row += 1) {
    const shift = row % 2 === 0 ? 0 : dx / 2;
    for (let x = x0 + shift; x <= x1 + 1e-9; x += dx) pegs.push({ x, y: y + row * dy, r });
  }
  return pegs;
}

/**
 * A funnel from the side walls down to an opening around x = `middle`.
 * @param {number} width @param {number} top @param {number} bottom
 * @param {number} opening @param {number} [middle]
 * @returns {Point[][]}
 */
function funnel(width, top, bottom, opening, middle = width / 2) {
  return [
    [[0, top], [middle - opening / 2, bottom]],
    [[width, top], [middle + opening / 2, bottom]],
  ];
}

/**
 * The goal: a funnel down to a mouth 5 wide, the goal line just below the
 * mouth, and a basin under it that catches the marbles that have finished.
 * @param {number} width @param {number} y the goal line
 */
function finish(width, y) {
  const left = width / 2 - 2.5;
  const right = width / 2 + 2.5;
  return {
    walls: [
      ...funnel(width, y - 8, y - 1, right - left),
      /** @type {Point[]} */ ([[left, y - 1], [left, y + 0.5], [1, y + 3], [1, y + 12], [width - 1, y + 12],
        [width - 1, y + 3], [right, y + 0.5], [right, y - 1]]),
    ],
    goal: { y, x0: left, x1: right },
  };
}

/** @type {Course[]} */
export const COURSES = [
  (() => {
    const end = finish(24, 96);
    return {
      title: 'Peg Falls',
      accent: '#4dabf7',
      width: 24,
      timeLimit: 90,
      start: { x: 12, y: 4 },
      walls: [
        ...funnel(24, 34, 38, 7),
        [[5, 42], [10, 45]],
        [[19, 42], [14, 45]],
        ...end.walls,
      ],
      pegs: [
        ...pegRows({ y: 6, rows: 12, dy: 2.2, x0: 1.6, x1: 22.4, dx: 2.4 }),
        ...pegRows({ y: 50, rows: 14, dy: 2.2, x0: 1.6, x1: 22.4, dx: 2.4 }),
      ],
      bumpers: [{ x: 12, y: 40.5, r: 0.9 }],
      spinners: [],
      goal: end.goal,
    };
  })(),
  (() => {
    const end = finish(24, 104);
    return {
      title: 'Windmill Valley',
      accent: '#69db7c',
      width: 24,
      timeLimit: 100,
      start: { x: 12, y: 4 },
      walls: [
        ...funnel(24, 6, 14, 8),
        [[0, 24], [9, 30]],
        [[24, 24], [15, 30]],
        [[3, 44], [10, 48]],
        [[21, 44], [14, 48]],
        [[0, 58], [7, 62]],
        [[24, 58], [17, 62]],
        [[9, 70], [15, 70]],
        ...end.walls,
      ],
      pegs: [
        ...pegRows({ y: 76, rows: 6, dy: 2.4, x0: 2, x1: 22, dx: 2.5 }),
      ],
      bumpers: [{ x: 12, y: 40, r: 1 }, { x: 4, y: 36, r: 0.8 }, { x: 20, y: 36, r: 0.8 }],
      spinners: [
        { x: 12, y: 18, length: 7, speed: 2.2 },
        { x: 6, y: 52, length: 6, speed: -2 },
        { x: 18, y: 52, length: 6, speed: 2 },
        { x: 12, y: 64, length: 6, speed: 1.6 },
        { x: 4.5, y: 70, length: 5, speed: -2.4 },
        { x: 19.5, y: 70, length: 5, speed: 2.4 },
      ],
      goal: end.goal,
    };
  })(),
  (() => {
    const end = finish(24, 93);
    /** @type {Point[][]} */
    const slides = [];
    for (let i = 0; i < 6; i += 1) {
      const y = 8 + i * 11;
      if (i % 2 === 0) slides.push([[0, y], [20, y + 5]]);
      else slides.push([[24, y], [4, y + 5]]);
    }
    return {
      title: 'Zigzag Slides',
      accent: '#ffa94d',
      width: 24,
      timeLimit: 110,
      start: { x: 12, y: 4 },
      walls: [...slides, ...end.walls],
      pegs: slides.map((_, i) => ({ x: 12, y: 8.6 + i * 11, r: 0.3 })),
      bumpers: [],
      // A turning bar over each drop, where the marbles change sides.
      spinners: slides.slice(0, -1).map((_, i) => (i % 2 === 0
        ? { x: 22, y: 16 + i * 11, length: 3, speed: 3 }
        : { x: 2, y: 16 + i * 11, length: 3, speed: -3 })),
      goal: end.goal,
    };
  })(),
  (() => {
    const end = finish(28, 112);
    return {
      title: 'Starlight Maze',
      accent: '#da77f2',
      width: 28,
      timeLimit: 120,
      start: { x: 14, y: 5 },
      walls: [
        [[0, 10], [6, 13]],
        [[28, 10], [22, 13]],
        [[10, 22], [18, 22]],
        [[4, 34], [11, 38]],
        [[24, 34], [17, 38]],
        [[0, 50], [5, 50]],
        [[28, 50], [23, 50]],
        [[9, 56], [19, 60]],
        [[19, 70], [9, 74]],
        ...end.walls,
      ],
      pegs: [
        ...pegRows({ y: 26, rows: 3, dy: 2.3, x0: 2, x1: 26, dx: 3 }),
        ...pegRows({ y: 80, rows: 9, dy: 2.2, x0: 1.7, x1: 26.3, dx: 2.4 }),
      ],
      bumpers: [
        { x: 14, y: 16, r: 1.2 }, { x: 7, y: 44, r: 1 }, { x: 21, y: 44, r: 1 },
        { x: 14, y: 48, r: 0.8 }, { x: 4, y: 64, r: 0.9 }, { x: 24, y: 64, r: 0.9 },
      ],
      spinners: [
        { x: 5, y: 20, length: 5, speed: 2.5 },
        { x: 23, y: 20, length: 5, speed: -2.5 },
        { x: 14, y: 40, length: 6, speed: 2 },
        { x: 5, y: 58, length: 5, speed: -2.2 },
        { x: 23, y: 58, length: 5, speed: 2.2 },
        { x: 14, y: 66, length: 7, speed: -1.8 },
      ],
      goal: end.goal,
    };
  })(),
];

/** Each course title's label in the map chooser. */
export const MAP_NAMES_KO = {
  'Peg Falls': '폭포 핀볼',
  'Windmill Valley': '풍차 골짜기',
  'Zigzag Slides': '지그재그 미끄럼틀',
  'Starlight Maze': '별빛 미로',
};
