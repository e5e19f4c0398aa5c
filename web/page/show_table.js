// The page's table of shows as the worker sends it (column_chunker.js):
// typed columns of numbers and of numbers into one table of strings, kept as
// UTF-8 bytes, in the chunks they came in. A cell's text is decoded only when its row is drawn; sorting
// and the search work on the columns, the strings' ranks and one lower-case
// text of all the strings, so that no show is ever an object of its own.
import {STRING_END} from './protocol.js';

/** @typedef {import('./protocol.js').ShowChunk} ShowChunk */
/**
 * @typedef {object} ShowTable
 * @property {number} count How many shows the table holds.
 * @property {(chunk: ShowChunk) => void} add
 * @property {(show: number, key: number) => string | number | null} cell The show's column key
 *   (1 to 7: Start, Channel, Title, Episode, Minutes, Flags, Rating): a string, a number, or
 *   null where the show has none.
 * @property {(order: Uint32Array, key: number, descending: boolean) => void} sort
 *   Sorts order (shows) by the column key as its cells compare, null first, ties in file order.
 * @property {(needle: string) => Uint32Array} matching The shows, in file order, whose channel,
 *   title, episode, flags or rating holds needle (lower case, no line break) in lower case.
 */

/** The text columns by the key that shows_section.js gives each column. */
const TEXT_KEYS = Object.freeze({2: 'channel', 3: 'title', 4: 'episode', 6: 'flags', 7: 'rating'});
const DECODER = new TextDecoder();
/** Shows up to this many sort by one number of rank and show each, exact below 2^53. */
const PACKED_SHOWS = 2 ** 21;
/** The ranks of a numeric column of whole numbers stay below this, so that a packed number stays exact. */
const WHOLE_TOP = 2 ** 32 - 1;

/**
 * Where two strings of UTF-8 bytes first differ, the bytes a and b: their
 * order as the strings' UTF-16 code units compare, as JavaScript compares
 * strings. That is the bytes' order but between a character from U+E000 to
 * U+FFFF (lead byte 0xEE or 0xEF) and one above U+FFFF (lead byte 0xF0 up),
 * whose surrogates come first.
 * @param {number} a
 * @param {number} b
 */
export function utf16ByteOrder(a, b) {
  if (a >= 0xee && b >= 0xee && a >= 0xf0 !== b >= 0xf0) return a >= 0xf0 ? -1 : 1;
  return a - b;
}

/** @returns {ShowTable} */
export function makeShowTable() {
  /** @type {Record<number, string>} */
  const textKeys = TEXT_KEYS;
  let store = new Uint8Array(1 << 16);
  let stored = 0;
  /** Where each string starts in store, and after the last the end of all. */
  let starts = new Uint32Array(1025);
  let strings = 0;
  /** @type {ShowChunk[]} The chunks as they came, kept whole rather than copied into longer columns. */
  const chunks = [];
  /** Where each chunk's first show is in the table. */
  let firsts = new Uint32Array(64);
  let count = 0;
  /** @type {Uint32Array | null} Each string's place in the strings' order. */
  let ranks = null;
  /** @type {{text: string, starts: Uint32Array} | null} The strings in lower case, each ended by a line feed. */
  let lower = null;

  /**
   * The chunk that holds show.
   * @param {number} show
   */
  function chunkOf(show) {
    let low = 0;
    let high = chunks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >>> 1;
      if (firsts[middle] <= show) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  /**
   * Calls each(column, first) for the named column of each chunk, first the
   * table's place of the chunk's first show.
   * @param {string} name
   * @param {(column: any, first: number) => void} each
   */
  function forChunks(name, each) {
    for (let i = 0; i < chunks.length; ++i) each(/** @type {any} */ (chunks[i])[name], firsts[i]);
  }

  /** @param {ShowChunk} chunk */
  function addStrings(chunk) {
    if (stored + chunk.text.length > store.length) {
      const more = new Uint8Array(Math.max(store.length * 2, stored + chunk.text.length));
      more.set(store.subarray(0, stored));
      store = more;
    }
    store.set(chunk.text, stored);
    if (strings + chunk.lengths.length + 1 > starts.length) {
      const more = new Uint32Array(Math.max(starts.length * 2, strings + chunk.lengths.length + 1));
      more.set(starts.subarray(0, strings + 1));
      starts = more;
    }
    for (const length of chunk.lengths) {
      starts[strings] = stored;
      stored += length + 1;
      starts[++strings] = stored;
    }
    if (chunk.lengths.length > 0) {
      ranks = null;
      lower = null;
    }
  }

  /** @param {number} number */
  function stringText(number) {
    return DECODER.decode(store.subarray(starts[number], starts[number + 1] - 1));
  }

  /**
   * @param {number} a
   * @param {number} b
   */
  function compareStrings(a, b) {
    let i = starts[a];
    let j = starts[b];
    const iEnd = starts[a + 1] - 1;
    const jEnd = starts[b + 1] - 1;
    for (; i < iEnd && j < jEnd; ++i, ++j) {
      if (store[i] !== store[j]) return utf16ByteOrder(store[i], store[j]);
    }
    return iEnd - i - (jEnd - j);
  }

  function stringRanks() {
    if (!ranks) {
      const sorted = new Uint32Array(strings);
      for (let i = 0; i < strings; ++i) sorted[i] = i;
      sorted.sort(compareStrings);
      ranks = new Uint32Array(strings);
      for (let i = 0; i < strings; ++i) ranks[sorted[i]] = i;
    }
    return ranks;
  }

  // The lower-case text: all the strings at once where lower case keeps
  // each in its place (as it nearly always does), else one by one.
  function lowerText() {
    if (lower) return lower;
    const whole = DECODER.decode(store.subarray(0, stored));
    const text = whole.toLowerCase();
    const places = new Uint32Array(strings + 1);
    let units = 0;
    for (let number = 0; number < strings; ++number) {
      places[number] = units;
      const end = starts[number + 1] - 1;
      for (let i = starts[number]; i < end; ++i) {
        const byte = store[i];
        if (byte < 0x80 || byte >= 0xc0) units += byte >= 0xf0 ? 2 : 1;
      }
      ++units;
    }
    places[strings] = units;
    let kept = text.length === units;
    for (let number = 0; kept && number < strings; ++number) {
      kept = text.charCodeAt(places[number + 1] - 1) === STRING_END;
    }
    if (kept) {
      lower = {text, starts: places};
      return lower;
    }
    const parts = [];
    units = 0;
    for (let number = 0; number < strings; ++number) {
      places[number] = units;
      const part = stringText(number).toLowerCase();
      parts.push(part, '\n');
      units += part.length + 1;
    }
    places[strings] = units;
    lower = {text: parts.join(''), starts: places};
    return lower;
  }

  /**
   * Which strings hold needle in lower case: 1 for those that do.
   * @param {string} needle
   */
  function stringsHolding(needle) {
    const {text, starts: places} = lowerText();
    const holds = new Uint8Array(strings);
    let from = 0;
    for (;;) {
      const at = text.indexOf(needle, from);
      if (at < 0) break;
      let low = 0;
      let high = strings - 1;
      while (low < high) {
        const middle = (low + high + 1) >>> 1;
        if (places[middle] <= at) low = middle;
        else high = middle - 1;
      }
      holds[low] = 1;
      from = places[low + 1];
    }
    return holds;
  }

  return {
    get count() {
      return count;
    },
    add(chunk) {
      addStrings(chunk);
      if (chunk.count === 0) return;
      if (chunks.length === firsts.length) {
        const more = new Uint32Array(firsts.length * 2);
        more.set(firsts);
        firsts = more;
      }
      firsts[chunks.length] = count;
      chunks.push(chunk);
      count += chunk.count;
    },
    cell(show, key) {
      const at = chunkOf(show);
      const chunk = /** @type {any} */ (chunks[at]);
      const name = textKeys[key];
      if (name) return stringText(chunk[name][show - firsts[at]]);
      const value = chunk[key === 1 ? 'start' : 'minutes'][show - firsts[at]];
      return Number.isNaN(value) ? null : value;
    },
    sort(order, key, descending) {
      const ranks = new Float64Array(count);
      const name = textKeys[key];
      let top = 0;
      if (name) {
        const rank = stringRanks();
        top = strings;
        forChunks(name, (column, first) => {
          for (let i = 0; i < column.length; ++i) ranks[first + i] = rank[column[i]];
        });
      } else {
        // A value's rank is itself plus one where every value is a whole
        // number below 2^32 - 1 (an epoch's seconds, minutes), the missing
        // (NaN) 0; else its place among the values, the missing first.
        const values = new Float64Array(count);
        let whole = true;
        forChunks(key === 1 ? 'start' : 'minutes', (column, first) => {
          for (let i = 0; i < column.length; ++i) {
            const value = column[i];
            values[first + i] = Number.isNaN(value) ? Number.NEGATIVE_INFINITY : value;
            ranks[first + i] = Number.isNaN(value) ? 0 : value + 1;
            if (whole && !Number.isNaN(value)) whole = Number.isInteger(value) && value >= 0 && value < WHOLE_TOP - 1;
          }
        });
        top = WHOLE_TOP;
        if (!whole) {
          const sorted = values.slice().sort();
          top = count;
          for (let show = 0; show < count; ++show) {
            let low = 0;
            let high = count - 1;
            while (low < high) {
              const middle = (low + high) >>> 1;
              if (sorted[middle] < values[show]) low = middle + 1;
              else high = middle;
            }
            ranks[show] = low;
          }
        }
      }
      if (descending) for (let show = 0; show < count; ++show) ranks[show] = top - ranks[show];
      if (count <= PACKED_SHOWS) {
        // Each show's rank and number in one exact number, sorted natively.
        const packed = new Float64Array(order.length);
        for (let i = 0; i < order.length; ++i) packed[i] = ranks[order[i]] * PACKED_SHOWS + order[i];
        packed.sort();
        for (let i = 0; i < order.length; ++i) order[i] = packed[i] % PACKED_SHOWS;
      } else {
        order.sort((a, b) => ranks[a] - ranks[b] || a - b);
      }
    },
    matching(needle) {
      const holds = stringsHolding(needle);
      const found = new Uint32Array(count);
      let size = 0;
      for (let at = 0; at < chunks.length; ++at) {
        const {channel, title, episode, flags, rating} = chunks[at];
        for (let i = 0; i < channel.length; ++i) {
          if (holds[channel[i]] || holds[title[i]] || holds[episode[i]] || holds[flags[i]] || holds[rating[i]]) {
            found[size++] = firsts[at] + i;
          }
        }
      }
      return found.slice(0, size);
    },
  };
}
