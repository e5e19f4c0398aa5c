// The page's copy of the map: the field of a byte, a field in full, its
// kind, and the fields under a PATH, over batches as the worker sends them.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeMapReader} from './map_lines.js';
import {makeMapTable} from './map_table.js';

const MAP = [
  '# sample.snapshot',
  '0x00000000\t4\theader.version\t196609',
  '0x00000004\t4\tgroup_data.struct_size\t776',
  '0x00000008\t2\tcategories[0].name\t"Movies"',
  '0x0000000a\t2\tchannels[0].keep\t5',
  '0x0000000c\t4\tchannels[0].show.flags\t2 ["AutoSkip on"]',
  '0x00000010\t0\t!\tsample.snapshot: show 0: a check',
  '0x00000010\t4\tshows[0].program.fixed_program_record.minutes\t30',
  '0x00000014\t6\tshows[0].program.fixed_program_record.title\t"News"',
  '0x0000001a\t3\tshows[0].padding_after\t2',
  '0x0000001d\t5\tshows[1].program.fixed_program_record.title\t"Later"',
  '0x00000022\t7\t(unclaimed)\t00000000000000 7',
  '',
].join('\n');

/** The table of MAP, sent in batches of two lines. */
function table() {
  const mapTable = makeMapTable();
  const reader = makeMapReader((batch) => mapTable.add(batch), {firstLines: 1, batchLines: 2});
  reader.add(new TextEncoder().encode(MAP));
  reader.finish();
  return mapTable;
}

test('finds the field of each byte and tells its kind', () => {
  const map = table();
  assert.equal(map.lines, 11);
  assert.equal(map.end, 0x29);
  const kinds = [];
  for (let offset = 0; offset < map.end; ++offset) kinds.push(`${map.lineAt(offset)}:${map.kind(map.lineAt(offset))}`);
  assert.deepEqual(kinds, [
    ...Array(4).fill('0:header'),
    ...Array(4).fill('1:group'),
    ...Array(2).fill('2:text'),
    ...Array(2).fill('3:channel'),
    ...Array(4).fill('4:show'),
    ...Array(4).fill('6:program'),
    ...Array(6).fill('7:text'),
    ...Array(3).fill('8:show'),
    ...Array(5).fill('9:text'),
    ...Array(7).fill('10:unclaimed'),
  ]);
  assert.equal(map.lineAt(map.end), -1);
});

test('gives a field in full', () => {
  const map = table();
  assert.deepEqual(map.field(7), {
    line: 7,
    offset: 0x14,
    size: 6,
    path: 'shows[0].program.fixed_program_record.title',
    value: '"News"',
    kind: 'text',
  });
  assert.deepEqual(map.span(4), [12, 16]);
  assert.deepEqual(
    map.checks().map((check) => [check.line, check.offset, check.value]),
    [[5, 16, 'sample.snapshot: show 0: a check']],
  );
});

test('finds the fields under a PATH, or under the nearest PATH above it', () => {
  const map = table();
  const cases = [
    ['shows[0].program.fixed_program_record.title', {first: 7, last: 7}],
    ['shows[0].program.fixed_program_record.title.names[0]', {first: 7, last: 7}],
    ['shows[0]', {first: 6, last: 8}],
    ['shows[0].program', {first: 6, last: 7}],
    ['shows[1]', {first: 9, last: 9}],
    ['shows', {first: 6, last: 9}],
    ['channels[0].show', {first: 4, last: 4}],
    ['categories[0].name', {first: 2, last: 2}],
    ['shows[2]', null],
    ['header.versions', null],
    ['nothing', null],
  ];
  for (const [path, expected] of cases)
    assert.deepEqual(map.find(/** @type {string} */ (path)), expected, String(path));
});
