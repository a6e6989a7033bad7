// Screenshots of a board holding every widget type, for a person to look at:
// in Chromium at 1600 × 950 and 900 × 600, and in the real host window.
// Started by tools/screenshots.sh (make screenshots), which provides the X
// server and the session bus the host needs.
//
//   node tools/screenshots.js BUILD_DIR [--only=ladder]
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const repo = path.resolve(__dirname, '..');
const buildDir = path.resolve(repo, process.argv.slice(2).find((arg) => !arg.startsWith('--')) || 'build');
const outDir = path.join(buildDir, 'screenshots');
process.env.DASOMPAN_PROBE = path.join(buildDir, 'tests', 'dasompan_probe');
process.env.DASOMPAN_BIN = path.join(buildDir, 'bin', 'dasompan');
const { openBoard, FakeHost, closeBrowsers } = require('../test-support/browser-board');
const { Probe, makeHome, waitFor } = require('../test-support/host-probe');

// Every widget type once, laid out the way a teacher might.
const BOARD = JSON.stringify({
  theme: 'forest',
  school: null,
  widgets: [
    { id: 'banner', type: 'text', x: 0, y: 0, w: 5, h: 1, text: '오늘도 즐거운 하루!', color: '#fff176', align: 'center' },
    { id: 'clock', type: 'clock', x: 5, y: 0, w: 3, h: 1 },
    { id: 'analog', type: 'analogclock', x: 8, y: 0, w: 2, h: 2 },
    { id: 'draw1', type: 'draw', x: 10, y: 0, w: 1, h: 1 },
    { id: 'timer1', type: 'timer', x: 11, y: 0, w: 1, h: 1 },
    { id: 'link1', type: 'weblink', x: 10, y: 1, w: 1, h: 1, url: 'https://www.example.org/', name: '학교 홈페이지' },
    { id: 'link2', type: 'weblink', x: 11, y: 1, w: 1, h: 1, url: '', name: '' },
    { id: 'calendar', type: 'calendar', x: 0, y: 1, w: 3, h: 4 },
    { id: 'meal', type: 'meal', x: 3, y: 1, w: 5, h: 2 },
    { id: 'tt1', type: 'timetable', x: 3, y: 3, w: 2, h: 3, name: '김다솜' },
    { id: 'memo1', type: 'memo', x: 5, y: 3, w: 3, h: 3, title: '준비물', text: '색연필\n가위와 풀' },
    { id: 'schedule', type: 'schedule', x: 8, y: 2, w: 4, h: 4 },
    { id: 'banner2', type: 'text', x: 0, y: 6, w: 12, h: 2, text: '차례차례 줄을 서요\n복도에서는 사뿐사뿐', color: '#ffffff' },
  ],
});

async function inChromium(width, height) {
  const board = await openBoard({ host: new FakeHost({ file: BOARD }), viewport: { width, height } });
  try {
    await board.page.evaluate(() => document.fonts.ready);
    await board.page.waitForTimeout(300);
    const file = path.join(outDir, `chromium-${width}x${height}.png`);
    await board.page.screenshot({ path: file });
    return file;
  } finally {
    await board.close();
  }
}

// `document`: the settings file's text, or null for a first start (the
// example board).
async function inHost(document, name) {
  const home = makeHome();
  if (document !== null) {
    fs.mkdirSync(home.settingsFolder, { recursive: true });
    fs.writeFileSync(home.settingsFile, document);
  }
  const probe = new Probe(home);
  try {
    await probe.ready();
    await waitFor(() => probe.eval('return document.querySelector("#grid-canvas .gw") !== null'), 'the board to boot');
    await probe.eval('await document.fonts.ready; await new Promise((r) => setTimeout(r, 300)); return 1');
    const file = path.join(outDir, `${name}.png`);
    await probe.request('snapshot', { label: 'main', path: file });
    return file;
  } finally {
    await probe.stop();
    home.remove();
  }
}

// A timer window opened from the board's tile, in the board's `theme`:
// counting down, then just finished.
async function timerInHost(theme) {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ ...JSON.parse(BOARD), theme }));
  const probe = new Probe(home);
  try {
    await probe.booted();
    await probe.eval('document.querySelector("#grid-canvas [data-icon-open=timer]").click(); return 1');
    const [timer] = await waitFor(async () => {
      const open = (await probe.windows()).filter((w) => w.label.startsWith('timer_') && w.visible);
      return open.length === 1 && open;
    }, 'the timer window');
    await probe.ready(timer.label);
    const display = () => probe.eval('return document.getElementById("cd-display").textContent', timer.label);
    await probe.eval('await document.fonts.ready; document.getElementById("cd-start").click(); return 1', timer.label);
    await waitFor(async () => (await display()) === '04:58', 'the countdown to run');
    const running = path.join(outDir, `host-timer-${theme}-running.png`);
    await probe.request('snapshot', { label: timer.label, path: running });
    await probe.eval(`const field = document.getElementById('cd-input');
      field.value = '0.02';
      field.dispatchEvent(new Event('input'));
      document.getElementById('cd-start').click();
      return 1`, timer.label);
    await waitFor(() => probe.eval('return document.getElementById("cd-display").classList.contains("is-done")', timer.label),
      'the countdown to end');
    const finished = path.join(outDir, `host-timer-${theme}-finished.png`);
    await probe.request('snapshot', { label: timer.label, path: finished });
    return [running, finished];
  } finally {
    await probe.stop();
    home.remove();
  }
}

// The marble race in the host, in a frame of the board as the draw dialog
// shows it: every course at the start, in mid-race and at the winner.
async function marbleRaceInHost() {
  const home = makeHome();
  const probe = new Probe(home);
  const files = [];
  try {
    await probe.booted();
    await probe.eval(`
      const frame = document.createElement('iframe');
      frame.id = 'marble-shot';
      frame.src = 'tools/marble-race/index.html';
      frame.style.cssText = 'position:fixed;left:150px;top:120px;width:1300px;height:720px;border:0;border-radius:12px;z-index:99999;background:#11141a';
      document.body.append(frame);
      return 1`);
    const inGame = (body) => probe.eval(`const w = document.getElementById('marble-shot').contentWindow; ${body}`);
    await waitFor(() => inGame('return !!(w.roulette && w.document.querySelectorAll("#sltMap option").length > 0)'), 'the game to start');
    await inGame('await w.document.fonts.ready; return 1');
    const maps = await inGame('return w.roulette.getMaps().length');
    const names = ['김민준', '이서연', '박도윤', '최하은', '정시우', '강지유', '조하준', '윤서아', '장은우', '임지호',
      '한예린', '오건우', '서다인', '신유찬', '권나윤', '황주원', '안채원', '송태오', '류하린', '전민재*2'];
    const settle = () => inGame('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return 1');
    for (let map = 0; map < maps; map += 1) {
      await inGame(`
        const select = w.document.getElementById('sltMap');
        select.value = '${map}';
        select.dispatchEvent(new Event('change'));
        const field = w.document.getElementById('in_names');
        field.value = ${JSON.stringify(names.join(','))};
        field.dispatchEvent(new Event('input', { bubbles: true }));
        w.document.getElementById('btnShuffle').click();
        return 1`);
      await settle();
      const shoot = async (moment) => {
        const file = path.join(outDir, `host-marble-race-${map + 1}-${moment}.png`);
        await probe.request('snapshot', { label: 'main', path: file });
        files.push(file);
      };
      await shoot('start');
      // Mid-race: the leader about halfway down the course.
      await inGame(`w.document.getElementById("btnStart").click();
        const race = w.roulette.race;
        while (!w.roulette.result && race.marbles[race.leader()].body.getPosition().y < race.course.goal.y * 0.5) w.roulette.stepFrames(1);
        return 1`);
      for (let i = 0; i < 20; i += 1) await settle();
      await shoot('mid');
      await inGame('while (!w.roulette.result) w.roulette.stepFrames(30); w.roulette.stepFrames(40); return 1');
      await inGame('await new Promise((r) => setTimeout(r, 900)); return 1');
      await shoot('winner');
    }
  } finally {
    await probe.stop();
    home.remove();
  }
  return files;
}

const DRAW_NAMES = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은', '조예준', '윤지우', '임도윤', '한서윤',
  '오시우', '서하준', '신지민', '권은우', '황유나', '안주원', '송민준', '전하린', '홍건우', '유채원',
  '고은서', '문태윤', '양지아', '손우현', '배수빈', '백시현', '허준서', '남궁민', '노예린', '하지안'];

// The draw dialog in the host window: the wheel at rest with 2, 8 and 30
// names (one with a long name), turning, and its winner with the confetti.
async function drawInHost() {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, BOARD);
  const probe = new Probe(home);
  const files = [];
  const shot = async (name) => {
    const file = path.join(outDir, `host-draw-${name}.png`);
    await probe.request('snapshot', { label: 'main', path: file });
    files.push(file);
  };
  // Types the list into the name field as a teacher pastes it, then lets
  // the wheel settle.
  const setNames = (names) => probe.eval(`
    document.getElementById('draw-name-clear').click();
    const input = document.getElementById('draw-name-input');
    input.value = ${JSON.stringify(names.join(','))};
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    await new Promise((r) => setTimeout(r, 400));
    return 1`);
  try {
    await probe.ready();
    await waitFor(() => probe.eval('return document.querySelector("#grid-canvas .gw") !== null'), 'the board to boot');
    await probe.eval(`await document.fonts.ready;
      document.querySelector('[data-icon-open="draw"]').click();
      document.querySelector('[data-draw-tab="roulette"]').click();
      await new Promise((r) => setTimeout(r, 300));
      return 1`);
    await setNames(['김민수', '이서연']);
    await shot('2-names');
    await setNames(['김민수', '이서연', '박지호', '최수아', '정우진', '강하은', '조예준', '가나다라마바사아자']);
    await shot('8-names');
    await setNames(DRAW_NAMES);
    await shot('30-names');
    await probe.eval(`document.getElementById('roulette-spin').click();
      await new Promise((r) => setTimeout(r, 1200));
      return 1`);
    await shot('spinning');
    await probe.eval(`for (let i = 0; i < 200 && !document.querySelector('#roulette-result .draw-pill'); i += 1) {
        await new Promise((r) => setTimeout(r, 100));
      }
      await new Promise((r) => setTimeout(r, 700));
      return 1`);
    await shot('winner');
    return files;
  } finally {
    await probe.stop();
    home.remove();
  }
}

const LADDER_NAMES = ['김민수', '이서연', '박지호', '최수아', '정우진', '강하은'];
const LADDER_RESULTS = ['1등', '청소 당번', '발표', '간식', '칠판 지우기', '통과'];

// The draw dialog's ladder with six names and their results typed in, before
// and after "전체 사다리 타기", and the race view with the names handed over.
async function ladderAndRaceInHost() {
  const home = makeHome();
  fs.mkdirSync(home.settingsFolder, { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ ...JSON.parse(BOARD), draw: { names: LADDER_NAMES } }));
  const probe = new Probe(home);
  const files = [];
  const shot = async (name) => {
    const file = path.join(outDir, `host-draw-${name}.png`);
    await probe.request('snapshot', { label: 'main', path: file });
    files.push(file);
  };
  try {
    await probe.booted();
    await probe.eval(`await document.fonts.ready;
      document.querySelector('[data-icon-open="draw"]').click();
      document.querySelector('[data-draw-tab="ladder"]').click();
      await new Promise((r) => setTimeout(r, 300));
      const results = ${JSON.stringify(LADDER_RESULTS)};
      document.querySelectorAll('#ladder-bottom-row .ladder-slot-input').forEach((box, i) => {
        box.value = results[i];
        box.dispatchEvent(new Event('input', { bubbles: true }));
      });
      return 1`);
    await shot('ladder-6-names');
    await probe.eval(`document.getElementById('ladder-start-all-btn').click();
      await new Promise((r) => setTimeout(r, 1500));
      return 1`);
    await shot('ladder-running');
    // The runners move a fixed step per frame, so the run lasts as many
    // frames as the longest path needs: minutes on a busy virtual screen.
    await waitFor(() => probe.eval('return !!document.querySelector("#ladder-result .draw-pill")'), 'the full run to end', 480000);
    await probe.eval('await new Promise((r) => setTimeout(r, 600)); return 1');
    await shot('ladder-after-run-all');
    await probe.eval(`document.getElementById('ladder-reveal-btn').click();
      await new Promise((r) => setTimeout(r, 600));
      return 1`);
    await shot('ladder-revealed');

    await probe.eval(`document.querySelector('[data-draw-tab="marble"]').click(); return 1`);
    const field = 'return document.getElementById("marble-race-frame").contentDocument.getElementById("in_names").value';
    await waitFor(async () => (await probe.eval(field)) === LADDER_NAMES.join(','), 'the names in the race');
    await probe.eval('await new Promise((r) => setTimeout(r, 800)); return 1');
    await shot('marble-view');
    return files;
  } finally {
    await probe.stop();
    home.remove();
  }
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  // `--only=ladder` takes just the ladder's and the race view's pictures in the host.
  if (process.argv.includes('--only=ladder')) {
    const files = await ladderAndRaceInHost();
    for (const file of files) console.log(path.relative(repo, file));
    return;
  }
  const files = [await inChromium(1600, 950), await inChromium(900, 600)];
  if (process.env.DISPLAY) {
    files.push(await inHost(BOARD, 'host-1600x950'));
    files.push(await inHost(null, 'host-first-run-1600x950'));
    files.push(...(await timerInHost('forest')), ...(await timerInHost('pink')));
    files.push(...(await marbleRaceInHost()));
    files.push(...(await drawInHost()));
    files.push(...(await ladderAndRaceInHost()));
  }
  else console.log('no DISPLAY: the host window is left out (run tools/screenshots.sh)');
  for (const file of files) console.log(path.relative(repo, file));
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exitCode = 1;
}).finally(closeBrowsers);
