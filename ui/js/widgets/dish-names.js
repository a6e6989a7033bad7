// Dish names of the NEIS meal service, as pupils should read them.
// @ts-check

// Marks that schools put beside a name to flag it (home-made, organic, a
// new dish…): shapes, stars, reference marks, hash and asterisk, dingbats.
// None of them is ever part of a dish's name.
const STRAY_MARKS = /[○●◎◇◆□■△▲▽▼◁◀▷▶☆★♡♥♤♠♧♣※#*@†‡§¶\u2600-\u26ff\u2700-\u27bf]/gu;

// Allergy numbers written without brackets at the end of a name: "5.6.13.",
// "5.6", "2". Only one- and two-digit numbers (the allergy list runs to 19),
// and only right after a letter, a closing bracket or a blank, so that a
// quantity such as "1/2" or a size such as "200" is left alone. A name made
// only of such numbers is no dish.
const BARE_ALLERGY_LIST = /(?:^|(?<=[가-힣a-zA-Z)\]\s]))\s*\d{1,2}(?:\.\d{1,2})*\.?$/;

// The service writes allergy numbers, school-level marks and cooking codes
// into the names; pupils should read the dish alone.
export function cleanDishName(raw) {
  let name = raw === undefined || raw === null ? '' : String(raw);
  name = name.replace(STRAY_MARKS, '').replace(/\s+/g, ' ');
  name = name.trim();
  // Allergy numbers: "(5.6.16)". Letters in brackets, as in 과일(배), stay.
  name = name.replace(/\s*\(\s*[\d.\s]+\)$/, '');
  name = name.replace(BARE_ALLERGY_LIST, '');
  name = name.trim();
  // School-level mark: "중)우유".
  name = name.replace(/^[가-힣]\)\s*/, '');
  // Cooking codes stick to the Hangul: "돈까스s", "B급". A name of Latin
  // letters alone has no Hangul beside them and is kept.
  name = name.replace(/^[a-zA-Z]+(?=[가-힣])/, '');
  name = name.replace(/(?<=[가-힣])[a-zA-Z]+$/, '');
  return name.trim();
}

// Blanks inside a menu line: spaces, tabs, no-break and ideographic spaces.
const BLANK = '[ \\t\\u00a0\\u3000]';
// One dish's allergy numbers: "(1.5.9.10.13.)", or bare right after the name,
// "13.16." (bare, only with its closing dot and not run on into a number, so
// that "2.5%" or "1.5L" is no group).
const BRACKETED_GROUP = String.raw`\(\s*\d{1,2}(?:\s*\.\s*\d{1,2})*\s*\.?\s*\)`;
const BARE_GROUP = String.raw`\d{1,2}(?:\.\d{1,2})*\.(?!\d)`;
const AFTER_NAME = String.raw`(?<=[가-힣a-zA-Z)\]])`;
// A blank before a group belongs to the dish the group closes.
const BLANK_BEFORE_GROUP = new RegExp(
  `${BLANK}+(?=${BRACKETED_GROUP})|${AFTER_NAME}${BLANK}+(?=${BARE_GROUP})`, 'gu');
// A group with more text after it ends its dish, whatever follows it (but a
// second group belongs to the same dish: "배추김치(1) (9)").
const GROUP_THEN_TEXT = new RegExp(
  `(${BRACKETED_GROUP}|${AFTER_NAME}${BARE_GROUP})(${BLANK}*)(?=\\S)(?!${BRACKETED_GROUP})`, 'gu');
const LINE_BREAK_TAG = /<\s*br\s*\/?\s*>/giu;
const WIDE_GAP = new RegExp(`${BLANK}{2,}`, 'u');
// A piece too short to be a dish: one syllable, perhaps with a level mark's
// bracket ("오" of "오 이피클", "중)").
const FRAGMENT = /^[가-힣]\)?$/u;

/**
 * Splits one piece on single blanks, for menus that use them between dishes;
 * a fragment too short to be a dish joins the piece after it.
 * @param {string} piece
 */
function splitOnBlanks(piece) {
  /** @type {string[]} */
  const words = [];
  let pending = '';
  for (const word of piece.split(new RegExp(`${BLANK}+`, 'u'))) {
    if (word === '') continue;
    const joined = pending ? pending + ' ' + word : word;
    if (FRAGMENT.test(joined)) pending = joined;
    else {
      words.push(joined);
      pending = '';
    }
  }
  if (pending) words.push(pending);
  return words;
}

/**
 * The day's dishes from the service's menu text. Schools separate dishes in
 * different ways: a line-break tag, a line feed, a run of blanks, or only the
 * allergy numbers that close each dish. A single blank separates dishes only
 * in a menu that shows it does (a group of allergy numbers followed by one
 * blank and the next dish, and no other separator anywhere); elsewhere it is
 * part of a name such as "로제소스 스파게티".
 * @param {unknown} ddishNm
 * @returns {string[]}
 */
export function parseDishes(ddishNm) {
  const raw = ddishNm === undefined || ddishNm === null ? '' : String(ddishNm);
  const text = raw.replace(LINE_BREAK_TAG, '\n').replace(/\r\n?/g, '\n').replace(BLANK_BEFORE_GROUP, '');
  const blankSeparated = !text.includes('\n') && !WIDE_GAP.test(text) &&
    [...text.matchAll(GROUP_THEN_TEXT)].some((match) => match[2].length > 0);
  const pieces = text.replace(GROUP_THEN_TEXT, '$1\n').split('\n')
    .flatMap((line) => line.split(WIDE_GAP))
    .flatMap((piece) => (blankSeparated ? splitOnBlanks(piece) : [piece]));
  return pieces.map(cleanDishName).filter((name) => name !== '');
}
