// Making the page's elements and handing the user a file.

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
