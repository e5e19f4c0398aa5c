// A record's JSON as the show's detail shows it, JSON.stringify's text with
// two spaces of indent, where each value that is not an object or an array
// is an element whose data-path names its place in --json's objects (the
// PATH that `guidedump --map` gives its bytes), so that a click on it leads
// to its bytes.
import {element} from './dom.js';

/**
 * The nodes of value's JSON text, indented by indent, at path.
 * @param {any} value
 * @param {string} path
 * @param {string} indent
 * @param {(Node | string)[]} into
 * @param {string} head The key and colon before the value, if any.
 */
function addValue(value, path, indent, into, head) {
  const entries = Array.isArray(value)
    ? value.map((item, index) => [`${path}[${index}]`, '', item])
    : value !== null && typeof value === 'object'
      ? Object.keys(value).map((key) => [path ? `${path}.${key}` : key, `${JSON.stringify(key)}: `, value[key]])
      : null;
  if (!entries) {
    into.push(element('span', {'data-path': path, text: head + JSON.stringify(value)}));
    return;
  }
  const [open, close] = Array.isArray(value) ? ['[', ']'] : ['{', '}'];
  if (entries.length === 0) {
    into.push(`${head}${open}${close}`);
    return;
  }
  into.push(`${head}${open}\n`);
  const inner = `${indent}  `;
  entries.forEach(([itemPath, itemHead, item], at) => {
    into.push(inner);
    addValue(item, itemPath, inner, into, itemHead);
    into.push(at + 1 < entries.length ? ',\n' : '\n');
  });
  into.push(`${indent}${close}`);
}

/**
 * value's JSON text as nodes, its values' elements named from path.
 * @param {any} value
 * @param {string} path
 * @returns {(Node | string)[]}
 */
export function jsonWithPaths(value, path) {
  /** @type {(Node | string)[]} */
  const nodes = [];
  addValue(value, path, '', nodes, '');
  return nodes;
}
