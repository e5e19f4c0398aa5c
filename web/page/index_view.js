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
//
// The view shows the recording's length and records, a time line with each
// marked break of the mask as a band, and the breaks as `commercial --list`
// prints them. Edits (a break dragged out on the time line, an edge moved,
// a break deleted, a list imported) go to the worker as the page's break
// list, marked with --replace on a copy of the index; what the view then
// shows is that copy's listing, and "Save index" downloads that copy.
'use strict';

const k_timeline_height = 72;
const k_timeline_pad = 8;     // CSS pixels left and right of the recording
const k_edge_grab = 6;        // how near an edge a press takes hold of it
const k_least_drag = 3;       // a shorter drag is a click

// Seconds as H:MM:SS.mmm, for people; the listing keeps the exact form.
function clock_text(seconds) {
  const sign = seconds < 0 ? '-' : '';
  let rest = Math.abs(seconds);
  const hours = Math.floor(rest / 3600);
  rest -= hours * 3600;
  const minutes = Math.floor(rest / 60);
  rest -= minutes * 60;
  const whole = Math.floor(rest);
  const milliseconds = Math.floor((rest - whole) * 1000);
  const two = (n) => String(n).padStart(2, '0');
  return sign + hours + ':' + two(minutes) + ':' + two(whole) + '.' + String(milliseconds).padStart(3, '0');
}

// The EDL lines of `commercial --list` for the runs.
function listing_text(runs) {
  return runs.map(function (run) { return run.first + '\t' + run.last + '\t3\n'; }).join('');
}

// The name of a companion file: the index's name with its last extension
// replaced, as players look for it beside the recording.
function companion_name(name, extension) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + extension;
}

// The time line: a canvas with the recording from left to right, each
// break a band, the chosen one darker, and the drag in progress outlined.
// length_seconds is the recording's length, or where the last break ends
// if that is later (in an index whose times do not rise).
function make_timeline(length_seconds) {
  const canvas = element('canvas', {id: 'index-timeline', class: 'timeline', tabindex: '0'});
  canvas.style.width = '100%';
  canvas.style.height = k_timeline_height + 'px';
  canvas.style.touchAction = 'none';
  const span = length_seconds > 0 ? length_seconds : 1;
  canvas.dataset.lengthSeconds = String(length_seconds);
  canvas.dataset.pad = String(k_timeline_pad);

  function width() { return canvas.clientWidth || 800; }
  function x_of(seconds) { return k_timeline_pad + (seconds / span) * (width() - 2 * k_timeline_pad); }
  function seconds_of(x) {
    const t = ((x - k_timeline_pad) / (width() - 2 * k_timeline_pad)) * span;
    return Math.min(Math.max(t, 0), Math.max(length_seconds, 0));
  }

  function draw(runs, chosen, draft) {
    const ratio = window.devicePixelRatio || 1;
    const w = width();
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(k_timeline_height * ratio);
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, k_timeline_height);
    const top = 14;
    const bottom = k_timeline_height - 6;
    g.fillStyle = '#f4f4f4';
    g.fillRect(k_timeline_pad, top, w - 2 * k_timeline_pad, bottom - top);
    g.strokeStyle = '#c8c8c8';
    g.strokeRect(k_timeline_pad + 0.5, top + 0.5, w - 2 * k_timeline_pad - 1, bottom - top - 1);
    // A tick with its time at each tenth of the recording.
    g.fillStyle = '#5a5a5a';
    g.font = '10px system-ui, sans-serif';
    for (let i = 0; i <= 10; ++i) {
      const x = k_timeline_pad + (i / 10) * (w - 2 * k_timeline_pad);
      g.fillRect(Math.round(x), top - 3, 1, 3);
      const label = clock_text((i / 10) * Math.max(length_seconds, 0)).replace(/\.\d+$/, '');
      const at = i === 0 ? x : i === 10 ? x - g.measureText(label).width : x - g.measureText(label).width / 2;
      g.fillText(label, at, top - 4);
    }
    runs.forEach(function (run, i) {
      const x0 = x_of(run.firstSeconds);
      const x1 = Math.max(x_of(run.lastSeconds), x0 + 1);
      g.fillStyle = i === chosen ? '#a35200' : '#e08a2e';
      g.fillRect(x0, top + 1, x1 - x0, bottom - top - 2);
    });
    if (draft) {
      const x0 = x_of(Math.min(draft.first, draft.last));
      const x1 = x_of(Math.max(draft.first, draft.last));
      g.fillStyle = 'rgba(29, 95, 168, 0.35)';
      g.fillRect(x0, top + 1, Math.max(x1 - x0, 1), bottom - top - 2);
      g.strokeStyle = '#1d5fa8';
      g.strokeRect(x0 + 0.5, top + 1.5, Math.max(x1 - x0, 1), bottom - top - 3);
    }
    canvas.dataset.bands = JSON.stringify(runs.map(function (run) { return [run.first, run.last]; }));
  }

  return {canvas: canvas, draw: draw, x_of: x_of, seconds_of: seconds_of};
}

async function show_index(area, worker, file) {
  const note = element('p', {id: 'reading', text: 'Opening ' + file.name + '…'});
  area.append(note);
  const state = {mask: 1, runs: [], chosen: -1, busy: false};
  const opened = await worker.call('index_open', {name: file.name, mask: state.mask});
  note.remove();

  const summary = element('dl', {class: 'summary'});
  const add_fact = function (term, value, id) {
    summary.append(element('dt', {text: term}), element('dd', {text: value, id: id}));
  };
  add_fact('File', file.name);
  add_fact('Length', opened.lengthText + ' s (' + clock_text(opened.lengthSeconds) + ')', 'index-length');
  add_fact('Records', String(opened.records), 'index-records');
  if (opened.fragmentBytes !== 0) {
    add_fact('After the last record', opened.fragmentBytes + (opened.fragmentBytes === 1 ? ' byte' : ' bytes') +
             ', not a whole record');
  }
  const facts = element('section', {class: 'panel'}, [summary]);
  area.append(facts);
  if (!opened.timesRise) {
    area.append(element('div', {class: 'panel warn', id: 'index-not-editable'}, [element('p', {
      text: 'The times in this index do not rise (record ' + opened.firstFall + ' is earlier than the ' +
          'record before it), so a break is not one run of records: the index can be viewed but not edited.',
    })]));
  }
  // A file that the program refuses (plainly not an index) is not edited either.
  const editable = opened.timesRise && opened.records > 1 && opened.listing.status === 0;
  const messages = element('div', {class: 'panel', id: 'index-messages', hidden: ''});
  area.append(messages);

  const mask_input = element('input', {type: 'number', id: 'index-mask', min: '1', max: '255', value: '1'});
  const delete_button = element('button', {type: 'button', id: 'index-delete', text: 'Delete break'});
  const import_input = element('input', {type: 'file', id: 'index-import', accept: '.edl,.txt,text/plain'});
  const replace_box = element('input', {type: 'checkbox', id: 'index-replace'});
  const save_button = element('button', {type: 'button', id: 'index-save', text: 'Save index'});
  const export_edl = element('button', {type: 'button', id: 'index-export-edl', text: 'Export EDL'});
  const export_chapters = element('button', {type: 'button', id: 'index-export-ffmetadata',
                                             text: 'Export FFmpeg chapters'});
  const tools = element('div', {class: 'toolbar'}, [
    element('label', {}, ['Mask (-f) ', mask_input]),
    delete_button,
    element('label', {}, ['Import EDL or Comskip list ', import_input]),
    element('label', {}, [replace_box, ' replace (--replace)']),
    save_button, export_edl, export_chapters,
  ]);
  for (const control of [delete_button, import_input, replace_box]) control.disabled = !editable;
  area.append(tools);

  const timeline = make_timeline(opened.listing.runs.reduce(function (end, run) {
    return Math.max(end, run.lastSeconds);
  }, opened.lengthSeconds));
  area.append(timeline.canvas);
  if (editable) {
    area.append(element('p', {class: 'hint', text: 'Drag on the time line to add a break; drag either edge ' +
        'of a band to move it (edges snap to record times); click a band to choose it.'}));
  }
  const heading = element('h2', {id: 'index-breaks-heading'});
  const listing = element('pre', {id: 'index-listing', class: 'listing'});
  const table_body = element('tbody');
  const table = element('table', {id: 'index-breaks'}, [
    element('thead', {}, [element('tr', {}, ['#', 'Start', 'End', 'Start (s)', 'End (s)', ''].map(
        function (text) { return element('th', {text: text}); }))]),
    table_body,
  ]);
  area.append(heading, listing, table);

  function show_messages(lines, bad) {
    messages.replaceChildren();
    messages.hidden = lines.length === 0;
    messages.className = 'panel' + (bad ? ' bad' : ' warn');
    if (lines.length !== 0) messages.append(element('pre', {text: lines.join('')}));
  }

  function render(draft) {
    timeline.draw(state.runs, state.chosen, draft || null);
    const count = state.runs.length;
    heading.textContent = count + (count === 1 ? ' break' : ' breaks') + ' with mask ' + state.mask +
        ', as commercial --list prints them';
    listing.textContent = listing_text(state.runs);
    table_body.replaceChildren();
    state.runs.forEach(function (run, i) {
      const remove = element('button', {type: 'button', text: 'Delete', onclick: function () { delete_break(i); }});
      remove.disabled = !editable;
      const row = element('tr', {class: i === state.chosen ? 'chosen' : ''}, [
        element('td', {text: String(i + 1)}),
        element('td', {text: clock_text(run.firstSeconds)}),
        element('td', {text: clock_text(run.lastSeconds)}),
        element('td', {text: run.first}),
        element('td', {text: run.last}),
        element('td', {}, [remove]),
      ]);
      row.addEventListener('click', function (event) {
        if (event.target === remove) return;
        state.chosen = i;
        render();
      });
      table_body.append(row);
    });
    delete_button.disabled = !editable || state.chosen < 0;
  }

  // Runs a worker call that changes the view, one at a time; its listing
  // becomes the breaks shown.
  async function change(op, fields, transfer) {
    if (state.busy) return null;
    state.busy = true;
    area.dataset.busy = 'true';
    try {
      const result = await worker.call(op, fields, null, transfer);
      if (result.listing) {
        state.runs = result.listing.runs;
        if (state.chosen >= state.runs.length) state.chosen = -1;
      }
      show_messages((result.messages || []).concat(result.listing ? result.listing.messages : []), result.status !== 0);
      render();
      return result;
    } catch (error) {
      show_messages([error.message + '\n'], true);
      render();
      return null;
    } finally {
      state.busy = false;
      delete area.dataset.busy;
    }
  }

  // The page's break list marked with --replace.
  function edit(runs) {
    return change('index_edit', {edl: listing_text(runs), mask: state.mask});
  }

  function delete_break(i) {
    if (!editable || i < 0 || i >= state.runs.length) return;
    state.chosen = -1;
    edit(state.runs.filter(function (_, j) { return j !== i; }));
  }

  // The record times nearest to two times, as a break from the earlier.
  async function snapped(a, b) {
    const first = await worker.call('index_nearest', {seconds: Math.min(a, b)});
    const last = await worker.call('index_nearest', {seconds: Math.max(a, b)});
    return {first: first.text, last: last.text, firstSeconds: first.seconds, lastSeconds: last.seconds};
  }

  // Pressing on the time line: near an edge it takes hold of it, inside a
  // band it chooses the band, elsewhere it starts a new break.
  let drag = null;
  function x_in(event) { return event.clientX - timeline.canvas.getBoundingClientRect().left; }
  timeline.canvas.addEventListener('pointerdown', function (event) {
    if (state.busy) return;
    const x = x_in(event);
    let edge = null;
    let best = k_edge_grab + 1;
    state.runs.forEach(function (run, i) {
      for (const end of ['first', 'last']) {
        const distance = Math.abs(timeline.x_of(run[end + 'Seconds']) - x);
        if (distance < best) {
          best = distance;
          edge = {index: i, end: end};
        }
      }
    });
    const inside = state.runs.findIndex(function (run) {
      return x >= timeline.x_of(run.firstSeconds) && x <= timeline.x_of(run.lastSeconds);
    });
    if (edge && editable) {
      const run = state.runs[edge.index];
      state.chosen = edge.index;
      drag = {kind: 'edge', index: edge.index, start_x: x,
              fixed: edge.end === 'first' ? run.lastSeconds : run.firstSeconds,
              moving: edge.end === 'first' ? run.firstSeconds : run.lastSeconds};
    } else if (inside >= 0) {
      state.chosen = inside;
      drag = null;
      render();
      return;
    } else if (editable) {
      const t = timeline.seconds_of(x);
      drag = {kind: 'new', start_x: x, fixed: t, moving: t};
    } else {
      return;
    }
    timeline.canvas.setPointerCapture(event.pointerId);
    render({first: drag.fixed, last: drag.moving});
  });
  timeline.canvas.addEventListener('pointermove', function (event) {
    if (!drag) return;
    drag.moving = timeline.seconds_of(x_in(event));
    render({first: drag.fixed, last: drag.moving});
  });
  timeline.canvas.addEventListener('pointerup', async function (event) {
    if (!drag) return;
    const done = drag;
    drag = null;
    done.moving = timeline.seconds_of(x_in(event));
    if (Math.abs(x_in(event) - done.start_x) < k_least_drag) {
      if (done.kind === 'new') state.chosen = -1;
      render();
      return;
    }
    const run = await snapped(done.fixed, done.moving);
    const runs = state.runs.slice();
    if (done.kind === 'edge') runs[done.index] = run;
    else runs.push(run);
    runs.sort(function (a, b) { return a.firstSeconds - b.firstSeconds; });
    state.chosen = runs.indexOf(run);
    await edit(runs);
  });
  timeline.canvas.addEventListener('keydown', function (event) {
    if ((event.key === 'Delete' || event.key === 'Backspace') && state.chosen >= 0) delete_break(state.chosen);
  });
  window.addEventListener('resize', function redraw() {
    if (timeline.canvas.isConnected) render();
    else window.removeEventListener('resize', redraw);
  });

  delete_button.addEventListener('click', function () { delete_break(state.chosen); });
  mask_input.addEventListener('change', function () {
    const mask = Number(mask_input.value);
    if (!Number.isInteger(mask) || mask < 1 || mask > 255) {
      mask_input.value = String(state.mask);
      return;
    }
    state.mask = mask;
    state.chosen = -1;
    change('index_runs', {mask: mask});
  });
  import_input.addEventListener('change', async function () {
    const picked = import_input.files && import_input.files[0];
    if (!picked) return;
    const bytes = new Uint8Array(await picked.arrayBuffer());
    import_input.value = '';
    state.chosen = -1;
    await change('index_import', {name: picked.name, bytes: bytes, replace: replace_box.checked, mask: state.mask},
                 [bytes.buffer]);
  });
  save_button.addEventListener('click', async function () {
    const saved = await worker.call('index_save', {});
    download(file.name, saved.bytes);
  });
  for (const [button, format, extension] of [[export_edl, 'edl', '.edl'], [export_chapters, 'ffmetadata', '.ffmetadata']]) {
    button.addEventListener('click', async function () {
      const result = await worker.call('index_export', {format: format, mask: state.mask});
      show_messages(result.messages, result.status !== 0);
      if (result.status === 0) download(companion_name(file.name, extension), result.blob);
    });
  }

  state.runs = opened.listing.runs;
  show_messages(opened.listing.messages, opened.listing.status !== 0);
  render();
  area.dataset.ready = 'true';
}
