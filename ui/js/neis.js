// The NEIS open data service: the school search and the lunch menus.
// @ts-check

export const NEIS_BASE = 'https://open.neis.go.kr/hub';
export const LUNCH_CODE = '2';
