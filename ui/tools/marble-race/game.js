// @ts-check
// The marble race game: the game object `window.roulette` that the page's
// control bar drives, the fixed-step clock run from animation frames, the
// camera that follows the leader, the drawing and the winner display.
import { COURSES } from './courses.js';
import { createRace, marbleNames, STEP_SECONDS, MARBLE_RADIUS } from './simulation.js';
import { drawSeed, seededRandom } from './random.js';
import { slotPositions, wheelAngle } from './start-wheel.js';
import { DRAW_COLORS, drawColor } from '../../js/tools/draw-colors.js';
const FONT = 'Pretendard, "Noto Sans CJK KR", sans-serif';
// After the winner, the other marbles go on rolling for a moment behind the
// winner display, then the clock stops until the next race.
const AFTERGLOW_FRAMES = 150;
// At most this many steps are caught up in one animation frame: a page that
// was held up slows the race down instead of jumping ahead.
const MAX_STEPS_PER_FRAME = 4;
const VIEW_HEIGHT = 21;
const WHEEL_FADE_FRAMES = 24;

/** @param {string} id */
const byId = (id) => /** @type {HTMLElement} */ (document.getElementById(id));

/** A marble's picture in one colour, shaded like glass, drawn once per size. */
function marbleSprite(color, diameter) {
  const canvas = document.createElement('canvas');
  const size = Math.max(4, Math.ceil(diameter));
  canvas.width = size;
  canvas.height = size;
  const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
  const r = size / 2;
  const body = g.createRadialGradient(r * 0.7, r * 0.6, r * 0.1, r, r, r);
  body.addColorStop(0, '#ffffff');
  body.addColorStop(0.25, color);
  body.addColorStop(1, shade(color, 0.45));
  g.fillStyle = body;
  g.beginPath();
  g.arc(r, r, r - 0.5, 0, Math.PI * 2);
  g.fill();
  g.fillStyle = 'rgba(255,255,255,0.7)';
  g.beginPath();
  g.ellipse(r * 0.68, r * 0.55, r * 0.28, r * 0.16, -0.6, 0, Math.PI * 2);
  g.fill();
  return canvas;
}

/** @param {string} hex @param {number} factor */
function shade(hex, factor) {
  const n = parseInt(hex.slice(1), 16);
  const c = (v) => Math.round(v * factor);
  return `rgb(${c(n >> 16)}, ${c((n >> 8) & 255)}, ${c(n & 255)})`;
}

/** A name's label, white with a dark edge, drawn once per size. */
function labelSprite(text, px, ratio) {
  const canvas = document.createElement('canvas');
  const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
  const font = `700 ${px * ratio}px ${FONT}`;
  g.font = font;
  const width = Math.ceil(g.measureText(text).width + px * ratio * 0.6);
  canvas.width = Math.max(1, width);
  canvas.height = Math.ceil(px * ratio * 1.5);
  g.font = font;
  g.textBaseline = 'middle';
  g.lineJoin = 'round';
  g.lineWidth = px * ratio * 0.22;
  g.strokeStyle = 'rgba(10, 12, 20, 0.85)';
  g.strokeText(text, px * ratio * 0.3, canvas.height / 2);
  g.fillStyle = '#ffffff';
  g.fillText(text, px * ratio * 0.3, canvas.height / 2);
  return canvas;
}

class MarbleRace extends EventTarget {
  constructor() {
    super();
    this.canvas = /** @type {HTMLCanvasElement} */ (byId('race-canvas'));
    this.context = /** @type {CanvasRenderingContext2D} */ (this.canvas.getContext('2d', { alpha: false }));
    this.courseIndex = 0;
    /** @type {string[]} one name per marble */
    this.names = [];
    /** @type {number[]} each marble's place in the list of entries, which gives its colour */
    this.entries = [];
    // Drawn when a race starts, not before: until then nothing decides who
    // stands where.
    this.seed = 0;
    this.winningRank = 0;
    /** A race that has been handed names and not run yet. */
    this.armed = false;
    /** @type {import('./simulation.js').Race | null} */
    this.race = this.buildRace();
    /** @type {'waiting' | 'racing' | 'afterglow' | 'over'} */
    this.phase = 'waiting';
    this.replaying = false;
    /** @type {null | { seed: number, names: string[], entries: number[], courseIndex: number, winningRank: number }} */
    this.lastRace = null;
    /** @type {null | import('./simulation.js').RaceResult & { names: string[], seed: number }} */
    this.result = null;
    this.afterglow = 0;
    this.cameraY = 0;
    this.frameRequest = 0;
    this.lastTime = -1;
    this.lastDrawn = -1;
    this.pending = 0;
    this.scale = 1;
    this.ratio = 1;
    /** @type {Map<string, HTMLCanvasElement>} */
    this.sprites = new Map();
    /** @type {Map<string, HTMLCanvasElement>} */
    this.labels = new Map();
    /** @type {{ x: number, y: number, vx: number, vy: number, spin: number, color: string, life: number }[]} */
    this.confetti = [];
    this.isReady = true;
    this.tick = this.tick.bind(this);
    new ResizeObserver(() => {
      this.resize();
      if (!byId('race-winner').hidden) fitWinnerName();
    }).observe(this.canvas);
    // Labels are drawn once per name; once the typeface has arrived they are
    // drawn again in it.
    document.fonts.addEventListener('loadingdone', () => {
      this.labels.clear();
      this.redraw();
    });
    document.fonts.load(`700 16px Pretendard`).catch(() => {});
    byId('btnReplay').addEventListener('click', () => this.replay());
    this.resize();
  }

  /**
   * The race of the current seed; with `listOrder` the picture before a
   * race, the marbles in the order of the names.
   * @param {boolean} [listOrder]
   */
  buildRace(listOrder = false) {
    if (this.names.length === 0) return null;
    return createRace({ course: COURSES[this.courseIndex], names: this.names, seed: this.seed, winningRank: this.winningRank, listOrder });
  }

  /**
   * New marbles for the entries, standing on the start wheel in list order;
   * where each one starts is drawn when the race starts.
   * @param {string[]} names entries in the game's name notation
   */
  setMarbles(names) {
    const marbles = marbleNames(Array.isArray(names) ? names : []);
    this.names = marbles.map((marble) => marble.name);
    this.entries = marbles.map((marble) => marble.entry);
    this.armed = this.names.length > 0;
    this.replaying = false;
    this.reset();
  }

  /** @param {number} index the finishing place, from 0, that wins */
  setWinningRank(index) {
    this.winningRank = Math.max(0, Math.floor(Number(index)) || 0);
  }

  getMaps() {
    return COURSES.map((course, index) => ({ index, title: course.title }));
  }

  /** @param {number | string} index */
  setMap(index) {
    const next = Number(index);
    if (!Number.isInteger(next) || next < 0 || next >= COURSES.length) return;
    this.courseIndex = next;
    this.replaying = false;
    this.reset();
  }

  /** Back to the marbles standing in list order, the winner display gone. */
  reset() {
    this.phase = 'waiting';
    this.race = this.buildRace(true);
    this.confetti = [];
    this.hideWinner();
    this.cameraY = this.startCamera();
    this.showSeed();
    this.redraw();
  }

  /** Starts the race that the last names armed; does nothing otherwise. */
  start() {
    if (!this.armed || this.names.length === 0 || this.phase === 'racing') return;
    const options = /** @type {any} */ (window).options;
    if (options && Number.isInteger(options.winningRank)) this.setWinningRank(options.winningRank);
    this.armed = false;
    this.replaying = false;
    // The seed, and with it who stands where on the wheel, is drawn now,
    // from the cryptographic generator: before 시작 nobody can know it.
    this.seed = drawSeed();
    this.lastRace = {
      seed: this.seed, names: this.names.slice(), entries: this.entries.slice(), courseIndex: this.courseIndex, winningRank: this.winningRank,
    };
    this.run();
  }

  /** The last race again, from its seed: the same race, frame for frame. */
  replay() {
    const last = this.lastRace;
    if (!last || this.phase === 'racing') return;
    this.names = last.names.slice();
    this.entries = last.entries.slice();
    this.seed = last.seed;
    this.courseIndex = last.courseIndex;
    this.winningRank = last.winningRank;
    this.replaying = true;
    this.run();
  }

  run() {
    this.race = this.buildRace();
    this.result = null;
    this.confetti = [];
    this.hideWinner();
    this.showSeed();
    this.phase = 'racing';
    this.cameraY = this.startCamera();
    this.lastTime = -1;
    this.pending = 0;
    this.schedule();
  }

  /**
   * Advances the race by whole fixed steps, as that many animation frames
   * would; answers the race's frame count. The game's own clock calls the
   * same steps from animation frames.
   * @param {number} count
   */
  stepFrames(count) {
    for (let i = 0; i < count && (this.phase === 'racing' || this.phase === 'afterglow'); i += 1) {
      // Stops at the step that decides the winner, so that the caller sees
      // the race as it stood then.
      if (this.advance()) break;
    }
    return this.race ? this.race.frame : 0;
  }

  /** One fixed step; answers true when it decided the winner. */
  advance() {
    const race = this.race;
    if (!race) return false;
    if (this.phase === 'afterglow') {
      race.step();
      this.afterglow -= 1;
      if (this.afterglow <= 0) this.phase = 'over';
      return false;
    }
    if (!race.step()) return false;
    this.finish();
    return true;
  }

  finish() {
    const race = /** @type {import('./simulation.js').Race} */ (this.race);
    const result = race.result();
    this.result = { ...result, names: this.names.slice(), seed: race.seed };
    this.phase = 'afterglow';
    this.afterglow = AFTERGLOW_FRAMES;
    const winner = race.marbles[result.winner];
    this.launchConfetti(race.seed);
    this.showWinner(winner.name, result.decidedBy, this.colorOf(winner.index));
    if (!this.replaying) this.dispatchEvent(new CustomEvent('goal', { detail: { winner: winner.name } }));
  }

  schedule() {
    if (!this.frameRequest) this.frameRequest = requestAnimationFrame(this.tick);
  }

  redraw() {
    this.schedule();
  }

  /** @param {number} now */
  tick(now) {
    this.frameRequest = 0;
    if (this.phase === 'racing' || this.phase === 'afterglow') {
      if (this.lastTime >= 0) this.pending += Math.min(now - this.lastTime, 100) / 1000;
      this.lastTime = now;
      let steps = 0;
      while (this.pending >= STEP_SECONDS && steps < MAX_STEPS_PER_FRAME) {
        this.pending -= STEP_SECONDS;
        this.advance();
        steps += 1;
      }
      if (steps === MAX_STEPS_PER_FRAME) this.pending = 0;
    }
    this.draw(this.lastDrawn >= 0 ? now - this.lastDrawn : 16);
    this.lastDrawn = now;
    if (this.phase === 'racing' || this.phase === 'afterglow' || this.confetti.length > 0) this.schedule();
  }

  resize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(this.canvas.clientHeight * ratio));
    if (width !== this.canvas.width || height !== this.canvas.height || ratio !== this.ratio) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.ratio = ratio;
      this.sprites.clear();
      this.labels.clear();
    }
    this.redraw();
  }

  /** A marble's colour: its entry's colour in the board's name list. @param {number} index */
  colorOf(index) {
    return drawColor(this.entries[index] || 0);
  }

  // The whole start wheel in view, with a little of the course below it.
  startCamera() {
    const course = COURSES[this.courseIndex];
    const top = this.race ? this.race.wheel.y - this.race.wheel.rings[0].radius - 1.6 : course.start.y;
    return Math.min(top, course.start.y - VIEW_HEIGHT * 0.6);
  }

  // The camera keeps the leading marble a little above the middle, so that
  // what comes next is in view, and never looks past the basin. It closes
  // in on its target at the same pace whatever the frame rate.
  updateCamera(viewHeight, elapsedMs) {
    const race = this.race;
    if (!race || this.phase === 'waiting') return;
    const course = race.course;
    let target;
    if (this.phase !== 'racing') target = course.goal.y - viewHeight * 0.55;
    else if (race.onWheel()) target = this.startCamera();
    else {
      const leader = race.leader();
      target = leader >= 0 ? race.marbles[leader].body.getPosition().y - viewHeight * 0.42 : this.cameraY;
    }
    target = Math.min(target, course.goal.y + 12.5 - viewHeight);
    this.cameraY += (target - this.cameraY) * (1 - Math.exp(-Math.min(elapsedMs, 250) / 120));
  }

  /** @param {number} [elapsedMs] time since the last drawing */
  draw(elapsedMs = 16) {
    const g = this.context;
    const { width, height } = this.canvas;
    const course = COURSES[this.courseIndex];
    const scale = Math.min(width / (course.width + 3), height / VIEW_HEIGHT);
    if (Math.abs(scale - this.scale) > 1e-6) {
      this.scale = scale;
      this.sprites.clear();
      this.labels.clear();
    }
    const viewHeight = height / scale;
    this.updateCamera(viewHeight, elapsedMs);
    const left = (width - course.width * scale) / 2;
    const top = this.cameraY;

    const sky = g.createLinearGradient(0, 0, 0, height);
    sky.addColorStop(0, '#141a2e');
    sky.addColorStop(1, '#0b0e17');
    g.fillStyle = sky;
    g.fillRect(0, 0, width, height);
    g.save();
    g.translate(left, -top * scale);
    g.scale(scale, scale);
    this.drawCourse(g, course, top, top + viewHeight);
    g.restore();
    this.drawMarbles(g, left, top, scale, viewHeight);
    this.drawConfetti(g, left, top, scale, Math.min(elapsedMs, 100) / (1000 / 60));
    this.drawStanding(g, width, height);
    if (this.names.length === 0) this.drawEmptyHint(g, width, height);
  }

  /** @param {CanvasRenderingContext2D} g @param {import('./courses.js').Course} course */
  drawCourse(g, course, from, to) {
    // The lane, a little lighter than the sky.
    g.fillStyle = 'rgba(255, 255, 255, 0.035)';
    g.fillRect(0, from, course.width, to - from);
    // The goal band, chequered, with the line marked.
    const goal = course.goal;
    const cell = 0.5;
    for (let row = 0; row < 2; row += 1) {
      for (let x = goal.x0, i = 0; x < goal.x1 - 1e-9; x += cell, i += 1) {
        g.fillStyle = (i + row) % 2 === 0 ? '#f8f9fa' : '#212529';
        g.fillRect(x, goal.y - 1 + row * cell, cell, cell);
      }
    }
    g.strokeStyle = '#ffd43b';
    g.lineWidth = 0.12;
    g.beginPath();
    g.moveTo(goal.x0, goal.y);
    g.lineTo(goal.x1, goal.y);
    g.stroke();
    g.fillStyle = 'rgba(255, 212, 59, 0.12)';
    g.fillRect(1, goal.y, course.width - 2, 12);
    g.font = `800 1.1px ${FONT}`;
    g.textAlign = 'center';
    g.fillStyle = '#ffd43b';
    g.fillText('결승', (goal.x0 + goal.x1) / 2, goal.y + 2.4);
    g.textAlign = 'start';

    g.lineCap = 'round';
    g.lineJoin = 'round';
    g.beginPath();
    g.moveTo(0, from - 1);
    g.lineTo(0, to + 1);
    g.moveTo(course.width, from - 1);
    g.lineTo(course.width, to + 1);
    for (const line of course.walls) {
      if (!line.some(([, y]) => y > from - 2 && y < to + 2) && !(line[0][1] < from && line[line.length - 1][1] > to)) continue;
      g.moveTo(line[0][0], line[0][1]);
      for (let i = 1; i < line.length; i += 1) g.lineTo(line[i][0], line[i][1]);
    }
    // A glow from a wide faint stroke under the line: a blurred shadow costs
    // far too much in a web view that draws without the graphics card.
    g.strokeStyle = course.accent;
    g.globalAlpha = 0.18;
    g.lineWidth = 0.9;
    g.stroke();
    g.globalAlpha = 1;
    g.lineWidth = 0.3;
    g.stroke();

    g.fillStyle = '#dee2e6';
    g.beginPath();
    for (const peg of course.pegs) {
      if (peg.y < from - 1 || peg.y > to + 1) continue;
      g.moveTo(peg.x + peg.r, peg.y);
      g.arc(peg.x, peg.y, peg.r, 0, Math.PI * 2);
    }
    g.fill();
    for (const bumper of course.bumpers) {
      if (bumper.y < from - 2 || bumper.y > to + 2) continue;
      g.fillStyle = '#f783ac';
      g.beginPath();
      g.arc(bumper.x, bumper.y, bumper.r, 0, Math.PI * 2);
      g.fill();
      g.fillStyle = '#fcc2d7';
      g.beginPath();
      g.arc(bumper.x, bumper.y, bumper.r * 0.55, 0, Math.PI * 2);
      g.fill();
    }
    const spinners = this.race ? this.race.spinners : null;
    course.spinners.forEach((spinner, i) => {
      if (spinner.y < from - 5 || spinner.y > to + 5) return;
      const angle = spinners ? spinners[i].getAngle() : 0;
      g.save();
      g.translate(spinner.x, spinner.y);
      g.rotate(angle);
      g.fillStyle = '#ffd43b';
      g.fillRect(-spinner.length / 2, -0.18, spinner.length, 0.36);
      g.restore();
      g.fillStyle = '#495057';
      g.beginPath();
      g.arc(spinner.x, spinner.y, 0.3, 0, Math.PI * 2);
      g.fill();
    });
    if (this.race) this.drawStartWheel(g, this.race, course.accent);
  }

  /**
   * The start wheel: its rims, a spoke to every marble and the hub; it
   * fades away in the moment after it has let the marbles go.
   * @param {CanvasRenderingContext2D} g @param {import('./simulation.js').Race} race @param {string} accent
   */
  drawStartWheel(g, race, accent) {
    const wheel = race.wheel;
    const fade = race.onWheel() ? 1 : 1 - (race.frame - wheel.releaseFrame) / WHEEL_FADE_FRAMES;
    if (fade <= 0) return;
    const angle = wheelAngle(wheel, race.frame);
    g.save();
    g.globalAlpha = fade;
    g.strokeStyle = accent;
    g.lineWidth = 0.08;
    g.beginPath();
    for (const at of slotPositions(wheel, angle)) {
      g.moveTo(wheel.x, wheel.y);
      g.lineTo(at.x, at.y);
    }
    g.stroke();
    g.lineWidth = 0.16;
    g.beginPath();
    for (const ring of wheel.rings) {
      g.moveTo(wheel.x + ring.radius, wheel.y);
      g.arc(wheel.x, wheel.y, ring.radius, 0, Math.PI * 2);
    }
    g.stroke();
    g.fillStyle = accent;
    g.beginPath();
    g.arc(wheel.x, wheel.y, 0.45, 0, Math.PI * 2);
    g.fill();
    g.restore();
  }

  /** @param {CanvasRenderingContext2D} g */
  drawMarbles(g, left, top, scale, viewHeight) {
    const race = this.race;
    if (!race) return;
    const diameter = MARBLE_RADIUS * 2 * scale;
    const labelPx = Math.max(11, Math.min(22, scale * 0.55)) / this.ratio;
    const onWheel = race.onWheel();
    // Nobody leads while the wheel holds them all.
    const leader = onWheel ? -1 : this.phase === 'racing' ? race.leader() : race.winner;
    const hubX = left + race.wheel.x * scale;
    const hubY = (race.wheel.y - top) * scale;
    for (const marble of race.marbles) {
      const at = marble.body.getPosition();
      if (at.y < top - 2 || at.y > top + viewHeight + 2) continue;
      const x = left + at.x * scale;
      const y = (at.y - top) * scale;
      const color = this.colorOf(marble.index);
      const spriteKey = color;
      let sprite = this.sprites.get(spriteKey);
      if (!sprite) {
        sprite = marbleSprite(color, diameter);
        this.sprites.set(spriteKey, sprite);
      }
      if (marble.index === leader) {
        g.fillStyle = 'rgba(255, 212, 59, 0.35)';
        g.beginPath();
        g.arc(x, y, diameter * 0.85, 0, Math.PI * 2);
        g.fill();
      }
      g.drawImage(sprite, x - diameter / 2, y - diameter / 2, diameter, diameter);
      let label = this.labels.get(marble.name);
      if (!label) {
        label = labelSprite(marble.name, labelPx, this.ratio);
        this.labels.set(marble.name, label);
      }
      if (onWheel) {
        // Round the wheel each name stands outside its marble, away from
        // the hub, where it does not cover its neighbours' names.
        const dx = x - hubX;
        const dy = y - hubY;
        const length = Math.hypot(dx, dy) || 1;
        const ux = dx / length;
        const uy = dy / length;
        const away = diameter * 0.6 + (Math.abs(ux) * label.width + Math.abs(uy) * label.height) / 2;
        g.drawImage(label, x + ux * away - label.width / 2, y + uy * away - label.height / 2);
      } else {
        g.drawImage(label, x - label.width / 2, y - diameter * 0.55 - label.height);
      }
    }
  }

  /** The first places so far, in the top right corner. */
  drawStanding(g, width, height) {
    const race = this.race;
    if (!race || this.phase === 'waiting' || race.onWheel()) return;
    const px = Math.max(12, Math.min(20, height / 40));
    const rows = [];
    for (const index of race.finished.slice(0, 5)) rows.push(race.marbles[index]);
    if (rows.length < 5 && this.phase === 'racing') {
      const running = race.marbles.filter((m) => m.place < 0);
      running.sort((a, b) => b.body.getPosition().y - a.body.getPosition().y);
      rows.push(...running.slice(0, 5 - rows.length));
    }
    g.font = `700 ${px}px ${FONT}`;
    g.textBaseline = 'middle';
    const boxWidth = px * 11;
    const x = width - boxWidth - px;
    g.fillStyle = 'rgba(10, 12, 20, 0.6)';
    g.fillRect(x, px, boxWidth, px * 1.6 * rows.length + px * 0.6);
    rows.forEach((marble, i) => {
      const y = px * 1.3 + px * 1.6 * i + px * 0.8;
      g.fillStyle = this.colorOf(marble.index);
      g.beginPath();
      g.arc(x + px * 2.2, y, px * 0.45, 0, Math.PI * 2);
      g.fill();
      g.fillStyle = i === 0 ? '#ffd43b' : '#e9ecef';
      g.fillText(`${i + 1}`, x + px * 0.6, y);
      const name = marble.name.length > 9 ? marble.name.slice(0, 8) + '…' : marble.name;
      g.fillText(name, x + px * 3, y);
    });
  }

  drawEmptyHint(g, width, height) {
    const px = Math.max(16, Math.min(30, width / 30));
    g.font = `700 ${px}px ${FONT}`;
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.fillStyle = 'rgba(10, 12, 20, 0.7)';
    g.fillRect(width / 2 - px * 12, height / 2 - px * 1.5, px * 24, px * 3);
    g.fillStyle = '#e9ecef';
    g.fillText('이름을 넣으면 구슬이 준비됩니다', width / 2, height / 2);
    g.textAlign = 'start';
  }

  /** @param {number} seed */
  launchConfetti(seed) {
    const race = this.race;
    if (!race) return;
    const random = seededRandom(seed ^ 0xc0ffee);
    const goal = race.course.goal;
    for (let i = 0; i < 140; i += 1) {
      this.confetti.push({
        x: (goal.x0 + goal.x1) / 2 + (random.nextFloat() - 0.5) * 4,
        y: goal.y - 1,
        vx: (random.nextFloat() - 0.5) * 24,
        vy: -8 - random.nextFloat() * 16,
        spin: random.nextFloat() * Math.PI,
        color: DRAW_COLORS[random.nextInt(DRAW_COLORS.length)],
        life: 120 + random.nextInt(80),
      });
    }
  }

  /** @param {CanvasRenderingContext2D} g @param {number} frames sixtieths of a second since the last drawing */
  drawConfetti(g, left, top, scale, frames) {
    if (this.confetti.length === 0) return;
    for (const piece of this.confetti) {
      piece.vy += 0.35 * frames;
      piece.vx *= Math.pow(0.985, frames);
      piece.x += (piece.vx / 60) * frames;
      piece.y += (piece.vy / 60) * frames;
      piece.spin += 0.2 * frames;
      piece.life -= frames;
      g.fillStyle = piece.color;
      g.save();
      g.translate(left + piece.x * scale, (piece.y - top) * scale);
      g.rotate(piece.spin);
      g.fillRect(-scale * 0.25, -scale * 0.12, scale * 0.5, scale * 0.24 * Math.abs(Math.cos(piece.spin)));
      g.restore();
    }
    this.confetti = this.confetti.filter((piece) => piece.life > 0);
  }

  // The seed means something only to someone who replays a race: it is
  // shown in the replay alone.
  showSeed() {
    const label = byId('race-seed');
    label.hidden = !this.replaying;
    label.textContent = this.replaying ? `↺ 다시 보기 · 시드 ${this.seed}` : '';
  }

  /** @param {string} name @param {'goal' | 'time'} decidedBy @param {string} color */
  showWinner(name, decidedBy, color) {
    const box = byId('race-winner');
    byId('winner-name').textContent = name;
    byId('winner-name').style.setProperty('--marble', color);
    byId('winner-note').textContent = decidedBy === 'time'
      ? '시간이 다 되어 결승선에 가장 가까운 구슬이 이겼어요'
      : this.replaying ? '다시 보기' : `${this.race ? this.race.marbles.length : 0}개 구슬 중 가장 먼저 들어왔어요`;
    box.hidden = false;
    box.classList.add('is-visible');
    fitWinnerName();
  }

  hideWinner() {
    const box = byId('race-winner');
    box.classList.remove('is-visible');
    box.hidden = true;
  }
}

// The winner's name as big as the screen allows, on one line while it fits
// and wrapped only when it is too long for that, but always in full.
function fitWinnerName() {
  const name = byId('winner-name');
  let size = Math.min(window.innerHeight * 0.26, window.innerWidth * 0.16);
  name.style.whiteSpace = 'nowrap';
  name.style.fontSize = `${size}px`;
  while (size > 28 && name.scrollWidth > name.clientWidth) {
    size *= 0.93;
    name.style.fontSize = `${size}px`;
  }
  if (name.scrollWidth > name.clientWidth) name.style.whiteSpace = 'normal';
}

/** @type {any} */
const page = window;
if (!page.options) page.options = { winningRank: 0 };
if (page.planck) page.roulette = new MarbleRace();
else {
  console.error('구슬 룰렛 실패: 물리 엔진(planck.min.js)을 불러오지 못했습니다');
  byId('race-seed').textContent = '게임을 불러오지 못했습니다';
  byId('race-seed').hidden = false;
}
