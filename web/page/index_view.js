// The index view: fills the view area for an index file.
//
// The view shows the recording's length and records, a time line with each
// marked break of the mask as a band, and the breaks as `commercial --list`
// prints them. Edits (a break dragged out on the time line, an edge moved,
// a break deleted, a list imported) go to the worker as the page's break
// list, marked with --replace on a copy of the index; what the view then
// shows is that copy's listing, and "Save index" downloads that copy.
import {COMMERCIAL_STATUS_OK, EDL_BREAK_ACTION} from 'orvane-constants';
import {download, element, scrollBox} from './dom.js';
import {makeEditQueue} from './edit_queue.js';
import {exportSuffix, importAccept, makeListChoices} from './list_choices.js';
import {OP} from './protocol.js';
import {clockText, nanosecondsOf} from './time_text.js';
import {makeTimeline} from './timeline.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./protocol.js').Run} Run */
/** @typedef {import('./protocol.js').Results['index_open']} Opened */
/** @typedef {import('./timeline.js').Timeline} Timeline */
/**
 * @typedef {object} IndexView What the view's parts share.
 * @property {PageWorker} worker
 * @property {HTMLElement} area
 * @property {boolean} editable
 * @property {{mask: number, runs: Run[], chosen: number}} state
 * @property {Timeline} timeline
 * @property {(draft?: {first: number, last: number}) => void} render
 *   Draws the breaks, the drag in progress if any.
 * @property {(op: 'index_edit' | 'index_runs' | 'index_import', fields: () => Promise<any>,
 *   transfer?: Transferable[]) => Promise<any>} change
 *   Queues a worker call that changes the breaks shown, its fields made when its turn comes
 *   (null for none: the call is left out).
 * @property {(runs: () => Promise<Run[] | null>) => Promise<any>} edit
 *   Queues the marking of the page's break list, made when its turn comes.
 * @property {(i: number) => void} deleteBreak
 * @property {(lines: string[], bad: boolean) => void} showMessages
 */

const EDGE_GRAB = 6; // how near an edge a press takes hold of it
const MOST_BANDS_NOTED = 10000; // more breaks than this leave the canvas's data-bands out
const LEAST_DRAG = 3; // a shorter drag is a click

/**
 * The EDL lines of `commercial --list` for the runs.
 * @param {Run[]} runs
 * @returns {string}
 */
function listingText(runs) {
  return runs.map((run) => `${run.first}\t${run.last}\t${EDL_BREAK_ACTION}\n`).join('');
}

/**
 * The name of a companion file: the index's name with its last extension
 * replaced, as players look for it beside the recording.
 * @param {string} name
 * @param {string} extension
 * @returns {string}
 */
function companionName(name, extension) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + extension;
}

/**
 * The file's facts, and a warning when its times do not rise.
 * @param {{name: string}} file
 * @param {Opened} opened
 * @returns {HTMLElement[]}
 */
function indexFacts(file, opened) {
  const summary = element('dl', {class: 'summary'});
  /**
   * @param {string} term
   * @param {string} value
   * @param {string} [id]
   */
  const addFact = (term, value, id) => {
    summary.append(element('dt', {text: term}), element('dd', {text: value, id}));
  };
  addFact('File', file.name);
  addFact('Length', `${opened.lengthText} s (${clockText(nanosecondsOf(opened.lengthText))})`, 'index-length');
  addFact('Records', String(opened.records), 'index-records');
  if (opened.fragmentBytes !== 0) {
    const bytes = opened.fragmentBytes + (opened.fragmentBytes === 1 ? ' byte' : ' bytes');
    addFact('After the last record', `${bytes}, not a whole record`);
  }
  const parts = [element('section', {class: 'panel'}, [summary])];
  if (!opened.timesRise) {
    const text =
      `The times in this index do not rise (record ${opened.firstFall} is earlier than the ` +
      'record before it), so a break is not one run of records: the index can be viewed but not edited.';
    parts.push(element('div', {class: 'panel warn', id: 'index-not-editable'}, [element('p', {text})]));
  }
  return parts;
}

/** The tool bar's controls. */
function makeToolbar() {
  const maskInput = /** @type {HTMLInputElement} */ (
    element('input', {type: 'number', id: 'index-mask', min: '1', max: '255', value: '1'})
  );
  const deleteButton = /** @type {HTMLButtonElement} */ (
    element('button', {type: 'button', id: 'index-delete', text: 'Delete break'})
  );
  const importInput = /** @type {HTMLInputElement} */ (
    element('input', {type: 'file', id: 'index-import', accept: importAccept()})
  );
  // An import adds its breaks to those shown, or replaces them.
  const replaceBox = /** @type {HTMLInputElement} */ (
    element('input', {type: 'radio', name: 'index-import-how', id: 'index-replace'})
  );
  const addBox = /** @type {HTMLInputElement} */ (
    element('input', {type: 'radio', name: 'index-import-how', id: 'index-add', checked: ''})
  );
  const saveButton = element('button', {type: 'button', id: 'index-save', text: 'Save index'});
  const exportButton = element('button', {type: 'button', id: 'index-export', text: 'Export the breaks'});
  const lists = makeListChoices();
  const tools = element('div', {class: 'toolbar'}, [
    element('label', {title: 'the bits of the flag byte, -f in the program'}, ['Mark type ', maskInput]),
    deleteButton,
    element('label', {title: '--edl in the program'}, ['Import a break list ', importInput]),
    element('label', {title: '--edl-format in the program'}, ['List format ', lists.importFormat]),
    element('label', {title: 'without --replace in the program'}, [addBox, ' Add to the breaks']),
    element('label', {title: '--replace in the program'}, [replaceBox, ' Replace the breaks']),
    saveButton,
    element('label', {title: '--list in the program'}, ['Export as ', lists.exportFormat]),
    lists.rateLabel,
    exportButton,
  ]);
  return {tools, maskInput, deleteButton, importInput, replaceBox, addBox, saveButton, exportButton, lists};
}

/**
 * The tool bar's controls at work: the mask, deleting, importing, saving
 * and exporting.
 * @param {IndexView} view
 * @param {{name: string}} file
 * @param {ReturnType<typeof makeToolbar>} toolbar
 */
function listenToToolbar(view, file, toolbar) {
  const {state, worker} = view;
  const {maskInput, deleteButton, importInput, replaceBox, saveButton} = toolbar;
  deleteButton.addEventListener('click', () => view.deleteBreak(state.chosen));
  maskInput.addEventListener('change', () => {
    const mask = Number(maskInput.value);
    if (!Number.isInteger(mask) || mask < 1 || mask > 255) {
      maskInput.value = String(state.mask);
      return;
    }
    state.mask = mask;
    state.chosen = -1;
    view.change(OP.INDEX_RUNS, async () => ({mask}));
  });
  importInput.addEventListener('change', async () => {
    const picked = importInput.files?.[0];
    if (!picked) return;
    const bytes = new Uint8Array(await picked.arrayBuffer());
    importInput.value = '';
    state.chosen = -1;
    const fields = {
      name: picked.name,
      bytes,
      replace: replaceBox.checked,
      mask: state.mask,
      format: toolbar.lists.importFormat.value,
      fps: toolbar.lists.rate(),
    };
    const result = await view.change(OP.INDEX_IMPORT, async () => fields, [bytes.buffer]);
    if (result && result.status !== COMMERCIAL_STATUS_OK) toolbar.lists.wantRate();
    if (result?.rate) toolbar.lists.setRate(result.rate);
    view.area.dataset.imported = picked.name;
  });
  saveButton.addEventListener('click', async () => {
    const saved = await worker.call(OP.INDEX_SAVE, {});
    download(file.name, saved.bytes);
  });
  toolbar.exportButton.addEventListener('click', async () => {
    const format = toolbar.lists.exportFormat.value;
    const result = await worker.call(OP.INDEX_EXPORT, {format, fps: toolbar.lists.rate(), mask: state.mask});
    view.showMessages(result.messages, result.status !== COMMERCIAL_STATUS_OK);
    if (result.status === COMMERCIAL_STATUS_OK) download(companionName(file.name, exportSuffix(format)), result.blob);
    else toolbar.lists.wantRate();
  });
}

/**
 * The breaks as a heading, the listing and a table with a delete button in
 * each row.
 */
function makeBreaks() {
  const heading = element('h2', {id: 'index-breaks-heading'});
  // The listing scrolls inside itself, and so takes the keyboard's focus.
  const listing = element('pre', {
    id: 'index-listing',
    class: 'listing',
    tabindex: '0',
    role: 'region',
    'aria-labelledby': 'index-breaks-heading',
  });
  const body = element('tbody');
  const titles = ['#', 'Start', 'End', 'Start (s)', 'End (s)', 'Delete'].map((text) => element('th', {text}));
  const table = element('table', {id: 'index-breaks'}, [element('thead', {}, [element('tr', {}, titles)]), body]);
  return {heading, listing, body, table, box: scrollBox('The breaks', table)};
}

/**
 * The breaks' rows, each choosing its break when clicked.
 * @param {IndexView} view
 * @param {HTMLElement} body
 */
function fillBreaks(view, body) {
  const {state} = view;
  body.replaceChildren();
  state.runs.forEach((run, i) => {
    const remove = /** @type {HTMLButtonElement} */ (
      element('button', {type: 'button', text: 'Delete', onclick: () => view.deleteBreak(i)})
    );
    remove.disabled = !view.editable;
    const row = element('tr', {class: i === state.chosen ? 'chosen' : ''}, [
      element('td', {text: String(i + 1)}),
      element('td', {text: clockText(nanosecondsOf(run.first))}),
      element('td', {text: clockText(nanosecondsOf(run.last))}),
      element('td', {text: run.first}),
      element('td', {text: run.last}),
      element('td', {}, [remove]),
    ]);
    row.addEventListener('click', (event) => {
      if (event.target === remove) return;
      state.chosen = i;
      view.render();
    });
    body.append(row);
  });
}

/**
 * The index of the break that runs from first to last in runs, or -1 when
 * an edit before has changed it.
 * @param {Run[]} runs
 * @param {{first: string, last: string}} run
 */
function findBreak(runs, run) {
  return runs.findIndex((other) => other.first === run.first && other.last === run.last);
}

/**
 * The edits: worker calls that change the breaks shown, one at a time in
 * the order made; the page's break list marked with --replace, and a break
 * deleted.
 * @param {IndexView} view
 */
function addEdits(view) {
  const {state, area, worker} = view;
  const queue = makeEditQueue({
    onBusy(busy) {
      if (busy) area.dataset.busy = 'true';
      else delete area.dataset.busy;
    },
    onFailure(error) {
      view.showMessages([`${error.message}\n`], true);
      view.render();
    },
  });
  view.change = (op, makeFields, transfer) =>
    queue.push(async () => {
      const fields = await makeFields();
      if (!fields) return null;
      const result = /** @type {any} */ (await worker.call(op, fields, null, transfer));
      if (result.listing) {
        state.runs = result.listing.runs;
        if (state.chosen >= state.runs.length) state.chosen = -1;
      }
      view.showMessages(
        (result.messages || []).concat(result.listing ? result.listing.messages : []),
        result.status !== COMMERCIAL_STATUS_OK,
      );
      view.render();
      return result;
    });
  view.edit = (makeRuns) =>
    view.change(OP.INDEX_EDIT, async () => {
      const mask = state.mask;
      const runs = await makeRuns();
      return runs ? {edl: listingText(runs), mask} : null;
    });
  view.deleteBreak = (i) => {
    if (!view.editable || i < 0 || i >= state.runs.length) return;
    const gone = state.runs[i];
    state.chosen = -1;
    view.edit(async () => {
      const at = findBreak(state.runs, gone);
      return at < 0 ? null : state.runs.filter((_, j) => j !== at);
    });
  };
}

/**
 * The record times nearest to two times, as a break from the earlier.
 * @param {PageWorker} worker
 * @param {number} a
 * @param {number} b
 * @returns {Promise<Run>}
 */
async function snapped(worker, a, b) {
  const first = /** @type {{text: string, seconds: number}} */ (
    await worker.call(OP.INDEX_NEAREST, {seconds: Math.min(a, b)})
  );
  const last = /** @type {{text: string, seconds: number}} */ (
    await worker.call(OP.INDEX_NEAREST, {seconds: Math.max(a, b)})
  );
  return {first: first.text, last: last.text, firstSeconds: first.seconds, lastSeconds: last.seconds};
}

/**
 * Which edge of a break, if any, is within a grab of x, and which break x
 * is inside, or -1.
 * @param {IndexView} view
 * @param {number} x
 */
function underPointer(view, x) {
  const {state, timeline} = view;
  /** @type {{index: number, end: 'first' | 'last'} | null} */
  let edge = null;
  let best = EDGE_GRAB + 1;
  state.runs.forEach((run, i) => {
    for (const end of /** @type {const} */ (['first', 'last'])) {
      const distance = Math.abs(timeline.xOf(run[`${end}Seconds`]) - x);
      if (distance < best) {
        best = distance;
        edge = {index: i, end};
      }
    }
  });
  const inside = state.runs.findIndex(
    (run) => x >= timeline.xOf(run.firstSeconds) && x <= timeline.xOf(run.lastSeconds),
  );
  return {edge: /** @type {{index: number, end: 'first' | 'last'} | null} */ (edge), inside};
}

/**
 * The pointer on the time line: pressing near an edge takes hold of it,
 * inside a band it chooses the band, elsewhere it starts a new break; the
 * drag's end is snapped to record times and marked. Delete or Backspace
 * deletes the chosen break.
 * @param {IndexView} view
 */
function listenForDrags(view) {
  const {state, timeline, worker} = view;
  const canvas = timeline.canvas;
  /** @type {{kind: 'edge' | 'new', run?: Run, startX: number, fixed: number, moving: number} | null} */
  let drag = null;
  const xIn = (/** @type {PointerEvent} */ event) => event.clientX - canvas.getBoundingClientRect().left;
  canvas.addEventListener('pointerdown', (event) => {
    const x = xIn(event);
    const {edge, inside} = underPointer(view, x);
    if (edge && view.editable) {
      const run = state.runs[edge.index];
      state.chosen = edge.index;
      drag = {
        kind: 'edge',
        run,
        startX: x,
        fixed: edge.end === 'first' ? run.lastSeconds : run.firstSeconds,
        moving: edge.end === 'first' ? run.firstSeconds : run.lastSeconds,
      };
    } else if (inside >= 0) {
      state.chosen = inside;
      drag = null;
      view.render();
      return;
    } else if (view.editable) {
      const t = timeline.secondsOf(x);
      drag = {kind: 'new', startX: x, fixed: t, moving: t};
    } else {
      return;
    }
    canvas.setPointerCapture(event.pointerId);
    view.render({first: drag.fixed, last: drag.moving});
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!drag) return;
    drag.moving = timeline.secondsOf(xIn(event));
    view.render({first: drag.fixed, last: drag.moving});
  });
  canvas.addEventListener('pointerup', async (event) => {
    if (!drag) return;
    const done = drag;
    drag = null;
    done.moving = timeline.secondsOf(xIn(event));
    if (Math.abs(xIn(event) - done.startX) < LEAST_DRAG) {
      if (done.kind === 'new') state.chosen = -1;
      view.render();
      return;
    }
    // The break is marked once the edits before it are: its edge is looked
    // for in the breaks as they stand then.
    await view.edit(async () => {
      const run = await snapped(worker, done.fixed, done.moving);
      const runs = state.runs.slice();
      if (done.kind === 'edge') {
        const at = findBreak(runs, /** @type {Run} */ (done.run));
        if (at < 0) return null;
        runs[at] = run;
      } else {
        runs.push(run);
      }
      runs.sort((a, b) => a.firstSeconds - b.firstSeconds);
      state.chosen = runs.indexOf(run);
      return runs;
    });
  });
  canvas.addEventListener('keydown', (event) => {
    if ((event.key === 'Delete' || event.key === 'Backspace') && state.chosen >= 0) view.deleteBreak(state.chosen);
  });
}

/**
 * The breaks' times as the time line takes them.
 * @param {Run[]} runs
 * @returns {import('./timeline_columns.js').Runs}
 */
function runTimes(runs) {
  const first = new Float64Array(runs.length);
  const last = new Float64Array(runs.length);
  runs.forEach((run, i) => {
    first[i] = run.firstSeconds;
    last[i] = run.lastSeconds;
  });
  return {first, last};
}

/**
 * Fills area with the view of the index that the worker holds as file.name.
 * @param {HTMLElement} area The emptied view area.
 * @param {PageWorker} worker
 * @param {{name: string, size: number}} file
 * @returns {Promise<void>}
 */
export async function showIndex(area, worker, file) {
  const note = element('p', {id: 'reading', text: `Opening ${file.name}…`});
  area.append(note);
  const state = {mask: 1, runs: /** @type {Run[]} */ ([]), chosen: -1};
  const opened = await worker.call(OP.INDEX_OPEN, {name: file.name, mask: state.mask});
  note.remove();

  area.append(...indexFacts(file, opened));
  // A file that the program refuses (plainly not an index) is not edited either.
  const editable = opened.timesRise && opened.records > 1 && opened.listing.status === COMMERCIAL_STATUS_OK;
  const messages = element('div', {class: 'panel', id: 'index-messages', hidden: ''});
  area.append(messages);

  const toolbar = makeToolbar();
  const importing = [toolbar.importInput, toolbar.lists.importFormat, toolbar.replaceBox, toolbar.addBox];
  for (const control of [toolbar.deleteButton, ...importing]) {
    control.disabled = !editable;
  }
  area.append(toolbar.tools);

  const timeline = makeTimeline(
    opened.listing.runs.reduce((end, run) => {
      const last = nanosecondsOf(run.last);
      return last > end ? last : end;
    }, nanosecondsOf(opened.lengthText)),
  );
  area.append(timeline.canvas);
  if (editable) {
    const text =
      'Drag on the time line to add a break; drag either edge ' +
      'of a band to move it (an edge stops at the nearest time the index holds); click a band to choose it.';
    area.append(element('p', {class: 'hint', text}));
  }
  const breaks = makeBreaks();
  area.append(breaks.heading, breaks.listing, breaks.box);

  /** @type {Run[] | null} The runs whose times the time line has. */
  let shownRuns = null;
  let times = runTimes([]);
  /** @type {IndexView} */
  const view = {
    worker,
    area,
    editable,
    state,
    timeline,
    render(draft) {
      if (shownRuns !== state.runs) {
        shownRuns = state.runs;
        times = runTimes(state.runs);
        if (state.runs.length <= MOST_BANDS_NOTED) {
          timeline.canvas.dataset.bands = JSON.stringify(state.runs.map((run) => [run.first, run.last]));
        } else delete timeline.canvas.dataset.bands;
      }
      timeline.draw(times, state.chosen, draft || null);
      const count = state.runs.length;
      breaks.heading.textContent = `${count + (count === 1 ? ' commercial break' : ' commercial breaks')} of mark type ${state.mask}`;
      breaks.listing.textContent = listingText(state.runs);
      fillBreaks(view, breaks.body);
      toolbar.deleteButton.disabled = !editable || state.chosen < 0;
    },
    showMessages(lines, bad) {
      messages.replaceChildren();
      messages.hidden = lines.length === 0;
      messages.className = `panel${bad ? ' bad' : ' warn'}`;
      if (lines.length !== 0) messages.append(element('pre', {text: lines.join('')}));
    },
    change: async () => null,
    edit: async () => null,
    deleteBreak: () => {},
  };
  addEdits(view);
  listenForDrags(view);
  window.addEventListener('resize', function redraw() {
    if (timeline.canvas.isConnected) view.render();
    else window.removeEventListener('resize', redraw);
  });
  // The time line's colours follow a change of the colour scheme.
  const scheme = window.matchMedia('(prefers-color-scheme: dark)');
  scheme.addEventListener('change', function recolour() {
    if (timeline.canvas.isConnected) view.render();
    else scheme.removeEventListener('change', recolour);
  });
  listenToToolbar(view, file, toolbar);

  state.runs = opened.listing.runs;
  view.showMessages(opened.listing.messages, opened.listing.status !== COMMERCIAL_STATUS_OK);
  view.render();
  area.dataset.ready = 'true';
}
