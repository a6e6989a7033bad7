// The picture symbol of a dish: the teacher's choice, or else the KAAC
// symbol of the first rule whose keyword the dish's name holds.
// @ts-check

import { KAAC_BASE } from '../../kaac-catalog.js';
import { state } from '../state.js';
import { hasOwn, isObject } from '../values.js';
import { cleanDishName } from './dish-names.js';

// Relative to KAAC_BASE, the symbol server's address (kaac-catalog.js).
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
export const KAAC_SYMBOLS = Object.fromEntries(
  Object.entries(KAAC_SYMBOL_PATHS).map(([key, path]) => [key, KAAC_BASE + path]),
);

// Tried in this order; the first rule with a keyword anywhere in the name
// wins. The order carries the meaning: 김치볶음밥 is fried rice before it is
// kimchi, and 배추김치 is kimchi before the 배 of pear is looked at.
/** @type {[string[], string][]} */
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
export function chosenMealSymbol(name) {
  const chosen = state.mealSymbols;
  if (!isObject(chosen) || !hasOwn(chosen, name)) return undefined;
  return typeof chosen[name] === 'string' ? chosen[name] : undefined;
}

export function getDishKaacSymbol(dish) {
  const name = cleanDishName(dish);
  const chosen = chosenMealSymbol(name);
  if (chosen !== undefined) return chosen;
  const rule = MEAL_SYMBOL_RULES.find(([keywords]) => keywords.some((keyword) => name.includes(keyword)));
  return KAAC_SYMBOLS[rule ? rule[1] : 'general_dish'];
}
