// The index view's Records view, a tab beside the time line: every record
// as `commercial --records` writes it (number, time, the flag byte's bits,
// the other 23 bytes in hex), drawn only for the rows in view so that an
// index of millions of records scrolls at once; then what each byte and
// word holds over the records and the steps between their times, as
// `commercial --records=summary` gives them, computed in the worker.
import {element, scrollBox} from './dom.js';
import {makeRowScroll} from './hex_rows.js';
import {OP} from './protocol.js';
import {flagBits, recordLines, recordsSummary} from './records_text.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./records_text.js').RecordLine} RecordLine */
/** @typedef {import('./records_text.js').TextTable} TextTable */

const ROW_HEIGHT = 22;
/** The tallest the rows' box may grow; beyond, a pixel of scrolling moves more than a pixel of rows. */
const TALLEST = 8000000;
/** Lines asked of the worker at a time, and how many such pages are kept. */
const PAGE_LINES = 256;
const PAGES_KEPT = 8;

/** @type {Readonly<Record<string, string>>} The words above the summary's columns, in the recorder owner's terms. */
const COLUMN_HEADS = Object.freeze({
  offset: 'Offset',
  size: 'Bytes',
  distinct: 'Values',
  minimum: 'Least',
  maximum: 'Greatest',
  'never falls': 'Never falls',
  records: 'Records',
  steps: 'Steps',
  median: 'Median',
});

/**
 * A table of the summary's text: its header line as the column heads.
 * @param {string} id
 * @param {string} caption
 * @param {TextTable} table
 * @param {Record<string, string>} [renamed] heads worded otherwise in this table
 * @returns {HTMLElement}
 */
function summaryTable(id, caption, table, renamed = {}) {
  const heads = table.head.map((head) =>
    element('th', {
      scope: 'col',
      text: renamed[head] || COLUMN_HEADS[head] || head,
    }),
  );
  const body = element('tbody');
  for (const row of table.rows)
    body.append(
      element(
        'tr',
        {},
        row.map((cell) => element('td', {text: cell})),
      ),
    );
  return element('table', {id, class: 'records-summary'}, [
    element('caption', {text: caption}),
    element('thead', {}, [element('tr', {}, heads)]),
    body,
  ]);
}

/**
 * The lines of the index as saved, asked of the worker a page at a time
 * and kept for the pages last used.
 * @param {PageWorker} worker
 */
function makeLineCache(worker) {
  /** @type {Map<number, Promise<RecordLine[]>>} */
  const pages = new Map();
  return {
    /**
     * Line n, once its page has come (line 0 is the header's).
     * @param {number} n
     * @returns {Promise<RecordLine | undefined>}
     */
    async line(n) {
      const page = Math.floor(n / PAGE_LINES);
      let lines = pages.get(page);
      if (!lines) {
        lines = worker
          .call(OP.INDEX_RECORDS, {first: page * PAGE_LINES, count: PAGE_LINES})
          .then((text) => recordLines(text));
        pages.set(page, lines);
        if (pages.size > PAGES_KEPT) pages.delete(pages.keys().next().value ?? page);
      }
      return (await lines)[n - page * PAGE_LINES];
    },
    clear() {
      pages.clear();
    },
  };
}

/**
 * The rows' box: a head, and the rows in view drawn from the lines.
 * @param {PageWorker} worker
 * @param {number} lines the header's line and one for each record after it
 */
function makeRecordRows(worker, lines) {
  const scroll = makeRowScroll(lines, ROW_HEIGHT, TALLEST);
  const cache = makeLineCache(worker);
  const head = element('div', {class: 'records-head', 'aria-hidden': 'true'}, [
    element('span', {text: 'Record'}),
    element('span', {text: 'Time (s)'}),
    element('span', {text: 'Flag bits'}),
    element('span', {text: 'Other bytes (offsets 0, 2–15, 24–31)'}),
  ]);
  const rowsBox = element('div', {class: 'records-rows'});
  const spacer = element('div', {class: 'records-spacer'});
  spacer.style.height = `${scroll.height}px`;
  const scroller = element(
    'div',
    {
      class: 'records',
      id: 'index-records-rows',
      tabindex: '0',
      role: 'region',
      'aria-label': 'The index’s records, one a row',
    },
    [spacer, rowsBox],
  );
  /** @type {HTMLElement[]} */
  const pool = [];
  let drawing = 0;

  async function draw() {
    const number = ++drawing;
    const view = scroller.clientHeight;
    const {row, shift} = scroll.at(scroller.scrollTop, view);
    const count = Math.min(lines - row, Math.ceil(view / ROW_HEIGHT) + 1);
    const shown = await Promise.all(Array.from({length: Math.max(0, count)}, (_, i) => cache.line(row + i)));
    if (number !== drawing) return;
    while (pool.length < shown.length) {
      const cells = [0, 1, 2, 3].map(() => element('span'));
      const node = element('div', {class: 'record-row'}, cells);
      pool.push(node);
      rowsBox.append(node);
    }
    rowsBox.style.transform = `translateY(${scroller.scrollTop - shift}px)`;
    pool.forEach((node, i) => {
      const line = shown[i];
      node.hidden = !line;
      if (!line) return;
      node.dataset.record = String(row + i);
      const [numberCell, timeCell, flagCell, bytesCell] = /** @type {HTMLElement[]} */ ([...node.children]);
      numberCell.textContent = line.number;
      timeCell.textContent = line.time;
      flagCell.textContent = flagBits(line.flags);
      flagCell.title = line.flags === '' ? '' : `0x${line.flags}`;
      bytesCell.textContent = line.bytes;
    });
    scroller.dataset.first = String(row);
    scroller.dataset.ready = 'true';
  }

  let pending = false;
  scroller.addEventListener('scroll', () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      draw();
    });
  });
  return {
    box: element('div', {class: 'records-box'}, [head, scroller]),
    draw,
    changed() {
      cache.clear();
    },
  };
}

/**
 * The Records view of an index of `records` whole records, in a tab beside
 * the time line: a tab list goes before the time line's box and the view
 * after it. The arrow keys move between the tabs, as in any tab list.
 * @param {HTMLElement} timeLine the time line's box
 * @param {PageWorker} worker
 * @param {number} records
 * @returns {{changed: () => void}} changed() says that the index's bytes changed (an edit).
 */
export function addRecordsView(timeLine, worker, records) {
  if (!timeLine.id) timeLine.id = 'index-timeline-box';
  const tabs = [
    element('button', {
      type: 'button',
      role: 'tab',
      id: 'index-tab-timeline',
      'aria-controls': timeLine.id,
      text: 'Time line',
    }),
    element('button', {
      type: 'button',
      role: 'tab',
      id: 'index-tab-records',
      'aria-controls': 'index-records-view',
      text: 'Records',
    }),
  ];
  const tabList = element('div', {role: 'tablist', class: 'tabs', 'aria-label': 'How the index is shown'}, tabs);
  const panel = element('section', {
    id: 'index-records-view',
    role: 'tabpanel',
    'aria-labelledby': 'index-tab-records',
  });
  timeLine.before(tabList);
  timeLine.after(panel);

  const rows = records === 0 ? null : makeRecordRows(worker, records);
  const summaryBox = element('div', {id: 'index-records-summary'});
  panel.append(
    rows ? rows.box : element('p', {text: 'The file holds no whole record.'}),
    // The index view's headings before it are the page's h1 and none other.
    element('h2', {text: 'What each byte and word holds, over the records from record 1 on'}),
    summaryBox,
  );
  let summaryStale = true;

  async function showSummary() {
    summaryStale = false;
    delete panel.dataset.summaryReady;
    summaryBox.replaceChildren(element('p', {text: 'Counting the values…'}));
    const summary = recordsSummary(await worker.call(OP.INDEX_RECORDS_SUMMARY, {}));
    summaryBox.replaceChildren(
      scrollBox(
        'Each byte and word of the records',
        summaryTable('index-records-columns', 'Each byte offset, then each 16-, 32- and 64-bit word', summary.columns),
      ),
      scrollBox(
        'The steps between the records’ times',
        summaryTable('index-records-steps', 'The steps between consecutive records’ times, in seconds', summary.steps, {
          minimum: 'Shortest',
          maximum: 'Longest',
        }),
      ),
    );
    panel.dataset.summaryReady = 'true';
  }

  /** @param {number} chosen */
  function choose(chosen) {
    // Both tabs stay in the Tab order, as the page's other buttons are; the
    // arrow keys move between them too.
    for (const [i, tab] of tabs.entries()) tab.setAttribute('aria-selected', String(i === chosen));
    timeLine.hidden = chosen !== 0;
    panel.hidden = chosen !== 1;
    if (chosen !== 1) return;
    rows?.draw();
    if (summaryStale) showSummary();
  }
  for (const [i, tab] of tabs.entries()) {
    tab.addEventListener('click', () => choose(i));
    tab.addEventListener('keydown', (event) => {
      const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
      if (step === 0) return;
      event.preventDefault();
      const next = (i + step + tabs.length) % tabs.length;
      tabs[next].focus();
      choose(next);
    });
  }
  choose(0);
  return {
    changed() {
      rows?.changed();
      summaryStale = true;
      if (!panel.hidden) choose(1);
    },
  };
}
