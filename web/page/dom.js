// Making the page's elements (scrolling boxes, folding sections) and
// handing the user a file.

/**
 * An element with attributes ('text' its text, 'onNAME' a listener for the
 * event NAME) and children.
 * @param {string} tag
 * @param {Record<string, any>} [attributes]
 * @param {(Node | string)[]} [children]
 * @returns {HTMLElement}
 */
export function element(tag, attributes, children) {
  const node = document.createElement(tag);
  const given = attributes || {};
  for (const key in given) {
    if (key === 'text') node.textContent = given[key];
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), given[key]);
    else node.setAttribute(key, given[key]);
  }
  for (const child of children || []) node.append(child);
  return node;
}

/**
 * A box around a table or a listing that scrolls it inside itself when it
 * is wider or taller than the page has room for, so the page never scrolls
 * sideways. The box is a named region that takes the keyboard's focus, so
 * that it scrolls with the arrow keys.
 * @param {string} label
 * @param {Node} child
 * @returns {HTMLElement}
 */
export function scrollBox(label, child) {
  return element('div', {class: 'scroll', role: 'region', tabindex: '0', 'aria-label': label}, [child]);
}

/**
 * A section that folds away under its heading: a details element whose
 * summary holds the h2.
 * @param {string} id
 * @param {string} title
 * @param {boolean} open
 * @returns {HTMLDetailsElement}
 */
export function foldingSection(id, title, open) {
  const section = /** @type {HTMLDetailsElement} */ (
    element('details', {id, class: 'section'}, [element('summary', {}, [element('h2', {text: title})])])
  );
  section.open = open;
  return section;
}

/**
 * A file for the user to keep.
 * @param {string} name
 * @param {Blob | Uint8Array<ArrayBuffer>} contents
 */
export function download(name, contents) {
  const blob = contents instanceof Blob ? contents : new Blob([contents], {type: 'application/octet-stream'});
  const url = URL.createObjectURL(blob);
  const link = element('a', {href: url, download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
