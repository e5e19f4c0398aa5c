// A map line's VALUE made again from the field's own bytes in the file, so
// that the page keeps no VALUE that it can make: a number read big-endian,
// a 64-bit number as a JSON string, a time and its UTC time, a text of
// plain characters, and an enumeration or bit set whose names the page
// keeps once for each of its numbers. The worker makes each line's VALUE
// again and keeps the way that gives the very bytes of the map, or, where
// none does, the VALUE itself.

/** The ways a VALUE is made from its bytes; KEPT: not made, the VALUE is kept. */
export const VALUE_RULE = Object.freeze({KEPT: 0, NUMBER: 1, BIG_NUMBER: 2, TIME: 3, NAMED: 4, TEXT: 5});

/** The largest field whose VALUE is made again. */
const MOST_BYTES = 4096;
const QUOTE = 34;
const BACKSLASH = 92;
const HEX_DIGITS = '0123456789abcdef';

/**
 * The field's bytes as an unsigned big-endian number, or null past 64 bits.
 * @param {Uint8Array} bytes
 * @returns {bigint | number | null}
 */
function bigEndian(bytes) {
  if (bytes.length === 0 || bytes.length > 8) return null;
  if (bytes.length <= 6) {
    let value = 0;
    for (const byte of bytes) value = value * 256 + byte;
    return value;
  }
  let value = 0n;
  for (const byte of bytes) value = (value << 8n) | BigInt(byte);
  return value;
}

/**
 * Seconds since 1970 as the map writes them in UTC: `YYYY-MM-DDThh:mm:ssZ`.
 * @param {number} seconds
 * @returns {string}
 */
function utcText(seconds) {
  return `${new Date(seconds * 1000).toISOString().slice(0, 19)}Z`;
}

/**
 * A text field's VALUE: its bytes up to the first zero as a JSON string of
 * plain characters, then, where a byte after that zero is not, ` +` and
 * the bytes after the zero in hex; null for a text of other characters.
 * @param {Uint8Array} bytes
 * @returns {string | null}
 */
function textValue(bytes) {
  let end = bytes.indexOf(0);
  if (end < 0) end = bytes.length;
  let text = '"';
  for (let at = 0; at < end; ++at) {
    const byte = bytes[at];
    if (byte < 0x20 || byte >= 0x7f || byte === QUOTE || byte === BACKSLASH) return null;
    text += String.fromCharCode(byte);
  }
  text += '"';
  let hidden = false;
  for (let at = end + 1; at < bytes.length && !hidden; ++at) hidden = bytes[at] !== 0;
  if (!hidden) return text;
  text += ' +';
  for (let at = end + 1; at < bytes.length; ++at) text += HEX_DIGITS[bytes[at] >> 4] + HEX_DIGITS[bytes[at] & 15];
  return text;
}

/**
 * The VALUE that rule makes of a field's bytes, or null where it makes
 * none; names is what follows a named value's number.
 * @param {number} rule
 * @param {Uint8Array} bytes
 * @param {string} [names]
 * @returns {string | null}
 */
export function ruleValue(rule, bytes, names) {
  if (bytes.length > MOST_BYTES) return null;
  if (rule === VALUE_RULE.TEXT) return textValue(bytes);
  const number = bigEndian(bytes);
  if (number === null) return null;
  switch (rule) {
    case VALUE_RULE.NUMBER:
      return String(number);
    case VALUE_RULE.BIG_NUMBER:
      return bytes.length === 8 ? `"${number}"` : null;
    case VALUE_RULE.TIME:
      return bytes.length === 4 ? `${number} "${utcText(Number(number))}"` : null;
    case VALUE_RULE.NAMED:
      return names === undefined ? null : `${number}${names}`;
    default:
      return null;
  }
}

/** The rules tried on a line, the last one that served first. */
const TRIED = Object.freeze([VALUE_RULE.NUMBER, VALUE_RULE.BIG_NUMBER, VALUE_RULE.TIME, VALUE_RULE.TEXT]);

/**
 * @param {string} made
 * @param {Uint8Array} value
 * @param {number} start
 * @param {number} end
 * @returns {boolean} Whether made is the bytes value[start, end).
 */
function same(made, value, start, end) {
  if (made.length !== end - start) return false;
  for (let at = 0; at < made.length; ++at) if (made.charCodeAt(at) !== value[start + at]) return false;
  return true;
}

/**
 * The rule that makes the VALUE value[start, end) of the field's bytes, or
 * KEPT; a named value's names are looked up and learnt with names(number,
 * text), which gives the names known for number (learning text where none
 * are) or undefined where they differ.
 * @param {Uint8Array} bytes
 * @param {Uint8Array} value
 * @param {number} start
 * @param {number} end
 * @param {number} first The rule to try first.
 * @param {(number: string, text: string) => string | undefined} names
 * @returns {number}
 */
export function findRule(bytes, value, start, end, first, names) {
  if (bytes.length > MOST_BYTES) return VALUE_RULE.KEPT;
  if (first !== VALUE_RULE.KEPT && first !== VALUE_RULE.NAMED) {
    const made = ruleValue(first, bytes);
    if (made !== null && same(made, value, start, end)) return first;
  }
  for (const rule of TRIED) {
    if (rule === first) continue;
    const made = ruleValue(rule, bytes);
    if (made !== null && same(made, value, start, end)) return rule;
  }
  // A named value: its number, a space and a JSON array.
  const number = bigEndian(bytes);
  if (number === null) return VALUE_RULE.KEPT;
  const digits = String(number);
  if (end - start < digits.length + 3 || !same(digits, value.subarray(start, start + digits.length), 0, digits.length))
    return VALUE_RULE.KEPT;
  if (value[start + digits.length] !== 32 || value[start + digits.length + 1] !== 91) return VALUE_RULE.KEPT;
  const text = new TextDecoder().decode(value.subarray(start + digits.length, end));
  return names(digits, text) === text ? VALUE_RULE.NAMED : VALUE_RULE.KEPT;
}
