// The time line's bands by pixel column.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {bandColumns, firstEndingAtOrAfter, runsInOrder} from './timeline_columns.js';

/** @param {[number, number][]} pairs */
const runsOf = (pairs) => ({
  first: Float64Array.from(pairs.map((p) => p[0])),
  last: Float64Array.from(pairs.map((p) => p[1])),
});

test('breaks that share a column make one band, and a band holds every column a break touches', () => {
  // 10 columns over [0, 100): a column is 10 seconds.
  const cases = [
    {what: 'none', runs: [], bands: []},
    {what: 'one inside a column', runs: [[12, 13]], bands: [1, 2]},
    {what: 'a single record', runs: [[45, 45]], bands: [4, 5]},
    {what: 'one over three columns', runs: [[15, 38]], bands: [1, 4]},
    {
      what: 'two in one column',
      runs: [
        [21, 22],
        [25, 27],
      ],
      bands: [2, 3],
    },
    {
      what: 'a column apart',
      runs: [
        [1, 2],
        [21, 22],
      ],
      bands: [0, 1, 2, 3],
    },
    {
      what: 'next columns join',
      runs: [
        [1, 2],
        [11, 12],
      ],
      bands: [0, 2],
    },
    {
      what: 'out of order and overlapping',
      runs: [
        [60, 80],
        [5, 9],
        [70, 75],
      ],
      bands: [0, 1, 6, 9],
    },
    {
      what: 'beyond the view on both sides',
      runs: [
        [-50, 5],
        [95, 500],
      ],
      bands: [0, 1, 9, 10],
    },
    {
      what: 'wholly outside',
      runs: [
        [-9, -1],
        [100, 120],
      ],
      bands: [],
    },
    {what: 'the whole view', runs: [[-1, 101]], bands: [0, 10]},
  ];
  for (const c of cases) {
    assert.deepEqual([...bandColumns(runsOf(/** @type {[number, number][]} */ (c.runs)), 0, 100, 10)], c.bands, c.what);
  }
  // A stretch that starts later: [50, 70) on 4 columns of 5 seconds.
  assert.deepEqual(
    [
      ...bandColumns(
        runsOf([
          [52, 53],
          [61, 66],
        ]),
        50,
        20,
        4,
      ),
    ],
    [0, 1, 2, 4],
  );
});

test('half a million breaks merge into the few bands a screen shows', () => {
  const count = 500000;
  const first = new Float64Array(count);
  const last = new Float64Array(count);
  // Breaks of 0.2 s every 0.3 s, but a gap of 1000 s in the middle.
  for (let i = 0; i < count; ++i) {
    first[i] = i * 0.3 + (i >= count / 2 ? 1000 : 0);
    last[i] = first[i] + 0.2;
  }
  const runs = {first, last};
  const length = last[count - 1];
  const bands = bandColumns(runs, 0, length, 1280);
  assert.equal(bands.length, 4, 'the gap splits them in two bands');
  assert.equal(bands[0], 0);
  assert.equal(bands[3], 1280);
  assert.ok(bands[2] - bands[1] >= Math.floor((1000 / length) * 1280) - 1, `a gap of ${bands[2] - bands[1]} columns`);
  assert.equal(runsInOrder(runs), true);
  assert.equal(firstEndingAtOrAfter(runs, 0.25), 1);
  assert.equal(firstEndingAtOrAfter(runs, 0), 0);
  assert.equal(firstEndingAtOrAfter(runs, length + 1), count);
  const order = [
    {
      runs: [
        [0, 5],
        [5, 6],
      ],
      inOrder: true,
      what: 'breaks that meet at a time two records share',
    },
    {
      runs: [
        [0, 5],
        [4, 6],
      ],
      inOrder: false,
      what: 'overlapping breaks',
    },
    {
      runs: [
        [3, 5],
        [0, 1],
      ],
      inOrder: false,
      what: 'breaks out of time order',
    },
  ];
  for (const c of order) {
    assert.equal(runsInOrder(runsOf(/** @type {[number, number][]} */ (c.runs))), c.inOrder, c.what);
  }
});
