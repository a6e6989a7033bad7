// What a window shows on the X screen, read with `xwd` (an X window dump:
// a header of 32-bit big-endian fields, the window's name, a colour map, then
// the pixels row by row).
'use strict';

const { execFileSync } = require('node:child_process');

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

module.exports = { captureWindow, colourShares, parseXwd };
