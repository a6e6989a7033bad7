// Draws the lunch picture of the example board's "맛있게 드세요" memo: a
// school lunch tray seen from above (rice, soup, three side dishes) with a
// spoon and chopsticks beside it, on a checked tablecloth. It is drawn on a
// canvas in Chromium and stored the way the board stores a pasted picture
// (a JPEG data URL at quality 0.8, 800 px a side), then written into the
// memo's body in ui/default-state.js.
//
//   node tools/seed/draw_memo_picture.js [--preview FILE.png] [--dry-run]
//
// --preview also writes the stored JPEG, decoded, to FILE.png for a look at
// it (artefacts of the compression included); --dry-run leaves
// ui/default-state.js alone.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const REPO = path.resolve(__dirname, '..', '..');
const SEED_FILE = path.join(REPO, 'ui', 'default-state.js');
const CHROMIUM = process.env.DASOMPAN_CHROMIUM || '/usr/bin/chromium';
const SIZE = 800;
const JPEG_QUALITY = 0.8;
// The one picture of the seed; it is replaced whole.
const PICTURE_PATTERN = /data:image\/jpeg;base64,[A-Za-z0-9+/=]*/g;

// Runs inside the page: everything it needs is in its own body.
function drawLunch({ size, quality }) {
  const canvas = document.createElement('canvas');
  canvas.width = size;
  canvas.height = size;
  const ctx = canvas.getContext('2d');

  // A fixed sequence, so that the picture comes out the same every run.
  let seed = 20260302;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };

  function roundRect(x, y, w, h, r) {
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }

  function ellipse(x, y, rx, ry, rotation, fill, stroke, lineWidth) {
    ctx.beginPath();
    ctx.ellipse(x, y, rx, ry, rotation || 0, 0, Math.PI * 2);
    if (fill) {
      ctx.fillStyle = fill;
      ctx.fill();
    }
    if (stroke) {
      ctx.strokeStyle = stroke;
      ctx.lineWidth = lineWidth || 2;
      ctx.stroke();
    }
  }

  function withShadow(blur, offsetY, color, draw) {
    ctx.save();
    ctx.shadowColor = color;
    ctx.shadowBlur = blur;
    ctx.shadowOffsetY = offsetY;
    draw();
    ctx.restore();
  }

  function tablecloth() {
    ctx.fillStyle = '#fff6dc';
    ctx.fillRect(0, 0, size, size);
    const band = 50;
    ctx.fillStyle = 'rgba(255, 170, 120, 0.22)';
    for (let i = 0; i < size; i += band * 2) {
      ctx.fillRect(i, 0, band, size);
      ctx.fillRect(0, i, size, band);
    }
  }

  // A stainless steel tray with its five wells: three small ones on top,
  // rice at the bottom left and soup at the bottom right.
  const TRAY = { x: 50, y: 170, w: 590, h: 480 };
  const WELLS = {
    left: { x: 78, y: 198, w: 164, h: 160 },
    middle: { x: 263, y: 198, w: 164, h: 160 },
    right: { x: 448, y: 198, w: 164, h: 160 },
    rice: { x: 78, y: 380, w: 260, h: 242 },
    soup: { x: 360, y: 380, w: 252, h: 242 },
  };

  function tray() {
    withShadow(30, 14, 'rgba(120, 80, 40, 0.35)', () => {
      roundRect(TRAY.x, TRAY.y, TRAY.w, TRAY.h, 40);
      const steel = ctx.createLinearGradient(TRAY.x, TRAY.y, TRAY.x + TRAY.w, TRAY.y + TRAY.h);
      steel.addColorStop(0, '#f4f6f8');
      steel.addColorStop(0.5, '#d5dbe1');
      steel.addColorStop(1, '#eef1f4');
      ctx.fillStyle = steel;
      ctx.fill();
    });
    roundRect(TRAY.x, TRAY.y, TRAY.w, TRAY.h, 40);
    ctx.strokeStyle = '#aab4be';
    ctx.lineWidth = 3;
    ctx.stroke();
    for (const well of Object.values(WELLS)) {
      roundRect(well.x, well.y, well.w, well.h, 26);
      const inside = ctx.createLinearGradient(well.x, well.y, well.x, well.y + well.h);
      inside.addColorStop(0, '#c3cbd3');
      inside.addColorStop(0.25, '#e3e8ec');
      inside.addColorStop(1, '#f3f5f7');
      ctx.fillStyle = inside;
      ctx.fill();
      ctx.strokeStyle = '#b3bdc7';
      ctx.lineWidth = 2;
      ctx.stroke();
    }
  }

  function wellCentre(well) {
    return { cx: well.x + well.w / 2, cy: well.y + well.h / 2 };
  }

  // Rice with a smiling face: the friendly heart of the picture.
  function rice() {
    const { cx, cy } = wellCentre(WELLS.rice);
    withShadow(10, 4, 'rgba(90, 90, 90, 0.25)', () => {
      ctx.beginPath();
      ctx.moveTo(cx - 105, cy + 80);
      ctx.bezierCurveTo(cx - 125, cy - 20, cx - 70, cy - 95, cx, cy - 95);
      ctx.bezierCurveTo(cx + 70, cy - 95, cx + 125, cy - 20, cx + 105, cy + 80);
      ctx.quadraticCurveTo(cx, cy + 105, cx - 105, cy + 80);
      ctx.closePath();
      ctx.fillStyle = '#ffffff';
      ctx.fill();
    });
    for (let i = 0; i < 60; i += 1) {
      const angle = random() * Math.PI * 2;
      const radius = Math.sqrt(random());
      const x = cx + Math.cos(angle) * radius * 95;
      const y = cy + 5 + Math.sin(angle) * radius * 80;
      ellipse(x, y, 7, 3.5, random() * Math.PI, '#fbfaf6', '#efeadf', 1);
    }
    // A few black beans, as in a mixed-grain school rice.
    for (const [x, y, r] of [[-60, -40, 0.4], [55, -50, 1.2], [-75, 45, 2.1], [70, 40, 0.9], [5, 70, 2.6]]) {
      ellipse(cx + x, cy + y, 9, 6, r, '#3b2f35');
      ellipse(cx + x - 2, cy + y - 2, 3, 1.5, r, 'rgba(255, 255, 255, 0.5)');
    }
    // The face: laurel-leaf eyes of seaweed, rosy cheeks, a smile.
    ellipse(cx - 32, cy - 10, 9, 12, 0, '#2e3b2c');
    ellipse(cx + 32, cy - 10, 9, 12, 0, '#2e3b2c');
    ellipse(cx - 29, cy - 14, 3, 4, 0, '#ffffff');
    ellipse(cx + 35, cy - 14, 3, 4, 0, '#ffffff');
    ellipse(cx - 58, cy + 14, 16, 9, 0, 'rgba(255, 120, 130, 0.55)');
    ellipse(cx + 58, cy + 14, 16, 9, 0, 'rgba(255, 120, 130, 0.55)');
    ctx.beginPath();
    ctx.arc(cx, cy + 8, 22, 0.15 * Math.PI, 0.85 * Math.PI);
    ctx.strokeStyle = '#2e3b2c';
    ctx.lineWidth = 6;
    ctx.lineCap = 'round';
    ctx.stroke();
  }

  // Soybean paste soup with tofu, courgette and spring onion.
  function soup() {
    const { cx, cy } = wellCentre(WELLS.soup);
    withShadow(12, 5, 'rgba(80, 80, 80, 0.3)', () => {
      ellipse(cx, cy, 108, 102, 0, '#f9f9f7');
    });
    ellipse(cx, cy, 108, 102, 0, null, '#d9d4cc', 3);
    const broth = ctx.createRadialGradient(cx - 20, cy - 25, 10, cx, cy, 92);
    broth.addColorStop(0, '#e9b56f');
    broth.addColorStop(1, '#c98a3f');
    ellipse(cx, cy, 90, 85, 0, broth);
    ellipse(cx, cy, 90, 85, 0, null, 'rgba(120, 70, 20, 0.35)', 2);
    const tofu = [[-45, -30, 0.2], [20, -45, -0.3], [35, 20, 0.5], [-30, 30, -0.1], [-5, -5, 0.8]];
    for (const [x, y, r] of tofu) {
      ctx.save();
      ctx.translate(cx + x, cy + y);
      ctx.rotate(r);
      roundRect(-15, -15, 30, 30, 5);
      ctx.fillStyle = '#fffaf0';
      ctx.fill();
      ctx.strokeStyle = '#e6d6bb';
      ctx.lineWidth = 2;
      ctx.stroke();
      ctx.restore();
    }
    for (const [x, y] of [[55, -15], [-60, 5], [10, 55]]) {
      ellipse(cx + x, cy + y, 17, 13, 0.3, '#cfe59a', '#8fb35a', 3);
    }
    for (const [x, y] of [[-15, -55], [60, 45], [-55, 55], [25, -10], [-70, -25]]) {
      ellipse(cx + x, cy + y, 7, 6, 0, null, '#4f9a3a', 3.5);
    }
  }

  // Steam rising over the soup: it is still warm.
  function steam() {
    const { cx } = wellCentre(WELLS.soup);
    ctx.strokeStyle = 'rgba(255, 255, 255, 0.9)';
    ctx.lineWidth = 9;
    ctx.lineCap = 'round';
    for (const dx of [-45, 0, 45]) {
      ctx.beginPath();
      const x = cx + dx;
      ctx.moveTo(x, 445);
      ctx.bezierCurveTo(x - 22, 420, x + 22, 400, x, 375);
      ctx.stroke();
    }
  }

  // Kimchi: a heap of red cabbage pieces with pale stems.
  function kimchiPiece(x, y, length, width, rotation) {
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(rotation);
    ctx.beginPath();
    ctx.moveTo(-length, 0);
    ctx.bezierCurveTo(-length * 0.6, -width * 1.3, length * 0.5, -width * 1.1, length, -width * 0.2);
    ctx.bezierCurveTo(length * 0.7, width * 0.9, -length * 0.4, width * 1.2, -length, 0);
    ctx.closePath();
    ctx.fillStyle = '#dd4a2c';
    ctx.fill();
    ctx.strokeStyle = '#b5341c';
    ctx.lineWidth = 2;
    ctx.stroke();
    ctx.beginPath();
    ctx.moveTo(-length * 0.8, width * 0.05);
    ctx.quadraticCurveTo(0, -width * 0.35, length * 0.75, -width * 0.2);
    ctx.strokeStyle = '#f8c9a8';
    ctx.lineWidth = width * 0.3;
    ctx.lineCap = 'round';
    ctx.stroke();
    ctx.restore();
  }

  function kimchi() {
    const { cx, cy } = wellCentre(WELLS.left);
    const pieces = [
      [-30, 35, 36, 26, 0.2], [30, 38, 34, 25, -0.4], [-38, -25, 34, 24, 0.9], [35, -30, 36, 26, -1.0],
      [0, -42, 32, 24, 0.1], [-8, 12, 40, 28, -0.5], [22, 5, 34, 25, 1.3], [-30, 0, 30, 22, 2.2],
    ];
    for (const [x, y, length, width, rotation] of pieces) kimchiPiece(cx + x, cy + y, length, width, rotation);
    for (let i = 0; i < 30; i += 1) {
      ellipse(cx - 60 + random() * 120, cy - 55 + random() * 110, 2.2, 1.4, random() * 3, '#a81f10');
    }
  }

  // Rolled omelette slices with carrot and spring onion bits.
  function omelette() {
    const { cx, cy } = wellCentre(WELLS.middle);
    const slices = [[-36, -32], [34, -30], [-34, 34], [36, 36]];
    for (const [x, y] of slices) {
      withShadow(6, 3, 'rgba(120, 90, 20, 0.3)', () => {
        roundRect(cx + x - 34, cy + y - 28, 68, 56, 22);
        ctx.fillStyle = '#ffd54a';
        ctx.fill();
      });
      roundRect(cx + x - 34, cy + y - 28, 68, 56, 22);
      ctx.strokeStyle = '#e8a91e';
      ctx.lineWidth = 3;
      ctx.stroke();
      // The roll's spiral.
      ctx.beginPath();
      for (let t = 0; t < 3.2 * Math.PI; t += 0.2) {
        const r = 3 + t * 2.3;
        const px = cx + x + Math.cos(t) * r * 1.2;
        const py = cy + y + Math.sin(t) * r;
        if (t === 0) ctx.moveTo(px, py);
        else ctx.lineTo(px, py);
      }
      ctx.strokeStyle = '#f2b630';
      ctx.lineWidth = 3;
      ctx.stroke();
      ellipse(cx + x - 14, cy + y + 12, 4, 3, 0, '#f0772d');
      ellipse(cx + x + 16, cy + y - 10, 4, 3, 0, '#5aa43c');
    }
  }

  // Broccoli florets and cherry tomatoes.
  function greens() {
    const { cx, cy } = wellCentre(WELLS.right);
    const florets = [[-35, -25], [30, 30], [-30, 38]];
    for (const [x, y] of florets) {
      ctx.save();
      ctx.translate(cx + x, cy + y);
      roundRect(-8, 0, 16, 30, 6);
      ctx.fillStyle = '#9ccc65';
      ctx.fill();
      for (const [bx, by, br] of [[-15, -4, 15], [14, -4, 15], [0, -16, 17], [0, 2, 14]]) {
        ellipse(bx, by, br, br, 0, '#3f8f2f', '#2f6f22', 2);
      }
      for (let i = 0; i < 10; i += 1) {
        ellipse(-20 + random() * 40, -26 + random() * 30, 2.5, 2.5, 0, '#5fb043');
      }
      ctx.restore();
    }
    for (const [x, y] of [[38, -32], [-2, 2]]) {
      withShadow(6, 3, 'rgba(120, 20, 20, 0.35)', () => {
        ellipse(cx + x, cy + y, 24, 23, 0, '#f2473f');
      });
      ellipse(cx + x - 8, cy + y - 9, 7, 4, -0.6, 'rgba(255, 255, 255, 0.7)');
      ctx.save();
      ctx.translate(cx + x, cy + y - 19);
      for (let k = 0; k < 5; k += 1) {
        ctx.rotate((Math.PI * 2) / 5);
        ellipse(0, -6, 3, 7, 0, '#3e8e2e');
      }
      ctx.restore();
    }
  }

  function spoon() {
    const x = 700;
    withShadow(10, 5, 'rgba(90, 70, 50, 0.35)', () => {
      ellipse(x, 235, 36, 50, 0, '#dde3e8');
      roundRect(x - 9, 275, 18, 360, 9);
      ctx.fillStyle = '#cfd6dc';
      ctx.fill();
    });
    const bowl = ctx.createRadialGradient(x - 12, 220, 5, x, 235, 50);
    bowl.addColorStop(0, '#ffffff');
    bowl.addColorStop(1, '#b9c2ca');
    ellipse(x, 235, 36, 50, 0, bowl, '#9aa5ae', 2);
    roundRect(x - 9, 275, 18, 360, 9);
    ctx.strokeStyle = '#9aa5ae';
    ctx.lineWidth = 2;
    ctx.stroke();
  }

  function chopsticks() {
    for (const x of [745, 770]) {
      withShadow(8, 5, 'rgba(90, 70, 50, 0.35)', () => {
        ctx.beginPath();
        ctx.moveTo(x - 5, 170);
        ctx.lineTo(x + 5, 170);
        ctx.lineTo(x + 8, 660);
        ctx.lineTo(x - 8, 660);
        ctx.closePath();
        const steel = ctx.createLinearGradient(x - 8, 0, x + 8, 0);
        steel.addColorStop(0, '#b8c1c9');
        steel.addColorStop(0.5, '#f4f6f8');
        steel.addColorStop(1, '#a9b3bc');
        ctx.fillStyle = steel;
        ctx.fill();
      });
    }
  }

  // A carton of milk, as every school lunch in Korea has one.
  function milk() {
    const x = 590;
    const y = 40;
    const carton = () => {
      ctx.beginPath();
      ctx.moveTo(x, y + 30);
      ctx.lineTo(x + 45, y);
      ctx.lineTo(x + 90, y + 30);
      ctx.lineTo(x + 90, y + 115);
      ctx.lineTo(x, y + 115);
      ctx.closePath();
    };
    withShadow(12, 6, 'rgba(90, 70, 50, 0.35)', () => {
      carton();
      ctx.fillStyle = '#ffffff';
      ctx.fill();
    });
    ctx.beginPath();
    ctx.moveTo(x, y + 30);
    ctx.lineTo(x + 45, y);
    ctx.lineTo(x + 90, y + 30);
    ctx.closePath();
    ctx.fillStyle = '#e3f2fd';
    ctx.fill();
    ctx.fillStyle = '#4a90d9';
    ctx.fillRect(x, y + 62, 90, 26);
    ellipse(x + 45, y + 75, 15, 9, 0, '#ffffff');
    carton();
    ctx.strokeStyle = '#9fb8cc';
    ctx.lineWidth = 3;
    ctx.stroke();
  }

  // Hearts and sparkles above the tray: enjoy your meal.
  function heart(x, y, s, color) {
    ctx.beginPath();
    ctx.moveTo(x, y + s * 0.9);
    ctx.bezierCurveTo(x - s * 1.4, y, x - s * 0.8, y - s * 0.9, x, y - s * 0.3);
    ctx.bezierCurveTo(x + s * 0.8, y - s * 0.9, x + s * 1.4, y, x, y + s * 0.9);
    ctx.fillStyle = color;
    ctx.fill();
  }

  function sparkle(x, y, s, color) {
    ctx.beginPath();
    ctx.moveTo(x, y - s);
    ctx.quadraticCurveTo(x, y, x + s, y);
    ctx.quadraticCurveTo(x, y, x, y + s);
    ctx.quadraticCurveTo(x, y, x - s, y);
    ctx.quadraticCurveTo(x, y, x, y - s);
    ctx.fillStyle = color;
    ctx.fill();
  }

  function cheer() {
    heart(120, 95, 34, '#ff7f8e');
    heart(215, 60, 22, '#ffa3ad');
    heart(470, 90, 26, '#ff7f8e');
    sparkle(320, 70, 24, '#ffc83d');
    sparkle(400, 125, 14, '#ffc83d');
    sparkle(45, 40, 14, '#ffc83d');
    sparkle(150, 730, 20, '#ffc83d');
    heart(330, 725, 26, '#ff7f8e');
    sparkle(520, 740, 16, '#ffc83d');
    heart(660, 725, 20, '#ffa3ad');
  }

  tablecloth();
  cheer();
  milk();
  tray();
  kimchi();
  omelette();
  greens();
  rice();
  soup();
  steam();
  spoon();
  chopsticks();
  return canvas.toDataURL('image/jpeg', quality);
}

// Runs inside the page: the JPEG as the board would show it, as a PNG.
async function decodeToPng(dataUrl) {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  canvas.getContext('2d').drawImage(image, 0, 0);
  return canvas.toDataURL('image/png');
}

const dataUrlBytes = (dataUrl) => Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');

async function renderPicture(previewFile) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    const dataUrl = await page.evaluate(drawLunch, { size: SIZE, quality: JPEG_QUALITY });
    if (previewFile) fs.writeFileSync(previewFile, dataUrlBytes(await page.evaluate(decodeToPng, dataUrl)));
    return dataUrl;
  } finally {
    await browser.close();
  }
}

function writeIntoSeed(dataUrl) {
  const source = fs.readFileSync(SEED_FILE, 'utf8');
  const found = source.match(PICTURE_PATTERN) || [];
  if (found.length !== 1) {
    throw new Error(`expected one JPEG data URL in ${SEED_FILE}, found ${found.length}`);
  }
  fs.writeFileSync(SEED_FILE, source.replace(PICTURE_PATTERN, () => dataUrl));
}

function optionValue(name) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : null;
}

async function main() {
  const dataUrl = await renderPicture(optionValue('--preview'));
  const jpeg = dataUrlBytes(dataUrl);
  if (!process.argv.includes('--dry-run')) writeIntoSeed(dataUrl);
  console.log(`${SIZE} × ${SIZE} JPEG: ${jpeg.length} bytes, ${dataUrl.length} characters as a data URL`);
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
