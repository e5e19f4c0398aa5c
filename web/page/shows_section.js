// The snapshot view's shows: a tool bar (the search, the time zone, the
// count and the downloads), a table that only puts its visible rows in the
// page, sorted by a column's header, and the detail of the chosen show.
import {download, element} from './dom.js';
import {jsonWithPaths} from './json_paths.js';
import {MAP_FORM} from './map_lines.js';
import {OP} from './protocol.js';
import {dateTimeText, startText} from './time_text.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./show_table.js').ShowTable} ShowTable */
/** @typedef {import('./protocol.js').ShowField} ShowField */
/**
 * @typedef {object} ShowsState
 * @property {Uint32Array} order The shows in the table's order, as filtered and sorted.
 * @property {number | null} sortKey
 * @property {boolean} descending
 * @property {string} filter
 * @property {boolean} utc
 * @property {number} chosen The chosen show, or -1.
 * @property {Map<number, HTMLElement>} drawn The rows in the page, by their place.
 */

const ROW_HEIGHT = 24; // CSS pixels: a row is a touch target
const COLUMNS = Object.freeze([
  {key: 1, title: 'Start', numeric: true},
  {key: 2, title: 'Channel'},
  {key: 3, title: 'Title'},
  {key: 4, title: 'Episode'},
  {key: 5, title: 'Minutes', numeric: true},
  {key: 6, title: 'Flags'},
  {key: 7, title: 'Rating'},
]);
/**
 * The file's base name without its last extension, for the downloads.
 * @param {string} name
 * @returns {string}
 */
function downloadStem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/**
 * The buttons that download the program's outputs of the snapshot, one
 * for each output form of the module that writes a file.
 * @param {{name: string}} file
 * @param {PageWorker} worker
 * @returns {HTMLElement}
 */
function downloadButtons(file, worker) {
  const downloads = element('span', {class: 'downloads'});
  const stem = downloadStem(file.name);
  // The worker answers before the shows it is asked for next. The map is
  // the Bytes view's download (bytes_view.js).
  worker.call(OP.SNAPSHOT_FORMS, {}).then((forms) => {
    for (const {form, name: label, suffix} of forms.filter((row) => row.form !== MAP_FORM)) {
      const button = /** @type {HTMLButtonElement} */ (
        element('button', {type: 'button', 'data-form': form, text: `Download ${label}`})
      );
      button.addEventListener('click', async () => {
        button.disabled = true;
        try {
          const result = await worker.call(OP.SNAPSHOT_DOWNLOAD, {name: file.name, form});
          download(stem + suffix, result.blob);
        } finally {
          button.disabled = false;
        }
      });
      downloads.append(button);
    }
  });
  return downloads;
}

/**
 * The tool bar: the search, the time zone, the count, the reading's progress
 * and the downloads.
 * @param {{name: string}} file
 * @param {PageWorker} worker
 */
function makeToolbar(file, worker) {
  const search = /** @type {HTMLInputElement} */ (
    element('input', {
      type: 'search',
      id: 'search',
      placeholder: 'Search channel, title, episode…',
      'aria-label': 'Search the shows',
    })
  );
  const utc = /** @type {HTMLInputElement} */ (element('input', {type: 'checkbox', id: 'utc'}));
  const count = element('span', {id: 'count'});
  const progress = element('progress', {id: 'progress'});
  const toolbar = element('div', {class: 'toolbar'}, [
    search,
    element('label', {}, [utc, ' Times in UTC']),
    count,
    progress,
    downloadButtons(file, worker),
  ]);
  return {toolbar, search, utc, count, progress};
}

/**
 * The columns' headers, each sorting the table by its column when clicked
 * or when Enter or space is pressed on it.
 * @param {HTMLElement} head
 * @param {(key: number) => void} sortBy
 */
function fillHead(head, sortBy) {
  for (const column of COLUMNS) {
    const cell = element('span', {
      role: 'columnheader',
      tabindex: '0',
      'data-key': String(column.key),
      text: column.title,
    });
    const sort = () => sortBy(column.key);
    cell.addEventListener('click', sort);
    cell.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        sort();
      }
    });
    head.append(cell);
  }
}

/**
 * The table's rows: which of them are in the page, in what order.
 * @param {ShowTable} table
 * @param {ShowsState} state
 * @param {{head: HTMLElement, body: HTMLElement, scroller: HTMLElement, count: HTMLElement}} parts
 */
function makeRows(table, state, {head, body, scroller, count}) {
  let identity = new Uint32Array(0);

  // The shows 0 to table.count - 1 in the file's order, a view of one
  // array that grows with the table.
  function fileOrder() {
    if (identity.length < table.count) {
      const more = new Uint32Array(Math.max(table.count, identity.length * 2));
      for (let show = 0; show < more.length; ++show) more[show] = show;
      identity = more;
    }
    return identity.subarray(0, table.count);
  }

  /**
   * @param {number} show
   * @param {number} at
   */
  function rowElement(show, at) {
    // The header row is the grid's first.
    const node = element('div', {
      class: 'grid row',
      role: 'row',
      'aria-rowindex': String(at + 2),
      id: `show-${show}`,
      'data-index': String(show),
    });
    node.style.top = `${at * ROW_HEIGHT}px`;
    const cell = (/** @type {number} */ k) => table.cell(show, k);
    const minutes = cell(5);
    const texts = [
      startText(/** @type {number | null} */ (cell(1)), state.utc),
      cell(2),
      cell(3),
      cell(4),
      minutes === null ? '' : String(minutes),
      cell(6),
      cell(7),
    ];
    for (const text of texts) node.append(element('span', {role: 'gridcell', text}));
    if (show === state.chosen) {
      node.classList.add('chosen');
      node.setAttribute('aria-selected', 'true');
    }
    return node;
  }

  // Puts in the page the rows that can be seen and a few beyond, and takes
  // out the others.
  /** @param {boolean} all Whether every row is drawn anew. */
  function redraw(all) {
    const top = Math.max(0, scroller.scrollTop - head.offsetHeight);
    const first = Math.max(0, Math.floor(top / ROW_HEIGHT) - 10);
    const last = Math.min(state.order.length, Math.ceil((top + scroller.clientHeight) / ROW_HEIGHT) + 10);
    if (all) {
      body.replaceChildren();
      state.drawn.clear();
    }
    /** @type {Map<number, HTMLElement>} */
    const wanted = new Map();
    for (let at = first; at < last; ++at) {
      let node = state.drawn.get(at);
      if (!node) {
        node = rowElement(state.order[at], at);
        body.append(node);
      }
      wanted.set(at, node);
    }
    for (const [at, node] of state.drawn) if (!wanted.has(at)) node.remove();
    state.drawn = wanted;
    // The chosen show is the grid's active row while it is in the page.
    const active = state.chosen >= 0 ? document.getElementById(`show-${state.chosen}`) : null;
    if (active) scroller.setAttribute('aria-activedescendant', active.id);
    else scroller.removeAttribute('aria-activedescendant');
  }

  // The order anew from the filter and the sort.
  function recompute() {
    let order = state.filter ? table.matching(state.filter) : fileOrder();
    if (state.sortKey !== null) {
      if (!state.filter) order = order.slice();
      table.sort(order, state.sortKey, state.descending);
    }
    state.order = order;
    for (const cell of /** @type {HTMLCollectionOf<HTMLElement>} */ (head.children)) {
      const sorted = Number(cell.dataset.key) === state.sortKey;
      if (sorted) cell.setAttribute('aria-sort', state.descending ? 'descending' : 'ascending');
      else cell.removeAttribute('aria-sort');
    }
    const all = table.count;
    count.textContent = order.length === all ? `${all} shows` : `${order.length} of ${all} shows`;
    scroller.setAttribute('aria-rowcount', String(order.length + 1));
    body.style.height = `${order.length * ROW_HEIGHT}px`;
    redraw(true);
  }

  // The new shows added at the end of the table in the file's order, while
  // the shows are read with neither a search nor a sort.
  function extend() {
    state.order = fileOrder();
    count.textContent = `${table.count} shows`;
    scroller.setAttribute('aria-rowcount', String(state.order.length + 1));
    body.style.height = `${state.order.length * ROW_HEIGHT}px`;
    redraw(false);
  }

  return {redraw, recompute, extend};
}

/**
 * The keys on the table: the arrows, Page Up and Down, Home and End move the
 * chosen show; Enter shows its detail.
 * @param {HTMLElement} scroller
 * @param {ShowsState} state
 * @param {(show: number) => void} choose
 * @param {(all: boolean) => void} redraw
 */
function listenForKeys(scroller, state, choose, redraw) {
  scroller.addEventListener('keydown', (event) => {
    if (event.target !== scroller || state.order.length === 0) return;
    let at = state.order.indexOf(state.chosen);
    const pageRows = Math.max(1, Math.floor(scroller.clientHeight / ROW_HEIGHT) - 2);
    /** @type {Record<string, number>} */
    const steps = {ArrowDown: 1, ArrowUp: -1, PageDown: pageRows, PageUp: -pageRows};
    if (event.key in steps) at = Math.min(state.order.length - 1, Math.max(0, at + steps[event.key]));
    else if (event.key === 'Home') at = 0;
    else if (event.key === 'End') at = state.order.length - 1;
    else if (event.key === 'Enter' && at >= 0) return choose(state.order[at]);
    else return;
    event.preventDefault();
    state.chosen = state.order[at];
    const y = at * ROW_HEIGHT;
    if (y < scroller.scrollTop) scroller.scrollTop = y;
    else if (y + 2 * ROW_HEIGHT > scroller.scrollTop + scroller.clientHeight) {
      scroller.scrollTop = y + 2 * ROW_HEIGHT - scroller.clientHeight;
    }
    redraw(true);
  });
}

/**
 * A show's record as a table: a row for each line the listing prints of it,
 * with the listing's label, in its order, each block's label heading its
 * rows; the number a value is made of in its tooltip.
 * @param {ShowField[]} fields
 * @param {boolean} utc Whether times are in UTC.
 * @returns {HTMLElement}
 */
function fieldsTable(fields, utc) {
  const body = element('tbody');
  for (const field of fields) {
    const style = `padding-left: ${0.4 + 1.2 * field.depth}em`;
    if (field.kind === 'block') {
      body.append(
        element('tr', {class: 'block', 'data-depth': String(field.depth)}, [
          element('th', {scope: 'rowgroup', colspan: '2', style, text: field.label}),
        ]),
      );
      continue;
    }
    const time = field.kind === 'time';
    const value = time ? dateTimeText(Number(field.value), utc) : field.value;
    const cell = element('td', {text: value});
    if (field.raw !== '') cell.title = time ? `${field.raw} seconds since 1970` : field.raw;
    body.append(
      element('tr', {'data-depth': String(field.depth)}, [
        element('th', {scope: 'row', style, text: field.label}),
        cell,
      ]),
    );
  }
  const head = element('thead', {}, [
    element('tr', {}, [element('th', {text: 'Field'}), element('th', {text: 'Value'})]),
  ]);
  return element('table', {id: 'show-fields'}, [head, body]);
}

/**
 * Calls run at the next frame, once however often it is asked for before.
 * @param {() => void} run
 * @returns {() => void}
 */
function onNextFrame(run) {
  let scheduled = false;
  return () => {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      run();
    });
  };
}

/**
 * The shows' table, its tool bar and the detail of the chosen show.
 * @param {{name: string}} file
 * @param {PageWorker} worker
 * @param {ShowTable} table
 * @returns {{section: HTMLElement, grew: () => void, loaded: () => void}}
 */
export function showsSection(file, worker, table) {
  /** @type {ShowsState} */
  const state = {
    order: new Uint32Array(0),
    sortKey: null,
    descending: false,
    filter: '',
    utc: false,
    chosen: -1,
    drawn: new Map(),
  };
  const section = element('section', {id: 'shows'}, [element('h2', {text: 'Shows'})]);
  const {toolbar, search, utc, count, progress} = makeToolbar(file, worker);
  // A grid that only holds the rows in view: aria-rowcount and each row's
  // aria-rowindex tell a screen reader where in the whole table it is.
  const head = element('div', {class: 'grid head', role: 'row', 'aria-rowindex': '1'});
  const body = element('div', {class: 'body', role: 'rowgroup'});
  const scroller = element('div', {class: 'shows', tabindex: '0', role: 'grid', 'aria-label': 'Shows'}, [head, body]);
  const detail = element('div', {class: 'panel detail', id: 'detail', hidden: ''});
  section.append(toolbar, scroller, detail);
  const rows = makeRows(table, state, {head, body, scroller, count});

  fillHead(head, (key) => {
    if (state.sortKey === key) state.descending = !state.descending;
    else {
      state.sortKey = key;
      state.descending = false;
    }
    scroller.scrollTop = 0;
    rows.recompute();
  });

  /** @param {number} index */
  async function choose(index) {
    state.chosen = index;
    rows.redraw(true);
    detail.hidden = false;
    detail.replaceChildren(element('p', {text: `Reading show ${index + 1}…`}));
    const fields = await worker.call(OP.SNAPSHOT_SHOW_FIELDS, {name: file.name, index});
    if (state.chosen !== index) return;
    const title = table.cell(index, 3);
    const heading = element('h3', {text: title ? `Show ${index + 1}: ${title}` : `Show ${index + 1}`});
    const close = element('button', {
      type: 'button',
      text: 'Close',
      onclick: () => {
        detail.hidden = true;
      },
    });
    // The record as JSON, read from the worker when it is first shown; each
    // field leads to its bytes in the Bytes view (bytes_view.js).
    const json = element('pre', {id: 'show-json'});
    const toggle = element('details', {id: 'show-json-toggle'}, [
      element('summary', {text: 'The record as JSON'}),
      json,
    ]);
    toggle.addEventListener('toggle', async () => {
      if (!(/** @type {HTMLDetailsElement} */ (toggle).open) || json.dataset.ready) return;
      const text = await worker.call(OP.SNAPSHOT_SHOW, {name: file.name, index});
      json.replaceChildren(...jsonWithPaths(JSON.parse(/** @type {string} */ (text)), `shows[${index}]`));
      json.dataset.ready = 'true';
    });
    const shown = fields ? fieldsTable(fields, state.utc) : element('p', {text: "The show's record cannot be read."});
    detail.replaceChildren(heading, close, shown, toggle);
  }

  body.addEventListener('click', (event) => {
    const row = /** @type {HTMLElement} */ (event.target).closest('.row');
    if (row) choose(Number(/** @type {HTMLElement} */ (row).dataset.index));
  });
  listenForKeys(scroller, state, choose, rows.redraw);
  scroller.addEventListener(
    'scroll',
    onNextFrame(() => rows.redraw(false)),
  );
  search.addEventListener('input', () => {
    state.filter = search.value.trim().toLowerCase();
    scroller.scrollTop = 0;
    rows.recompute();
  });
  utc.addEventListener('change', () => {
    state.utc = utc.checked;
    rows.redraw(true);
  });

  return {
    section,
    // New rows arrived: redraws at the next frame.
    grew: onNextFrame(() => {
      if (state.filter || state.sortKey !== null) rows.recompute();
      else rows.extend();
    }),
    loaded() {
      progress.remove();
      rows.recompute();
    },
  };
}
