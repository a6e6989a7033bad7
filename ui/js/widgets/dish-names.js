// Dish names of the NEIS meal service, as pupils should read them.
// @ts-check

// The service writes allergy numbers, school-level marks and cooking codes
// into the names; pupils should read the dish alone.
export function cleanDishName(raw) {
  let name = raw === undefined || raw === null ? '' : String(raw);
  name = name.trim();
  // Allergy numbers: "(5.6.16)". Letters in brackets, as in 과일(배), stay.
  name = name.replace(/\s*\(\s*[\d.\s]+\)$/, '');
  name = name.trim();
  // School-level mark: "중)우유".
  name = name.replace(/^[가-힣]\)\s*/, '');
  // Cooking codes stick to the Hangul: "*돈까스s", "B급". A name of Latin
  // letters alone has no Hangul beside them and is kept.
  name = name.replace(/^[a-zA-Z*]+(?=[가-힣])/, '');
  name = name.replace(/(?<=[가-힣])[a-zA-Z]+$/, '');
  return name.trim();
}

export function parseDishes(ddishNm) {
  const text = ddishNm === undefined || ddishNm === null ? '' : String(ddishNm);
  return text.split(/<br\s*\/?>/i).map(cleanDishName).filter((name) => name !== '');
}
