// What went wrong, told in Korean. Failures reach the board as the system's
// own English ("…/settings.json: Permission denied", "The quota has been
// exceeded."); a teacher reads the Korean sentence, and the original follows
// in brackets for whoever helps them.
// @ts-check

import { errorMessage } from './values.js';

// The system's failure texts (the C library's, the web engine's) a board can
// meet, matched anywhere in the message.
/** @type {[RegExp, string][]} */
const KNOWN_FAILURES = [
  [/Permission denied|Operation not permitted|EACCES|EPERM/i, '파일이나 폴더에 접근할 권한이 없습니다.'],
  [/Is a directory|EISDIR/i, '파일이 있어야 할 자리에 폴더가 있습니다.'],
  [/Not a directory|ENOTDIR/i, '폴더가 있어야 할 자리에 파일이 있습니다.'],
  [/No space left on device|ENOSPC/i, '디스크에 남은 공간이 없습니다.'],
  [/Disk quota exceeded|EDQUOT/i, '이 사용자에게 허락된 디스크 용량을 다 썼습니다.'],
  [/Read-only file system|EROFS/i, '읽기 전용 디스크라서 쓸 수 없습니다.'],
  [/No such file or directory|ENOENT/i, '파일이나 폴더를 찾지 못했습니다.'],
  [/Input\/output error|EIO\b/i, '디스크를 읽거나 쓰는 중에 오류가 났습니다.'],
  [/File name too long|ENAMETOOLONG/i, '파일 경로가 너무 깁니다.'],
  [/Too many open files|EMFILE|ENFILE/i, '열린 파일이 너무 많습니다. 다솜판을 다시 시작해 주세요.'],
  [/quota|QuotaExceeded/i, '이 컴퓨터의 웹 보기 저장 공간이 모자랍니다. 큰 사진이나 긴 글을 줄여 주세요.'],
  [/application data folder could not be determined/i, '다솜판 데이터 폴더를 찾지 못했습니다.'],
  [/host dropped the call/i, '다솜판 프로그램이 요청에 답하지 못했습니다.'],
  [/JSON/i, '올바른 JSON 형식이 아닙니다.'],
];

const UNKNOWN_FAILURE = '알 수 없는 오류가 났습니다.';
// The board's own messages start in Korean; the system's may hold a Korean
// folder name, but never start with one.
const KOREAN_START = /^[가-힣]/;

/**
 * The failure in Korean, with the system's text after it in brackets. A
 * message of the board's own, Korean already, is kept as it is.
 * @param {unknown} err
 */
export function koreanErrorText(err) {
  const message = errorMessage(err).trim();
  if (KOREAN_START.test(message)) return message;
  const known = KNOWN_FAILURES.find(([pattern]) => pattern.test(message));
  const sentence = known ? known[1] : UNKNOWN_FAILURE;
  return message ? `${sentence} (${message})` : sentence;
}
