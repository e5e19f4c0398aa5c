// The worker's side of the Bytes view: the snapshot's `guidedump --map`, read
// as it streams out of the module into batches of typed arrays
// (map_lines.js), each sent to the page with its buffers transferred.
import {messageLines} from './bytes.js';
import {MAP_FORM, makeMapReader} from './map_lines.js';
import {OP} from './protocol.js';
import {snapshotFile} from './worker_files.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */

/** @type {Record<string, Operation>} */
export const BYTES_OPERATIONS = {
  // Streams the map in batches (the first small, so that the file's start
  // is shown at once); the result is the run's status, its messages and the
  // number of lines.
  [OP.SNAPSHOT_MAP](request, reply) {
    const reader = makeMapReader((batch, transfer) => reply.chunk(batch, transfer));
    const result = snapshotFile(request.name).run(MAP_FORM, (/** @type {Uint8Array} */ chunk) => reader.add(chunk));
    const read = reader.finish();
    reply.done({status: result.status, messages: messageLines(result), lines: read.lines});
  },
};
