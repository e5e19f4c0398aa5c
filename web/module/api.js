// The module's JavaScript face, shared by the page's worker and the tests.
// Each call gives {status, messages}: the program's exit status and its
// messages as bytes (what it writes on standard error, one entry each);
// output goes to onChunk in pieces as the cores write it, each a view into
// the module's memory that is valid only until onChunk returns (copy what
// is kept). esbuild bundles it with what it imports into the module's
// post-js, so that the module and the page's worker share one concatBytes.
import {bytesText, concatBytes} from '../page/bytes.js';

// Runs call with the module's callbacks pointing at onChunk and a message list.
function withCallbacks(onChunk, call) {
  const messages = [];
  Module.onOutput = onChunk || function () {};
  Module.onMessage = function (kind, bytes) { messages.push({kind: kind, bytes: bytes}); };
  try {
    return {status: call(), messages: messages};
  } finally {
    Module.onOutput = null;
    Module.onMessage = null;
  }
}

// A C string on the stack-free heap, freed by the caller.
function heapString(text) {
  const size = lengthBytesUTF8(text) + 1;
  const pointer = _malloc(size);
  stringToUTF8(text, pointer, size);
  return pointer;
}

function heapBytes(bytes) {
  const pointer = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, pointer);
  return pointer;
}

// guidedump's output forms, as the core's table gives them, in its order:
// each {form, option, name, type, suffix, factor}: the form's word (the
// calls' form), its option ('' for the listing, the default), the name and
// MIME type of its output saved as a file and the file's suffix (type and
// suffix '' for a form that writes none), and the most bytes it writes for
// an input byte.
let outputFormRows = null;

function formRows() {
  if (!outputFormRows) {
    const rows = [];
    Module.onOutputForm = function (form, hasOption, name, type, suffix, factor) {
      const option = hasOption ? '--' + form : '';
      rows.push(Object.freeze({form: form, option: option, name: name, type: type, suffix: suffix, factor: factor}));
    };
    try {
      _guidedump_output_forms();
    } finally {
      Module.onOutputForm = null;
    }
    outputFormRows = Object.freeze(rows);
  }
  return outputFormRows;
}

Module.outputForms = function () { return formRows().map((row) => Object.assign({}, row)); };

// The number the module knows form by: its place in the table.
function formNumber(form) {
  const number = formRows().findIndex((row) => row.form === form);
  if (number < 0) throw new Error('unknown form ' + form);
  return number;
}

// The numbers that the cores define and the page compares with, by name:
// foreignKindNone and foreignKindGuideSnapshot (kinds of recognise),
// foreignHeadSize, edlBreakAction (the third field of an EDL line of a
// break), and the programs' exit statuses (commercialStatusOk, ...,
// guidedumpStatusDamaged), and the sizes of a snapshot's records
// (guideHeaderSize, groupDataSize, guideChannelSize, showRecordSize).
let constantTable = null;

function constantValues() {
  if (!constantTable) {
    const table = {};
    Module.onConstant = function (name, value) { table[name] = value; };
    try {
      _orvane_constants();
    } finally {
      Module.onConstant = null;
    }
    constantTable = Object.freeze(table);
  }
  return constantTable;
}

Module.constants = function () { return Object.assign({}, constantValues()); };

// The forms of the cores' messages, every one that each core can give:
// [{program, name, pattern}], program 'guidedump' or 'commercial', pattern
// the line with a printf conversion for each part that varies (commercial's
// without its "*** ERROR: " and the like).
Module.messageForms = function () {
  const forms = [];
  Module.onMessageForm = function (program, name, pattern) {
    forms.push({program: program, name: name, pattern: pattern});
  };
  try {
    _orvane_message_forms();
  } finally {
    Module.onMessageForm = null;
  }
  return forms;
};

// `guidedump [--json|--xmltv|--check] NAME` over the bytes of a snapshot.
Module.guidedump = function (form, name, bytes, onChunk) {
  const number = formNumber(form);
  const namePointer = heapString(name);
  const bytesPointer = heapBytes(bytes);
  try {
    return withCallbacks(onChunk, function () {
      return _guidedump_run(number, namePointer, bytesPointer, bytes.length);
    });
  } finally {
    _free(bytesPointer);
    _free(namePointer);
  }
};

// A snapshot that each run reads afresh in pieces, so that its bytes are
// never whole in the module's memory: read(offset, size) gives up to size
// bytes from offset (fewer at the end), or throws when it cannot.
class SnapshotFile {
  constructor(name, size, read) {
    this.name = name;
    this.size = size;
    this.read = read;
  }

  close() { this.read = null; }

  // `guidedump [--json|--xmltv|--check] NAME` over the snapshot; a read that
  // failed is thrown once the module has let go of what it held.
  run(form, onChunk) {
    const number = formNumber(form);
    const read = this.read;
    let failure = null;
    Module.onRead = function (offset, size) {
      try {
        return read(offset, size);
      } catch (error) {
        failure = error;
        return null;
      }
    };
    const namePointer = heapString(this.name);
    try {
      const result = withCallbacks(onChunk, function () {
        return _guidedump_read(number, namePointer, this.size);
      }.bind(this));
      if (failure) throw failure;
      if (result.status < 0) throw new Error('could not read ' + this.name);
      return result;
    } finally {
      Module.onRead = null;
      _free(namePointer);
    }
  }

  // A copy of the snapshot's bytes.
  bytes() { return this.read(0, this.size).slice(); }
}

// The rows of a show record's table (its 444 bytes), in the listing's
// order: each {depth, kind, label, value, raw}, kind 'block' (a block of the
// listing, its rows following one deeper), 'time' (value the seconds since
// 1970) or 'value'; label the listing's; value in plain words, raw the
// number it is made of ('' for a text).
Module.showFields = function (recordBytes) {
  const rows = [];
  Module.onShowField = function (depth, kind, label, value, raw) {
    rows.push({depth: depth, kind: kind, label: label, value: bytesText(value), raw: raw});
  };
  const pointer = heapBytes(recordBytes);
  try {
    if (_guidedump_show_fields(pointer, recordBytes.length) < 0) throw new Error('a show record is cut short');
  } finally {
    Module.onShowField = null;
    _free(pointer);
  }
  return rows;
};

Module.openSnapshot = function (name, bytes) {
  return new SnapshotFile(name, bytes.length, (offset, size) => bytes.subarray(offset, offset + size));
};

// A snapshot of size bytes that read(offset, size) gives in pieces.
Module.openSnapshotBy = function (name, size, read) { return new SnapshotFile(name, size, read); };

// The bytes of a call's text output (a length, a record's time), as a string.
function textOf(chunks) {
  let text = '';
  for (const chunk of chunks) text += String.fromCharCode.apply(null, chunk);
  return text;
}

// An onChunk that keeps a copy of each chunk in chunks.
function keepInto(chunks) {
  return (chunk) => chunks.push(chunk.slice());
}

// The text of a rate as --fps takes it (25, '29.97', '30000/1001'), '' for none.
function rateText(fps) {
  return fps === undefined || fps === null ? '' : String(fps);
}

// `commercial --list=FORMAT [--fps=RATE] -f MASK NAME` over the index at
// pointer; format is a name of listWriteFormats().
function listAt(name, pointer, size, format, fps, mask, onChunk) {
  const namePointer = heapString(name);
  const formatPointer = heapString(format);
  const ratePointer = heapString(rateText(fps));
  try {
    return withCallbacks(onChunk, function () {
      return _commercial_list(namePointer, pointer, size, formatPointer, ratePointer, mask >>> 0);
    });
  } finally {
    _free(ratePointer);
    _free(formatPointer);
    _free(namePointer);
  }
}

// `commercial --edl LIST_NAME [--edl-format=FORMAT] [--fps=RATE] [--replace]
// -f MASK NAME`, marking the index at pointer in place; options.format is a
// name of listReadFormats() (none: the list is recognised), options.fps the rate.
function markAt(name, pointer, size, listName, listBytes, replace, mask, options = {}) {
  const namePointer = heapString(name);
  const listNamePointer = heapString(listName);
  const listPointer = heapBytes(listBytes);
  const formatPointer = heapString(options.format || '');
  const ratePointer = heapString(rateText(options.fps));
  try {
    return withCallbacks(null, function () {
      return _commercial_mark(namePointer, pointer, size, listNamePointer, listPointer, listBytes.length,
                              formatPointer, ratePointer, replace ? 1 : 0, mask >>> 0);
    });
  } finally {
    _free(ratePointer);
    _free(formatPointer);
    _free(listPointer);
    _free(listNamePointer);
    _free(namePointer);
  }
}

// `commercial --list=FORMAT [--fps=RATE] -f MASK NAME` over the bytes of an
// index file; options.fps is the rate.
Module.commercialList = function (name, bytes, format, mask, onChunk, options = {}) {
  const pointer = heapBytes(bytes);
  try {
    return listAt(name, pointer, bytes.length, format, options.fps, mask, onChunk);
  } finally {
    _free(pointer);
  }
};

// `commercial --edl LIST_NAME [--edl-format=FORMAT] [--fps=RATE] [--replace]
// -f MASK NAME` over the bytes of an index file ({format, fps} in options):
// {status, messages, bytes}, bytes the file as the program leaves it.
Module.commercialMark = function (name, bytes, listName, listBytes, replace, mask, options = {}) {
  const pointer = heapBytes(bytes);
  try {
    const result = markAt(name, pointer, bytes.length, listName, listBytes, replace, mask, options);
    result.bytes = HEAPU8.slice(pointer, pointer + bytes.length);
    return result;
  } finally {
    _free(pointer);
  }
};

// The marked runs of an EDL listing, "START<TAB>END<TAB>3" a line: each as
// its two times' texts and their seconds.
function runsOfListing(text) {
  const runs = [];
  for (const line of text.split('\n')) {
    const fields = line.split('\t');
    if (fields.length !== 3) continue;
    runs.push({first: fields[0], last: fields[1], firstSeconds: Number(fields[0]), lastSeconds: Number(fields[1])});
  }
  return runs;
}

// An index file opened for viewing and editing: its bytes stay in the heap,
// with a second copy that edits are tried on (or, opened as one copy, the
// edits are made on the bytes themselves, and the original is the marked
// copy). Close it to free both.
class IndexFile {
  // fill(pointer) writes the file's size bytes at pointer in the heap.
  constructor(name, size, fill, oneCopy) {
    this.name = name;
    this.size = size;
    this.original = _malloc(Math.max(size, 1));
    fill(this.original);
    this.oneCopy = Boolean(oneCopy);
    if (this.oneCopy) {
      this.marked = this.original;
    } else {
      this.marked = _malloc(Math.max(this.size, 1));
      HEAPU8.copyWithin(this.marked, this.original, this.original + this.size);
    }
    const fields = _malloc(4 * 8);
    const chunks = [];
    try {
      withCallbacks(keepInto(chunks), function () {
        _index_summary(this.original, this.size, fields);
      }.bind(this));
      const values = HEAPF64.subarray(fields >> 3, (fields >> 3) + 4);
      // records: whole records, record 0 included; length: the last record's
      // offset from record 1; timesRise: whether a break is one run of records.
      this.records = values[0];
      this.fragmentBytes = values[1];
      this.lengthSeconds = values[2] / 1e9;
      this.firstFall = values[3];
      this.timesRise = values[3] === 0;
      this.lengthText = textOf(chunks);
    } finally {
      _free(fields);
    }
  }

  close() {
    if (!this.oneCopy) _free(this.marked);
    _free(this.original);
    this.marked = this.original = 0;
  }

  // The listing of the original bytes, or of the marked copy ({marked: true}),
  // at the rate options.fps.
  list(format, mask, onChunk, options = {}) {
    return listAt(this.name, options.marked ? this.marked : this.original, this.size, format, options.fps, mask,
                  onChunk);
  }

  // The runs of records marked with any bit of mask, as --list prints them.
  runs(mask, options = {}) {
    const chunks = [];
    const result = this.list('edl', mask, keepInto(chunks), options);
    result.runs = runsOfListing(new TextDecoder().decode(concatBytes(chunks)));
    return result;
  }

  // The EDL listing of the records marked with any bit of mask, as --list
  // prints it: {status, messages, edl}, edl its bytes.
  listing(mask, options = {}) {
    const chunks = [];
    const result = this.list('edl', mask, keepInto(chunks), options);
    result.edl = concatBytes(chunks);
    // The pieces' memory goes now, not at some later collection, where the
    // runtime can free a buffer.
    for (const chunk of chunks) if (chunk.buffer.transfer) chunk.buffer.transfer(0);
    return result;
  }

  // The record whose time is nearest to seconds after record 1, in an index
  // whose times rise: {record, text, seconds}, or null without a record 1.
  nearest(seconds) {
    const chunks = [];
    let record = 0;
    withCallbacks(keepInto(chunks), function () {
      record = _index_nearest(this.original, this.size, seconds * 1e9);
    }.bind(this));
    if (record === 0) return null;
    const text = textOf(chunks);
    return {record: record, text: text, seconds: Number(text)};
  }

  // The record records after (before, when negative) the one nearest to
  // seconds, held within the index: {record, text, seconds}, or null
  // without a record 1.
  step(seconds, records) {
    const near = this.nearest(seconds);
    if (!near) return null;
    const chunks = [];
    let record = 0;
    withCallbacks(keepInto(chunks), function () {
      record = _index_record_time(this.original, this.size, near.record + records);
    }.bind(this));
    const text = textOf(chunks);
    return {record: record, text: text, seconds: Number(text)};
  }

  // The flag bits that any record carries, in the marked copy
  // ({marked: true}) or the original.
  flagBits(options = {}) {
    return _index_flag_bits(options.marked ? this.marked : this.original, this.size);
  }

  // The runs of records whose flag byte has any of bits, as --list finds
  // them, in the marked copy ({marked: true}) or the original: {first,
  // last}, Float64Arrays of their first and last records' times in seconds.
  bitRuns(bits, options = {}) {
    const pointer = options.marked ? this.marked : this.original;
    const count = _index_bit_runs(pointer, this.size, bits, 0, 0);
    const out = _malloc(Math.max(count, 1) * 16);
    try {
      _index_bit_runs(pointer, this.size, bits, out, count);
      const pairs = HEAPF64.subarray(out >> 3, (out >> 3) + 2 * count);
      const first = new Float64Array(count);
      const last = new Float64Array(count);
      for (let i = 0; i < count; ++i) {
        first[i] = pairs[2 * i];
        last[i] = pairs[2 * i + 1];
      }
      return {first: first, last: last};
    } finally {
      _free(out);
    }
  }

  // The marked copy made anew from the original with the break list (its
  // text and name) applied as `commercial --edl NAME [--replace] -f MASK`,
  // with {format, fps} in options as commercialMark takes them.
  apply(listName, listBytes, replace, mask, options = {}) {
    HEAPU8.copyWithin(this.marked, this.original, this.original + this.size);
    return markAt(this.name, this.marked, this.size, listName, listBytes, replace, mask, options);
  }

  // The list applied on top of the marked copy as it stands.
  applyMore(listName, listBytes, replace, mask, options = {}) {
    return markAt(this.name, this.marked, this.size, listName, listBytes, replace, mask, options);
  }

  // The flag byte of each whole record of the marked copy, in a new array.
  flags() {
    const size = constantValues().indexRecordSize;
    const offset = constantValues().indexFlagOffset;
    const count = Math.floor(this.size / size);
    const flags = new Uint8Array(count);
    const at = this.marked + offset;
    for (let n = 0; n < count; ++n) flags[n] = HEAPU8[at + n * size];
    return flags;
  }

  // The records of the marked copy whose flag bytes differ from flags (as
  // flags() gave them): {records, before, after}, each record's number and
  // its flag byte in flags and now.
  flagChanges(flags) {
    const size = constantValues().indexRecordSize;
    const at = this.marked + constantValues().indexFlagOffset;
    const records = [];
    for (let n = 0; n < flags.length; ++n) if (HEAPU8[at + n * size] !== flags[n]) records.push(n);
    const before = new Uint8Array(records.length);
    const after = new Uint8Array(records.length);
    records.forEach(function (n, i) {
      before[i] = flags[n];
      after[i] = HEAPU8[at + n * size];
    });
    return {records: Uint32Array.from(records), before: before, after: after};
  }

  // Sets the flag byte of each of records (numbers) of the marked copy to values'.
  setFlags(records, values) {
    const size = constantValues().indexRecordSize;
    const at = this.marked + constantValues().indexFlagOffset;
    for (let i = 0; i < records.length; ++i) HEAPU8[at + records[i] * size] = values[i];
  }

  // The marked copy's bytes handed to onPiece in order, each a view into
  // the heap valid only until onPiece returns.
  pieces(onPiece) {
    const piece = 4 << 20;
    for (let at = 0; at < this.size; at += piece) {
      onPiece(HEAPU8.subarray(this.marked + at, this.marked + Math.min(at + piece, this.size)));
    }
  }

  // Lines first to first + count - 1 of `commercial --records` of the
  // marked copy, or of the original ({marked: false}), as text: line 0 is
  // record 0's, the header's.
  recordLines(first, count, options = {}) {
    const pointer = options.marked === false ? this.original : this.marked;
    const chunks = [];
    withCallbacks(keepInto(chunks), function () {
      _index_records(pointer, this.size, first, count);
    }.bind(this));
    return new TextDecoder().decode(concatBytes(chunks));
  }

  // `commercial --records=summary` of the marked copy, or of the original
  // ({marked: false}), as text.
  recordsSummary(options = {}) {
    const pointer = options.marked === false ? this.original : this.marked;
    const chunks = [];
    withCallbacks(keepInto(chunks), function () {
      _index_records_summary(pointer, this.size);
    }.bind(this));
    return new TextDecoder().decode(concatBytes(chunks));
  }

  // The marked copy's bytes, or the original's.
  bytes(options = {}) {
    const pointer = options.marked ? this.marked : this.original;
    return HEAPU8.slice(pointer, pointer + this.size);
  }
}

// The EDL text of a break list: "START<TAB>END<TAB>3" a break, as --list writes it.
Module.edlOf = function (breaks) {
  const end = '\t' + constantValues().edlBreakAction + '\n';
  return breaks.map((b) => b.first + '\t' + b.last + end).join('');
};

Module.openIndex = function (name, bytes) {
  return new IndexFile(name, bytes.length, function (pointer) { HEAPU8.set(bytes, pointer); });
};

// An index file of size bytes opened from its pieces as one copy, which
// the edits change (the page's history keeps what they changed):
// readPiece(offset, size) gives the bytes there (a Uint8Array, copied at
// once), and onProgress(done, size), if given, is told after each piece.
Module.openIndexBy = function (name, size, readPiece, onProgress) {
  const piece = 16 << 20;
  return new IndexFile(name, size, function (pointer) {
    for (let offset = 0; offset < size; offset += piece) {
      const bytes = readPiece(offset, Math.min(piece, size - offset));
      HEAPU8.set(bytes, pointer + offset);
      if (onProgress) onProgress(offset + bytes.length, size);
    }
  }, true);
};

// The break-list formats that an import reads, from commercial's table:
// [{name, usesRate, suffixes}], usesRate when a list of it may count
// frames (then timed by fps), suffixes its files' ('.edl', ...).
Module.listReadFormats = function () {
  const rows = [];
  for (let row = 0; row < _commercial_read_format_count(); ++row) {
    rows.push({
      name: UTF8ToString(_commercial_read_format_name(row)),
      usesRate: _commercial_read_format_uses_rate(row) !== 0,
      suffixes: UTF8ToString(_commercial_read_format_suffixes(row)).split(','),
    });
  }
  return rows;
};

// The forms that an export writes, from commercial's table, the first the
// default: [{name, needsFps}], needsFps when it counts frames at fps.
Module.listWriteFormats = function () {
  const rows = [];
  for (let row = 0; row < _commercial_write_format_count(); ++row) {
    rows.push({
      name: UTF8ToString(_commercial_write_format_name(row)),
      needsFps: _commercial_write_format_needs_rate(row) !== 0,
    });
  }
  return rows;
};

// The frame rate that a Comskip frame list's header gives it, as --fps
// takes it ('24000/1001' for a header of 2397), or null for a list whose
// first line is no such header.
Module.comskipHeaderRate = function (listBytes) {
  const pointer = heapBytes(listBytes);
  const chunks = [];
  try {
    let found = 0;
    withCallbacks(keepInto(chunks), function () {
      found = _commercial_comskip_header_rate(pointer, listBytes.length);
    });
    return found ? textOf(chunks) : null;
  } finally {
    _free(pointer);
  }
};

// How many of a file's first bytes recognise looks at.
Module.foreignHeadSize = function () { return constantValues().foreignHeadSize; };

// What the first bytes of a file say it plainly is: {kind, name}, kind
// foreignKindNone (nothing recognised, so it may be an index) or
// commercial's kind number, name how commercial's refusal names it; a
// guide snapshot is foreignKindGuideSnapshot.
Module.recognise = function (head) {
  const size = Math.min(head.length, Module.foreignHeadSize());
  const pointer = heapBytes(head.subarray(0, size));
  try {
    const kind = _commercial_recognise(pointer, size);
    const name = _commercial_foreign_kind_name(kind);
    return {kind: kind, name: name ? UTF8ToString(name) : null};
  } finally {
    _free(pointer);
  }
};
