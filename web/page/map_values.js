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
 * Where the decimal digits of number end in value from start, or -1 where
 * they are not there.
 * @param {number} number An integer below 2^53.
 * @param {Uint8Array} value
 * @param {number} start
 * @param {number} end
 * @returns {number}
 */
function digitsEnd(number, value, start, end) {
  let digits = 1;
  for (let rest = number; rest >= 10; rest = Math.floor(rest / 10)) ++digits;
  if (end - start < digits) return -1;
  let rest = number;
  for (let at = start + digits - 1; at >= start; --at) {
    if (value[at] !== 48 + (rest % 10)) return -1;
    rest = Math.floor(rest / 10);
  }
  return start + digits;
}

/**
 * Whether value[start, end) is the text field's VALUE (textValue's), read
 * in place.
 * @param {Uint8Array} bytes
 * @param {Uint8Array} value
 * @param {number} start
 * @param {number} end
 * @returns {boolean}
 */
function isTextValue(bytes, value, start, end) {
  let zero = bytes.indexOf(0);
  if (zero < 0) zero = bytes.length;
  if (end - start < zero + 2 || value[start] !== QUOTE || value[start + zero + 1] !== QUOTE) return false;
  for (let at = 0; at < zero; ++at) {
    const byte = bytes[at];
    if (byte < 0x20 || byte >= 0x7f || byte === QUOTE || byte === BACKSLASH || value[start + 1 + at] !== byte)
      return false;
  }
  let hidden = false;
  for (let at = zero + 1; at < bytes.length && !hidden; ++at) hidden = bytes[at] !== 0;
  const after = start + zero + 2;
  if (!hidden) return after === end;
  const made = textValue(bytes);
  return made !== null && same(made, value, start, end);
}

/**
 * The rule that makes the VALUE value[start, end) of the field's bytes, or
 * KEPT. A named value's names, what follows its number, are looked up and
 * learnt with names(number, start), which tells whether value[start, end)
 * are the names known for number (learning them where none are).
 * @param {Uint8Array} bytes
 * @param {Uint8Array} value
 * @param {number} start
 * @param {number} end
 * @param {(number: number, start: number) => boolean} names
 * @returns {number}
 */
export function findRule(bytes, value, start, end, names) {
  if (bytes.length > MOST_BYTES) return VALUE_RULE.KEPT;
  if (bytes.length > 0 && bytes.length <= 6) {
    // Numbers and named values compared in place, the commonest.
    let number = 0;
    for (const byte of bytes) number = number * 256 + byte;
    const digits = digitsEnd(number, value, start, end);
    if (digits === end) return VALUE_RULE.NUMBER;
    if (digits > 0 && end - digits >= 3 && value[digits] === 32 && value[digits + 1] === 91) {
      if (names(number, digits)) return VALUE_RULE.NAMED;
    }
  }
  if (isTextValue(bytes, value, start, end)) return VALUE_RULE.TEXT;
  // The rest: a time, a 64-bit number, a number of 7 or 8 bytes.
  for (const rule of [VALUE_RULE.TIME, VALUE_RULE.BIG_NUMBER, VALUE_RULE.NUMBER]) {
    const made = ruleValue(rule, bytes);
    if (made !== null && same(made, value, start, end)) return rule;
  }
  return VALUE_RULE.KEPT;
}
