// The JSON splitter against guidedump's one-line object, fed whole and in
// chunks of every size.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeJsonSplitter} from './json_splitter.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/**
 * The shows' texts and the rest of text, fed in chunks of size bytes.
 * @param {string} text
 * @param {number} size
 */
function split(text, size) {
  const bytes = encoder.encode(text);
  /** @type {string[]} */
  const shows = [];
  const splitter = makeJsonSplitter((show) => shows.push(decoder.decode(show)));
  for (let at = 0; at < bytes.length; at += size) splitter.add(bytes.subarray(at, at + size));
  return {shows, rest: splitter.finish()};
}

const CASES = [
  {
    name: 'shows between other members',
    text: '{"header":{"version":1,"flags":{"names":["a"]}},"shows":[{"a":1},{"b":[2,{"c":3}]}],"tail":[1,2]}\n',
    shows: ['{"a":1}', '{"b":[2,{"c":3}]}'],
    rest: {header: {version: 1, flags: {names: ['a']}}, shows: [], tail: [1, 2]},
  },
  {
    name: 'brackets, braces, quotes and the key itself inside strings',
    text: '{"title":"\\"shows\\":[{","shows":[{"t":"}]\\\\","u":"\\"shows\\":[{"},{"t":"[{\\"}"}]}',
    shows: ['{"t":"}]\\\\","u":"\\"shows\\":[{"}', '{"t":"[{\\"}"}'],
    rest: {title: '"shows":[{', shows: []},
  },
  {
    name: 'a "shows" member deeper than the top',
    text: '{"header":{"shows":[{"x":1}]},"shows":[{"y":2}]}',
    shows: ['{"y":2}'],
    rest: {header: {shows: [{x: 1}]}, shows: []},
  },
  {
    name: 'no shows',
    text: '{"shows":[],"error":"damaged"}',
    shows: [],
    rest: {shows: [], error: 'damaged'},
  },
  {name: 'no object at all', text: '', shows: [], rest: null},
];

for (const testCase of CASES) {
  test(`splits ${testCase.name}, in chunks of every size`, () => {
    const length = Math.max(encoder.encode(testCase.text).length, 1);
    for (let size = 1; size <= length; ++size) {
      assert.deepEqual(split(testCase.text, size), {shows: testCase.shows, rest: testCase.rest}, `chunks of ${size}`);
    }
  });
}

test('gives back text that is not UTF-8 as ISO-8859-1', () => {
  const splitter = makeJsonSplitter(() => {});
  splitter.add(Uint8Array.from([...encoder.encode('{"name":"caf'), 0xe9, ...encoder.encode('","shows":[]}')]));
  assert.deepEqual(splitter.finish(), {name: 'café', shows: []});
});
