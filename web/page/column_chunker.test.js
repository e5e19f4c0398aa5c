// The column chunker: each show's columns from its JSON text's bytes, the
// strings sent once across chunks as UTF-8, and the chunk sizes.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeColumnChunker} from './column_chunker.js';

/**
 * A show as --json writes it, as an object.
 * @param {{title?: string, episode?: string, epoch?: number | null, minutes?: number | null, flags?: string[],
 *   mpaa?: string[], channel?: string}} fields
 */
function show({title = '', episode = '', epoch = null, minutes = null, flags = [], mpaa, channel}) {
  /** @type {any} */
  const program = {title, episode, minutes, event_time: {epoch}, flags: {names: flags}};
  if (mpaa) program.movie = {mpaa_rating: {names: mpaa}};
  return {
    program: {fixed_program_record: program},
    channel: channel === undefined ? null : {headend_channel: {name: channel}},
  };
}

/**
 * The show's JSON text's bytes, as the chunker takes it.
 * @param {any} value
 */
function bytesOf(value) {
  return new TextEncoder().encode(JSON.stringify(value));
}

/**
 * The strings of a chunk, from its text and their lengths.
 * @param {{chunk: any}} taken
 */
function strings({chunk}) {
  const found = [];
  let at = 0;
  for (const length of chunk.lengths) {
    found.push(new TextDecoder().decode(chunk.text.subarray(at, at + length)));
    assert.equal(chunk.text[at + length], 0x0a, 'each string is followed by a line feed');
    at += length + 1;
  }
  assert.equal(at, chunk.text.length);
  return found;
}

/** @param {{chunk: any}} taken */
function rows(taken) {
  const {chunk} = taken;
  return Array.from({length: chunk.count}, (_, i) => ({
    start: chunk.start[i],
    minutes: chunk.minutes[i],
    channel: chunk.channel[i],
    title: chunk.title[i],
    episode: chunk.episode[i],
    flags: chunk.flags[i],
    rating: chunk.rating[i],
  }));
}

test('puts each show in columns, its strings numbered once', () => {
  const chunker = makeColumnChunker();
  chunker.add(
    bytesOf(show({title: 'News', epoch: 1110794400, minutes: 30, flags: ['CC', 'TV-PG', 'Stereo'], channel: '4'})),
  );
  chunker.add(bytesOf(show({title: 'Film', episode: 'News', mpaa: ['PG-13'], flags: ['TV-14']})));
  chunker.add(bytesOf({program: null, channel: null}));
  assert.equal(chunker.used(), 3);
  assert.equal(chunker.full(), false);
  const taken = chunker.take(5000);
  assert.deepEqual(strings(taken), ['4', 'News', '', 'CC, Stereo', 'TV-PG', 'Film', 'PG-13, TV-14']);
  assert.deepEqual(rows(taken), [
    {start: 1110794400, minutes: 30, channel: 0, title: 1, episode: 2, flags: 3, rating: 4},
    {start: Number.NaN, minutes: Number.NaN, channel: 2, title: 5, episode: 1, flags: 2, rating: 6},
    {start: Number.NaN, minutes: Number.NaN, channel: 2, title: 2, episode: 2, flags: 2, rating: 2},
  ]);
  assert.equal(taken.transfer.length, 9);
  for (const buffer of taken.transfer) assert.ok(buffer instanceof ArrayBuffer);
});

test('sends a string once across chunks and fills chunks of 200, then the size asked for', () => {
  const chunker = makeColumnChunker();
  for (let i = 0; i < 200; ++i) chunker.add(bytesOf(show({title: `Show ${i % 2}`})));
  assert.equal(chunker.full(), true);
  const first = chunker.take(3);
  assert.equal(first.chunk.count, 200);
  assert.deepEqual(strings(first), ['', 'Show 0', 'Show 1']);
  for (let i = 0; i < 3; ++i) chunker.add(bytesOf(show({title: i === 2 ? 'New' : 'Show 1'})));
  assert.equal(chunker.full(), true);
  const second = chunker.take(0);
  assert.deepEqual(strings(second), ['New']);
  assert.deepEqual(Array.from(second.chunk.title), [2, 2, 3]);
  assert.equal(chunker.used(), 0);
});

test('reads escaped, non-ASCII and empty texts as their strings, one number for one text', () => {
  const chunker = makeColumnChunker();
  const cases = [
    {title: 'Tom "the" \\ Cat\n', episode: 'Café', flags: ['TV-Y7', '', 'Ünïcode'], channel: 'Ch\u0001'},
    {title: 'Café', episode: '😀 Smile', mpaa: ['R'], flags: []},
    {title: 'Tom "the" \\ Cat\n', episode: '', mpaa: [], flags: ['Ünïcode', 'TV-MA']},
  ];
  for (const fields of cases) chunker.add(bytesOf(show(fields)));
  const taken = chunker.take(0);
  const table = strings(taken);
  const text = (/** @type {number} */ n) => table[n];
  assert.deepEqual(
    rows(taken).map((row) => [
      text(row.channel),
      text(row.title),
      text(row.episode),
      text(row.flags),
      text(row.rating),
    ]),
    [
      ['Ch\u0001', 'Tom "the" \\ Cat\n', 'Café', ', Ünïcode', 'TV-Y7'],
      ['', 'Café', '😀 Smile', '', 'R'],
      ['', 'Tom "the" \\ Cat\n', '', 'Ünïcode', 'TV-MA'],
    ],
  );
  assert.equal(new Set(table).size, table.length, 'each string once');
});

test('keeps the values of the paths read, whatever else the show holds around them', () => {
  const chunker = makeColumnChunker();
  const text = JSON.stringify({
    title: 'not this one',
    program: {
      struct_size: 272,
      parts: [{title: 'nor this', minutes: 5}],
      fixed_program_record: {
        flags: {value: 1, names: ['CC'], unknown: 0},
        event_time: {epoch: -86400, utc: 'x'},
        minutes: 1.5e2,
        genre: [{value: 1, name: null}, [[], {}]],
        movie: null,
        title: 'Spaced',
        episode: 'Ep',
      },
    },
    channel: {headend_channel: {description: 'D', name: 'KQED'}, name: 'no'},
  });
  chunker.add(new TextEncoder().encode(` ${text.replaceAll(',', ' ,\n ')} `));
  chunker.add(bytesOf({program: {fixed_program_record: null}, channel: {headend_channel: null}}));
  const taken = chunker.take(0);
  const table = strings(taken);
  const [first, second] = rows(taken);
  assert.deepEqual(
    [first.start, first.minutes, table[first.channel], table[first.title], table[first.episode], table[first.flags]],
    [-86400, 150, 'KQED', 'Spaced', 'Ep', 'CC'],
  );
  assert.equal(table[first.rating], '');
  assert.deepEqual([second.start, second.minutes, table[second.title], table[second.channel]], [NaN, NaN, '', '']);
});
