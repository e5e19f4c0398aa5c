// The snapshot view's Bytes view: the whole file in hex, 16 bytes a row,
// each byte coloured by the kind of record its field belongs to, from the
// snapshot's `guidedump --map` (read in the worker, worker_bytes.js, and
// kept in map_table.js). Only the rows in view are in the page, and the
// file's bytes are read from the page's File a block at a time as they
// come into view. Hovering a byte names its field; the show's detail, the
// tables' rows and the checks' messages lead to their bytes. A VALUE that
// the field's bytes make again is not kept but made from the file when its
// field is named.
import {download, element} from './dom.js';
import {CHARACTERS, HEX, makeRowScroll, offsetText, parseOffset, ROW_BYTES} from './hex_rows.js';
import {MAP_FORM} from './map_lines.js';
import {makeMapTable} from './map_table.js';
import {OP} from './protocol.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./map_table.js').Field} Field */

const ROW_HEIGHT = 20;
// Well inside the tallest box that Chromium and Firefox draw.
const TALLEST = 8000000;
const BLOCK_BYTES = 1 << 16;
const KEPT_BLOCKS = 32;

/** The kinds of record, their classes' names and their names in the legend. */
const KINDS = Object.freeze([
  ['header', 'Header'],
  ['group', 'Group data'],
  ['channel', 'Guide channel'],
  ['show', 'Show'],
  ['program', 'Program record'],
  ['text', 'Text'],
  ['unclaimed', 'Unclaimed'],
  ['unmapped', 'Not mapped yet'],
]);

/**
 * The file's bytes, read from its Blob a block at a time and a few blocks
 * kept; ready() is called when a block that was asked for has come.
 * @param {Blob} blob
 * @param {() => void} ready
 */
function makeByteCache(blob, ready) {
  /** @type {Map<number, Uint8Array>} */
  const blocks = new Map();
  /** @type {Set<number>} */
  const asked = new Set();
  return {
    /**
     * The byte at offset, or -1 until its block has come.
     * @param {number} offset
     * @returns {number}
     */
    byte(offset) {
      const number = Math.floor(offset / BLOCK_BYTES);
      const block = blocks.get(number);
      if (block) return block[offset - number * BLOCK_BYTES];
      if (!asked.has(number)) {
        asked.add(number);
        const start = number * BLOCK_BYTES;
        blob
          .slice(start, start + BLOCK_BYTES)
          .arrayBuffer()
          .then((buffer) => {
            asked.delete(number);
            blocks.set(number, new Uint8Array(buffer));
            for (const old of blocks.keys()) {
              if (blocks.size <= KEPT_BLOCKS) break;
              blocks.delete(old);
            }
            ready();
          });
      }
      return -1;
    },
  };
}

/**
 * The file's base name without its last extension, for the download.
 * @param {string} name
 * @returns {string}
 */
function downloadStem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/**
 * The legend of the bytes' colours.
 * @returns {HTMLElement}
 */
function legend() {
  const list = element('ul', {class: 'bytes-legend', 'aria-label': 'What the colours mean'});
  for (const [kind, name] of KINDS) {
    list.append(element('li', {}, [element('span', {class: `swatch k-${kind}`, 'aria-hidden': 'true'}), name]));
  }
  return list;
}

/**
 * The rows in the page, made once for the box's height and refilled as it
 * scrolls: each row's offset, 16 bytes in hex and 16 characters.
 * @param {HTMLElement} rowsBox
 * @param {number} count
 */
function makeRowPool(rowsBox, count) {
  /** @type {{node: HTMLElement, offset: HTMLElement, cells: HTMLElement[], texts: string[], classes: string[]}[]} */
  const rows = [];
  for (let i = 0; i < count; ++i) {
    const offset = element('span', {class: 'hex-offset'});
    const hex = element('span', {class: 'hex-bytes'});
    const chars = element('span', {class: 'hex-chars'});
    /** @type {HTMLElement[]} */
    const cells = [];
    for (let column = 0; column < 2 * ROW_BYTES; ++column) {
      const cell = element('span', {'data-column': String(column % ROW_BYTES)});
      cells.push(cell);
      (column < ROW_BYTES ? hex : chars).append(cell);
    }
    const node = element('div', {class: 'hex-row', 'data-row': String(i)}, [offset, hex, chars]);
    rowsBox.append(node);
    rows.push({node, offset, cells, texts: cells.map(() => ''), classes: cells.map(() => '')});
  }
  return rows;
}

/**
 * The Bytes view of the snapshot that the worker holds as file.name.
 * @param {{name: string, size: number, blob?: Blob}} file
 * @param {PageWorker} worker
 */
export function bytesSection(file, worker) {
  const section = element('section', {id: 'bytes'}, [element('h2', {text: 'Bytes'})]);
  const openButton = element('button', {type: 'button', id: 'bytes-open', text: 'Show the bytes'});
  const intro = element('p', {
    text:
      'Every byte of the file in hex, coloured by the kind of record it belongs to, from the map ' +
      'that guidedump --map writes. Click a field of a show’s record as JSON, a table’s row or a check’s message ' +
      'to see its bytes.',
  });
  section.append(intro, openButton);
  const map = makeMapTable();
  const rowCount = Math.ceil(file.size / ROW_BYTES);
  const scroll = makeRowScroll(rowCount, ROW_HEIGHT, TALLEST);
  let opened = false;
  /** @type {{start: number, end: number} | null} */
  let outline = null;
  /** @type {{start: number, end: number} | null} */
  let hovered = null;
  /** @type {(() => boolean) | null} A going to bytes that waits for more of the map. */
  let pending = null;
  /** The byte that the arrow keys move, or -1. */
  let cursor = -1;
  /** @type {{row: number, top: number} | null} The row gone to, kept while the box stays where it was put. */
  let pinned = null;

  const status = element('span', {id: 'bytes-status', role: 'status'});
  const gotoInput = /** @type {HTMLInputElement} */ (
    element('input', {type: 'text', id: 'bytes-goto', placeholder: '0x… or decimal', size: '14'})
  );
  const gotoButton = element('button', {type: 'button', text: 'Go'});
  const downloadButton = /** @type {HTMLButtonElement} */ (
    element('button', {type: 'button', id: 'bytes-download', 'data-form': MAP_FORM, text: 'Download map'})
  );
  const toolbar = element('div', {class: 'toolbar'}, [
    element('label', {for: 'bytes-goto', text: 'Go to offset'}),
    gotoInput,
    gotoButton,
    downloadButton,
    status,
  ]);
  const spacer = element('div', {class: 'hex-spacer'});
  spacer.style.height = `${scroll.height}px`;
  const rowsBox = element('div', {class: 'hex-rows'});
  const scroller = element('div', {class: 'hex', id: 'hex', tabindex: '0', 'aria-label': 'The file’s bytes in hex'}, [
    spacer,
    rowsBox,
  ]);
  const info = element('dl', {class: 'summary', id: 'bytes-field', 'aria-live': 'polite'});
  const cache = file.blob ? makeByteCache(file.blob, () => draw()) : null;
  /** @type {ReturnType<typeof makeRowPool>} */
  let pool = [];
  /** The number of the last field asked for: a field whose bytes come after a later one's is not named. */
  let asked = 0;

  /**
   * Calls use with the line's field in full, at once or once its bytes
   * have been read from the file, unless a later field is asked for first.
   * @param {number} line
   * @param {(field: Field) => void} use
   */
  function withField(line, use) {
    const number = ++asked;
    if (!file.blob || !map.needsBytes(line)) return use(map.field(line));
    const [start, end] = map.span(line);
    file.blob
      .slice(start, end)
      .arrayBuffer()
      .then((buffer) => {
        if (number === asked) use(map.field(line, new Uint8Array(buffer)));
      });
  }
  let firstRow = 0;

  function ensurePool() {
    const need = Math.ceil(scroller.clientHeight / ROW_HEIGHT) + 1;
    if (pool.length < need) {
      rowsBox.replaceChildren();
      pool = makeRowPool(rowsBox, need);
    }
  }

  function draw() {
    if (!opened) return;
    ensurePool();
    const view = scroller.clientHeight;
    let {row, shift} = scroll.at(scroller.scrollTop, view);
    if (pinned && pinned.top === scroller.scrollTop) ({row, shift} = {row: pinned.row, shift: 0});
    else pinned = null;
    firstRow = row;
    rowsBox.style.transform = `translateY(${scroller.scrollTop - shift}px)`;
    let line = -1;
    let lineEnd = -1;
    let lineStart = 0;
    let kind = 'unmapped';
    for (let i = 0; i < pool.length; ++i) {
      const rowOffset = (row + i) * ROW_BYTES;
      const entry = pool[i];
      entry.node.hidden = rowOffset >= file.size;
      if (entry.node.hidden) continue;
      entry.offset.textContent = offsetText(rowOffset);
      for (let column = 0; column < ROW_BYTES; ++column) {
        const offset = rowOffset + column;
        let hexText = '';
        let charText = '';
        let classes = 'k-none';
        if (offset < file.size) {
          if (offset >= lineEnd) {
            line = map.lineAt(offset);
            [lineStart, lineEnd] = line < 0 ? [offset, offset + 1] : map.span(line);
            kind = line < 0 ? 'unmapped' : map.kind(line);
          }
          const byte = cache ? cache.byte(offset) : -1;
          hexText = byte < 0 ? '··' : HEX[byte];
          charText = byte < 0 ? ' ' : CHARACTERS[byte];
          classes = `k-${kind}`;
          if (offset === lineStart) classes += ' first';
          if (outline && offset >= outline.start && offset < outline.end) classes += ' outlined';
          if (hovered && offset >= hovered.start && offset < hovered.end) classes += ' hovered';
          if (offset === cursor) classes += ' cursor';
        }
        setCell(entry, column, hexText, classes);
        setCell(entry, column + ROW_BYTES, charText, classes);
      }
    }
  }

  /**
   * @param {ReturnType<typeof makeRowPool>[number]} entry
   * @param {number} at
   * @param {string} text
   * @param {string} classes
   */
  function setCell(entry, at, text, classes) {
    if (entry.texts[at] !== text) entry.cells[at].textContent = entry.texts[at] = text;
    if (entry.classes[at] !== classes) entry.cells[at].className = entry.classes[at] = classes;
  }

  let drawScheduled = false;
  function drawSoon() {
    if (drawScheduled) return;
    drawScheduled = true;
    requestAnimationFrame(() => {
      drawScheduled = false;
      draw();
    });
  }

  /**
   * Says what is at the bytes: a field, a record's fields, or nothing mapped.
   * @param {{path: string, offset: number, size: number, value: string}} shown
   */
  function tell(shown) {
    // Named now: a field whose bytes are still being read is not named after it.
    ++asked;
    const pairs = [
      ['Path', shown.path, 'bytes-path'],
      ['Offset', `${offsetText(shown.offset)} (${shown.offset})`, 'bytes-offset'],
      ['Size', `${shown.size} bytes`, 'bytes-size'],
      ['Value', shown.value, 'bytes-value'],
    ];
    info.replaceChildren();
    for (const [term, value, id] of pairs) info.append(element('dt', {text: term}), element('dd', {id, text: value}));
  }

  /**
   * The offset of the byte under a pointer or focus, or -1.
   * @param {EventTarget | null} target
   * @returns {number}
   */
  function offsetOf(target) {
    const cell = /** @type {HTMLElement} */ (target);
    const column = cell?.dataset?.column;
    const rowNode = /** @type {HTMLElement | null} */ (cell?.closest?.('.hex-row'));
    if (column === undefined || !rowNode) return -1;
    const offset = (firstRow + Number(rowNode.dataset.row)) * ROW_BYTES + Number(column);
    return offset < file.size ? offset : -1;
  }

  /**
   * Outlines the bytes [start, end), brings them into view and says what they are.
   * @param {number} start
   * @param {number} end
   * @param {{path: string, offset: number, size: number, value: string}} shown
   */
  function showBytes(start, end, shown) {
    outline = {start, end};
    scroller.dataset.outlineOffset = String(start);
    scroller.dataset.outlineSize = String(end - start);
    const view = scroller.clientHeight;
    const rowsInView = Math.max(1, Math.floor(view / ROW_HEIGHT));
    const row = Math.floor(start / ROW_BYTES);
    if (row < firstRow || row >= firstRow + rowsInView - 1) {
      // Two rows above it, or the last rows at the bottom of the box.
      const top = Math.max(0, Math.min(row - 2, rowCount - rowsInView));
      scroller.scrollTop = scroll.top(top, view);
      pinned = {row: top, top: scroller.scrollTop};
    }
    tell(shown);
    draw();
    scroller.scrollIntoView({block: 'nearest'});
  }

  /**
   * Goes to the fields of the first to the last line.
   * @param {{first: number, last: number}} lines
   * @param {string} path
   */
  function showLines({first, last}, path) {
    const [start] = map.span(first);
    const [, end] = map.span(last);
    if (first === last) withField(first, (field) => showBytes(start, end, field));
    else showBytes(start, end, {path, offset: start, size: end - start, value: `${last - first + 1} fields`});
  }

  /**
   * Runs go, now or as more of the map comes, until it finds what it seeks.
   * @param {() => boolean} go true once it has gone, or once the whole map has come without it.
   */
  function whenMapped(go) {
    pending = go() ? null : go;
  }

  /** @param {number} offset */
  function goToOffset(offset) {
    whenMapped(() => {
      if (offset >= file.size) {
        status.textContent = `${offsetText(offset)} is past the file’s end (${file.size} bytes).`;
        return true;
      }
      const line = map.lineAt(offset);
      if (line < 0 && !map.complete) return false;
      if (line < 0) showBytes(offset, offset + 1, {path: '', offset, size: 1, value: 'not in the map'});
      else withField(line, (field) => showBytes(field.offset, field.offset + field.size, field));
      return true;
    });
  }

  /**
   * Goes to the bytes of the fields at path or under it.
   * @param {string} path
   */
  function goToPath(path) {
    open();
    whenMapped(() => {
      // A record at the end of the map so far may go on in the next batch.
      const found = map.find(path);
      const whole = found && (map.complete || found.last < map.lines - 1);
      if (whole) showLines(found, path);
      else if (map.complete) status.textContent = `${path} has no bytes in the map.`;
      return Boolean(whole) || map.complete;
    });
  }

  /**
   * Goes to the record where the check with this message fired.
   * @param {string} message A message as the checks panel shows it.
   */
  function goToCheck(message) {
    open();
    whenMapped(() => {
      if (!map.complete) return false;
      const check = map.checks().find((line) => message.includes(line.value) || line.value.includes(message));
      if (!check) {
        status.textContent = 'The map does not say where this check fired.';
        return true;
      }
      const next = check.line + 1 < map.lines ? map.field(check.line + 1) : null;
      const end = next && next.offset === check.offset ? next.offset + next.size : check.offset;
      showBytes(check.offset, end, {
        path: next?.path ?? '',
        offset: check.offset,
        size: end - check.offset,
        value: check.value,
      });
      return true;
    });
  }

  function open() {
    if (opened) return;
    opened = true;
    openButton.remove();
    section.append(toolbar, legend(), scroller, info);
    status.textContent = 'Mapping the bytes…';
    drawSoon();
    worker
      .call(
        OP.SNAPSHOT_MAP,
        {name: file.name, rebuild: Boolean(file.blob)},
        {
          onChunk: (batch) => {
            map.add(batch);
            status.textContent = `Mapping the bytes: ${map.lines} fields so far…`;
            if (pending?.()) pending = null;
            drawSoon();
            section.dataset.ready = 'true';
          },
        },
      )
      .then(
        (result) => {
          map.complete = true;
          status.textContent = `${result.lines} fields in the map of ${file.size} bytes.`;
          if (pending?.()) pending = null;
          pending = null;
          section.dataset.ready = 'true';
          section.dataset.mapped = 'true';
          draw();
        },
        (error) => {
          status.textContent = `Could not map the bytes: ${error.message}`;
        },
      );
  }

  // The module's map form names the download; a module without one has no Bytes view.
  section.hidden = true;
  worker.call(OP.SNAPSHOT_FORMS, {}).then((forms) => {
    const row = forms.find((form) => form.form === MAP_FORM);
    if (!row) return;
    section.hidden = false;
    downloadButton.addEventListener('click', async () => {
      downloadButton.disabled = true;
      try {
        const result = await worker.call(OP.SNAPSHOT_DOWNLOAD, {name: file.name, form: row.form});
        download(downloadStem(file.name) + row.suffix, result.blob);
      } finally {
        downloadButton.disabled = false;
      }
    });
  });
  openButton.addEventListener('click', open);
  scroller.addEventListener('scroll', drawSoon);
  /**
   * Names the field of the byte at offset, under the pointer or the
   * cursor, then calls named.
   * @param {number} offset
   * @param {() => void} [named]
   */
  function point(offset, named) {
    const line = map.lineAt(offset);
    if (line < 0) {
      hovered = null;
      tell({path: '', offset, size: 1, value: map.complete ? 'not in the map' : 'not mapped yet'});
      drawSoon();
      named?.();
      return;
    }
    const [start, end] = map.span(line);
    hovered = {start, end};
    drawSoon();
    withField(line, (field) => {
      tell(field);
      named?.();
    });
  }

  scroller.addEventListener('mouseover', (event) => {
    const offset = offsetOf(event.target);
    if (offset >= 0) point(offset);
  });
  // The arrow keys move a cursor byte through the file, naming its field as
  // the pointer does; the box scrolls to keep it in view.
  scroller.addEventListener('keydown', (event) => {
    /** @type {Record<string, number>} */
    const steps = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -ROW_BYTES, ArrowDown: ROW_BYTES};
    if (!(event.key in steps) || file.size === 0) return;
    event.preventDefault();
    const from = cursor >= 0 ? cursor + steps[event.key] : (outline?.start ?? firstRow * ROW_BYTES);
    cursor = Math.min(file.size - 1, Math.max(0, from));
    const moved = cursor;
    const view = scroller.clientHeight;
    const rowsInView = Math.max(1, Math.floor(view / ROW_HEIGHT));
    const row = Math.floor(cursor / ROW_BYTES);
    if (row < firstRow || row >= firstRow + rowsInView) {
      const top = Math.max(0, Math.min(row < firstRow ? row : row - rowsInView + 1, rowCount - rowsInView));
      scroller.scrollTop = scroll.top(top, view);
      pinned = {row: top, top: scroller.scrollTop};
    }
    // Marked once its field is named.
    point(cursor, () => {
      scroller.dataset.cursor = String(moved);
    });
  });
  scroller.addEventListener('mouseleave', () => {
    hovered = null;
    drawSoon();
  });
  const go = () => {
    const offset = parseOffset(gotoInput.value);
    if (offset === null)
      status.textContent = `${gotoInput.value.trim()} is not an offset: give 0x and hex digits, or decimal.`;
    else goToOffset(offset);
  };
  gotoButton.addEventListener('click', go);
  gotoInput.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') go();
  });
  // Observed rather than the window's resize, which would hold the map
  // after the view has gone.
  new ResizeObserver(drawSoon).observe(scroller);

  return {section, goToPath, goToCheck, isOpen: () => opened};
}

/**
 * Leads clicks on the snapshot view's fields to their bytes: an element with
 * data-path (a field of a show's record, a recording rule's row) or
 * data-check (a check's message) opens the Bytes view there; a row of the
 * shows' table goes to its show's bytes while the Bytes view is open.
 * @param {HTMLElement} area
 * @param {ReturnType<typeof bytesSection>} bytes
 */
export function leadToBytes(area, bytes) {
  area.addEventListener(
    'click',
    (event) => {
      const target = /** @type {HTMLElement} */ (event.target);
      const check = /** @type {HTMLElement | null} */ (target.closest('[data-check]'));
      if (check) return bytes.goToCheck(check.textContent || '');
      const field = /** @type {HTMLElement | null} */ (target.closest('[data-path]'));
      const row = /** @type {HTMLElement | null} */ (target.closest('#shows .row[data-index]'));
      if (field?.dataset.path && !field.closest('tr, .row')) bytes.goToPath(field.dataset.path);
      else if (!bytes.isOpen()) return;
      else if (field?.dataset.path) bytes.goToPath(field.dataset.path);
      else if (row) bytes.goToPath(`shows[${row.dataset.index}]`);
    },
    // Captured, before the table's own click draws its rows anew.
    true,
  );
}
