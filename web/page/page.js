// The page's shell: picking or dropping a file, telling what it is, the
// "open as snapshot / open as index" choice, and the view area that the
// snapshot view (snapshot_view.js) or the index view (index_view.js) fills.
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
 * What the page says about a file from commercial's recogniser.
 * @param {{name: string}} file
 * @param {{kind: number, name: string | null}} recognised
 * @returns {string}
 */
function kindText(file, recognised) {
  if (recognised.kind === FOREIGN_KIND_GUIDE_SNAPSHOT) return `${file.name} is a guide snapshot.`;
  if (recognised.kind !== FOREIGN_KIND_NONE) {
    return (
      `${file.name} is ${recognised.name}, neither a guide snapshot nor an index file, ` +
      'so it is not opened. If it is one all the same, choose how to open it.'
    );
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

  /** @param {'snapshot' | 'index'} view */
  function openAs(view) {
    if (!current) return;
    const file = current;
    area.replaceChildren();
    area.dataset.view = view;
    const shown = view === 'snapshot' ? showSnapshot(area, worker, file) : showIndex(area, worker, file);
    Promise.resolve(shown).catch((error) => say(`Could not open ${file.name}: ${error.message}`, 'error'));
  }

  /** @param {File} picked */
  async function openFile(picked) {
    say(`Reading ${picked.name} (${sizeText(picked.size)})…`);
    area.replaceChildren();
    delete area.dataset.view;
    choice.hidden = true;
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
    choice.hidden = false;
    if (recognised.kind === FOREIGN_KIND_GUIDE_SNAPSHOT) openAs('snapshot');
    else if (recognised.kind === FOREIGN_KIND_NONE) openAs('index');
  }

  /** @param {FileList | null | undefined} files */
  function pick(files) {
    if (files && files.length > 0) openFile(files[0]).catch((error) => say(error.message, 'error'));
  }

  picker.addEventListener('change', () => pick(picker.files));
  byId('as-snapshot').addEventListener('click', () => openAs('snapshot'));
  byId('as-index').addEventListener('click', () => openAs('index'));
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
