// The snapshot view: the header's summary with the run's messages, the
// recording rules, every show in a table that only puts its visible rows in
// the page, a show's whole record, and the program's outputs as downloads.
// All of it comes from the module's --json output (worker_snapshot.js).
'use strict';

const k_row_height = 22;
const k_columns = [
  {key: 1, title: 'Start', numeric: true},
  {key: 2, title: 'Channel'},
  {key: 3, title: 'Title'},
  {key: 4, title: 'Episode'},
  {key: 5, title: 'Minutes', numeric: true},
  {key: 6, title: 'Flags'},
  {key: 7, title: 'Rating'},
];

function two(n) {
  return n < 10 ? '0' + n : String(n);
}

// A show's start as "2005-03-14 10:00" in the browser's time zone, or in
// UTC with a Z.
function start_text(seconds, utc) {
  if (seconds === null) return '';
  const d = new Date(seconds * 1000);
  if (isNaN(d.getTime())) return '';
  if (utc) {
    return d.getUTCFullYear() + '-' + two(d.getUTCMonth() + 1) + '-' + two(d.getUTCDate()) + ' ' +
        two(d.getUTCHours()) + ':' + two(d.getUTCMinutes()) + 'Z';
  }
  return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' +
      two(d.getMinutes());
}

// The shows' table as the worker sends it, in columns (worker_snapshot.js):
// cell(show, key) is the show's column key (1 to 7, as k_columns numbers
// them), a string, a number, or null where the show has none.
function make_show_table() {
  const k_text_keys = {2: 'channel', 3: 'title', 4: 'episode', 6: 'flags', 7: 'rating'};
  const strings = [];
  const columns = {};
  let capacity = 0;
  const table = {count: 0};

  function grow(need) {
    if (need <= capacity) return;
    capacity = Math.max(need, capacity * 2, 1024);
    for (const name of ['start', 'minutes']) columns[name] = grown(columns[name], new Float64Array(capacity));
    for (const key in k_text_keys) {
      const name = k_text_keys[key];
      columns[name] = grown(columns[name], new Int32Array(capacity));
    }
  }

  function grown(old, fresh) {
    if (old) fresh.set(old.subarray(0, table.count));
    return fresh;
  }

  table.add = function (chunk) {
    for (const text of chunk.strings) strings.push(text);
    grow(table.count + chunk.count);
    for (const name in columns) columns[name].set(chunk[name], table.count);
    table.count += chunk.count;
  };
  table.cell = function (show, key) {
    const name = k_text_keys[key];
    if (name) return strings[columns[name][show]];
    const value = key === 1 ? columns.start[show] : columns.minutes[show];
    return isNaN(value) ? null : value;
  };
  return table;
}

function compare_cells(a, b) {
  if (a === b) return 0;
  if (a === null) return -1;
  if (b === null) return 1;
  return a < b ? -1 : 1;
}

// The file's base name without its last extension, for the downloads.
function download_stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

function summary_list(pairs) {
  const list = element('dl', {class: 'summary'});
  for (const [term, value] of pairs) list.append(element('dt', {text: term}), element('dd', {text: String(value)}));
  return list;
}

// The header's summary and, in a panel, what the soft checks and the
// reading said (the messages the program writes on standard error).
function summary_section(file, result) {
  const json = result.json || {};
  const header = json.header;
  const section = element('section', {id: 'summary'}, [element('h2', {text: 'Snapshot ' + file.name})]);
  const pairs = [];
  if (header) {
    pairs.push(['Version', '0x' + header.version.toString(16).padStart(8, '0') + ' (' + header.version + ')']);
    pairs.push(['Recording rules', header.num_channels_1]);
    pairs.push(['Flags', names_or_none(header.flags)]);
  }
  if (json.group_data) pairs.push(['Categories', json.group_data.category_names.join(', ') || 'none']);
  pairs.push(['Shows', result.shows]);
  pairs.push(['Size', file.size + ' bytes']);
  section.append(summary_list(pairs));
  const damaged = json.error || result.status !== 0;
  const panel = element('div', {class: 'panel ' + (damaged ? 'bad' : result.messages.length ? 'warn' : ''), id: 'checks'});
  if (result.messages.length === 0) {
    panel.append(element('p', {text: 'The soft checks found nothing odd.'}));
  } else {
    panel.append(element('p', {text: result.messages.length + (result.messages.length === 1 ? ' message' : ' messages') +
                                      (json.error ? '; the snapshot is damaged: ' + json.error : '') + ':'}));
    panel.append(element('pre', {text: result.messages.join('\n')}));
  }
  if (json.warnings_dropped) panel.append(element('p', {text: json.warnings_dropped + ' more soft checks are not listed.'}));
  section.append(panel);
  return section;
}

function names_or_none(set) {
  return set && set.names.length ? set.names.join(', ') : 'none';
}

// The recording rules: one row per guide channel.
function rules_section(json) {
  const section = element('section', {id: 'rules'}, [element('h2', {text: 'Recording rules'})]);
  const channels = json && json.channels;
  if (!channels || channels.length === 0) {
    section.append(element('p', {text: 'None.'}));
    return section;
  }
  const titles = ['Label', 'Type', 'Keep', 'Stored', 'Days', 'Quality', 'Categories', 'Show title'];
  const table = element('table', {}, [element('thead', {}, [element('tr', {}, titles.map(function (t) { return element('th', {text: t}); }))])]);
  const body = element('tbody');
  for (const rule of channels) {
    const program = rule.show && rule.show.program && rule.show.program.fixed_program_record;
    const cells = [rule.label, rule.channel_type.name || rule.channel_type.value, rule.keep, rule.stored,
                   names_text(rule.days_of_week), rule.quality.name || rule.quality.value, names_text(rule.category),
                   program ? program.title : ''];
    body.append(element('tr', {}, cells.map(function (c) { return element('td', {text: String(c)}); })));
  }
  table.append(body);
  section.append(table);
  return section;
}

function names_text(set) {
  return set && set.names ? set.names.join(', ') : '';
}

// The shows' table, its tool bar and the detail of the chosen show.
function shows_section(file, worker, table) {
  const state = {order: [], sort_key: null, descending: false, filter: '', utc: false, chosen: -1, drawn: new Map()};
  const section = element('section', {id: 'shows'}, [element('h2', {text: 'Shows'})]);
  const search = element('input', {type: 'search', id: 'search', placeholder: 'Search channel, title, episode…', 'aria-label': 'Search the shows'});
  const utc = element('input', {type: 'checkbox', id: 'utc'});
  const count = element('span', {id: 'count'});
  const progress = element('progress', {id: 'progress'});
  const downloads = element('span', {class: 'downloads'});
  const toolbar = element('div', {class: 'toolbar'}, [
    search, element('label', {}, [utc, ' Times in UTC']), count, progress, downloads,
  ]);
  const head = element('div', {class: 'grid head', role: 'row'});
  const body = element('div', {class: 'body', role: 'rowgroup'});
  const scroller = element('div', {class: 'shows', tabindex: '0', role: 'table', 'aria-label': 'Shows'}, [head, body]);
  const detail = element('div', {class: 'panel detail', id: 'detail', hidden: ''});
  section.append(toolbar, scroller, detail);

  for (const column of k_columns) {
    const cell = element('span', {role: 'columnheader', tabindex: '0', 'data-key': String(column.key), text: column.title});
    const sort = function () { sort_by(column.key); };
    cell.addEventListener('click', sort);
    cell.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        sort();
      }
    });
    head.append(cell);
  }

  let search_keys = [];
  function search_key(show) {
    let key = search_keys[show];
    if (key === undefined) {
      const cell = function (k) { return table.cell(show, k); };
      key = search_keys[show] = (cell(2) + '\n' + cell(3) + '\n' + cell(4) + '\n' + cell(6) + '\n' + cell(7)).toLowerCase();
    }
    return key;
  }

  function recompute() {
    let order = [];
    const needle = state.filter;
    for (let show = 0; show < table.count; ++show) {
      if (!needle || search_key(show).includes(needle)) order.push(show);
    }
    if (state.sort_key !== null) {
      const key = state.sort_key;
      const sign = state.descending ? -1 : 1;
      order.sort(function (a, b) { return sign * compare_cells(table.cell(a, key), table.cell(b, key)) || a - b; });
    }
    state.order = order;
    for (const cell of head.children) {
      const sorted = Number(cell.dataset.key) === state.sort_key;
      if (sorted) cell.setAttribute('aria-sort', state.descending ? 'descending' : 'ascending');
      else cell.removeAttribute('aria-sort');
    }
    const all = table.count;
    count.textContent = order.length === all ? all + ' shows' : order.length + ' of ' + all + ' shows';
    body.style.height = order.length * k_row_height + 'px';
    redraw(true);
  }

  // The new shows added at the end of the table's own order, without
  // building the order anew on every chunk while the shows are read.
  function extend() {
    for (let show = state.order.length; show < table.count; ++show) state.order.push(show);
    count.textContent = table.count + ' shows';
    body.style.height = state.order.length * k_row_height + 'px';
    redraw(false);
  }

  function row_element(show, at) {
    const node = element('div', {class: 'grid row', role: 'row', 'data-index': String(show)});
    node.style.top = at * k_row_height + 'px';
    const cell = function (k) { return table.cell(show, k); };
    const texts = [start_text(cell(1), state.utc), cell(2), cell(3), cell(4), cell(5) === null ? '' : String(cell(5)), cell(6), cell(7)];
    for (const text of texts) node.append(element('span', {role: 'cell', text: text}));
    if (show === state.chosen) node.classList.add('chosen');
    return node;
  }

  // Puts in the page the rows that can be seen and a few beyond, and takes
  // out the others.
  function redraw(all) {
    const top = Math.max(0, scroller.scrollTop - head.offsetHeight);
    const first = Math.max(0, Math.floor(top / k_row_height) - 10);
    const last = Math.min(state.order.length, Math.ceil((top + scroller.clientHeight) / k_row_height) + 10);
    if (all) {
      body.replaceChildren();
      state.drawn.clear();
    }
    const wanted = new Map();
    for (let at = first; at < last; ++at) {
      let node = state.drawn.get(at);
      if (!node) {
        node = row_element(state.order[at], at);
        body.append(node);
      }
      wanted.set(at, node);
    }
    for (const [at, node] of state.drawn) if (!wanted.has(at)) node.remove();
    state.drawn = wanted;
  }

  function sort_by(key) {
    if (state.sort_key === key) state.descending = !state.descending;
    else {
      state.sort_key = key;
      state.descending = false;
    }
    scroller.scrollTop = 0;
    recompute();
  }

  async function choose(index) {
    state.chosen = index;
    redraw(true);
    detail.hidden = false;
    detail.replaceChildren(element('p', {text: 'Reading show ' + (index + 1) + '…'}));
    const text = await worker.call('snapshot_show', {name: file.name, index: index});
    if (state.chosen !== index) return;
    const heading = element('h3', {text: 'Show ' + (index + 1) + ', its whole record as --json gives it'});
    const close = element('button', {type: 'button', text: 'Close', onclick: function () { detail.hidden = true; }});
    detail.replaceChildren(heading, close, element('pre', {id: 'show-json', text: JSON.stringify(JSON.parse(text), null, 2)}));
  }

  body.addEventListener('click', function (event) {
    const row = event.target.closest('.row');
    if (row) choose(Number(row.dataset.index));
  });
  scroller.addEventListener('keydown', function (event) {
    if (event.target !== scroller || state.order.length === 0) return;
    let at = state.order.indexOf(state.chosen);
    const page_rows = Math.max(1, Math.floor(scroller.clientHeight / k_row_height) - 2);
    const steps = {ArrowDown: 1, ArrowUp: -1, PageDown: page_rows, PageUp: -page_rows};
    if (event.key in steps) at = Math.min(state.order.length - 1, Math.max(0, at + steps[event.key]));
    else if (event.key === 'Home') at = 0;
    else if (event.key === 'End') at = state.order.length - 1;
    else if (event.key === 'Enter' && at >= 0) return choose(state.order[at]);
    else return;
    event.preventDefault();
    state.chosen = state.order[at];
    const y = at * k_row_height;
    if (y < scroller.scrollTop) scroller.scrollTop = y;
    else if (y + 2 * k_row_height > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = y + 2 * k_row_height - scroller.clientHeight;
    redraw(true);
  });
  let scheduled = false;
  scroller.addEventListener('scroll', function () {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(function () {
      scheduled = false;
      redraw(false);
    });
  });
  search.addEventListener('input', function () {
    state.filter = search.value.trim().toLowerCase();
    scroller.scrollTop = 0;
    recompute();
  });
  utc.addEventListener('change', function () {
    state.utc = utc.checked;
    redraw(true);
  });

  const stem = download_stem(file.name);
  // The worker answers before the shows it is asked for next.
  worker.call('snapshot_forms', {}).then(function (forms) {
    for (const {form, name: label, suffix} of forms) {
      const button = element('button', {type: 'button', 'data-form': form, text: 'Download ' + label});
      button.addEventListener('click', async function () {
        button.disabled = true;
        try {
          const result = await worker.call('snapshot_download', {name: file.name, form: form});
          download(stem + suffix, result.blob);
        } finally {
          button.disabled = false;
        }
      });
      downloads.append(button);
    }
  });

  let pending = false;
  return {
    section: section,
    // New rows arrived: redraws at the next frame.
    grew: function () {
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () {
        pending = false;
        if (state.filter || state.sort_key !== null) recompute();
        else extend();
      });
    },
    loaded: function () {
      progress.remove();
      recompute();
    },
  };
}

// Fills area with the view of the snapshot that the worker holds as file.name.
async function show_snapshot(area, worker, file) {
  const table = make_show_table();
  const note = element('p', {id: 'reading', text: 'Reading the shows…'});
  const shows = shows_section(file, worker, table);
  area.append(note, shows.section);
  const result = await worker.call('snapshot_open', {name: file.name}, {
    on_chunk: function (chunk) {
      table.add(chunk);
      note.textContent = 'Reading the shows: ' + table.count + ' so far…';
      shows.grew();
    },
  });
  note.remove();
  area.prepend(summary_section(file, result), rules_section(result.json));
  shows.loaded();
  area.dataset.ready = 'true';
}
