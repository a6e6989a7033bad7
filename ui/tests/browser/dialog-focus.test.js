// The keyboard focus while a dialog of the board is open, in Chromium with
// real clicks and keys, for every dialog: the focus is placed in it as it
// opens, Tab and Shift+Tab go round inside it, focus sent to the board behind
// comes back and Enter there opens nothing, and closing gives the focus back
// to the control that opened the dialog.
'use strict';

const { describe, test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost, waitFor } = require('./harness');

const SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
const PNG_1PX = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');
function dayKey(date) {
  return String(date.getFullYear()) + String(date.getMonth() + 1).padStart(2, '0') + String(date.getDate()).padStart(2, '0');
}

const WIDGETS = [
  { id: 'meal', type: 'meal', x: 0, y: 0, w: 6, h: 2 },
  { id: 'tt', type: 'timetable', x: 6, y: 0, w: 3, h: 3, name: '', periodNames: [], schedules: {} },
  { id: 'sched', type: 'schedule', x: 9, y: 0, w: 3, h: 4 },
  { id: 'memo', type: 'memo', x: 0, y: 2, w: 3, h: 3, title: '알림장', text: '준비물', textHtml: '' },
  { id: 'drawtile', type: 'draw', x: 3, y: 2, w: 1, h: 1 },
  { id: 'linktile', type: 'weblink', x: 4, y: 2, w: 1, h: 1, name: '', url: '' },
];

const EDIT_TIMETABLE = '[data-edit-timetable="tt"]';
// Each dialog, what the teacher clicks to open it, and the control behind it
// whose Enter would open another dialog.
const DIALOGS = [
  { name: 'the settings dialog', id: 'settings-overlay', opener: '#settings-btn', behind: EDIT_TIMETABLE },
  { name: 'the timetable editor', id: 'timetable-modal', opener: EDIT_TIMETABLE, behind: '#settings-btn' },
  // Its search narrows hundreds of pictures down to a few to walk through.
  { name: 'the lunch picture picker', id: 'meal-symbol-modal', opener: '[data-dish-photo="우유"]', behind: EDIT_TIMETABLE, search: '우유' },
  { name: 'the delete question', id: 'confirm-modal', opener: '[data-delete-widget="memo"]', behind: EDIT_TIMETABLE },
  // Its marble race is a document of its own that loads as the dialog opens:
  // keys pressed into that frame while the game's document is still being
  // built go nowhere, so the walk begins once the game has started.
  {
    name: 'the draw dialog', id: 'draw-modal', opener: '[data-icon-open][data-widget-id="drawtile"]', behind: EDIT_TIMETABLE,
    settled: () => {
      const frame = /** @type {HTMLIFrameElement} */ (document.getElementById('marble-race-frame'));
      const doc = frame.getAttribute('src') ? frame.contentDocument : null;
      const chooser = doc && doc.getElementById('sltMap');
      return !!doc && doc.readyState === 'complete' && !!chooser && chooser.children.length > 0;
    },
  },
  { name: 'the web-link dialog', id: 'weblink-modal', opener: '[data-icon-open][data-widget-id="linktile"]', behind: EDIT_TIMETABLE },
  { name: 'the month planner', id: 'month-modal', opener: '[data-open-month="sched"]', behind: EDIT_TIMETABLE },
];

let board = null;

before(async () => {
  const host = new FakeHost({ file: JSON.stringify({ school: SCHOOL, widgets: WIDGETS }) });
  board = await openBoard({
    host,
    storage: { [`meal:${SCHOOL.schulCode}:${dayKey(new Date())}`]: '["밥","우유"]' },
    // The symbol server hands out a picture, so that the picker keeps its tiles.
    beforeLoad: (page, context) => context.route((url) => url.pathname.startsWith('/Symbol/'),
      (route) => route.fulfill({ contentType: 'image/png', body: PNG_1PX })),
  });
  // Every element that takes the focus, in order, for the checks below.
  await board.page.evaluate(() => {
    window.__focusTrail = [];
    document.addEventListener('focusin', (e) => window.__focusTrail.push(e.target), true);
  });
});

// A row that failed leaves its dialogs open; the next row starts on a bare board.
afterEach(async () => {
  await board.page.evaluate(() => {
    for (const overlay of document.querySelectorAll('.modal-overlay.is-open')) overlay.classList.remove('is-open');
  });
  await waitFor(() => board.page.evaluate(() => !document.querySelector('.modal-overlay.is-open')), 'the dialogs to close');
});

after(async () => {
  if (board) await board.close();
});

// Clicks the middle of what `selector` names, as a teacher would.
async function clickOn(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  assert.ok(box, selector + ' is not on the board');
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

function openOverlays(page) {
  return page.evaluate(() => [...document.querySelectorAll('.modal-overlay.is-open')].map((el) => el.id));
}

// Where the focus went since the last call: for each focused element,
// whether it lay inside the dialog, how many different elements took it,
// and whether the dialog holds the focus now.
function focusTrail(page, id) {
  return page.evaluate((dialogId) => {
    const dialog = document.getElementById(dialogId);
    const focused = window.__focusTrail.splice(0);
    const trail = focused.map((el) => dialog.contains(el));
    return { trail, insideNow: dialog.contains(document.activeElement), reached: new Set(focused).size };
  }, id);
}

for (const { name, id, opener, behind, search, settled } of DIALOGS) {
  describe(name, () => {
    test('keeps the focus inside itself, lets nothing behind it act, and gives the focus back on closing', async () => {
      const { page, pageErrors } = board;
      assert.deepEqual(await openOverlays(page), []);
      await clickOn(page, opener);
      await waitFor(async () => (await openOverlays(page)).includes(id), name + ' to open');
      await waitFor(() => page.evaluate((dialogId) => document.getElementById(dialogId).contains(document.activeElement), id),
        'the focus to be placed in ' + name);
      if (settled) await waitFor(() => page.evaluate(settled), name + ' to finish loading', 30000);
      if (search) {
        await waitFor(() => page.evaluate(() => document.activeElement.id === 'ms-search'), 'the search field to take the focus');
        await page.keyboard.type(search);
      }
      const count = await page.evaluate((dialogId) => {
        const dialog = document.getElementById(dialogId);
        return [...dialog.querySelectorAll('button, input, select, textarea, iframe, [tabindex]')]
          .filter((el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0).length;
      }, id);
      assert.ok(count > 0, name + ' has no control');
      await focusTrail(page, id);

      // Twice round: a dialog's own delayed focus may move the caret once
      // while the walk begins; every control is still reached.
      for (const key of ['Tab', 'Shift+Tab']) {
        for (let i = 0; i < 2 * count; i += 1) await page.keyboard.press(key);
        const { trail, insideNow, reached } = await focusTrail(page, id);
        assert.equal(insideNow, true, `${key} took the focus out of ${name}`);
        assert.ok(trail.length > 0 && trail.every(Boolean), `${key} went behind ${name}`);
        assert.equal(reached, count, `${key} did not go round every control of ${name}`);
      }

      // Focus sent behind the dialog comes back, and Enter opens nothing there.
      await page.evaluate((sel) => document.querySelector(sel).focus(), behind);
      assert.equal((await focusTrail(page, id)).insideNow, true, 'the focus stayed behind ' + name);
      await page.keyboard.press('Enter');
      assert.deepEqual((await openOverlays(page)).filter((open) => open !== id), [], 'a key behind ' + name + ' opened another dialog');

      if ((await openOverlays(page)).includes(id)) await clickOn(page, `#${id} .modal-head .modal-close`);
      await waitFor(async () => (await openOverlays(page)).length === 0, name + ' to close');
      const back = await page.evaluate((sel) => {
        const control = document.querySelector(sel);
        const focusable = control.tabIndex >= 0;
        return { focusable, backOnOpener: document.activeElement === control, onBody: document.activeElement === document.body };
      }, opener);
      if (back.focusable) assert.equal(back.backOnOpener, true, 'the focus did not come back to what opened ' + name);
      else assert.equal(back.onBody, true, 'the focus stayed somewhere after ' + name + ' closed');
      assert.deepEqual(pageErrors, [], 'the page threw');
    });
  });
}
