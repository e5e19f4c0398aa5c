// The worker's snapshot operations, over the module's `guidedump --json`
// output as it streams out: the shows become the table's columns in chunks,
// the rest of the object the view's summary and rules.
import {makeBlobCollector} from './blob_collector.js';
import {bytesText, messageLines} from './bytes.js';
import {makeColumnChunker} from './column_chunker.js';
import {makeJsonSplitter} from './json_splitter.js';
import {OP} from './protocol.js';
import {onDropFile, orvaneModule, snapshotFile} from './worker_files.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */
/** @typedef {import('./protocol.js').OutputForm} OutputForm */

// A file small enough keeps its shows' JSON for the detail, as one run of
// bytes; a larger one's detail is read again from a new run, since the JSON
// is three to four times the file (48 MB for a snapshot of 13 MB).
const KEPT_DETAIL_BYTES = 1 << 20;

/**
 * The shows' JSON texts one after another in one array of bytes, with where
 * each starts, so that a show is text only when its detail is asked for.
 */
function makeKeptShows() {
  let bytes = new Uint8Array(1 << 20);
  let used = 0;
  let starts = new Float64Array(1024);
  let count = 0;
  return {
    /** @param {Uint8Array} show */
    add(show) {
      if (used + show.length > bytes.length) {
        const more = new Uint8Array(Math.max(bytes.length * 2, used + show.length));
        more.set(bytes.subarray(0, used));
        bytes = more;
      }
      if (count + 2 > starts.length) {
        const more = new Float64Array(starts.length * 2);
        more.set(starts);
        starts = more;
      }
      starts[count++] = used;
      bytes.set(show, used);
      used += show.length;
      starts[count] = used;
    },
    /**
     * @param {number} index
     * @returns {string | null}
     */
    text(index) {
      if (!(index >= 0 && index < count)) return null;
      return bytesText(bytes.subarray(starts[index], starts[index + 1]));
    },
  };
}

/** @type {Map<string, ReturnType<typeof makeKeptShows> | null>} */
const details = new Map();
/** @type {Map<string, number>} Where the show section starts, in each snapshot read through its channels. */
const showSections = new Map();
onDropFile((name) => {
  details.delete(name);
  showSections.delete(name);
});

/** @type {Record<string, Operation>} */
export const SNAPSHOT_OPERATIONS = {
  // Streams the snapshot's shows as columns (chunks of 200, then 5000); the
  // result is the rest of the JSON object, the messages and the status.
  [OP.SNAPSHOT_OPEN](request, reply) {
    const snapshot = snapshotFile(request.name);
    const kept = snapshot.size <= KEPT_DETAIL_BYTES ? makeKeptShows() : null;
    details.delete(request.name);
    const chunker = makeColumnChunker();
    let count = 0;
    const splitter = makeJsonSplitter((showBytes) => {
      kept?.add(showBytes);
      chunker.add(showBytes);
      ++count;
      if (chunker.full()) {
        const taken = chunker.take(5000);
        reply.chunk(taken.chunk, taken.transfer);
      }
    });
    const result = snapshot.run('json', (/** @type {Uint8Array} */ chunk) => splitter.add(chunk));
    if (chunker.used() > 0) {
      const taken = chunker.take(0);
      reply.chunk(taken.chunk, taken.transfer);
    }
    details.set(request.name, kept);
    const json = splitter.finish();
    const channels = json?.header?.num_channels_1;
    if (count > 0 && Number.isInteger(channels)) {
      const sizes = orvaneModule().constants();
      showSections.set(request.name, sizes.guideHeaderSize + sizes.groupDataSize + sizes.guideChannelSize * channels);
    }
    reply.done({status: result.status, messages: messageLines(result), json, shows: count});
  },

  // The JSON text of the snapshot's show number index, as --json writes it.
  [OP.SNAPSHOT_SHOW](request, reply) {
    const kept = details.get(request.name);
    if (kept) return reply.done(kept.text(request.index));
    let count = 0;
    /** @type {string | null} */
    let found = null;
    const splitter = makeJsonSplitter((showBytes) => {
      if (count++ === request.index) found = bytesText(showBytes);
    });
    // Once the show is found, the rest of the output passes unread.
    snapshotFile(request.name).run('json', (/** @type {Uint8Array} */ chunk) => {
      if (found === null) splitter.add(chunk);
    });
    reply.done(found);
  },

  // The rows of the table of the snapshot's show number index, read from
  // its record: the show section's records stand back to back after the
  // channels, as the program reads them.
  [OP.SNAPSHOT_SHOW_FIELDS](request, reply) {
    const start = showSections.get(request.name);
    if (start === undefined) return reply.done(null);
    const size = orvaneModule().constants().showRecordSize;
    const record = snapshotFile(request.name).read(start + size * request.index, size);
    reply.done(record.length === size ? orvaneModule().showFields(record) : null);
  },

  // The module's output forms that write a file, for the downloads.
  [OP.SNAPSHOT_FORMS](_request, reply) {
    const forms = orvaneModule().outputForms();
    reply.done(forms.filter((/** @type {OutputForm} */ row) => row.type !== ''));
  },

  // The program's whole output of a form ('listing', 'json', 'xmltv') as a
  // Blob of its type, with the run's status and messages.
  [OP.SNAPSHOT_DOWNLOAD](request, reply) {
    const forms = orvaneModule().outputForms();
    const row = forms.find((/** @type {OutputForm} */ form) => form.form === request.form);
    const collector = makeBlobCollector(row.type);
    const result = snapshotFile(request.name).run(request.form, (/** @type {Uint8Array<ArrayBuffer>} */ chunk) =>
      collector.add(chunk),
    );
    reply.done({blob: collector.finish(), status: result.status, messages: messageLines(result)});
  },
};
