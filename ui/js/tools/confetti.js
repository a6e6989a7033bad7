// The confetti shower over a winner: a burst thrown up from the middle and
// paper raining from the top, 1400 pieces in four batches on one canvas
// layer that takes itself away after at most 4.8 s.
//
// Motion is per frame, without time scaling, as paper that follows the
// screen's pace. Drawing groups the pieces by colour and opacity and fills
// each group as one path: a frame costs a few dozen fills instead of 1400.
// @ts-check

const PALETTE = [
  '#ff6b6b', '#f06595', '#cc5de8', '#845ef7', '#5c7cfa', '#339af0', '#22b8cf', '#20c997',
  '#51cf66', '#94d82d', '#fcc419', '#ff922b', '#ffd43b', '#ff4444', '#ffffff', '#ff8787',
  '#da77f2', '#748ffc', '#3bc9db', '#69db7c', '#ffe066', '#fab005', '#ff8787', '#e599f7',
];

const FADE_AFTER_MS = 2800;
const LAYER_LIFE_MS = 4800;
// Later rain: [delay in ms, pieces].
const LATER_BATCHES = [[300, 300], [650, 250], [1000, 200]];
const FIRST_BURST = 350;
const FIRST_RAIN = 300;
// Opacity steps for grouping; a sixteenth is below what the eye tells apart
// in a moving piece.
const ALPHA_STEPS = 16;

/**
 * @typedef {object} Particle
 * @property {number} x
 * @property {number} y
 * @property {number} vx
 * @property {number} vy
 * @property {number} w
 * @property {number} h
 * @property {number} color  index into the palette
 * @property {number} rotation  degrees
 * @property {number} rotationSpeed
 * @property {number} wobble
 * @property {number} wobbleSpeed
 * @property {number} sway
 * @property {number} swaySpeed
 * @property {number} swayWidth
 * @property {number} gravity
 * @property {number} drag
 * @property {number} maxFall
 * @property {number} opacity
 * @property {number} decay
 * @property {'rect' | 'circle' | 'star'} shape
 */

/** @param {() => number} r */
function pickShape(r) {
  if (r() > 0.25) return 'rect';
  return r() > 0.5 ? 'circle' : 'star';
}

/**
 * A piece of the burst, thrown upwards from just below the middle.
 * @param {number} W
 * @param {number} H
 * @param {() => number} [r]
 * @returns {Particle}
 */
export function burstParticle(W, H, r = Math.random) {
  const theta = -Math.PI / 2 + (r() - 0.5) * 1.6;
  const s = 8 + 16 * r();
  return {
    x: 0.5 * W + (r() - 0.5) * 40,
    y: 0.52 * H,
    vx: Math.cos(theta) * s + (r() - 0.5) * 3,
    vy: Math.sin(theta) * s,
    w: 7 + 8 * r(),
    h: 5 + 7 * r(),
    color: Math.floor(r() * PALETTE.length),
    rotation: 360 * r(),
    rotationSpeed: (r() - 0.5) * 9,
    wobble: 10 * r(),
    wobbleSpeed: 0.05 + 0.08 * r(),
    sway: 10 * r(),
    swaySpeed: 0.025 + 0.035 * r(),
    swayWidth: 0.8 + 1.4 * r(),
    gravity: 0.06 + 0.05 * r(),
    drag: 0.95,
    maxFall: 1.3 + 1.3 * r(),
    opacity: 1,
    decay: 0.0035 + 0.002 * r(),
    shape: pickShape(r),
  };
}

/**
 * A piece of the rain, falling from just above the top edge.
 * @param {number} W
 * @param {number} H
 * @param {() => number} [r]
 * @returns {Particle}
 */
export function rainParticle(W, H, r = Math.random) {
  return {
    x: W * r(),
    y: -10 - 80 * r(),
    vx: (r() - 0.5) * 2.5,
    vy: 0.5 + 2 * r(),
    w: 6 + 9 * r(),
    h: 5 + 8 * r(),
    color: Math.floor(r() * PALETTE.length),
    rotation: 360 * r(),
    rotationSpeed: (r() - 0.5) * 8,
    wobble: 10 * r(),
    wobbleSpeed: 0.04 + 0.07 * r(),
    sway: 10 * r(),
    swaySpeed: 0.025 + 0.035 * r(),
    swayWidth: 0.9 + 1.5 * r(),
    gravity: 0.05 + 0.04 * r(),
    drag: 0.98,
    maxFall: 1.1 + 1.2 * r(),
    opacity: 1,
    decay: 0.0032 + 0.002 * r(),
    shape: pickShape(r),
  };
}

/**
 * Moves every visible piece by one frame; answers how many are visible.
 * @param {Particle[]} particles
 * @param {number} elapsed  ms since the launch
 * @param {number} H  the layer's logical height
 */
export function stepParticles(particles, elapsed, H) {
  let visible = 0;
  const floor = 0.92 * H;
  const fading = elapsed > FADE_AFTER_MS;
  for (const p of particles) {
    if (p.opacity <= 0) continue;
    visible += 1;
    p.x += p.vx + Math.sin(p.sway) * p.swayWidth;
    p.y += p.vy;
    p.sway += p.swaySpeed;
    p.vx *= p.drag;
    p.vy *= p.drag;
    p.vy += p.gravity;
    if (p.vy > p.maxFall) p.vy = p.maxFall;
    p.rotation += p.rotationSpeed;
    p.wobble += p.wobbleSpeed;
    if (fading || p.y > floor) p.opacity -= p.decay;
  }
  return visible;
}

// A five-pointed star, first point straight up, as unit offsets: outer
// corners at 0.6 w, inner ones at 0.25 w, alternating every 36°.
const STAR = Array.from({ length: 10 }, (_, i) => {
  const a = ((-90 + 36 * i) * Math.PI) / 180;
  const radius = i % 2 === 0 ? 0.6 : 0.25;
  return [Math.cos(a) * radius, Math.sin(a) * radius];
});

/** @type {Particle[][]} */
const groups = Array.from({ length: PALETTE.length * (ALPHA_STEPS + 1) }, () => []);

/**
 * Draws the pieces that were visible before this frame's step: each turned
 * by its rotation and squeezed sideways by cos(wobble), as a turning paper.
 * @param {CanvasRenderingContext2D} ctx  in logical pixels
 * @param {Particle[]} particles
 */
export function drawParticles(ctx, particles) {
  for (const group of groups) group.length = 0;
  for (const p of particles) {
    const alpha = Math.max(0, p.opacity);
    if (alpha <= 0) continue;
    const step = Math.round(alpha * ALPHA_STEPS);
    if (step === 0) continue;
    groups[p.color * (ALPHA_STEPS + 1) + step].push(p);
  }
  for (let g = 0; g < groups.length; g += 1) {
    const group = groups[g];
    if (group.length === 0) continue;
    ctx.globalAlpha = (g % (ALPHA_STEPS + 1)) / ALPHA_STEPS;
    ctx.fillStyle = PALETTE[Math.floor(g / (ALPHA_STEPS + 1))];
    ctx.beginPath();
    for (const p of group) {
      const rad = (p.rotation * Math.PI) / 180;
      const cos = Math.cos(rad);
      const sin = Math.sin(rad);
      const k = Math.cos(p.wobble);
      // The piece's x axis, squeezed, and its y axis, both turned.
      const ax = cos * k;
      const ay = sin * k;
      if (p.shape === 'rect') {
        const hw = p.w / 2;
        const hh = p.h / 2;
        ctx.moveTo(p.x - ax * hw + sin * hh, p.y - ay * hw - cos * hh);
        ctx.lineTo(p.x + ax * hw + sin * hh, p.y + ay * hw - cos * hh);
        ctx.lineTo(p.x + ax * hw - sin * hh, p.y + ay * hw + cos * hh);
        ctx.lineTo(p.x - ax * hw - sin * hh, p.y - ay * hw + cos * hh);
        ctx.closePath();
      } else if (p.shape === 'circle') {
        const r = p.w / 2.3;
        const rx = Math.abs(k) * r;
        ctx.moveTo(p.x + cos * rx, p.y + sin * rx);
        ctx.ellipse(p.x, p.y, Math.max(rx, 0.01), r, rad, 0, Math.PI * 2);
      } else {
        for (let i = 0; i < STAR.length; i += 1) {
          const ox = STAR[i][0] * p.w;
          const oy = STAR[i][1] * p.w;
          const x = p.x + ax * ox - sin * oy;
          const y = p.y + ay * ox + cos * oy;
          if (i === 0) ctx.moveTo(x, y);
          else ctx.lineTo(x, y);
        }
        ctx.closePath();
      }
    }
    ctx.fill();
  }
  ctx.globalAlpha = 1;
}

/**
 * Throws a confetti shower over `box`, a positioned element. A shower still
 * falling in the same box is taken away first.
 * @param {HTMLElement | null | undefined} box
 */
export function celebrate(box) {
  if (!box) return;
  const old = box.querySelector(':scope > .celebrate-canvas');
  if (old) old.remove();
  const W = box.clientWidth || 500;
  const H = box.clientHeight || 500;
  const ratio = window.devicePixelRatio || 1;
  const layer = document.createElement('canvas');
  layer.className = 'celebrate-canvas';
  layer.setAttribute('aria-hidden', 'true');
  Object.assign(layer.style, {
    position: 'absolute', left: '0', top: '0', width: W + 'px', height: H + 'px', zIndex: '50', pointerEvents: 'none',
  });
  layer.width = Math.round(W * ratio);
  layer.height = Math.round(H * ratio);
  box.appendChild(layer);
  const ctx = /** @type {CanvasRenderingContext2D} */ (layer.getContext('2d'));

  /** @type {Particle[]} */
  const particles = [];
  for (let i = 0; i < FIRST_BURST; i += 1) particles.push(burstParticle(W, H));
  for (let i = 0; i < FIRST_RAIN; i += 1) particles.push(rainParticle(W, H));
  for (const [delay, count] of LATER_BATCHES) {
    setTimeout(() => {
      if (!layer.isConnected) return;
      for (let i = 0; i < count; i += 1) particles.push(rainParticle(W, H));
    }, delay);
  }

  const launched = performance.now();
  const frame = () => {
    if (!layer.isConnected) return;
    const elapsed = performance.now() - launched;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, W, H);
    const drawn = stepParticles(particles, elapsed, H);
    drawParticles(ctx, particles);
    if (drawn > 0 && elapsed < LAYER_LIFE_MS) requestAnimationFrame(frame);
    else layer.remove();
  };
  requestAnimationFrame(frame);
}
