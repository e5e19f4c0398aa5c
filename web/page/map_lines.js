// The lines of `guidedump --map` (OFFSET, SIZE, PATH and VALUE, tab-separated,
// one a field in file order) read from the module's output bytes as they
// stream out, into batches of typed arrays: a 45 MB snapshot has millions of
// fields, so no line becomes an object or a string of its own. A PATH is
// kept as its template (the PATH with its first two indices taken out,
// `shows[].program.fixed_program_record.genre[]`), numbered once in a table
// of strings, and those two indices; a VALUE as its bytes in one array, or,
// where the reader has the file's bytes, as the way to make it again from
// the field's bytes (map_values.js), its bytes kept only where none does.
import {findRule, VALUE_RULE} from './map_values.js';

/**
 * A batch of lines, the arrays' buffers transferable as they are.
 * Each array of numbers is of the narrowest type that holds the batch's
 * numbers (Uint8Array, Uint16Array or Uint32Array, and Float64Array for
 * offsets past 4 GiB), since a map has tens of bytes of VALUE a line.
 * @typedef {Uint8Array | Uint16Array | Uint32Array} Numbers
 * @typedef {object} MapBatch
 * @property {number} count The lines in the batch.
 * @property {Uint32Array | Float64Array} offsets Each line's OFFSET; with offsetStep, only those of the
 *   lines offsetStep apart from the first, each other line's OFFSET being where the line before it
 *   ends, or, for a line in jumps, its OFFSET in jumpOffsets.
 * @property {number} [offsetStep] With rules: the lines between two OFFSETs in offsets.
 * @property {Uint32Array} [jumps] With rules: the places of the lines that do not start where the line
 *   before them ends (and are not offsetStep apart from the first), in order.
 * @property {Float64Array} [jumpOffsets] With rules: the OFFSETs of the lines in jumps.
 * @property {Numbers} sizes Each line's SIZE.
 * @property {Numbers} paths Each line's PATH template, a number in the table of templates.
 * @property {Numbers} first The PATH's first index plus one, 0 for none; with firstRuns, one for each
 *   run of lines that share it.
 * @property {Uint32Array} [firstRuns] With rules: the place of each run's first line, in order, the
 *   first at 0 (a record's fields share their first index).
 * @property {Numbers} second The PATH's second index plus one, 0 for none.
 * @property {Uint32Array} valueEnds Where each kept VALUE ends in values (the next one starts there).
 * @property {Uint8Array} values The kept VALUEs' bytes, one after another.
 * @property {Uint8Array} [rules] With the file's bytes: how each line's VALUE is made of its field's
 *   bytes (map_values.js's VALUE_RULE), KEPT where its bytes are in values.
 * @property {Uint32Array} [kept] With rules: the places of the lines whose VALUE is kept, in order.
 * @property {[number, string, string][]} [names] With rules: the named values' names first met in this
 *   batch, each as its template, its number and what follows the number in the VALUE.
 * @property {number} templateBase The number of the first of templates.
 * @property {string[]} templates The templates first met in this batch, in the order of their numbers.
 */

/** The map's output form in the module's table of forms. */
export const MAP_FORM = 'map';
/** The PATH of a line that says where a check fired. */
export const CHECK_PATH = '!';
/** The PATH of bytes that no record claims. */
export const UNCLAIMED_PATH = '(unclaimed)';
/** The indices a template takes out of a PATH. */
export const TEMPLATE_HOLES = 2;

const TAB = 9;
const NEWLINE = 10;
const OPEN = 91; // [
const CLOSE = 93; // ]
const ZERO = 48;
const MOST_INDEX_DIGITS = 9;
/** The lines between two OFFSETs kept in a batch read with the file's bytes. */
export const OFFSET_STEP = 64;

/**
 * A PATH as its template and the indices taken out of it, for a PATH given
 * as text (the page's own PATHs, which it looks up).
 * @param {string} path
 * @returns {{template: string, first: number, second: number}}
 */
export function pathTemplate(path) {
  /** @type {number[]} */
  const indices = [];
  const template = path.replace(/\[(0|[1-9]\d{0,8})\]/g, (whole, digits) => {
    if (indices.length === TEMPLATE_HOLES) return whole;
    indices.push(Number(digits));
    return '[]';
  });
  return {template, first: indices[0] ?? -1, second: indices[1] ?? -1};
}

/**
 * The PATH of a template with its indices put back.
 * @param {string} template
 * @param {number} first
 * @param {number} second
 * @returns {string}
 */
export function fillTemplate(template, first, second) {
  if (first < 0) return template;
  const one = template.indexOf('[]');
  const filled = `${template.slice(0, one)}[${first}]`;
  const rest = template.slice(one + 2);
  if (second < 0) return filled + rest;
  const two = rest.indexOf('[]');
  return `${filled}${rest.slice(0, two)}[${second}]${rest.slice(two + 2)}`;
}

/**
 * The first count of numbers in the narrowest array that holds them.
 * @param {Float64Array} numbers
 * @param {number} count
 * @param {number} most The largest of them.
 * @returns {Numbers}
 */
function narrowed(numbers, count, most) {
  const kept = numbers.subarray(0, count);
  if (most <= 0xff) return Uint8Array.from(kept);
  if (most <= 0xffff) return Uint16Array.from(kept);
  return Uint32Array.from(kept);
}

/**
 * The OFFSETs of the first count lines OFFSET_STEP apart from the first.
 * @param {Float64Array} offsets
 * @param {number} count
 * @param {number} most The largest end of a line.
 * @returns {Uint32Array | Float64Array}
 */
function steppedOffsets(offsets, count, most) {
  const stepped =
    most <= 0xffffffff
      ? new Uint32Array(Math.ceil(count / OFFSET_STEP))
      : new Float64Array(Math.ceil(count / OFFSET_STEP));
  for (let at = 0; at < stepped.length; ++at) stepped[at] = offsets[at * OFFSET_STEP];
  return stepped;
}

/**
 * The places of the first count numbers where a run of equal numbers starts.
 * @param {Float64Array} numbers
 * @param {number} count
 * @returns {Uint32Array}
 */
function runStarts(numbers, count) {
  /** @type {number[]} */
  const starts = [];
  for (let at = 0; at < count; ++at) if (at === 0 || numbers[at] !== numbers[at - 1]) starts.push(at);
  return Uint32Array.from(starts);
}

/**
 * The number of each run of the first count numbers, in the narrowest array.
 * @param {Float64Array} numbers
 * @param {number} count
 * @param {number} most The largest of them.
 * @returns {Numbers}
 */
function firstOfRuns(numbers, count, most) {
  const starts = runStarts(numbers, count);
  return narrowed(
    Float64Array.from(starts, (at) => numbers[at]),
    starts.length,
    most,
  );
}

/**
 * @param {number} byte
 * @returns {number} The byte's value as a hex digit, or -1.
 */
function hexDigit(byte) {
  if (byte >= 48 && byte <= 57) return byte - 48;
  const lower = byte | 0x20;
  if (lower >= 97 && lower <= 102) return lower - 87;
  return -1;
}

/**
 * A reader of the map's text that calls onBatch(batch, transfer) with each
 * batch of lines: the first of firstLines lines, so that the page can show
 * the file's start early, then of batchLines. A line that does not start
 * with an OFFSET and a SIZE is taken as more of the last line's VALUE (a
 * message over several lines), or, before the first field, as the `# NAME`
 * line. Given source, which gives the file's bytes of a field (the fields
 * come in file order) or null, each VALUE that its field's bytes make
 * again is left out of the batch (see MapBatch's rules).
 * @param {(batch: MapBatch, transfer: ArrayBuffer[]) => void} onBatch
 * @param {{firstLines?: number, batchLines?: number}} [sizes]
 * @param {(offset: number, size: number) => Uint8Array | null} [source]
 */
export function makeMapReader(onBatch, {firstLines = 2048, batchLines = 65536} = {}, source) {
  /** @type {string[]} */
  const templates = [];
  /** @type {Uint8Array[]} */
  const templateBytes = [];
  /** @type {Map<number, number[]>} The templates by their hash. */
  const byHash = new Map();
  const decoder = new TextDecoder();
  let templateBase = 0;
  let scratch = new Uint8Array(256);
  /** @type {Uint8Array} A line cut by the end of a piece of output, kept until its end comes. */
  let carry = new Uint8Array(0);
  let lines = 0;
  let batch = newBatch(firstLines);
  let valueAt = 0;
  /** The line whose VALUE is not yet settled (a message may go on over the next lines), or -1. */
  let open = -1;
  let openStart = 0;
  let keptCount = 0;
  /** @type {Map<number, Uint8Array>} The names of each template's named values, by template and number. */
  const names = new Map();
  /** @type {[number, string, string][]} */
  let newNames = [];

  /** @param {number} capacity */
  function newBatch(capacity) {
    return {
      count: 0,
      capacity,
      most: {end: 0, size: 0, first: 0, second: 0},
      offsets: new Float64Array(capacity),
      sizes: new Float64Array(capacity),
      paths: new Float64Array(capacity),
      first: new Float64Array(capacity),
      second: new Float64Array(capacity),
      valueEnds: new Uint32Array(capacity),
      values: new Uint8Array(source ? capacity * 2 : capacity * 16),
      rules: new Uint8Array(source ? capacity : 0),
      kept: new Uint32Array(source ? capacity : 0),
    };
  }

  /** Settles the open line's VALUE: made again from its bytes, or kept. */
  function settle() {
    if (open < 0) return;
    const line = open;
    open = -1;
    if (!source) return;
    const template = batch.paths[line];
    const bytes = source(batch.offsets[line], batch.sizes[line]);
    const rule = bytes
      ? findRule(bytes, batch.values, openStart, valueAt, (number, start) => {
          // The names: the bytes after the number, kept once for each number of the template.
          if (number > 0xffffffff) return false;
          const key = template * 0x100000000 + number;
          const known = names.get(key);
          const end = valueAt;
          if (known) {
            if (known.length !== end - start) return false;
            for (let at = 0; at < known.length; ++at) if (known[at] !== batch.values[start + at]) return false;
            return true;
          }
          const text = batch.values.slice(start, end);
          names.set(key, text);
          newNames.push([template, String(number), decoder.decode(text)]);
          return true;
        })
      : VALUE_RULE.KEPT;
    batch.rules[line] = rule;
    if (rule !== VALUE_RULE.KEPT) {
      valueAt = openStart;
      return;
    }
    batch.kept[keptCount] = line;
    batch.valueEnds[keptCount++] = valueAt;
  }

  function flush() {
    settle();
    const {count, most} = batch;
    if (count === 0) return;
    const values = batch.values.slice(0, valueAt);
    /** @type {MapBatch} */
    const sent = {
      count,
      offsets: source
        ? steppedOffsets(batch.offsets, count, most.end)
        : most.end <= 0xffffffff
          ? Uint32Array.from(batch.offsets.subarray(0, count))
          : batch.offsets,
      sizes: narrowed(batch.sizes, count, most.size),
      paths: narrowed(batch.paths, count, templates.length - 1),
      first: source ? firstOfRuns(batch.first, count, most.first) : narrowed(batch.first, count, most.first),
      second: narrowed(batch.second, count, most.second),
      valueEnds: batch.valueEnds.slice(0, source ? keptCount : count),
      values,
      templateBase,
      templates: templates.slice(templateBase),
    };
    const arrays = [sent.offsets, sent.sizes, sent.paths, sent.first, sent.second, sent.valueEnds, values];
    if (source) {
      /** @type {number[]} */
      const jumps = [];
      for (let at = 1; at < count; ++at) {
        if (at % OFFSET_STEP !== 0 && batch.offsets[at] !== batch.offsets[at - 1] + batch.sizes[at - 1]) jumps.push(at);
      }
      sent.firstRuns = runStarts(batch.first, count);
      arrays.push(sent.firstRuns);
      sent.offsetStep = OFFSET_STEP;
      sent.jumps = Uint32Array.from(jumps);
      sent.jumpOffsets = Float64Array.from(jumps, (at) => batch.offsets[at]);
      arrays.push(sent.jumps, sent.jumpOffsets);
      sent.rules = batch.rules.slice(0, count);
      sent.kept = batch.kept.slice(0, keptCount);
      sent.names = newNames;
      arrays.push(sent.rules, sent.kept);
      newNames = [];
      keptCount = 0;
    }
    templateBase = templates.length;
    const transfer = arrays.map((array) => /** @type {ArrayBuffer} */ (array.buffer));
    onBatch(sent, transfer);
    // The numbers were copied into narrower arrays: their wide ones serve again.
    if (sent.offsets === batch.offsets || batch.capacity !== batchLines) batch = newBatch(batchLines);
    else batch.count = 0;
    batch.most = {end: 0, size: 0, first: 0, second: 0};
    valueAt = 0;
  }

  /**
   * @param {Uint8Array} bytes
   * @param {number} start
   * @param {number} end
   */
  function addValue(bytes, start, end) {
    const need = valueAt + end - start;
    if (need > batch.values.length) {
      const grown = new Uint8Array(Math.max(need, batch.values.length * 2));
      grown.set(batch.values.subarray(0, valueAt));
      batch.values = grown;
    }
    batch.values.set(bytes.subarray(start, end), valueAt);
    valueAt = need;
  }

  /**
   * The number of the template of the PATH in bytes[start, end), its
   * indices in found.
   * @param {Uint8Array} bytes
   * @param {number} start
   * @param {number} end
   * @param {{first: number, second: number}} found
   * @returns {number}
   */
  function templateOf(bytes, start, end, found) {
    if (scratch.length < end - start) scratch = new Uint8Array(2 * (end - start));
    let length = 0;
    let hash = 0x811c9dc5;
    let holes = 0;
    found.first = -1;
    found.second = -1;
    for (let at = start; at < end; ++at) {
      const byte = bytes[at];
      scratch[length++] = byte;
      hash = Math.imul(hash ^ byte, 0x01000193);
      if (byte !== OPEN || holes === TEMPLATE_HOLES) continue;
      // An index: digits, no leading zero, then ']'.
      let close = at + 1;
      let index = 0;
      while (close < end && close - at <= MOST_INDEX_DIGITS && bytes[close] >= ZERO && bytes[close] <= ZERO + 9) {
        index = index * 10 + bytes[close] - ZERO;
        ++close;
      }
      const digits = close - at - 1;
      if (close >= end || bytes[close] !== CLOSE || digits === 0 || (digits > 1 && bytes[at + 1] === ZERO)) continue;
      if (holes++ === 0) found.first = index;
      else found.second = index;
      scratch[length++] = CLOSE;
      hash = Math.imul(hash ^ CLOSE, 0x01000193);
      at = close;
    }
    const same = byHash.get(hash);
    if (same) {
      for (const number of same) {
        const known = templateBytes[number];
        if (known.length !== length) continue;
        let equal = true;
        for (let i = 0; i < length && equal; ++i) equal = known[i] === scratch[i];
        if (equal) return number;
      }
    }
    const number = templates.length;
    const kept = scratch.slice(0, length);
    templates.push(decoder.decode(kept));
    templateBytes.push(kept);
    if (same) same.push(number);
    else byHash.set(hash, [number]);
    return number;
  }

  const found = {first: -1, second: -1};

  /**
   * The line bytes[start, end), without its newline.
   * @param {Uint8Array} bytes
   * @param {number} start
   * @param {number} end
   */
  function addLine(bytes, start, end) {
    let at = start + 2;
    let offset = 0;
    if (end - start > 2 && bytes[start] === ZERO && bytes[start + 1] === 120) {
      for (let digit = hexDigit(bytes[at]); digit >= 0 && at < end; digit = hexDigit(bytes[++at])) {
        offset = offset * 16 + digit;
      }
    }
    let size = 0;
    const sizeStart = at + 1;
    if (at > start + 2 && at < end && bytes[at] === TAB) {
      for (at = sizeStart; at < end && bytes[at] >= ZERO && bytes[at] <= ZERO + 9; ++at) {
        size = size * 10 + bytes[at] - ZERO;
      }
    }
    if (at <= sizeStart || at >= end || bytes[at] !== TAB) {
      // Not a field: more of the last line's VALUE, or the `# NAME` line.
      if (lines === 0) return;
      const newline = new Uint8Array([NEWLINE]);
      addValue(newline, 0, 1);
      addValue(bytes, start, end);
      if (!source) batch.valueEnds[batch.count - 1] = valueAt;
      return;
    }
    settle();
    if (batch.count === batch.capacity) flush();
    const pathStart = at + 1;
    let pathEnd = pathStart;
    while (pathEnd < end && bytes[pathEnd] !== TAB) ++pathEnd;
    const line = batch.count++;
    const {most} = batch;
    batch.offsets[line] = offset;
    batch.sizes[line] = size;
    batch.paths[line] = templateOf(bytes, pathStart, pathEnd, found);
    batch.first[line] = found.first + 1;
    batch.second[line] = found.second + 1;
    most.end = Math.max(most.end, offset + size);
    most.size = Math.max(most.size, size);
    most.first = Math.max(most.first, found.first + 1);
    most.second = Math.max(most.second, found.second + 1);
    openStart = valueAt;
    if (pathEnd < end) addValue(bytes, pathEnd + 1, end);
    if (!source) batch.valueEnds[line] = valueAt;
    open = line;
    ++lines;
  }

  return {
    /**
     * The next piece of the map's text (read before add returns).
     * @param {Uint8Array} bytes
     */
    add(bytes) {
      let start = 0;
      if (carry.length > 0) {
        const newline = bytes.indexOf(NEWLINE);
        const head = bytes.subarray(0, newline < 0 ? bytes.length : newline);
        const joined = new Uint8Array(carry.length + head.length);
        joined.set(carry);
        joined.set(head, carry.length);
        if (newline < 0) {
          carry = joined;
          return;
        }
        carry = new Uint8Array(0);
        addLine(joined, 0, joined.length);
        start = newline + 1;
      }
      for (let newline = bytes.indexOf(NEWLINE, start); newline >= 0; newline = bytes.indexOf(NEWLINE, start)) {
        addLine(bytes, start, newline);
        start = newline + 1;
      }
      if (start < bytes.length) carry = bytes.slice(start);
    },
    /**
     * Reads what is left and sends the last batch.
     * @returns {{lines: number, templates: number}}
     */
    finish() {
      if (carry.length > 0) addLine(carry, 0, carry.length);
      carry = new Uint8Array(0);
      flush();
      return {lines, templates: templates.length};
    },
  };
}
