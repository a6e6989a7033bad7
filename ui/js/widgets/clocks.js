// The two clocks: the digital one and the analog dial, both set once a second.
// @ts-check

import { $ } from '../dom.js';

export function digitalClockHtml() {
  return '<div class="w-clock"><span id="digital-clock">--:--</span></div>';
}

// 12-hour clock without a leading zero and without seconds: 0:05 and 12:05 both read 12:05.
function digitalClockText(date) {
  const hour = date.getHours() % 12 || 12;
  return hour + ':' + String(date.getMinutes()).padStart(2, '0');
}

const CLOCK_CENTRE = 50;

function polarPoint(radius, degrees) {
  const theta = (degrees * Math.PI) / 180;
  return [
    (CLOCK_CENTRE + radius * Math.cos(theta)).toFixed(2),
    (CLOCK_CENTRE + radius * Math.sin(theta)).toFixed(2),
  ];
}

function clockDialHtml() {
  let marks = '';
  let numerals = '';
  for (let i = 0; i < 12; i += 1) {
    const angle = i * 30 - 90;
    const major = i % 3 === 0;
    const [x1, y1] = polarPoint(major ? 38 : 40, angle);
    const [x2, y2] = polarPoint(44, angle);
    marks += `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="${major ? '#212529' : '#9e9e9e'}"` +
      ` stroke-width="${major ? 2.6 : 1.2}" stroke-linecap="round"/>`;
    const [nx, ny] = polarPoint(31, angle);
    numerals += `<text class="af-num" x="${nx}" y="${ny}">${i === 0 ? 12 : i}</text>`;
  }
  return marks + numerals;
}

function clockHandHtml(id, y1, y2, color, width) {
  return `<line id="${id}" x1="50" y1="${y1}" x2="50" y2="${y2}" stroke="${color}" stroke-width="${width}"` +
    ' stroke-linecap="round" transform="rotate(0 50 50)"/>';
}

export function analogClockHtml() {
  return '<div class="w-analog">' +
    '<svg class="analog-face" viewBox="0 0 100 100" role="img" aria-label="아날로그 시계">' +
    '<circle class="af-face" cx="50" cy="50" r="48" stroke-width="1.5"/>' +
    clockDialHtml() +
    clockHandHtml('af-hour', 50, 27, '#212529', 4.6) +
    clockHandHtml('af-min', 50, 17, '#212529', 3) +
    clockHandHtml('af-sec', 56, 14, '#ff5252', 1.4) +
    '<circle cx="50" cy="50" r="2.6" fill="#ff5252"/>' +
    '</svg></div>';
}

// Degrees clockwise from 12. The hands jump once a second; the hour hand
// moves with the minutes but not with the seconds.
function clockAngles(date) {
  const h = date.getHours() % 12;
  const m = date.getMinutes();
  const s = date.getSeconds();
  return { hour: h * 30 + m * 0.5, minute: m * 6 + s * 0.1, second: s * 6 };
}

function setHand(id, degrees) {
  const hand = $(id);
  if (hand) hand.setAttribute('transform', `rotate(${degrees} 50 50)`);
}

// Runs every second: writes one text and three attributes, nothing else.
export function updateClock() {
  const now = new Date();
  const digital = $('digital-clock');
  if (digital) {
    const text = digitalClockText(now);
    if (digital.textContent !== text) digital.textContent = text;
  }
  if (!$('af-hour')) return;
  const angles = clockAngles(now);
  setHand('af-hour', angles.hour);
  setHand('af-min', angles.minute);
  setHand('af-sec', angles.second);
}
