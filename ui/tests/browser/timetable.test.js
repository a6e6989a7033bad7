// Timetables in Chromium: what a card shows for the selected day, its colour
// by its place among the timetables, and the editor dialog driven with real
// keys and clicks: saving on every change, the grid's keyboard navigation,
// copying to other timetables, closing, and names that carry markup.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, readStorage, useBoard, waitFor: eventually } = require('./harness');

const MONDAY = new Date(2025, 2, 3, 9, 0, 0);
const TUESDAY = new Date(2025, 2, 4, 9, 0, 0);
const SATURDAY = new Date(2025, 2, 8, 9, 0, 0);
const SUNDAY = new Date(2025, 2, 9, 9, 0, 0);
const DAYS = ['월', '화', '수', '목', '금'];
const DEFAULT_PERIODS = ['1교시', '2교시', '3교시', '4교시', '5교시', '6교시', '7교시'];
const MARKUP_NAME = '<img src=x onerror="window.__injected = true">';

function emptyWeek() {
  return Object.fromEntries(DAYS.map((day) => [day, ['', '', '', '', '', '', '']]));
}

function timetable(id, x, y, { name = '', periodNames = DEFAULT_PERIODS.slice(), schedules = emptyWeek(), w = 3 } = {}) {
  return { id, type: 'timetable', x, y, w, h: 3, name, periodNames, schedules };
}

// Monday: subjects in the second and fifth periods only; the second period
// has a name of the teacher's own.
function mondayTimetable(id, x, y, name = '김다솜') {
  const schedules = emptyWeek();
  schedules['월'][1] = '국어';
  schedules['월'][4] = '수학';
  schedules['수'] = ['체육', '음악', '', '', '', '', ''];
  const periodNames = DEFAULT_PERIODS.slice();
  periodNames[1] = '둘째 시간';
  return timetable(id, x, y, { name, periodNames, schedules });
}

// Every test runs on a board of its own, with the page's date fixed (timers
// still run), and must leave no script error behind.
async function withBoard(widgets, body, date = MONDAY) {
  const host = new FakeHost({ file: JSON.stringify({ theme: 'forest', widgets }) });
  const board = await openBoard({ host, beforeLoad: (page) => page.clock.setFixedTime(date) });
  return useBoard(board, body);
}

function readCard(page, id) {
  return page.evaluate((widgetId) => {
    const wrapper = [...document.querySelectorAll('#grid-canvas > .gw')].find((el) => el.dataset.id === widgetId);
    const card = wrapper.querySelector(':scope > .board-card');
    const empty = card.querySelector('.tt-empty');
    return {
      title: card.querySelector('.card-header h3').textContent,
      rows: [...card.querySelectorAll('.tt-row')].map((row) => [
        row.querySelector('.tt-period').textContent, row.querySelector('.tt-subject').textContent]),
      empty: empty ? empty.textContent : null,
      background: getComputedStyle(card).backgroundColor,
      images: card.querySelectorAll('img').length,
      handles: wrapper.querySelectorAll(':scope > .gw-handle').length,
      editTooltip: card.querySelector('[data-edit-timetable]').dataset.tooltip,
      deleteTooltip: card.querySelector('[data-delete-widget]').dataset.tooltip,
    };
  }, id);
}

function storedWidget(page, id) {
  return page.evaluate((widgetId) => JSON.parse(localStorage.getItem('varnelo')).widgets
    .find((w) => w.id === widgetId), id);
}

function hostWidget(host, id) {
  return host.file ? JSON.parse(host.file).widgets.find((w) => w.id === id) : undefined;
}

async function openEditor(page, id) {
  await page.hover(`#grid-canvas > .gw[data-id="${id}"]`);
  await page.click(`[data-edit-timetable="${id}"]`);
  await page.waitForSelector('#timetable-modal.is-open');
  // The dialog puts the focus on the name field a moment after it opens.
  await page.waitForFunction(() => document.activeElement === document.getElementById('tt-modal-name'));
}

const field = (day, period) => `#tt-modal-table input[data-day="${day}"][data-period="${period}"]`;
const periodField = (period) => `#tt-modal-table .tt-period-input[data-period="${period}"]`;

function hexToRgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
}

test('a card shows the selected day\'s subjects without gaps, or the day\'s empty text', async () => {
  const widgets = [mondayTimetable('a', 0, 0), timetable('blank', 3, 0)];
  const cases = [
    { date: MONDAY, rows: [['둘째 시간', '국어'], ['5교시', '수학']], empty: null },
    { date: TUESDAY, rows: [], empty: '일과 없음' },
    { date: new Date(2025, 2, 5), rows: [['1교시', '체육'], ['둘째 시간', '음악']], empty: null },
    { date: SATURDAY, rows: [], empty: '주말 일과 없음' },
    { date: SUNDAY, rows: [], empty: '주말 일과 없음' },
  ];
  await withBoard(widgets, async ({ page }) => {
    const first = await readCard(page, 'a');
    assert.deepEqual(first.rows, cases[0].rows, 'the board starts on the day of the clock');
    assert.equal(first.title, '김다솜');
    assert.equal(first.editTooltip, '시간표 편집');
    assert.equal(first.deleteTooltip, '시간표 삭제');
    const blank = await readCard(page, 'blank');
    assert.equal(blank.title, '시간표', 'a timetable without a name is titled 시간표');
    assert.equal(blank.empty, '일과 없음');

    for (const { date, rows, empty } of cases) {
      const wrapperKept = await page.evaluate((time) => {
        const before = widgetElementOf('a');
        selectedDate = new Date(time);
        updateTimetableWidgets();
        return widgetElementOf('a') === before;
      }, date.getTime());
      const card = await readCard(page, 'a');
      const label = date.toDateString();
      assert.deepEqual(card.rows, rows, label);
      assert.equal(card.empty, empty, label);
      assert.equal(wrapperKept, true, 'the widget element stays in place: ' + label);
      assert.equal(card.handles, 8, 'the resize handles stay: ' + label);
      if (DAYS.includes(await page.evaluate(() => selectedDayColumn()))) {
        assert.equal((await readCard(page, 'blank')).empty, '일과 없음', label);
      } else {
        assert.equal((await readCard(page, 'blank')).empty, '주말 일과 없음', label);
      }
    }
  });
});

test('the selected day\'s column is its Korean weekday name', async () => {
  await withBoard([timetable('a', 0, 0)], async ({ page }) => {
    const names = await page.evaluate(() => [0, 1, 2, 3, 4, 5, 6].map((offset) => {
      selectedDate = new Date(2025, 2, 2 + offset);
      return selectedDayColumn();
    }));
    assert.deepEqual(names, ['일', '월', '화', '수', '목', '금', '토']);
  });
});

test('cards take their colour from their place among the timetables, seven colours round', async () => {
  // Other widgets in between do not count.
  const widgets = [{ id: 'banner', type: 'text', x: 0, y: 6, w: 5, h: 1, text: '우리 반' }];
  for (let i = 0; i < 8; i += 1) widgets.push(timetable('t' + i, (i % 6) * 2, i < 6 ? 0 : 3, { w: 2 }));
  widgets.splice(4, 0, { id: 'memo', type: 'memo', x: 6, y: 3, w: 3, h: 3, title: '메모', text: '' });
  await withBoard(widgets, async ({ page }) => {
    const colors = await page.evaluate(() => CARD_COLORS);
    const check = async (when) => {
      for (let i = 0; i < 8; i += 1) {
        assert.equal((await readCard(page, 't' + i)).background, hexToRgb(colors[i % 7]), `timetable ${i + 1} ${when}`);
      }
      assert.equal((await readCard(page, 't2')).background, hexToRgb('#FFF9C4'), 'the third timetable ' + when);
      assert.equal((await readCard(page, 't7')).background, hexToRgb('#FFEBEE'), 'the eighth timetable ' + when);
    };
    await check('as built');
    await page.evaluate(() => updateTimetableWidgets());
    await check('after a redraw');
  });
});

test('the editor shows the record and stores every change as soon as a field is left', async () => {
  await withBoard([mondayTimetable('a', 0, 0), timetable('b', 3, 0)], async (board) => {
    const { page, host } = board;
    await openEditor(page, 'a');
    const shown = await page.evaluate(() => {
      const table = document.getElementById('tt-modal-table');
      return {
        name: document.getElementById('tt-modal-name').value,
        head: [...table.querySelectorAll('th')].map((th) => th.textContent),
        rows: [...table.querySelectorAll('tbody tr')].map((tr) => [...tr.querySelectorAll('input')].map((i) => i.value)),
        autocomplete: [...document.querySelectorAll('#timetable-modal input[type="text"]')].every((i) => i.autocomplete === 'off'),
        copyHidden: document.getElementById('tt-copy-panel').hidden,
      };
    });
    assert.equal(shown.name, '김다솜');
    assert.deepEqual(shown.head, ['교시명', '월', '화', '수', '목', '금']);
    assert.equal(shown.rows.length, 7);
    assert.deepEqual(shown.rows[1], ['둘째 시간', '국어', '', '음악', '', '']);
    assert.deepEqual(shown.rows[0], ['1교시', '', '', '체육', '', '']);
    assert.equal(shown.autocomplete, true, 'browser autocompletion is off on every field');
    assert.equal(shown.copyHidden, true);

    const edits = [
      {
        what: 'the name, trimmed',
        act: () => page.fill('#tt-modal-name', '  이하늘  '),
        check: (w) => assert.equal(w.name, '이하늘'),
        card: (c) => assert.equal(c.title, '이하늘'),
      },
      {
        what: 'a subject of the shown day',
        act: () => page.fill(field('월', 0), ' 과학 '),
        check: (w) => assert.equal(w.schedules['월'][0], '과학'),
        card: (c) => assert.deepEqual(c.rows, [['1교시', '과학'], ['둘째 시간', '국어'], ['5교시', '수학']]),
      },
      {
        what: 'a period name of a shown row',
        act: () => page.fill(periodField(4), '점심 뒤'),
        check: (w) => assert.equal(w.periodNames[4], '점심 뒤'),
        card: (c) => assert.deepEqual(c.rows[2], ['점심 뒤', '수학']),
      },
      {
        // It was the default already: the board is unchanged, and an
        // unchanged board is not written again.
        what: 'a cleared period name, which comes back as its default',
        act: () => page.fill(periodField(2), ''),
        check: (w) => assert.equal(w.periodNames[2], '3교시'),
        card: () => {},
        unchanged: true,
      },
      {
        what: 'an emptied name, which titles the card 시간표',
        act: () => page.fill('#tt-modal-name', '   '),
        check: (w) => assert.equal(w.name, ''),
        card: (c) => assert.equal(c.title, '시간표'),
      },
    ];
    for (const { what, act, check, card, unchanged } of edits) {
      const savesBefore = host.saves.length;
      await act();
      // Leaving the field is what stores it.
      await page.click('.tt-name-label');
      await page.keyboard.press('Tab');
      check(await storedWidget(page, 'a'), what);
      if (!unchanged) await eventually(() => host.saves.length > savesBefore, 'a save after ' + what);
      check(hostWidget(host, 'a'));
      card(await readCard(page, 'a'));
    }
    assert.equal(await page.inputValue(periodField(2)), '3교시', 'the cleared field shows the default again');
    assert.deepEqual(hostWidget(host, 'b'), timetable('b', 3, 0), 'the other timetable is untouched');

    await page.click('#tt-modal-save');
    await page.waitForSelector('#app-toast.is-visible');
    assert.equal(await page.textContent('#app-toast'), '시간표를 저장하였습니다');

    // Reopening reads the stored record again.
    await page.click('#tt-modal-close');
    assert.equal(await page.isVisible('#timetable-modal'), false);
    await openEditor(page, 'a');
    assert.equal(await page.inputValue(periodField(2)), '3교시');
    assert.equal(await page.inputValue(field('월', 0)), '과학');
  });
});

test('the editor opens only for a timetable on the board', async () => {
  await withBoard([timetable('a', 0, 0), { id: 'memo', type: 'memo', x: 6, y: 0, w: 3, h: 3, title: '메모', text: '' }],
    async ({ page }) => {
      for (const id of ['memo', 'gone']) {
        await page.evaluate((widgetId) => openTimetableModal(widgetId), id);
        assert.equal(await page.evaluate(() => document.getElementById('timetable-modal').classList.contains('is-open')),
          false, id);
        assert.equal(await page.evaluate(() => currentEditingTimetableId), null, id);
      }
    });
});

test('a field clicked before the name field takes the focus keeps it', async () => {
  await withBoard([timetable('a', 0, 0)], async ({ page }) => {
    await page.evaluate(() => {
      openTimetableModal('a');
      document.querySelector('#tt-modal-table input[data-day="화"][data-period="1"]').focus();
    });
    await page.keyboard.type('과학');
    // The page's timers run on the test's clock: running it on by more than
    // the dialog's own delay fires the name field's pending focus now.
    await page.clock.runFor(1000);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.day), '화');
    assert.equal(await page.inputValue('#tt-modal-name'), '');
    assert.equal(await page.inputValue(field('화', 1)), '과학');
  });
});

test('arrow keys and Enter move through the grid only from the edge of a field\'s text', async () => {
  const widgets = [timetable('a', 0, 0, {
    schedules: Object.fromEntries(DAYS.map((day) => [day, ['국어', '수학', '사회', '과학', '음악', '미술', '체육']])),
  })];
  // Where the focus starts (column 0 is the period name, 1 to 5 the days),
  // its selection, the key, and where the focus is afterwards with what
  // selection; `prevented` is whether the key's usual action was suppressed.
  const cases = [
    { name: 'Right with the whole text selected', at: [1, 0, 0, 2], key: 'ArrowRight', to: [2, 0, 0, 2], prevented: true },
    { name: 'Right with the caret at the end', at: [1, 0, 2, 2], key: 'ArrowRight', to: [2, 0, 0, 2], prevented: true },
    { name: 'Right with the caret in the middle', at: [1, 0, 1, 1], key: 'ArrowRight', to: [1, 0, 2, 2], prevented: false },
    { name: 'Right with part of the text selected', at: [1, 0, 0, 1], key: 'ArrowRight', to: [1, 0, 1, 1], prevented: false },
    { name: 'Right from the period name', at: [0, 3, 3, 3], key: 'ArrowRight', to: [1, 3, 0, 2], prevented: true },
    { name: 'Right from 금', at: [5, 3, 2, 2], key: 'ArrowRight', to: [5, 3, 2, 2], prevented: false },
    { name: 'Left with the caret at the start of 월', at: [1, 2, 0, 0], key: 'ArrowLeft', to: [0, 2, 0, 3], prevented: true },
    { name: 'Left with the whole text selected', at: [3, 2, 0, 2], key: 'ArrowLeft', to: [2, 2, 0, 2], prevented: true },
    { name: 'Left with the caret in the middle', at: [3, 2, 1, 1], key: 'ArrowLeft', to: [3, 2, 0, 0], prevented: false },
    { name: 'Left from the period name', at: [0, 2, 0, 0], key: 'ArrowLeft', to: [0, 2, 0, 0], prevented: false },
    { name: 'Enter', at: [2, 2, 1, 1], key: 'Enter', to: [2, 3, 0, 2], prevented: true },
    { name: 'Down', at: [0, 0, 1, 1], key: 'ArrowDown', to: [0, 1, 0, 3], prevented: true },
    { name: 'Up', at: [4, 5, 1, 1], key: 'ArrowUp', to: [4, 4, 0, 2], prevented: true },
    { name: 'Enter in the last row', at: [2, 6, 1, 1], key: 'Enter', to: [2, 6, 1, 1], prevented: true },
    { name: 'Down in the last row', at: [2, 6, 1, 1], key: 'ArrowDown', to: [2, 6], prevented: false },
    { name: 'Up in the first row', at: [2, 0, 1, 1], key: 'ArrowUp', to: [2, 0], prevented: false },
  ];
  await withBoard(widgets, async ({ page }) => {
    await openEditor(page, 'a');
    await page.evaluate(() => {
      document.addEventListener('keydown', (e) => { window.__lastKeyPrevented = e.defaultPrevented; });
    });
    for (const { name, at, key, to, prevented } of cases) {
      await page.evaluate(([col, row, start, end]) => {
        const table = document.getElementById('tt-modal-table');
        const input = col === 0
          ? table.querySelector(`.tt-period-input[data-period="${row}"]`)
          : table.querySelector(`input[data-day="${['월', '화', '수', '목', '금'][col - 1]}"][data-period="${row}"]`);
        input.focus();
        input.setSelectionRange(start, end);
      }, at);
      await page.keyboard.press(key);
      const after = await page.evaluate(() => {
        const input = document.activeElement;
        const col = input.classList.contains('tt-period-input') ? 0 : ['월', '화', '수', '목', '금'].indexOf(input.dataset.day) + 1;
        return [col, Number(input.dataset.period), input.selectionStart, input.selectionEnd, window.__lastKeyPrevented];
      });
      assert.deepEqual(after.slice(0, to.length), to, name);
      assert.equal(after[4], prevented, name + ': usual action suppressed');
    }
    // No key changed any text.
    const values = await page.evaluate(() => [...document.querySelectorAll('#tt-modal-table tbody input')].map((i) => i.value));
    assert.equal(values.filter((v) => /교시$/.test(v)).length, 7);
  });
});

test('copying gives the checked timetables the grid and keeps their names', async () => {
  const other = (id, x, name) => timetable(id, x, 0, {
    name,
    schedules: Object.fromEntries(DAYS.map((day) => [day, ['자습', '', '', '', '', '', '']])),
  });
  const widgets = [mondayTimetable('a', 0, 0), other('b', 3, '박하늘'), other('c', 6, '  '), other('d', 9, '최바다')];
  await withBoard(widgets, async (board) => {
    const { page, host } = board;
    await openEditor(page, 'a');
    await page.fill(field('금', 6), '동아리');
    await page.click('#tt-modal-copy');
    assert.equal(await page.isVisible('#tt-copy-panel'), true);
    const choices = await page.evaluate(() => [...document.querySelectorAll('#tt-copy-list label')]
      .map((label) => [label.querySelector('input').value, label.textContent]));
    assert.deepEqual(choices, [['b', '박하늘'], ['c', '이름 없음'], ['d', '최바다']], 'every other timetable, in board order');

    // Cancel hides the panel and copies nothing.
    await page.check('#tt-copy-list input[value="b"]');
    await page.click('#tt-copy-cancel');
    assert.equal(await page.isVisible('#tt-copy-panel'), false);
    assert.deepEqual((await storedWidget(page, 'b')).schedules['월'], ['자습', '', '', '', '', '', '']);

    await page.click('#tt-modal-copy');
    await page.check('#tt-copy-list input[value="b"]');
    await page.check('#tt-copy-list input[value="c"]');
    const savesBefore = host.saves.length;
    await page.click('#tt-copy-apply');
    await page.waitForSelector('#app-toast.is-visible');
    assert.equal(await page.textContent('#app-toast'), '시간표를 2명에게 복사했습니다');
    assert.equal(await page.isVisible('#tt-copy-panel'), false);

    const source = await storedWidget(page, 'a');
    assert.equal(source.schedules['금'][6], '동아리');
    for (const [id, name] of [['b', '박하늘'], ['c', '  ']]) {
      const copied = await storedWidget(page, id);
      assert.equal(copied.name, name, id + ' keeps its name');
      assert.deepEqual(copied.periodNames, source.periodNames, id);
      assert.deepEqual(copied.schedules, source.schedules, id);
    }
    assert.deepEqual((await storedWidget(page, 'd')).schedules['월'], ['자습', '', '', '', '', '', ''], 'unchecked stays');
    await eventually(() => host.saves.length > savesBefore && hostWidget(host, 'c').schedules['월'][1] === '국어',
      'the copy in the settings file');
    assert.deepEqual((await readCard(page, 'b')).rows, [['둘째 시간', '국어'], ['5교시', '수학']], 'the card is redrawn');
    assert.equal((await readCard(page, 'c')).title, '시간표');
    const shared = await page.evaluate(() => {
      const [b, c] = ['b', 'c'].map((id) => state.widgets.find((w) => w.id === id));
      return b.schedules['월'] === c.schedules['월'] || b.periodNames === c.periodNames;
    });
    assert.equal(shared, false, 'each copy is a timetable of its own');

    // Nothing checked: the panel just closes.
    await page.click('#tt-modal-copy');
    const savesNow = host.saves.length;
    await page.click('#tt-copy-apply');
    assert.equal(await page.isVisible('#tt-copy-panel'), false);
    assert.equal(host.saves.length, savesNow);

    // The panel is hidden whenever the editor opens.
    await page.click('#tt-modal-copy');
    await page.click('#tt-modal-close');
    await openEditor(page, 'b');
    assert.equal(await page.isVisible('#tt-copy-panel'), false);
  });
});

test('with a single timetable the copy panel says there is no other', async () => {
  await withBoard([mondayTimetable('a', 0, 0)], async ({ page }) => {
    await openEditor(page, 'a');
    await page.click('#tt-modal-copy');
    assert.equal((await page.textContent('#tt-copy-list')).trim(), '복사할 다른 시간표가 없습니다.');
    assert.equal(await page.locator('#tt-copy-list input').count(), 0);
  });
});

test('closing the editor stores the field still being typed in', async () => {
  const ways = [
    { name: 'Escape', close: (page) => page.keyboard.press('Escape'), closes: true },
    { name: 'the close button', close: (page) => page.click('#tt-modal-close'), closes: true },
    // The window going away (Alt+F4) reports no focus change.
    { name: 'the window closing', close: (page) => page.evaluate(() => window.dispatchEvent(new Event('pagehide'))), closes: false },
  ];
  for (const { name, close, closes } of ways) {
    await withBoard([mondayTimetable('a', 0, 0)], async (board) => {
      const { page, host } = board;
      await openEditor(page, 'a');
      await page.click(field('화', 3));
      await page.keyboard.type('영어');
      await close(page);
      const stored = await storedWidget(page, 'a');
      assert.equal(stored.schedules['화'][3], '영어', name);
      await eventually(() => hostWidget(host, 'a') && hostWidget(host, 'a').schedules['화'][3] === '영어',
        'the settings file after ' + name);
      if (closes) {
        assert.equal(await page.isVisible('#timetable-modal'), false, name + ' closes the editor');
        assert.equal(await page.evaluate(() => currentEditingTimetableId), null, name);
      }
    });
  }
});

test('names with markup show as text on the card, in the editor and in the copy list', async () => {
  await withBoard([mondayTimetable('a', 0, 0, MARKUP_NAME), mondayTimetable('b', 3, 0, '박하늘')], async (board) => {
    const { page } = board;
    const card = await readCard(page, 'a');
    assert.equal(card.title, MARKUP_NAME);
    assert.equal(card.images, 0);

    await openEditor(page, 'b');
    await page.click('#tt-modal-copy');
    assert.equal(await page.textContent('#tt-copy-list label'), MARKUP_NAME);
    assert.equal(await page.locator('#tt-copy-list img').count(), 0);
    await page.click('#tt-modal-close');

    await openEditor(page, 'a');
    assert.equal(await page.inputValue('#tt-modal-name'), MARKUP_NAME);
    await page.fill(field('월', 0), '<b>굵게</b>');
    await page.fill(periodField(0), '<i>x</i>');
    await page.click('#tt-modal-close');
    const after = await readCard(page, 'a');
    assert.deepEqual(after.rows[0], ['<i>x</i>', '<b>굵게</b>']);
    assert.equal(await page.evaluate(() => window.__injected === undefined), true, 'no markup ran');
  });
});

test('opening and closing the editor without an edit leaves the record as it was', async () => {
  await withBoard([mondayTimetable('a', 0, 0)], async ({ page }) => {
    const before = await storedWidget(page, 'a');
    await openEditor(page, 'a');
    await page.keyboard.press('Escape');
    assert.deepEqual(await storedWidget(page, 'a'), before);
    const storage = await readStorage(page);
    assert.ok(storage.varnelo, 'the board is in local storage');
  });
});
