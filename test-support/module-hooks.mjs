// Module hooks of the Node loader of the board (board-modules.js). A board
// is imported with "?board=N" on its addresses; every module it imports from
// ui/ gets the same query, so each board is a fresh set of module instances.
// The query may name stand-ins ("with"): modules of ui/ that this board
// imports as the given source text instead. Files of ui/ are always modules.

const UI_ROOT = new URL('../ui/', import.meta.url).href;

function boardOf(url) {
  if (!url || !url.startsWith(UI_ROOT)) return null;
  const query = new URL(url).searchParams;
  return query.has('board') ? query : null;
}

export async function resolve(specifier, context, nextResolve) {
  // The board's modules name each other by relative paths with their
  // extension: nothing to look up.
  const resolved = specifier.startsWith('.') && boardOf(context.parentURL)
    ? { url: new URL(specifier, context.parentURL).href }
    : await nextResolve(specifier, context);
  if (!resolved.url.startsWith(UI_ROOT)) return resolved;
  // The board's first imports carry the query themselves; what they import
  // takes it from them.
  const board = boardOf(resolved.url) || (specifier.startsWith('.') ? boardOf(context.parentURL) : null);
  if (!board) return resolved;
  const url = new URL(resolved.url);
  const file = url.pathname.slice(new URL(UI_ROOT).pathname.length);
  const standIns = JSON.parse(board.get('with') || '{}');
  if (Object.prototype.hasOwnProperty.call(standIns, file)) {
    const source = `${standIns[file]}\n// board ${board.get('board')}: ${file}\n`;
    return { url: 'data:text/javascript,' + encodeURIComponent(source), format: 'module', shortCircuit: true };
  }
  url.search = '?' + board.toString();
  return { url: url.href, format: 'module', shortCircuit: true };
}

export async function load(url, context, nextLoad) {
  if (url.startsWith(UI_ROOT)) return nextLoad(url, { ...context, format: 'module' });
  return nextLoad(url, context);
}
