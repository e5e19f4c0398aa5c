// The page's table of shows: its cells, its sort in JavaScript's order of
// strings and its search in lower case, over chunks as the worker sends them.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeColumnChunker} from './column_chunker.js';
import {makeShowTable, utf16ByteOrder} from './show_table.js';

/**
 * The table of the shows, each {title, episode, minutes, channel}, sent in
 * chunks of 200 and then of size.
 * @param {{title?: string, episode?: string, minutes?: number | null, channel?: string}[]} shows
 * @param {number} [size]
 */
function tableOf(shows, size = 2) {
  const chunker = makeColumnChunker();
  const table = makeShowTable();
  for (const {title = '', episode = '', minutes = null, channel = ''} of shows) {
    const program = {title, episode, minutes, event_time: {epoch: minutes}, flags: {names: []}};
    const text = JSON.stringify({
      program: {fixed_program_record: program},
      channel: {headend_channel: {name: channel}},
    });
    chunker.add(new TextEncoder().encode(text));
    if (chunker.full()) table.add(chunker.take(size).chunk);
  }
  if (chunker.used() > 0) table.add(chunker.take(0).chunk);
  return table;
}

/**
 * @param {ReturnType<typeof makeShowTable>} table
 * @param {number} key
 * @param {boolean} descending
 */
function sorted(table, key, descending) {
  const order = Uint32Array.from({length: table.count}, (_, i) => i);
  table.sort(order, key, descending);
  return Array.from(order);
}

/**
 * What the table's sort must give: the cells compared as JavaScript
 * compares them, null first, ties in file order.
 * @param {(string | number | null)[]} cells
 * @param {boolean} descending
 */
function expectedOrder(cells, descending) {
  /** @param {string | number | null} a @param {string | number | null} b */
  const compare = (a, b) => (a === b ? 0 : a === null ? -1 : b === null ? 1 : a < b ? -1 : 1);
  const sign = descending ? -1 : 1;
  return cells.map((_, i) => i).sort((a, b) => sign * compare(cells[a], cells[b]) || a - b);
}

test('sorts texts as JavaScript compares them, numbers with the missing first, ties in file order', () => {
  const titles = ['b', '\u{1F600}', '\uFF21', 'a', '', 'ab', 'B', 'é', '\uFF21', 'a\u{10400}', 'a\uE000', 'b'];
  const minutes = [30, null, 5, 30, 120, null, 0, 60, 5, 1, 2, 3];
  const table = tableOf(titles.map((title, i) => ({title, minutes: minutes[i]})));
  assert.equal(table.count, titles.length);
  for (const descending of [false, true]) {
    assert.deepEqual(
      sorted(table, 3, descending),
      expectedOrder(titles, descending),
      `titles, descending ${descending}`,
    );
    assert.deepEqual(
      sorted(table, 5, descending),
      expectedOrder(minutes, descending),
      `minutes, descending ${descending}`,
    );
  }
  assert.deepEqual(
    titles.map((_, i) => table.cell(i, 3)),
    titles,
  );
  assert.equal(table.cell(1, 5), null);
  assert.equal(table.cell(0, 1), 30);
});

test('sorts numbers that are not whole or are negative by their places among the values', () => {
  const minutes = [2.5, -1, null, 2.5, 0, -0, 1e300, null, 3];
  const table = tableOf(minutes.map((value) => ({minutes: value})));
  for (const descending of [false, true]) {
    for (const key of [1, 5]) {
      assert.deepEqual(sorted(table, key, descending), expectedOrder(minutes, descending), `key ${key}, ${descending}`);
    }
  }
});

test('orders the lead bytes of UTF-8 as the UTF-16 code units of their characters', () => {
  assert.ok(utf16ByteOrder(0xf0, 0xef) < 0, 'above U+FFFF before U+F000');
  assert.ok(utf16ByteOrder(0xef, 0xf4) > 0);
  assert.ok(utf16ByteOrder(0xed, 0xf0) < 0, 'U+D000 before the surrogates');
  assert.ok(utf16ByteOrder(0x61, 0x62) < 0);
  assert.ok(utf16ByteOrder(0xf1, 0xf0) > 0);
});

test('finds a search in any text column in lower case, as one text of each show would', () => {
  const shows = [
    {title: 'The NEWS', episode: 'Morning', channel: 'KQED'},
    {title: 'Sport', episode: 'news at ten', channel: 'WNYC'},
    {title: 'ΟΔΥΣΣΕΥΣ', episode: 'Σ', channel: 'ΑΣ'},
    {title: 'İstanbul', episode: 'Ankara', channel: 'TRT'},
    {title: 'Film', episode: 'NEWSREEL', channel: 'x'},
  ];
  const table = tableOf(shows);
  /** @param {string} needle */
  const expected = (needle) =>
    shows
      .map((show, i) => ({i, key: `${show.channel}\n${show.title}\n${show.episode}\n\n`.toLowerCase()}))
      .filter(({key}) => key.includes(needle))
      .map(({i}) => i);
  for (const needle of [
    'news',
    'news ',
    'morning',
    'ς',
    'σς',
    'ας',
    'σ',
    'i̇st',
    'ist',
    'ankara',
    'kqedthe',
    'z',
    'nt',
    'x',
  ]) {
    assert.deepEqual(Array.from(table.matching(needle)), expected(needle), needle);
  }
});

test('finds a search in strings whose lower case is longer, each string in its place', () => {
  const shows = [{title: 'İİİ'}, {title: 'abc'}, {title: 'İb'}, {title: 'Cab'}];
  const table = tableOf(shows, 1);
  assert.deepEqual(Array.from(table.matching('ab')), [1, 3]);
  assert.deepEqual(Array.from(table.matching('i̇b')), [2]);
  assert.deepEqual(Array.from(table.matching('b')), [1, 2, 3]);
});
