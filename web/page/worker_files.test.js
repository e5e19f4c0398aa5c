// The worker lets go of a file's index when the file is dropped, as the page
// drops the last file before it opens another.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {OP} from './protocol.js';
import {dropFile, putFile, setOrvaneModule} from './worker_files.js';
import {INDEX_OPERATIONS} from './worker_index.js';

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
    openIndex(name) {
      const file = {
        records: 1,
        fragmentBytes: 0,
        lengthSeconds: 0,
        lengthText: '0',
        timesRise: true,
        firstFall: 0,
        runs: () => ({status: FAKE_OK, messages: [], runs: []}),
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
