// The module's JavaScript face, shared by the page's worker and the tests.
// Each call gives {status, messages}: the program's exit status and its
// messages as bytes (what it writes on standard error, one entry each);
// output goes to onChunk in pieces as the cores write it.

const k_files = '/files';
FS.mkdir(k_files);
FS.chdir(k_files);

// Runs call with the module's callbacks pointing at onChunk and a message list.
function withCallbacks(onChunk, call) {
  const messages = [];
  Module.onOutput = onChunk || function () {};
  Module.onMessage = function (kind, bytes) { messages.push({kind: kind, bytes: bytes}); };
  try {
    return {status: call(), messages: messages};
  } finally {
    Module.onOutput = null;
    Module.onMessage = null;
  }
}

// A C string on the stack-free heap, freed by the caller.
function heapString(text) {
  const size = lengthBytesUTF8(text) + 1;
  const pointer = _malloc(size);
  stringToUTF8(text, pointer, size);
  return pointer;
}

function heapBytes(bytes) {
  const pointer = _malloc(Math.max(bytes.length, 1));
  HEAPU8.set(bytes, pointer);
  return pointer;
}

const k_forms = {listing: 0, json: 1, xmltv: 2, check: 3};

// `guidedump [--json|--xmltv|--check] NAME` over the bytes of a snapshot.
Module.guidedump = function (form, name, bytes, onChunk) {
  if (!(form in k_forms)) throw new Error('unknown form ' + form);
  const namePointer = heapString(name);
  const bytesPointer = heapBytes(bytes);
  try {
    return withCallbacks(onChunk, function () {
      return _guidedump_run(k_forms[form], namePointer, bytesPointer, bytes.length);
    });
  } finally {
    _free(bytesPointer);
    _free(namePointer);
  }
};

// An index file's bytes, kept in the module's file system under name (a
// base name) for the commercial calls; its bytes live outside the heap.
Module.putFile = function (name, bytes) { FS.writeFile(name, bytes); };
Module.getFile = function (name) { return FS.readFile(name); };
Module.removeFile = function (name) { FS.unlink(name); };

// `commercial --list[=ffmetadata] -f MASK NAME`.
Module.commercialList = function (name, format, mask, onChunk) {
  const namePointer = heapString(name);
  try {
    return withCallbacks(onChunk, function () {
      return _commercial_list(namePointer, format === 'ffmetadata' ? 1 : 0, mask >>> 0);
    });
  } finally {
    _free(namePointer);
  }
};

// `commercial --edl LIST_NAME [--replace] -f MASK NAME`, editing the file in place.
Module.commercialMark = function (name, listName, listBytes, replace, mask) {
  const namePointer = heapString(name);
  const listNamePointer = heapString(listName);
  const listPointer = heapBytes(listBytes);
  try {
    return withCallbacks(null, function () {
      return _commercial_mark(namePointer, listNamePointer, listPointer, listBytes.length, replace ? 1 : 0,
                              mask >>> 0);
    });
  } finally {
    _free(listPointer);
    _free(listNamePointer);
    _free(namePointer);
  }
};

// What the first bytes of a file say it plainly is: {kind, name}, kind 0
// (nothing recognised, so it may be an index) or commercial's kind number,
// name how commercial's refusal names it; a guide snapshot is kind 5.
Module.recognise = function (head) {
  const size = Math.min(head.length, 8 * 188);
  const pointer = heapBytes(head.subarray(0, size));
  try {
    const kind = _commercial_recognise(pointer, size);
    const name = _commercial_foreign_kind_name(kind);
    return {kind: kind, name: name ? UTF8ToString(name) : null};
  } finally {
    _free(pointer);
  }
};
