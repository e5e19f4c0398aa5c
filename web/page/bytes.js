// Bytes and the text in them, shared by the worker's parts and the
// module's JavaScript face (module/api.js).

// The bytes of JSON's punctuation, for the readers that walk --json's
// output in its bytes.
export const QUOTE = 0x22;
export const BACKSLASH = 0x5c;
export const COMMA = 0x2c;
export const COLON = 0x3a;
export const OPEN_BRACE = 0x7b;
export const CLOSE_BRACE = 0x7d;
export const OPEN_BRACKET = 0x5b;
export const CLOSE_BRACKET = 0x5d;

/**
 * The parts one after another in one array.
 * @param {Uint8Array[]} parts
 * @returns {Uint8Array}
 */
export function concatBytes(parts) {
  let size = 0;
  for (const part of parts) size += part.length;
  const joined = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    joined.set(part, at);
    at += part.length;
  }
  return joined;
}

// Pure, so that a bundle that uses neither leaves them out.
const UTF8 = /* @__PURE__ */ new TextDecoder('utf-8', {fatal: true});
const LATIN1 = /* @__PURE__ */ new TextDecoder('iso-8859-1');

/**
 * Bytes as text: valid UTF-8 as it is, anything else as ISO-8859-1, as the
 * programs' terminal would show most of it.
 * @param {Uint8Array} bytes
 * @returns {string}
 */
export function bytesText(bytes) {
  try {
    return UTF8.decode(bytes);
  } catch {
    return LATIN1.decode(bytes);
  }
}

/**
 * The module's messages of one run as text lines.
 * @param {{messages: {bytes: Uint8Array}[]}} result
 * @returns {string[]}
 */
export function messageLines(result) {
  return result.messages.map((message) => bytesText(message.bytes));
}
