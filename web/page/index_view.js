// The index view: fills the view area for an index file.
//
// show_index(area, worker, file) is called with the emptied view area (an
// element), the page's worker (worker.call(op, fields, {on_chunk,
// on_progress}, transfer) gives a promise of the operation's result; see
// worker.js for the protocol and register_operation) and the file
// ({name, size, kind}: its base name, its length in bytes and the
// recogniser's kind). The file's bytes are already in the worker under
// file.name. It may return a promise; a rejection is shown as the page's
// message.
'use strict';

function show_index(area, worker, file) {
  area.append(element('p', {text: 'The index view is not here yet: ' + file.name + ' was not opened.'}));
}
