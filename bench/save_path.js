// Save path: a 5 MiB settings document through window.settings.save() in the
// real host, beside a plain write-and-rename of the same bytes in C++, in
// interleaved rounds of one run.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { makeHome, median, quantile, fixed, pad } = require('./lib/common');

const DOCUMENT_BYTES = 5 * 1024 * 1024;
const TARGET_RATIO = 2;

// A settings document of exactly `bytes` bytes of UTF-8: ordinary board
// settings (with Korean text) and a long base64-like picture, the way a
// teacher's background image ends up in the settings.
function makeDocument(bytes) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let seed = 0x2545f491;
  const next = () => {
    seed ^= seed << 13; seed >>>= 0;
    seed ^= seed >>> 17;
    seed ^= seed << 5; seed >>>= 0;
    return seed;
  };
  const settings = (picture) => JSON.stringify({
    version: 1,
    school: { name: '다솜초등학교', grade: 3, classroom: 2, teacher: '김선생' },
    theme: { frame: '#5d4037', board: 'cork' },
    widgets: Array.from({ length: 24 }, (_, index) => ({
      id: `w${index}`,
      kind: ['clock', 'calendar', 'lunch', 'memo', 'timetable', 'banner'][index % 6],
      x: index % 12, y: Math.floor(index / 12), w: 2, h: 2,
      text: '오늘도 즐거운 하루! 알림장을 꼭 확인하세요.',
    })),
    background: 'data:image/jpeg;base64,' + picture,
  });
  const overhead = Buffer.byteLength(settings(''));
  const length = bytes - overhead;
  const chars = new Array(length);
  for (let i = 0; i < length; i += 1) chars[i] = alphabet[next() & 63];
  const text = settings(chars.join(''));
  if (Buffer.byteLength(text) !== bytes) throw new Error('the document came out at the wrong size');
  return text;
}

// The C++ baseline: one "save" line in, one time in milliseconds out.
class PlainSaver {
  constructor(binary, contentFile, folder) {
    this.child = spawn(binary, [contentFile, folder], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    this.waiting = [];
    this.exited = new Promise((resolve) => this.child.on('exit', (code, signal) => resolve({ code, signal })));
    this.exited.then(({ code, signal }) => {
      for (const entry of this.waiting.splice(0)) {
        entry.reject(new Error(`the plain saver exited (${code ?? signal}): ${this.stderr.trim()}`));
      }
    });
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => {
      const entry = this.waiting.shift();
      if (entry) entry.resolve(Number(line));
    });
  }

  // `durable` adds the flushes of the file and its folder that the host's
  // save makes so that a power cut leaves the old or the new file whole.
  save({ durable = false } = {}) {
    return new Promise((resolve, reject) => {
      this.waiting.push({ resolve, reject });
      this.child.stdin.write(durable ? 'save durable\n' : 'save\n');
    });
  }

  async stop() {
    this.child.stdin.end('quit\n');
    const { code, signal } = await this.exited;
    if (code !== 0) throw new Error(`the plain saver ended with ${code ?? signal}: ${this.stderr.trim()}`);
  }
}

const HOST_SAVE = `
  const start = performance.now();
  await window.settings.save(window.__benchDocument);
  return performance.now() - start;`;

async function run({ Probe, plainBinary, rounds = 40, warmup = 3, log = console.log }) {
  const document = makeDocument(DOCUMENT_BYTES);
  const bytes = Buffer.from(document, 'utf8');
  const home = makeHome('save');
  const plainFolder = path.join(home.root, 'plain');
  fs.mkdirSync(plainFolder);
  const contentFile = path.join(home.root, 'document.json');
  fs.writeFileSync(contentFile, bytes);

  const probe = new Probe(home);
  const plain = new PlainSaver(plainBinary, contentFile, plainFolder);
  const checkFiles = (when) => {
    if (!fs.readFileSync(home.settingsFile).equals(bytes)) {
      throw new Error(`the host's settings file differs from the document ${when}`);
    }
    if (!fs.readFileSync(path.join(plainFolder, 'settings.json')).equals(bytes)) {
      throw new Error(`the plain saver's file differs from the document ${when}`);
    }
  };
  try {
    await probe.ready();
    // The document goes into the page once; every round saves that string.
    const length = await probe.eval(`window.__benchDocument = ${JSON.stringify(document)};
      return window.__benchDocument.length;`, 'main');
    if (length !== document.length) throw new Error('the document did not arrive whole in the page');

    const host = [];
    const baseline = [];
    const durableBaseline = [];
    for (let round = 0; round < warmup + rounds; round += 1) {
      // Rotate which side goes first, so none always follows another.
      const sides = [
        async () => { const ms = await probe.eval(HOST_SAVE); if (round >= warmup) host.push(ms); },
        async () => { const ms = await plain.save(); if (round >= warmup) baseline.push(ms); },
        async () => { const ms = await plain.save({ durable: true }); if (round >= warmup) durableBaseline.push(ms); },
      ];
      for (let turn = 0; turn < sides.length; turn += 1) await sides[(round + turn) % sides.length]();
      if (round === 0) checkFiles('after the first save');
    }
    checkFiles('after the last save');
    if ([host, baseline, durableBaseline].some((values) => values.some((ms) => !(ms >= 0)))) {
      throw new Error('a save answered no time');
    }

    const hostMedian = median(host);
    const plainMedian = median(baseline);
    const durableMedian = median(durableBaseline);
    const ratio = hostMedian / plainMedian;
    const durableRatio = hostMedian / durableMedian;
    const spread = (values) => `${fixed(quantile(values, 0.25), 2)}–${fixed(quantile(values, 0.75), 2)}`;
    const verdict = (value) => `target ≤ ${TARGET_RATIO}×: ${value <= TARGET_RATIO ? 'met' : 'NOT met'}`;
    log(`document: ${bytes.length} bytes of UTF-8 (${fixed(bytes.length / 1048576, 2)} MiB), ` +
        `${rounds} interleaved rounds after ${warmup} warm-up rounds`);
    log(`  host   window.settings.save()          median ${pad(fixed(hostMedian, 2), 8)} ms   (p25–p75 ${spread(host)} ms)`);
    log(`  plain  C++ write + rename              median ${pad(fixed(plainMedian, 2), 8)} ms   (p25–p75 ${spread(baseline)} ms)`);
    log(`  plain  C++ write + fsync + rename + fsync of the folder (what the host does)` +
        `  median ${pad(fixed(durableMedian, 2), 8)} ms   (p25–p75 ${spread(durableBaseline)} ms)`);
    log(`  ratio host/durable plain: ${fixed(durableRatio, 2)}×   (${verdict(durableRatio)})`);
    log(`  ratio host/plain without flushes: ${fixed(ratio, 2)}×`);
    return { hostMedian, plainMedian, durableMedian, ratio, durableRatio, host, baseline, durableBaseline };
  } catch (error) {
    if (probe.stderr.trim()) error.message += `\nhost stderr:\n${probe.stderr.trim().slice(-2000)}`;
    throw error;
  } finally {
    await probe.stop();
    await plain.stop().catch(() => {});
    home.remove();
  }
}

module.exports = { run, makeDocument };
