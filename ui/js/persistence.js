// Keeping the board document: loading it at start from the settings file and
// local storage (the newer of the two wins, an unreadable one locks saving),
// saving it to both with a save counter, and telling the teacher when the
// settings file cannot be written.
// @ts-check

import { DEFAULT_STATE } from '../default-state.js';
import { setSettingsFileAside, settingsErrorText, writeSettingsFile } from './settings-file.js';
import { koreanErrorText } from './error-text.js';
import { isBoardDocument, normalizeState, setBoardDocument, state } from './state.js';
import { documentText } from './stored-text.js';
import { notify, storeScreen } from './store-screen.js';
import { isObject } from './values.js';

export const STORAGE_KEY = 'varnelo';
export const SEEDED_KEY = 'varnelo_seeded';
// False once loading found a document it could not read: from then on no
// save may overwrite what is stored, until the next start.
export let storageReadable = true;

// The lasting notice of a board whose edits are not kept ('locked' or
// 'failing'), or none ('').
function showSaveWarning(kind) {
  if (typeof storeScreen.setSaveWarning === 'function') storeScreen.setSaveWarning(kind);
}

// The stored texts carry a save counter beside the document, so that a start
// can tell which of the settings file and the local copy is newer: a file
// write that failed leaves the local copy ahead, and a local copy that the
// web view had not yet written to disk when the process ended leaves it
// behind. Only the stored texts carry it: normalisation drops it, so the live
// document and the backups never hold it.
const SAVE_COUNT_MEMBER = 'saveCount';
let saveCount = 0;

function saveCountOf(doc) {
  const count = isObject(doc) ? doc[SAVE_COUNT_MEMBER] : undefined;
  return Number.isSafeInteger(count) && count > 0 ? count : 0;
}

// The text both stores receive for the current document.
export function storedText() {
  return countedText(documentText(state), saveCount);
}

// A document's stored text with the counter put in as its last member.
function countedText(documentJson, count) {
  const member = JSON.stringify(SAVE_COUNT_MEMBER) + ':' + count;
  return documentJson === '{}' ? '{' + member + '}' : documentJson.slice(0, -1) + ',' + member + '}';
}

// The document as local storage last received it, without its counter. A
// save of the same document writes nothing: the close-time saves that run
// after the title bar's close has flushed the file would each count one
// more save that the window's end keeps from reaching the file, and the
// next start would take the local copy for the newer one.
let lastStoredDocument = '';

// At load: local storage holds `text`; when that is exactly what a save of
// the loaded document would store, a save before any change writes nothing.
function rememberStored(text) {
  const documentJson = documentText(state);
  if (text === countedText(documentJson, saveCount)) lastStoredDocument = documentJson;
}

// What the settings file held at start: its text, or the error that kept it
// from being read. A missing file is neither.
let settingsFileText = '';
let settingsFileError = null;
// Why saving is locked, in the teacher's words, when the lock alert has more
// to say than that it is locked.
let lockReasons = [];
// The copy of an unreadable settings file, put aside at start so that it can
// be rescued: a promise of its path (or null).
let unreadableFileCopy = null;

// The settings file is the store that survives a killed process; local
// storage is only written to disk by the web view later. Its text is read
// here and judged by loadState.
export async function loadSettingsFile() {
  if (!window.settings) return;
  let text;
  try {
    text = await window.settings.load();
  } catch (err) {
    // The file is there but cannot be read. Taken for absent, it would be
    // replaced by the first save; loadState locks saving instead.
    settingsFileError = err;
    console.error('설정 파일을 읽지 못했습니다:', err);
    return;
  }
  if (text) {
    settingsFileText = text;
    return;
  }
  // No file yet: a board used before the file existed moves its document in.
  let local = null;
  try {
    local = localStorage.getItem(STORAGE_KEY);
  } catch (err) {
    console.error('설정 파일을 읽지 못했습니다:', err);
  }
  if (local) await sendToSettingsFile(local);
}

function lockSaving(logText, err, reasons) {
  storageReadable = false;
  if (err === undefined) console.error(logText);
  else console.error(logText, err);
  lockReasons = reasons;
}

const NOT_A_BOARD = '설정 파일의 내용이 다솜판 보드가 아닙니다. (JSON 객체가 아니거나 보드로 볼 수 없는 형태입니다.)';

const LOCAL_COPY_REFUSED_ALERT = [
  '보드가 커서 이 컴퓨터의 웹 보기 저장소에는 사본을 두지 못합니다.',
  '보드는 설정 파일에 빠짐없이 저장되고 있으니 바뀐 내용은 사라지지 않습니다.',
  '',
  '큰 사진이나 아주 긴 글을 줄이면 사본도 다시 저장됩니다.',
].join('\n');
// The teacher hears of a refused local copy once a start: it is not a loss
// while the settings file keeps every save.
const localCopyTold = { done: false };

function localCopyRefused(err) {
  console.error('설정을 로컬 저장소에 두지 못했습니다:', err);
  if (localCopyTold.done) return;
  localCopyTold.done = true;
  // After the board is painted: the teacher should see the board the
  // message is about.
  const tell = () => setTimeout(() => window.alert(LOCAL_COPY_REFUSED_ALERT + '\n(' + koreanErrorText(err) + ')'), 0);
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(tell);
  else tell();
}

// A locked board still shows what it can: the local copy, when it is a
// document, so that the teacher can look at it and export it.
function showReadableCopy(text) {
  try {
    const doc = text ? JSON.parse(text) : null;
    if (!isBoardDocument(doc)) return false;
    setBoardDocument(normalizeState(doc));
    return true;
  } catch (err) {
    return false;
  }
}

function parsedOrNothing(text) {
  try {
    return text ? JSON.parse(text) : undefined;
  } catch (err) {
    return undefined;
  }
}

function lockOnUnreadableFile(err, reason, localText) {
  lockSaving('설정 불러오기 실패, 저장을 막습니다:', err, [reason]);
  if (showReadableCopy(localText)) {
    lockReasons.push('화면에는 이 컴퓨터에 남아 있던 사본을 보여 줍니다.');
  }
  unreadableFileCopy = setSettingsFileAside('unreadable');
}

// Both stores hold a document: the one saved last wins. Normally that is the
// file; the local copy is ahead only when file writes failed. A file without
// a counter was put in place by hand (a backup copied over it) or written
// before the board counted its saves: it wins, as it always did.
function localCopyIsNewer(fileDoc, localDoc) {
  const fileCount = saveCountOf(fileDoc);
  return isBoardDocument(localDoc) && fileCount > 0 && saveCountOf(localDoc) > fileCount;
}

function loadNewerDocument(fileText, localText) {
  let fileDoc;
  try {
    fileDoc = JSON.parse(fileText);
  } catch (err) {
    lockOnUnreadableFile(err, '설정 파일이 올바른 JSON 형식이 아닙니다.', localText);
    return;
  }
  if (!isBoardDocument(fileDoc)) {
    lockOnUnreadableFile(undefined, NOT_A_BOARD, localText);
    return;
  }
  const localDoc = parsedOrNothing(localText);
  if (localCopyIsNewer(fileDoc, localDoc)) {
    setBoardDocument(normalizeState(localDoc));
    saveCount = saveCountOf(localDoc);
    rememberStored(localText);
    // The file's older document is kept aside before it is replaced (the
    // host runs the two requests in this order); it may be one restored by
    // hand.
    setSettingsFileAside('replaced');
    sendToSettingsFile(localText);
  } else {
    setBoardDocument(normalizeState(fileDoc));
    saveCount = saveCountOf(fileDoc);
    try {
      localStorage.setItem(STORAGE_KEY, fileText);
      rememberStored(fileText);
    } catch (err) {
      // A document larger than local storage takes still shows, and every
      // save still goes to the file.
      localCopyRefused(err);
    }
  }
  localStorage.setItem(SEEDED_KEY, '1');
}

export function loadState() {
  try {
    const localText = localStorage.getItem(STORAGE_KEY);
    if (settingsFileError) {
      lockOnUnreadableFile(settingsFileError, settingsErrorText(settingsFileError), localText);
      return;
    }
    if (settingsFileText) {
      loadNewerDocument(settingsFileText, localText);
      return;
    }
    if (localText) {
      const doc = JSON.parse(localText);
      const loaded = normalizeState(doc);
      localStorage.setItem(SEEDED_KEY, '1');
      setBoardDocument(loaded);
      saveCount = saveCountOf(doc);
      rememberStored(localText);
      return;
    }
    // The board has been used here, yet there is no document: it must be
    // taken as unreadable, never as deleted, or the first save would replace
    // the teacher's board with defaults.
    if (localStorage.getItem(SEEDED_KEY)) {
      lockSaving('저장된 설정을 읽지 못했습니다. 덮어쓰기를 막습니다.', undefined, []);
      return;
    }
    if (isObject(DEFAULT_STATE)) {
      // A copy, so that edits to the board never change the seed itself. The
      // seeded flag waits for the first stored document (saveState): set
      // now, a first start that ended before any save would leave the flag
      // without a document, and every later start would take that for an
      // unreadable board and refuse to save for good.
      setBoardDocument(normalizeState(JSON.parse(JSON.stringify(DEFAULT_STATE))));
    }
  } catch (err) {
    lockSaving('설정 불러오기 실패, 저장을 막습니다:', err, []);
  }
}

// The lock alert of the boot, with what the board knows of the cause and
// where the unreadable file was put aside.
export async function lockedAlertText(baseText) {
  const lines = [baseText];
  const copy = unreadableFileCopy ? await unreadableFileCopy : null;
  if (lockReasons.length > 0 || copy) lines.push('');
  lines.push(...lockReasons);
  if (copy) lines.push('읽지 못한 설정 파일은 여기에 따로 보관했습니다:', copy);
  return lines.join('\n');
}

// A failing file write is told at once, then kept in view, and retried: the
// teacher must not go on editing a board that is no longer kept.
// ---------------------------------------------------------------------------
// Settings file writes and their failures

const FILE_SAVE_RETRY_MS = 10000;
const FILE_SAVE_REMIND_MS = 10 * 60 * 1000;
const FILE_SAVE_FAILED_ALERT = [
  '설정 파일에 저장하지 못했습니다.',
  '방금 바꾼 내용이 아직 파일에 저장되지 않았습니다.',
  '',
  '다솜판이 잠시 뒤 다시 저장해 봅니다.',
  '계속 실패하면 설정에서 "설정 저장하기"로 백업 파일을 만들어 두세요.',
  '',
  '원인: ',
].join('\n');

let fileWritesSent = 0;
let fileWritesAnswered = 0;
// While file writes fail: when the teacher was last told, and the retry.
let fileSaveFailure = null;

// Sends a document to the settings file and tracks the answer. The host
// answers writes in the order they were sent, and each carries the whole
// document, so the newest answer tells whether the file is up to date.
// Answers true when this write was kept.
function sendToSettingsFile(text) {
  fileWritesSent += 1;
  const number = fileWritesSent;
  return writeSettingsFile(text).then(
    (answer) => {
      // A file put in place while the board ran was kept aside before this
      // write replaced it: the teacher decides which board to keep.
      if (answer && answer.changedOnDisk && typeof storeScreen.offerChangedFile === 'function') {
        storeScreen.offerChangedFile(answer.changedOnDisk);
      }
      if (number > fileWritesAnswered) {
        fileWritesAnswered = number;
        fileWriteKept();
      }
      return true;
    },
    (err) => {
      console.error('설정 파일 저장 실패:', err);
      if (number > fileWritesAnswered) {
        fileWritesAnswered = number;
        fileWriteFailed(err);
      }
      return false;
    },
  );
}

function fileWriteFailed(err) {
  const now = Date.now();
  if (!fileSaveFailure) {
    fileSaveFailure = { toldAt: -Infinity, retry: null };
    showSaveWarning('failing');
  }
  if (now - fileSaveFailure.toldAt >= FILE_SAVE_REMIND_MS) {
    fileSaveFailure.toldAt = now;
    window.alert(FILE_SAVE_FAILED_ALERT + settingsErrorText(err));
  }
  if (fileSaveFailure.retry === null) {
    fileSaveFailure.retry = setTimeout(retryFileWrite, FILE_SAVE_RETRY_MS);
  }
}

function retryFileWrite() {
  if (!fileSaveFailure) return;
  fileSaveFailure.retry = null;
  if (storageReadable) sendToSettingsFile(storedText());
}

function fileWriteKept() {
  if (!fileSaveFailure) return;
  clearTimeout(fileSaveFailure.retry);
  fileSaveFailure = null;
  showSaveWarning('');
  notify('설정 파일에 다시 저장했습니다');
}

// Typing saves at every keystroke, and with memo pictures every save copies
// megabytes into both stores. Keystrokes that come within one frame are
// therefore saved together once the frame is painted, so that the letter
// shows first; the change itself is in the live document at once, and any
// other save, a close (commitPendingEdits) or a reload takes it along.
// Without a frame (a hidden window) the timer saves it.
const SAVE_SOON_LATEST_MS = 100;
/** @type {{ frame: number | null, timer: ReturnType<typeof setTimeout> } | null} */
let pendingSave = null;

function cancelPendingSave() {
  if (!pendingSave) return;
  if (pendingSave.frame !== null) cancelAnimationFrame(pendingSave.frame);
  clearTimeout(pendingSave.timer);
  pendingSave = null;
}

// Saves the document within the frame. Answers false only when saving is
// locked; a store that then refuses the document is told by saveState.
export function saveStateSoon() {
  if (!storageReadable) return false;
  if (pendingSave) return true;
  const save = () => {
    if (pendingSave) saveState();
  };
  pendingSave = {
    frame: typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => setTimeout(save, 0)) : null,
    timer: setTimeout(save, SAVE_SOON_LATEST_MS),
  };
  return true;
}

export function saveState() {
  // This save writes the whole current document, a pending one with it.
  cancelPendingSave();
  if (!storageReadable) return false;
  let text;
  let documentJson = '';
  try {
    documentJson = documentText(state);
    if (documentJson === lastStoredDocument) return true;
    text = countedText(documentJson, saveCount + 1);
    localStorage.setItem(STORAGE_KEY, text);
    saveCount += 1;
    lastStoredDocument = documentJson;
    if (!localStorage.getItem(SEEDED_KEY)) localStorage.setItem(SEEDED_KEY, '1');
  } catch (err) {
    // Local storage refuses the whole value and keeps the previous document.
    // With a settings file, that file is the store that counts: it gets
    // this save all the same, and having the higher save count it wins over
    // the older local copy at the next start. Without one, or without a
    // text to send, the edit is not kept, which the teacher must hear every
    // time.
    if (!window.settings || text === undefined) {
      console.error('설정 저장 실패:', err);
      window.alert('설정을 저장하지 못했습니다. 메모 사진 용량이 너무 클 수 있습니다.\n' + koreanErrorText(err));
      return false;
    }
    localCopyRefused(err);
    // The file takes this save under its own count.
    saveCount += 1;
    lastStoredDocument = documentJson;
  }
  // Not awaited: the host performs writes in arrival order, so the last
  // save wins. A failure is told by the write's own tracking.
  if (window.settings) sendToSettingsFile(text);
  return true;
}

// Sends the current document once more and waits for it, even when a write
// from saveState is still on its way: the host queues writes, so when this
// one is done the file holds the current document.
export async function flushSettingsFile() {
  if (!window.settings || !storageReadable) return;
  await sendToSettingsFile(storedText());
}

// A window that is not active gets no focus-out event, so closing cannot
// wait for the editor to commit itself.
export function commitPendingEdits() {
  const focused = /** @type {HTMLElement | null} */ (typeof document !== 'undefined' ? document.activeElement : null);
  if (focused && focused.isContentEditable) {
    if (typeof storeScreen.commitEditable === 'function') storeScreen.commitEditable(focused);
    focused.blur();
  }
  // A timetable field keeps its value until it loses the focus, which a
  // window that is going away never reports.
  if (typeof storeScreen.commitTimetableModal === 'function') storeScreen.commitTimetableModal();
  saveState();
}
