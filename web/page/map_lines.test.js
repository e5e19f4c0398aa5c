// The map's reader: fields into typed arrays, PATHs as templates and their
// indices, VALUEs as bytes, wherever the output's pieces cut the lines.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {fillTemplate, makeMapReader, pathTemplate} from './map_lines.js';

const MAP = [
  '# sample.snapshot',
  '0x00000000\t4\theader.version\t196609',
  '0x00000004\t4\theader.flags\t1 ["AutoSkip defaults to on"]',
  '0x00000008\t0\t!\tsample.snapshot: show 0: a check',
  'that goes on',
  '0x00000008\t8\tshows[0].program.fixed_program_record.title\t"Évening" +0041',
  '0x00000010\t2\tshows[0].program.fixed_program_record.genre[1]\t92 ["News"]',
  '0x00000012\t3\tshows[12].program.credits[3].name[07]\t""',
  '0x00000015\t16\t(unclaimed)\t000102030405060708090a0b0c0d0e0f 17',
  '0x100000025\t1\tshows[1].flags',
  '',
].join('\n');

/**
 * The reader's lines as objects, read from the map cut into pieces of size bytes.
 * @param {Uint8Array} bytes
 * @param {number} size
 * @param {{firstLines?: number, batchLines?: number}} [sizes]
 */
function read(bytes, size, sizes) {
  /** @type {any[]} */
  const batches = [];
  /** @type {string[]} */
  const templates = [];
  const reader = makeMapReader((batch, transfer) => {
    assert.equal(batch.templateBase, templates.length);
    assert.equal(transfer.length, 7);
    templates.push(...batch.templates);
    batches.push(batch);
  }, sizes);
  for (let at = 0; at < bytes.length; at += size) reader.add(bytes.slice(at, at + size));
  const finished = reader.finish();
  const decoder = new TextDecoder();
  const lines = [];
  for (const batch of batches) {
    for (let i = 0; i < batch.count; ++i) {
      const start = i === 0 ? 0 : batch.valueEnds[i - 1];
      lines.push({
        offset: batch.offsets[i],
        size: batch.sizes[i],
        path: fillTemplate(templates[batch.paths[i]], batch.first[i] - 1, batch.second[i] - 1),
        template: batch.paths[i],
        value: decoder.decode(batch.values.subarray(start, batch.valueEnds[i])),
      });
    }
  }
  const types = batches.map((batch) =>
    [batch.offsets, batch.sizes, batch.paths, batch.first, batch.second]
      .map((array) => array.constructor.name)
      .join(' '),
  );
  return {lines, templates, batches: batches.map((batch) => batch.count), types, finished};
}

const EXPECTED = [
  {offset: 0, size: 4, path: 'header.version', template: 0, value: '196609'},
  {offset: 4, size: 4, path: 'header.flags', template: 1, value: '1 ["AutoSkip defaults to on"]'},
  {offset: 8, size: 0, path: '!', template: 2, value: 'sample.snapshot: show 0: a check\nthat goes on'},
  {offset: 8, size: 8, path: 'shows[0].program.fixed_program_record.title', template: 3, value: '"Évening" +0041'},
  {offset: 16, size: 2, path: 'shows[0].program.fixed_program_record.genre[1]', template: 4, value: '92 ["News"]'},
  {offset: 18, size: 3, path: 'shows[12].program.credits[3].name[07]', template: 5, value: '""'},
  {offset: 21, size: 16, path: '(unclaimed)', template: 6, value: '000102030405060708090a0b0c0d0e0f 17'},
  {offset: 0x100000025, size: 1, path: 'shows[1].flags', template: 7, value: ''},
];

test('reads every field whole wherever the pieces end', () => {
  const bytes = new TextEncoder().encode(MAP);
  for (const size of [1, 2, 3, 7, 64, bytes.length]) {
    const {lines, templates, finished, types} = read(bytes, size);
    assert.deepEqual(lines, EXPECTED, `pieces of ${size}`);
    assert.deepEqual(templates, [
      'header.version',
      'header.flags',
      '!',
      'shows[].program.fixed_program_record.title',
      'shows[].program.fixed_program_record.genre[]',
      'shows[].program.credits[].name[07]',
      '(unclaimed)',
      'shows[].flags',
    ]);
    assert.deepEqual(finished, {lines: 8, templates: 8});
    // Past 4 GiB, offsets are doubles.
    assert.deepEqual(types, ['Float64Array Uint8Array Uint8Array Uint8Array Uint8Array']);
  }
});

test('numbers each template once, across batches', () => {
  const text = Array.from({length: 10}, (_, i) => `0x${i.toString(16).padStart(8, '0')}\t1\tshows[${i}].flags\t${i}`);
  const {lines, templates, batches, types} = read(new TextEncoder().encode(`${text.join('\n')}\n`), 5, {
    firstLines: 2,
    batchLines: 4,
  });
  assert.deepEqual(batches, [2, 4, 4]);
  assert.deepEqual(types, [...Array(3).fill('Uint32Array Uint8Array Uint8Array Uint8Array Uint8Array')]);
  assert.deepEqual(templates, ['shows[].flags']);
  assert.deepEqual(
    lines.map((line) => [line.offset, line.path, line.template, line.value]),
    Array.from({length: 10}, (_, i) => [i, `shows[${i}].flags`, 0, String(i)]),
  );
});

test('a last line without its newline is read', () => {
  const {lines} = read(new TextEncoder().encode('# stdin\n0x00000000\t2\theader.version\t5'), 4);
  assert.deepEqual(lines, [{offset: 0, size: 2, path: 'header.version', template: 0, value: '5'}]);
});

test('a PATH given as text has the template the reader makes', () => {
  const cases = [
    ['header.version', {template: 'header.version', first: -1, second: -1}],
    ['shows[41]', {template: 'shows[]', first: 41, second: -1}],
    [
      'shows[4].program.fixed_program_record.genre[0]',
      {template: 'shows[].program.fixed_program_record.genre[]', first: 4, second: 0},
    ],
    ['a[1].b[2].c[3]', {template: 'a[].b[].c[3]', first: 1, second: 2}],
    ['a[01]', {template: 'a[01]', first: -1, second: -1}],
  ];
  for (const [path, expected] of cases) {
    assert.deepEqual(pathTemplate(/** @type {string} */ (path)), expected, String(path));
    const {template, first, second} = pathTemplate(/** @type {string} */ (path));
    assert.equal(fillTemplate(template, first, second), path);
  }
});
