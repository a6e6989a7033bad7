// Which addresses a web-link tile keeps and opens, under Node: the same
// reading serves the dialog's save and the tile's click.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBoard } from '../../test-support/board-modules.js';

const board = await loadBoard({ modules: ['js/tools/web-address.js'] });
const { readWebAddress } = board.modules['js/tools/web-address.js'];

const RULES = [
  // as typed or stored, what is kept and opened (or why it is refused)
  // web addresses stay as written, capitals and all
  ['https://school.example.kr/notice?id=3#top', 'https://school.example.kr/notice?id=3#top'],
  ['http://class.example.kr/', 'http://class.example.kr/'],
  ['HTTPS://WWW.EXAMPLE.KR/', 'HTTPS://WWW.EXAMPLE.KR/'],
  ['  https://blank.example.kr/  ', 'https://blank.example.kr/'],
  // without a scheme, a secure web page is meant
  ['www.example.com', 'https://www.example.com'],
  ['example.com', 'https://example.com'],
  ['school.example.kr/notice?id=3', 'https://school.example.kr/notice?id=3'],
  ['localhost:8080', 'https://localhost:8080'],
  ['school.example.kr:8443/app', 'https://school.example.kr:8443/app'],
  ['학교.한국', 'https://학교.한국'],
  // nothing typed: no address
  ['', ''],
  ['   ', ''],
  // not web pages
  ['javascript:alert(document.cookie)', 'scheme'],
  ['JavaScript:alert(1)', 'scheme'],
  ['  javascript:alert(1)', 'scheme'],
  ['javascript://example.com/%0Aalert(1)', 'scheme'],
  ['data:text/html,<script>alert(1)</script>', 'scheme'],
  ['vbscript:msgbox(1)', 'scheme'],
  ['file:///etc/passwd', 'scheme'],
  ['ftp://files.example.kr', 'scheme'],
  ['mailto:teacher@example.kr', 'scheme'],
  ['about:blank', 'scheme'],
  ['blob:https://example.com/1234', 'scheme'],
  ['https:example.com', 'scheme'],
  // not addresses at all
  ['https://', 'malformed'],
  ['http://:80/', 'malformed'],
  ['학교 홈페이지', 'malformed'],
  ['https://exa mple.com/', 'malformed'],
  ['java\tscript:alert(1)', 'malformed'],
  ['https://school.example.kr/\nnotice', 'malformed'],
  ['\u0000javascript:alert(1)', 'malformed'],
];

test('a tile keeps and opens http and https addresses only, adding https:// where no scheme is given', () => {
  for (const [typed, expected] of RULES) {
    const read = readWebAddress(typed);
    const outcome = read.problem ?? read.url;
    assert.equal(outcome, expected, JSON.stringify(typed));
    if (read.problem) assert.equal(read.url, '', 'a refused address gives nothing to open');
    else if (read.url) assert.match(new URL(read.url).protocol, /^https?:$/, 'what is opened is a web page');
  }
});
