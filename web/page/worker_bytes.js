// The worker's side of the Bytes view: the snapshot's `guidedump --map`, read
// as it streams out of the module into batches of typed arrays
// (map_lines.js), each sent to the page with its buffers transferred.
import {messageLines} from './bytes.js';
import {MAP_FORM, makeMapReader} from './map_lines.js';
import {OP} from './protocol.js';
import {filePieces, snapshotFile} from './worker_files.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */

/** The file's bytes read at once for the fields' bytes. */
const PIECE_BYTES = 4 << 20;
/** The largest field whose bytes are read. */
const MOST_FIELD_BYTES = 4096;

/**
 * The bytes of the file name's fields, asked for in file order, read a
 * piece at a time: each is valid until the next is asked for.
 * @param {string} name
 * @returns {(offset: number, size: number) => Uint8Array | null}
 */
function fieldBytes(name) {
  const pieces = filePieces(name);
  let start = 0;
  /** @type {Uint8Array} */
  let piece = new Uint8Array(0);
  return (offset, size) => {
    if (size > MOST_FIELD_BYTES || offset + size > pieces.size) return null;
    if (offset < start || offset + size > start + piece.length) {
      start = offset;
      piece = pieces.read(offset, Math.max(size, PIECE_BYTES));
    }
    return piece.subarray(offset - start, offset - start + size);
  };
}

/** @type {Record<string, Operation>} */
export const BYTES_OPERATIONS = {
  // Streams the map in batches (the first small, so that the file's start
  // is shown at once); the result is the run's status, its messages and the
  // number of lines. With rebuild, the page makes again each VALUE that its
  // field's bytes make (map_values.js), and only the others are sent.
  [OP.SNAPSHOT_MAP](request, reply) {
    const source = request.rebuild ? fieldBytes(request.name) : undefined;
    const reader = makeMapReader((batch, transfer) => reply.chunk(batch, transfer), {}, source);
    const result = snapshotFile(request.name).run(MAP_FORM, (/** @type {Uint8Array} */ chunk) => reader.add(chunk));
    const read = reader.finish();
    reply.done({status: result.status, messages: messageLines(result), lines: read.lines});
  },
};
