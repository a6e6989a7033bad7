// Boards for the calendar, schedule and planner tests: a board whose clock
// stands at a chosen moment (and keeps running from there), a host holding
// the given document, and readers for what both stores hold.
'use strict';

const { openBoard, FakeHost, readStorage, useBoard, waitFor } = require('./harness');

// Wednesday 19 August 2026, in a month that starts on a Saturday and has 31 days.
const WEDNESDAY = new Date(2026, 7, 19, 10, 0, 0);

const CALENDAR = { id: 'cal', type: 'calendar', x: 0, y: 0, w: 3, h: 4 };
const SCHEDULE = { id: 'sched', type: 'schedule', x: 3, y: 0, w: 4, h: 5 };

// `now`: the page's clock at load; `doc`: members of the stored document
// (widgets default to a calendar and a schedule); `beforeLoad` as in openBoard.
async function withDayBoard({ now = WEDNESDAY, doc = {}, beforeLoad } = {}, body) {
  const host = new FakeHost({ file: JSON.stringify({ widgets: [CALENDAR, SCHEDULE], ...doc }) });
  const board = await openBoard({
    host,
    beforeLoad: async (page, context) => {
      await page.clock.install({ time: now });
      if (beforeLoad) await beforeLoad(page, context);
    },
  });
  return useBoard(board, body);
}

// The document as local storage holds it.
async function storedDocument(page) {
  return JSON.parse((await readStorage(page)).varnelo);
}

// Waits until local storage and the host's settings file hold the same
// document and `check` accepts it; answers that document.
async function bothStores(board, check, what) {
  let doc = null;
  await waitFor(async () => {
    const local = (await readStorage(board.page)).varnelo;
    if (!local || local !== board.host.file) return false;
    doc = JSON.parse(local);
    return check(doc);
  }, what);
  return doc;
}

// The schedule's rows as the teacher reads them.
function scheduleRows(page) {
  return page.$$eval('.sched-row', (rows) => rows.map((row) => ({
    day: row.querySelector('.sched-day-name').textContent,
    date: row.querySelector('.sched-day-date').textContent,
    key: row.querySelector('.sched-text').dataset.schedKey,
    text: row.querySelector('.sched-text').textContent,
    today: row.classList.contains('is-today'),
  })));
}

module.exports = { WEDNESDAY, CALENDAR, SCHEDULE, withDayBoard, waitFor, storedDocument, bothStores, scheduleRows };
