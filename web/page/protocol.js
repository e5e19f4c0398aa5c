// The messages between the page and its worker.
//
// The page posts {id, op, ...fields}, op one of OP and the fields those of
// its Requests entry; the worker answers with any number of
// {id, type: REPLY.CHUNK | REPLY.PROGRESS, data} and then one
// {id, type: REPLY.DONE, data} (data the op's Results entry) or
// {id, type: REPLY.FAILED, error}. Before any answer it posts
// {type: REPLY.READY} once its module has started, or {type: REPLY.BROKEN,
// error} when it cannot.

/** The operations the worker runs. */
export const OP = Object.freeze({
  PUT_FILE: 'put_file',
  DROP_FILE: 'drop_file',
  RECOGNISE: 'recognise',
  SNAPSHOT_OPEN: 'snapshot_open',
  SNAPSHOT_SHOW: 'snapshot_show',
  SNAPSHOT_SHOW_FIELDS: 'snapshot_show_fields',
  SNAPSHOT_FORMS: 'snapshot_forms',
  SNAPSHOT_DOWNLOAD: 'snapshot_download',
  SNAPSHOT_MAP: 'snapshot_map',
  INDEX_OPEN: 'index_open',
  INDEX_CLOSE: 'index_close',
  INDEX_RUNS: 'index_runs',
  INDEX_NEAREST: 'index_nearest',
  INDEX_STEP: 'index_step',
  INDEX_LANES: 'index_lanes',
  INDEX_EDIT: 'index_edit',
  INDEX_UNDO: 'index_undo',
  INDEX_IMPORT: 'index_import',
  INDEX_SAVE: 'index_save',
  INDEX_EXPORT: 'index_export',
  INDEX_RECORDS: 'index_records',
  INDEX_RECORDS_SUMMARY: 'index_records_summary',
});

/** The kinds of the worker's answers. */
export const REPLY = Object.freeze({
  READY: 'ready',
  BROKEN: 'broken',
  CHUNK: 'chunk',
  PROGRESS: 'progress',
  DONE: 'done',
  FAILED: 'failed',
});

/** The byte after each string in a ShowChunk's text: a line feed, which no search holds. */
export const STRING_END = 0x0a;

/**
 * @typedef {{status: number, messages: string[], runs: import('./index_edits.js').Runs}} Listing
 *   The marked copy's breaks for a mask, with the listing's status and messages.
 * @typedef {{first: string, last: string, firstSeconds: number}} BreakTimes
 *   A break as the page showed it: its first and last times as --list prints them.
 * @typedef {{kind: 'move', run: BreakTimes, end: 'first' | 'last', seconds: number}
 *   | {kind: 'delete', run: BreakTimes} | {kind: 'add', from: number, to: number}
 *   | {kind: 'span', run: BreakTimes, from: number, to: number}} EditRequest
 *   An edit of the page's break list: an edge of a break moved to the record nearest a time, a
 *   break deleted, one added between the records nearest two times, or a whole break moved there.
 * @typedef {{undo: number, redo: number, unsaved: boolean}} History
 *   How many steps undo and redo can take, and whether the file differs from the one opened or
 *   last saved.
 * @typedef {{count: number, text: Uint8Array, lengths: Uint32Array, start: Float64Array, minutes: Float64Array,
 *   channel: Int32Array, title: Int32Array, episode: Int32Array, flags: Int32Array, rating: Int32Array}} ShowChunk
 *   A chunk of the shows' table in columns (column_chunker.js), sent with REPLY.CHUNK: text the
 *   UTF-8 bytes of the strings first used in the chunk, each followed by a line feed, and lengths
 *   their lengths in bytes; the text columns number the strings of all chunks in order.
 * @typedef {{depth: number, kind: 'block' | 'time' | 'value', label: string, value: string, raw: string}} ShowField
 *   A row of a show's table, in the listing's order, as the module's showFields() gives it.
 * @typedef {{form: string, option: string, name: string, type: string, suffix: string, factor: number}} OutputForm
 *   A row of guidedump's table of output forms, as the module's outputForms() gives it.
 */

/**
 * The fields of each operation's request.
 * @typedef {object} Requests
 * @property {{name: string, file: Blob}} put_file The page's file, kept by name.
 * @property {{name: string}} drop_file
 * @property {{name: string}} recognise The file handed over as name.
 * @property {{name: string}} snapshot_open
 * @property {{name: string, index: number}} snapshot_show
 * @property {{name: string, index: number}} snapshot_show_fields
 * @property {{}} snapshot_forms
 * @property {{name: string, form: string}} snapshot_download A form: 'listing', 'json' or 'xmltv'.
 * @property {{name: string, rebuild?: boolean}} snapshot_map
 *   With rebuild, the VALUEs that the page can make again of the file's bytes are left out.
 * @property {{name: string, mask: number}} index_open
 * @property {{}} index_close
 * @property {{mask: number}} index_runs
 * @property {{seconds: number}} index_nearest
 * @property {{seconds: number, records: number}} index_step
 * @property {{bits: number[]}} index_lanes Flag bits (1, 2, 4, ...) whose runs are wanted.
 * @property {{edit: EditRequest, mask: number}} index_edit
 * @property {{redo: boolean}} index_undo
 * @property {{name: string, bytes: Uint8Array, replace: boolean, mask: number, format: string, fps?: string}} index_import
 *   format a name of commercial's reading table, '' to recognise the list; fps the rate, if any.
 * @property {{}} index_save
 * @property {{format: string, fps?: string, mask: number}} index_export A form of commercial's writing table.
 * @property {{first: number, count: number}} index_records Lines of `commercial --records`, 0 the header's.
 * @property {{}} index_records_summary
 */

/**
 * What each operation gives.
 * @typedef {object} Results
 * @property {null} put_file
 * @property {null} drop_file
 * @property {{kind: number, name: string | null}} recognise
 * @property {{status: number, messages: string[], json: any, shows: number}} snapshot_open
 * @property {string | null} snapshot_show The show's JSON text.
 * @property {ShowField[] | null} snapshot_show_fields The show's rows, null when its record cannot be read.
 * @property {OutputForm[]} snapshot_forms The module's output forms that write a file.
 * @property {{blob: Blob, status: number, messages: string[]}} snapshot_download
 * @property {{status: number, messages: string[], lines: number}} snapshot_map
 *   The map's lines come before it in batches (map_lines.js's MapBatch), sent with REPLY.CHUNK.
 * @property {{records: number, fragmentBytes: number, lengthSeconds: number, lengthText: string,
 *   timesRise: boolean, firstFall: number, listing: Listing, history: History}} index_open
 * @property {null} index_close
 * @property {{status: number, messages: string[], listing: Listing, chosen: number, mask: number,
 *   history: History}} index_runs
 * @property {{record: number, text: string, seconds: number} | null} index_nearest
 * @property {{record: number, text: string, seconds: number} | null} index_step
 * @property {{present: number, lanes: {bit: number, first: Float64Array, last: Float64Array}[]}} index_lanes
 *   The flag bits that any record of the file as saved carries, or-ed, and the runs of records
 *   that carry each bit asked for, as --list -f BIT finds them, in seconds.
 *   The record records after (before, when negative) the one nearest to seconds, held within the index.
 * @property {{status: number, messages: string[], listing: Listing, chosen: number, history: History}} index_edit
 *   chosen the break the edit made or moved, -1 for none.
 * @property {{status: number, messages: string[], listing: Listing, chosen: number, mask: number,
 *   history: History}} index_undo The mask shown after the step.
 * @property {{status: number, messages: string[], listing: Listing, rate: string | null, chosen: number,
 *   history: History}} index_import
 *   rate the frame rate of an imported Comskip list's header ('24000/1001'), null for none.
 * @property {{blob: Blob, edited: boolean, history: History}} index_save
 *   edited whether the file saved differs from the one opened.
 * @property {{status: number, messages: string[], blob: Blob}} index_export
 * @property {string} index_records The lines as `commercial --records` writes them, of the index as saved.
 * @property {string} index_records_summary `commercial --records=summary` of the index as saved.
 */
