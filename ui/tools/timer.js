// The timer window's document, a stand-in until the timer itself is built:
// it shows its window once it has painted, as every tool window does (the
// board creates tool windows hidden, so nothing unpainted is ever seen).
'use strict';

if (window.dasompanShell) {
  requestAnimationFrame(() => requestAnimationFrame(() => {
    window.dasompanShell.currentWindow.show().catch((error) => console.error('타이머 창 표시 실패:', error));
  }));
}
