// The shows' table in columns, filled a show at a time from its JSON text's
// bytes (show_fields.js) and sent to the page in chunks: starts (seconds
// since 1970) and minutes as numbers, NaN where a show has none; channel,
// title, episode, flags and rating as numbers into one table of strings,
// each string sent once, as UTF-8 bytes. The rating is a movie's MPAA
// rating or the program's TV rating flag, which the flags then leave out.
// No show ever becomes an object or a string of its own.
import {STRING_END} from './protocol.js';
import {makeShowFields, readShowFields} from './show_fields.js';

/** The columns that hold numbers into the chunk's strings. */
export const TEXT_COLUMNS = Object.freeze(['channel', 'title', 'episode', 'flags', 'rating']);

/** @typedef {import('./protocol.js').ShowChunk} ShowChunk */
/** @typedef {import('./show_fields.js').TextSpan} TextSpan */
/**
 * @typedef {object} ColumnChunker
 * @property {() => number} used How many shows are in the chunk being filled.
 * @property {() => boolean} full Whether the chunk being filled is full.
 * @property {(show: Uint8Array) => void} add A show's JSON text as --json writes it.
 * @property {(nextSize: number) => {chunk: ShowChunk, transfer: ArrayBuffer[]}} take
 *   The chunk of shows added since the last one and its arrays to transfer;
 *   the next chunk holds nextSize shows.
 */

const ENCODER = new TextEncoder();
const DECODER = new TextDecoder();
const COMMA_SPACE = ENCODER.encode(', ');
const TV = ENCODER.encode('TV-');

/**
 * The strings' table: each string's UTF-8 bytes once, numbered in the order
 * first seen, found again by a hash of its bytes.
 */
function makeStringTable() {
  let store = new Uint8Array(1 << 16);
  let used = 0;
  /** Where each string starts in store; its bytes end one before the next's start. */
  let starts = new Uint32Array(1024);
  let hashes = new Uint32Array(1024);
  let count = 0;
  /** Each slot a string's number plus one, 0 for none. */
  let slots = new Int32Array(2048);

  /**
   * @param {Uint8Array} bytes
   * @param {number} from
   * @param {number} to
   */
  function hashOf(bytes, from, to) {
    let hash = 0x811c9dc5;
    for (let i = from; i < to; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193);
    return hash >>> 0;
  }

  /** @param {number} hash */
  function place(hash) {
    const mask = slots.length - 1;
    let slot = hash & mask;
    while (slots[slot] !== 0) slot = (slot + 1) & mask;
    return slot;
  }

  function rehash() {
    slots = new Int32Array(slots.length * 2);
    for (let number = 0; number < count; ++number) slots[place(hashes[number])] = number + 1;
  }

  return {
    count: () => count,
    used: () => used,
    store: () => store,
    starts: () => starts,
    /**
     * The number of the string of the bytes from to to, added if new.
     * @param {Uint8Array} bytes
     * @param {number} from
     * @param {number} to
     */
    number(bytes, from, to) {
      const hash = hashOf(bytes, from, to);
      const mask = slots.length - 1;
      const size = to - from;
      for (let slot = hash & mask; slots[slot] !== 0; slot = (slot + 1) & mask) {
        const number = slots[slot] - 1;
        if (hashes[number] !== hash) continue;
        const start = starts[number];
        const length = (number + 1 < count ? starts[number + 1] : used) - 1 - start;
        if (length !== size) continue;
        let same = true;
        for (let i = 0; i < size && same; ++i) same = store[start + i] === bytes[from + i];
        if (same) return number;
      }
      if (used + size + 1 > store.length) {
        const grown = new Uint8Array(Math.max(store.length * 2, used + size + 1));
        grown.set(store.subarray(0, used));
        store = grown;
      }
      store.set(bytes.subarray(from, to), used);
      if (count === starts.length) {
        const grownStarts = new Uint32Array(count * 2);
        grownStarts.set(starts);
        starts = grownStarts;
        const grownHashes = new Uint32Array(count * 2);
        grownHashes.set(hashes);
        hashes = grownHashes;
      }
      starts[count] = used;
      hashes[count] = hash;
      used += size;
      store[used++] = STRING_END;
      const number = count++;
      slots[place(hash)] = number + 1;
      if (count * 2 > slots.length) rehash();
      return number;
    },
  };
}

/** @returns {ColumnChunker} */
export function makeColumnChunker() {
  const table = makeStringTable();
  const fields = makeShowFields();
  let sentStrings = 0;
  let capacity = 0;
  let used = 0;
  /** @type {Record<string, Float64Array | Int32Array>} */
  let columns = {};
  let scratch = new Uint8Array(256);
  let scratchUsed = 0;

  /** @param {number} size */
  function start(size) {
    capacity = size;
    used = 0;
    columns = {start: new Float64Array(size), minutes: new Float64Array(size)};
    for (const name of TEXT_COLUMNS) columns[name] = new Int32Array(size);
  }

  /**
   * The text's bytes, unescaped: in place unless it has escapes.
   * @param {Uint8Array} bytes
   * @param {TextSpan} span
   * @returns {Uint8Array}
   */
  function textBytes(bytes, span) {
    if (span.from < 0) return bytes.subarray(0, 0);
    if (!span.escaped) return bytes.subarray(span.from, span.to);
    return ENCODER.encode(JSON.parse(DECODER.decode(bytes.subarray(span.from - 1, span.to + 1))));
  }

  /**
   * The number of a text of the show's, '' for none.
   * @param {Uint8Array} bytes
   * @param {TextSpan} span
   * @param {boolean} has
   */
  function textNumber(bytes, span, has) {
    if (!has) return table.number(bytes, 0, 0);
    const text = textBytes(bytes, span);
    return table.number(text, 0, text.length);
  }

  /** @param {Uint8Array} part */
  function scratchAdd(part) {
    if (scratchUsed + part.length > scratch.length) {
      const grown = new Uint8Array(Math.max(scratch.length * 2, scratchUsed + part.length));
      grown.set(scratch.subarray(0, scratchUsed));
      scratch = grown;
    }
    scratch.set(part, scratchUsed);
    scratchUsed += part.length;
  }

  /** @param {Uint8Array} text */
  function isTvRating(text) {
    return text.length >= TV.length && text[0] === TV[0] && text[1] === TV[1] && text[2] === TV[2];
  }

  let joined = 0;

  /**
   * Adds the texts of spans to the text being joined by ', ': those whose
   * being TV ratings is tv, or all of them for tv null.
   * @param {Uint8Array} bytes
   * @param {TextSpan[]} spans
   * @param {number} count
   * @param {boolean | null} tv
   */
  function joinTexts(bytes, spans, count, tv) {
    for (let i = 0; i < count; ++i) {
      const text = textBytes(bytes, spans[i]);
      if (tv !== null && isTvRating(text) !== tv) continue;
      if (joined++ > 0) scratchAdd(COMMA_SPACE);
      scratchAdd(text);
    }
  }

  /** The number of the text joined so far, which starts anew. */
  function joinedNumber() {
    const number = table.number(scratch, 0, scratchUsed);
    scratchUsed = 0;
    joined = 0;
    return number;
  }

  return {
    used: () => used,
    full: () => used === capacity,
    add(show) {
      readShowFields(show, fields);
      const program = fields.program;
      if (used === capacity) start(Math.max(capacity, 200));
      columns.start[used] = program ? fields.epoch : Number.NaN;
      columns.minutes[used] = program ? fields.minutes : Number.NaN;
      columns.channel[used] = textNumber(show, fields.channelName, fields.channel);
      columns.title[used] = textNumber(show, fields.title, program);
      columns.episode[used] = textNumber(show, fields.episode, program);
      const flagCount = program && fields.flags ? fields.flagCount : 0;
      joinTexts(show, fields.flagNames, flagCount, false);
      columns.flags[used] = joinedNumber();
      if (program && fields.movie) joinTexts(show, fields.mpaaNames, fields.mpaaCount, null);
      joinTexts(show, fields.flagNames, flagCount, true);
      columns.rating[used] = joinedNumber();
      ++used;
    },
    take(nextSize) {
      const count = table.count();
      const from = sentStrings < count ? table.starts()[sentStrings] : table.used();
      const lengths = new Uint32Array(count - sentStrings);
      const starts = table.starts();
      for (let number = sentStrings; number < count; ++number) {
        const end = number + 1 < count ? starts[number + 1] : table.used();
        lengths[number - sentStrings] = end - 1 - starts[number];
      }
      const text = table.store().slice(from, table.used());
      sentStrings = count;
      /** @type {any} */
      const chunk = {count: used, text, lengths};
      /** @type {ArrayBuffer[]} */
      const transfer = [text.buffer, lengths.buffer];
      for (const name in columns) {
        chunk[name] = columns[name].subarray(0, used);
        transfer.push(/** @type {ArrayBuffer} */ (columns[name].buffer));
      }
      start(nextSize);
      return {chunk, transfer};
    },
  };
}
