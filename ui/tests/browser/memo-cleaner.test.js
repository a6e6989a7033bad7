// The memo cleaner: the one gate through which stored or pasted memo markup
// reaches the page. Hostile markup from a backup of another computer must
// come out harmless: no script, no request to another server, no event
// attribute, no style beyond a plain width. Checked on the cleaner itself
// and on a board that shows and saves that markup.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { openBoard, FakeHost } = require('./harness');

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
const PIC = (extra = '') => `<img src="${PNG}" class="memo-inline-img"${extra}>`;
// Every payload that could run reports here; none may.
const HIT = "top.__memoHit=(top.__memoHit||[]).concat('hit')";
const EVIL = 'http://evil.example';

// Input → cleaned markup. `&` in attribute values serialises as &amp;.
const CASES = [
  // scripts, frames, style sheets and the like go with their content
  { name: 'script with code', input: `<script>${HIT}</script>안내`, output: '안내' },
  { name: 'mixed-case script', input: `<ScRiPt>${HIT}</sCrIpT>글`, output: '글' },
  { name: 'script that never closes', input: `앞<script>${HIT}`, output: '앞' },
  { name: 'style sheet', input: `<style>body{background:url(${EVIL}/bg.png)}</style>본문`, output: '본문' },
  { name: 'iframe with srcdoc', input: `<iframe srcdoc="<script>${HIT}</script>" src="${EVIL}/"></iframe>끝`, output: '끝' },
  { name: 'object with params', input: `<object data="${EVIL}/x.swf"><param name="a" value="b">대체</object>뒤`, output: '뒤' },
  { name: 'title and noscript', input: `<title>제목</title><noscript><img src="${EVIL}/n.png"></noscript>몸`, output: '몸' },
  { name: 'template with script', input: `<template><script>${HIT}</script>틀</template>밖`, output: '밖' },
  { name: 'SVG with text and script, text included', input: `<svg><text>숨은 글</text><script>${HIT}</script></svg>보임`, output: '보임' },
  { name: 'SVG with onload', input: `<svg onload="${HIT}"><circle r="5"/></svg>원`, output: '원' },
  { name: 'SVG foreignObject holding an HTML picture', input: `<svg><foreignObject><img src=x onerror="${HIT}"></foreignObject></svg>ok`, output: 'ok' },
  { name: 'namespaced script', input: `<svg:script>${HIT}</svg:script>y`, output: 'y' },
  { name: 'MathML with a script inside', input: `<math><mi><script>${HIT}</script>m</mi></math>`, output: 'm' },
  { name: 'MathML style confusion', input: `<math><mtext><table><mglyph><style><img src=x onerror="${HIT}">`, output: '' },
  { name: 'nested forms around MathML', input: `<form><math><mtext></form><form><mglyph><style></math><img src onerror="${HIT}">`, output: '' },
  { name: 'noscript attribute confusion', input: `<noscript><p title="</noscript><img src=x onerror='${HIT}'>">`, output: '<p></p>' },
  // pictures
  { name: 'picture with onerror keeps source, class and width', input: `<IMG SRC="${PNG}" onerror="${HIT}" style="width:50%;height:3px" id="a" class="x">`, output: PIC(' style="width: 50%"') },
  { name: 'picture from another server', input: `가<img src="${EVIL}/x.png">나`, output: '가나' },
  { name: 'relative picture address', input: `<img src="x" onerror="${HIT}">`, output: '' },
  { name: 'picture without source', input: `<img onerror="${HIT}">`, output: '' },
  { name: 'javascript: source', input: `<img src="javascript:${HIT}">`, output: '' },
  { name: 'data:text/html source', input: `<img src="data:text/html,<script>${HIT}</script>">`, output: '' },
  { name: 'upper-case DATA: source', input: '<img src="DATA:image/png,AA">', output: '' },
  { name: 'SVG data picture stays: an img runs no script', input: "<img src='data:image/svg+xml,<svg onload=alert(1)>'>", output: '<img src="data:image/svg+xml,&lt;svg onload=alert(1)&gt;" class="memo-inline-img">' },
  { name: 'srcset to another server', input: `<img src="${PNG}" srcset="${EVIL}/a.png 2x" style="width:30%">`, output: PIC(' style="width: 30%"') },
  { name: 'picture named body', input: `<img name="body" src="${PNG}">`, output: PIC() },
  { name: 'already clean picture', input: PIC(' style="width: 100%"'), output: PIC(' style="width: 100%"') },
  { name: 'other ways to load an address', input: `<video poster="${EVIL}/p.png"><source src="${EVIL}/v.mp4"></video>v<input type="image" src="${EVIL}/i.png">i<embed src="${EVIL}/e">e`, output: 'vie' },
  { name: 'background attributes', input: `<table background="${EVIL}/t.png"><tr><td>T</td></tr></table><body background="${EVIL}/b.png" onload="${HIT}">B`, output: 'TB' },
  { name: 'link and meta', input: `<link rel="stylesheet" href="${EVIL}/s.css">L<meta http-equiv="refresh" content="0;url=${EVIL}">M`, output: 'LM' },
  // widths
  { name: 'width in pixels kept, other declarations dropped', input: "<DiV ID=x><SpAn StYlE='WIDTH:120PX;color:red'>s</SpAn></DiV>", output: '<div><span style="width: 120px">s</span></div>' },
  { name: 'width beside a background address', input: `<p style="width:50%;background:url(${EVIL}/)">p</p>`, output: '<p style="width: 50%">p</p>' },
  { name: 'expression() width', input: `<span style="width: expression(${HIT})">e</span>`, output: '<span>e</span>' },
  { name: 'url() width', input: `<span style="width: url(${EVIL}/w)">u</span>`, output: '<span>u</span>' },
  { name: 'var() width', input: '<span style="width: var(--w)">v</span>', output: '<span>v</span>' },
  { name: 'calc() width', input: '<div style="width: calc(100% - 1px)">c</div>', output: '<div>c</div>' },
  { name: 'absurd width', input: '<span style="width: 99999px">w</span>', output: '<span>w</span>' },
  { name: 'picture wider than its memo', input: `<img src="${PNG}" style="width: 150%">`, output: PIC() },
  // tags, comments, entities
  { name: 'event attributes on allowed tags', input: `<b onclick="${HIT}" title="t">굵게</b><p onmouseover="${HIT}">단락</p>`, output: '<b>굵게</b><p>단락</p>' },
  { name: 'FONT and A unwrapped, text stays', input: `<font color="red">F</font><a href="javascript:${HIT}">A</a>`, output: 'FA' },
  { name: 'unknown and custom tags unwrapped', input: '<marquee><x-card data-x="1">안녕</x-card></marquee>', output: '안녕' },
  { name: 'raw-text tags become text', input: `<xmp><img src=x onerror="${HIT}"></xmp>`, output: `&lt;img src=x onerror="${HIT}"&gt;` },
  { name: 'textarea content becomes text', input: '<textarea><b>x</b></textarea>', output: '&lt;b&gt;x&lt;/b&gt;' },
  { name: 'plaintext swallows the rest as text', input: '<plaintext><b>x', output: '&lt;b&gt;x' },
  { name: 'comments and CDATA', input: '<!-- 숨김 --><![CDATA[x]]>z<!--', output: 'z' },
  { name: 'escaped markup stays text', input: `&lt;script&gt;${HIT}&lt;/script&gt; &amp; &#x3C;img&#x3E;`, output: `&lt;script&gt;${HIT}&lt;/script&gt; &amp; &lt;img&gt;` },
  { name: 'properties clobbered by form controls', input: '<form><input name="childNodes"><input name="attributes"><input name="tagName"><input name="localName"><input name="removeChild">f</form>', output: 'f' },
  { name: 'malformed nesting is repaired', input: '<b><i><u>x</u></i></b', output: '<b><i><u>x</u></i></b>' },
  { name: 'unclosed elements are closed', input: '<div><span>열린', output: '<div><span>열린</span></div>' },
  { name: 'line breaks in any case', input: 'a<br>b<BR/>c', output: 'a<br>b<br>c' },
  { name: 'plain text', input: '그냥 글 "따옴표" 그대로', output: '그냥 글 "따옴표" 그대로' },
];

const NOT_TEXT = [
  { name: 'undefined', make: 'undefined' },
  { name: 'null', make: 'null' },
  { name: 'a number', make: '42' },
  { name: 'an object', make: '({ toString() { return "<b>x</b>"; } })' },
  { name: 'an object whose toString throws', make: '({ toString() { throw new Error("no"); } })' },
  { name: 'an array', make: '["<b>x</b>"]' },
  { name: 'a symbol', make: 'Symbol("x")' },
  { name: 'a String object', make: 'new String("<b>x</b>")' },
  { name: 'the empty text', make: '""' },
];

let board;
before(async () => {
  board = await openBoard({ host: new FakeHost({ file: JSON.stringify({ widgets: [{ id: 'clock', type: 'clock', x: 0, y: 0, w: 3, h: 1 }] }) }) });
});
after(async () => { await board.close(); });

function clean(input) {
  return board.page.evaluate((html) => sanitizeMemoHtml(html), input);
}

describe('sanitizeMemoHtml', () => {
  for (const { name, input, output } of CASES) {
    test(name, async () => {
      assert.equal(await clean(input), output);
    });
  }

  test('cleaned markup comes out the same when cleaned again', async () => {
    const again = await board.page.evaluate((cases) => cases.map((c) => {
      const once = sanitizeMemoHtml(c);
      return sanitizeMemoHtml(once) === once;
    }), CASES.map((c) => c.input));
    assert.deepEqual(again, CASES.map(() => true));
  });

  test('anything that is not text gives the empty text and never throws', async () => {
    const results = await board.page.evaluate((makers) => makers.map((make) => {
      try {
        return sanitizeMemoHtml(eval(make)); // eslint-disable-line no-eval
      } catch (err) {
        return 'threw ' + err;
      }
    }), NOT_TEXT.map((c) => c.make));
    assert.deepEqual(results, NOT_TEXT.map(() => ''), NOT_TEXT.map((c) => c.name).join(', '));
  });

  test('deep nesting and large inputs are cleaned without throwing', async () => {
    const results = await board.page.evaluate(() => {
      const deepHtml = '<font>'.repeat(20000) + '<b>깊은 곳</b>' + '<script>top.__memoHit=1</script>';
      const deepDivs = '<div>'.repeat(20000) + '<img src=x onerror="top.__memoHit=1">바닥';
      const wide = '<u>x</u>'.repeat(50000);
      const big = '<p>' + '가'.repeat(2e6) + '</p>';
      // Deeper than any parser nests, built by hand: a recursive cleaner
      // would run out of stack here.
      const doc = new DOMParser().parseFromString('', 'text/html');
      let node = doc.body;
      for (let i = 0; i < 30000; i += 1) node = node.appendChild(doc.createElement(i % 2 ? 'font' : 'span'));
      node.appendChild(doc.createElement('script')).textContent = 'top.__memoHit=1';
      node.appendChild(doc.createTextNode('바닥'));
      cleanMemoNode(doc.body);
      const cleanedDeep = sanitizeMemoHtml(deepHtml);
      const cleanedDivs = sanitizeMemoHtml(deepDivs);
      return {
        deep: cleanedDeep === '<b>깊은 곳</b>',
        deepDivs: cleanedDivs.startsWith('<div><div><div>') && cleanedDivs.includes('>바닥</div>') && !/img|script/.test(cleanedDivs),
        wide: sanitizeMemoHtml(wide) === wide,
        big: sanitizeMemoHtml(big) === big,
        handMade: doc.body.textContent === '바닥' && doc.body.querySelector('script, font') === null
          && doc.body.querySelectorAll('span').length === 15000,
        notAnElement: (() => {
          try {
            cleanMemoNode({ childNodes: 1 });
            cleanMemoNode(null);
            cleanMemoNode(document.createTextNode('<b>'));
            return true;
          } catch (e) {
            return String(e);
          }
        })(),
      };
    });
    assert.deepEqual(results, { deep: true, deepDivs: true, wide: true, big: true, handMade: true, notAnElement: true });
  });
});

// 2 × 2 memos: up to 24 on one board.
const MEMOS_PER_BOARD = 24;

function hostileBoard(cases) {
  return cases.map((c, i) => ({
    id: 'm' + i, type: 'memo', x: (i % 6) * 2, y: Math.floor(i / 6) * 2, w: 2, h: 2,
    title: '<img src=x onerror="' + HIT + '">', text: '', textHtml: c.input,
  }));
}

describe('hostile memos on the board', () => {
  const chunks = [];
  for (let i = 0; i < CASES.length; i += MEMOS_PER_BOARD) chunks.push(CASES.slice(i, i + MEMOS_PER_BOARD));

  chunks.forEach((cases, chunk) => {
    test(`shown, saved and reloaded, they run nothing and request nothing (part ${chunk + 1})`, async () => {
      const widgets = hostileBoard(cases);
      // The legacy picture field takes the other way in: normalisation.
      widgets[0].imageData = `data:image/png;base64,AA" onerror="${HIT}`;
      widgets[0].textHtml = '';
      const host = new FakeHost({ file: JSON.stringify({ widgets }) });
      const outside = [];
      const shown = await openBoard({
        host,
        beforeLoad: async (page) => {
          page.on('request', (request) => {
            if (!request.url().startsWith('http://127.0.0.1:') && !request.url().startsWith('data:')) outside.push(request.url());
          });
        },
      });
      try {
        const { page } = shown;
        // A broken picture of the page's own: once its error has come in,
        // the errors of every picture inserted before it have come in too.
        const settle = () => page.evaluate(() => new Promise((resolve) => {
          const probe = new Image();
          probe.onerror = () => requestAnimationFrame(() => requestAnimationFrame(resolve));
          probe.src = 'data:image/png;base64,broken';
        }));
        await settle();
        const bodies = await page.evaluate(() => [...document.querySelectorAll('[data-memo-text-id]')]
          .map((el) => el.innerHTML));
        cases.forEach((c, i) => {
          if (i > 0) assert.equal(bodies[i], c.output, c.name);
        });
        assert.match(bodies[0], /^<img src="data:image\/png;base64,AA&quot; onerror=&quot;[^"]*" class="memo-inline-img">$/,
          'the legacy picture keeps its whole text as its address and gains no attribute');

        // Every body saved the way a commit does.
        const saved = await page.evaluate(() => {
          for (const el of document.querySelectorAll('[data-memo-text-id]')) saveMemoBody(el);
          return state.widgets.map((w) => ({ id: w.id, textHtml: w.textHtml, hasLegacy: 'imageData' in w }));
        });
        saved.forEach((record, i) => {
          if (i === 0) return;
          const expected = cases[i].output.toLowerCase().includes('<img') ? cases[i].output : '';
          assert.equal(record.textHtml, expected, cases[i].name);
        });
        assert.equal(saved.some((r) => r.hasLegacy), false, 'the legacy field is not kept');

        await shown.reload();
        await settle();
        assert.deepEqual(await page.evaluate(() => window.__memoHit), undefined, 'a payload ran');
        assert.deepEqual(outside, [], 'requests left the page');
        assert.deepEqual(shown.dialogs, [], 'a dialog opened');
        assert.deepEqual(host.alerts, [], 'an alert opened');
        assert.deepEqual(shown.pageErrors, []);
      } finally {
        await shown.close();
      }
    });
  });
});
