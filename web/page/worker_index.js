// The worker's index operations: the index file opened once in the
// module's heap, its runs for a mask, the record nearest a time, and the
// page's edits and imports tried on a marked copy, as `commercial --edl
// [--replace]` marks it. The marked copy always holds what saving gives.
import {makeBlobCollector} from './blob_collector.js';
import {messageLines} from './bytes.js';
import {OP} from './protocol.js';
import {fileBytes, onDropFile, orvaneModule} from './worker_files.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */
/** @typedef {import('./protocol.js').Listing} Listing */

/** @type {{name: string, file: any, edited: boolean} | null} The index open for the view: the module's IndexFile. */
let openedIndex = null;

function openIndex() {
  if (!openedIndex) throw new Error('no index is open');
  return openedIndex;
}

/**
 * The runs of the marked copy for mask, with the listing's messages.
 * @param {number} mask
 * @returns {Listing}
 */
function markedRuns(mask) {
  const result = openIndex().file.runs(mask, {marked: true});
  return {status: result.status, messages: messageLines(result), runs: result.runs};
}

/**
 * commercial's status of a pass that ran.
 * @returns {number}
 */
function statusOk() {
  return orvaneModule().constants().commercialStatusOk;
}

function closeIndex() {
  if (openedIndex) openedIndex.file.close();
  openedIndex = null;
}

// The page drops its last file before it opens another: the index, both of
// its copies in the module's heap, goes with the file it was opened from.
onDropFile((name) => {
  if (openedIndex?.name === name) closeIndex();
});

/** @type {Record<string, Operation>} */
export const INDEX_OPERATIONS = {
  [OP.INDEX_OPEN](request, reply) {
    closeIndex();
    const bytes = fileBytes(request.name);
    const file = orvaneModule().openIndex(request.name, bytes);
    openedIndex = {name: request.name, file, edited: false};
    reply.done({
      records: file.records,
      fragmentBytes: file.fragmentBytes,
      lengthSeconds: file.lengthSeconds,
      lengthText: file.lengthText,
      timesRise: file.timesRise,
      firstFall: file.firstFall,
      listing: markedRuns(request.mask),
    });
  },

  [OP.INDEX_CLOSE](_request, reply) {
    closeIndex();
    reply.done(null);
  },

  // {mask}: the marked copy's runs for another mask.
  [OP.INDEX_RUNS](request, reply) {
    reply.done({status: statusOk(), messages: [], listing: markedRuns(request.mask)});
  },

  // {seconds}: the record nearest to it, {record, text, seconds}, or null.
  [OP.INDEX_NEAREST](request, reply) {
    reply.done(openIndex().file.nearest(request.seconds));
  },

  // {edl, mask}: the page's break list marked with --replace; the runs after.
  [OP.INDEX_EDIT](request, reply) {
    const index = openIndex();
    if (!index.file.timesRise) throw new Error('an index whose times do not rise cannot be edited');
    const result = index.file.applyMore('page.edl', new TextEncoder().encode(request.edl), true, request.mask);
    if (result.status === statusOk()) index.edited = true;
    reply.done({status: result.status, messages: messageLines(result), listing: markedRuns(request.mask)});
  },

  // {name, bytes, replace, mask, format, fps}: a break list marked as --edl
  // NAME [--edl-format=FORMAT] [--fps=RATE] [--replace] on top of the edits
  // (format '' recognises it, fps undefined for none); then the runs marked anew with --replace
  // as the page's list, so that the saved index is what --replace --edl of
  // that list writes; rate the frame rate of a Comskip list's header, as
  // the module reads it, or null.
  [OP.INDEX_IMPORT](request, reply) {
    const index = openIndex();
    if (!index.file.timesRise) throw new Error('an index whose times do not rise cannot be edited');
    const options = {format: request.format || '', fps: request.fps};
    const result = index.file.applyMore(request.name, request.bytes, request.replace, request.mask, options);
    if (result.status === statusOk()) {
      index.edited = true;
      const runs = markedRuns(request.mask);
      const edl = orvaneModule().edlOf(runs.runs);
      index.file.applyMore('page.edl', new TextEncoder().encode(edl), true, request.mask);
    }
    const rate = result.status === statusOk() ? orvaneModule().comskipHeaderRate(request.bytes) : null;
    reply.done({status: result.status, messages: messageLines(result), listing: markedRuns(request.mask), rate});
  },

  // The index as saved: the input itself until the first edit.
  [OP.INDEX_SAVE](_request, reply) {
    const index = openIndex();
    const bytes = index.file.bytes({marked: index.edited});
    reply.done({bytes, edited: index.edited}, [bytes.buffer]);
  },

  // {format, fps, mask}: `commercial --list=FORMAT [--fps=RATE] -f MASK` of
  // the index as saved, as a Blob.
  [OP.INDEX_EXPORT](request, reply) {
    const index = openIndex();
    const collector = makeBlobCollector('text/plain');
    const result = index.file.list(
      request.format,
      request.mask,
      (/** @type {Uint8Array<ArrayBuffer>} */ chunk) => collector.add(chunk),
      {marked: true, fps: request.fps},
    );
    reply.done({status: result.status, messages: messageLines(result), blob: collector.finish()});
  },
};
