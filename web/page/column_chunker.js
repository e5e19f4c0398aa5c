// The shows' table in columns, filled a show at a time and sent to the
// page in chunks: starts (seconds since 1970) and minutes as numbers, NaN
// where a show has none; channel, title, episode, flags and rating as
// numbers into one table of strings, each string sent once. The rating is
// a movie's MPAA rating or the program's TV rating flag, which the flags
// then leave out.

/** The columns that hold numbers into the chunk's strings. */
export const TEXT_COLUMNS = Object.freeze(['channel', 'title', 'episode', 'flags', 'rating']);

/** @typedef {import('./protocol.js').ShowChunk} ShowChunk */
/**
 * @typedef {object} ColumnChunker
 * @property {() => number} used How many shows are in the chunk being filled.
 * @property {() => boolean} full Whether the chunk being filled is full.
 * @property {(show: any) => void} add A show as --json writes it, parsed.
 * @property {(nextSize: number) => {chunk: ShowChunk, transfer: ArrayBuffer[]}} take
 *   The chunk of shows added since the last one and its arrays to transfer;
 *   the next chunk holds nextSize shows.
 */

/** @returns {ColumnChunker} */
export function makeColumnChunker() {
  /** @type {Map<string, number>} */
  const numbers = new Map();
  /** @type {string[]} */
  let strings = [];
  let capacity = 0;
  let used = 0;
  /** @type {Record<string, Float64Array | Int32Array>} */
  let columns = {};

  /** @param {string} text */
  function stringNumber(text) {
    let number = numbers.get(text);
    if (number === undefined) {
      number = numbers.size;
      numbers.set(text, number);
      strings.push(text);
    }
    return number;
  }

  /** @param {number} size */
  function start(size) {
    capacity = size;
    used = 0;
    columns = {start: new Float64Array(size), minutes: new Float64Array(size)};
    for (const name of TEXT_COLUMNS) columns[name] = new Int32Array(size);
  }

  return {
    used: () => used,
    full: () => used === capacity,
    add(show) {
      const program = show.program?.fixed_program_record;
      const channel = show.channel?.headend_channel;
      /** @type {string[]} */
      const names = program?.flags ? program.flags.names : [];
      const tv = names.filter((name) => name.startsWith('TV-'));
      const movie = program?.movie;
      const ratings = movie ? movie.mpaa_rating.names.concat(tv) : tv;
      const epoch = program ? program.event_time.epoch : null;
      const minutes = program ? program.minutes : null;
      if (used === capacity) start(Math.max(capacity, 200));
      columns.start[used] = epoch === null ? Number.NaN : epoch;
      columns.minutes[used] = minutes === null ? Number.NaN : minutes;
      columns.channel[used] = stringNumber(channel ? channel.name : '');
      columns.title[used] = stringNumber(program ? program.title : '');
      columns.episode[used] = stringNumber(program ? program.episode : '');
      columns.flags[used] = stringNumber(names.filter((name) => !name.startsWith('TV-')).join(', '));
      columns.rating[used] = stringNumber(ratings.join(', '));
      ++used;
    },
    take(nextSize) {
      /** @type {any} */
      const chunk = {count: used, strings};
      /** @type {ArrayBuffer[]} */
      const transfer = [];
      for (const name in columns) {
        chunk[name] = columns[name].subarray(0, used);
        transfer.push(/** @type {ArrayBuffer} */ (columns[name].buffer));
      }
      strings = [];
      start(nextSize);
      return {chunk, transfer};
    },
  };
}
