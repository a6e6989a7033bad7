// Drawing the ladder on its canvas, sharp at the screen's pixel ratio: the
// posts, the bridges, and either every path or the runs under way.
// @ts-check

import { drawColor } from './draw-names.js';
import { closestTurns } from './ladder-geometry.js';

/**
 * @typedef {import('./ladder-geometry.js').LadderBridge} LadderBridge
 * @typedef {import('./ladder-geometry.js').LadderPath} LadderPath
 * @typedef {import('./ladder-geometry.js').LadderPoint} LadderPoint
 * @typedef {import('./ladder-geometry.js').LadderTracer} LadderTracer
 */

// A canvas not laid out yet (the view still hidden) is drawn at this size.
const FALLBACK_WIDTH = 400;
const FALLBACK_HEIGHT = 220;
// The ladder's top and bottom stand this far inside the canvas, so that a
// runner's head (radius 6 and its outline) is seen whole where it arrives.
const END_INSET = 9;
// Two bridges on one post stand at least this far apart on screen, so that a
// pupil can follow every turn: a ladder of many levels (some forty for a
// class of forty) is drawn taller than the dialog and scrolls.
const MIN_TURN_PIXELS = 12;

/**
 * The canvas height at which the closest two bridges on one post are
 * MIN_TURN_PIXELS apart; 0 when no post has two.
 * @param {number} count
 * @param {LadderBridge[]} bridges
 */
export function ladderMinHeight(count, bridges) {
  const closest = closestTurns(count, bridges);
  if (!Number.isFinite(closest) || closest <= 0) return 0;
  return Math.ceil(MIN_TURN_PIXELS / closest + 2 * END_INSET);
}

/**
 * The canvas's logical size, taken from its wrapper, and where post `col`
 * and height `yRatio` fall on it. Post i stands under the centre of the i-th
 * of n equal cells of the rows above and below; heights run from just
 * inside the top to just inside the bottom.
 * @param {HTMLCanvasElement} canvas
 * @param {number} count
 */
export function ladderGeometry(canvas, count) {
  const box = canvas.parentElement || canvas;
  const width = box.clientWidth || FALLBACK_WIDTH;
  const height = box.clientHeight || FALLBACK_HEIGHT;
  const n = Math.max(1, count);
  const inset = Math.min(END_INSET, height / 4);
  return {
    width,
    height,
    /** @param {LadderPoint} p */
    at: (p) => ({ x: width / (2 * n) + (p.col * width) / n, y: inset + p.yRatio * (height - 2 * inset) }),
  };
}

/**
 * @param {CanvasRenderingContext2D} g
 * @param {{ x: number, y: number }[]} points
 */
function strokeLine(g, points) {
  if (points.length < 2) return;
  g.beginPath();
  g.moveTo(points[0].x, points[0].y);
  for (let i = 1; i < points.length; i += 1) g.lineTo(points[i].x, points[i].y);
  g.stroke();
}

/**
 * @param {HTMLCanvasElement} canvas
 * @param {{ names: string[], bridges: LadderBridge[], paths: LadderPath[], tracers: LadderTracer[], revealed: boolean }} data
 */
export function drawLadder(canvas, data) {
  const count = data.names.length;
  const { width, height, at } = ladderGeometry(canvas, count);
  const ratio = window.devicePixelRatio || 1;
  const pixelWidth = Math.max(1, Math.round(width * ratio));
  const pixelHeight = Math.max(1, Math.round(height * ratio));
  // Setting the size clears the canvas, so it is set only when it changes.
  if (canvas.width !== pixelWidth || canvas.height !== pixelHeight) {
    canvas.width = pixelWidth;
    canvas.height = pixelHeight;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }
  const g = canvas.getContext('2d');
  if (!g) return;
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  if (count < 2) return;

  g.lineCap = 'round';
  g.lineJoin = 'round';
  g.lineWidth = 4;
  g.strokeStyle = '#dee2e6';
  for (let col = 0; col < count; col += 1) strokeLine(g, [at({ col, yRatio: 0 }), at({ col, yRatio: 1 })]);
  g.strokeStyle = '#ced4da';
  for (const bridge of data.bridges) {
    strokeLine(g, [at(bridge), at({ col: bridge.col + 1, yRatio: bridge.yRatio })]);
  }

  if (data.revealed) {
    g.lineWidth = 4;
    for (const path of data.paths) {
      g.strokeStyle = drawColor(path.startCol);
      strokeLine(g, path.polyline.map(at));
    }
    return;
  }

  for (const tracer of data.tracers) {
    const path = data.paths[tracer.playerIdx];
    if (!path || !tracer.currentPos) continue;
    const walked = path.polyline.slice(0, tracer.currSegment + 1).map(at);
    const head = at(tracer.currentPos);
    walked.push(head);
    g.lineWidth = 5;
    g.strokeStyle = tracer.color;
    strokeLine(g, walked);
    g.beginPath();
    g.arc(head.x, head.y, 6, 0, Math.PI * 2);
    g.fillStyle = tracer.color;
    g.fill();
    g.lineWidth = 2;
    g.strokeStyle = '#ffffff';
    g.stroke();
  }
}
