// Turns a Hangul label into the file-name stem that the KAAC symbol server
// uses: every syllable is written letter by letter (no sound changes, so
// 떡볶이 is ddeog_bogg_i, not tteokbokki), syllables are joined with "_" and
// the stem ends with "_". Spaces and brackets in a label carry no letters.
'use strict';

const INITIALS = [
  'g', 'gg', 'n', 'd', 'dd', 'r', 'm', 'b', 'bb', 's',
  'ss', '', 'j', 'jj', 'c', 'k', 't', 'p', 'h',
];

const MEDIALS = [
  'a', 'ae', 'ya', 'yae', 'eo', 'e', 'yeo', 'ye', 'o', 'wa', 'wae',
  'oe', 'yo', 'u', 'weo', 'we', 'wi', 'yu', 'eu', 'yi', 'i',
];

// Index 0 is "no final consonant". ㄹ is "l" here but "r" as an initial.
const FINALS = [
  '', 'g', 'gg', 'gs', 'n', 'nj', 'nh', 'd', 'l', 'lg', 'lm', 'lb', 'ls', 'lt',
  'lp', 'lh', 'm', 'b', 'bs', 's', 'ss', 'ng', 'j', 'c', 'k', 't', 'p', 'h',
];

const FIRST_SYLLABLE = 0xac00;
const LAST_SYLLABLE = 0xd7a3;
const IGNORED = /[\s()]/u;

function romaniseSyllable(char) {
  const index = char.codePointAt(0) - FIRST_SYLLABLE;
  const initial = Math.floor(index / (MEDIALS.length * FINALS.length));
  const medial = Math.floor(index / FINALS.length) % MEDIALS.length;
  const final = index % FINALS.length;
  return INITIALS[initial] + MEDIALS[medial] + FINALS[final];
}

function isSyllable(char) {
  const code = char.codePointAt(0);
  return code >= FIRST_SYLLABLE && code <= LAST_SYLLABLE;
}

// Throws on anything but Hangul syllables, spaces and brackets: a stray
// letter would give a file name the server cannot have.
function romanise(label) {
  const syllables = [];
  for (const char of label) {
    if (isSyllable(char)) syllables.push(romaniseSyllable(char));
    else if (!IGNORED.test(char)) {
      throw new Error(`"${label}": "${char}" is not a Hangul syllable`);
    }
  }
  if (syllables.length === 0) throw new Error(`"${label}" has no Hangul syllable`);
  return `${syllables.join('_')}_`;
}

module.exports = { romanise };
