// The lunch tray: the selected day's dishes from the NEIS meal service, each
// in a cell with a picture symbol above its name, and the picker in which the
// teacher replaces a dish's picture by another KAAC symbol or a photo.
//
// Menus that were found stay in local storage ("meal:" + school code + ":" +
// date key), so that a day is asked for only once; they are not part of the
// board state document. Dish names come from outside: they reach the page
// only as text (textContent, attribute values), never as markup.

// First of all: the grid reads it on every rebuild, and a binding that a
// failing line below left uninitialised would break the whole board.
let lastDishes = [];
// The cleaned dish name whose picker is open, or null.
let currentPhotoDish = null;

const MEAL_CACHE_PREFIX = 'meal:';
const MEAL_CACHE_LIMIT = 50;
const MEAL_CACHE_KEEP = 30;
const NO_SCHOOL_DISH = '학교를 설정해 주세요';
const TRAY_FALLBACK_PICTURE = '🍱';
const CUSTOM_PHOTO_MAX_PX = 320;
const CUSTOM_PHOTO_QUALITY = 0.85;
const SEARCH_FOCUS_DELAY_MS = 50;

// Answers still on their way, by request address: the board start and the
// first grid build both ask for the same day, and one answer serves both.
const mealRequestsInFlight = new Map();

// ---------------------------------------------------------------------------
// Dish names

// The service writes allergy numbers, school-level marks and cooking codes
// into the names; pupils should read the dish alone.
function cleanDishName(raw) {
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

function parseDishes(ddishNm) {
  const text = ddishNm === undefined || ddishNm === null ? '' : String(ddishNm);
  return text.split(/<br\s*\/?>/i).map(cleanDishName).filter((name) => name !== '');
}

// ---------------------------------------------------------------------------
// The menu of a day

// The date key of the calendar (calendar.js loads after this file; the call
// only happens once the board runs).
function mealDayKey(date) {
  return ymd(date);
}

function isSelectedDay(dayKey) {
  return mealDayKey(selectedDate) === dayKey;
}

function mealCacheKey(school, dayKey) {
  return MEAL_CACHE_PREFIX + school.schulCode + ':' + dayKey;
}

// An entry that cannot be read, or reads as an empty list, counts as absent.
function readCachedDishes(cacheKey) {
  try {
    const dishes = JSON.parse(localStorage.getItem(cacheKey));
    if (Array.isArray(dishes) && dishes.length > 0) return dishes.map(String);
  } catch (err) {
    // Absent is the answer for an unreadable entry: the day is asked for anew.
  }
  return null;
}

function mealRequestUrl(school, dayKey) {
  const code = (value) => encodeURIComponent(value === undefined || value === null ? '' : String(value));
  return NEIS_BASE + '/mealServiceDietInfo?Type=json&pIndex=1&pSize=5' +
    '&ATPT_OFCDC_SC_CODE=' + code(school.atptCode) +
    '&SD_SCHUL_CODE=' + code(school.schulCode) +
    '&MLSV_YMD=' + dayKey;
}

// A day without data is answered with an object that has no
// mealServiceDietInfo at all, not with an empty row list.
function dishesFromAnswer(answer) {
  const sections = answer && Array.isArray(answer.mealServiceDietInfo) ? answer.mealServiceDietInfo : [];
  const rows = sections[1] && Array.isArray(sections[1].row) ? sections[1].row : [];
  const lunch = rows.find((row) => row && String(row.MMEAL_SC_CODE) === LUNCH_CODE) || rows[0];
  return lunch ? parseDishes(lunch.DDISH_NM) : [];
}

async function requestDishes(url, cacheKey) {
  // The service answers errors with status 200 too; only the body tells.
  const response = await fetch(url);
  const dishes = dishesFromAnswer(await response.json());
  // An empty day is never stored, so a menu published later is found.
  if (dishes.length > 0) {
    localStorage.setItem(cacheKey, JSON.stringify(dishes));
    pruneMealCache();
  }
  return dishes;
}

function sharedDishRequest(url, cacheKey) {
  if (!mealRequestsInFlight.has(url)) {
    const request = requestDishes(url, cacheKey);
    mealRequestsInFlight.set(url, request);
    const forget = () => mealRequestsInFlight.delete(url);
    request.then(forget, forget);
  }
  return mealRequestsInFlight.get(url);
}

// Several requests may be under way after quick date changes; each fills the
// cache, but only one whose day is still selected draws.
async function fetchMealForDate(date) {
  const school = state.school;
  if (!school) {
    renderTray([NO_SCHOOL_DISH]);
    return;
  }
  const dayKey = mealDayKey(date);
  const cacheKey = mealCacheKey(school, dayKey);
  const cached = readCachedDishes(cacheKey);
  if (cached) {
    if (isSelectedDay(dayKey)) renderTray(cached);
    return;
  }
  try {
    const dishes = await sharedDishRequest(mealRequestUrl(school, dayKey), cacheKey);
    if (isSelectedDay(dayKey)) renderTray(dishes);
  } catch (err) {
    console.error('급식 연동 실패:', err);
    if (isSelectedDay(dayKey)) renderTray([]);
  }
}

// Entries never expire; this keeps the store from growing without end. Keys
// of one school sort by day, so its oldest days go first.
function pruneMealCache() {
  const keys = [];
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i);
    if (key !== null && key.startsWith(MEAL_CACHE_PREFIX)) keys.push(key);
  }
  if (keys.length <= MEAL_CACHE_LIMIT) return;
  keys.sort();
  for (const key of keys.slice(0, keys.length - MEAL_CACHE_KEEP)) localStorage.removeItem(key);
}

// ---------------------------------------------------------------------------
// The tray

function hasFetchedMeal() {
  return lastDishes.length > 0;
}

function renderTray(dishes) {
  lastDishes = Array.isArray(dishes) ? dishes.slice() : [];
  const tray = $('tray-grid');
  if (!tray) return;
  tray.textContent = '';
  if (lastDishes.length === 0) {
    tray.appendChild(trayRow([trayMessageCell()]));
    return;
  }
  const cells = lastDishes.map(trayDishCell);
  const firstRowCount = Math.ceil(cells.length / 2);
  tray.appendChild(trayRow(cells.slice(0, firstRowCount)));
  if (cells.length > firstRowCount) tray.appendChild(trayRow(cells.slice(firstRowCount)));
}

function trayRow(cells) {
  const row = document.createElement('div');
  row.className = 'tray-row';
  row.append(...cells);
  return row;
}

function trayMessageCell() {
  const today = mealDayKey(selectedDate) === mealDayKey(new Date());
  const cell = document.createElement('div');
  cell.className = 'tray-cell tray-cell-message';
  const text = document.createElement('div');
  text.className = 'tray-cell-text tray-empty-text';
  text.textContent = today ? '오늘 급식 정보가 없습니다' : '급식 정보가 없습니다';
  cell.appendChild(text);
  return cell;
}

function trayDishCell(dish) {
  const cell = document.createElement('div');
  cell.className = 'tray-cell';

  const media = document.createElement('div');
  media.className = 'tray-cell-media';
  media.dataset.dishPhoto = dish;
  media.dataset.tooltip = '사진 바꾸기';
  const img = document.createElement('img');
  img.className = 'tray-aac-img';
  img.loading = 'lazy';
  img.alt = dish;
  // The box keeps its data attribute, so the teacher can still pick a
  // picture that loads.
  img.addEventListener('error', () => {
    media.classList.add('is-fallback');
    media.textContent = TRAY_FALLBACK_PICTURE;
  }, { once: true });
  img.src = getDishKaacSymbol(dish);
  media.appendChild(img);

  const name = document.createElement('div');
  name.className = 'tray-cell-text';
  name.textContent = dish;
  cell.append(media, name);
  return cell;
}

// ---------------------------------------------------------------------------
// Picture symbols

// Relative to KAAC_BASE, the symbol server's address (from the catalogue script).
const KAAC_SYMBOL_PATHS = {
  rice_white: 'n2_eum_sig_/n1_zcorez_/bab_001_.png',
  rice_grain: 'n2_eum_sig_/n3_bab_ban_can_/jab_gog_bab_.png',
  rice_fried: 'n2_eum_sig_/n1_zcorez_/gim_ci_bogg_eum_bab_1.png',
  rice_bibim: 'n2_eum_sig_/n3_bab_ban_can_/bi_bim_bab_.png',
  rice_curry: 'n2_eum_sig_/n3_bab_ban_can_/ka_re_ra_i_seu_.png',
  rice_porridge: 'n2_eum_sig_/n8_oe_sig_/jug_.png',
  noodle_jjajang: 'n2_eum_sig_/n8_oe_sig_/ja_jang_myeon_.png',
  noodle_jjamppong: 'n2_eum_sig_/n8_oe_sig_/jjam_bbong_.png',
  noodle_pasta: 'n2_eum_sig_/n8_oe_sig_/seu_pa_ge_ti_.png',
  noodle_general: 'n2_eum_sig_/n8_oe_sig_/gug_su_201_.png',
  snack_tteokbokki: 'n2_eum_sig_/n7_gan_sig_/ddeog_bogg_i_001_.png',
  snack_mandu: 'n2_eum_sig_/n1_zcorez_/mul_man_du_1.png',
  meat_tonkatsu: 'n2_eum_sig_/n3_bab_ban_can_/don_gga_seu_.png',
  meat_tangsuyuk: 'n2_eum_sig_/n8_oe_sig_/tang_su_yug_.png',
  meat_chicken: 'n2_eum_sig_/n1_zcorez_/ci_kin_.png',
  meat_bulgogi: 'n2_eum_sig_/n3_bab_ban_can_/bul_go_gi_.png',
  meat_jeyuk: 'n2_eum_sig_/n3_bab_ban_can_/je_yug_bogg_eum_.png',
  meat_galbi: 'n2_eum_sig_/n3_bab_ban_can_/gal_bi_jjim_001_.png',
  meat_dakgalbi: 'n2_eum_sig_/n8_oe_sig_/dalg_gal_bi_.png',
  meat_patty: 'n2_eum_sig_/n8_oe_sig_/seu_te_i_keu_.png',
  meat_general: 'n2_eum_sig_/n5_hae_san_mul_go_gi_/go_gi_.png',
  soup_miyeok: 'n2_eum_sig_/n3_bab_ban_can_/mi_yeog_gug_.png',
  soup_doenjang: 'n2_eum_sig_/n8_oe_sig_/doen_jang_jji_gae_.png',
  soup_kimchi: 'n2_eum_sig_/n3_bab_ban_can_/gim_ci_jji_gae_.png',
  soup_sundubu: 'n2_eum_sig_/n1_zcorez_/sun_du_bu_jji_gae_1.png',
  soup_sprout: 'n2_eum_sig_/n3_bab_ban_can_/kong_na_mul_gug_.png',
  soup_bone: 'n2_eum_sig_/n1_zcorez_/gal_bi_tang_1.png',
  soup_chicken: 'n2_eum_sig_/n3_bab_ban_can_/sam_gye_tang_.png',
  soup_tteok: 'n2_eum_sig_/n8_oe_sig_/ddeog_gug_.png',
  soup_general: 'n2_eum_sig_/n1_zcorez_/gug_001_.png',
  fish_general: 'n2_eum_sig_/n8_oe_sig_/saeng_seon_gu_i_001_.png',
  seafood_general: 'n2_eum_sig_/n1_zcorez_/hae_mul_jab_tang_1.png',
  side_kimchi: 'n2_eum_sig_/n3_bab_ban_can_/gim_ci_.png',
  side_kkakdugi: 'n2_eum_sig_/n3_bab_ban_can_/cong_gag_gim_ci_001_.png',
  side_namul: 'n2_eum_sig_/n3_bab_ban_can_/si_geum_ci_na_mul_.png',
  side_salad: 'n2_eum_sig_/n8_oe_sig_/sael_reo_deu_ba_201_.png',
  fruit_apple: 'n2_eum_sig_/n7_gan_sig_/sa_gwa_001_.png',
  fruit_banana: 'n2_eum_sig_/n7_gan_sig_/ba_na_na_.png',
  fruit_citrus: 'n2_eum_sig_/n7_gan_sig_/gyul_.png',
  fruit_strawberry: 'n2_eum_sig_/n7_gan_sig_/ddal_gi_001_.png',
  fruit_grape: 'n2_eum_sig_/n7_gan_sig_/po_do_002_.png',
  fruit_watermelon: 'n2_eum_sig_/n7_gan_sig_/su_bag_.png',
  fruit_melon: 'n2_eum_sig_/n4_gwa_il_cae_so_gog_sig_/mel_ron_201_.png',
  fruit_tomato: 'gif/to_ma_to_.gif',
  fruit_persimmon: 'n2_eum_sig_/n7_gan_sig_/gam_.png',
  fruit_pear: 'n2_eum_sig_/n7_gan_sig_/bae_2.png',
  dairy_milk: 'n2_eum_sig_/n1_zcorez_/u_yu_001_.png',
  dairy_yogurt: 'n2_eum_sig_/n2_eum_ryo_/yo_gu_reu_teu_.png',
  drink_juice: 'n2_eum_sig_/n2_eum_ryo_/o_ren_ji_ju_seu_001_.png',
  dessert_cake: 'n2_eum_sig_/n7_gan_sig_/ke_i_keu_.png',
  dessert_bread: 'n2_eum_sig_/n7_gan_sig_/bbang_001_.png',
  dessert_tteok: 'n2_eum_sig_/n7_gan_sig_/ddeog_.png',
  dessert_icecream: 'n2_eum_sig_/n7_gan_sig_/a_i_seu_keu_rim_.png',
  dessert_cookie: 'n2_eum_sig_/n7_gan_sig_/ku_ki_.png',
  general_dish: 'n2_eum_sig_/n1_zcorez_/ban_can_001_.png',
};

// On the catalogue's base, so that a named symbol and its catalogue tile
// have the same address and the picker can mark it.
const KAAC_SYMBOLS = Object.fromEntries(
  Object.entries(KAAC_SYMBOL_PATHS).map(([key, path]) => [key, KAAC_BASE + path]),
);

// Tried in this order; the first rule with a keyword anywhere in the name
// wins. The order carries the meaning: 김치볶음밥 is fried rice before it is
// kimchi, and 배추김치 is kimchi before the 배 of pear is looked at.
const MEAL_SYMBOL_RULES = [
  [['흑미', '현미', '잡곡', '수수', '보리', '오곡', '콩밥', '기장', '조밥', '귀리', '렌틸'], 'rice_grain'],
  [['비빔밥', '나물밥', '곤드레'], 'rice_bibim'],
  [['볶음밥', '오므라이스', '필라프', '주먹밥', '유부초밥', '초밥', '김밥'], 'rice_fried'],
  [['카레', '하이라이스', '짜장밥', '자장밥', '덮밥', '마파두부'], 'rice_curry'],
  [['죽', '누룽지', '미음', '스프', '수프'], 'rice_porridge'],
  [['밥', '라이스'], 'rice_white'],
  [['짜장', '자장'], 'noodle_jjajang'],
  [['짬뽕', '라멘', '탄탄'], 'noodle_jjamppong'],
  [['스파게티', '파스타', '마카로니', '라자냐', '펜네'], 'noodle_pasta'],
  [['떡볶이', '라볶이'], 'snack_tteokbokki'],
  [['만두', '군만두', '물만두', '교자', '김말이'], 'snack_mandu'],
  [['돈가스', '돈까스', '치즈돈', '가스', '커틀릿', '가츠'], 'meat_tonkatsu'],
  [['탕수육', '꿔바로우', '유린기', '깐풍'], 'meat_tangsuyuk'],
  [['치킨', '닭강정', '순살', '봉', '윙', '후라이드', '양념치킨', '닭튀김', '닭다리', '가라아게'], 'meat_chicken'],
  [['미역국', '미역초무침'], 'soup_miyeok'],
  [['된장', '청국장', '배춧국', '시래기', '아욱국', '우거지', '토장국'], 'soup_doenjang'],
  [['김치찌개', '부대찌개', '김칫국', '김치국'], 'soup_kimchi'],
  [['순두부', '두부찌개', '두부국', '비지'], 'soup_sundubu'],
  [['콩나물국', '북엇국', '북어국', '황탯국', '황태국', '무국', '소고기무국'], 'soup_sprout'],
  [['갈비탕', '설렁탕', '곰탕', '육개장', '우거지탕', '도가니', '소꼬리'], 'soup_bone'],
  [['삼계탕', '닭곰탕', '닭개장', '초계'], 'soup_chicken'],
  [['떡국', '만둣국', '만두국', '수제비', '칼국수'], 'soup_tteok'],
  [['국', '찌개', '탕', '전골', '찌게', '어묵국', '오뎅', '유부국', '우동국물', '달걀국', '계란국'], 'soup_general'],
  [['불고기', '너비아니', '떡갈비', '언양', '바싹', '소불고기', '궁중'], 'meat_bulgogi'],
  [['제육', '두루치기', '돼지불고기', '고추장불고기', '주물럭'], 'meat_jeyuk'],
  [['갈비찜', '돼지갈비', '소갈비', '폭립', '바베큐', '바비큐', '장조림', '갈비조림', '동파육', '보쌈', '수육'], 'meat_galbi'],
  [['닭볶음탕', '닭갈비', '찜닭', '안동찜닭', '닭조림'], 'meat_dakgalbi'],
  [['스테이크', '함박', '함버그', '패티', '미트볼', '동그랑땡', '완자'], 'meat_patty'],
  [['소시지', '소세지', '핫도그', '프랑크', '비엔나', '햄', '베이컨'], 'meat_general'],
  [['오징어', '낙지', '문어', '주꾸미', '쭈꾸미', '해물', '조개', '바지락', '홍합', '새우', '대하'], 'seafood_general'],
  [['생선', '고등어', '삼치', '갈치', '연어', '가자미', '꽁치', '임연수', '동태', '명태', '대구', '코다리', '조기',
    '굴비', '생선구이', '생선조림', '어선', '꽃게', '대게', '게장', '게살'], 'fish_general'],
  [['깍두기', '석박지', '총각김치', '열무김치', '깍뚜기'], 'side_kkakdugi'],
  [['겉절이', '생채', '무생채', '도라지', '더덕', '오이생채', '파김치', '김치', '백김치', '볶음김치'], 'side_kimchi'],
  [['샐러드', '슬로', '샐러디', '쌈', '상추', '양배추'], 'side_salad'],
  [['잡채', '당면', '달걀', '계란', '말이', '오믈렛', '프라이', '찜', '후라이', '나물', '시금치', '숙주', '콩나물',
    '취나물', '비름', '고사리', '무침', '조림', '연근', '우엉', '감자조림', '멸치', '진미채', '자반'], 'side_namul'],
  [['고기', '돼지', '소고기', '쇠고기', '오리', '훈제오리', '구이', '볶음'], 'meat_general'],
  [['국수', '우동', '라면', '소바', '냉면', '쫄면'], 'noodle_general'],
  [['사과', '애플'], 'fruit_apple'],
  [['바나나'], 'fruit_banana'],
  [['귤', '오렌지', '한라봉', '천혜향', '레드향', '감귤', '자몽', '유자'], 'fruit_citrus'],
  [['딸기', '베리', '블루베리'], 'fruit_strawberry'],
  [['포도', '샤인머스캣', '거봉', '청포도'], 'fruit_grape'],
  [['수박'], 'fruit_watermelon'],
  [['멜론', '메론', '참외'], 'fruit_melon'],
  [['토마토', '방울토마토'], 'fruit_tomato'],
  [['감', '단감', '곶감'], 'fruit_persimmon'],
  [['배'], 'fruit_pear'],
  [['복숭아', '자두', '살구', '체리', '매실', '키위', '파인애플', '망고'], 'fruit_apple'],
  [['우유', '흰우유', '초코우유', '딸기우유', '바나나우유', '두유'], 'dairy_milk'],
  [['요구르트', '요플레', '야쿠르트', '요거트', '짜먹는'], 'dairy_yogurt'],
  [['주스', '쥬스', '에이드', '식혜', '수정과', '음료', '티', '차', '라떼'], 'drink_juice'],
  [['케이크', '케익', '롤케익', '카스테라', '타르트', '슈', '마카롱', '푸딩', '젤리'], 'dessert_cake'],
  [['빵', '토스트', '와플', '크로와상', '베이글', '도넛', '머핀', '피자'], 'dessert_bread'],
  [['쿠키', '초코칩', '과자'], 'dessert_cookie'],
  [['떡', '약과', '유과', '한과', '송편', '경단', '인절미', '화전'], 'dessert_tteok'],
  [['아이스크림', '샤베트', '설레임', '쭈쭈바', '하드'], 'dessert_icecream'],
];

// The teacher's choice for a cleaned name, or undefined. The stored document
// may hold any keys, "__proto__" and "constructor" among them.
function chosenMealSymbol(name) {
  const chosen = state.mealSymbols;
  if (!isObject(chosen) || !hasOwn(chosen, name)) return undefined;
  return typeof chosen[name] === 'string' ? chosen[name] : undefined;
}

function getDishKaacSymbol(dish) {
  const name = cleanDishName(dish);
  const chosen = chosenMealSymbol(name);
  if (chosen !== undefined) return chosen;
  const rule = MEAL_SYMBOL_RULES.find(([keywords]) => keywords.some((keyword) => name.includes(keyword)));
  return KAAC_SYMBOLS[rule ? rule[1] : 'general_dish'];
}

// ---------------------------------------------------------------------------
// The picker

function openMealSymbolModal(dish) {
  const modal = $('meal-symbol-modal');
  if (!modal) return;
  currentPhotoDish = cleanDishName(dish);
  $('ms-dish-name').textContent = currentPhotoDish;
  fillMealSymbolGrid(getDishKaacSymbol(currentPhotoDish));
  const search = $('ms-search');
  search.value = '';
  filterMealSymbols('');
  modal.classList.add('is-open');
  setTimeout(() => {
    if (modal.classList.contains('is-open')) search.focus();
  }, SEARCH_FOCUS_DELAY_MS);
}

function closeMealSymbolModal() {
  const modal = $('meal-symbol-modal');
  if (modal) modal.classList.remove('is-open');
  currentPhotoDish = null;
}

function fillMealSymbolGrid(currentPicture) {
  const grid = $('ms-symbol-grid');
  grid.textContent = '';
  const tiles = [addPhotoTile()];
  state.customMealSymbols.forEach((item, index) => {
    const label = typeof item.label === 'string' && item.label !== '' ? item.label : '등록 사진';
    tiles.push(customPhotoTile(item.url, label, index));
  });
  for (const [label, path] of KAAC_CATALOG) {
    tiles.push(catalogTile(KAAC_BASE + path, label));
  }
  for (const tile of tiles) {
    if (tile.dataset.symbol !== undefined && tile.dataset.symbol === currentPicture) tile.classList.add('is-active');
  }
  grid.append(...tiles);
}

function addPhotoTile() {
  const tile = document.createElement('button');
  tile.type = 'button';
  tile.id = 'ms-add-btn';
  tile.className = 'ms-symbol-btn ms-add-btn';
  tile.title = '사진 직접 추가';
  const plus = document.createElement('span');
  plus.className = 'ms-add-plus';
  plus.setAttribute('aria-hidden', 'true');
  plus.textContent = '+';
  const label = document.createElement('span');
  label.className = 'ms-symbol-label';
  label.textContent = '추가';
  tile.append(plus, label);
  return tile;
}

function symbolTileParts(tile, url, label) {
  tile.dataset.symbol = url;
  tile.dataset.label = label;
  tile.title = label;
  const img = document.createElement('img');
  img.className = 'ms-symbol-img';
  img.loading = 'lazy';
  img.alt = label;
  // Offer only what the symbol server delivers. A photo of the teacher's
  // own is inside the document and cannot go missing.
  if (!url.startsWith('data:')) img.addEventListener('error', () => tile.remove(), { once: true });
  img.src = url;
  const text = document.createElement('span');
  text.className = 'ms-symbol-label';
  text.textContent = label;
  return [img, text];
}

function catalogTile(url, label) {
  const tile = document.createElement('button');
  tile.type = 'button';
  tile.className = 'ms-symbol-btn';
  tile.append(...symbolTileParts(tile, url, label));
  return tile;
}

// Not a button itself: it holds the delete button, and buttons do not nest.
function customPhotoTile(url, label, index) {
  const tile = document.createElement('div');
  tile.className = 'ms-symbol-btn ms-custom-item';
  tile.setAttribute('role', 'button');
  tile.tabIndex = 0;
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'ms-del-btn';
  remove.dataset.customIdx = String(index);
  remove.title = '사진 삭제';
  remove.setAttribute('aria-label', '삭제');
  remove.textContent = '✕';
  tile.append(remove, ...symbolTileParts(tile, url, label));
  return tile;
}

function filterMealSymbols(query) {
  const grid = $('ms-symbol-grid');
  if (!grid) return;
  const wanted = String(query === undefined || query === null ? '' : query).trim().toLowerCase();
  for (const tile of grid.querySelectorAll('.ms-symbol-btn')) {
    if (tile.id === 'ms-add-btn') continue;
    const label = (tile.dataset.label || '').toLowerCase();
    tile.hidden = wanted !== '' && !label.includes(wanted);
  }
}

// There is no way back to the automatic symbol: choosing its tile stores it
// like any other choice.
function setMealSymbol(url) {
  if (currentPhotoDish === null) return;
  putEntry(state.mealSymbols, currentPhotoDish, url);
  saveState();
  renderTray(lastDishes);
  closeMealSymbolModal();
}

// Other dishes that use the same photo keep it: each entry holds the whole
// image, not a reference to the list item.
function deleteCustomMealPhoto(index) {
  const photos = state.customMealSymbols;
  if (!Number.isInteger(index) || index < 0 || index >= photos.length) return;
  const [removed] = photos.splice(index, 1);
  if (currentPhotoDish !== null && chosenMealSymbol(currentPhotoDish) === removed.url) {
    delete state.mealSymbols[currentPhotoDish];
    renderTray(lastDishes);
  }
  saveState();
  openMealSymbolModal(currentPhotoDish);
  notify('등록된 사진이 삭제되었습니다');
}

// Reading, decoding and sizing a picture file are shared with the memo's
// pasted pictures (readFileAsDataUrl, decodeImage, fitPhotoSize in
// memo-text.js).
function encodeMealPhoto(image) {
  const size = fitPhotoSize(image.naturalWidth, image.naturalHeight, CUSTOM_PHOTO_MAX_PX);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  canvas.getContext('2d').drawImage(image, 0, 0, size.width, size.height);
  return canvas.toDataURL('image/webp', CUSTOM_PHOTO_QUALITY);
}

async function handleCustomMealPhotoUpload(file) {
  if (!file || typeof file.type !== 'string' || !file.type.startsWith('image/')) return;
  let url;
  try {
    url = encodeMealPhoto(await decodeImage(await readFileAsDataUrl(file)));
  } catch (err) {
    // A picture that cannot be decoded adds nothing and tells the teacher
    // nothing; the console keeps the reason.
    console.error('급식 사진 읽기 실패:', err);
    return;
  }
  state.customMealSymbols.unshift({ label: currentPhotoDish || CUSTOM_PHOTO_DEFAULT_LABEL, url });
  setMealSymbol(url);
  notify('급식 사진이 등록되었습니다');
}

function onMealSymbolGridClick(event) {
  const target = event.target;
  if (target.closest('#ms-add-btn')) {
    $('ms-file-input').click();
    return;
  }
  const remove = target.closest('.ms-del-btn');
  if (remove) {
    deleteCustomMealPhoto(Number(remove.dataset.customIdx));
    return;
  }
  const tile = target.closest('.ms-symbol-btn');
  if (tile && tile.dataset.symbol !== undefined) setMealSymbol(tile.dataset.symbol);
}

// The custom tiles are not buttons; the keyboard chooses them like one.
function onMealSymbolGridKey(event) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  const tile = event.target;
  if (!tile.classList || !tile.classList.contains('ms-custom-item')) return;
  event.preventDefault();
  setMealSymbol(tile.dataset.symbol);
}

// Escape and a click beside the panel leave the picker open on purpose: only
// its close button closes it.
function bindMealSymbolControls() {
  const close = $('ms-modal-close');
  const search = $('ms-search');
  const fileInput = $('ms-file-input');
  const grid = $('ms-symbol-grid');
  if (!close || !search || !fileInput || !grid) return;
  close.addEventListener('click', () => closeMealSymbolModal());
  search.addEventListener('input', () => filterMealSymbols(search.value));
  fileInput.addEventListener('change', () => {
    const file = fileInput.files && fileInput.files[0];
    // Emptied at once, so that choosing the same file again is a change.
    fileInput.value = '';
    handleCustomMealPhotoUpload(file);
  });
  grid.addEventListener('click', onMealSymbolGridClick);
  grid.addEventListener('keydown', onMealSymbolGridKey);
}
