// The worker's index operations: the index file opened once in the
// module's heap, its runs for a mask, the record nearest a time, and the
// page's edits and imports tried on a marked copy, as `commercial --edl
// [--replace]` marks it. The marked copy always holds what saving gives.
'use strict';

// The index open for the view: {file: the module's IndexFile, edited}.
let k_index = null;

function open_index() {
  if (!k_index) throw new Error('no index is open');
  return k_index;
}

// The runs of the marked copy for mask, with the listing's messages.
function marked_runs(mask) {
  const result = open_index().file.runs(mask, {marked: true});
  return {status: result.status, messages: message_lines(result), runs: result.runs};
}

function close_index() {
  if (k_index) k_index.file.close();
  k_index = null;
}

register_operation('index_open', function (request, reply) {
  close_index();
  const bytes = file_bytes(request.name);
  const file = k_module_instance.openIndex(request.name, bytes);
  k_index = {file: file, edited: false};
  reply.done({
    records: file.records,
    fragmentBytes: file.fragmentBytes,
    lengthSeconds: file.lengthSeconds,
    lengthText: file.lengthText,
    timesRise: file.timesRise,
    firstFall: file.firstFall,
    listing: marked_runs(request.mask),
  });
});

register_operation('index_close', function (request, reply) {
  close_index();
  reply.done(null);
});

// {mask}: the marked copy's runs for another mask.
register_operation('index_runs', function (request, reply) {
  reply.done({status: 0, messages: [], listing: marked_runs(request.mask)});
});

// {seconds}: the record nearest to it, {record, text, seconds}, or null.
register_operation('index_nearest', function (request, reply) {
  reply.done(open_index().file.nearest(request.seconds));
});

// {edl, mask}: the page's break list marked with --replace; the runs after.
register_operation('index_edit', function (request, reply) {
  const index = open_index();
  if (!index.file.timesRise) throw new Error('an index whose times do not rise cannot be edited');
  const result = index.file.applyMore('page.edl', new TextEncoder().encode(request.edl), true, request.mask);
  if (result.status === 0) index.edited = true;
  reply.done({status: result.status, messages: message_lines(result), listing: marked_runs(request.mask)});
});

// {name, bytes, replace, mask}: an EDL or Comskip list marked as --edl NAME
// [--replace] on top of the edits; then the runs marked anew with --replace
// as the page's list, so that the saved index is what --replace --edl of
// that list writes.
register_operation('index_import', function (request, reply) {
  const index = open_index();
  if (!index.file.timesRise) throw new Error('an index whose times do not rise cannot be edited');
  const result = index.file.applyMore(request.name, request.bytes, request.replace, request.mask);
  if (result.status === 0) {
    index.edited = true;
    const runs = marked_runs(request.mask);
    const edl = k_module_instance.edlOf(runs.runs);
    index.file.applyMore('page.edl', new TextEncoder().encode(edl), true, request.mask);
  }
  reply.done({status: result.status, messages: message_lines(result), listing: marked_runs(request.mask)});
});

// The index as saved: the input itself until the first edit.
register_operation('index_save', function (request, reply) {
  const index = open_index();
  const bytes = index.file.bytes({marked: index.edited});
  reply.done({bytes: bytes, edited: index.edited}, [bytes.buffer]);
});

// {format, mask}: `commercial --list[=ffmetadata] -f MASK` of the index as
// saved, as a Blob.
register_operation('index_export', function (request, reply) {
  const index = open_index();
  const collector = make_blob_collector('text/plain');
  const result = index.file.list(request.format, request.mask, function (chunk) { collector.add(chunk); },
                                 {marked: true});
  reply.done({status: result.status, messages: message_lines(result), blob: collector.finish()});
});
