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

export function parseDishes(ddishNm) {
  const text = ddishNm === undefined || ddishNm === null ? '' : String(ddishNm);
  return text.split(/<br\s*\/?>/i).map(cleanDishName).filter((name) => name !== '');
}
