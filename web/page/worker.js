// The page's worker: it runs after the module's own text (which defines
// orvane_module) in a Web Worker made from a Blob URL, so that parsing and
// marking never hold up the page.
//
// Protocol: the page posts {id, op, ...arguments}; the worker answers with
// any number of {id, type: 'chunk' | 'progress', data} and then one
// {id, type: 'done', data} or {id, type: 'failed', error}. Operations are
// registered with register_operation(op, function (request, reply)), where
// reply.chunk(data, transfer), reply.progress(data) and reply.done(data,
// transfer) post the answers; a thrown error becomes 'failed'.
'use strict';

const k_operations = {};
const k_module = orvane_module();

function register_operation(op, run) {
  k_operations[op] = run;
}

// The files the page has handed over, by name, as the page's File (a
// Blob), so that each view sends it once and the worker reads it: {name:
// Blob}. A file opened as a snapshot (k_snapshots) is read from its File in
// pieces at each run, so that no copy of it is ever whole.
const k_files = {};
const k_snapshots = {};

register_operation('put_file', function (request, reply) {
  drop_file(request.name);
  k_files[request.name] = request.file;
  reply.done(null);
});

register_operation('drop_file', function (request, reply) {
  drop_file(request.name);
  reply.done(null);
});

function drop_file(name) {
  delete k_files[name];
  if (k_snapshots[name]) k_snapshots[name].close();
  delete k_snapshots[name];
}

function handed_over(name) {
  const file = k_files[name];
  if (!file) throw new Error('the page has not handed over ' + name);
  return file;
}

// The bytes of the file name.
function file_bytes(name) {
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(handed_over(name)));
}

// The file name as the module's SnapshotFile, which each run reads from the
// File in pieces: the browser, not the worker, holds the file's bytes.
function snapshot_file(name) {
  if (!k_snapshots[name]) {
    const file = handed_over(name);
    const reader = new FileReaderSync();
    let last = null;
    k_snapshots[name] = k_module_instance.openSnapshotBy(name, file.size, function (offset, size) {
      // The module has copied the last piece: its buffer is freed now rather
      // than at some later collection, so that the pieces never pile up.
      if (last && last.transfer) last.transfer(0);
      last = reader.readAsArrayBuffer(file.slice(offset, offset + size));
      return new Uint8Array(last);
    });
  }
  return k_snapshots[name];
}

// {kind, name} of commercial's recogniser for the first bytes of the file
// handed over as name, as many as the recogniser looks at.
register_operation('recognise', function (request, reply) {
  const head = handed_over(request.name).slice(0, k_module_instance.foreignHeadSize());
  reply.done(k_module_instance.recognise(new Uint8Array(new FileReaderSync().readAsArrayBuffer(head))));
});

let k_module_instance = null;

// A message's bytes as text: valid UTF-8 as it is, anything else as
// ISO-8859-1, as the programs' terminal would show most of it.
const k_utf8 = new TextDecoder('utf-8', {fatal: true});
const k_latin1 = new TextDecoder('iso-8859-1');
function bytes_text(bytes) {
  try {
    return k_utf8.decode(bytes);
  } catch (error) {
    return k_latin1.decode(bytes);
  }
}

// The module's messages of one run as text lines.
function message_lines(result) {
  return result.messages.map(function (message) { return bytes_text(message.bytes); });
}

// Collects a run's output into a Blob in pieces of about a megabyte, so that
// the browser, not the worker's heap, holds most of it.
function make_blob_collector(type) {
  const k_piece = 1 << 20;
  const pieces = [];
  let buffer = new Uint8Array(k_piece);
  let used = 0;
  function flush() {
    if (used === 0) return;
    pieces.push(new Blob([buffer.subarray(0, used)]));
    buffer = new Uint8Array(k_piece);
    used = 0;
  }
  return {
    add: function (chunk) {
      if (chunk.length > k_piece) {
        flush();
        pieces.push(new Blob([chunk]));
        return;
      }
      if (used + chunk.length > k_piece) flush();
      buffer.set(chunk, used);
      used += chunk.length;
    },
    finish: function () {
      flush();
      return new Blob(pieces, {type: type});
    },
  };
}

const k_pending = [];

function reply_for(id) {
  return {
    chunk: function (data, transfer) { self.postMessage({id: id, type: 'chunk', data: data}, transfer || []); },
    progress: function (data) { self.postMessage({id: id, type: 'progress', data: data}); },
    done: function (data, transfer) { self.postMessage({id: id, type: 'done', data: data}, transfer || []); },
  };
}

function run_request(request) {
  const reply = reply_for(request.id);
  const run = k_operations[request.op];
  try {
    if (!run) throw new Error('no operation ' + request.op);
    run(request, reply);
  } catch (error) {
    self.postMessage({id: request.id, type: 'failed', error: String(error && error.message || error)});
  }
}

self.onmessage = function (event) {
  if (k_module_instance) run_request(event.data);
  else k_pending.push(event.data);
};

k_module.then(function (instance) {
  k_module_instance = instance;
  self.postMessage({type: 'ready'});
  for (const request of k_pending.splice(0)) run_request(request);
}, function (error) {
  self.postMessage({type: 'broken', error: String(error && error.message || error)});
});
