// The worker's index operations: the index file opened once in the
// module's heap, its runs for a mask, the record nearest a time, and the
// page's edits and imports made on it, as `commercial --edl [--replace]`
// marks it: it always holds what saving gives.
// Every edit and every change of the mask is a step of the history, which
// undo and redo walk: a step that changed the file holds the records whose
// flag bytes it changed, with their bytes before and after.
// The worker keeps the page's break list for the mask last asked for, so
// that an edit is one request (move an edge, delete, add) made here on
// that list and snapped to record times here, and the page is sent the
// breaks as typed arrays, never one object a break.
import {makeBlobCollector} from './blob_collector.js';
import {messageLines} from './bytes.js';
import {breakAtOrAfter} from './index_edits.js';
import {OP} from './protocol.js';
import {editedList, findBreak, runsOfListing} from './run_table.js';
import {fileBlob, filePieces, onDropFile, orvaneModule} from './worker_files.js';

/** @typedef {import('./worker_reply.js').Operation} Operation */
/** @typedef {import('./protocol.js').Listing} Listing */
/** @typedef {import('./protocol.js').EditRequest} EditRequest */
/** @typedef {import('./index_edits.js').Runs} Runs */

/**
 * @typedef {{kind: 'mask', from: number, to: number}
 *   | {kind: 'file', mask: number, version: number, records: Uint32Array, before: Uint8Array, after: Uint8Array}} Step
 *   A step of the history: the mask changed, or the file's flag bytes by an edit under mask.
 * @typedef {object} OpenedIndex
 * @property {string} name
 * @property {any} file The module's IndexFile.
 * @property {boolean} edited
 * @property {number} mask The mask of runs.
 * @property {Runs} runs The marked copy's breaks for mask: the page's break list.
 * @property {Step[]} undone The steps that undo takes back, the last first.
 * @property {Step[]} redone The steps undone that redo makes again, the last first.
 * @property {number} versions The file steps made so far: each is a version of the file.
 * @property {number} saved The version last saved, 0 for the file as opened.
 */

/** @type {OpenedIndex | null} The index open for the view. */
let openedIndex = null;

function openIndex() {
  if (!openedIndex) throw new Error('no index is open');
  return openedIndex;
}

/**
 * A copy of runs, to hand over to the page with its buffers.
 * @param {Runs} runs
 * @returns {{runs: Runs, transfer: ArrayBuffer[]}}
 */
function copyOfRuns(runs) {
  const copy = {
    count: runs.count,
    first: runs.first.slice(),
    last: runs.last.slice(),
    edl: runs.edl.slice(),
    lineStarts: runs.lineStarts.slice(),
  };
  const transfer = [copy.first.buffer, copy.last.buffer, copy.edl.buffer, copy.lineStarts.buffer];
  return {runs: copy, transfer: /** @type {ArrayBuffer[]} */ (transfer)};
}

/**
 * Lets go of the memory of runs no longer used, now rather than at some
 * later collection, where the runtime can free a buffer.
 * @param {Runs} runs
 */
function freeRuns(runs) {
  for (const array of [runs.first, runs.last, runs.edl, runs.lineStarts]) {
    const buffer = /** @type {any} */ (array.buffer);
    if (buffer.transfer) buffer.transfer(0);
  }
}

/**
 * The marked copy's runs for mask, kept as the page's list, with the
 * listing's messages, and the buffers to hand over.
 * @param {OpenedIndex} index
 * @param {number} mask
 * @returns {{listing: Listing, transfer: ArrayBuffer[]}}
 */
function markedRuns(index, mask) {
  const result = index.file.listing(mask, {marked: true});
  index.mask = mask;
  freeRuns(index.runs);
  index.runs = runsOfListing(result.edl);
  const {runs, transfer} = copyOfRuns(index.runs);
  return {listing: {status: result.status, messages: messageLines(result), runs}, transfer};
}

/**
 * commercial's status of a pass that ran.
 * @returns {number}
 */
function statusOk() {
  return orvaneModule().constants().commercialStatusOk;
}

/**
 * The file's version now: that of the last file step not undone, 0 for
 * the file as opened.
 * @param {OpenedIndex} index
 */
function versionOf(index) {
  for (let i = index.undone.length - 1; i >= 0; --i) {
    const step = index.undone[i];
    if (step.kind === 'file') return step.version;
  }
  return 0;
}

/**
 * What undo and redo can do, and whether the file has changed since it was
 * opened or last saved.
 * @param {OpenedIndex} index
 * @returns {import('./protocol.js').History}
 */
function historyOf(index) {
  return {undo: index.undone.length, redo: index.redone.length, unsaved: versionOf(index) !== index.saved};
}

/**
 * Runs mark (a marking of the marked copy) as a step of the history under
 * mask: the records whose flag bytes it changed, if any, can be undone.
 * @template T
 * @param {OpenedIndex} index
 * @param {number} mask
 * @param {() => T} mark
 * @returns {T}
 */
function asStep(index, mask, mark) {
  const flags = index.file.flags();
  const result = mark();
  const changes = index.file.flagChanges(flags);
  if (changes.records.length !== 0) {
    index.undone.push({kind: 'file', mask, version: ++index.versions, ...changes});
    index.redone.length = 0;
  }
  return result;
}

/**
 * A step undone or made again, and the runs after it under its mask.
 * @param {OpenedIndex} index
 * @param {Step} step
 * @param {boolean} undo
 * @returns {number} The mask that the view shows after it.
 */
function walk(index, step, undo) {
  if (step.kind === 'mask') return undo ? step.from : step.to;
  index.file.setFlags(step.records, undo ? step.before : step.after);
  return step.mask;
}

function closeIndex() {
  if (openedIndex) openedIndex.file.close();
  openedIndex = null;
}

/**
 * The record nearest to seconds: its time as --list prints it, and in seconds.
 * @param {OpenedIndex} index
 * @param {number} seconds
 * @returns {{text: string, seconds: number}}
 */
function snap(index, seconds) {
  const found = index.file.nearest(seconds);
  if (!found) throw new Error('the index has no record to snap to');
  return found;
}

/**
 * The page's list after the edit, as EDL bytes, and where the break made
 * starts (null for none), or null when the edit's break is gone (an edit
 * before it changed it).
 * @param {OpenedIndex} index
 * @param {EditRequest} edit
 * @returns {{list: Uint8Array, start: number | null, preview: {first: number, last: number} | null} | null}
 */
function listAfter(index, edit) {
  const runs = index.runs;
  const action = orvaneModule().constants().edlBreakAction;
  /**
   * @param {{text: string, seconds: number}} a
   * @param {{text: string, seconds: number}} b
   */
  const line = (a, b) => {
    const [first, last] = a.seconds <= b.seconds ? [a, b] : [b, a];
    return {line: `${first.text}\t${last.text}\t${action}\n`, firstSeconds: first.seconds, lastSeconds: last.seconds};
  };
  if (edit.kind === 'add') {
    const added = line(snap(index, edit.from), snap(index, edit.to));
    return {
      list: editedList(runs, -1, added),
      start: added.firstSeconds,
      preview: {first: added.firstSeconds, last: added.lastSeconds},
    };
  }
  const at = findBreak(runs, edit.run);
  if (at < 0) return null;
  if (edit.kind === 'delete') return {list: editedList(runs, at, null), start: null, preview: null};
  if (edit.kind === 'span') {
    const moved = line(snap(index, edit.from), snap(index, edit.to));
    return {
      list: editedList(runs, at, moved),
      start: moved.firstSeconds,
      preview: {first: moved.firstSeconds, last: moved.lastSeconds},
    };
  }
  const fixed =
    edit.end === 'first'
      ? {text: edit.run.last, seconds: runs.last[at]}
      : {text: edit.run.first, seconds: runs.first[at]};
  const moved = line(fixed, snap(index, edit.seconds));
  return {
    list: editedList(runs, at, moved),
    start: moved.firstSeconds,
    preview: {first: moved.firstSeconds, last: moved.lastSeconds},
  };
}

// The page drops its last file before it opens another: the index in the
// module's heap goes with the file it was opened from.
onDropFile((name) => {
  if (openedIndex?.name === name) closeIndex();
});

/** @type {Record<string, Operation>} */
export const INDEX_OPERATIONS = {
  // {name, mask}: the file read into the module's heap piece by piece,
  // with its progress, then its summary and runs.
  [OP.INDEX_OPEN](request, reply) {
    closeIndex();
    const pieces = filePieces(request.name);
    const file = orvaneModule().openIndexBy(
      request.name,
      pieces.size,
      pieces.read,
      (/** @type {number} */ done, /** @type {number} */ size) => reply.progress({done, size}),
    );
    /** @type {OpenedIndex} */
    const index = {
      name: request.name,
      file,
      edited: false,
      mask: request.mask,
      runs: runsOfListing(new Uint8Array(0)),
      undone: [],
      redone: [],
      versions: 0,
      saved: 0,
    };
    openedIndex = index;
    const {listing, transfer} = markedRuns(index, request.mask);
    reply.done(
      {
        records: file.records,
        fragmentBytes: file.fragmentBytes,
        lengthSeconds: file.lengthSeconds,
        lengthText: file.lengthText,
        timesRise: file.timesRise,
        firstFall: file.firstFall,
        listing,
        history: historyOf(index),
      },
      transfer,
    );
  },

  [OP.INDEX_CLOSE](_request, reply) {
    closeIndex();
    reply.done(null);
  },

  // {mask}: the marked copy's runs for another mask, a step of the history.
  [OP.INDEX_RUNS](request, reply) {
    const index = openIndex();
    if (request.mask !== index.mask) {
      index.undone.push({kind: 'mask', from: index.mask, to: request.mask});
      index.redone.length = 0;
    }
    const {listing, transfer} = markedRuns(index, request.mask);
    reply.done(
      {status: statusOk(), messages: [], listing, chosen: -1, mask: request.mask, history: historyOf(index)},
      transfer,
    );
  },

  // {redo}: the last step undone (or, with redo, made again); the mask the
  // view shows after it, and its runs.
  [OP.INDEX_UNDO](request, reply) {
    const index = openIndex();
    const step = (request.redo ? index.redone : index.undone).pop();
    let mask = index.mask;
    if (step) {
      mask = walk(index, step, !request.redo);
      (request.redo ? index.undone : index.redone).push(step);
    }
    const {listing, transfer} = markedRuns(index, mask);
    reply.done({status: statusOk(), messages: [], listing, chosen: -1, mask, history: historyOf(index)}, transfer);
  },

  // {seconds}: the record nearest to it, {record, text, seconds}, or null.
  [OP.INDEX_NEAREST](request, reply) {
    reply.done(openIndex().file.nearest(request.seconds));
  },

  // {bits}: the flag bits any record of the marked copy carries, and the
  // runs of each bit asked for.
  [OP.INDEX_LANES](request, reply) {
    const file = openIndex().file;
    /** @type {{bit: number, first: Float64Array, last: Float64Array}[]} */
    const lanes = request.bits.map((/** @type {number} */ bit) => ({bit, ...file.bitRuns(bit, {marked: true})}));
    const transfer = lanes.flatMap((lane) => [lane.first.buffer, lane.last.buffer]);
    reply.done({present: file.flagBits({marked: true}), lanes}, transfer);
  },

  // {seconds, records}: the record that many after (before) the nearest.
  [OP.INDEX_STEP](request, reply) {
    reply.done(openIndex().file.step(request.seconds, request.records));
  },

  // {edit, mask}: the page's break list for mask after the edit, snapped
  // to record times, marked with --replace on the marked copy as it
  // stands; the runs after, and the break the edit made (chosen, -1 for
  // none).
  [OP.INDEX_EDIT](request, reply) {
    const index = openIndex();
    if (!index.file.timesRise) throw new Error('an index whose times do not rise cannot be edited');
    if (index.mask !== request.mask) markedRuns(index, request.mask);
    const after = listAfter(index, request.edit);
    // The break as snapped, for the time line to show while it is marked.
    if (after?.preview) reply.progress(after.preview);
    if (!after) {
      const {listing, transfer} = markedRuns(index, request.mask);
      reply.done({status: statusOk(), messages: [], listing, chosen: -1, history: historyOf(index)}, transfer);
      return;
    }
    const result = asStep(index, request.mask, () => index.file.applyMore('page.edl', after.list, true, request.mask));
    if (result.status === statusOk()) index.edited = true;
    const {listing, transfer} = markedRuns(index, request.mask);
    const chosen = after.start === null ? -1 : breakAtOrAfter(index.runs, after.start);
    reply.done(
      {
        status: result.status,
        messages: messageLines(result),
        listing,
        chosen: chosen < index.runs.count ? chosen : -1,
        history: historyOf(index),
      },
      transfer,
    );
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
    const result = asStep(index, request.mask, () => {
      const imported = index.file.applyMore(request.name, request.bytes, request.replace, request.mask, options);
      if (imported.status === statusOk()) {
        index.edited = true;
        const listed = index.file.listing(request.mask, {marked: true});
        index.file.applyMore('page.edl', listed.edl, true, request.mask);
      }
      return imported;
    });
    const rate = result.status === statusOk() ? orvaneModule().comskipHeaderRate(request.bytes) : null;
    const {listing, transfer} = markedRuns(index, request.mask);
    reply.done(
      {status: result.status, messages: messageLines(result), listing, rate, chosen: -1, history: historyOf(index)},
      transfer,
    );
  },

  // The index as saved, as a Blob: the input itself while no edit has
  // changed it (none made, or every one undone), or the edited bytes in
  // pieces, so that no whole copy is made; the file as it stands now
  // counts as saved.
  [OP.INDEX_SAVE](_request, reply) {
    const index = openIndex();
    const edited = versionOf(index) !== 0;
    /** @type {Blob[]} */
    const pieces = [];
    if (edited) index.file.pieces((/** @type {Uint8Array<ArrayBuffer>} */ piece) => pieces.push(new Blob([piece])));
    const blob = edited ? new Blob(pieces, {type: 'application/octet-stream'}) : fileBlob(index.name);
    index.saved = versionOf(index);
    reply.done({blob, edited, history: historyOf(index)});
  },

  // {first, count}: those lines of `commercial --records` of the index as
  // saved (line 0 the header's).
  [OP.INDEX_RECORDS](request, reply) {
    const index = openIndex();
    reply.done(index.file.recordLines(request.first, request.count, {marked: index.edited}));
  },

  // `commercial --records=summary` of the index as saved.
  [OP.INDEX_RECORDS_SUMMARY](_request, reply) {
    const index = openIndex();
    reply.done(index.file.recordsSummary({marked: index.edited}));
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
