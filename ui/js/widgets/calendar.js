// The month calendar, the week schedule and the month planner. The three
// share the board's selected date and one store of day texts: `state.events`
// (date key → text) and `state.eventStyles` (date key → { scale, color }), so
// an edit in one view shows in the others.
//
// The calendar picks the selected date; the schedule lists the school days
// of that date's week, one editable line per day; the planner edits the
// school days of a whole month.

const CAL_WEEKDAYS = ['일', '월', '화', '수', '목', '금', '토'];
const SUNDAY = 0;
const SATURDAY = 6;
const PLANNER_ID = 'month-modal';

// The first day of the month the calendar shows, and of the one the planner
// shows. They move independently: the planner always opens at the selected
// date's month, wherever the calendar is.
let calCursor = firstOfMonth(new Date());
let monthCursor = firstOfMonth(new Date());

// ---------------------------------------------------------------------------
// Dates

function ymd(date) {
  const two = (number) => String(number).padStart(2, '0');
  return String(date.getFullYear()) + two(date.getMonth() + 1) + two(date.getDate());
}

function firstOfMonth(date) {
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

function daysInMonth(first) {
  return new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate();
}

// Monday to Friday of the school week `base` belongs to; a Saturday or a
// Sunday belongs to the coming week. Dates are built from calendar fields,
// never by adding milliseconds, so a clock change cannot shift a day.
function weekdayDates(base) {
  const weekday = base.getDay();
  const toMonday = weekday === SUNDAY ? 1 : weekday === SATURDAY ? 2 : 1 - weekday;
  const dates = [];
  for (let i = 0; i < DAYS.length; i += 1) {
    dates.push(new Date(base.getFullYear(), base.getMonth(), base.getDate() + toMonday + i));
  }
  return dates;
}

function isWeekend(date) {
  const weekday = date.getDay();
  return weekday === SUNDAY || weekday === SATURDAY;
}

// ---------------------------------------------------------------------------
// The day store

// `state.events` and `state.eventStyles` are plain objects keyed by date key
// (the loader turns anything else into one).

function eventText(key) {
  const events = state.events;
  if (!events || typeof events !== 'object' || !hasOwn(events, key)) return '';
  const text = events[key];
  return typeof text === 'string' ? text : '';
}

// Stores a day's text: trimmed, and a day without text has no entry.
function storeEventText(key, text) {
  const events = state.events;
  const trimmed = String(text).trim();
  if (trimmed) {
    events[key] = trimmed;
  } else {
    delete events[key];
  }
}

function eventStyle(key) {
  const styles = state.eventStyles;
  if (!styles || typeof styles !== 'object' || !hasOwn(styles, key)) return {};
  const style = styles[key];
  return style && typeof style === 'object' ? style : {};
}

function styleScale(style) {
  return typeof style.scale === 'number' && Number.isFinite(style.scale) ? clampTextScale(style.scale) : 1;
}

function styleColor(style) {
  return validColor(style.color) || SCHED_DEFAULT_COLOR;
}

// Only the two members a style may hold, each only when it is valid; a
// scale of exactly 1 is the default and is not kept.
function cleanStyle(record) {
  const style = {};
  if (typeof record.scale === 'number' && Number.isFinite(record.scale) && record.scale !== 1) {
    style.scale = clampTextScale(record.scale);
  }
  const color = validColor(record.color);
  if (color) style.color = color;
  return style;
}

function setSchedStyle(key, patch) {
  const style = cleanStyle({ ...eventStyle(key), ...patch });
  const styles = state.eventStyles;
  if (Object.keys(style).length > 0) {
    styles[key] = style;
  } else {
    delete styles[key];
  }
  saveState();
}

// ---------------------------------------------------------------------------
// Month calendar

function calendarLabel(first) {
  const month = (first.getMonth() + 1) + '월';
  return first.getFullYear() === new Date().getFullYear() ? month : first.getFullYear() + '년 ' + month;
}

function calendarHeadHtml(first) {
  return '<div class="cal-head">' +
    '<button type="button" class="cal-nav" data-cal-nav="-1" aria-label="이전 달">‹</button>' +
    `<button type="button" class="cal-label" data-cal-today aria-label="이번 달로">${escapeHtml(calendarLabel(first))}</button>` +
    '<button type="button" class="cal-nav" data-cal-nav="1" aria-label="다음 달">›</button>' +
    '</div>';
}

function weekdayClass(weekday) {
  if (weekday === SUNDAY) return ' is-sun';
  if (weekday === SATURDAY) return ' is-sat';
  return '';
}

function calendarDayHtml(date, todayKey, selectedKey) {
  const key = ymd(date);
  const marks = (key === todayKey ? ' is-today' : '') + (key === selectedKey ? ' is-selected' : '') +
    weekdayClass(date.getDay());
  const day = date.getDate();
  return `<div class="cal-day" data-date="${day}"><span class="cal-num${marks}">${day}</span></div>`;
}

function calendarGridHtml(first) {
  const lead = first.getDay();
  const days = daysInMonth(first);
  const weeks = Math.ceil((lead + days) / 7);
  const todayKey = ymd(new Date());
  const selectedKey = ymd(selectedDate);
  let cells = CAL_WEEKDAYS.map((name) => `<div class="cal-weekday">${name}</div>`).join('');
  cells += '<div class="cal-blank"></div>'.repeat(lead);
  for (let day = 1; day <= days; day += 1) {
    cells += calendarDayHtml(new Date(first.getFullYear(), first.getMonth(), day), todayKey, selectedKey);
  }
  return `<div class="cal-grid" style="--cal-weeks: ${weeks}">${cells}</div>`;
}

function renderMiniCalendar() {
  const el = $('home-calendar');
  if (!el) return;
  el.innerHTML = calendarHeadHtml(calCursor) + calendarGridHtml(calCursor);
}

function shiftCalMonth(delta) {
  calCursor = new Date(calCursor.getFullYear(), calCursor.getMonth() + Number(delta), 1);
  renderMiniCalendar();
}

function resetCalMonth() {
  calCursor = firstOfMonth(new Date());
  renderMiniCalendar();
}

// Makes `date` the board's day: the calendar marks it, the timetables show
// its weekday, the schedule its week and the tray its lunch. The calendar
// keeps the month it shows.
function syncDate(date) {
  selectedDate = new Date(date.getTime());
  renderMiniCalendar();
  if (typeof updateTimetableWidgets === 'function') updateTimetableWidgets();
  updateScheduleWidgets();
  if (typeof fetchMealForDate === 'function') fetchMealForDate(selectedDate);
}

// ---------------------------------------------------------------------------
// Week schedule

function scheduleToolsHtml(key, color) {
  const k = escapeHtml(key);
  return '<div class="sched-tools">' +
    `<button type="button" class="sched-tool-btn" data-sched-scale="${k}" data-delta="-1"` +
    ' data-tooltip="글자 작게" aria-label="글자 작게">−</button>' +
    `<button type="button" class="sched-tool-btn" data-sched-scale="${k}" data-delta="1"` +
    ' data-tooltip="글자 크게" aria-label="글자 크게">+</button>' +
    `<label class="sched-color" data-tooltip="글자색" aria-label="글자색" style="background: ${color}">` +
    `<input type="color" class="sched-color-input" data-sched-color="${k}" value="${color}"></label>` +
    '</div>';
}

function scheduleRowHtml(date, dayName, todayKey) {
  const key = ymd(date);
  const style = eventStyle(key);
  const color = styleColor(style);
  return `<div class="sched-row${key === todayKey ? ' is-today' : ''}">` +
    '<div class="sched-day">' +
    `<span class="sched-day-name">${escapeHtml(dayName)}</span>` +
    `<span class="sched-day-date">${date.getMonth() + 1}/${date.getDate()}</span></div>` +
    '<div class="sched-detail">' +
    `<div class="sched-text" contenteditable="false" data-sched-key="${escapeHtml(key)}"` +
    ` data-scale="${styleScale(style)}" style="color: ${color}">${escapeHtml(eventText(key))}</div></div>` +
    scheduleToolsHtml(key, color) +
    '</div>';
}

function scheduleHtml(w) {
  const todayKey = ymd(new Date());
  const rows = weekdayDates(selectedDate).map((date, i) => scheduleRowHtml(date, DAYS[i], todayKey)).join('');
  return boardCardHtml(w, {
    cardClass: 'sched-card',
    titleHtml: cardTitleHtml('일정'),
    actionHtml: cardActionButtonHtml('data-open-month', w.id, '월간 일정', CARD_ACTION_ICONS.calendar),
    deleteTooltip: '일정 삭제',
    bodyClass: 'sched-body',
    bodyHtml: rows,
  });
}

function scheduleWrappers() {
  return document.querySelectorAll('#grid-canvas .gw-schedule');
}

function updateScheduleWidgets() {
  for (const wrapper of scheduleWrappers()) {
    const card = wrapper.querySelector('.sched-card');
    const widget = state.widgets.find((w) => w.id === wrapper.dataset.id);
    if (card && widget) card.outerHTML = scheduleHtml(widget);
  }
  fitAllScheduleDetails();
}

// Runs at every keystroke in the planner.
function fitAllScheduleDetails() {
  for (const wrapper of scheduleWrappers()) refitScheduleDays(wrapper);
}

function fitScheduleDay(box) {
  const day = TEXT_FIT.scheduleDay;
  if (box) fitText(box, day.selector, day.ratio);
}

// Stores an edited day. The card stays as it is: the text on screen is
// already what was typed.
function saveSchedInline(el) {
  const key = el.dataset.schedKey;
  if (!key) return;
  storeEventText(key, el.innerText);
  saveState();
}

// Elements of one day, compared by value: a key never becomes part of a selector.
function elementsOfDay(selector, attribute, key) {
  return [...document.querySelectorAll(selector)].filter((el) => el.getAttribute(attribute) === key);
}

function applySchedStyle(key) {
  const style = eventStyle(key);
  const color = styleColor(style);
  for (const text of elementsOfDay('.sched-text', 'data-sched-key', key)) {
    text.dataset.scale = String(styleScale(style));
    text.style.color = color;
    fitScheduleDay(text.closest('.sched-detail'));
  }
  for (const input of elementsOfDay('input[data-sched-color]', 'data-sched-color', key)) {
    input.value = color;
    const swatch = input.closest('.sched-color');
    if (swatch) swatch.style.background = color;
  }
}

// Runs for every step while the teacher drags through the chooser and for
// the final pick, so the day shows the colour as it is chosen.
function onSchedColorPick(input) {
  const color = validColor(input.value);
  const key = input.dataset.schedColor;
  if (!color || !key) return;
  setSchedStyle(key, { color });
  applySchedStyle(key);
}

function onScheduleInput(e) {
  const t = e.target;
  if (!t.closest) return;
  if (t.matches('input[data-sched-color]')) {
    onSchedColorPick(t);
    return;
  }
  const text = t.closest('.sched-text');
  if (text) fitScheduleDay(text.closest('.sched-detail'));
}

function onScheduleChange(e) {
  const t = e.target;
  if (t.matches && t.matches('input[data-sched-color]')) onSchedColorPick(t);
}

// A day holds plain text: pasted markup (a picture, a table) would show
// until the next redraw and then vanish, so only its text is taken.
function onSchedulePaste(e) {
  const t = e.target;
  const text = t.closest && t.closest('.sched-text');
  if (!text || !text.isContentEditable) return;
  e.preventDefault();
  const plain = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
  if (plain) document.execCommand('insertText', false, plain);
}

function bindScheduleEvents(canvas) {
  canvas.addEventListener('input', onScheduleInput);
  canvas.addEventListener('change', onScheduleChange);
  canvas.addEventListener('paste', onSchedulePaste);
}

// ---------------------------------------------------------------------------
// Month planner

function plannerTitle(first) {
  return first.getFullYear() + '년 ' + (first.getMonth() + 1) + '월';
}

function plannerCellHtml(date, todayKey) {
  const key = ymd(date);
  const day = date.getDate();
  const weekend = isWeekend(date);
  const classes = 'month-cell' + (weekend ? ' is-weekend' : '') + (key === todayKey ? ' is-today' : '');
  const number = `<span class="month-day${weekdayClass(date.getDay())}">${day}</span>`;
  if (weekend) return `<div class="${classes}">${number}</div>`;
  const label = escapeHtml(`${date.getMonth() + 1}월 ${day}일 일정`);
  return `<div class="${classes}">${number}` +
    `<textarea class="month-input" data-date-key="${escapeHtml(key)}" placeholder="일정" aria-label="${label}"` +
    ` style="color: ${styleColor(eventStyle(key))}">${escapeHtml(eventText(key))}</textarea></div>`;
}

function renderMonthGrid() {
  const title = $('month-title');
  const grid = $('month-grid');
  if (title) title.textContent = plannerTitle(monthCursor);
  if (!grid) return;
  const lead = monthCursor.getDay();
  const days = daysInMonth(monthCursor);
  const todayKey = ymd(new Date());
  let cells = '<div class="month-cell is-blank"></div>'.repeat(lead);
  for (let day = 1; day <= days; day += 1) {
    cells += plannerCellHtml(new Date(monthCursor.getFullYear(), monthCursor.getMonth(), day), todayKey);
  }
  grid.style.setProperty('--month-weeks', String(Math.ceil((lead + days) / 7)));
  grid.innerHTML = cells;
}

function openMonthModal() {
  monthCursor = firstOfMonth(selectedDate);
  renderMonthGrid();
  const modal = $(PLANNER_ID);
  if (modal) modal.classList.add('is-open');
}

function closeMonthModal() {
  const modal = $(PLANNER_ID);
  if (modal) modal.classList.remove('is-open');
}

function shiftPlannerMonth(delta) {
  monthCursor = new Date(monthCursor.getFullYear(), monthCursor.getMonth() + delta, 1);
  renderMonthGrid();
}

// Every keystroke is stored and shown on the schedule at once; the field
// itself keeps what was typed, untrimmed.
function saveMonthEvent(input) {
  const key = input.dataset.dateKey;
  if (!key) return;
  storeEventText(key, input.value);
  saveState();
  updateScheduleWidgets();
}

function onMonthField(e) {
  const t = e.target;
  if (t.matches && t.matches('.month-input')) saveMonthEvent(t);
}

// The planner closes only by its ✕: neither Escape nor a press beside the
// panel throws away the month the teacher is filling in.
function bindMonthPlannerControls() {
  const prev = $('month-prev');
  const next = $('month-next');
  const grid = $('month-grid');
  const modal = $(PLANNER_ID);
  if (prev) prev.addEventListener('click', () => shiftPlannerMonth(-1));
  if (next) next.addEventListener('click', () => shiftPlannerMonth(1));
  if (grid) {
    grid.addEventListener('input', onMonthField);
    grid.addEventListener('change', onMonthField);
  }
  if (modal) {
    for (const close of modal.querySelectorAll(`[data-close-modal="${PLANNER_ID}"]`)) {
      close.addEventListener('click', closeMonthModal);
    }
  }
}
