// A VALUE made again from its field's bytes: each way, and a map read with
// the file's bytes keeping only the VALUEs that none of them makes, the
// page's table giving back every VALUE as the map has it.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeMapReader} from './map_lines.js';
import {makeMapTable} from './map_table.js';
import {findRule, ruleValue, VALUE_RULE} from './map_values.js';

/**
 * @param {string} hex
 * @returns {Uint8Array}
 */
const bytesOf = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => Number.parseInt(pair, 16));

test('makes each kind of VALUE from its bytes, or none', () => {
  const cases = [
    [VALUE_RULE.NUMBER, '00030001', undefined, '196609'],
    [VALUE_RULE.NUMBER, 'ff', undefined, '255'],
    [VALUE_RULE.NUMBER, 'ffffffffffffffff', undefined, '18446744073709551615'],
    [VALUE_RULE.BIG_NUMBER, '000000108de3e700', undefined, '"71100000000"'],
    [VALUE_RULE.BIG_NUMBER, '0000', undefined, null],
    [VALUE_RULE.TIME, '4b01591e', undefined, '1258379550 "2009-11-16T13:52:30Z"'],
    [VALUE_RULE.TIME, '00', undefined, null],
    [VALUE_RULE.NAMED, '0024', ' ["Tue","Fri"]', '36 ["Tue","Fri"]'],
    [VALUE_RULE.NAMED, '0024', undefined, null],
    [VALUE_RULE.TEXT, '4e6577730000', undefined, '"News"'],
    [VALUE_RULE.TEXT, '4e657773', undefined, '"News"'],
    [VALUE_RULE.TEXT, '000000', undefined, '""'],
    [VALUE_RULE.TEXT, '4e6577730000410000', undefined, '"News" +00410000'],
    [VALUE_RULE.TEXT, 'c9760000', undefined, null],
    [VALUE_RULE.TEXT, '22610000', undefined, null],
  ];
  for (const [rule, hex, names, expected] of cases) {
    assert.equal(ruleValue(Number(rule), bytesOf(String(hex)), names), expected, `${rule} ${hex}`);
  }
});

test('finds the way that gives the very VALUE, learning the names of each number', () => {
  /** @type {Map<number, string>} */
  const names = new Map();
  const cases = [
    ['00000010', '16', VALUE_RULE.NUMBER],
    ['00000010', '-16', VALUE_RULE.KEPT],
    ['000000108de3e700', '"71100000000"', VALUE_RULE.BIG_NUMBER],
    ['000000108de3e700', '71100000000', VALUE_RULE.NUMBER],
    ['4b01591e', '1258379550 "2009-11-16T13:52:30Z"', VALUE_RULE.TIME],
    ['4e6577730000', '"News"', VALUE_RULE.TEXT],
    ['4e6577730041', '"News" +41', VALUE_RULE.TEXT],
    ['4e6577730041', '"News"', VALUE_RULE.KEPT],
    ['c9760000', '"Év"', VALUE_RULE.KEPT],
    ['0024', '36 ["Tue","Fri"]', VALUE_RULE.NAMED],
    ['0024', '36 ["Tue","Sat"]', VALUE_RULE.KEPT],
    ['0000', '0 []', VALUE_RULE.NAMED],
    ['', 'a message', VALUE_RULE.KEPT],
  ];
  for (const [hex, value, rule] of cases) {
    const text = new TextEncoder().encode(`..${value}`);
    const learn = (/** @type {number} */ number, /** @type {number} */ start) => {
      const names_ = new TextDecoder().decode(text.subarray(start));
      if (!names.has(number)) names.set(number, names_);
      return names.get(number) === names_;
    };
    assert.equal(findRule(bytesOf(String(hex)), text, 2, text.length, learn), rule, `${hex} ${value}`);
  }
});

// A file and its map, each field's bytes those its VALUE says.
const FILE = bytesOf(
  '00030001' +
    '00030001' +
    '4e657773' +
    '0005' +
    '00000006' +
    '4b01591e' +
    'c9760041' +
    '0024' +
    '0024' +
    'fe' +
    '00000000',
);
const MAP = [
  '# file',
  '0x00000000\t4\theader.version\t196609',
  '0x00000004\t4\theader.flags\t196609 ["AutoSkip on"]',
  '0x00000008\t4\tcategories[0].name\t"News"',
  '0x0000000c\t2\tchannels[0].keep\t5',
  '0x0000000e\t0\t!\tfile: channel 0: a check',
  'that goes on',
  '0x0000000e\t4\tchannels[0].show.flags\t6 ["AutoSkip on","AutoSkip explicitely set"]',
  '0x00000012\t4\tshows[0].program.fixed_program_record.event_time\t1258379550 "2009-11-16T13:52:30Z"',
  '0x00000016\t4\tshows[0].program.fixed_program_record.title\t"Év" +41',
  '0x0000001a\t2\tshows[0].days_of_week\t36 ["Tue","Fri"]',
  '0x0000001c\t2\tshows[1].days_of_week\t36 ["Tue","Fri"]',
  '0x0000001e\t1\tshows[1].padding_after\t-2',
  '0x0000001f\t4\t(unclaimed)\t00000000 4',
  '',
].join('\n');

test('keeps only the VALUEs that their bytes do not make, and gives each back', () => {
  const map = makeMapTable();
  /** @type {number[]} */
  const keptBytes = [];
  const reader = makeMapReader(
    (batch) => {
      keptBytes.push(batch.values.length);
      map.add(batch);
    },
    {firstLines: 3, batchLines: 4},
    (offset, size) => FILE.subarray(offset, offset + size),
  );
  reader.add(new TextEncoder().encode(MAP));
  reader.finish();
  const lines = MAP.replace(/\nthat goes on/, '\\nthat goes on')
    .split('\n')
    .slice(1, -1);
  assert.equal(map.lines, lines.length);
  const told = [];
  for (let line = 0; line < map.lines; ++line) {
    const [offset, end] = map.span(line);
    const field = map.field(line, map.needsBytes(line) ? FILE.subarray(offset, end) : undefined);
    told.push(`0x${field.offset.toString(16).padStart(8, '0')}\t${field.size}\t${field.path}\t${field.value}`);
  }
  assert.deepEqual(
    told,
    lines.map((line) => line.replace('\\n', '\n')),
  );
  // Kept: the check's message, the title of other characters, the number
  // the bytes do not make, the unclaimed bytes.
  assert.deepEqual(
    [...Array(map.lines).keys()].filter((line) => !map.needsBytes(line)),
    [4, 7, 10, 11],
  );
  // The batches' kept VALUEs' bytes: none of the first three lines'.
  const kept = ['', 'file: channel 0: a check\nthat goes on', '"Év" +41' + '-2', '00000000 4'];
  assert.deepEqual(
    keptBytes,
    kept.map((values) => new TextEncoder().encode(values).length),
  );
  assert.equal(map.kind(2), 'text');
  assert.equal(map.kind(7), 'text');
  assert.equal(map.kind(5), 'show');
});

test("finds each line's offset, each byte's line and each PATH from what is kept of them", () => {
  // 150 fields of two bytes, with a check made at an earlier offset
  // before the 71st, and bytes before the first field that no line has.
  const file = new Uint8Array(2 * 150 + 4).fill(1);
  const lines = ['# file'];
  for (let at = 0; at < 150; ++at) {
    const offset = 4 + 2 * at;
    if (at === 70) lines.push('0x00000010\t0\t!\tfile: a check');
    lines.push(`0x${offset.toString(16).padStart(8, '0')}\t2\tshows[${at}].flags\t257`);
  }
  const text = new TextEncoder().encode(`${lines.join('\n')}\n`);
  const kept = makeMapTable();
  const made = makeMapTable();
  const readers = [
    makeMapReader((batch) => kept.add(batch), {firstLines: 10, batchLines: 100}),
    makeMapReader(
      (batch) => made.add(batch),
      {firstLines: 10, batchLines: 100},
      (offset, size) => file.subarray(offset, offset + size),
    ),
  ];
  for (const reader of readers) {
    reader.add(text);
    reader.finish();
  }
  assert.equal(made.lines, 151);
  assert.equal(made.needsBytes(0), true);
  const spans = (/** @type {ReturnType<typeof makeMapTable>} */ map) =>
    [...Array(map.lines).keys()].map((line) => map.span(line));
  assert.deepEqual(spans(made), spans(kept));
  // Each byte of a field is found in its line.
  for (let line = 0; line < made.lines; ++line) {
    const [start, end] = made.span(line);
    for (let offset = start; offset < end; ++offset) assert.equal(made.lineAt(offset), line, `${offset}`);
  }
  assert.equal(made.lineAt(file.length), -1);
  assert.deepEqual(made.span(71), [4 + 2 * 70, 6 + 2 * 70]);
  // The first indices, kept once for each run of lines that share one.
  const paths = (/** @type {ReturnType<typeof makeMapTable>} */ map) =>
    [...Array(map.lines).keys()].map((line) => map.field(line).path);
  assert.deepEqual(paths(made), paths(kept));
  for (const path of ['shows[0]', 'shows[70]', 'shows[149].flags', 'shows[150]', 'shows']) {
    assert.deepEqual(made.find(path), kept.find(path), path);
  }
  assert.deepEqual(made.find('shows[70]'), {first: 71, last: 71});
  assert.equal(made.checks()[0].offset, 0x10);
});
