// Keeps what is being typed stored while the edit goes on, not only when it
// ends: a crash of the page, or of the whole machine, loses at most about the
// last second of typing.
//
// A box typed in is stored a second after the first keystroke since its last
// store, so within a second of the last keystroke, and a board that carries
// megabytes of pictures is saved at most once a second however fast the
// teacher types. The store leaves the box alone (each kind's store says how),
// so the caret, the focus and an input method's composition go on as they
// were. A Korean syllable still being composed is never stored half made: a
// store that falls due during a composition waits for it to end, and is made
// right at its end, before the next syllable begins.
// @ts-check

export const TYPING_STORE_MS = 1000;

/**
 * @typedef {object} TypedBoxKind
 * @property {(target: Element) => Element | null} boxOf  the box an input event came from, or null
 * @property {(box: Element) => unknown} store  stores what the box holds and leaves it as it is
 */

/**
 * Watches the document's input events for boxes of the given kinds, the
 * first kind that claims a box storing it.
 * @param {TypedBoxKind[]} kinds
 */
export function keepTypingStored(kinds) {
  const typing = {
    /** @type {Map<Element, (box: Element) => unknown>} */
    pending: new Map(),
    /** @type {ReturnType<typeof setTimeout> | null} */
    timer: null,
    composing: false,
    // A store fell due during a composition.
    due: false,
  };

  const storePending = () => {
    const boxes = [...typing.pending];
    typing.pending.clear();
    for (const [box, store] of boxes) store(box);
  };

  const onDue = () => {
    typing.timer = null;
    if (typing.composing) typing.due = true;
    else storePending();
  };

  document.addEventListener('input', (e) => {
    if (!(e.target instanceof Element)) return;
    for (const kind of kinds) {
      const box = kind.boxOf(e.target);
      if (!box) continue;
      typing.pending.set(box, kind.store);
      if (typing.timer === null && !typing.due) typing.timer = setTimeout(onDue, TYPING_STORE_MS);
      return;
    }
  }, true);
  document.addEventListener('compositionstart', () => {
    typing.composing = true;
  }, true);
  // Both engines hold the finished syllable in the box by now (WebKit as the
  // composition's text, which the same syllable replaces right after).
  document.addEventListener('compositionend', () => {
    typing.composing = false;
    if (!typing.due) return;
    typing.due = false;
    storePending();
  }, true);
}
