// The week schedule in Chromium, driven with real pointer and keyboard input:
// which week it lists, which row is today's, editing a day in place, the
// size buttons and the colour swatch, and what both stores keep.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { withDayBoard, bothStores, scheduleRows, storedDocument, waitFor } = require('./day-board');

const KEYS_OF_WEEK = (dates) => dates.map(([m, d]) => `2026${String(m).padStart(2, '0')}${String(d).padStart(2, '0')}`);
const WEEKDAY_NAMES = ['월', '화', '수', '목', '금'];

const dayText = (key) => `.sched-text[data-sched-key="${key}"]`;
const dayBox = (key) => `.sched-detail:has(> ${dayText(key)})`;
const rowOf = (key) => `.sched-row:has(${dayText(key)})`;

test('on a Saturday and on a Sunday the schedule lists the coming Monday to Friday, without a today mark', async () => {
  for (const now of [new Date(2026, 7, 22, 9, 0), new Date(2026, 7, 23, 21, 0)]) {
    await withDayBoard({ now }, async ({ page }) => {
      const rows = await scheduleRows(page);
      assert.deepEqual(rows.map((r) => [r.day, r.date]),
        [['월', '8/24'], ['화', '8/25'], ['수', '8/26'], ['목', '8/27'], ['금', '8/28']], `on ${now.toDateString()}`);
      assert.deepEqual(rows.map((r) => r.today), [false, false, false, false, false]);
    });
  }
});

test('the schedule follows the picked day, and marks today only in the week that holds it', async () => {
  // Today is Wednesday 19 August 2026; each case picks a day of the calendar's month.
  const CASES = [
    { pick: 19, monday: [8, 17], today: 2 },
    { pick: 22, monday: [8, 24], today: -1 },
    { pick: 23, monday: [8, 24], today: -1 },
    { pick: 14, monday: [8, 10], today: -1 },
    { pick: 31, monday: [8, 31], today: -1 },
    { pick: 17, monday: [8, 17], today: 2 },
  ];
  await withDayBoard({}, async ({ page }) => {
    for (const { pick, monday, today } of CASES) {
      await page.click(`#home-calendar [data-date="${pick}"]`);
      const rows = await scheduleRows(page);
      const dates = [0, 1, 2, 3, 4].map((n) => {
        const d = new Date(2026, monday[0] - 1, monday[1] + n);
        return [d.getMonth() + 1, d.getDate()];
      });
      assert.deepEqual(rows.map((r) => r.date), dates.map(([m, d]) => `${m}/${d}`), `picked ${pick}`);
      assert.deepEqual(rows.map((r) => r.key), KEYS_OF_WEEK(dates), `picked ${pick}`);
      assert.deepEqual(rows.map((r) => r.day), WEEKDAY_NAMES);
      assert.deepEqual(rows.map((r) => r.today), [0, 1, 2, 3, 4].map((i) => i === today), `today mark, picked ${pick}`);
    }
  });
});

test('a day is edited in place: a click on its empty box starts typing, Enter stores the text in both stores', async () => {
  await withDayBoard({}, async (board) => {
    const { page } = board;
    const key = '20260818';
    const box = await page.locator(dayBox(key)).boundingBox();
    // The empty margin at the right of the box, away from the text line.
    await page.mouse.click(box.x + box.width - 60, box.y + box.height - 4);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.schedKey), key);
    await page.keyboard.type('받아쓰기 ');
    await page.keyboard.press('Enter');
    const doc = await bothStores(board, (d) => (d.events || {})[key] === '받아쓰기', 'the typed text stored, trimmed');
    assert.deepEqual(doc.eventStyles, {});
    const shown = await page.$eval(dayText(key), (el) => ({ editable: el.isContentEditable, text: el.innerText }));
    assert.equal(shown.editable, false, 'Enter ended the edit');
    assert.equal(shown.text.includes('\n'), false, 'Enter put no line break into the day');
  });
});

test('a day\'s text is shown as text, never as markup', async () => {
  const key = '20260820';
  const text = '<img src=x onerror="window.injected=1"> & <b>준비물</b>';
  await withDayBoard({ doc: { events: { [key]: text } } }, async ({ page }) => {
    assert.equal(await page.$eval(dayText(key), (el) => el.textContent), text);
    assert.equal(await page.$$eval('.sched-card img, .sched-card b', (els) => els.length), 0);
    assert.equal(await page.evaluate(() => window.injected), undefined);
  });
});

test('emptying a day deletes its text and keeps its size and colour', async () => {
  const key = '20260820';
  const style = { scale: 1.3, color: '#e03131' };
  const doc = { events: { [key]: '체험학습', '20260821': '현장 학습' }, eventStyles: { [key]: style } };
  await withDayBoard({ doc }, async (board) => {
    const { page } = board;
    await page.click(dayText(key));
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    // A press elsewhere on the board ends the edit.
    await page.mouse.click(1500, 850);
    const saved = await bothStores(board, (d) => !(key in d.events), 'the emptied day removed');
    assert.deepEqual(saved.events, { '20260821': '현장 학습' });
    assert.deepEqual(saved.eventStyles, { [key]: style });
    assert.equal(await page.$eval(dayText(key), (el) => el.dataset.scale), '1.3');
  });
});

test('the size buttons step by 0.15 between 0.7 and 1.6; back at 1 the scale and an empty style are dropped', async () => {
  // Each press, and the stored style of the day after it.
  const PRESSES = [
    ['+', { scale: 1.15 }], ['+', { scale: 1.3 }], ['+', { scale: 1.45 }], ['+', { scale: 1.6 }], ['+', { scale: 1.6 }],
    ['−', { scale: 1.45 }], ['−', { scale: 1.3 }], ['−', { scale: 1.15 }], ['−', null],
    ['−', { scale: 0.85 }], ['−', { scale: 0.7 }], ['−', { scale: 0.7 }],
    ['+', { scale: 0.85 }], ['+', null],
  ];
  const plain = '20260817';
  const coloured = '20260818';
  const doc = { events: { [plain]: '국어', [coloured]: '수학' }, eventStyles: { [coloured]: { color: '#1971c2' } } };
  await withDayBoard({ doc }, async (board) => {
    const { page } = board;
    const press = async (key, sign) => {
      await page.hover(`${rowOf(key)} .sched-detail`);
      await page.click(`${rowOf(key)} [data-delta="${sign === '+' ? 1 : -1}"]`);
    };
    const baseSize = await page.$eval(dayText(plain), (el) => parseFloat(el.style.fontSize));
    for (const [i, [sign, expected]] of PRESSES.entries()) {
      await press(plain, sign);
      await press(coloured, sign);
      const styles = await page.evaluate(([a, b]) => [state.eventStyles[a] || null, state.eventStyles[b] || null], [plain, coloured]);
      assert.deepEqual(styles[0], expected, `press ${i + 1} (${sign}) on a day without colour`);
      assert.deepEqual(styles[1], { ...(expected || {}), color: '#1971c2' }, `press ${i + 1} (${sign}) on a coloured day`);
      const scale = await page.$eval(dayText(plain), (el) => el.dataset.scale);
      assert.equal(scale, String(expected ? expected.scale : 1), `data-scale after press ${i + 1}`);
      if (i === 3) {
        const size = await page.$eval(dayText(plain), (el) => parseFloat(el.style.fontSize));
        assert.ok(size > baseSize * 1.4, `at 1.6 the text is larger (${size}px vs ${baseSize}px)`);
      }
    }
    const saved = await bothStores(board, (d) => !(plain in d.eventStyles), 'the last press stored');
    assert.deepEqual(saved.eventStyles, { [coloured]: { color: '#1971c2' } });
    assert.deepEqual(saved.events, doc.events, 'the size buttons leave the texts alone');
  });
});

test('the colour swatch stores the chosen colour and paints the day and the swatch at once', async () => {
  const key = '20260819';
  await withDayBoard({ doc: { events: { [key]: '현장 체험' }, eventStyles: { [key]: { scale: 1.15 } } } }, async (board) => {
    const { page } = board;
    const input = `input[data-sched-color="${key}"]`;
    assert.equal(await page.$eval(input, (el) => el.value), '#212529', 'a day without colour starts at the default');
    // fill() sends the input and change events a pick in the chooser sends.
    await page.fill(input, '#2f9e44');
    const painted = await page.evaluate(([text, picker]) => ({
      text: getComputedStyle(document.querySelector(text)).color,
      swatch: getComputedStyle(document.querySelector(picker).closest('.sched-color')).backgroundColor,
      value: document.querySelector(picker).value,
    }), [dayText(key), input]);
    assert.deepEqual(painted, { text: 'rgb(47, 158, 68)', swatch: 'rgb(47, 158, 68)', value: '#2f9e44' });
    const saved = await bothStores(board, (d) => d.eventStyles[key] && d.eventStyles[key].color === '#2f9e44', 'the colour stored');
    assert.deepEqual(saved.eventStyles[key], { scale: 1.15, color: '#2f9e44' });

    // The default colour is a colour like any other once chosen.
    await page.fill(input, '#212529');
    await bothStores(board, (d) => d.eventStyles[key].color === '#212529', 'the default colour stored');
    // A rebuild draws the day from the stored style.
    await page.evaluate(() => buildGrid());
    assert.equal(await page.$eval(dayText(key), (el) => el.style.color), 'rgb(33, 37, 41)');
    assert.equal((await storedDocument(page)).events[key], '현장 체험');
  });
});

test('all days are fitted together to the sizes each would get alone', async () => {
  const events = {
    '20260817': '국어',
    '20260818': '과학 실험 보고서 제출, 실험복과 보안경을 꼭 챙겨 오세요',
    '20260819': '현장\n체험학습',
    '20260821': 'ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ',
  };
  await withDayBoard({ doc: { events, eventStyles: { '20260817': { scale: 0.7 } } } }, async ({ page }) => {
    const sizes = await page.evaluate(() => {
      const read = () => [...document.querySelectorAll('.sched-text')].map((el) => el.style.fontSize);
      fitAllScheduleDetails();
      const together = read();
      for (const box of document.querySelectorAll('.sched-detail')) fitText(box, '.sched-text', 0.62);
      return { together, alone: read() };
    });
    assert.deepEqual(sizes.together, sizes.alone);
    assert.equal(new Set(sizes.together).size > 2, true, `days of different texts get different sizes (${sizes.together})`);
  });
});

test('pasting into a day takes only the text', async () => {
  const key = '20260819';
  await withDayBoard({}, async (board) => {
    const { page } = board;
    await page.click(`.sched-detail:has(> .sched-text[data-sched-key="${key}"])`);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/html', '<img src="x" alt="그림"><b>준비물</b>');
      data.setData('text/plain', '준비물');
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    const inside = await page.$eval(`.sched-text[data-sched-key="${key}"]`, (el) => ({ html: el.innerHTML, text: el.textContent }));
    assert.deepEqual(inside, { html: '준비물', text: '준비물' });
    await page.keyboard.press('Enter');
    await bothStores(board, (d) => (d.events || {})[key] === '준비물', 'the pasted text stored');
  });
});

// A day of 10,002 characters whose emoji stands across the limit: kept, it
// is its first 9,999 letters (the emoji would be cut in half).
const HEAD = '가'.repeat(9999);
const OVER = HEAD + '😀끝';
const CUT_TOAST = '일정은 10,000자까지만 넣을 수 있어 넘친 뒷부분을 잘랐습니다';
const toastText = (page) => page.$eval('#app-toast', (el) => (el.hidden ? '' : el.textContent));

// Restarts the board on its stores: the day must come back as it was kept,
// and be kept so by the next save (which writes nothing when the loaded
// board is the stored one).
async function assertKeptAcrossRestart(board, key, kept) {
  await bothStores(board, (d) => (d.events || {})[key] === kept, 'the day kept in both stores');
  await board.reload();
  assert.equal(await board.page.$eval(dayText(key), (el) => el.textContent), kept, 'shown after the restart');
  assert.equal(await board.page.evaluate((day) => state.events[day], key), kept, 'the restart changed the day');
  await board.page.evaluate(() => saveState());
  const doc = await bothStores(board, () => true, 'both stores alike');
  assert.equal(doc.events[key], kept, 'the restart changed the stored day');
}

test('a day takes at most 10,000 characters, cut between letters as it is pasted or typed, and a restart keeps it so', async () => {
  const key = '20260819';
  await withDayBoard({}, async (board) => {
    const { page } = board;
    await page.click(dayBox(key));
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, OVER);
    assert.equal(await page.$eval(dayText(key), (el) => el.textContent), HEAD, 'cut as it was pasted');
    assert.equal(await toastText(page), CUT_TOAST);
    // One more letter fits; the next one is cut again.
    await page.keyboard.type('xy');
    assert.equal(await page.$eval(dayText(key), (el) => el.textContent), HEAD + 'x');
    await page.keyboard.press('Enter');
    await assertKeptAcrossRestart(board, key, HEAD + 'x');
  });
});

test('a stored day longer than 10,000 characters is cut between letters at loading, and stays so', async () => {
  const key = '20260820';
  await withDayBoard({ doc: { events: { [key]: OVER } } }, async (board) => {
    assert.equal(await board.page.$eval(dayText(key), (el) => el.textContent), HEAD);
    await board.page.evaluate(() => saveState());
    await assertKeptAcrossRestart(board, key, HEAD);
  });
});
