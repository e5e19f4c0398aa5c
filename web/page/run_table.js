// The worker's side of the index view's breaks: the EDL lines of
// `commercial --list` read into a Runs, and the page's break list after
// one edit made as the EDL bytes that --replace --edl then marks.

/** @typedef {import('./index_edits.js').Runs} Runs */

const TAB = 9;
const NEWLINE = 10;
const DOT = 46;
const MINUS = 45;

/**
 * A time as --list prints it ("500.46663847") in seconds, near enough to
 * draw: the exact text stays in the listing.
 * @param {Uint8Array} bytes
 * @param {number} from
 * @param {number} to
 */
function secondsIn(bytes, from, to) {
  let at = from;
  const negative = bytes[at] === MINUS;
  if (negative) ++at;
  let whole = 0;
  while (at < to && bytes[at] !== DOT) whole = whole * 10 + (bytes[at++] - 48);
  let fraction = 0;
  let scale = 1;
  for (++at; at < to; ++at) {
    fraction = fraction * 10 + (bytes[at] - 48);
    scale *= 10;
  }
  const seconds = whole + fraction / scale;
  return negative ? -seconds : seconds;
}

/**
 * The breaks of an EDL listing, "FIRST<TAB>LAST<TAB>3\n" a line, as --list
 * writes them. edl is kept, not copied.
 * @param {Uint8Array} edl
 * @returns {Runs}
 */
export function runsOfListing(edl) {
  let count = 0;
  for (let at = edl.indexOf(NEWLINE); at >= 0; at = edl.indexOf(NEWLINE, at + 1)) ++count;
  const first = new Float64Array(count);
  const last = new Float64Array(count);
  const lineStarts = new Uint32Array(count + 1);
  let start = 0;
  for (let i = 0; i < count; ++i) {
    const end = edl.indexOf(NEWLINE, start);
    const tab = edl.indexOf(TAB, start);
    const second = edl.indexOf(TAB, tab + 1);
    first[i] = secondsIn(edl, start, tab);
    last[i] = secondsIn(edl, tab + 1, second);
    lineStarts[i] = start;
    start = end + 1;
  }
  lineStarts[count] = start;
  return {count, first, last, edl, lineStarts};
}

/**
 * The break whose line gives these two times, or -1 when there is none
 * (an edit before this one changed it).
 * @param {Runs} runs
 * @param {{first: string, last: string, firstSeconds: number}} run
 * @returns {number}
 */
export function findBreak(runs, run) {
  const line = new TextEncoder().encode(`${run.first}\t${run.last}\t`);
  let low = 0;
  let high = runs.count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (runs.first[middle] < run.firstSeconds) low = middle + 1;
    else high = middle;
  }
  for (let i = Math.max(low - 1, 0); i < runs.count && runs.first[i] <= run.firstSeconds + 1; ++i) {
    const start = runs.lineStarts[i];
    if (runs.lineStarts[i + 1] - start < line.length) continue;
    if (line.every((byte, k) => runs.edl[start + k] === byte)) return i;
  }
  return -1;
}

/**
 * The page's break list with break `without` (or none, -1) left out and
 * the line `added` (or none, null) put in before the first break that
 * starts after it, as EDL bytes.
 * @param {Runs} runs
 * @param {number} without
 * @param {{line: string, firstSeconds: number} | null} added
 * @returns {Uint8Array}
 */
export function editedList(runs, without, added) {
  const line = added ? new TextEncoder().encode(added.line) : new Uint8Array(0);
  let at = runs.count;
  if (added) {
    let low = 0;
    let high = runs.count;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (runs.first[middle] <= added.firstSeconds) low = middle + 1;
      else high = middle;
    }
    at = low;
  }
  const gone = without >= 0 ? runs.lineStarts[without + 1] - runs.lineStarts[without] : 0;
  const list = new Uint8Array(runs.edl.length - gone + line.length);
  /** The lines from one break to another, not included, the one left out skipped. */
  let written = 0;
  const copy = (/** @type {number} */ from, /** @type {number} */ to) => {
    if (without >= from && without < to) {
      copy(from, without);
      copy(without + 1, to);
      return;
    }
    const part = runs.edl.subarray(runs.lineStarts[from], runs.lineStarts[to]);
    list.set(part, written);
    written += part.length;
  };
  copy(0, at);
  list.set(line, written);
  written += line.length;
  copy(at, runs.count);
  return list;
}
