// What a window shows on the X screen, read with `xwd` (an X window dump:
// a header of 32-bit big-endian fields, the window's name, a colour map, then
// the pixels row by row).
'use strict';

const { execFileSync, spawnSync } = require('node:child_process');

const HEADER_FIELDS = [
  'headerSize', 'fileVersion', 'pixmapFormat', 'pixmapDepth', 'width', 'height', 'xOffset',
  'byteOrder', 'bitmapUnit', 'bitmapBitOrder', 'bitmapPad', 'bitsPerPixel', 'bytesPerLine',
  'visualClass', 'redMask', 'greenMask', 'blueMask', 'bitsPerRgb', 'colormapEntries', 'colorCount',
];
const XWD_FILE_VERSION = 7;
const Z_PIXMAP = 2;
const COLOUR_ENTRY_SIZE = 12;
const LSB_FIRST = 0;

function shiftOf(mask) {
  let shift = 0;
  while (mask !== 0 && (mask & 1) === 0) {
    mask >>>= 1;
    shift++;
  }
  return shift;
}

// Decodes a dump of a true-colour window (24 or 32 bits a pixel) into
// { width, height, rgb(x, y) → [r, g, b] }.
function parseXwd(dump) {
  const header = {};
  HEADER_FIELDS.forEach((name, i) => { header[name] = dump.readUInt32BE(i * 4); });
  if (header.fileVersion !== XWD_FILE_VERSION || header.pixmapFormat !== Z_PIXMAP) {
    throw new Error(`not a ZPixmap window dump of version 7: ${JSON.stringify(header)}`);
  }
  if (header.bitsPerPixel !== 32 && header.bitsPerPixel !== 24) {
    throw new Error(`${header.bitsPerPixel} bits a pixel: only true colour is read`);
  }
  const pixels = header.headerSize + header.colorCount * COLOUR_ENTRY_SIZE;
  const bytes = header.bitsPerPixel / 8;
  const masks = [header.redMask, header.greenMask, header.blueMask];
  const shifts = masks.map(shiftOf);
  const { width, height, bytesPerLine } = header;
  if (dump.length < pixels + bytesPerLine * height) throw new Error('the window dump is cut short');
  const read = header.byteOrder === LSB_FIRST ? dump.readUIntLE.bind(dump) : dump.readUIntBE.bind(dump);

  function rgb(x, y) {
    const value = read(pixels + y * bytesPerLine + x * bytes, bytes);
    return [0, 1, 2].map((c) => (value & masks[c]) >>> shifts[c]);
  }
  return { width, height, rgb };
}

function captureWindow(windowId) {
  return parseXwd(execFileSync('xwd', ['-id', String(windowId), '-silent'], { maxBuffer: 256 * 1024 * 1024 }));
}

function hexColour(hex) {
  const value = parseInt(hex.replace('#', ''), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}

// The share (0 … 1) of the picture's pixels in each colour, to within
// `tolerance` on every channel.
function colourShares(picture, hexes, tolerance = 2) {
  const wanted = hexes.map(hexColour);
  const counts = wanted.map(() => 0);
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < picture.width; x++) {
      const pixel = picture.rgb(x, y);
      wanted.forEach((colour, i) => {
        if (colour.every((channel, c) => Math.abs(channel - pixel[c]) <= tolerance)) counts[i]++;
      });
    }
  }
  const total = picture.width * picture.height;
  return Object.fromEntries(hexes.map((hex, i) => [hex, counts[i] / total]));
}

// The id of the visible top-level window that the process `pid` shows, or
// null while it shows none.
function windowOfProcess(pid) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { encoding: 'utf8' });
  return found.stdout.trim().split('\n')[0] || null;
}

const distance = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);

// Whether the rectangle {x, y, width, height} of the picture shows something
// painted over `unpainted` (the colours the window shows before the board is
// drawn): its commonest colour is none of them, and at least `inkShare` of
// its pixels stand out from that colour (text, hands, lines). A few pixels
// of the rectangle's edge are left out, as rounded corners and shadows fall
// there.
function isPainted(picture, rect, unpainted, { inkShare = 0.01, margin = 3 } = {}) {
  const x0 = Math.max(0, Math.ceil(rect.x) + margin);
  const y0 = Math.max(0, Math.ceil(rect.y) + margin);
  const x1 = Math.min(picture.width, Math.floor(rect.x + rect.width) - margin);
  const y1 = Math.min(picture.height, Math.floor(rect.y + rect.height) - margin);
  if (x1 <= x0 || y1 <= y0) return false;
  const counts = new Map();
  const pixels = [];
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const pixel = picture.rgb(x, y);
      pixels.push(pixel);
      const key = pixel.join(',');
      counts.set(key, (counts.get(key) || 0) + 1);
    }
  }
  const commonest = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a))[0].split(',').map(Number);
  if (unpainted.map(hexColour).some((colour) => distance(colour, commonest) <= 6)) return false;
  const ink = pixels.filter((pixel) => distance(pixel, commonest) > 96).length;
  return ink / pixels.length >= inkShare;
}

module.exports = { captureWindow, colourShares, parseXwd, windowOfProcess, isPainted, hexColour };
