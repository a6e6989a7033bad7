// The memo cleaner: what of a memo body's markup may reach the page (plain
// formatting and pictures carried inside the memo), everything else dropped
// or unwrapped.
// @ts-check

const MEMO_ALLOWED_TAGS = ['SPAN', 'B', 'STRONG', 'I', 'EM', 'U', 'BR', 'DIV', 'P', 'IMG'];
// Dropped with everything inside: unwrapping them would leave their code (or
// an SVG's hidden text) behind as visible text.
const MEMO_DROP_TAGS = ['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TITLE', 'IFRAME', 'OBJECT', 'SVG'];
// Only pictures carried inside the memo itself: any other address would be a
// request to another server each time the board shows the memo. An SVG
// picture may stay: shown through an img element it runs no script and
// fetches nothing.
const MEMO_IMAGE_PREFIX = 'data:image/';
const MEMO_EMPTY_TAGS = ['IMG', 'BR'];
// A width that the picture handle writes, or that a stored memo carries: a
// plain number of pixels or a percentage, nothing the style parser could
// turn into a call, an address or a variable.
const MEMO_WIDTH_PATTERN = /^(\d{1,5}(?:\.\d{1,4})?)(px|%)$/;
const MEMO_MAX_WIDTH_PX = 10000;
export const MEMO_MAX_PICTURE_PERCENT = 100;
const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

// The nodes being cleaned come from markup anyone may have written, and a
// form element answers its controls' names as properties: <input
// name="childNodes"> makes form.childNodes that input. So every read and
// change goes through the prototypes' own getters and methods, which no
// element can shadow. Looked up on first use: the page has them, and the
// module loaded without a DOM (under Node) does not need them.
let memoDom = null;

function memoDomAccess() {
  if (memoDom) return memoDom;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  memoDom = {
    nodeType: getter(Node.prototype, 'nodeType'),
    firstChild: getter(Node.prototype, 'firstChild'),
    ownerDocument: getter(Node.prototype, 'ownerDocument'),
    data: getter(CharacterData.prototype, 'data'),
    appendChild: Node.prototype.appendChild,
    createElement: Document.prototype.createElement,
    createTextNode: Document.prototype.createTextNode,
    createDocumentFragment: Document.prototype.createDocumentFragment,
    nextSibling: getter(Node.prototype, 'nextSibling'),
    removeChild: Node.prototype.removeChild,
    localName: getter(Element.prototype, 'localName'),
    namespaceURI: getter(Element.prototype, 'namespaceURI'),
    getAttribute: Element.prototype.getAttribute,
    setAttribute: Element.prototype.setAttribute,
    style: getter(HTMLElement.prototype, 'style'),
    getPropertyValue: CSSStyleDeclaration.prototype.getPropertyValue,
    body: getter(Document.prototype, 'body'),
    innerHTML: getter(Element.prototype, 'innerHTML'),
  };
  return memoDom;
}

export function sanitizeMemoHtml(html) {
  if (typeof html !== 'string' || html === '') return '';
  try {
    const dom = memoDomAccess();
    // A document of its own that is never shown: parsing it fetches no
    // picture and runs nothing, unlike markup given to an element of the page.
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const body = dom.body.call(doc);
    if (!body) return '';
    cleanMemoNode(body);
    return dom.innerHTML.call(body);
  } catch (err) {
    // Nothing of markup the cleaner could not finish may reach the page.
    console.error('메모 정리 실패:', err);
    return '';
  }
}

// Upper case whatever the namespace, so that an SVG element matches SVG. A
// prefixed name (<svg:script>) is judged by its part after the colon too.
function memoTagNames(el, dom) {
  const name = String(dom.localName.call(el) || '').toUpperCase();
  const colon = name.lastIndexOf(':');
  return colon < 0 ? [name] : [name, name.slice(colon + 1)];
}

function isDroppedMemoTag(el, dom) {
  return memoTagNames(el, dom).some((name) => MEMO_DROP_TAGS.includes(name));
}

function childNodesOf(node, dom) {
  const children = [];
  for (let child = dom.firstChild.call(node); child; child = dom.nextSibling.call(child)) children.push(child);
  return children;
}

// Cleans the subtree of `node` in place: its children are replaced by a
// clean copy built from the top down. Moving the content of every unwrapped
// element up, as an edit in place would, costs the size of that content each
// time, and a deep enough nesting of unknown tags would hold the board up for
// minutes; copying touches every node once, and the explicit list instead of
// recursion lets no depth of nesting exhaust the stack. Each element is judged
// by what it is; what an unwrapped element held is judged on its own.
export function cleanMemoNode(node) {
  // Only these hold content that can be replaced; a document's only child is
  // its root element, and a text node holds no markup.
  if (!(node instanceof Element || node instanceof DocumentFragment)) return;
  const dom = memoDomAccess();
  const doc = dom.ownerDocument.call(node) || node;
  const copy = dom.createDocumentFragment.call(doc);
  const pending = [];
  const queueChildren = (source, target) => {
    const children = childNodesOf(source, dom);
    for (let i = children.length - 1; i >= 0; i -= 1) pending.push([children[i], target]);
  };
  queueChildren(node, copy);
  while (pending.length) {
    const [source, target] = pending.pop();
    const type = dom.nodeType.call(source);
    if (type === Node.TEXT_NODE) {
      dom.appendChild.call(target, dom.createTextNode.call(doc, dom.data.call(source)));
    } else if (type === Node.ELEMENT_NODE && !isDroppedMemoTag(source, dom)) {
      const kept = cleanMemoElement(source, doc, dom);
      if (kept === null) queueChildren(source, target);
      else if (kept) dom.appendChild.call(target, kept);
      // Pictures and line breaks hold nothing that markup could show.
      if (kept && !MEMO_EMPTY_TAGS.includes(kept.localName.toUpperCase())) queueChildren(source, kept);
    }
    // Comments, CDATA sections and processing instructions are left behind.
  }
  for (let child = dom.firstChild.call(node); child; child = dom.firstChild.call(node)) dom.removeChild.call(node, child);
  dom.appendChild.call(node, copy);
}

// The clean copy of an element that stays; null for one that is unwrapped
// (its tag goes, its content stays); false for a picture that goes whole.
function cleanMemoElement(source, doc, dom) {
  const [name] = memoTagNames(source, dom);
  // Only the page's own kind of element is kept: a MathML or SVG element
  // that happens to share a name would not behave like the HTML one.
  if (!MEMO_ALLOWED_TAGS.includes(name) || dom.namespaceURI.call(source) !== HTML_NAMESPACE) return null;
  const width = memoWidthOf(source, dom);
  if (name === 'IMG') return cleanMemoPicture(source, width, doc, dom);
  const el = dom.createElement.call(doc, name.toLowerCase());
  if (width) dom.setAttribute.call(el, 'style', 'width: ' + width);
  return el;
}

// A picture keeps its source, the board's class and its width, nothing else.
function cleanMemoPicture(source, width, doc, dom) {
  const src = dom.getAttribute.call(source, 'src');
  if (typeof src !== 'string' || !src.startsWith(MEMO_IMAGE_PREFIX)) return false;
  const img = dom.createElement.call(doc, 'img');
  dom.setAttribute.call(img, 'src', src);
  dom.setAttribute.call(img, 'class', 'memo-inline-img');
  if (width) dom.setAttribute.call(img, 'style', 'width: ' + width);
  return img;
}

// The element's inline width as the style parser reads it, when it is a
// sane length; otherwise the empty text.
function memoWidthOf(el, dom) {
  if (dom.getAttribute.call(el, 'style') === null) return '';
  const value = String(dom.getPropertyValue.call(dom.style.call(el), 'width') || '').trim().toLowerCase();
  const match = MEMO_WIDTH_PATTERN.exec(value);
  if (!match) return '';
  const amount = Number(match[1]);
  const limit = match[2] === '%' ? MEMO_MAX_PICTURE_PERCENT : MEMO_MAX_WIDTH_PX;
  return amount > 0 && amount <= limit ? value : '';
}

