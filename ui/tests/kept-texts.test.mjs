// The texts the board keeps, under Node: how text becomes the draw's names
// (typed or pasted, and read from the stores or an imported file), and how
// long a schedule day's text may be. Each rule must give the same result
// at entry and at loading, and loading what was kept must change nothing.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard, plain } from '../../test-support/board-modules.js';

const board = await loadBoard({ modules: ['js/participant-names.js', 'js/text-limits.js', 'js/state.js'] });
const { participantNames, visibleText } = board.modules['js/participant-names.js'];
const { cutText, storedDayText, DAY_TEXT_MAX } = board.modules['js/text-limits.js'];
const { normalizeState } = board.modules['js/state.js'];

const typed = (text) => participantNames([text], { typed: true });
const loaded = (names) => plain(normalizeState({ draw: { names } })).draw.names;

const FAMILY = '👨‍👩‍👧';
const FLAG = '🇰🇷';
const HEART = '❤️';

test('names that show nothing are no names; invisible characters leave the names that show', () => {
  const cases = [
    // typed                                   names
    ['\u200b', []],
    ['\u200b\u200c\u200d\u2060\ufeff', []],
    ['\u3164', []], // the Hangul filler people type for a blank name
    ['\u115f\u1160\uffa0\u2800', []],
    ['\u0000\u0007\u001b\u007f\u0085', []],
    ['\u202e\u200e\u200f', []],
    ['\u0301', []], // a mark on nothing
    [' \u0301 ', []], // a mark on a blank
    ['\ud800', []], // half an emoji
    ['김\u200b민수', ['김민수']],
    ['이\u00ad서\u200d연', ['이서연']],
    ['\u202e수민김', ['수민김']],
    ['박\u0000지\u0008호', ['박지호']],
    ['\u3164최수아\u3164', ['최수아']],
    ['김 민수', ['김 민수']],
    [`정우진${FAMILY}`, [`정우진${FAMILY}`]], // the joiners of an emoji stay
    [`${HEART}하은`, [`${HEART}하은`]],
    [`${FLAG}예준`, [`${FLAG}예준`]],
    ['e\u0301lise', ['e\u0301lise']], // a mark on a letter stays
    ['\u200b, 윤지우, \u3164', ['윤지우']],
  ];
  for (const [text, names] of cases) {
    assert.deepEqual(typed(text).names, names, `typed ${JSON.stringify(text)}`);
    assert.deepEqual(loaded([text]), names, `loaded ${JSON.stringify(text)}`);
  }
});

test('a list read from the stores or a file is made of names as typing makes them', () => {
  const long = '가'.repeat(10_000);
  const cases = [
    // stored entries                           names after loading
    [['김민수,이서연'], ['김민수', '이서연']],
    [['박지호, 최수아\n정우진\t강하은/조예준'], ['박지호', '최수아', '정우진', '강하은', '조예준']],
    [[long], ['가'.repeat(15)]],
    [['가나다라마바사아자차카타파하거너'], ['가나다라마바사아자차카타파하거']],
    [['가나다라마바사아자차카타파하 너'], ['가나다라마바사아자차카타파하']], // the cut ends on a blank
    [[`가나다라마바사아자차카타파${FAMILY}`], ['가나다라마바사아자차카타파']], // never inside the emoji
    [[`가나다라마바사아자차카${FLAG}`], [`가나다라마바사아자차카${FLAG}`]], // a flag is four: 15 in all
    [[`가나다라마바사아자차카타${FLAG}`], ['가나다라마바사아자차카타']],
    [['\u200b'], []],
    [['김민수', '김민수'], ['김민수', '김민수']], // duplicates stay, as typed ones do
    [['1모둠', '2모둠'], ['1모둠', '2모둠']], // digits a name was meant with
    [['  ', '', 3, null, ['다']], []],
  ];
  for (const [stored, names] of cases) {
    assert.deepEqual(loaded(stored), names, `loaded ${JSON.stringify(stored).slice(0, 80)}`);
  }
  assert.deepEqual(loaded('김민수, 이서연\n박지호'), ['김민수', '이서연', '박지호'], 'a list kept as one text');
});

test('typing refuses a name over 15 where loading cuts it, and numbering goes only from typed text', () => {
  const over = '가나다라마바사아자차카타파하거너';
  assert.deepEqual(typed(over), { names: [], tooLong: [over] });
  assert.deepEqual(loaded([over]), [over.slice(0, 15)]);
  assert.deepEqual(typed('1. 김민수, 2) 이서연, - 박지호').names, ['김민수', '이서연', '박지호']);
  assert.deepEqual(loaded(['1. 김민수']), ['1. 김민수']);
  assert.deepEqual(typed('\u200b1. 김민수').names, ['김민수'], 'numbering behind an invisible lead');
});

// A small generator of texts full of what names must survive: separators,
// blanks, invisible characters, emoji, marks and long runs.
function randomTexts(seed, count) {
  let s = seed;
  const next = () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 0x100000000;
  };
  const pieces = ['김', '민', '수', ' ', ',', '/', '\n', '\t', '1', '.', ')', '-', '\u200b', '\u200d', '\u3164', '\u0301',
    FAMILY, FLAG, HEART, '\ud83d', 'a', '\u00a0', '\u3000', '\u0000', '가나다라마바사'];
  const texts = [];
  for (let i = 0; i < count; i += 1) {
    let text = '';
    const length = Math.floor(next() * 30);
    for (let j = 0; j < length; j += 1) text += pieces[Math.floor(next() * pieces.length)];
    texts.push(text);
  }
  return texts;
}

test('names typed or loaded are loaded again unchanged, and every one shows something and fits', () => {
  const texts = randomTexts(20261217, 4000);
  for (const text of texts) {
    for (const names of [typed(text).names, loaded([text])]) {
      assert.deepEqual(loaded(names), names, `loading ${JSON.stringify(names)} again, from ${JSON.stringify(text)}`);
      for (const name of names) {
        assert.ok(name.length >= 1 && name.length <= 15 && name === name.trim(), JSON.stringify(name));
        assert.equal(visibleText(name), name, `${JSON.stringify(name)} holds invisible characters`);
        assert.doesNotMatch(name, /[\r\n,\t/]/);
      }
    }
  }
});

test('a day keeps at most 10,000 characters, cut between letters, and keeping it again changes nothing', () => {
  const head = '가'.repeat(DAY_TEXT_MAX - 1);
  const cases = [
    // text                                    kept
    ['  소풍  ', '소풍'],
    [head + 'x', head + 'x'],
    [head + 'xy', head + 'x'],
    [head + FAMILY, head], // the emoji would cross the limit: it goes whole
    [head + '😀', head], // a surrogate pair would be split
    [head + ' ' + '나'.repeat(10), head], // the cut ends on a blank
    ['   ' + head + 'x   ', head + 'x'], // blanks do not count
  ];
  for (const [text, kept] of cases) {
    const once = storedDayText(text);
    assert.equal(once.length, kept.length, `length kept of ${text.length}`);
    assert.equal(once, kept);
    assert.equal(storedDayText(once), once, 'kept again');
    const doc = plain(normalizeState({ events: { 20260824: text } }));
    assert.equal(doc.events['20260824'], kept, 'loading keeps the same');
    assert.deepEqual(plain(normalizeState(doc)).events, doc.events, 'loading the loaded board changes nothing');
  }
  assert.equal(cutText(`ab${FLAG}${FLAG}`, 9), `ab${FLAG}`);
  assert.equal(cutText(`ab${FLAG}${FLAG}`, 10), `ab${FLAG}${FLAG}`);
  assert.equal(cutText('abc', 3), 'abc');
});
