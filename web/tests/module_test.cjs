// The module against the native programs: for the same bytes, the same
// output, the same messages and the same exit status, byte for byte.
'use strict';

const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {before, after, describe, test} = require('node:test');

const nativeDir = process.env.NATIVE_DIR;
const programs = {
  guidedump: path.join(nativeDir, 'guidedump/guidedump'),
  commercial: path.join(nativeDir, 'commercial/commercial'),
  make_big_snapshot: path.join(nativeDir, 'bench/guidedump/make_big_snapshot'),
  make_worst_snapshot: path.join(nativeDir, 'bench/guidedump/make_worst_snapshot'),
  make_big_index: path.join(nativeDir, 'bench/commercial/commercial_make_big_index'),
};

let orvane;
let scratch;

before(async () => {
  orvane = await require(process.env.ORVANE_MODULE)();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-web-'));
});

after(() => fs.rmSync(scratch, {recursive: true, force: true}));

// A native program run in the scratch folder: its status, standard output and standard error.
function runNative(program, args, tz = 'UTC') {
  const run = spawnSync(programs[program], args, {cwd: scratch, env: {TZ: tz, LC_ALL: 'C'}, maxBuffer: 1 << 30});
  assert.strictEqual(run.error, undefined);
  return {status: run.status, stdout: run.stdout, stderr: run.stderr};
}

function scratchFile(name, bytes) {
  fs.writeFileSync(path.join(scratch, name), bytes);
  return name;
}

function generate(program, name, ...args) {
  const run = runNative(program, [name, ...args]);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return fs.readFileSync(path.join(scratch, name));
}

// The module's guidedump in the browser's time zone tz, as the program prints it.
function runModule(form, name, bytes, tz) {
  process.env.TZ = tz;
  const chunks = [];
  const result = orvane.guidedump(form, name, bytes, (chunk) => chunks.push(Buffer.from(chunk)));
  const lines = result.messages.map((m) => Buffer.concat([Buffer.from(m.bytes), Buffer.from('\n')]));
  return {status: result.status, stdout: Buffer.concat(chunks), stderr: Buffer.concat(lines)};
}

function assertSameRun(actual, expected) {
  assert.strictEqual(actual.stderr.toString('latin1'), expected.stderr.toString('latin1'));
  assert.strictEqual(actual.status, expected.status);
  assert.ok(actual.stdout.equals(expected.stdout), 'output differs from the program\'s');
}

// Each of the module's forms as the program's option: the listing in time
// zones of whole, half and odd offsets and shifts, the others in UTC.
function moduleForms() {
  const runs = [];
  for (const row of orvane.outputForms()) {
    const options = row.option ? [row.option] : [];
    const zones = row.option ? ['UTC'] : ['UTC', 'America/New_York', 'Australia/Lord_Howe', 'Asia/Kolkata'];
    for (const tz of zones) runs.push({form: row.form, options: options, tz: tz});
  }
  return runs;
}

function checkSnapshot(name, bytes) {
  scratchFile(name, bytes);
  for (const {form, options, tz} of moduleForms()) {
    const expected = runNative('guidedump', [...options, name], tz);
    assert.doesNotThrow(() => assertSameRun(runModule(form, name, bytes, tz), expected), `${form} in ${tz}`);
  }
}

function withByte(bytes, at, value) {
  const copy = Buffer.from(bytes);
  copy[at] = value;
  return copy;
}

describe('snapshots', () => {
  const sample = () => fs.readFileSync(process.env.ORVANE_SAMPLE);

  test('the forms are the program\'s options, each within its size factor, the saved ones with a type', () => {
    const help = runNative('guidedump', ['--help']).stdout.toString();
    const words = orvane.outputForms().map((row) => row.form);
    assert.ok(words.includes('listing'), words.join());
    const bytes = sample();
    for (const row of orvane.outputForms()) {
      if (row.option) assert.match(help, new RegExp('^ {6}' + row.option + ' ', 'm'), row.form);
      assert.strictEqual(row.type === '', row.suffix === '', row.form);
      const output = runModule(row.form, 'sample.snapshot', bytes, 'UTC').stdout;
      assert.ok(output.length <= row.factor * bytes.length + 4096 + 8 * 'sample.snapshot'.length, row.form);
      assert.strictEqual(row.type === '', output.length === 0, row.form);
    }
    assert.throws(() => orvane.guidedump('frob', 'x', bytes), /^Error: unknown form frob$/);
  });

  test('the sample gives the program\'s listing, JSON, XMLTV and check', () => {
    checkSnapshot('sample.snapshot', sample());
  });

  test('generated snapshots give the program\'s outputs', () => {
    checkSnapshot('big.snapshot', generate('make_big_snapshot', 'big.snapshot', '3000'));
    checkSnapshot('categories.snapshot', generate('make_worst_snapshot', 'categories.snapshot', 'categories', '300'));
    checkSnapshot('credits.snapshot', generate('make_worst_snapshot', 'credits.snapshot', 'credits', '300'));
  });

  test('times from 2038 on are local times in every zone, as the program prints them', () => {
    // Each show's event time (its program record's packed data, 124 bytes
    // into the show) moved to 2038-01-19 03:14:08 UTC and later.
    const bytes = Buffer.from(sample());
    let at = bytes.readUInt32BE(24);
    for (let i = 0; at + 444 <= bytes.length; ++i, at += 444) bytes.writeUInt32BE(2 ** 31 + i * 86400 * 1013, at + 124);
    checkSnapshot('late.snapshot', bytes);
  });

  test('damaged snapshots give the program\'s messages and statuses', () => {
    const bytes = sample();
    const cases = [
      {name: 'version.snapshot', bytes: withByte(bytes, 3, 0x7f)},
      {name: 'channels.snapshot', bytes: withByte(bytes, 11, 0xff)},
      {name: 'group.snapshot', bytes: withByte(bytes, 40, 0x80)},
      {name: 'channel.snapshot', bytes: withByte(bytes, 32 + 776 + 5, 0x42)},
      {name: 'noise.snapshot', bytes: Buffer.from(Array.from({length: 700}, (_, i) => (i * 37 + 11) & 0xff))},
      {name: 'empty.snapshot', bytes: Buffer.alloc(0)},
    ];
    for (const c of cases) assert.doesNotThrow(() => checkSnapshot(c.name, c.bytes), c.name);
  });

  test('snapshots cut short give the program\'s messages and statuses', () => {
    const bytes = sample();
    const lengths = [1, 31, 32, 33, 807, 808, 809, 1432, 1433, 2000, 3001, 4500, bytes.length - 1];
    for (const length of lengths) {
      assert.doesNotThrow(() => checkSnapshot('cut.snapshot', bytes.subarray(0, length)), `cut at ${length}`);
    }
  });

  test('a snapshot read in pieces gives what its bytes give, reading each byte once', () => {
    const bytes = sample();
    for (const length of [0, 31, 809, 3001, bytes.length]) {
      const cut = bytes.subarray(0, length);
      for (const {form, tz} of moduleForms()) {
        let next = 0;
        const file = orvane.openSnapshotBy('cut.snapshot', cut.length, (offset, size) => {
          assert.strictEqual(offset, next, 'reads go forward without a gap');
          next = Math.min(offset + size, cut.length);
          return cut.subarray(offset, offset + size);
        });
        process.env.TZ = tz;
        const chunks = [];
        const result = file.run(form, (chunk) => chunks.push(Buffer.from(chunk)));
        const lines = result.messages.map((m) => Buffer.concat([Buffer.from(m.bytes), Buffer.from('\n')]));
        const read = {status: result.status, stdout: Buffer.concat(chunks), stderr: Buffer.concat(lines)};
        assert.doesNotThrow(() => assertSameRun(read, runModule(form, 'cut.snapshot', cut, tz)), `${form} at ${length}`);
        file.close();
      }
    }
  });

  test('the byte map is the program\'s --map, from memory and read in pieces', () => {
    const map = orvane.outputForms().find((row) => row.form === 'map');
    assert.ok(map, 'the table has the map');
    assert.strictEqual(map.option, '--map');
    const bytes = sample();
    const padded = Buffer.concat([bytes, Buffer.from('trailing bytes no record holds')]);
    for (const [name, snapshot] of [['sample.snapshot', bytes], ['version.snapshot', withByte(bytes, 3, 0x7f)],
      ['padded.snapshot', padded], ['cut.snapshot', bytes.subarray(0, 3001)]]) {
      scratchFile(name, snapshot);
      const expected = runNative('guidedump', ['--map', name]);
      assert.match(expected.stdout.toString(), new RegExp(`^# ${name}\n(0x00000000\t0\t!\t.*\n)*0x00000000\t4\theader\\.version\t`), name);
      assertSameRun(runModule('map', name, snapshot, 'UTC'), expected);
      const file = orvane.openSnapshot(name, snapshot);
      const chunks = [];
      const result = file.run('map', (chunk) => chunks.push(Buffer.from(chunk)));
      assert.ok(Buffer.concat(chunks).equals(expected.stdout), `${name} read in pieces`);
      assert.strictEqual(result.status, expected.status);
      file.close();
    }
  });

  test('a snapshot whose read fails throws that failure, and the next run works', () => {
    const bytes = sample();
    const file = orvane.openSnapshotBy('gone.snapshot', bytes.length, (offset, size) => {
      if (offset > 1000) throw new Error('the file went away');
      return bytes.subarray(offset, offset + size);
    });
    assert.throws(() => file.run('json', () => {}), /the file went away/);
    assert.strictEqual(orvane.openSnapshot('sample.snapshot', bytes).run('check').status, 0);
  });
});

// The module's commercial over the bytes of the file, as the program runs in place.
function moduleMessages(result) {
  return Buffer.concat(result.messages.map((m) => Buffer.from(m.bytes)));
}

function runModuleList(name, bytes, format, mask) {
  const chunks = [];
  const result = orvane.commercialList(name, bytes, format, mask, (chunk) => chunks.push(Buffer.from(chunk)));
  return {status: result.status, stdout: Buffer.concat(chunks), stderr: moduleMessages(result), file: Buffer.from(bytes)};
}

function runModuleMark(name, bytes, listName, listText, replace, mask) {
  const result = orvane.commercialMark(name, bytes, listName, Buffer.from(listText), replace, mask);
  return {status: result.status, stdout: Buffer.alloc(0), stderr: moduleMessages(result), file: Buffer.from(result.bytes)};
}

function checkListing(name, bytes) {
  scratchFile(name, bytes);
  for (const format of ['edl', 'ffmetadata']) {
    for (const mask of [1, 2, 0x30]) {
      const expected = runNative('commercial', [`--list=${format}`, '-f', String(mask), name]);
      const actual = runModuleList(name, bytes, format, mask);
      assert.doesNotThrow(() => assertSameRun(actual, expected), `${name} ${format} mask ${mask}`);
      assert.ok(actual.file.equals(bytes), `${name}: listing changed the bytes`);
    }
  }
}

const k_lists = [
  {name: 'breaks.edl', text: '10\t20\t3\n30.5 40.25 0\n50 55 1\n## a comment\n1:02.5 1:10 3\n'},
  {name: 'breaks.txt',
   text: 'FILE PROCESSING COMPLETE  20000 FRAMES AT  2997\n-------------------\n300\t600\n900\t1200\n'},
  {name: 'two.edl', text: '100 200\n300 400 3\n'},
  {name: 'bad.edl', text: 'hello there\n'},
  {name: 'empty.edl', text: ''},
];

// `commercial --edl LIST [--replace] -f MASK NAME` run natively on a copy of bytes.
function markNative(name, bytes, list, replace, mask) {
  scratchFile(list.name, list.text);
  scratchFile(name, bytes);
  const options = ['--edl', list.name, ...(replace ? ['--replace'] : []), '-f', String(mask), name];
  const run = runNative('commercial', options);
  run.file = fs.readFileSync(path.join(scratch, name));
  run.what = `${name} ${options.join(' ')}`;
  return run;
}

function checkMarking(name, bytes) {
  for (const list of k_lists) {
    for (const replace of [false, true]) {
      for (const mask of [1, 4]) {
        const expected = markNative(name, bytes, list, replace, mask);
        const actual = runModuleMark(name, bytes, list.name, list.text, replace, mask);
        assert.doesNotThrow(() => assertSameRun(actual, expected), expected.what);
        assert.ok(actual.file.equals(expected.file), `${expected.what}: the marked file differs`);
      }
    }
  }
}

// Offsets from record 1 in nanoseconds, as BigInts, for checks of the module's own.
function offsetsOf(bytes) {
  const offsets = [];
  const records = Math.floor(bytes.length / 32);
  if (records < 2) return offsets;
  const base = bytes.readBigUInt64BE(32 + 16);
  for (let n = 1; n < records; ++n) offsets.push(BigInt.asIntN(64, bytes.readBigUInt64BE(32 * n + 16) - base));
  return offsets;
}

// The EDL runs of the program's --list, as the view shows them.
function nativeRuns(name, bytes, mask) {
  scratchFile(name, bytes);
  const run = runNative('commercial', ['--list', '-f', String(mask), name]);
  return run.stdout.toString().split('\n').filter((l) => l !== '').map((l) => l.split('\t'));
}

// Only flag bytes (byte 1 of each whole record) differ between a and b.
function onlyFlagsDiffer(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i] && (i % 32 !== 1 || i >= a.length - (a.length % 32))) return false;
  }
  return true;
}

describe('index files', () => {
  test('listings of generated indexes are the program\'s', () => {
    checkListing('rising.idx', generate('make_big_index', 'rising.idx', '20000', 'rising'));
    checkListing('back.idx', generate('make_big_index', 'back.idx', '3000', 'alternating'));
    // Marked records before record 1's time: FFmpeg metadata leaves out the
    // break that ends before 0, with the program's note.
    const early = Buffer.alloc(32 * 5);
    const stamps = [0n, -2000000000n, 1000000000n, 500000000n];
    stamps.forEach((offset, i) => {
      early[32 * (i + 1) + 1] = i % 2;
      early.writeBigUInt64BE(10n ** 18n + offset, 32 * (i + 1) + 16);
    });
    checkListing('early.idx', early);
    const listed = runModuleList('early.idx', early, 'ffmetadata', 1);
    assert.strictEqual(listed.stderr.toString(),
        '*** NOTE: early.idx: left out 1 break that ends before the first record\'s time\n');
  });

  test('marking with EDL and Comskip lists writes the program\'s bytes', () => {
    checkMarking('rising.idx', generate('make_big_index', 'rising.idx', '20000', 'rising'));
  });

  test('cut, empty and foreign files give the program\'s messages', () => {
    const rising = generate('make_big_index', 'rising.idx', '2000', 'rising');
    const cases = [
      {name: 'cut.idx', bytes: rising.subarray(0, rising.length - 5)},
      {name: 'one.idx', bytes: rising.subarray(0, 32)},
      {name: 'empty.idx', bytes: Buffer.alloc(0)},
      {name: 'sample.snapshot', bytes: fs.readFileSync(process.env.ORVANE_SAMPLE)},
    ];
    for (const c of cases) {
      checkListing(c.name, c.bytes);
      checkMarking(c.name, c.bytes);
    }
  });

  test('an opened index tells its records, length and whether its times rise', () => {
    const rising = generate('make_big_index', 'rising.idx', '20000', 'rising');
    const cases = [
      {name: 'rising.idx', bytes: rising},
      {name: 'cut.idx', bytes: rising.subarray(0, rising.length - 7)},
      {name: 'back.idx', bytes: generate('make_big_index', 'back.idx', '3000', 'alternating')},
      {name: 'random.idx', bytes: generate('make_big_index', 'random.idx', '3000', 'random')},
      {name: 'one.idx', bytes: rising.subarray(0, 32)},
      {name: 'empty.idx', bytes: Buffer.alloc(0)},
    ];
    for (const c of cases) {
      const index = orvane.openIndex(c.name, c.bytes);
      try {
        const offsets = offsetsOf(c.bytes);
        const fall = offsets.findIndex((o, i) => i > 0 && o < offsets[i - 1]);
        assert.strictEqual(index.records, Math.floor(c.bytes.length / 32), c.name);
        assert.strictEqual(index.fragmentBytes, c.bytes.length % 32, c.name);
        assert.strictEqual(index.firstFall, fall < 0 ? 0 : fall + 1, c.name);
        assert.strictEqual(index.timesRise, fall < 0, c.name);
        const last = offsets.length > 0 ? offsets[offsets.length - 1] : 0n;
        assert.strictEqual(BigInt(Math.round(index.lengthSeconds * 1e9)), last, c.name);
        if (index.timesRise && offsets.length > 1) {
          // The program's chapters end at the last record.
          const chapters = runNative('commercial', ['--list=ffmetadata', scratchFile(c.name, c.bytes)]).stdout.toString();
          assert.strictEqual(chapters.trimEnd().split('\n').at(-2), `END=${last}`, c.name);
        }
      } finally {
        index.close();
      }
    }
  });

  test('the records\' lines and summary are the program\'s --records and --records=summary', () => {
    const cases = [
      ['rising.idx', generate('make_big_index', 'rising.idx', '5000', 'rising')],
      ['random.idx', generate('make_big_index', 'random.idx', '70000', 'random')],
      ['cut.idx', Buffer.concat([generate('make_big_index', 'cut.idx', '40'), Buffer.from('abc')])],
      ['empty.idx', Buffer.alloc(0)],
    ];
    for (const [name, bytes] of cases) {
      const file = scratchFile(name, bytes);
      const lines = runNative('commercial', ['--records', file]).stdout.toString();
      const summary = runNative('commercial', ['--records=summary', file]).stdout.toString();
      const index = orvane.openIndex(name, bytes);
      try {
        const records = Math.floor(bytes.length / 32);
        assert.strictEqual(index.recordLines(0, records + 5), lines, name);
        // A page of lines from the middle: the lines of those records.
        const from = Math.floor(records / 2);
        const page = lines.split('\n').slice(from, from + 7).join('\n');
        assert.strictEqual(index.recordLines(from, 7), records === 0 ? '' : `${page}\n`, name);
        assert.strictEqual(index.recordsSummary(), summary, name);
      } finally {
        index.close();
      }
    }
  });

  test('the nearest record to a time is the one a search of the offsets finds', () => {
    const bytes = generate('make_big_index', 'rising.idx', '3000', 'rising');
    const offsets = offsetsOf(bytes);
    const index = orvane.openIndex('rising.idx', bytes);
    try {
      for (const seconds of [-5, 0, 0.01, 1, 12.3456789, 50, 99.98, 1e6]) {
        const found = index.nearest(seconds);
        const at = BigInt(Math.trunc(seconds * 1e9));
        let best = 0;
        for (let i = 1; i < offsets.length; ++i) {
          const d = (x) => (x < 0n ? -x : x);
          if (d(offsets[i] - at) < d(offsets[best] - at)) best = i;
        }
        assert.strictEqual(found.record, best + 1, `at ${seconds} s`);
        assert.strictEqual(BigInt(Math.round(Number(found.text) * 1e9)), offsets[best], `at ${seconds} s`);
      }
    } finally {
      index.close();
    }
    assert.strictEqual(orvane.openIndex('one.idx', bytes.subarray(0, 32)).nearest(3), null);
  });

  test('an index opened as one copy from pieces is marked in place, and its flag changes undo it', () => {
    const name = 'pieces.idx';
    // A partial record at the end, which no marking changes.
    const bytes = Buffer.concat([generate('make_big_index', name, '60000', 'rising'), Buffer.from([1, 2, 3])]);
    const progress = [];
    const index = orvane.openIndexBy(name, bytes.length, (offset, size) => bytes.subarray(offset, offset + size),
                                     (done, size) => progress.push([done, size]));
    try {
      assert.deepStrictEqual(progress, [[bytes.length, bytes.length]]);
      assert.ok(Buffer.from(index.bytes()).equals(bytes), 'the bytes read');
      assert.deepStrictEqual(new TextDecoder().decode(index.listing(1).edl).split('\n').filter((l) => l !== '')
        .map((l) => l.split('\t')), nativeRuns(name, bytes, 1));
      const list = {name: 'pieces.edl', text: '1000\t1012.5\t3\n'};
      const before = index.flags();
      assert.strictEqual(before.length, 60000);
      const result = index.applyMore(list.name, Buffer.from(list.text), true, 3);
      const expected = markNative(name, bytes, list, true, 3);
      const actual = {status: result.status, stdout: Buffer.alloc(0), stderr: moduleMessages(result)};
      assert.doesNotThrow(() => assertSameRun(actual, expected), expected.what);
      assert.ok(Buffer.from(index.bytes()).equals(expected.file), `${expected.what}: the marked file differs`);
      const changes = index.flagChanges(before);
      assert.ok(changes.records.length > 0);
      for (let i = 0; i < changes.records.length; ++i) {
        const n = changes.records[i];
        assert.strictEqual(changes.before[i], bytes[32 * n + 1], `record ${n} before`);
        assert.strictEqual(changes.after[i], expected.file[32 * n + 1], `record ${n} after`);
      }
      index.setFlags(changes.records, changes.before);
      assert.ok(Buffer.from(index.bytes()).equals(bytes), 'undone, the bytes read');
      index.setFlags(changes.records, changes.after);
      assert.ok(Buffer.from(index.bytes({marked: true})).equals(expected.file), 'made again');
    } finally {
      index.close();
    }
  });

  test('a step of records from the nearest record stays within the index', () => {
    const bytes = generate('make_big_index', 'rising.idx', '3000', 'rising');
    const offsets = offsetsOf(bytes);
    const index = orvane.openIndex('rising.idx', bytes);
    try {
      const cases = [
        {seconds: 50, records: 1}, {seconds: 50, records: -1}, {seconds: 50, records: 30}, {seconds: 0, records: -1},
        {seconds: 0, records: 1}, {seconds: 1e6, records: 1}, {seconds: 1e6, records: -2}, {seconds: 12.3, records: 0},
      ];
      for (const c of cases) {
        const what = `${c.records} from ${c.seconds} s`;
        const wanted = Math.min(Math.max(index.nearest(c.seconds).record + c.records, 1), offsets.length);
        const found = index.step(c.seconds, c.records);
        assert.strictEqual(found.record, wanted, what);
        assert.strictEqual(BigInt(Math.round(Number(found.text) * 1e9)), offsets[wanted - 1], what);
        assert.strictEqual(found.seconds, Number(found.text), what);
      }
    } finally {
      index.close();
    }
    assert.strictEqual(orvane.openIndex('one.idx', bytes.subarray(0, 32)).step(3, 1), null);
  });

  test('each flag bit\'s runs are the runs that --list -f BIT lists', () => {
    // Bit 1 as generated, bits 2 and 8 marked over it, and a file whose times go back and forth.
    generate('make_big_index', 'bits.idx', '18000', 'rising');
    fs.writeFileSync(path.join(scratch, 'two.edl'), '10\t20\t3\n30.5\t31\t3\n');
    fs.writeFileSync(path.join(scratch, 'eight.edl'), '15\t40\t3\n190\t199.9\t3\n');
    assert.strictEqual(runNative('commercial', ['--edl', 'two.edl', '-f', '2', 'bits.idx']).status, 0);
    assert.strictEqual(runNative('commercial', ['--edl', 'eight.edl', '-f', '8', 'bits.idx']).status, 0);
    // Every record of back.idx under bit 4: its runs end where the time falls.
    generate('make_big_index', 'back.idx', '3000', 'alternating');
    fs.writeFileSync(path.join(scratch, 'all.edl'), '0\t2000000000\t3\n');
    assert.strictEqual(runNative('commercial', ['--edl', 'all.edl', '-f', '4', 'back.idx']).status, 0);
    const back = fs.readFileSync(path.join(scratch, 'back.idx'));
    const cases = [
      {name: 'bits.idx', bytes: fs.readFileSync(path.join(scratch, 'bits.idx')), present: 11},
      {name: 'back.idx', bytes: back, present: 4},
      {name: 'one.idx', bytes: back.subarray(0, 32), present: 0},
    ];
    for (const c of cases) {
      const index = orvane.openIndex(c.name, c.bytes);
      try {
        assert.strictEqual(index.flagBits(), c.present, c.name);
        for (const bits of [1, 2, 8, 10, 4]) {
          const what = `${c.name} -f ${bits}`;
          const listed = runNative('commercial', ['--list', '-f', String(bits), c.name]);
          const lines = listed.stdout.toString().split('\n').filter((line) => /^-?[0-9]/.test(line));
          const runs = index.bitRuns(bits);
          assert.strictEqual(runs.first.length, lines.length, what);
          lines.forEach((line, i) => {
            const [first, last] = line.split('\t').map(Number);
            assert.ok(Math.abs(runs.first[i] - first) < 1e-9 && Math.abs(runs.last[i] - last) < 1e-9,
                      `${what}: run ${i} ${runs.first[i]} ${runs.last[i]} against ${line}`);
          });
        }
      } finally {
        index.close();
      }
    }
  });

  test('runs, an edit and an import give the program\'s listing and bytes', () => {
    const name = 'edit.idx';
    const bytes = generate('make_big_index', name, '60000', 'rising');
    const index = orvane.openIndex(name, bytes);
    try {
      const listed = index.runs(1);
      assert.strictEqual(listed.status, 0);
      assert.deepStrictEqual(listed.runs.map((r) => [r.first, r.last, '3']), nativeRuns(name, bytes, 1));
      assert.strictEqual(listed.runs.length, 2);
      assert.ok(Buffer.from(index.bytes()).equals(bytes), 'saving with no edit gives the input back');

      // The page's list: the first break's end moved, a break added, the second deleted.
      const breaks = listed.runs.map((r) => ({first: r.first, last: r.last}));
      breaks[0].last = index.nearest(listed.runs[0].lastSeconds + 20).text;
      breaks.splice(1, 1);
      breaks.push({first: index.nearest(1000).text, last: index.nearest(1012.5).text});
      const edl = orvane.edlOf(breaks);
      const edited = index.apply('page.edl', Buffer.from(edl), true, 1);
      assert.strictEqual(edited.status, 0, moduleMessages(edited).toString());
      const expected = markNative(name, bytes, {name: 'page.edl', text: edl}, true, 1);
      const saved = Buffer.from(index.bytes({marked: true}));
      assert.ok(saved.equals(expected.file), 'the saved index is the program\'s');
      assert.ok(onlyFlagsDiffer(saved, bytes), 'only flag bytes changed');
      assert.deepStrictEqual(index.runs(1, {marked: true}).runs.map((r) => ({first: r.first, last: r.last})), breaks);

      // A Comskip list imported on top, with and without --replace.
      const comskip = {name: 'import.txt', text: k_lists[1].text};
      for (const replace of [false, true]) {
        index.apply('page.edl', Buffer.from(edl), true, 1);
        const imported = index.applyMore(comskip.name, Buffer.from(comskip.text), replace, 1);
        const native = markNative(name, saved, comskip, replace, 1);
        assertSameRun({status: imported.status, stdout: Buffer.alloc(0), stderr: moduleMessages(imported)}, native);
        assert.ok(Buffer.from(index.bytes({marked: true})).equals(native.file), `import, replace ${replace}`);
      }
    } finally {
      index.close();
    }
  });

  test('an import whose continued value never ends is refused at the line limit, as the program refuses it', () => {
    const name = 'rising.idx';
    const bytes = generate('make_big_index', name, '2000', 'rising');
    // Line 3 of 7 bytes, then lines of 2 that each add 3 with their line
    // feed: line 1,367 takes the value past 4,096 bytes.
    const list = {name: 'endless.ffmeta', text: ';FFMETADATA1\n[CHAPTER]\ntitle=\\\n' + 'x\\\n'.repeat(1 << 20)};
    const expected = markNative(name, bytes, list, false, 1);
    const actual = runModuleMark(name, bytes, list.name, list.text, false, 1);
    assert.strictEqual(actual.stderr.toString(), '*** ERROR: endless.ffmeta:1367: line is longer than 4096 bytes\n');
    assertSameRun(actual, expected);
    assert.ok(actual.file.equals(bytes), 'the refused import changed the bytes');
  });

  test('a 2^21-record index opens, lists, takes an edit and saves', (t) => {
    const name = 'huge.idx';
    const bytes = generate('make_big_index', name, String(2 ** 21), 'rising');
    const times = {};
    const timed = (what, call) => {
      const started = process.hrtime.bigint();
      const value = call();
      times[what] = Number(process.hrtime.bigint() - started) / 1e6;
      return value;
    };
    const index = timed('open', () => orvane.openIndex(name, bytes));
    try {
      const runs = timed('runs', () => index.runs(1)).runs;
      assert.deepStrictEqual(runs.map((r) => [r.first, r.last, '3']), nativeRuns(name, bytes, 1));
      const breaks = runs.map((r) => ({first: r.first, last: r.last}));
      breaks[0].first = timed('snap', () => index.nearest(runs[0].firstSeconds - 30)).text;
      const edl = orvane.edlOf(breaks);
      const saved = timed('edit and save', () => {
        index.apply('page.edl', Buffer.from(edl), true, 1);
        return index.bytes({marked: true});
      });
      const expected = markNative(name, bytes, {name: 'page.edl', text: edl}, true, 1);
      assert.ok(Buffer.from(saved).equals(expected.file), 'the saved index is the program\'s');
    } finally {
      index.close();
    }
    t.diagnostic(`64 MiB index, ms: ${JSON.stringify(times)}`);
  });
});

// The usage error that the program prints before its Try line, as the
// module reports it alone.
function usageError(run) {
  return run.stderr.toString('latin1').split('\n')[0] + '\n';
}

describe('break-list formats', () => {
  // Lists of the formats that no form of --list writes, as Comskip writes them.
  const k_samples = {
    videoredo: {name: 'rec.Vprj', text: '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
      '<VideoReDoProject Version="3">\n<CutList>\n' +
      '<Cut><CutTimeStart>1203600000</CutTimeStart> <CutTimeEnd>1873200000</CutTimeEnd> </Cut>\n' +
      '</CutList>\n</VideoReDoProject>\n'},
    beyondtv: {name: 'rec.chapters.xml', text: '<cutlist>\n<Region><start comment="0:02:00.48">1204800000</start>' +
      '<end comment="0:03:07.44">1874400000</end></Region>\n</cutlist>\n'},
  };
  const k_rates = [undefined, '25', '30000/1001'];

  // `commercial --list=FORMAT [--fps RATE] -f MASK NAME`, natively and in the module.
  function listBoth(name, bytes, format, fps, mask) {
    const expected = runNative('commercial', [`--list=${format}`, ...(fps ? ['--fps', fps] : []), '-f', String(mask), name]);
    const chunks = [];
    const result = orvane.commercialList(name, bytes, format, mask, (chunk) => chunks.push(Buffer.from(chunk)), {fps: fps});
    return {expected, actual: {status: result.status, stdout: Buffer.concat(chunks), stderr: moduleMessages(result)}};
  }

  test('the tables name every format that --list= and --edl-format take, in the program\'s order', () => {
    const names = (rows) => rows.map((r) => r.name).join(', ').replace(/, ([^,]*)$/, ' or $1');
    const writers = orvane.listWriteFormats();
    const readers = orvane.listReadFormats();
    assert.strictEqual(writers[0].name, 'edl');
    assert.ok(writers.every((w) => readers.some((r) => r.name === w.name)), 'every form written is read');
    assert.ok(readers.every((r) => r.suffixes.every((suffix) => suffix.startsWith('.'))));
    scratchFile('names.edl', '');
    assert.strictEqual(runNative('commercial', ['--list=nope', 'names.edl']).stderr.toString().split('\n')[0],
        `*** ERROR: Unknown list format nope (${names(writers)})`);
    assert.strictEqual(runNative('commercial', ['--edl', 'names.edl', '--edl-format=nope', 'names.edl']).stderr.toString().split('\n')[0],
        `*** ERROR: Unknown break list format nope (${names(readers)})`);
    for (const writer of writers) {
      const run = runNative('commercial', [`--list=${writer.name}`, 'names.edl']);
      assert.strictEqual(run.status === 0, !writer.needsFps, `${writer.name}: ${run.stderr}`);
    }
  });

  test('every form of the writers\' table exports as the program lists it', () => {
    const name = 'formats.idx';
    const bytes = generate('make_big_index', name, '20000', 'rising');
    for (const writer of orvane.listWriteFormats()) {
      for (const fps of k_rates) {
        for (const mask of [1, 2]) {
          const what = `--list=${writer.name} --fps ${fps} -f ${mask}`;
          const {expected, actual} = listBoth(name, bytes, writer.name, fps, mask);
          if (writer.needsFps && !fps) {
            assert.strictEqual(expected.status, 1, what);
            assert.strictEqual(actual.status, 1, what);
            assert.strictEqual(actual.stderr.toString('latin1'), usageError(expected), what);
            assert.strictEqual(actual.stdout.length, 0, what);
            continue;
          }
          assert.doesNotThrow(() => assertSameRun(actual, expected), what);
          if (mask === 1) assert.ok(expected.stdout.length > 0, what);
        }
      }
    }
    for (const [format, fps] of [['nope', '25'], ['edl', 'fast'], ['comskip', '0']]) {
      const {expected, actual} = listBoth(name, bytes, format, fps, 1);
      assert.strictEqual(expected.status, 1);
      assert.strictEqual(actual.status, 1);
      assert.strictEqual(actual.stderr.toString('latin1'), usageError(expected), `${format} ${fps}`);
    }
  });

  test('every format of the readers\' table imports as the program marks with it', () => {
    const name = 'formats.idx';
    const marked = generate('make_big_index', name, '20000', 'rising');
    // The lists: each form the program writes at 25 frames a second, and the samples.
    const lists = Object.assign({}, k_samples);
    for (const writer of orvane.listWriteFormats()) {
      scratchFile(name, marked);
      const run = runNative('commercial', [`--list=${writer.name}`, '--fps', '25', name]);
      assert.strictEqual(run.status, 0, run.stderr.toString());
      lists[writer.name] = {name: `listed.${writer.name}`, text: run.stdout.toString('latin1')};
    }
    // The plain index to mark: the same records with no flag set.
    const plain = Buffer.from(marked);
    for (let at = 32; at + 32 <= plain.length; at += 32) plain[at + 1] = 0;
    for (const reader of orvane.listReadFormats()) {
      const list = lists[reader.name];
      assert.ok(list, `a list of ${reader.name} to import`);
      for (const format of [undefined, reader.name]) {
        for (const fps of k_rates) {
          const options = [...(format ? ['--edl-format', format] : []), ...(fps ? ['--fps', fps] : [])];
          scratchFile(list.name, Buffer.from(list.text, 'latin1'));
          scratchFile(name, plain);
          const expected = runNative('commercial', ['--edl', list.name, ...options, '-f', '1', name]);
          expected.file = fs.readFileSync(path.join(scratch, name));
          const result = orvane.commercialMark(name, plain, list.name, Buffer.from(list.text, 'latin1'), false, 1,
                                               {format: format, fps: fps});
          const actual = {status: result.status, stdout: Buffer.alloc(0), stderr: moduleMessages(result)};
          const what = `${reader.name} ${options.join(' ')}`;
          assert.doesNotThrow(() => assertSameRun(actual, expected), what);
          assert.ok(Buffer.from(result.bytes).equals(expected.file), `${what}: the marked file differs`);
          if (fps === '25') assert.ok(!expected.file.equals(plain), `${what}: marks breaks`);
        }
      }
    }
    for (const [format, fps] of [['nope', '25'], ['edl', 'fast']]) {
      scratchFile('usage.edl', '10 20 3\n');
      const expected = runNative('commercial', ['--edl', 'usage.edl', '--edl-format', format, '--fps', fps, name]);
      const result = orvane.commercialMark(name, plain, 'usage.edl', Buffer.from('10 20 3\n'), false, 1, {format, fps});
      assert.strictEqual(expected.status, 1);
      assert.strictEqual(result.status, 1);
      assert.strictEqual(moduleMessages(result).toString('latin1'), usageError(expected), `${format} ${fps}`);
    }
  });

  test('a Comskip header\'s rate is the one the reader takes, and --fps at it marks the same', () => {
    const name = 'rates.idx';
    const marked = generate('make_big_index', name, '20000', 'rising');
    const cases = [
      [2397, '24000/1001'],
      [2997, '30000/1001'],
      [5994, '60000/1001'],
      [2500, '25'],
      [2400, '24'],
      [1234, '617/50'],
    ];
    for (const [hundredths, rate] of cases) {
      const text = `FILE PROCESSING COMPLETE  20000 FRAMES AT  ${hundredths}\n-------------------\n300\t600\n`;
      assert.strictEqual(orvane.comskipHeaderRate(Buffer.from(text)), rate, String(hundredths));
      assert.strictEqual(orvane.comskipHeaderRate(Buffer.from(`\ufeff \r\n${text.replace('\n', '\r\n')}`)), rate);
      const results = ['', `--fps=${rate}`].map((fps) => {
        scratchFile('rates.txt', text);
        scratchFile(name, marked);
        const run = runNative('commercial', ['--edl', 'rates.txt', ...(fps ? [fps] : []), '--replace', name]);
        assert.strictEqual(run.status, 0, `${hundredths} ${fps}: ${run.stderr}`);
        return fs.readFileSync(path.join(scratch, name));
      });
      assert.ok(results[0].equals(results[1]), `${hundredths}: --fps=${rate} marks as the header does`);
    }
    for (const text of ['3000\t6000\n', '10 20 3\n', 'FILE PROCESSING COMPLETE 100 FRAMES AT 0\n',
                        'FILE PROCESSING COMPLETE 100 FRAMES AT fast\n', '', ';FFMETADATA1\n']) {
      assert.strictEqual(orvane.comskipHeaderRate(Buffer.from(text)), null, JSON.stringify(text));
    }
  });
});

describe('recognising files', () => {
  // A transport stream's eight packets, an MP4's file type box, and bytes
  // that are none of them.
  const transport = Buffer.alloc(8 * 188);
  for (let i = 0; i < 8; ++i) transport[i * 188] = 0x47;
  // An m2ts (a 4-byte time stamp before each packet), and a transport
  // stream cut one byte into a packet, whose first sync byte is at 187.
  const m2ts = Buffer.alloc(8 * 192);
  for (let i = 0; i < 8; ++i) m2ts[4 + i * 192] = 0x47;
  const cut = Buffer.alloc(9 * 188);
  for (let i = 0; i < 9; ++i) cut[187 + i * 188] = 0x47;
  const mp4 = Buffer.concat([Buffer.from([0, 0, 0, 24]), Buffer.from('ftypisom'), Buffer.alloc(12)]);

  test('the page is told what commercial refuses, in commercial\'s words', () => {
    const cases = [
      {name: 'sample.snapshot', bytes: fs.readFileSync(process.env.ORVANE_SAMPLE)},
      {name: 'stream.ts', bytes: transport},
      {name: 'stream.m2ts', bytes: m2ts},
      {name: 'cut.ts', bytes: cut},
      {name: 'movie.mp4', bytes: mp4},
    ];
    for (const c of cases) {
      scratchFile(c.name, c.bytes);
      const refusal = runNative('commercial', ['--list', c.name]).stderr.toString();
      const recognised = orvane.recognise(c.bytes);
      assert.notStrictEqual(recognised.kind, 0, c.name);
      assert.ok(refusal.includes(`${c.name} is ${recognised.name}, not an index file`), `${c.name}: ${refusal}`);
    }
  });

  test('other bytes are nothing recognised, and a snapshot is kind 5', () => {
    const rising = generate('make_big_index', 'rising.idx', '100', 'rising');
    assert.deepStrictEqual(orvane.recognise(rising), {kind: 0, name: null});
    assert.deepStrictEqual(orvane.recognise(Buffer.alloc(0)), {kind: 0, name: null});
    assert.strictEqual(orvane.recognise(fs.readFileSync(process.env.ORVANE_SAMPLE)).kind, 5);
  });
});

describe('messages in words', () => {
  let sentences;
  before(async () => {
    const url = require('node:url').pathToFileURL(path.join(__dirname, '../page/message_sentences.js'));
    sentences = await import(url.href);
  });

  test('every form of message that either core can give has its sentence on the page', () => {
    const forms = orvane.messageForms();
    for (const program of ['guidedump', 'commercial']) {
      assert.ok(forms.filter((form) => form.program === program).length > 10, program);
    }
    assert.deepStrictEqual(sentences.formsWithoutSentence(forms), []);
    // A form that the page has no words for is found.
    const added = forms.concat([{program: 'commercial', name: 'a_new_message', pattern: 'something new %s'}]);
    assert.deepStrictEqual(sentences.formsWithoutSentence(added), ['commercial a_new_message']);
  });

  test('the messages of damaged snapshots, lists and indexes are each of a form, said in words', () => {
    const say = sentences.makeSentences(orvane.messageForms()).say;
    const said = new Set();
    const sayAll = (program, result) => {
      for (const message of result.messages) {
        const line = Buffer.from(message.bytes).toString('latin1');
        const words = say(program, line);
        assert.notStrictEqual(words.name, null, `${program}: ${line}`);
        assert.doesNotMatch(words.sentence, /\*\*\*|%/, line);
        said.add(`${program} ${words.name}`);
      }
    };
    const bytes = fs.readFileSync(process.env.ORVANE_SAMPLE);
    for (const damaged of [withByte(bytes, 3, 0x7f), withByte(bytes, 32 + 776 + 5, 0x42), bytes.subarray(0, 20),
                           bytes.subarray(0, 809), bytes.subarray(0, 2000), bytes.subarray(0, bytes.length - 1)]) {
      sayAll('guidedump', orvane.guidedump('check', 'damaged.snapshot', damaged));
    }
    const rising = generate('make_big_index', 'rising.idx', '2000', 'rising');
    sayAll('commercial', orvane.commercialList('cut.idx', rising.subarray(0, rising.length - 5), 'edl', 1));
    sayAll('commercial', orvane.commercialList('sample.snapshot', bytes, 'edl', 1));
    sayAll('commercial', orvane.commercialList('rec.idx', rising, 'comskip', 1));
    sayAll('commercial', orvane.commercialList('rec.idx', rising, 'edl', 1, null, {fps: 'fast'}));
    const lists = [['bad.edl', 'hello there\n'], ['mute.edl', '10 20 1\n30 40 0\n'], ['cut.Vprj', '<VideoReDoProject>']];
    for (const [name, text] of lists) sayAll('commercial', orvane.commercialMark('rec.idx', rising, name, Buffer.from(text), false, 1));
    for (const name of ['guidedump soft_check', 'guidedump show_cut', 'guidedump header_unread', 'commercial foreign_file',
                        'commercial fragment_bytes', 'commercial list_needs_rate', 'commercial frame_rate',
                        'commercial list_line_error', 'commercial skipped_line']) {
      assert.ok(said.has(name), `${name} among ${[...said].join(', ')}`);
    }
  });
});
