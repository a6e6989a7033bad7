// What a teacher reads when something fails: the system's English becomes a
// Korean sentence with the original in brackets; the board's own Korean
// messages stay as they are.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const board = await loadBoard({ modules: ['js/error-text.js'] });
const { koreanErrorText } = board.modules['js/error-text.js'];

const CASES = [
  [new Error('/home/교사/.local/share/kr.varnelo.board/settings.json: Permission denied'),
    '파일이나 폴더에 접근할 권한이 없습니다. (/home/교사/.local/share/kr.varnelo.board/settings.json: Permission denied)'],
  [new Error('/data/settings.json: Is a directory'), '파일이 있어야 할 자리에 폴더가 있습니다. (/data/settings.json: Is a directory)'],
  [new Error('/data/settings.json.tmp: No space left on device'), '디스크에 남은 공간이 없습니다. (/data/settings.json.tmp: No space left on device)'],
  [new Error('/data: Read-only file system'), '읽기 전용 디스크라서 쓸 수 없습니다. (/data: Read-only file system)'],
  [new Error('the application data folder could not be determined'),
    '다솜판 데이터 폴더를 찾지 못했습니다. (the application data folder could not be determined)'],
  [new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
    '이 컴퓨터의 웹 보기 저장 공간이 모자랍니다. 큰 사진이나 긴 글을 줄여 주세요. (The quota has been exceeded.)'],
  [new SyntaxError('JSON Parse error: Unexpected identifier "x"'), '올바른 JSON 형식이 아닙니다. (JSON Parse error: Unexpected identifier "x")'],
  [new Error('something else'), '알 수 없는 오류가 났습니다. (something else)'],
  [new Error('올바른 JSON 형식이 아닙니다'), '올바른 JSON 형식이 아닙니다'],
  ['디스크가 가득 찼습니다', '디스크가 가득 찼습니다'],
  [new Error(''), '알 수 없는 오류가 났습니다.'],
];

for (const [err, shown] of CASES) {
  test(`${JSON.stringify(String(err && err.message !== undefined ? err.message : err))} reads "${shown}"`, () => {
    assert.equal(koreanErrorText(err), shown);
  });
}
