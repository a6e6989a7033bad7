import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { loadBoard, plain } from '../../test-support/board-modules.js';
import { romanise } from '../../tools/kaac/romanise.js';

const REPO = path.join(import.meta.dirname, '..', '..');
const CATALOG_FILE = path.join(REPO, 'ui', 'kaac-catalog.js');
const BUILD_SCRIPT = path.join(REPO, 'tools', 'kaac', 'build_catalog.js');
const FOODS = JSON.parse(fs.readFileSync(path.join(REPO, 'tools', 'kaac', 'foods.json'), 'utf8'));

const { run } = await loadBoard();
const KAAC_BASE = run('KAAC_BASE');
const KAAC_CATALOG = plain(run('KAAC_CATALOG'));

const labelOf = ([label]) => label;
const pathOf = ([, file]) => file;
const countBy = (items, key) => {
  const counts = {};
  for (const item of items) counts[key(item)] = (counts[key(item)] || 0) + 1;
  return counts;
};

// The symbols that the automatic choice returns, with the catalogue label of
// the same file (null where the catalogue does not offer that file). The
// picker marks a dish's current symbol by its address, so each of these
// files must sit in the catalogue under exactly this path.
const NAMED_SYMBOLS = [
  ['rice_white', 'n2_eum_sig_/n1_zcorez_/bab_001_.png', '밥'],
  ['rice_grain', 'n2_eum_sig_/n3_bab_ban_can_/jab_gog_bab_.png', '잡곡밥'],
  ['rice_fried', 'n2_eum_sig_/n1_zcorez_/gim_ci_bogg_eum_bab_1.png', '김치볶음밥'],
  ['rice_bibim', 'n2_eum_sig_/n3_bab_ban_can_/bi_bim_bab_.png', '비빔밥'],
  ['rice_curry', 'n2_eum_sig_/n3_bab_ban_can_/ka_re_ra_i_seu_.png', null],
  ['rice_porridge', 'n2_eum_sig_/n8_oe_sig_/jug_.png', '죽'],
  ['noodle_jjajang', 'n2_eum_sig_/n8_oe_sig_/ja_jang_myeon_.png', '자장면'],
  ['noodle_jjamppong', 'n2_eum_sig_/n8_oe_sig_/jjam_bbong_.png', '짬뽕'],
  ['noodle_pasta', 'n2_eum_sig_/n8_oe_sig_/seu_pa_ge_ti_.png', '스파게티'],
  ['noodle_general', 'n2_eum_sig_/n8_oe_sig_/gug_su_201_.png', '국수'],
  ['snack_tteokbokki', 'n2_eum_sig_/n7_gan_sig_/ddeog_bogg_i_001_.png', '떡볶이'],
  ['snack_mandu', 'n2_eum_sig_/n1_zcorez_/mul_man_du_1.png', '물만두'],
  ['meat_tonkatsu', 'n2_eum_sig_/n3_bab_ban_can_/don_gga_seu_.png', '돈까스'],
  ['meat_tangsuyuk', 'n2_eum_sig_/n8_oe_sig_/tang_su_yug_.png', '탕수육'],
  ['meat_chicken', 'n2_eum_sig_/n1_zcorez_/ci_kin_.png', '치킨'],
  ['meat_bulgogi', 'n2_eum_sig_/n3_bab_ban_can_/bul_go_gi_.png', '불고기'],
  ['meat_jeyuk', 'n2_eum_sig_/n3_bab_ban_can_/je_yug_bogg_eum_.png', '제육볶음'],
  ['meat_galbi', 'n2_eum_sig_/n3_bab_ban_can_/gal_bi_jjim_001_.png', '갈비찜'],
  ['meat_dakgalbi', 'n2_eum_sig_/n8_oe_sig_/dalg_gal_bi_.png', '닭갈비'],
  ['meat_patty', 'n2_eum_sig_/n8_oe_sig_/seu_te_i_keu_.png', '스테이크'],
  ['meat_general', 'n2_eum_sig_/n5_hae_san_mul_go_gi_/go_gi_.png', '고기'],
  ['soup_miyeok', 'n2_eum_sig_/n3_bab_ban_can_/mi_yeog_gug_.png', '미역국'],
  ['soup_doenjang', 'n2_eum_sig_/n8_oe_sig_/doen_jang_jji_gae_.png', '된장찌개'],
  ['soup_kimchi', 'n2_eum_sig_/n3_bab_ban_can_/gim_ci_jji_gae_.png', '김치찌개'],
  ['soup_sundubu', 'n2_eum_sig_/n1_zcorez_/sun_du_bu_jji_gae_1.png', '순두부찌개'],
  ['soup_sprout', 'n2_eum_sig_/n3_bab_ban_can_/kong_na_mul_gug_.png', '콩나물국'],
  ['soup_bone', 'n2_eum_sig_/n1_zcorez_/gal_bi_tang_1.png', '갈비탕'],
  ['soup_chicken', 'n2_eum_sig_/n3_bab_ban_can_/sam_gye_tang_.png', '삼계탕'],
  ['soup_tteok', 'n2_eum_sig_/n8_oe_sig_/ddeog_gug_.png', '떡국'],
  ['soup_general', 'n2_eum_sig_/n1_zcorez_/gug_001_.png', '국'],
  ['fish_general', 'n2_eum_sig_/n8_oe_sig_/saeng_seon_gu_i_001_.png', '생선구이'],
  ['seafood_general', 'n2_eum_sig_/n1_zcorez_/hae_mul_jab_tang_1.png', '해물잡탕'],
  ['side_kimchi', 'n2_eum_sig_/n3_bab_ban_can_/gim_ci_.png', '김치'],
  ['side_kkakdugi', 'n2_eum_sig_/n3_bab_ban_can_/cong_gag_gim_ci_001_.png', '총각김치'],
  ['side_namul', 'n2_eum_sig_/n3_bab_ban_can_/si_geum_ci_na_mul_.png', '시금치나물'],
  ['side_salad', 'n2_eum_sig_/n8_oe_sig_/sael_reo_deu_ba_201_.png', null],
  ['fruit_apple', 'n2_eum_sig_/n7_gan_sig_/sa_gwa_001_.png', '사과'],
  ['fruit_banana', 'n2_eum_sig_/n7_gan_sig_/ba_na_na_.png', '바나나'],
  ['fruit_citrus', 'n2_eum_sig_/n7_gan_sig_/gyul_.png', '귤'],
  ['fruit_strawberry', 'n2_eum_sig_/n7_gan_sig_/ddal_gi_001_.png', '딸기'],
  ['fruit_grape', 'n2_eum_sig_/n7_gan_sig_/po_do_002_.png', '포도'],
  ['fruit_watermelon', 'n2_eum_sig_/n7_gan_sig_/su_bag_.png', '수박'],
  ['fruit_melon', 'n2_eum_sig_/n4_gwa_il_cae_so_gog_sig_/mel_ron_201_.png', '멜론'],
  ['fruit_tomato', 'gif/to_ma_to_.gif', '토마토'],
  ['fruit_persimmon', 'n2_eum_sig_/n7_gan_sig_/gam_.png', '감'],
  ['fruit_pear', 'n2_eum_sig_/n7_gan_sig_/bae_2.png', '배'],
  ['dairy_milk', 'n2_eum_sig_/n1_zcorez_/u_yu_001_.png', '우유'],
  ['dairy_yogurt', 'n2_eum_sig_/n2_eum_ryo_/yo_gu_reu_teu_.png', '요구르트'],
  ['drink_juice', 'n2_eum_sig_/n2_eum_ryo_/o_ren_ji_ju_seu_001_.png', '오렌지주스'],
  ['dessert_cake', 'n2_eum_sig_/n7_gan_sig_/ke_i_keu_.png', '케이크'],
  ['dessert_bread', 'n2_eum_sig_/n7_gan_sig_/bbang_001_.png', '빵'],
  ['dessert_tteok', 'n2_eum_sig_/n7_gan_sig_/ddeog_.png', '떡'],
  ['dessert_icecream', 'n2_eum_sig_/n7_gan_sig_/a_i_seu_keu_rim_.png', '아이스크림'],
  ['dessert_cookie', 'n2_eum_sig_/n7_gan_sig_/ku_ki_.png', '쿠키'],
  ['general_dish', 'n2_eum_sig_/n1_zcorez_/ban_can_001_.png', '반찬'],
];

// Files known to be on the server under the food folder (a 2019 listing),
// which the catalogue offers under their own labels.
const KNOWN_SERVER_FILES = [
  ['사과주스', 'n2_eum_sig_/n2_eum_ryo_/sa_gwa_ju_seu_.png'],
  ['우유', 'n2_eum_sig_/n1_zcorez_/u_yu_003_.png'],
  ['과자', 'n2_eum_sig_/n1_zcorez_/gwa_ja_.png'],
  ['피자', 'n2_eum_sig_/n1_zcorez_/do_mi_no_pi_ja_1.png'],
  ['프라이드치킨', 'n2_eum_sig_/n1_zcorez_/peu_ra_i_deu_ci_kin_.png'],
  ['포도', 'n2_eum_sig_/n7_gan_sig_/po_do_001_.png'],
  ['복숭아', 'n2_eum_sig_/n7_gan_sig_/bog_sung_a_004_.png'],
  ['체리', 'n2_eum_sig_/n7_gan_sig_/ce_ri_.png'],
];

describe('KAAC_BASE', () => {
  test('is the symbol server address, ending in the symbol folder', () => {
    assert.equal(KAAC_BASE, 'http://220.69.171.28:8080/Symbol/Symbol/');
  });
});

describe('KAAC_CATALOG: shape', () => {
  test('every row is [label, path], both non-empty text', () => {
    for (const row of KAAC_CATALOG) {
      assert.ok(Array.isArray(row) && row.length === 2, `bad row ${JSON.stringify(row)}`);
      assert.ok(typeof row[0] === 'string' && row[0].length > 0, `bad label in ${row}`);
      assert.ok(typeof row[1] === 'string' && row[1].length > 0, `bad path in ${row}`);
    }
  });

  test('holds 645 pictures under 379 labels', () => {
    assert.equal(KAAC_CATALOG.length, 645);
    assert.equal(new Set(KAAC_CATALOG.map(labelOf)).size, 379);
  });

  test('is sorted by label in Hangul syllable order, so one label\'s pictures sit together', () => {
    for (let i = 1; i < KAAC_CATALOG.length; i++) {
      const [before, after] = [KAAC_CATALOG[i - 1][0], KAAC_CATALOG[i][0]];
      assert.ok(before <= after, `row ${i}: "${before}" comes before "${after}"`);
    }
  });

  test('labels are Hangul words: no stray spaces, brackets or Latin letters in the picker', () => {
    for (const label of new Set(KAAC_CATALOG.map(labelOf))) {
      assert.match(label, /^[가-힣]+$/u, label);
    }
  });

  test('each label has one to six pictures, 복숭아 the most with six', () => {
    const perLabel = countBy(KAAC_CATALOG, labelOf);
    for (const [label, count] of Object.entries(perLabel)) {
      assert.ok(count >= 1 && count <= 6, `${label}: ${count} pictures`);
    }
    assert.equal(perLabel['복숭아'], 6);
  });

  test('no file is offered twice', () => {
    const perPath = countBy(KAAC_CATALOG, pathOf);
    const twice = Object.keys(perPath).filter((file) => perPath[file] > 1);
    assert.deepEqual(twice, []);
  });

  test('pictures lie in the food folders, in these numbers', () => {
    const folderOf = (row) => pathOf(row).slice(0, pathOf(row).lastIndexOf('/') + 1);
    assert.deepEqual(countBy(KAAC_CATALOG, folderOf), {
      'n2_eum_sig_/n1_zcorez_/': 46,
      'n2_eum_sig_/n2_eum_ryo_/': 84,
      'n2_eum_sig_/n3_bab_ban_can_/': 76,
      'n2_eum_sig_/n4_gwa_il_cae_so_gog_sig_/': 53,
      'n2_eum_sig_/n5_hae_san_mul_go_gi_/': 66,
      'n2_eum_sig_/n6_yang_nyeom_/': 46,
      'n2_eum_sig_/n7_gan_sig_/': 172,
      'n2_eum_sig_/n8_oe_sig_/': 99,
      'additional/': 1,
      'gif/': 2,
    });
  });

  test('the three pictures outside the food folder are 잡곡, 찌개 and 토마토', () => {
    const outside = KAAC_CATALOG.filter((row) => !pathOf(row).startsWith('n2_eum_sig_/'));
    assert.deepEqual(outside, [
      ['잡곡', 'additional/jab_gog_.png'],
      ['찌개', 'gif/jji_gae_.gif'],
      ['토마토', 'gif/to_ma_to_.gif'],
    ]);
  });

  test('files are PNG, JPEG and GIF in these numbers', () => {
    const typeOf = (row) => path.extname(pathOf(row));
    assert.deepEqual(countBy(KAAC_CATALOG, typeOf), { '.png': 570, '.jpg': 73, '.gif': 2 });
  });
});

describe('KAAC_CATALOG: rows the board relies on', () => {
  test('starts with the two 가래떡 pictures and ends with 후추', () => {
    assert.deepEqual(KAAC_CATALOG.slice(0, 2), [
      ['가래떡', 'n2_eum_sig_/n7_gan_sig_/ga_rae_ddeog_001_.png'],
      ['가래떡', 'n2_eum_sig_/n7_gan_sig_/ga_rae_ddeog_002_.png'],
    ]);
    assert.deepEqual(KAAC_CATALOG.at(-1), ['후추', 'n2_eum_sig_/n6_yang_nyeom_/hu_cu_.png']);
  });

  test('offers the 연어 picture that the first-run board uses', () => {
    assert.ok(KAAC_CATALOG.some(([label, file]) => label === '연어'
      && file === 'n2_eum_sig_/n5_hae_san_mul_go_gi_/yeon_eo_001_.png'));
  });

  for (const [key, file, label] of NAMED_SYMBOLS) {
    const expected = label === null ? 'is not offered' : `is offered as ${label}`;
    test(`named symbol ${key} (${file}) ${expected}`, () => {
      const rows = KAAC_CATALOG.filter((row) => pathOf(row) === file);
      assert.deepEqual(rows, label === null ? [] : [[label, file]]);
    });
  }

  test('every other symbol the automatic choice returns is a catalogue picture', () => {
    const listed = new Set(NAMED_SYMBOLS.map(([key]) => key));
    const symbols = plain(run('KAAC_SYMBOLS'));
    const others = Object.entries(symbols).filter(([key]) => !listed.has(key));
    assert.ok(others.length > 0);
    const missing = others.filter(([, address]) =>
      !KAAC_CATALOG.some(([, file]) => KAAC_BASE + file === address));
    assert.deepEqual(missing, []);
  });

  test('files known to be on the server are offered under their labels', () => {
    const missing = KNOWN_SERVER_FILES.filter(([label, file]) =>
      !KAAC_CATALOG.some((row) => row[0] === label && row[1] === file));
    assert.deepEqual(missing, []);
  });
});

describe('romanise: the server\'s file-name stems', () => {
  // Stems of real files on the server, and the traps of the scheme: letters
  // are written as spelled (no sound changes), ㅊ is "c", ㅝ "weo", ㅢ "yi",
  // ㄹ is "r" before a vowel and "l" after one, a silent ㅇ gives nothing.
  const CASES = [
    ['가래떡', 'ga_rae_ddeog_'],
    ['떡볶이', 'ddeog_bogg_i_'],
    ['콩나물국', 'kong_na_mul_gug_'],
    ['닭갈비', 'dalg_gal_bi_'],
    ['연어', 'yeon_eo_'],
    ['우유', 'u_yu_'],
    ['오렌지', 'o_ren_ji_'],
    ['멜론', 'mel_ron_'],
    ['샐러드', 'sael_reo_deu_'],
    ['올림픽', 'ol_rim_pig_'],
    ['바이올린', 'ba_i_ol_rin_'],
    ['졌어요', 'jyeoss_eo_yo_'],
    ['수수께끼', 'su_su_gge_ggi_'],
    ['짬뽕', 'jjam_bbong_'],
    ['치킨', 'ci_kin_'],
    ['후추', 'hu_cu_'],
    ['병원', 'byeong_weon_'],
    ['흰색', 'hyin_saeg_'],
    ['탈의실', 'tal_yi_sil_'],
    ['다람쥐', 'da_ram_jwi_'],
    ['돼지', 'dwae_ji_'],
    ['된장', 'doen_jang_'],
    ['참외', 'cam_oe_'],
    ['슈퍼', 'syu_peo_'],
    ['계란', 'gye_ran_'],
    ['버섯', 'beo_seos_'],
    ['플룻', 'peul_rus_'],
    ['소꿉', 'so_ggub_'],
    ['수업', 'su_eob_'],
    ['김치볶음밥', 'gim_ci_bogg_eum_bab_'],
    ['강낭콩', 'gang_nang_kong_'],
    ['브로콜리', 'beu_ro_kol_ri_'],
    ['학교식당', 'hag_gyo_sig_dang_'],
    ['가지(열매)', 'ga_ji_yeol_mae_'],
  ];
  for (const [label, stem] of CASES) {
    test(`${label} → ${stem}`, () => assert.equal(romanise(label), stem));
  }

  test('refuses text that is not Hangul rather than inventing a file name', () => {
    for (const label of ['피자 (file: 도미노피자)', 'ㄱ', '', '3색 떡']) {
      assert.throws(() => romanise(label), label);
    }
  });
});

describe('KAAC_CATALOG: file names', () => {
  // The few labels whose file the server keeps under another name.
  const FILED_ELSEWHERE = new Map();
  for (const labels of Object.values(FOODS.folders)) {
    for (const [label, entry] of Object.entries(labels)) {
      if (entry.stem) FILED_ELSEWHERE.set(label, entry.stem);
    }
  }

  test('every file is named as its label romanised, with an optional variant number', () => {
    const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const misnamed = KAAC_CATALOG.filter(([label, file]) => {
      const stem = FILED_ELSEWHERE.get(label) || romanise(label);
      const name = new RegExp(`^${escape(stem)}(\\d{3}_)?\\d?\\.(png|jpg|gif)$`);
      return !name.test(path.basename(file));
    });
    assert.deepEqual(misnamed, []);
  });

  test('a label filed under another name really needs it', () => {
    assert.ok(FILED_ELSEWHERE.size > 0);
    for (const [label, stem] of FILED_ELSEWHERE) {
      assert.notEqual(romanise(label), stem, `${label} needs no lookup`);
    }
  });
});

describe('the generated file', () => {
  test('is what the build script writes from foods.json, byte for byte', () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kaac-catalog-'));
    try {
      const output = path.join(dir, 'kaac-catalog.js');
      execFileSync(process.execPath, [BUILD_SCRIPT, output]);
      assert.ok(fs.readFileSync(output).equals(fs.readFileSync(CATALOG_FILE)),
        'ui/kaac-catalog.js is stale: run node tools/kaac/build_catalog.js');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
