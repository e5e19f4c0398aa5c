// The page's shell: picking or dropping a file, telling what it is, the
// "open as snapshot / open as index" choice, and the view area that the
// snapshot view (snapshot_view.js) or the index view (index_view.js) fills.
'use strict';

// The worker, made from the worker's own text that the build put into this
// page (k_worker_source), since a page opened from file:// may load no
// other file.
function start_worker() {
  const url = URL.createObjectURL(new Blob([k_worker_source], {type: 'text/javascript'}));
  const worker = new Worker(url);
  const calls = new Map();
  let next_id = 1;
  let ready_resolve;
  let ready_reject;
  const ready = new Promise(function (resolve, reject) {
    ready_resolve = resolve;
    ready_reject = reject;
  });
  worker.onmessage = function (event) {
    const message = event.data;
    if (message.type === 'ready') return ready_resolve();
    if (message.type === 'broken') return ready_reject(new Error(message.error));
    const call = calls.get(message.id);
    if (!call) return;
    if (message.type === 'chunk') call.handlers.on_chunk && call.handlers.on_chunk(message.data);
    else if (message.type === 'progress') call.handlers.on_progress && call.handlers.on_progress(message.data);
    else {
      calls.delete(message.id);
      if (message.type === 'done') call.resolve(message.data);
      else call.reject(new Error(message.error));
    }
  };
  worker.onerror = function (event) {
    ready_reject(new Error(event.message || 'the worker failed'));
    for (const call of calls.values()) call.reject(new Error(event.message || 'the worker failed'));
    calls.clear();
  };
  return {
    ready: ready,
    // Runs the worker's operation op with the request's fields; handlers
    // {on_chunk, on_progress} get its chunks and progress; the promise
    // gives its result.
    call: function (op, fields, handlers, transfer) {
      const id = next_id++;
      return new Promise(function (resolve, reject) {
        calls.set(id, {resolve: resolve, reject: reject, handlers: handlers || {}});
        worker.postMessage(Object.assign({id: id, op: op}, fields), transfer || []);
      });
    },
  };
}

const k_guide_snapshot_kind = 5;

function element(tag, attributes, children) {
  const node = document.createElement(tag);
  for (const key in attributes || {}) {
    if (key === 'text') node.textContent = attributes[key];
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), attributes[key]);
    else node.setAttribute(key, attributes[key]);
  }
  for (const child of children || []) node.append(child);
  return node;
}

// A file for the user to keep: name and contents (a Blob or bytes).
function download(name, contents) {
  const blob = contents instanceof Blob ? contents : new Blob([contents], {type: 'application/octet-stream'});
  const url = URL.createObjectURL(blob);
  const link = element('a', {href: url, download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
}

function size_text(bytes) {
  if (bytes < 1024) return bytes + ' bytes';
  if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + ' KiB';
  return (bytes / 1024 / 1024).toFixed(1) + ' MiB';
}

// What the page says about a file from commercial's recogniser.
function kind_text(file, recognised) {
  if (recognised.kind === k_guide_snapshot_kind) return file.name + ' is a guide snapshot.';
  if (recognised.kind !== 0) {
    return file.name + ' is ' + recognised.name + ', neither a guide snapshot nor an index file, ' +
        'so it is not opened. If it is one all the same, choose how to open it.';
  }
  return file.name + ' is read as an index file (any bytes can be one).';
}

function start_page() {
  const worker = start_worker();
  const picker = document.getElementById('picker');
  const drop = document.getElementById('drop');
  const status = document.getElementById('status');
  const choice = document.getElementById('choice');
  const area = document.getElementById('view');
  let current = null;

  function say(text, kind) {
    status.textContent = text;
    status.className = kind || '';
  }

  function open_as(view) {
    if (!current) return;
    area.replaceChildren();
    area.dataset.view = view;
    const shown = view === 'snapshot' ? show_snapshot(area, worker, current) : show_index(area, worker, current);
    Promise.resolve(shown).catch(function (error) { say('Could not open ' + current.name + ': ' + error.message, 'error'); });
  }

  async function open_file(picked) {
    say('Reading ' + picked.name + ' (' + size_text(picked.size) + ')…');
    area.replaceChildren();
    delete area.dataset.view;
    choice.hidden = true;
    // The worker reads the file itself, in pieces where it can, so that
    // the page never holds any of its bytes.
    if (current) await worker.call('drop_file', {name: current.name});
    current = {name: picked.name, size: picked.size};
    try {
      await worker.ready;
    } catch (error) {
      return say('The viewer\'s module could not start: ' + error.message, 'error');
    }
    await worker.call('put_file', {name: current.name, file: picked});
    const recognised = await worker.call('recognise', {name: current.name});
    current.kind = recognised.kind;
    say(kind_text(current, recognised), recognised.kind !== 0 && recognised.kind !== k_guide_snapshot_kind ? 'error' : '');
    choice.hidden = false;
    if (recognised.kind === k_guide_snapshot_kind) open_as('snapshot');
    else if (recognised.kind === 0) open_as('index');
  }

  function pick(files) {
    if (files && files.length > 0) open_file(files[0]).catch(function (error) { say(error.message, 'error'); });
  }

  picker.addEventListener('change', function () { pick(picker.files); });
  document.getElementById('as-snapshot').addEventListener('click', function () { open_as('snapshot'); });
  document.getElementById('as-index').addEventListener('click', function () { open_as('index'); });
  for (const name of ['dragenter', 'dragover']) {
    document.addEventListener(name, function (event) {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', function (event) {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    drop.classList.remove('over');
    pick(event.dataTransfer.files);
  });
  worker.ready.catch(function (error) { say('The viewer\'s module could not start: ' + error.message, 'error'); });
}

document.addEventListener('DOMContentLoaded', start_page);
