// The column chunker: each show's columns, the strings sent once across
// chunks, and the chunk sizes.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeColumnChunker} from './column_chunker.js';

/**
 * A show as --json writes it, parsed.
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
  chunker.add(show({title: 'News', epoch: 1110794400, minutes: 30, flags: ['CC', 'TV-PG', 'Stereo'], channel: '4'}));
  chunker.add(show({title: 'Film', episode: 'News', mpaa: ['PG-13'], flags: ['TV-14']}));
  chunker.add({program: null, channel: null});
  assert.equal(chunker.used(), 3);
  assert.equal(chunker.full(), false);
  const taken = chunker.take(5000);
  assert.deepEqual(taken.chunk.strings, ['4', 'News', '', 'CC, Stereo', 'TV-PG', 'Film', 'PG-13, TV-14']);
  assert.deepEqual(rows(taken), [
    {start: 1110794400, minutes: 30, channel: 0, title: 1, episode: 2, flags: 3, rating: 4},
    {start: Number.NaN, minutes: Number.NaN, channel: 2, title: 5, episode: 1, flags: 2, rating: 6},
    {start: Number.NaN, minutes: Number.NaN, channel: 2, title: 2, episode: 2, flags: 2, rating: 2},
  ]);
  assert.equal(taken.transfer.length, 7);
  for (const buffer of taken.transfer) assert.ok(buffer instanceof ArrayBuffer);
});

test('sends a string once across chunks and fills chunks of 200, then the size asked for', () => {
  const chunker = makeColumnChunker();
  for (let i = 0; i < 200; ++i) chunker.add(show({title: `Show ${i % 2}`}));
  assert.equal(chunker.full(), true);
  const first = chunker.take(3);
  assert.equal(first.chunk.count, 200);
  assert.deepEqual(first.chunk.strings, ['', 'Show 0', 'Show 1']);
  for (let i = 0; i < 3; ++i) chunker.add(show({title: i === 2 ? 'New' : 'Show 1'}));
  assert.equal(chunker.full(), true);
  const second = chunker.take(0);
  assert.deepEqual(second.chunk.strings, ['New']);
  assert.deepEqual(Array.from(second.chunk.title), [2, 2, 3]);
  assert.equal(chunker.used(), 0);
});
