// The draw's sounds, made on the spot with the web view's oscillators: a
// tick for each slice passing the pointer and each ladder step, and a
// fanfare for every winner. The "🔊 효과음" switch governs all of them.
// @ts-check

import { $ } from '../dom.js';

export const LADDER_SOUND_MIN_GAP_MS = 45;

/** @type {AudioContext | null} */
let audioCtx = null;
let lastLadderStepSoundAt = 0;
let resuming = false;

// The one audio context of the board, made with the first sound the switch
// lets through; null while sounds are off or the web view has no audio.
function soundContext() {
  const toggle = /** @type {HTMLInputElement | null} */ ($('roulette-opt-sound'));
  if (!toggle || !toggle.checked) return null;
  if (!audioCtx) {
    const Context = window.AudioContext || /** @type {any} */ (window).webkitAudioContext;
    if (!Context) return null;
    audioCtx = new Context();
  }
  // Asked once at a time: a context the web view keeps suspended (no sound
  // device, or no gesture yet) would otherwise be asked at every tick of a
  // spin, and each asking costs more than the tick.
  if (audioCtx.state === 'suspended' && !resuming) {
    resuming = true;
    const done = () => { resuming = false; };
    audioCtx.resume().then(done, done);
  }
  return audioCtx;
}

/**
 * One oscillator into its own gain, straight to the output.
 * @param {AudioContext} ctx
 * @param {OscillatorType} type
 */
function voice(ctx, type) {
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = type;
  osc.connect(gain);
  gain.connect(ctx.destination);
  return { osc, gain };
}

// A sound that cannot be made is simply not heard: the draw goes on.
function quietly(play) {
  try {
    const ctx = soundContext();
    if (ctx) play(ctx);
  } catch {
    // nothing to tell: see above
  }
}

export function playTickSound() {
  quietly((ctx) => {
    const now = ctx.currentTime;
    const { osc, gain } = voice(ctx, 'triangle');
    osc.frequency.setValueAtTime(440, now);
    osc.frequency.exponentialRampToValueAtTime(110, now + 0.03);
    gain.gain.setValueAtTime(0.3, now);
    gain.gain.exponentialRampToValueAtTime(0.01, now + 0.03);
    osc.start(now);
    osc.stop(now + 0.03);
  });
}

// Runners that finish a step together would ring on top of each other.
export function playLadderStepSound() {
  const now = performance.now();
  if (now - lastLadderStepSoundAt < LADDER_SOUND_MIN_GAP_MS) return;
  lastLadderStepSoundAt = now;
  playTickSound();
}

// A rising G–C–E–G call, then the C major chord with the high C.
const FANFARE_TONES = [
  [392.0, 0.0, 0.12, 0.3],
  [523.25, 0.12, 0.12, 0.35],
  [659.25, 0.24, 0.14, 0.35],
  [783.99, 0.38, 0.22, 0.4],
  [523.25, 0.62, 0.9, 0.28],
  [659.25, 0.62, 0.9, 0.28],
  [783.99, 0.62, 0.9, 0.32],
  [1046.5, 0.62, 0.95, 0.38],
];
const FANFARE_BELLS = [1567.98, 2093.0, 2637.02, 3135.96];

export function playWinFanfare() {
  quietly((ctx) => {
    const now = ctx.currentTime;
    for (const [frequency, start, length, peak] of FANFARE_TONES) {
      const { osc, gain } = voice(ctx, 'triangle');
      const t = now + start;
      osc.frequency.setValueAtTime(frequency, t);
      gain.gain.setValueAtTime(0.001, t);
      gain.gain.linearRampToValueAtTime(peak, t + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.001, t + length);
      osc.start(t);
      osc.stop(t + length);
    }
    FANFARE_BELLS.forEach((frequency, k) => {
      const { osc, gain } = voice(ctx, 'sine');
      const t = now + 0.62 + 0.06 * k;
      osc.frequency.setValueAtTime(frequency, t);
      gain.gain.setValueAtTime(0.001, t);
      gain.gain.linearRampToValueAtTime(0.15, t + 0.01);
      gain.gain.exponentialRampToValueAtTime(0.001, t + 0.4);
      osc.start(t);
      osc.stop(t + 0.4);
    });
  });
}
