// Backup files: the board exported as a file of the teacher's choosing (the
// host's save dialog, or a download in an ordinary browser), and a backup
// file imported in place of the whole board.
// @ts-check

import { replaceBoard } from './board-changes.js';
import { $, on } from './dom.js';
import { koreanErrorText } from './error-text.js';
import { settingsErrorText } from './settings-file.js';
import { selectedDate, state } from './state.js';
import { notify, storeScreen } from './store-screen.js';
import { isEmptyValue, isObject } from './values.js';

function backupFileName(date) {
  const two = (number) => String(number).padStart(2, '0');
  return '다솜판백업(' + two(date.getFullYear() % 100) + '.' + two(date.getMonth() + 1) + '.'
    + two(date.getDate()) + ').json';
}

// Chromium may still be reading the object URL when click() returns; it is
// released a moment later.
const DOWNLOAD_URL_RELEASE_MS = 1000;

function downloadText(text, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_RELEASE_MS);
}

// Export writes what is on screen, lock or not: a locked board can still be
// rescued into a backup file.
export async function exportSettings() {
  try {
    const text = JSON.stringify(state, null, 2);
    const fileName = backupFileName(new Date());
    if (window.backup) {
      const result = await window.backup.save(text, fileName);
      // A cancelled dialog is the teacher's own choice and needs no message.
      if (result && result.success === true) notify('설정 파일이 저장되었습니다');
      return;
    }
    downloadText(text, fileName);
    notify('설정 파일이 다운로드되었습니다');
  } catch (err) {
    window.alert('설정 내보내기에 실패했습니다: ' + koreanErrorText(err));
  }
}

function readFileText(file) {
  if (typeof file.text === 'function') return file.text();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

export function importSettings(file) {
  if (!file) return;
  importBoardText(readFileText(file));
}

// Puts the board document that `pendingText` brings in place of the whole
// board, with the checks of a backup import; a failure to get the text
// (the host's reasons told in Korean) or to use it is told with the alert,
// and the board stays as it was.
export function importBoardText(pendingText) {
  return Promise.resolve(pendingText)
    .then((text) => {
      const parsed = JSON.parse(text);
      if (isEmptyValue(parsed) || !isObject(parsed)) throw new Error('올바른 JSON 형식이 아닙니다');
      // Shown and imported even under the save lock, which only keeps it
      // from being stored.
      replaceBoard(parsed);
      const screen = storeScreen;
      screen.applyColors();
      screen.buildUnderlay();
      screen.buildGrid();
      if (typeof screen.fetchMealForDate === 'function') screen.fetchMealForDate(selectedDate);
      if (typeof screen.closeSettings === 'function') screen.closeSettings();
      notify('설정을 성공적으로 불러왔습니다');
    })
    .catch((err) => {
      window.alert('설정 파일을 불러오지 못했습니다:\n' + settingsErrorText(err));
    });
}

export function bindBackupControls() {
  on('export-btn', 'click', () => exportSettings());
  on('import-btn', 'click', () => $('import-file').click());
  on('import-file', 'change', (e) => {
    const input = e.target;
    importSettings(input.files && input.files[0]);
    input.value = '';
  });
}
