// A settings file that changed on disk while the board ran: most likely a
// backup that the teacher copied over settings.json. The host kept that file
// aside before the board's next save replaced it; here the teacher is told
// once and chooses which board to keep.
// @ts-check

import { importBoardText } from './backup.js';

const CHANGED_FILE_QUESTION = [
  '다솜판이 켜져 있는 동안 설정 파일이 다솜판 밖에서 바뀌었습니다.',
  '(백업 파일을 설정 파일 자리에 복사해 넣으셨을 수 있습니다.)',
  '',
  '화면의 보드는 그대로 저장했고, 바뀐 파일은 여기에 따로 보관했습니다:',
].join('\n');
const CHANGED_FILE_CHOICE = [
  '',
  '보관한 파일의 보드를 불러올까요?',
  '확인: 보관한 파일을 불러옵니다.',
  '취소: 지금 보드를 그대로 둡니다.',
].join('\n');

/** @param {{ path: string, name: string }} copy  where the changed file was kept */
export function offerChangedFile(copy) {
  const settings = window.settings;
  if (!settings || typeof settings.loadCopy !== 'function') return;
  // The host's confirm answers later, as a promise; a browser's at once.
  Promise.resolve(window.confirm(CHANGED_FILE_QUESTION + '\n' + copy.path + '\n' + CHANGED_FILE_CHOICE))
    .then((load) => {
      // The copy goes through the checks of a backup import: an unreadable
      // one is refused with its reason and the board stays.
      if (load) importBoardText(settings.loadCopy(copy.name));
    })
    .catch((err) => console.error('바뀐 설정 파일 안내 실패:', err));
}
