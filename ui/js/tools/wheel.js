// The prize wheel of the draw: equal slices on a canvas that the teacher
// throws by hand or that turns to a chosen slice along an easing curve, with
// a report at every slice that passes the pointer and one when it stops.
//
// Angles are degrees, 0 at 12 o'clock, growing clockwise; the rotation is
// unbounded. The arithmetic is kept in plain functions so that it can be
// checked without a page.
// @ts-check

/**
 * @typedef {object} WheelItem
 * @property {string} label
 * @property {string} backgroundColor
 * @property {string} [labelColor]
 * @property {number} [weight]
 */

/**
 * @typedef {object} WheelSettings
 * @property {WheelItem[]} items
 * @property {number} [itemLabelRadius]
 * @property {number} [itemLabelRadiusMax]
 * @property {number} [itemLabelRotation]
 * @property {boolean} [itemLabelTurnWhenCrowded]  labels along the circle turn to run along the radius when that lets them be larger
 * @property {string} [itemLabelAlign]
 * @property {string} [itemLabelFont]
 * @property {number} [itemLabelFontSizeMax]
 * @property {string[]} [itemLabelColors]
 * @property {number} [lineWidth]
 * @property {string} [lineColor]
 * @property {number} [radius]
 * @property {number} [borderWidth]
 * @property {string} [borderColor]
 * @property {boolean} [isInteractive]
 * @property {number} [rotationSpeedMax]
 * @property {number} [rotationResistance]
 * @property {number} [pointerAngle]
 * @property {number} [rotation]
 * @property {() => number} [random]  uniform in [0, 1); where a landing point inside a slice comes from
 * @property {(e: { type: string, currentIndex: number }) => void} [onCurrentIndexChange]
 * @property {(e: { type: string, currentIndex: number, rotation: number }) => void} [onRest]
 * @property {(e: { type: string, thrown: boolean }) => void} [onRelease]  the hand let go; `thrown` when a free spin followed
 * @property {(e: { type: string }) => void} [onGrab]  the hand took hold of the wheel (it is being dragged from now on)
 */

/** @typedef {{ angle: number, x: number, y: number, t: number }} DragEvent */
/** @typedef {{ start: number, end: number }} Span */

// The movement of the hand in this last stretch before release sets the speed.
export const THROW_WINDOW_MS = 250;

const DEFAULTS = {
  itemLabelRadius: 0.85,
  itemLabelRadiusMax: 0.2,
  itemLabelRotation: 0,
  itemLabelTurnWhenCrowded: false,
  itemLabelAlign: 'right',
  itemLabelFont: 'sans-serif',
  itemLabelFontSizeMax: 500,
  itemLabelColors: ['#000'],
  lineWidth: 1,
  lineColor: '#000',
  radius: 0.95,
  borderWidth: 0,
  borderColor: '#000',
  isInteractive: true,
  rotationSpeedMax: 500,
  rotationResistance: -35,
  pointerAngle: 0,
  rotation: 0,
};

// Lengths in the settings are given for a wheel 500 pixels across.
const BASE_SIZE = 500;

/** @param {number} value */
const round14 = (value) => Math.round(value * 1e14) / 1e14;

/** @param {number} value @param {number} [m] */
export function mod(value, m = 360) {
  return ((value % m) + m) % m;
}

/**
 * The span of every slice at a rotation: slice 0 starts at the rotation and
 * the last one closes the circle exactly.
 * @param {number[]} weights
 * @param {number} rotation
 * @returns {Span[]}
 */
export function sliceAngles(weights, rotation) {
  const total = weights.reduce((sum, w) => sum + w, 0);
  /** @type {Span[]} */
  const spans = [];
  let start = rotation;
  weights.forEach((weight, i) => {
    const end = i === weights.length - 1 && weights.length > 1 ? rotation + 360 : start + (total > 0 ? (weight * 360) / total : 0);
    spans.push({ start, end });
    start = end;
  });
  return spans;
}

/**
 * Which slice the pointer points into; −1 without slices.
 * @param {Span[]} spans
 * @param {number} pointerAngle
 */
export function indexAtPointer(spans, pointerAngle) {
  if (spans.length === 0) return -1;
  if (spans.length === 1) return 0;
  const p = mod(pointerAngle);
  for (let i = 0; i < spans.length; i += 1) {
    const s = mod(spans[i].start);
    const e = mod(spans[i].end);
    if (s < e ? p >= s && p < e : p >= s || p < e) return i;
  }
  return -1;
}

/**
 * Where a clockwise programmed spin ends: the landing angle (taken with the
 * wheel at rotation 0) under the pointer after `turns` extra full turns.
 * @param {number} rotation  where the wheel stands now
 * @param {number} targetAngle
 * @param {number} pointerAngle
 * @param {number} turns
 */
export function spinEndRotation(rotation, targetAngle, pointerAngle, turns) {
  const delta = mod(pointerAngle - targetAngle - rotation);
  return rotation + delta + turns * 360;
}

/**
 * The speed of a throw in degrees per second: the angle the hand moved in its
 * last 250 ms, per second. `events` is newest first.
 * @param {DragEvent[]} events
 * @param {number} now  the time of release
 */
export function throwSpeed(events, now) {
  let sum = 0;
  for (const event of events) {
    if (now - event.t > THROW_WINDOW_MS) break;
    sum += event.angle;
  }
  return sum * (1000 / THROW_WINDOW_MS);
}

/** @param {number} speed @param {number} max */
export function limitSpeed(speed, max) {
  return Math.max(-max, Math.min(max, speed));
}

/**
 * One frame of a free spin. Answers the new rotation and speed, and whether
 * the spin has come to rest.
 * @param {{ rotation: number, speed: number, direction: number }} spin
 * @param {number} dt  milliseconds since the previous frame
 * @param {number} resistance  degrees per second per second (negative)
 */
export function freeSpinStep(spin, dt, resistance) {
  if (dt <= 0) return { rotation: spin.rotation, speed: spin.speed, rested: false };
  const rotation = spin.rotation + ((dt / 1000) * spin.speed) % 360;
  let speed = spin.speed + resistance * (dt / 1000) * spin.direction;
  const passed = spin.direction > 0 ? speed < 0 : speed >= 0;
  const rested = passed || speed === 0;
  if (rested) speed = 0;
  return { rotation, speed, rested };
}

/**
 * Where a programmed spin lands, with the wheel at rotation 0: the middle of
 * the slice, or the point a uniform `r` in [0, 1) picks inside it. The point
 * is kept a hair inside the slice: the arithmetic of a rotation of some
 * thousands of degrees must not put a landing on a boundary into the
 * neighbour.
 * @param {Span} span
 * @param {number} r
 * @param {boolean} toCentre
 */
export function landingAngle(span, r, toCentre) {
  const width = span.end - span.start;
  if (toCentre) return span.start + width / 2;
  const inset = width * 1e-9;
  return round14(span.start + inset + r * (width - 2 * inset));
}

/**
 * Whether a label must be turned over (half a turn) so that it does not
 * stand on its head. `middle` is the slice's middle angle on the screen;
 * `labelRotation` the label's turn against its slice (0 along the radius,
 * 90 along the circle). A label that would be turned more than a quarter
 * turn either way from ordinary writing is turned over: it then lies on the
 * same line and reads the other way along it. Labels along the radius so
 * read outwards on the right half of the wheel and from the rim inwards on
 * the left; labels along the circle keep their tops up on the lower half.
 * @param {number} middle
 * @param {number} labelRotation
 */
export function labelTurnedOver(middle, labelRotation) {
  const turn = mod(middle - 90 + labelRotation);
  return turn > 90 && turn <= 270;
}

/**
 * Where a free spin will come to rest, taken as if the wheel slowed down
 * evenly (the frames make it stop a few degrees further).
 * @param {number} rotation
 * @param {number} speed  degrees per second, signed
 * @param {number} resistance  degrees per second per second (negative)
 */
export function freeSpinRestRotation(rotation, speed, resistance) {
  if (resistance >= 0) return rotation;
  return rotation + (speed * Math.abs(speed)) / (2 * -resistance);
}

/** @param {number} p  elapsed fraction */
const easeSine = (p) => Math.sin((p * Math.PI) / 2);

/** Pointer angle around a centre: 0 straight above, clockwise, 0 to 360. */
export function angleAround(cx, cy, x, y) {
  return mod((Math.atan2(x - cx, cy - y) * 180) / Math.PI);
}

/** @param {number} a  any angle difference, into (−180, 180] */
export function shortestTurn(a) {
  const m = mod(a);
  return m > 180 ? m - 360 : m;
}

const toRad = (deg) => (deg * Math.PI) / 180;

/**
 * @param {string} align  "left", "center" or "right"
 * @param {boolean} turnedOver
 * @returns {CanvasTextAlign}
 */
function textAlignOf(align, turnedOver) {
  if (align === 'center') return 'center';
  const left = align === 'left';
  return left !== turnedOver ? 'left' : 'right';
}

export class Wheel {
  /**
   * @param {Element} container
   * @param {WheelSettings} settings
   */
  constructor(container, settings) {
    if (!(container instanceof Element)) throw new Error('바퀴를 그릴 요소가 없습니다.');
    if (!settings || typeof settings !== 'object') throw new Error('바퀴 설정이 없습니다.');
    this.container = container;
    this.settings = { ...DEFAULTS, ...settings };
    this.items = Array.isArray(settings.items) ? settings.items.slice() : [];
    this.rotation = this.settings.rotation;
    // The rotation that the labels are turned upright for: where the wheel
    // stands, or where a running spin will stop, so that no label turns over
    // as the wheel comes to rest.
    this.uprightAt = this.rotation;
    this.itemsVersion = 0;
    /** @type {{ key: string, layout: { size: number, rotation: number } } | null} */
    this.layoutCache = null;
    this.currentIndex = -1;
    this.building = true;
    /** @type {{ speed: number, direction: number, lastT: number } | null} */
    this.free = null;
    /** @type {{ from: number, to: number, start: number, end: number, easing: (p: number) => number } | null} */
    this.programmed = null;
    /** @type {DragEvent[]} */
    this.dragEvents = [];
    this.dragging = false;
    this.frameRequest = 0;
    this.destroyed = false;
    /** @type {HTMLCanvasElement | null} */
    this.face = null;
    this.faceKey = '';
    // Labels are measured in the board's typeface: once it has loaded, the
    // wheel is drawn again.
    this.fontsReady = 0;
    if (document.fonts && document.fonts.ready) {
      document.fonts.ready.then(() => {
        this.fontsReady += 1;
        this.requestFrame();
      }, () => {});
    }

    const canvas = document.createElement('canvas');
    canvas.className = 'wheel-canvas';
    canvas.style.display = 'block';
    container.appendChild(canvas);
    this.canvas = canvas;
    this.context = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    this.pixelRatio = window.devicePixelRatio || 1;

    this.onPointerDown = this.onPointerDown.bind(this);
    this.onPointerMove = this.onPointerMove.bind(this);
    this.onPointerUp = this.onPointerUp.bind(this);
    canvas.addEventListener('pointerdown', this.onPointerDown);
    canvas.addEventListener('pointermove', this.onPointerMove);
    canvas.addEventListener('pointerup', this.onPointerUp);
    canvas.addEventListener('pointercancel', this.onPointerUp);
    canvas.addEventListener('lostpointercapture', this.onPointerUp);
    canvas.addEventListener('pointerleave', this.onPointerUp);
    this.updateCursor();

    this.resizeObserver = typeof ResizeObserver === 'function' ? new ResizeObserver(() => this.resize()) : null;
    if (this.resizeObserver) this.resizeObserver.observe(container);
    this.watchPixelRatio();
    this.resize();
    this.refreshCurrentIndex();
    this.requestFrame();
  }

  // ---- geometry --------------------------------------------------------

  resize() {
    if (this.destroyed) return;
    const box = this.container.getBoundingClientRect();
    const style = getComputedStyle(this.container);
    const width = Math.max(0, box.width - parseFloat(style.paddingLeft || '0') - parseFloat(style.paddingRight || '0')
      - parseFloat(style.borderLeftWidth || '0') - parseFloat(style.borderRightWidth || '0'));
    const height = Math.max(0, box.height - parseFloat(style.paddingTop || '0') - parseFloat(style.paddingBottom || '0')
      - parseFloat(style.borderTopWidth || '0') - parseFloat(style.borderBottomWidth || '0'));
    const ratio = window.devicePixelRatio || 1;
    this.pixelRatio = ratio;
    this.canvas.style.width = width + 'px';
    this.canvas.style.height = height + 'px';
    const pw = Math.round(width * ratio);
    const ph = Math.round(height * ratio);
    if (this.canvas.width !== pw) this.canvas.width = pw;
    if (this.canvas.height !== ph) this.canvas.height = ph;
    this.requestFrame();
  }

  // A change of the screen's pixel ratio (another monitor, zoom) does not
  // resize the container, so it is watched on its own.
  watchPixelRatio() {
    if (typeof matchMedia !== 'function' || this.destroyed) return;
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const onChange = () => {
      query.removeEventListener('change', onChange);
      this.resize();
      this.watchPixelRatio();
    };
    query.addEventListener('change', onChange);
    this.unwatchPixelRatio = () => query.removeEventListener('change', onChange);
  }

  get size() {
    return Math.min(this.canvas.width, this.canvas.height);
  }

  get centre() {
    return { x: this.canvas.width / 2, y: this.canvas.height / 2 };
  }

  get wheelRadius() {
    return (this.size / 2) * this.settings.radius;
  }

  /** A length given for a wheel 500 pixels across, at this wheel's size. */
  getScaledNumber(n) {
    return (n * this.size) / BASE_SIZE;
  }

  get borderPixels() {
    return this.getScaledNumber(this.settings.borderWidth);
  }

  /** The spans of the slices at the current rotation. */
  getItemAngles(rotation = this.rotation) {
    return sliceAngles(this.items.map((item) => (typeof item.weight === 'number' ? item.weight : 1)), rotation);
  }

  // ---- spins -----------------------------------------------------------

  /**
   * Turns the wheel to a slice along an easing curve over `duration` ms.
   * @param {number} index
   * @param {number} duration
   * @param {boolean} toCentre  land on the middle of the slice, not at a random point in it
   * @param {number} turns  extra full turns
   * @param {number} direction  +1 clockwise (the only direction the draw uses)
   * @param {(p: number) => number} [easing]
   */
  spinToItem(index, duration, toCentre, turns, direction = 1, easing = easeSine) {
    this.stop();
    this.dragEvents = [];
    const span = this.getItemAngles(0)[index];
    if (!span) return;
    const r = this.settings.random ? this.settings.random() : Math.random();
    const target = landingAngle(span, r, toCentre);
    let to;
    if (direction >= 0) {
      to = spinEndRotation(this.rotation, target, this.settings.pointerAngle, turns);
    } else {
      const delta = mod(target + this.rotation - this.settings.pointerAngle);
      to = this.rotation - delta - turns * 360;
    }
    const now = performance.now();
    this.programmed = { from: this.rotation, to, start: now, end: now + duration, easing };
    this.uprightAt = to;
    this.requestFrame();
  }

  /**
   * Starts a free spin; `method` names its cause ("interact" for a throw).
   * @param {number} speed  degrees per second, signed
   * @param {string} [method]
   */
  beginSpin(speed, method) {
    this.stop();
    const limited = limitSpeed(speed, this.settings.rotationSpeedMax);
    this.free = { speed: limited, direction: limited >= 0 ? 1 : -1, lastT: performance.now() };
    this.uprightAt = freeSpinRestRotation(this.rotation, limited, this.settings.rotationResistance);
    this.requestFrame();
  }

  /** Ends any spin at once, without a rest report; the wheel stays where it is. */
  stop() {
    this.free = null;
    this.programmed = null;
    // Its labels stand upright where it stopped, not where the spin was going.
    if (this.uprightAt !== this.rotation) {
      this.uprightAt = this.rotation;
      this.requestFrame();
    }
  }

  /**
   * Puts other slices on the wheel where it stands, also while it turns or
   * is held: the spin carries on over the new slices.
   * @param {WheelItem[]} items
   */
  setItems(items) {
    this.items = items.slice();
    this.itemsVersion += 1;
    // The slice under the pointer changed without a turn: no tick for it.
    this.refreshCurrentIndex(false);
    this.requestFrame();
  }

  get isSpinning() {
    return this.free !== null || this.programmed !== null;
  }

  // ---- the hand --------------------------------------------------------

  /** @param {PointerEvent} e */
  canvasPoint(e) {
    const box = this.canvas.getBoundingClientRect();
    const sx = box.width > 0 ? this.canvas.width / box.width : 1;
    const sy = box.height > 0 ? this.canvas.height / box.height : 1;
    return { x: (e.clientX - box.left) * sx, y: (e.clientY - box.top) * sy };
  }

  /** @param {PointerEvent} e */
  onPointerDown(e) {
    if (!this.settings.isInteractive || this.dragging) return;
    const { x, y } = this.canvasPoint(e);
    const c = this.centre;
    if (Math.hypot(x - c.x, y - c.y) > this.wheelRadius) return;
    e.preventDefault();
    try {
      this.canvas.setPointerCapture(e.pointerId);
    } catch {
      // A pointer that is already gone cannot be captured; the drag still works.
    }
    this.stop();
    this.dragging = true;
    this.dragEvents = [{ angle: 0, x, y, t: performance.now() }];
    this.uprightAt = this.rotation;
    this.updateCursor();
    if (this.settings.onGrab) this.settings.onGrab({ type: 'grab' });
  }

  /** @param {PointerEvent} e */
  onPointerMove(e) {
    if (!this.dragging) return;
    const { x, y } = this.canvasPoint(e);
    const c = this.centre;
    const newest = this.dragEvents[0];
    const before = angleAround(c.x, c.y, newest.x, newest.y);
    const now = angleAround(c.x, c.y, x, y);
    const angle = shortestTurn(now - before);
    this.dragEvents.unshift({ angle, x, y, t: performance.now() });
    // The record only needs the throw window; a long drag must not grow it.
    if (this.dragEvents.length > 200) this.dragEvents.length = 200;
    this.rotation += angle;
    this.uprightAt = this.rotation;
    this.refreshCurrentIndex();
    this.requestFrame();
  }

  onPointerUp() {
    if (!this.dragging) return;
    this.dragging = false;
    this.updateCursor();
    const speed = throwSpeed(this.dragEvents, performance.now());
    this.dragEvents = [];
    if (speed !== 0) this.beginSpin(speed, 'interact');
    else this.requestFrame();
    if (this.settings.onRelease) this.settings.onRelease({ type: 'release', thrown: speed !== 0 });
  }

  updateCursor() {
    this.canvas.style.cursor = this.settings.isInteractive ? (this.dragging ? 'grabbing' : 'grab') : '';
  }

  // ---- frames ----------------------------------------------------------

  requestFrame() {
    if (this.frameRequest || this.destroyed) return;
    this.frameRequest = requestAnimationFrame(() => {
      this.frameRequest = 0;
      this.frame();
    });
  }

  refreshCurrentIndex(report = true) {
    const index = indexAtPointer(this.getItemAngles(), this.settings.pointerAngle);
    if (index === this.currentIndex) return;
    this.currentIndex = index;
    if (report && !this.building && this.settings.onCurrentIndexChange) {
      this.settings.onCurrentIndexChange({ type: 'currentIndexChange', currentIndex: index });
    }
  }

  // Advances a running spin to now: rotation, then the slice report, then
  // the rest report when the spin ends here.
  advance() {
    const now = performance.now();
    let rested = false;
    if (this.programmed) {
      const spin = this.programmed;
      if (now >= spin.end) {
        this.rotation = spin.to;
        this.programmed = null;
        rested = true;
      } else {
        const p = Math.max(0, (now - spin.start) / (spin.end - spin.start));
        this.rotation = spin.from + (spin.to - spin.from) * spin.easing(p);
      }
    } else if (this.free) {
      const spin = this.free;
      const step = freeSpinStep({ rotation: this.rotation, ...spin }, now - spin.lastT, this.settings.rotationResistance);
      this.rotation = step.rotation;
      spin.speed = step.speed;
      if (now > spin.lastT) spin.lastT = now;
      if (step.rested) {
        this.free = null;
        rested = true;
      }
    }
    this.refreshCurrentIndex();
    if (rested && this.settings.onRest) {
      this.settings.onRest({ type: 'rest', currentIndex: this.currentIndex, rotation: this.rotation });
    }
  }

  frame() {
    if (this.destroyed) return;
    this.advance();
    this.draw();
    this.building = false;
    if (this.isSpinning) this.requestFrame();
  }

  draw() {
    const ctx = this.context;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    if (this.size <= 0) return;
    const c = this.centre;
    ctx.save();
    ctx.translate(c.x, c.y);
    if (this.isSpinning || this.dragging) {
      // Turning: the slices come from a picture drawn once per size.
      const face = this.renderFace();
      ctx.rotate(toRad(this.rotation));
      ctx.drawImage(face, -face.width / 2, -face.height / 2);
    } else {
      // At rest the labels are drawn in place, as sharp as text gets.
      this.paintSlices(ctx, this.rotation, this.uprightAt);
    }
    ctx.restore();
    this.drawBorder(ctx);
  }

  // The slices, separators and labels only turn with the wheel: while it
  // turns they come from a picture at rotation 0 that each frame turns. The
  // picture is drawn again when a label turns over (while the hand drags
  // the wheel); a spin keeps the labels as they will be when it stops.
  renderFace() {
    const side = Math.ceil(2 * this.wheelRadius) + 2;
    const { rotation: labelRotation } = this.labelLayout(this.context);
    const turnedOver = this.labelsTurnedOver(this.uprightAt, labelRotation).map(Number).join('');
    const key = [side, this.size, this.fontsReady, this.itemsVersion, turnedOver].join(':');
    if (this.face && this.faceKey === key) return this.face;
    const face = this.face || document.createElement('canvas');
    face.width = side;
    face.height = side;
    this.face = face;
    this.faceKey = key;
    const ctx = /** @type {CanvasRenderingContext2D} */ (face.getContext('2d'));
    ctx.clearRect(0, 0, side, side);
    ctx.translate(side / 2, side / 2);
    this.paintSlices(ctx, 0, this.uprightAt);
    return face;
  }

  /**
   * For each label, whether it is turned over (half a turn) to stand upright
   * with the wheel at `uprightAt`.
   * @param {number} uprightAt
   * @param {number} labelRotation  the labels' turn against their slices
   * @returns {boolean[]}
   */
  labelsTurnedOver(uprightAt, labelRotation) {
    return this.getItemAngles(uprightAt).map((span) => labelTurnedOver((span.start + span.end) / 2, labelRotation));
  }

  /**
   * Wedges, separators and labels around the context's origin.
   * @param {CanvasRenderingContext2D} ctx
   * @param {number} rotation
   * @param {number} uprightAt  the rotation the labels are turned upright for
   */
  paintSlices(ctx, rotation, uprightAt) {
    const s = this.settings;
    const R = this.wheelRadius;
    const rim = this.borderPixels;
    const spans = this.getItemAngles(rotation);
    const wedgeRadius = R - rim / 2;
    const wedge = (span) => {
      ctx.beginPath();
      ctx.moveTo(0, 0);
      if (spans.length === 1) ctx.arc(0, 0, wedgeRadius, 0, Math.PI * 2);
      else ctx.arc(0, 0, wedgeRadius, toRad(span.start - 90), toRad(span.end - 90));
      ctx.closePath();
    };
    spans.forEach((span, i) => {
      wedge(span);
      ctx.fillStyle = this.items[i].backgroundColor;
      ctx.fill();
    });
    if (spans.length > 1) {
      ctx.strokeStyle = s.lineColor;
      ctx.lineWidth = this.getScaledNumber(s.lineWidth);
      ctx.beginPath();
      for (const span of spans) {
        const a = toRad(span.start - 90);
        ctx.moveTo(0, 0);
        ctx.lineTo(Math.cos(a) * (R - rim), Math.sin(a) * (R - rim));
      }
      ctx.stroke();
    }
    const { size: fontSize, rotation: labelRotation } = this.labelLayout(ctx);
    const turnedOver = this.labelsTurnedOver(uprightAt, labelRotation);
    ctx.font = `${fontSize}px ${s.itemLabelFont}`;
    ctx.textBaseline = 'middle';
    spans.forEach((span, i) => {
      const label = String(this.items[i].label || '');
      if (!label.trim()) return;
      const middle = (span.start + span.end) / 2;
      ctx.save();
      wedge(span);
      ctx.clip();
      const a = toRad(middle - 90);
      const d = R * s.itemLabelRadius;
      ctx.translate(Math.cos(a) * d, Math.sin(a) * d);
      // A label turned over keeps to the same room when it is aligned to its
      // other end.
      ctx.textAlign = textAlignOf(s.itemLabelAlign, turnedOver[i]);
      ctx.rotate(toRad(middle - 90 + labelRotation + (turnedOver[i] ? 180 : 0)));
      ctx.fillStyle = this.items[i].labelColor || s.itemLabelColors[i % s.itemLabelColors.length];
      ctx.fillText(label, 0, 0);
      ctx.restore();
    });
  }

  // Measured once per size, typeface and set of slices: a frame only asks.
  labelLayout(ctx) {
    const key = [this.size, this.fontsReady, this.itemsVersion].join(':');
    if (!this.layoutCache || this.layoutCache.key !== key) this.layoutCache = { key, layout: this.measureLabelLayout(ctx) };
    return this.layoutCache.layout;
  }

  // One size for every label: the largest at which the widest label still
  // fits its room, and never above the configured maximum.
  //
  // Labels along the circle (rotation ±90) have the slice's width at their
  // radius as their room: with many slices or long names that is too
  // narrow. When asked, such labels then run along the radius instead,
  // where their height has to fit the slice where it is narrowest under the
  // label; whichever way gives the larger common size is taken.
  /** @param {CanvasRenderingContext2D} ctx */
  measureLabelLayout(ctx) {
    const s = this.settings;
    const R = this.wheelRadius;
    let room = R * (s.itemLabelRadius - s.itemLabelRadiusMax);
    if (s.itemLabelAlign === 'center') room *= 2;
    const max = this.getScaledNumber(s.itemLabelFontSizeMax);
    ctx.font = `100px ${s.itemLabelFont}`;
    const widths = [];
    for (const item of this.items) {
      const label = String(item.label || '');
      if (label.trim()) widths.push(ctx.measureText(label).width / 100);
    }
    const widest = Math.max(0, ...widths);
    const fitRoom = widest > 0 ? Math.min(max, room / widest) : max;
    const along = Math.abs(Math.abs(s.itemLabelRotation) - 90) < 1e-9;
    const n = this.items.length;
    if (!s.itemLabelTurnWhenCrowded || !along || n < 2 || widest <= 0) {
      return { size: Math.max(1, fitRoom), rotation: s.itemLabelRotation };
    }
    const d = R * s.itemLabelRadius;
    const share = Math.sin(Math.PI / n);
    // Along the circle: the chord of the slice at the label's distance.
    const alongSize = Math.min(fitRoom, (0.9 * 2 * d * share) / widest);
    // Along the radius: the slice's width where the label starts,
    // 2 (d − f·w/2) sin(π/n), must hold the letters' height (≈ 1.25 f).
    const c = (2 * share) / 1.25;
    const radialSize = Math.min(fitRoom, (c * d) / (1 + (c * widest) / 2));
    if (alongSize >= radialSize * 0.95) return { size: Math.max(1, alongSize), rotation: s.itemLabelRotation };
    return { size: Math.max(1, radialSize), rotation: 0 };
  }

  /** The rim; an extension point that the draw adds its pegs and hub to. */
  drawBorder(ctx) {
    const rim = this.borderPixels;
    if (rim <= 0) return;
    const c = this.centre;
    ctx.beginPath();
    ctx.arc(c.x, c.y, this.wheelRadius - rim / 2, 0, Math.PI * 2);
    ctx.lineWidth = rim;
    ctx.strokeStyle = this.settings.borderColor;
    ctx.stroke();
  }

  /** Takes the wheel out of its container and stops everything it runs. */
  destroy() {
    this.destroyed = true;
    this.stop();
    if (this.frameRequest) cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    if (this.resizeObserver) this.resizeObserver.disconnect();
    if (this.unwatchPixelRatio) this.unwatchPixelRatio();
    this.canvas.remove();
  }
}

let pegsInstalled = false;

/** @type {WeakMap<Wheel, { p: number, canvas: HTMLCanvasElement }>} */
const pegSprites = new WeakMap();

/**
 * One peg of radius p, centred at (⌈p⌉ + 1, ⌈p⌉ + 1) of a small canvas: a
 * shadow moved down, the body with its outline and a highlight up left.
 * @param {Wheel} wheel
 * @param {number} p
 */
function pegSprite(wheel, p) {
  const cached = pegSprites.get(wheel);
  if (cached && cached.p === p) return cached.canvas;
  const offset = Math.ceil(p) + 1;
  const canvas = cached ? cached.canvas : document.createElement('canvas');
  canvas.width = 2 * offset;
  canvas.height = 2 * offset + Math.ceil(0.35 * p);
  const ctx = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
  const disc = (x, y, r, fill) => {
    ctx.beginPath();
    ctx.arc(x, y, r, 0, Math.PI * 2);
    ctx.fillStyle = fill;
    ctx.fill();
  };
  disc(offset, offset + 0.35 * p, p, 'rgba(0, 0, 0, 0.45)');
  disc(offset, offset, p, '#dee2e6');
  ctx.lineWidth = 1;
  ctx.strokeStyle = '#495057';
  ctx.stroke();
  disc(offset - 0.25 * p, offset - 0.25 * p, 0.4 * p, 'rgba(255, 255, 255, 0.9)');
  pegSprites.set(wheel, { p, canvas });
  return canvas;
}

/**
 * Adds the pegs on the rim and the hub in the middle to every wheel of the
 * document, drawn after the rim in each frame.
 */
export function initSpinWheelPegs() {
  if (pegsInstalled) return;
  pegsInstalled = true;
  const drawRim = Wheel.prototype.drawBorder;
  Wheel.prototype.drawBorder = function drawBorderWithPegs(ctx) {
    drawRim.call(this, ctx);
    if (this.size <= 0) return;
    const c = this.centre;
    const rim = this.borderPixels;
    const ringRadius = this.wheelRadius - rim / 2;
    const p = Math.max(3, this.getScaledNumber(4.8));
    const spans = this.getItemAngles();
    const pegs = spans.length === 0 ? [] : spans.length === 1 ? [spans[0].start] : spans.map((span) => span.start);
    // Every peg looks the same: drawn once per size, then stamped.
    const sprite = pegSprite(this, p);
    const offset = Math.ceil(p) + 1;
    for (const a of pegs) {
      const x = c.x + Math.sin(toRad(a)) * ringRadius;
      const y = c.y - Math.cos(toRad(a)) * ringRadius;
      ctx.drawImage(sprite, x - offset, y - offset);
    }

    const h = Math.max(10, this.getScaledNumber(16));
    ctx.beginPath();
    ctx.arc(c.x, c.y, h + 2, 0, Math.PI * 2);
    ctx.fillStyle = 'rgba(0, 0, 0, 0.35)';
    ctx.fill();
    ctx.beginPath();
    ctx.arc(c.x, c.y, h, 0, Math.PI * 2);
    ctx.fillStyle = '#ffd43b';
    ctx.fill();
    ctx.lineWidth = 2;
    ctx.strokeStyle = '#fab005';
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(c.x, c.y, 0.45 * h, 0, Math.PI * 2);
    ctx.fillStyle = '#ffffff';
    ctx.fill();
  };
}
