// Renders the application icon, data/icons/hicolor/scalable/apps/
// kr.varnelo.board.svg, to the PNG sizes of the icon theme beside it
// (data/icons/hicolor/<N>x<N>/apps/kr.varnelo.board.png). The PNGs are kept
// in the repository, so that building the program needs no renderer; run
// this again after changing the drawing.
//
//   node tools/icon/draw_icon.js [--preview FILE.png]
//
// Below 32 px the drawing's "detail" parts (lines on the cards, the pin,
// shadows, the chalk) are left out: at that size they only smear the cards'
// colours. --preview also writes a sheet of every size, as it is and
// magnified, on a light and a dark panel, for a person to look at.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '..', '..');
const THEME = path.join(REPO, 'data', 'icons', 'hicolor');
const SVG_FILE = path.join(THEME, 'scalable', 'apps', 'kr.varnelo.board.svg');
const CHROMIUM = process.env.DASOMPAN_CHROMIUM || '/usr/bin/chromium';
const SIZES = [16, 24, 32, 48, 64, 128, 256];
const DETAIL_FROM = 32;

function pngFile(size) {
  return path.join(THEME, `${size}x${size}`, 'apps', 'kr.varnelo.board.png');
}

function svgForSize(svg, size) {
  if (size >= DETAIL_FROM) return svg;
  return svg.replace(/<defs>/, '<style>.detail { display: none }</style>\n  <defs>');
}

function dataUrl(type, bytes) {
  return `data:${type};base64,${Buffer.from(bytes).toString('base64')}`;
}

async function render(page, svg, size) {
  await page.setViewportSize({ width: size, height: size });
  await page.setContent(`<!doctype html><style>html, body { margin: 0; background: transparent }
    img { display: block; width: ${size}px; height: ${size}px }</style>
    <img src="${dataUrl('image/svg+xml', svgForSize(svg, size))}">`);
  await page.waitForFunction(() => document.querySelector('img').complete);
  return page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width: size, height: size } });
}

async function preview(page, file) {
  const cells = SIZES.map((size) => {
    const src = dataUrl('image/png', fs.readFileSync(pngFile(size)));
    const big = Math.max(size, 128);
    return `<figure><img src="${src}" style="width:${size}px">
      <img src="${src}" style="width:${big}px; image-rendering: pixelated"><figcaption>${size}</figcaption></figure>`;
  }).join('');
  await page.setViewportSize({ width: 1400, height: 760 });
  await page.setContent(`<!doctype html><style>
    body { margin: 0; font: 14px sans-serif }
    .panel { display: flex; gap: 16px; align-items: flex-end; padding: 16px; flex-wrap: wrap }
    figure { margin: 0; display: flex; flex-direction: column; align-items: center; gap: 6px }
    .light { background: #f2f2f2 } .dark { background: #2b2b2b; color: #ddd }</style>
    <div class="panel light">${cells}</div><div class="panel dark">${cells}</div>`);
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  await page.screenshot({ path: file, fullPage: true });
}

async function main() {
  const args = process.argv.slice(2);
  const previewAt = args.indexOf('--preview');
  const previewFile = previewAt >= 0 ? args[previewAt + 1] : null;
  if (previewAt >= 0 && !previewFile) throw new Error('--preview needs a file name');

  const svg = fs.readFileSync(SVG_FILE, 'utf8');
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ deviceScaleFactor: 1 });
    for (const size of SIZES) {
      const file = pngFile(size);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, await render(page, svg, size));
      console.log(path.relative(REPO, file));
    }
    if (previewFile) {
      await preview(page, path.resolve(previewFile));
      console.log(previewFile);
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exitCode = 1;
});
