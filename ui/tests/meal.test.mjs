// The meal tray's logic under Node: how dish names are cleaned and split, how
// the service's answer becomes the day's dishes and the cache, how the cache
// is trimmed, and which picture symbol a dish gets.

import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { loadBoard, plain, settle } from '../../test-support/board-modules.js';

const NEIS_DATA = path.join(import.meta.dirname, 'fixtures', 'neis');
const readNeis = (name) => JSON.parse(fs.readFileSync(path.join(NEIS_DATA, name), 'utf8'));
const LUNCH_WEEK = readNeis('meal_D10_7271066_20251013-17_lunch.json');
const NEIS_ANSWERS = readNeis('errors_and_codes.json');

const KAAC_STUB = "export const KAAC_BASE = 'http://kaac.test/Symbol/Symbol/';\nexport const KAAC_CATALOG = [];";

// Local storage with the members the cache walks through.
function createStorage(entries = {}) {
  const map = new Map(Object.entries(entries));
  return {
    get length() { return map.size; },
    key: (i) => [...map.keys()][i] ?? null,
    getItem: (key) => (map.has(key) ? map.get(key) : null),
    setItem: (key, value) => { map.set(key, String(value)); },
    removeItem: (key) => { map.delete(key); },
    keys: () => [...map.keys()].sort(),
  };
}

// The board scripts the meal logic needs, without a page: no tray element,
// so drawing only remembers the dishes in lastDishes.
async function loadMeal({ storage = createStorage(), fetch } = {}) {
  const errors = [];
  const board = await loadBoard({
    modules: ['js/widgets/meal.js'],
    standIns: { 'kaac-catalog.js': KAAC_STUB },
    globals: {
      localStorage: storage,
      document: { getElementById: () => null },
      console: { error: (...args) => errors.push(args), log() {}, warn() {} },
      fetch,
    },
  });
  return { ...board, storage, errors };
}

const { run } = await loadMeal();

describe('cleanDishName', () => {
  const cases = [
    // The examples a real menu gives.
    ['흑미밥 (5.6)', '흑미밥'],
    ['쇠고기미역국 (5.6.16)', '쇠고기미역국'],
    ['*돈까스s (1.2.5.6.10)', '돈까스'],
    ['배추김치 (9)', '배추김치'],
    ['중)우유 (2)', '우유'],
    ['쌀밥 ', '쌀밥'],
    // Older menus: numbers with a trailing dot, no space before the bracket.
    ['잡채(1.5.6.9.)', '잡채'],
    ['우유 ( 2 )', '우유'],
    ['김치볶음밥 (1. 5. 6)', '김치볶음밥'],
    ['   고)  김치볶음밥 (5.6)', '김치볶음밥'],
    // Only the last bracket of numbers goes; the one before it is part of the name.
    ['배추김치(1) (9)', '배추김치(1)'],
    // Brackets with letters are part of the name.
    ['과일(배)', '과일(배)'],
    ['과일주스(망고) (13)', '과일주스(망고)'],
    ['우유(중)', '우유(중)'],
    // A level mark counts only at the start.
    ['우유 중)', '우유 중)'],
    // Cooking codes stick to the Hangul.
    ['B급', '급'],
    ['jB불고기', '불고기'],
    ['DHA우유 (2)', '우유'],
    ['볶음밥D', '볶음밥'],
    ['망고 A', '망고 A'],
    // Names of Latin letters alone are names.
    ['Pizza', 'Pizza'],
    ['ABC (1.2)', 'ABC'],
    // Allergy numbers without brackets, as some schools write them: only
    // numbers of one or two digits after the name, with or without dots.
    ['파닭꼬치5.6.13.15.', '파닭꼬치'],
    ['돌솥비빔밥5.6', '돌솥비빔밥'],
    ['우유2', '우유'],
    ['중)우유 2.', '우유'],
    ['돈까스s5.6', '돈까스'],
    ['배추김치(1)9.13', '배추김치(1)'],
    // Digits that belong to the dish stay: a quantity, a count, a size.
    ['3색나물', '3색나물'],
    ['1/2 사과', '1/2 사과'],
    ['사과 1/2', '사과 1/2'],
    ['요구르트 2개', '요구르트 2개'],
    ['비타500', '비타500'],
    ['우유(200ml)', '우유(200ml)'],
    // Marks that flag a dish are not part of its name.
    ['오이피클○', '오이피클'],
    ['★수제떡갈비 (5.6.10.16)', '수제떡갈비'],
    ['※우유 (2)', '우유'],
    ['#카레라이스', '카레라이스'],
    ['●오이피클◎', '오이피클'],
    ['돈까스 ★ 소스', '돈까스 소스'],
    ['새우튀김*', '새우튀김'],
    ['고)◆김치볶음밥 5.6', '김치볶음밥'],
    // Signs that say something stay.
    ['수제돈까스&소스(1.2.5.6.10.12)', '수제돈까스&소스'],
    ['밥+국', '밥+국'],
    // Nothing left.
    ['○', ''],
    ['★ ※ #', ''],
    ['5.6.13.', ''],
    ['(5.6)', ''],
    ['', ''],
    [undefined, ''],
    [null, ''],
  ];
  for (const [raw, expected] of cases) {
    test(`${JSON.stringify(raw)} → ${JSON.stringify(expected)}`, () => {
      assert.equal(run('cleanDishName')(raw), expected);
    });
  }
});

describe('parseDishes', () => {
  const cases = [
    {
      name: 'the usual menu with allergy lists, a cooking code and a level mark',
      text: '흑미밥 (5.6)<br/>쇠고기미역국 (5.6.16)<br/>*돈까스s (1.2.5.6.10)<br/>배추김치 (9)<br/>중)우유 (2)',
      dishes: ['흑미밥', '쇠고기미역국', '돈까스', '배추김치', '우유'],
    },
    {
      name: 'a day of the service as it answers',
      text: LUNCH_WEEK.mealServiceDietInfo[1].row[0].DDISH_NM,
      dishes: ['옥수수밥', '쇠고기미역국', '메추리알조림', '진미간장조림', '치즈떡볶이', '김구이', '배추김치(1)', '우유'],
    },
    {
      name: 'every spelling of the line-break tag',
      text: '밥<br>국 (5)<BR>김치<br />우유 (2)<BR/>사과<Br  />배',
      dishes: ['밥', '국', '김치', '우유', '사과', '배'],
    },
    {
      name: 'a break tag with a leading blank on the next line',
      text: '쌀밥 <br/> 중)배추김치 (9)<br/>',
      dishes: ['쌀밥', '배추김치'],
    },
    {
      name: 'a menu with bare allergy numbers and marks',
      text: '친환경흑미밥<br/>돈육김치찌개5.6.9.10.<br/>파닭꼬치5.6.13.15.<br/>오이피클○<br/>★<br/>우유2',
      dishes: ['친환경흑미밥', '돈육김치찌개', '파닭꼬치', '오이피클', '우유'],
    },
    {
      name: 'empty pieces and pieces of allergy numbers only are dropped',
      text: '<br/>밥<br/><br/> <br/>(5.6)<br/>국',
      dishes: ['밥', '국'],
    },
    // Menus of schools that do not use the tag, as the service answers them.
    {
      name: 'dishes on lines of their own',
      text: '미트볼 스파게티1.2.5.6.10.12.13.\n페스츄리스프1.2.5.6.15.\n오 이피클\r\n배추김치9.\n우유2.',
      dishes: ['미트볼 스파게티', '페스츄리스프', '오 이피클', '배추김치', '우유'],
    },
    {
      name: 'an allergy group in brackets closes each dish, with no separator after it',
      text: '참치주먹밥  (1.5.9.10.13.)우동장국  (1.5.6.9.13.)신전떡볶이 (1.2.5.6.13.)단무지',
      dishes: ['참치주먹밥', '우동장국', '신전떡볶이', '단무지'],
    },
    {
      name: 'single blanks between dishes, shown by the bare allergy groups that end them',
      text: '기장쌀밥 쇠고기미역국13.16. 시금치나물 야채달걀말이1.5.6.13. 새우까스/소스1.2.5.6.9.13.16.18. 배추김치19.13. 목장요구르트',
      dishes: ['기장쌀밥', '쇠고기미역국', '시금치나물', '야채달걀말이', '새우까스/소스', '배추김치', '목장요구르트'],
    },
    {
      name: 'runs of blanks between dishes',
      text: '잡곡밥   된장찌개 (5.6)  로제소스 스파게티\t\t우유',
      dishes: ['잡곡밥', '된장찌개', '로제소스 스파게티', '우유'],
    },
    {
      name: 'names with a blank of their own stay whole where the menu has separators',
      text: '로제소스 스파게티 (1.2.5.6)<br/>오 이피클<br/>닭가슴살 샐러드 5.6.<br/>우유 (2)',
      dishes: ['로제소스 스파게티', '오 이피클', '닭가슴살 샐러드', '우유'],
    },
    { name: 'one dish with a blank in its name', text: '로제소스 스파게티 (1.2.5.6.)', dishes: ['로제소스 스파게티'] },
    {
      name: 'a one-syllable piece of a blank-separated menu joins the next word',
      text: '현미밥 오 이피클 돈까스1.2. 중) 우유2.',
      dishes: ['현미밥', '오 이피클', '돈까스', '우유'],
    },
    {
      name: 'numbers that are no allergy group split nothing',
      text: '우유2.5% 1.5L<br/>쌀밥 1/2공기',
      dishes: ['우유2.5% 1.5L', '쌀밥 1/2공기'],
    },
    { name: 'no text', text: undefined, dishes: [] },
    { name: 'null', text: null, dishes: [] },
    { name: 'empty text', text: '', dishes: [] },
  ];
  for (const { name, text, dishes } of cases) {
    test(name, () => {
      assert.deepEqual(plain(run('parseDishes')(text)), dishes);
    });
  }
});

describe('getDishKaacSymbol', () => {
  const symbol = (key) => run('KAAC_SYMBOLS')[key];

  const cases = [
    // The first matching rule wins, even when a later one looks closer.
    ['김치볶음밥', 'rice_fried'],
    ['배추김치', 'side_kimchi'],
    ['사과깍두기', 'side_kkakdugi'],
    ['오리불고기', 'meat_bulgogi'],
    ['흑임자삼계탕', 'soup_chicken'],
    ['마파두부덮밥', 'rice_curry'],
    ['흑미밥', 'rice_grain'],
    ['쇠고기미역국', 'soup_miyeok'],
    ['치즈떡볶이', 'snack_tteokbokki'],
    ['샤인머스캣', 'fruit_grape'],
    ['배', 'fruit_pear'],
    // A short keyword inside another dish's name no longer decides: the dish
    // comes first.
    ['감자튀김', 'side_potato_fried'],
    ['감자채볶음', 'side_potato_stir_fried'],
    ['배추전', 'side_napa_cabbage'],
    ['한라봉', 'fruit_hallabong'],
    ['거봉', 'fruit_grape'],
    ['치킨무', 'side_pickled_radish'],
    ['쇠고기장조림', 'meat_jangjorim'],
    ['옥수수스프', 'soup_cream'],
    ['옥수수밥', 'rice_grain'],
    ['보리차', 'drink_grain_tea'],
    ['잔치국수 (1.5.6)', 'noodle_janchi'],
    ['열무국수', 'noodle_janchi'],
    ['고구마맛탕', 'side_sweet_potato'],
    ['탕평채', 'side_namul'],
    ['닭볶음탕', 'meat_dakbokkeumtang'],
    ['짬뽕밥', 'rice_jjamppong'],
    ['햄버거', 'snack_burger'],
    ['김구이', 'side_seaweed'],
    ['애호박볶음', 'side_pumpkin'],
    ['가래떡구이', 'dessert_garaetteok'],
    ['순살고등어구이', 'fish_general'],
    ['애플망고', 'fruit_mango'],
    ['파인애플', 'fruit_pineapple'],
    ['과일주스(망고)', 'fruit_mango'],
    ['딸기우유', 'dairy_milk_strawberry'],
    ['녹차', 'drink_green_tea'],
    // Families: the closest picture the catalogue has.
    ['오이피클○', 'side_pickle'],
    ['단무지', 'side_pickled_radish'],
    ['하루견과 (4.13)', 'snack_nuts'],
    ['아몬드멸치볶음', 'side_anchovy'],
    ['호두파이', 'dessert_cake'],
    ['초코파이', 'dessert_cake'],
    ['파닭꼬치5.6.13.15.', 'snack_skewer'],
    ['소떡소떡', 'snack_tteok_skewer'],
    ['시리얼 & 우유 (2)', 'grain'],
    ['찹쌀순대', 'snack_sundae'],
    ['순대국', 'soup_sundae'],
    ['미역줄기볶음', 'side_sea_mustard'],
    ['계란말이 (1.5)', 'side_egg_roll'],
    ['어묵볶음', 'side_fishcake'],
    ['두부조림', 'side_tofu_braised'],
    ['팥빙수', 'dessert_bingsu'],
    ['치즈스틱', 'dairy_cheese'],
    ['제철과일', 'fruit_mixed'],
    // Names no rule knows keep the general picture rather than a wrong one.
    ['양장피', 'general_dish'],
    ['해파리냉채', 'general_dish'],
    // Cleaned first: the allergy list and the codes do not count.
    ['*돈까스s (1.2.5.6.10)', 'meat_tonkatsu'],
    ['중)우유 (2)', 'dairy_milk'],
    // No keyword.
    ['학교를 설정해 주세요', 'general_dish'],
    ['Pizza', 'general_dish'],
    ['', 'general_dish'],
    // Names that are also members of every object are no teacher's choice.
    ['constructor', 'general_dish'],
    ['toString', 'general_dish'],
  ];
  for (const [dish, key] of cases) {
    test(`${JSON.stringify(dish)} → ${key}`, () => {
      run('state.mealSymbols = {}');
      assert.equal(run('getDishKaacSymbol')(dish), symbol(key));
    });
  }

  test('every named symbol lies on the catalogue base', () => {
    for (const address of Object.values(plain(run('KAAC_SYMBOLS')))) {
      assert.ok(address.startsWith('http://kaac.test/Symbol/Symbol/'), address);
    }
  });

  const chosen = 'data:image/webp;base64,UklGRg==';
  const spellings = ['배추김치', '배추김치 (9)', '배추김치(9.13)', '중)배추김치 (9)', ' *배추김치 (5.6.9)', '배추김치K'];
  for (const dish of spellings) {
    test(`the teacher's picture for 배추김치 holds for ${JSON.stringify(dish)}`, () => {
      run(`state.mealSymbols = { '배추김치': '${chosen}' }`);
      assert.equal(run('getDishKaacSymbol')(dish), chosen);
    });
  }

  test("another dish still gets its rule beside a teacher's choice", () => {
    run(`state.mealSymbols = { '배추김치': '${chosen}' }`);
    assert.equal(run('getDishKaacSymbol')('총각김치 (9)'), symbol('side_kkakdugi'));
  });

  // Choices kept before names lost their flag marks and doubled blanks.
  const olderKeys = [['오이피클○', '오이피클○'], ['돈까스  소스', '돈까스 소스 (1.5)'], ['★잡채', '잡채5.6.']];
  for (const [key, dish] of olderKeys) {
    test(`a choice stored under ${JSON.stringify(key)} still holds for ${JSON.stringify(dish)}`, () => {
      run(`state.mealSymbols = ${JSON.stringify({ [key]: chosen })}`);
      assert.equal(run('getDishKaacSymbol')(dish), chosen);
    });
  }

  test('a choice stored under a prototype name is found like any other', () => {
    run(`state.mealSymbols = JSON.parse('{"__proto__": "${chosen}"}')`);
    assert.equal(run('getDishKaacSymbol')('__proto__'), chosen);
  });
});

test('a day stored with the whole lunch as one dish is shown dish by dish, without asking the service', async () => {
  const stored = ['기장쌀밥 쇠고기미역국13.16. 시금치나물 야채달걀말이1.5.6.13. 배추김치19.13. 목장요구르트', '로제소스 스파게티'];
  const storage = createStorage({ 'meal:7271066:20251013': JSON.stringify(stored) });
  const requests = [];
  const meal = await loadMeal({ storage, fetch: (url) => { requests.push(url); return Promise.reject(new Error('offline')); } });
  meal.run(`state.school = { atptCode: 'D10', schulCode: '7271066' }; selectedDate = new Date(2025, 9, 13)`);
  await meal.run('fetchMealForDate(selectedDate)');
  await settle();
  assert.deepEqual(requests, []);
  assert.deepEqual(plain(meal.run('lastDishes')),
    ['기장쌀밥', '쇠고기미역국', '시금치나물', '야채달걀말이', '배추김치', '목장요구르트', '로제소스 스파게티']);
});

describe('the answer of the meal service', () => {
  const SCHOOL = { atptCode: 'D10', schulCode: '7271066', name: '남대구초등학교', sido: '대구광역시' };
  const CACHE_KEY = 'meal:7271066:20251013';
  const row = (code, text) => ({ MMEAL_SC_CODE: code, DDISH_NM: text });
  const envelope = (rows) => ({ mealServiceDietInfo: [{ head: [{ list_total_count: rows.length }] }, { row: rows }] });

  const cases = [
    {
      name: 'a week of lunches: the first lunch row',
      answer: LUNCH_WEEK,
      dishes: ['옥수수밥', '쇠고기미역국', '메추리알조림', '진미간장조림', '치즈떡볶이', '김구이', '배추김치(1)', '우유'],
    },
    {
      name: 'breakfast, lunch and dinner: the lunch',
      answer: envelope([row('1', '토스트'), row('2', '카레라이스<br/>우유 (2)'), row('3', '비빔밥')]),
      dishes: ['카레라이스', '우유'],
    },
    {
      name: 'no lunch row: the first row',
      answer: envelope([row('1', '시리얼 (2)'), row('3', '국수')]),
      dishes: ['시리얼'],
    },
    { name: 'a day without data', answer: NEIS_ANSWERS['json_no_data_INFO-200'], dishes: [] },
    { name: 'an error answer', answer: NEIS_ANSWERS['json_ERROR-300_missing_param'], dishes: [] },
    { name: 'a head without rows', answer: { mealServiceDietInfo: [{ head: [] }] }, dishes: [] },
    { name: 'an empty row list', answer: envelope([]), dishes: [] },
    { name: 'a lunch of allergy numbers only', answer: envelope([row('2', '(5.6)<br/>')]), dishes: [] },
  ];

  for (const { name, answer, dishes } of cases) {
    test(`${name} → ${dishes.length ? dishes.join(', ') : 'nothing, and nothing stored'}`, async () => {
      const requests = [];
      const fetch = (url) => {
        requests.push(url);
        return Promise.resolve({ json: () => Promise.resolve(answer) });
      };
      const meal = await loadMeal({ fetch });
      meal.run(`state.school = ${JSON.stringify(SCHOOL)}; selectedDate = new Date(2025, 9, 13)`);
      await meal.run('fetchMealForDate(selectedDate)');
      await settle();
      assert.equal(requests.length, 1);
      assert.deepEqual(plain(meal.run('lastDishes')), dishes);
      // An empty day must leave no entry at all: a stored "[]" would be read
      // as the day's menu and keep a menu published later from being fetched.
      assert.equal(meal.storage.getItem(CACHE_KEY), dishes.length ? JSON.stringify(dishes) : null);
      assert.deepEqual(meal.errors, []);
    });
  }
});

describe('pruneMealCache', () => {
  const days = (school, count, firstDay = 1) => Array.from({ length: count }, (_, i) => {
    const date = new Date(2025, 0, firstDay + i);
    const key = date.getFullYear() + String(date.getMonth() + 1).padStart(2, '0') + String(date.getDate()).padStart(2, '0');
    return `meal:${school}:${key}`;
  });
  const entries = (keys) => Object.fromEntries(keys.map((key) => [key, '["밥"]']));
  const OTHER = { varnelo: '{}', varnelo_seeded: '1', 'mealplan:1': 'x' };

  const cases = [
    { name: '50 days are kept whole', keys: days('7010083', 50), removed: 0 },
    { name: 'of 51 days the 21 oldest go', keys: days('7010083', 51), removed: 21 },
    { name: 'of 80 days the 50 oldest go', keys: days('7010083', 80), removed: 50 },
    // Keys sort by school first: the school that sorts first loses its days first.
    { name: 'two schools of 26 days: 22 days of the first go', keys: [...days('7271066', 26), ...days('7010083', 26)], removed: 22 },
  ];
  for (const { name, keys, removed } of cases) {
    test(name, async () => {
      const storage = createStorage({ ...OTHER, ...entries(keys) });
      (await loadMeal({ storage })).run('pruneMealCache()');
      const sorted = [...keys].sort();
      const left = storage.keys().filter((key) => key.startsWith('meal:'));
      assert.deepEqual(left, sorted.slice(removed));
      for (const key of Object.keys(OTHER)) assert.notEqual(storage.getItem(key), null, `${key} is not the cache's`);
    });
  }
});
