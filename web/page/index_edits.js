// What the index view's time line and its edits share: the breaks of one
// mask as typed arrays, in time order, and the edits the time line asks
// for. The time line draws a Runs and calls an EditRequests; the view
// (index_view.js) turns each request into a worker call, queued in the
// order made, snapped to record times there, and draws what comes back.

/**
 * The marked breaks of one mask, in time order: break i runs from first[i]
 * to last[i] seconds (its first and last records' times after record 1),
 * as the time line takes them (timeline_columns.js), and its line of `commercial --list` is edl's bytes from
 * lineStarts[i] to lineStarts[i + 1] ("FIRST<TAB>LAST<TAB>3\n").
 * @typedef {object} Runs
 * @property {number} count
 * @property {Float64Array} first
 * @property {Float64Array} last
 * @property {Uint8Array} edl
 * @property {Uint32Array} lineStarts count + 1 offsets into edl.
 */

/**
 * The edits and choices that the time line asks of the view, by the index
 * of a break in the Runs it last drew. Times are seconds after record 1; the
 * view snaps each to the nearest record.
 * @typedef {object} EditRequests
 * @property {(i: number, end: 'first' | 'last', seconds: number) => void} moveEdge
 *   Moves the start (first) or end (last) of break i to the record nearest to seconds.
 * @property {(i: number) => void} deleteBreak
 * @property {(from: number, to: number) => void} addBreak A break between two times, either way round.
 * @property {(i: number, from: number, to: number) => void} moveBreak Break i made to run between two times.
 * @property {(i: number) => void} choose Chooses break i, -1 for none.
 */

/** No breaks. */
export const NO_RUNS = Object.freeze({
  count: 0,
  first: new Float64Array(0),
  last: new Float64Array(0),
  edl: new Uint8Array(0),
  lineStarts: new Uint32Array(1),
});

const TAB = 9;

/**
 * Break i's first and last times as `commercial --list` prints them.
 * @param {Runs} runs
 * @param {number} i
 * @returns {{first: string, last: string}}
 */
export function runTexts(runs, i) {
  const line = runs.edl.subarray(runs.lineStarts[i], runs.lineStarts[i + 1]);
  const tab = line.indexOf(TAB);
  const second = line.indexOf(TAB, tab + 1);
  return {
    first: String.fromCharCode(...line.subarray(0, tab)),
    last: String.fromCharCode(...line.subarray(tab + 1, second)),
  };
}

/**
 * The listing's text of breaks from to to (not included).
 * @param {Runs} runs
 * @param {number} from
 * @param {number} to
 * @returns {string}
 */
export function listingText(runs, from, to) {
  return new TextDecoder().decode(runs.edl.subarray(runs.lineStarts[from], runs.lineStarts[to]));
}

/**
 * The first break that ends at or after seconds (count if none): with
 * breaks in time order, the one at or after a time.
 * @param {Runs} runs
 * @param {number} seconds
 * @returns {number}
 */
export function breakAtOrAfter(runs, seconds) {
  let low = 0;
  let high = runs.count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (runs.last[middle] < seconds) low = middle + 1;
    else high = middle;
  }
  return low;
}
