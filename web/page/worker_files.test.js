// The worker lets go of a file's index or snapshot when the file is
// dropped, as the page drops the last file before it opens another.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {OP} from './protocol.js';
import {dropFile, putFile, setOrvaneModule} from './worker_files.js';
import {INDEX_OPERATIONS} from './worker_index.js';
import {SNAPSHOT_OPERATIONS} from './worker_snapshot.js';

// The worker's synchronous reader, over the Blob's bytes kept beside it.
/** @type {Map<Blob, ArrayBuffer>} */
const blobBytes = new Map();
/** @type {any} */ (globalThis).FileReaderSync = class {
  /** @param {Blob} blob */
  readAsArrayBuffer(blob) {
    return blobBytes.get(blob) || new ArrayBuffer(0);
  }
};

// The fake's status of a pass that ran: any token the operations only pass on.
const FAKE_OK = 'ok';

/** The module's face as the index operations use it, counting what is open. */
function fakeModule() {
  const open = new Set();
  return {
    open,
    constants: () => ({commercialStatusOk: FAKE_OK}),
    /** @param {string} name */
    openIndexBy(name) {
      const file = {
        records: 1,
        fragmentBytes: 0,
        lengthSeconds: 0,
        lengthText: '0',
        timesRise: true,
        firstFall: 0,
        listing: () => ({status: FAKE_OK, messages: [], edl: new Uint8Array(0)}),
        close: () => open.delete(file),
        name,
      };
      open.add(file);
      return file;
    },
  };
}

const reply = {chunk() {}, progress() {}, done() {}};

test('dropping the file an index was opened from frees the index', () => {
  const module = fakeModule();
  setOrvaneModule(module);
  const blob = new Blob([new Uint8Array(16)]);
  blobBytes.set(blob, new ArrayBuffer(16));
  putFile('rec.idx', blob);
  INDEX_OPERATIONS[OP.INDEX_OPEN]({name: 'rec.idx', mask: 1}, reply);
  assert.equal(module.open.size, 1);
  dropFile('other.snapshot');
  assert.equal(module.open.size, 1, 'another file dropped keeps the index');
  dropFile('rec.idx');
  assert.equal(module.open.size, 0);
  assert.throws(() => INDEX_OPERATIONS[OP.INDEX_SAVE]({}, reply), /no index is open/);
});

test('a file handed over again under the same name frees the index of the last', () => {
  const module = fakeModule();
  setOrvaneModule(module);
  const blob = new Blob([new Uint8Array(16)]);
  blobBytes.set(blob, new ArrayBuffer(16));
  putFile('rec.idx', blob);
  INDEX_OPERATIONS[OP.INDEX_OPEN]({name: 'rec.idx', mask: 1}, reply);
  putFile('rec.idx', new Blob([]));
  assert.equal(module.open.size, 0);
});

/**
 * The module's face as the snapshot operations use it: a snapshot whose
 * runs write json, counting the snapshots open.
 * @param {string} json
 */
function fakeSnapshotModule(json) {
  const open = new Set();
  return {
    open,
    outputForms: () => [],
    /**
     * @param {string} name
     * @param {number} size
     */
    openSnapshotBy(name, size) {
      const snapshot = {
        name,
        size,
        /** @param {string} _form @param {(chunk: Uint8Array) => void} onChunk */
        run(_form, onChunk) {
          onChunk(new TextEncoder().encode(json));
          return {status: FAKE_OK, messages: []};
        },
        close: () => open.delete(snapshot),
      };
      open.add(snapshot);
      return snapshot;
    },
  };
}

test('opening another file frees the snapshot opened before and the shows it kept', () => {
  const show = '{"program":null,"channel":{"headend_channel":{"name":"KQED"}}}';
  const module = fakeSnapshotModule(`{"header":{},"shows":[${show}],"error":null}`);
  setOrvaneModule(module);
  const blob = new Blob([new Uint8Array(8)]);
  blobBytes.set(blob, new ArrayBuffer(8));
  putFile('guide.snapshot', blob);
  /** @type {any[]} */
  const answers = [];
  const keep = {chunk() {}, progress() {}, done: (/** @type {any} */ data) => answers.push(data)};
  SNAPSHOT_OPERATIONS[OP.SNAPSHOT_OPEN]({name: 'guide.snapshot'}, keep);
  SNAPSHOT_OPERATIONS[OP.SNAPSHOT_SHOW]({name: 'guide.snapshot', index: 0}, keep);
  assert.equal(answers[0].shows, 1);
  assert.equal(answers[1], show);
  assert.equal(module.open.size, 1);
  // The page drops the last file before it hands over the next.
  dropFile('guide.snapshot');
  putFile('next.snapshot', new Blob([]));
  assert.equal(module.open.size, 0);
  assert.throws(
    () => SNAPSHOT_OPERATIONS[OP.SNAPSHOT_SHOW]({name: 'guide.snapshot', index: 0}, keep),
    /has not handed over guide.snapshot/,
  );
});
