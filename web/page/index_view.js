// The index view: fills the view area for an index file.
//
// The view shows the recording's length and records, a time line with each
// marked break of the mask as a band, and the breaks as `commercial --list`
// prints them. Edits (a break dragged out on the time line, an edge moved,
// a break deleted, a list imported) go to the worker one at a time, in the
// order made, as requests that it makes on the page's break list and marks
// with --replace on a copy of the index; what the view then shows is that
// copy's listing, and "Save index" downloads that copy. During a drag only
// the time line is drawn; the table and the listing follow its end.
import {COMMERCIAL_STATUS_OK, MESSAGE_FORMS} from 'orvane-constants';
import {makeBreakTable} from './break_table.js';
import {download, element} from './dom.js';
import {makeEditQueue} from './edit_queue.js';
import {listingText, NO_RUNS, runTexts} from './index_edits.js';
import {listenForHistory, makeHistoryButtons, NO_HISTORY, savedText, showHistory} from './index_history.js';
import {exportSuffix, importAccept, makeListChoices} from './list_choices.js';
import {makeSentences} from './message_sentences.js';
import {OP} from './protocol.js';
import {addRecordsView} from './records_view.js';
import {clockText, nanosecondsOf} from './time_text.js';
import {makeTimeline} from './timeline.js';
import {listenForKeys} from './timeline_keys.js';
import {makeLanes} from './timeline_lanes.js';
import {listenForPointer} from './timeline_pointer.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./index_edits.js').Runs} Runs */
/** @typedef {import('./index_edits.js').EditRequests} EditRequests */
/** @typedef {import('./protocol.js').EditRequest} EditRequest */
/** @typedef {import('./protocol.js').Results['index_open']} Opened */
/** @typedef {import('./timeline.js').Timeline} Timeline */
/** @typedef {import('./timeline.js').End} End */
/** @typedef {import('./timeline_pointer.js').TimelineHost} TimelineHost */
/**
 * @typedef {object} IndexView What the view's parts share.
 * @property {PageWorker} worker
 * @property {HTMLElement} area
 * @property {boolean} editable
 * @property {{mask: number, runs: Runs, chosen: number, edge: End, history: import('./protocol.js').History}} state
 * @property {Timeline} timeline
 * @property {() => void} render Draws the breaks: the time line, the table and the listing.
 * @property {(draft: {first: number, last: number} | null) => void} drawTimeline
 *   Draws the time line alone, with the drag in progress if any.
 * @property {(op: 'index_edit' | 'index_runs' | 'index_import' | 'index_undo', fields: () => any,
 *   transfer?: Transferable[]) => Promise<any>} change
 *   Queues a worker call that changes the breaks shown, its fields made when its turn comes
 *   (null for none: the call is left out).
 * @property {(i: number, end: End, seconds: number) => Promise<unknown>} moveEdgeNow
 *   Moves an edge of break i as the breaks stand now, from inside a task of after: the
 *   edit is made in that task's turn rather than queued behind it.
 * @property {EditRequests} requests What the time line asks for.
 * @property {<T>(task: () => Promise<T>) => Promise<T | null>} after Runs task once the edits before it are done.
 * @property {(lines: string[], bad: boolean, own?: boolean) => void} showMessages
 *   Says commercial's message lines in words, or the page's own text (own).
 */

const SENTENCES = makeSentences(MESSAGE_FORMS);
const LISTING_LINES = 1000; // the listing shows at most these breaks' lines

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
  const history = makeHistoryButtons();
  const saved = element('p', {id: 'index-saved', role: 'status', class: 'hint'});
  const exportButton = element('button', {type: 'button', id: 'index-export', text: 'Export the breaks'});
  const lists = makeListChoices();
  const tools = element('div', {class: 'toolbar'}, [
    element('label', {title: 'the bits of the flag byte, -f in the program'}, ['Mark type ', maskInput]),
    deleteButton,
    history.undoButton,
    history.redoButton,
    element('label', {title: '--edl in the program'}, ['Import a break list ', importInput]),
    element('label', {title: '--edl-format in the program'}, ['List format ', lists.importFormat]),
    element('label', {title: 'without --replace in the program'}, [addBox, ' Add to the breaks']),
    element('label', {title: '--replace in the program'}, [replaceBox, ' Replace the breaks']),
    saveButton,
    element('label', {title: '--list in the program'}, ['Export as ', lists.exportFormat]),
    lists.rateLabel,
    exportButton,
  ]);
  return {
    tools,
    maskInput,
    deleteButton,
    importInput,
    replaceBox,
    addBox,
    saveButton,
    exportButton,
    lists,
    history,
    saved,
  };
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
  deleteButton.addEventListener('click', () => view.requests.deleteBreak(state.chosen));
  maskInput.addEventListener('change', () => {
    const mask = Number(maskInput.value);
    if (!Number.isInteger(mask) || mask < 1 || mask > 255) {
      maskInput.value = String(state.mask);
      return;
    }
    state.mask = mask;
    state.chosen = -1;
    view.change(OP.INDEX_RUNS, () => ({mask}));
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
    const result = await view.change(OP.INDEX_IMPORT, () => fields, [bytes.buffer]);
    if (result && result.status !== COMMERCIAL_STATUS_OK) toolbar.lists.wantRate();
    if (result?.rate) toolbar.lists.setRate(result.rate);
    view.area.dataset.imported = picked.name;
  });
  // Saved once the edits before the click are made.
  saveButton.addEventListener('click', () =>
    view.after(async () => {
      const saved = await worker.call(OP.INDEX_SAVE, {});
      download(file.name, saved.blob);
      state.history = saved.history;
      toolbar.saved.textContent = savedText(file.name, saved.edited);
      view.render();
    }),
  );
  toolbar.exportButton.addEventListener('click', async () => {
    const format = toolbar.lists.exportFormat.value;
    const result = await worker.call(OP.INDEX_EXPORT, {format, fps: toolbar.lists.rate(), mask: state.mask});
    view.showMessages(result.messages, result.status !== COMMERCIAL_STATUS_OK);
    if (result.status === COMMERCIAL_STATUS_OK) download(companionName(file.name, exportSuffix(format)), result.blob);
    else toolbar.lists.wantRate();
  });
}

/**
 * The edits: worker calls that change the breaks shown, one at a time in
 * the order made, and the time line's requests made into them.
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
      view.showMessages([error.message], true, true);
      view.render();
    },
  });
  /**
   * Makes one worker call that changes the breaks, and shows what it gives.
   * @param {Parameters<IndexView["change"]>[0]} op
   * @param {any} fields
   * @param {Transferable[]} [transfer]
   */
  const apply = async (op, fields, transfer) => {
    // An edit's break as snapped is drawn on the time line while it is marked.
    const handlers = {
      onProgress(/** @type {{first: number, last: number}} */ snapped) {
        area.dataset.pending = 'true';
        view.drawTimeline(snapped);
      },
    };
    const result = /** @type {any} */ (await worker.call(op, fields, handlers, transfer));
    delete area.dataset.pending;
    if (result.history) state.history = result.history;
    if (result.mask !== undefined) state.mask = result.mask;
    if (result.listing) {
      state.runs = result.listing.runs;
      if (result.chosen !== undefined && result.chosen >= 0) state.chosen = result.chosen;
      else if (state.chosen >= state.runs.count) state.chosen = -1;
    }
    view.showMessages(
      (result.messages || []).concat(result.listing ? result.listing.messages : []),
      result.status !== COMMERCIAL_STATUS_OK,
    );
    view.render();
    return result;
  };
  view.change = (op, makeFields, transfer) =>
    queue.push(async () => {
      const fields = makeFields();
      if (!fields) return null;
      return apply(op, fields, transfer);
    });
  /**
   * An edit of break i as shown now, made under the mask set now.
   * @param {number} i
   * @param {(run: import('./protocol.js').BreakTimes) => EditRequest} request
   */
  const editOf = (i, request) => {
    if (!view.editable || i < 0 || i >= state.runs.count) return;
    const run = {...runTexts(state.runs, i), firstSeconds: state.runs.first[i]};
    const mask = state.mask;
    view.change(OP.INDEX_EDIT, () => ({edit: request(run), mask}));
  };
  view.after = (task) => queue.push(task);
  view.moveEdgeNow = async (i, end, seconds) => {
    if (!view.editable || i < 0 || i >= state.runs.count) return null;
    const run = {...runTexts(state.runs, i), firstSeconds: state.runs.first[i]};
    return apply(OP.INDEX_EDIT, {edit: {kind: 'move', run, end, seconds}, mask: state.mask});
  };
  view.requests = {
    moveEdge(i, end, seconds) {
      editOf(i, (run) => ({kind: 'move', run, end, seconds}));
    },
    deleteBreak(i) {
      editOf(i, (run) => ({kind: 'delete', run}));
      state.chosen = -1;
    },
    moveBreak(i, from, to) {
      editOf(i, (run) => ({kind: 'span', run, from, to}));
    },
    addBreak(from, to) {
      if (!view.editable) return;
      const mask = state.mask;
      view.change(OP.INDEX_EDIT, () => ({edit: {kind: 'add', from, to}, mask}));
    },
    choose(i) {
      state.chosen = i;
      view.render();
    },
  };
}

/**
 * What the time line works with: the choice, the drag drawn, and its edits
 * asked of the view's requests.
 * @param {IndexView} view
 * @returns {TimelineHost}
 */
function timelineHost(view) {
  const {state, timeline, requests, worker} = view;
  /** @param {number} i */
  const valid = (i) => view.editable && i >= 0 && i < state.runs.count;
  /** @type {{kind: 'records' | 'seconds', amount: number} | null} A step of the chosen edge not yet asked for. */
  let stepping = null;
  /**
   * Moves the chosen edge by amount records or seconds (to the record
   * nearest), as the breaks stand when the step's turn comes: steps asked
   * for before then add up, so that keys pressed quickly all count.
   * @param {'records' | 'seconds'} kind
   * @param {number} amount
   */
  function step(kind, amount) {
    if (stepping && stepping.kind === kind) {
      stepping.amount += amount;
      return view.after(async () => null);
    }
    const asked = {kind, amount};
    stepping = asked;
    return view.after(async () => {
      const i = state.chosen;
      const end = state.edge;
      let seconds = Number.NaN;
      if (valid(i)) {
        const at = end === 'first' ? state.runs.first[i] : state.runs.last[i];
        seconds = at + asked.amount;
        // Until no more steps come in while the worker looks for the record.
        for (let done = 0; kind === 'records' && done !== asked.amount; ) {
          done = asked.amount;
          const near = await worker.call(OP.INDEX_STEP, {seconds: at, records: done});
          seconds = near ? near.seconds : Number.NaN;
        }
      }
      if (stepping === asked) stepping = null;
      // Made in this turn, so that a step asked for next starts from it.
      if (!Number.isNaN(seconds) && asked.amount !== 0) await view.moveEdgeNow(i, end, seconds);
      return null;
    });
  }
  return {
    timeline,
    editable: view.editable,
    choice: () => ({chosen: state.chosen, edge: state.edge}),
    choose(i, edge) {
      if (edge) state.edge = edge;
      requests.choose(i);
    },
    drawDraft(draft) {
      view.drawTimeline(draft);
    },
    describe(i) {
      const {first, last} = runTexts(state.runs, i);
      return `Break ${i + 1} of ${state.runs.count}: ${clockText(nanosecondsOf(first))} to ${clockText(nanosecondsOf(last))}`;
    },
    edits: {
      async moveEdge(i, end, seconds) {
        if (!valid(i)) return;
        state.edge = end;
        requests.moveEdge(i, end, seconds);
        await view.after(async () => null);
      },
      async moveBreak(i, first, last) {
        if (!valid(i)) return;
        requests.moveBreak(i, first, last);
        await view.after(async () => null);
      },
      async add(first, last) {
        requests.addBreak(first, last);
        await view.after(async () => null);
      },
      async remove(i) {
        if (!valid(i)) return;
        requests.deleteBreak(i);
        await view.after(async () => null);
      },
      async stepChosenEdge(records) {
        if (view.editable) await step('records', records);
      },
      async shiftChosenEdge(seconds) {
        if (view.editable) await step('seconds', seconds);
      },
    },
  };
}

/**
 * The later of end and where the last break ends, in nanoseconds: in an
 * index whose times do not rise a break may end after the last record.
 * @param {Runs} runs
 * @param {bigint} end
 * @returns {bigint}
 */
function lastEnd(runs, end) {
  let latest = -1;
  for (let i = 0; i < runs.count; ++i) if (latest < 0 || runs.last[i] > runs.last[latest]) latest = i;
  if (latest < 0) return end;
  const last = nanosecondsOf(runTexts(runs, latest).last);
  return last > end ? last : end;
}

/**
 * Fills area with the view of the index that the worker holds as file.name.
 * @param {HTMLElement} area The emptied view area.
 * @param {PageWorker} worker
 * @param {{name: string, size: number}} file
 * @returns {Promise<boolean>} Whether the program took the file as an index.
 */
export async function showIndex(area, worker, file) {
  const meter = /** @type {HTMLProgressElement} */ (element('progress', {max: '1', value: '0', id: 'index-progress'}));
  const note = element('p', {id: 'reading'}, [`Opening ${file.name}… `, meter]);
  area.append(note);
  /** @type {IndexView["state"]} */
  const state = {mask: 1, runs: NO_RUNS, chosen: -1, edge: 'first', history: NO_HISTORY};
  const opened = await worker.call(
    OP.INDEX_OPEN,
    {name: file.name, mask: state.mask},
    {onProgress: (/** @type {{done: number, size: number}} */ read) => (meter.value = read.done / (read.size || 1))},
  );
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
  area.append(toolbar.tools, toolbar.saved);

  const timeline = makeTimeline(lastEnd(opened.listing.runs, nanosecondsOf(opened.lengthText)));
  area.append(timeline.element);
  const records = addRecordsView(timeline.element, worker, opened.records);
  const status = element('p', {id: 'index-timeline-status', class: 'timeline-status', 'aria-live': 'polite'});
  area.append(status);
  const hint = element('p', {class: 'hint', id: 'index-timeline-hint'});
  hint.textContent = editable
    ? 'Drag on the time line to add a break; drag either edge of a band to move it, or inside it to move ' +
      'the whole break (an edge stops at the nearest time the index holds); click a band to choose it. ' +
      'Drag the scale above the bands, use the wheel (with Shift to move along) or pinch to zoom. ' +
      'Keys: Left and Right choose a break, [ and ] its start or end, Alt+Left and Alt+Right move that edge ' +
      'by a record (with Shift: by a second), Delete removes the break, n adds one of a second, + and - zoom, ' +
      '0 fits the recording.'
    : 'Drag the scale above the bands, use the wheel (with Shift to move along) or pinch to zoom. ' +
      'Keys: Left and Right choose a break, + and - zoom, 0 fits the recording.';
  area.append(hint);
  timeline.canvas.setAttribute('aria-describedby', 'index-timeline-status index-timeline-hint');
  const heading = element('h2', {id: 'index-breaks-heading'});
  // The listing scrolls inside itself, and so takes the keyboard's focus.
  const listing = element('pre', {
    id: 'index-listing',
    class: 'listing',
    tabindex: '0',
    role: 'region',
    'aria-labelledby': 'index-breaks-heading',
  });
  const listingRest = element('p', {id: 'index-listing-rest', class: 'hint', hidden: ''});
  /** @type {IndexView} */
  let view;
  const table = makeBreakTable({
    onChoose: (i) => view.requests.choose(i),
    onDelete: (i) => view.requests.deleteBreak(i),
  });
  area.append(heading, listing, listingRest, table.box);

  /** @type {Runs | null} The breaks that the listing shows. */
  let listed = null;
  /** @type {Runs | null} The breaks that the time line has. */
  let drawn = null;
  /** @type {TimelineHost} */
  let host;
  const drawTimeline = (/** @type {{first: number, last: number} | null} */ draft) => {
    const runs = state.runs;
    if (drawn !== runs) {
      timeline.setRuns({first: runs.first.subarray(0, runs.count), last: runs.last.subarray(0, runs.count)});
      // The marks of every bit may have changed with the breaks.
      if (drawn !== null) lanes.refresh();
      drawn = runs;
    }
    timeline.draw({chosen: state.chosen, edge: state.edge, draft});
  };
  const lanes = makeLanes(worker, timeline, () => drawTimeline(null));
  timeline.element.after(lanes.box);
  view = {
    worker,
    area,
    editable,
    state,
    timeline,
    drawTimeline,
    render() {
      const runs = state.runs;
      drawTimeline(null);
      const said =
        state.chosen >= 0 && state.chosen < runs.count
          ? `${host.describe(state.chosen)}; its ${state.edge === 'first' ? 'start' : 'end'} is chosen.`
          : 'No break is chosen.';
      if (status.textContent !== said) status.textContent = said;
      const count = runs.count;
      heading.textContent = `${count + (count === 1 ? ' commercial break' : ' commercial breaks')} of mark type ${state.mask}`;
      if (listed !== runs) {
        // A long listing shows its first lines: the export gives all of it.
        const shown = Math.min(count, LISTING_LINES);
        listing.textContent = listingText(runs, 0, shown);
        listingRest.hidden = shown === count;
        listingRest.textContent = `and ${count - shown} more: export the breaks as EDL for all of them.`;
        listed = runs;
        records.changed();
      }
      table.show(runs, state.chosen, editable);
      area.dataset.breaks = String(count);
      toolbar.deleteButton.disabled = !editable || state.chosen < 0;
      toolbar.maskInput.value = String(state.mask);
      showHistory(toolbar.history, state.history, editable, area);
    },
    showMessages(lines, bad, own) {
      messages.replaceChildren();
      messages.hidden = lines.length === 0;
      messages.className = `panel${bad ? ' bad' : ' warn'}`;
      if (own) messages.append(...lines.map((text) => element('p', {text})));
      else messages.append(...SENTENCES.elements('commercial', lines));
    },
    change: async () => null,
    moveEdgeNow: async () => null,
    after: async () => null,
    requests: {moveEdge() {}, deleteBreak() {}, moveBreak() {}, addBreak() {}, choose() {}},
  };
  addEdits(view);
  host = timelineHost(view);
  listenForPointer(host);
  listenForKeys(host);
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
  listenForHistory(
    {
      area,
      editable,
      isShown: () => timeline.canvas.isConnected,
      unsaved: () => state.history.unsaved,
      step(redo) {
        state.chosen = -1;
        view.change(OP.INDEX_UNDO, () => ({redo}));
      },
    },
    toolbar.history,
  );

  // For tests and benchmarks: the breaks from one to another as [first, last] texts.
  /** @type {any} */ (window).orvaneIndexBreaks = (/** @type {number} */ from, /** @type {number} */ to) => {
    const runs = state.runs;
    const texts = [];
    for (let i = Math.max(from, 0); i < Math.min(to, runs.count); ++i) {
      const {first, last} = runTexts(runs, i);
      texts.push([first, last]);
    }
    return texts;
  };
  state.runs = opened.listing.runs;
  state.history = opened.history;
  view.showMessages(opened.listing.messages, opened.listing.status !== COMMERCIAL_STATUS_OK);
  view.render();
  lanes.refresh();
  area.dataset.ready = 'true';
  return opened.listing.status === COMMERCIAL_STATUS_OK;
}
