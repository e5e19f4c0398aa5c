// The worker's break list: an EDL listing read into typed arrays, a break
// found by its times, and the list after an edit.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {listingText, runTexts} from './index_edits.js';
import {editedList, findBreak, runsOfListing} from './run_table.js';

// A listing's lines of breaks, each [first, last]; the action, which the
// list reads past, is the program's word for a break.
const ACTION = 'ACTION';
const lines = (/** @type {string[][]} */ ...breaks) =>
  breaks.map(([first, last]) => `${first}\t${last}\t${ACTION}\n`).join('');
const listed = (/** @type {string[][]} */ ...breaks) => runsOfListing(new TextEncoder().encode(lines(...breaks)));
const runs = listed(['1.5', '10'], ['20.25', '30.000000001'], ['-2', '40']);

test('a listing is read into times, lines and texts', () => {
  assert.equal(runs.count, 3);
  assert.deepEqual([...runs.first], [1.5, 20.25, -2]);
  assert.deepEqual([...runs.last], [10, 30.000000001, 40]);
  assert.deepEqual([...runs.lineStarts], [0, 14, 40, 53]);
  assert.deepEqual(runTexts(runs, 1), {first: '20.25', last: '30.000000001'});
  assert.equal(listingText(runs, 1, 3), lines(['20.25', '30.000000001'], ['-2', '40']));
  assert.equal(runsOfListing(new Uint8Array(0)).count, 0);
});

test('a break is found by its texts, or not at all once changed', () => {
  const sorted = listed(['1.5', '10'], ['20.25', '30'], ['20.25', '31']);
  assert.equal(findBreak(sorted, {first: '20.25', last: '31', firstSeconds: 20.25}), 2);
  assert.equal(findBreak(sorted, {first: '1.5', last: '10', firstSeconds: 1.5}), 0);
  assert.equal(findBreak(sorted, {first: '1.5', last: '11', firstSeconds: 1.5}), -1);
});

test('the list after an edit: a break left out, one put in in time order', () => {
  const sorted = listed(['1', '2'], ['5', '6'], ['9', '10']);
  const text = (/** @type {Uint8Array} */ bytes) => new TextDecoder().decode(bytes);
  const cases = [
    {
      without: -1,
      added: {line: lines(['7', '8']), firstSeconds: 7},
      list: lines(['1', '2'], ['5', '6'], ['7', '8'], ['9', '10']),
    },
    {
      without: -1,
      added: {line: lines(['0', '1']), firstSeconds: 0},
      list: lines(['0', '1'], ['1', '2'], ['5', '6'], ['9', '10']),
    },
    {
      without: -1,
      added: {line: lines(['9', '12']), firstSeconds: 9},
      list: lines(['1', '2'], ['5', '6'], ['9', '10'], ['9', '12']),
    },
    {without: 1, added: null, list: lines(['1', '2'], ['9', '10'])},
    {without: 0, added: {line: lines(['4', '6']), firstSeconds: 4}, list: lines(['4', '6'], ['5', '6'], ['9', '10'])},
    {without: 2, added: {line: lines(['0', '10']), firstSeconds: 0}, list: lines(['0', '10'], ['1', '2'], ['5', '6'])},
  ];
  for (const c of cases) assert.equal(text(editedList(sorted, c.without, c.added)), c.list, JSON.stringify(c));
});
