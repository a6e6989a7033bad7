// What the draw's animations cost per frame in headless Chromium, each side
// by side with the same picture drawn the plainest way, in one run:
//
// - the wheel turning with 30 names: a frame turns the slices' picture drawn
//   once per size, against drawing every wedge and label anew each frame;
// - the confetti shower of 1400 pieces over its 4.8 s: a frame fills the
//   pieces grouped by colour and opacity, against a save/translate/rotate/
//   scale/fill/restore per piece.
//
// A frame's time is its script and the canvas raster it causes: a one-pixel
// read after the frame makes the canvas draw what was asked of it.
'use strict';

const { openBoard, FakeHost } = require('../test-support/browser-board');
const { quantile, fixed } = require('./lib/common');

const WHEEL_TARGET_MS = 2;
const CONFETTI_TARGET_MS = 8;

const NAMES = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은', '조예준', '윤지우', '임도윤', '한서윤',
  '오시우', '서하준', '신지민', '권은우', '황유나', '안주원', '송민준', '전하린', '홍건우', '유채원',
  '고은서', '문태윤', '양지아', '손우현', '배수빈', '백시현', '허준서', '남궁민', '노예린', '하지안'];

// Runs in the page: interleaved frames of the wheel at increasing rotations.
function measureWheel({ frames, warmup }) {
  const wheel = rouletteWheelInstance;
  const flush = () => wheel.context.getImageData(0, 0, 1, 1);
  wheel.stop();
  const cached = [];
  const plain = [];
  const floor = [];
  let rotation = 0;
  for (let i = 0; i < frames + warmup; i += 1) {
    rotation += 7.3;
    wheel.rotation = rotation;
    const order = i % 2 ? [1, 0] : [0, 1];
    const times = order.map((side) => {
      // Held by the hand, the wheel draws from its picture; at rest, anew.
      wheel.dragging = side === 0;
      const t0 = performance.now();
      wheel.draw();
      flush();
      return performance.now() - t0;
    });
    // What clearing the canvas and reading a pixel cost alone: the floor of
    // this measurement.
    const t0 = performance.now();
    wheel.context.clearRect(0, 0, wheel.canvas.width, wheel.canvas.height);
    flush();
    const empty = performance.now() - t0;
    if (i < warmup) continue;
    cached.push(times[order.indexOf(0)]);
    plain.push(times[order.indexOf(1)]);
    floor.push(empty);
  }
  wheel.dragging = false;
  wheel.requestFrame();
  return { cached, plain, floor, size: wheel.canvas.width, slices: wheel.items.length };
}

// Runs in the page: whole showers, frame by frame, both ways on two layers of
// the view's size, with the same pieces.
async function measureConfetti({ showers }) {
  const confetti = await import('/js/tools/confetti.js');
  const view = document.getElementById('draw-view-roulette');
  const W = view.clientWidth;
  const H = view.clientHeight;
  const layer = () => {
    const canvas = document.createElement('canvas');
    canvas.width = W;
    canvas.height = H;
    canvas.style.cssText = 'position:absolute;left:0;top:0;pointer-events:none';
    view.appendChild(canvas);
    return canvas;
  };
  const STAR = Array.from({ length: 10 }, (_, i) => {
    const a = ((-90 + 36 * i) * Math.PI) / 180;
    return [Math.cos(a) * (i % 2 === 0 ? 0.6 : 0.25), Math.sin(a) * (i % 2 === 0 ? 0.6 : 0.25)];
  });
  const PALETTE = ['#ff6b6b', '#f06595', '#cc5de8', '#845ef7', '#5c7cfa', '#339af0', '#22b8cf', '#20c997',
    '#51cf66', '#94d82d', '#fcc419', '#ff922b', '#ffd43b', '#ff4444', '#ffffff', '#ff8787',
    '#da77f2', '#748ffc', '#3bc9db', '#69db7c', '#ffe066', '#fab005', '#ff8787', '#e599f7'];
  // The plainest way: every piece in its own transform, filled on its own.
  const drawPlain = (ctx, particles) => {
    for (const p of particles) {
      if (p.opacity <= -p.decay) continue;
      ctx.save();
      ctx.translate(p.x, p.y);
      ctx.rotate((p.rotation * Math.PI) / 180);
      ctx.scale(Math.cos(p.wobble), 1);
      ctx.globalAlpha = Math.max(0, p.opacity);
      ctx.fillStyle = PALETTE[p.color];
      if (p.shape === 'rect') {
        ctx.fillRect(-p.w / 2, -p.h / 2, p.w, p.h);
      } else {
        ctx.beginPath();
        if (p.shape === 'circle') {
          ctx.arc(0, 0, p.w / 2.3, 0, Math.PI * 2);
        } else {
          STAR.forEach(([x, y], i) => (i ? ctx.lineTo(x * p.w, y * p.w) : ctx.moveTo(x * p.w, y * p.w)));
          ctx.closePath();
        }
        ctx.fill();
      }
      ctx.restore();
    }
  };
  const sides = [
    { canvas: layer(), draw: confetti.drawParticles, times: [] },
    { canvas: layer(), draw: drawPlain, times: [] },
  ];
  for (const side of sides) side.ctx = side.canvas.getContext('2d');
  const batches = [[0, 350, 'burst'], [0, 300, 'rain'], [18, 300, 'rain'], [39, 250, 'rain'], [60, 200, 'rain']];
  let most = 0;
  for (let shower = 0; shower < showers; shower += 1) {
    const particles = [[], []];
    for (let frame = 0; frame < 288; frame += 1) {
      for (const [at, count, kind] of batches) {
        if (at !== frame) continue;
        for (let i = 0; i < count; i += 1) {
          const p = kind === 'burst' ? confetti.burstParticle(W, H) : confetti.rainParticle(W, H);
          particles[0].push(p);
          particles[1].push({ ...p });
        }
      }
      most = Math.max(most, particles[0].length);
      const elapsed = (frame * 1000) / 60;
      const order = frame % 2 ? [1, 0] : [0, 1];
      for (const s of order) {
        const side = sides[s];
        const t0 = performance.now();
        side.ctx.clearRect(0, 0, W, H);
        confetti.stepParticles(particles[s], elapsed, H);
        side.draw(side.ctx, particles[s]);
        side.ctx.getImageData(0, 0, 1, 1);
        side.times.push(performance.now() - t0);
      }
    }
  }
  for (const side of sides) side.canvas.remove();
  return { grouped: sides[0].times, plain: sides[1].times, W, H, most };
}

const line = (label, values) => `  ${label} p50 ${fixed(quantile(values, 0.5), 2)} ms  p95 ${fixed(quantile(values, 0.95), 2)} ms  max ${fixed(Math.max(...values), 2)} ms`;

// The machine's load when the run starts: these are CPU times of one thread,
// and a busy machine stretches them.
const load = () => require('node:os').loadavg().map((v) => v.toFixed(1)).join(' ');

async function run({ wheelFrames = 600, showers = 3, log = console.log } = {}) {
  const host = new FakeHost({ file: JSON.stringify({ widgets: [], draw: { names: NAMES } }) });
  const board = await openBoard({ host });
  try {
    const { page } = board;
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    await page.evaluate(() => openDrawTool('roulette'));
    await page.waitForFunction(() => typeof rouletteWheelInstance === 'object' && rouletteWheelInstance !== null);

    log(`load average at the start: ${load()} (${require('node:os').cpus().length} CPUs)`);
    const wheel = await page.evaluate(measureWheel, { frames: wheelFrames, warmup: 30 });
    const p95 = quantile(wheel.cached, 0.95);
    log(`wheel frame, ${wheel.slices} names, canvas ${wheel.size} px, ${wheelFrames} interleaved frames (script + raster)`);
    log(line('turning the drawn picture  ', wheel.cached));
    log(line('every wedge and label anew ', wheel.plain));
    log(line('clear and read only (floor)', wheel.floor));
    log(`  p95 against the ${WHEEL_TARGET_MS} ms target: ${fixed(p95 / WHEEL_TARGET_MS, 2)}; ` +
        `plain / picture (p95): ${fixed(quantile(wheel.plain, 0.95) / p95, 2)}×`);

    const shower = await page.evaluate(measureConfetti, { showers });
    const cp95 = quantile(shower.grouped, 0.95);
    log(`confetti frame, ${shower.most} pieces at most, layer ${shower.W} × ${shower.H}, ${showers} showers of 288 frames each way`);
    log(line('grouped by colour and opacity', shower.grouped));
    log(line('one transform per piece      ', shower.plain));
    log(`  p95 against the ${CONFETTI_TARGET_MS} ms target: ${fixed(cp95 / CONFETTI_TARGET_MS, 2)}; ` +
        `plain / grouped (p95): ${fixed(quantile(shower.plain, 0.95) / cp95, 2)}×`);
    return { wheelP95: p95, confettiP95: cp95 };
  } finally {
    await board.close();
  }
}

module.exports = { run };
