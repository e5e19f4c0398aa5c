// The time line's bands by pixel column: every break that falls in a column
// of the stretch in view marks that column, and neighbouring marked columns
// make one band, so that drawing costs one rectangle a band on the screen
// however many breaks there are. Pure, for node --test.

/**
 * @typedef {object} Runs Breaks as times in seconds after record 1.
 * @property {Float64Array} first Each break's first record's time.
 * @property {Float64Array} last Its last record's.
 */

/**
 * The bands of the runs on columns pixel columns showing [start, start +
 * span): pairs of columns [from, to), to exclusive, left to right. A run
 * covers the columns from its first time's to its last's (at least one);
 * runs may come in any order and overlap.
 * @param {Runs} runs
 * @param {number} start
 * @param {number} span
 * @param {number} columns
 * @returns {Int32Array} from0, to0, from1, to1, ...
 */
export function bandColumns(runs, start, span, columns) {
  const {first, last} = runs;
  const count = Math.min(first.length, last.length);
  // +1 where a run's columns begin, -1 after they end.
  const edges = new Int32Array(columns + 1);
  const perColumn = columns / span;
  const end = start + span;
  for (let i = 0; i < count; ++i) {
    const a = first[i];
    const b = last[i];
    if (b < start || a >= end) continue;
    const from = a <= start ? 0 : Math.floor((a - start) * perColumn);
    const to = b >= end ? columns : Math.min(Math.floor((b - start) * perColumn) + 1, columns);
    edges[from] += 1;
    edges[Math.max(to, from + 1)] -= 1;
  }
  const bands = [];
  let depth = 0;
  let from = -1;
  for (let c = 0; c < columns; ++c) {
    const before = depth;
    depth += edges[c];
    if (before === 0 && depth > 0) from = c;
    else if (before > 0 && depth === 0) bands.push(from, c);
  }
  if (depth > 0) bands.push(from, columns);
  return Int32Array.from(bands);
}

/**
 * Whether the runs come in time order without overlapping (one may start
 * at the time the one before ends, where records share a time), as they
 * do in an index whose times rise: then the searches below hold.
 * @param {Runs} runs
 * @returns {boolean}
 */
export function runsInOrder(runs) {
  for (let i = 1; i < runs.first.length; ++i) if (runs.first[i] < runs.last[i - 1]) return false;
  return true;
}

/**
 * In runs in order: the first run whose last time is at or after seconds
 * (the number of runs if none).
 * @param {Runs} runs
 * @param {number} seconds
 * @returns {number}
 */
export function firstEndingAtOrAfter(runs, seconds) {
  let low = 0;
  let high = runs.last.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (runs.last[middle] < seconds) low = middle + 1;
    else high = middle;
  }
  return low;
}
