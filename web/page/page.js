// The page's shell: picking or dropping a file, telling what it is, the
// "open as snapshot / open as index" choice where it helps (a file that is
// refused, or opened as the other kind than its name says, or not opened
// whole), and the view area that the snapshot view (snapshot_view.js) or
// the index view (index_view.js) fills.
import {FOREIGN_KIND_GUIDE_SNAPSHOT, FOREIGN_KIND_NONE} from 'orvane-constants';
import WORKER_SOURCE from 'worker-source';
import {showIndex} from './index_view.js';
import {OP} from './protocol.js';
import {showSnapshot} from './snapshot_view.js';
import {startWorker} from './worker_client.js';

/**
 * @param {number} bytes
 * @returns {string}
 */
function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MiB`;
}

/**
 * Whether a name is a guide snapshot's ("guide.snapshot").
 * @param {string} name
 * @returns {boolean}
 */
function namedAsSnapshot(name) {
  return /snapshot/i.test(name);
}

/**
 * Whether a name is a recording's index file's ("rec.idx", "rec.ndx").
 * @param {string} name
 * @returns {boolean}
 */
function namedAsIndex(name) {
  return /\.(?:idx|ndx)$/i.test(name);
}

/**
 * What the page says about a file from commercial's recogniser.
 * @param {{name: string}} file
 * @param {{kind: number, name: string | null}} recognised
 * @returns {string}
 */
function kindText(file, recognised) {
  if (recognised.kind === FOREIGN_KIND_GUIDE_SNAPSHOT) {
    return namedAsIndex(file.name)
      ? `${file.name} is a guide snapshot, though its name is an index file's.`
      : `${file.name} is a guide snapshot.`;
  }
  if (recognised.kind !== FOREIGN_KIND_NONE) {
    return (
      `${file.name} is ${recognised.name}, neither a guide snapshot nor an index file, ` +
      'so it is not opened. If it is one all the same, choose how to open it.'
    );
  }
  if (namedAsSnapshot(file.name)) {
    return `${file.name} does not begin as a guide snapshot does, so it is opened as a recording's index file.`;
  }
  return `${file.name} is opened as a recording's index file.`;
}

/**
 * @param {string} id
 * @returns {HTMLElement}
 */
function byId(id) {
  const node = document.getElementById(id);
  if (!node) throw new Error(`the page lacks #${id}`);
  return node;
}

function startPage() {
  const worker = startWorker(WORKER_SOURCE);
  const picker = /** @type {HTMLInputElement} */ (byId('picker'));
  const drop = byId('drop');
  const status = byId('status');
  const choice = byId('choice');
  const asSnapshot = byId('as-snapshot');
  const asIndex = byId('as-index');
  const area = byId('view');
  /** @type {{name: string, size: number, kind?: number, blob?: Blob} | null} */
  let current = null;

  /**
   * @param {string} text
   * @param {string} [kind]
   */
  function say(text, kind) {
    status.textContent = text;
    status.className = kind || '';
  }

  /**
   * Offers to open the file as a snapshot, as an index, both or neither.
   * @param {boolean} snapshot
   * @param {boolean} index
   */
  function offer(snapshot, index) {
    asSnapshot.hidden = !snapshot;
    asIndex.hidden = !index;
    choice.hidden = !(snapshot || index);
  }

  /**
   * Whether the view may be replaced: edits not yet saved are lost only
   * when the user says so.
   * @param {string} what What is opened instead.
   */
  function mayReplace(what) {
    if (!current || area.dataset.unsaved !== 'true') return true;
    return window.confirm(`Your changes to ${current.name} are not saved. Open ${what} and lose them?`);
  }

  /** @param {'snapshot' | 'index'} view */
  function openAs(view) {
    if (!current || !mayReplace(`it as a ${view === 'snapshot' ? 'guide snapshot' : 'index file'}`)) return;
    const file = current;
    area.replaceChildren();
    delete area.dataset.ready;
    delete area.dataset.unsaved;
    area.dataset.view = view;
    offer(false, false);
    const shown = view === 'snapshot' ? showSnapshot(area, worker, file) : showIndex(area, worker, file);
    // Once the file is open whole, the other kind is offered only when its
    // name is of that kind.
    Promise.resolve(shown).then(
      (whole) => {
        if (current !== file) return;
        if (view === 'snapshot') offer(false, !whole || namedAsIndex(file.name));
        else offer(!whole || namedAsSnapshot(file.name), false);
      },
      (error) => {
        say(`Could not open ${file.name}: ${error.message}`, 'error');
        if (current === file) offer(true, true);
      },
    );
  }

  /** @param {File} picked */
  async function openFile(picked) {
    say(`Reading ${picked.name} (${sizeText(picked.size)})…`);
    area.replaceChildren();
    delete area.dataset.view;
    delete area.dataset.ready;
    delete area.dataset.unsaved;
    offer(false, false);
    // The worker reads the file itself, in pieces where it can, so that
    // the page never holds any of its bytes.
    if (current) await worker.call(OP.DROP_FILE, {name: current.name});
    const file = {name: picked.name, size: picked.size, kind: FOREIGN_KIND_NONE, blob: picked};
    current = file;
    try {
      await worker.ready;
    } catch (error) {
      return say(`The viewer's module could not start: ${error.message}`, 'error');
    }
    await worker.call(OP.PUT_FILE, {name: file.name, file: picked});
    const recognised = await worker.call(OP.RECOGNISE, {name: file.name});
    file.kind = recognised.kind;
    say(
      kindText(file, recognised),
      recognised.kind !== FOREIGN_KIND_NONE && recognised.kind !== FOREIGN_KIND_GUIDE_SNAPSHOT ? 'error' : '',
    );
    if (recognised.kind === FOREIGN_KIND_GUIDE_SNAPSHOT) openAs('snapshot');
    else if (recognised.kind === FOREIGN_KIND_NONE) openAs('index');
    else offer(true, true);
  }

  /** @param {FileList | null | undefined} files */
  function pick(files) {
    if (!files || files.length === 0) return;
    const picked = files[0];
    if (!mayReplace(picked.name)) {
      picker.value = '';
      return;
    }
    openFile(picked).catch((error) => say(error.message, 'error'));
  }

  picker.addEventListener('change', () => pick(picker.files));
  asSnapshot.addEventListener('click', () => openAs('snapshot'));
  asIndex.addEventListener('click', () => openAs('index'));
  for (const name of ['dragenter', 'dragover']) {
    document.addEventListener(name, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    pick(event.dataTransfer?.files);
  });
  worker.ready.catch((error) => say(`The viewer's module could not start: ${error.message}`, 'error'));
}

document.addEventListener('DOMContentLoaded', startPage);
