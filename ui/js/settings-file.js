// The host's settings file as the board calls it through `window.settings`:
// writing, putting the file aside, and the host's failure texts in Korean.
// @ts-check

import { koreanErrorText } from './error-text.js';
import { errorMessage } from './values.js';

// Calls the host's settings file write and always answers with a promise,
// even when the call itself throws, so every caller can attach its handler.
export function writeSettingsFile(text) {
  try {
    return Promise.resolve(window.settings.save(text));
  } catch (err) {
    return Promise.reject(err);
  }
}

// The host's failure texts in Korean: the settings file's own cases, then
// the system's failures.
export function settingsErrorText(err) {
  const message = errorMessage(err);
  if (message === 'stream did not contain valid UTF-8') {
    return '설정 파일에 UTF-8이 아닌 글자가 들어 있습니다. (다른 프로그램으로 고친 파일일 수 있습니다.)';
  }
  if (message.startsWith('settings file too large')) return '설정 파일이 너무 큽니다. (32MB 초과)';
  if (message.startsWith('settings file kept')) return '시작할 때 읽지 못한 설정 파일은 그대로 둡니다.';
  return koreanErrorText(err);
}

// Asks the host to copy the settings file aside; answers the copy's path, or
// null when there is nothing to copy or the copy failed (logged).
export function setSettingsFileAside(kind) {
  if (!window.settings || typeof window.settings.setAside !== 'function') return Promise.resolve(null);
  let asked;
  try {
    asked = Promise.resolve(window.settings.setAside(kind));
  } catch (err) {
    asked = Promise.reject(err);
  }
  return asked.catch((err) => {
    console.error('설정 파일을 따로 보관하지 못했습니다:', err);
    return null;
  });
}
