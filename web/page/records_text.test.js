// The Records view's reading of the module's text.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {flagBits, recordLines, recordsSummary} from './records_text.js';

test("the header's line and a record's are split into their columns", () => {
  const header = `# header\t${'ab'.repeat(32)}`;
  const record = `7\t-0.04\t81\t${'10'.repeat(23)}`;
  assert.deepEqual(recordLines(`${header}\n${record}\n`), [
    {number: '# header', time: '', flags: '', bytes: 'ab'.repeat(32)},
    {number: '7', time: '-0.04', flags: '81', bytes: '10'.repeat(23)},
  ]);
  assert.deepEqual(recordLines(''), []);
});

test("the flag byte's bits, the highest first", () => {
  assert.equal(flagBits('81'), '10000001');
  assert.equal(flagBits('00'), '00000000');
  assert.equal(flagBits('ff'), '11111111');
  assert.equal(flagBits(''), '');
});

test("the summary's two tables", () => {
  const text =
    'offset\tsize\tdistinct\tminimum\tmaximum\tnever falls\n0\t1\tmore than 65536\t00\tff\tno\n' +
    '\nrecords\tsteps\tminimum\tmaximum\tmedian\n3\t2\t0.04\t0.040000001\t0.04\n';
  assert.deepEqual(recordsSummary(text), {
    columns: {
      head: ['offset', 'size', 'distinct', 'minimum', 'maximum', 'never falls'],
      rows: [['0', '1', 'more than 65536', '00', 'ff', 'no']],
    },
    steps: {
      head: ['records', 'steps', 'minimum', 'maximum', 'median'],
      rows: [['3', '2', '0.04', '0.040000001', '0.04']],
    },
  });
});
