// The timer window's colours, set before its body is drawn: the board hands
// its theme over in the address, and the body stays invisible until they
// are in place, so the window never shows the default colours first.
// @ts-check
(() => {
  'use strict';
  const root = document.documentElement;
  const query = new URLSearchParams(location.search);
  const members = [['accent', '--accent'], ['accentFg', '--accent-fg'], ['frame', '--frame']];
  for (const [member, variable] of members) {
    const value = query.get(member);
    if (value) root.style.setProperty(variable, value);
  }
  root.classList.add('theme-ready');
})();
