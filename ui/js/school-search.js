// The school of the settings dialog: the NEIS school search, its list of
// results, and the school picked from it, which the document takes only when
// the dialog is saved.
// @ts-check

import { $, on } from './dom.js';
import { NEIS_BASE } from './neis.js';
import { isEmptyValue, isObject } from './values.js';

/** @type {import('./state.js').School | null} */
export let schoolPick = null;

/**
 * The dialog opens on the document's school.
 * @param {import('./state.js').School | null} school
 */
export function startSchoolPick(school) {
  schoolPick = school;
}

const SCHOOL_SEARCH_PAGE_SIZE = 20;
const SCHOOL_SEARCHING = '검색 중…';
const SCHOOL_NOT_FOUND = '검색 결과가 없습니다';
const SCHOOL_SEARCH_FAILED = '검색에 실패했습니다. 인터넷 연결을 확인해 주세요.';
const NO_SCHOOL_PICKED = '선택된 학교 없음';

// Members of a stored or searched school may be missing or null; they show
// as nothing rather than as "undefined".
function schoolText(value) {
  return typeof value === 'string' ? value : isEmptyValue(value) ? '' : String(value);
}

export function renderSchoolCurrent() {
  const current = $('school-current');
  if (!current) return;
  current.textContent = schoolPick
    ? '선택됨: ' + schoolText(schoolPick.name) + ' (' + schoolText(schoolPick.sido) + ')'
    : NO_SCHOOL_PICKED;
}

function schoolSearchUrl(name) {
  return NEIS_BASE + '/schoolInfo?Type=json&pIndex=1&pSize=' + SCHOOL_SEARCH_PAGE_SIZE +
    '&SCHUL_NM=' + encodeURIComponent(name);
}

// Searches are neither ordered nor cancelled: each writes the list when its
// answer arrives, so the answer that arrives last is the one shown.
async function searchSchool() {
  const field = /** @type {HTMLInputElement | null} */ ($('in-school-search'));
  const name = field ? field.value.trim() : '';
  if (!name) return;
  showSchoolMessage(SCHOOL_SEARCHING);
  try {
    const response = await fetch(schoolSearchUrl(name));
    // An error page of a proxy or of the service is no answer to read.
    if (!response.ok) throw new Error('HTTP ' + response.status);
    const rows = schoolRowsOf(await response.json());
    if (rows.length === 0) {
      showSchoolMessage(SCHOOL_NOT_FOUND);
      return;
    }
    showSchoolRows(rows.slice(0, SCHOOL_SEARCH_PAGE_SIZE));
  } catch (error) {
    console.error('학교 검색 실패:', error);
    showSchoolMessage(SCHOOL_SEARCH_FAILED);
  }
}

// A search without matches is answered with a bare RESULT object, without
// the schoolInfo member, and so has no rows.
function schoolRowsOf(answer) {
  const sections = isObject(answer) && Array.isArray(answer.schoolInfo) ? answer.schoolInfo : [];
  const rows = isObject(sections[1]) && Array.isArray(sections[1].row) ? sections[1].row : [];
  return rows.filter(isObject);
}

function showSchoolMessage(text) {
  const message = document.createElement('div');
  message.className = 'school-result-msg';
  message.textContent = text;
  $('school-result').replaceChildren(message);
}

// Names and addresses come from the outside service: they are set as text,
// never as markup.
export function showSchoolRows(rows) {
  $('school-result').replaceChildren(...rows.map(schoolRow));
}

function schoolRow(row) {
  const item = document.createElement('button');
  item.type = 'button';
  item.className = 'school-result-item';
  const name = document.createElement('span');
  name.className = 'school-result-name';
  name.textContent = schoolText(row.SCHUL_NM);
  const place = document.createElement('span');
  place.className = 'school-result-sub';
  place.textContent = schoolText(row.LCTN_SC_NM) + ' · ' + schoolText(row.ORG_RDNMA);
  item.append(name, place);
  item.addEventListener('click', () => pickSchool(row));
  return item;
}

// Only picked: the document takes the school on "저장".
function pickSchool(row) {
  schoolPick = {
    atptCode: row.ATPT_OFCDC_SC_CODE,
    schulCode: row.SD_SCHUL_CODE,
    name: row.SCHUL_NM,
    sido: row.LCTN_SC_NM,
  };
  showSchoolRows([]);
  renderSchoolCurrent();
}

export function bindSchoolSearch() {
  on('school-search-btn', 'click', () => searchSchool());
  on('in-school-search', 'keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    searchSchool();
  });
}
