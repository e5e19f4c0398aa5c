// The page's worker: it runs after the module's own text (which defines
// orvane_module) in a Web Worker made from a Blob URL, so that parsing and
// marking never hold up the page. protocol.js names its messages; each
// operation is a function (request, reply) in an operations table, where
// reply.chunk(data, transfer), reply.progress(data) and reply.done(data,
// transfer) post the answers; a thrown error becomes REPLY.FAILED.
import {OP, REPLY} from './protocol.js';
import {BYTES_OPERATIONS} from './worker_bytes.js';
import {dropFile, fileBytes, orvaneModule, putFile, setOrvaneModule} from './worker_files.js';
import {INDEX_OPERATIONS} from './worker_index.js';
import {SNAPSHOT_OPERATIONS} from './worker_snapshot.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */

/** @type {Record<string, Operation>} */
const OPERATIONS = {
  [OP.PUT_FILE](request, reply) {
    putFile(request.name, request.file);
    reply.done(null);
  },
  [OP.DROP_FILE](request, reply) {
    dropFile(request.name);
    reply.done(null);
  },
  // {kind, name} of commercial's recogniser for the first bytes of the file
  // handed over as name, as many as the recogniser looks at.
  [OP.RECOGNISE](request, reply) {
    const instance = orvaneModule();
    reply.done(instance.recognise(fileBytes(request.name, instance.foreignHeadSize())));
  },
  ...SNAPSHOT_OPERATIONS,
  ...INDEX_OPERATIONS,
  ...BYTES_OPERATIONS,
};

/** @type {any[]} The requests that came before the module had started. */
const pending = [];
let started = false;

/**
 * @param {number} id
 * @returns {import('./worker_reply.js').Reply}
 */
function replyFor(id) {
  return {
    chunk: (data, transfer) => self.postMessage({id, type: REPLY.CHUNK, data}, {transfer: transfer || []}),
    progress: (data) => self.postMessage({id, type: REPLY.PROGRESS, data}),
    done: (data, transfer) => self.postMessage({id, type: REPLY.DONE, data}, {transfer: transfer || []}),
  };
}

/** @param {any} request */
function runRequest(request) {
  const reply = replyFor(request.id);
  const run = Object.hasOwn(OPERATIONS, request.op) ? OPERATIONS[request.op] : null;
  try {
    if (!run) throw new Error(`no operation ${request.op}`);
    run(request, reply);
  } catch (error) {
    self.postMessage({id: request.id, type: REPLY.FAILED, error: String(error?.message || error)});
  }
}

self.onmessage = (event) => {
  if (started) runRequest(event.data);
  else pending.push(event.data);
};

orvane_module().then(
  (/** @type {any} */ instance) => {
    setOrvaneModule(instance);
    started = true;
    self.postMessage({type: REPLY.READY});
    for (const request of pending.splice(0)) runRequest(request);
  },
  (/** @type {any} */ error) => {
    self.postMessage({type: REPLY.BROKEN, error: String(error?.message || error)});
  },
);
