// The index view's net under its edits: undo and redo (the buttons, Ctrl+Z
// and Ctrl+Shift+Z, Cmd on macOS) over every step the worker keeps (each
// edit, import and change of the mask), a warning before the page is left
// with edits not saved, and after "Save index" a word on what to do with
// the file downloaded.
import {element} from './dom.js';

/** @typedef {import('./protocol.js').History} History */

/** The history of a file just opened. */
export const NO_HISTORY = Object.freeze({undo: 0, redo: 0, unsaved: false});

/** The history's buttons, for the view's tool bar. */
export function makeHistoryButtons() {
  const undoButton = /** @type {HTMLButtonElement} */ (
    element('button', {type: 'button', id: 'index-undo', text: 'Undo', title: 'Ctrl+Z', disabled: ''})
  );
  const redoButton = /** @type {HTMLButtonElement} */ (
    element('button', {type: 'button', id: 'index-redo', text: 'Redo', title: 'Ctrl+Shift+Z', disabled: ''})
  );
  return {undoButton, redoButton};
}

/**
 * Whether a key press is undo or redo: Ctrl+Z and Ctrl+Shift+Z (Ctrl+Y for
 * redo too), with Cmd in place of Ctrl on macOS.
 * @param {{key: string, ctrlKey: boolean, metaKey: boolean, shiftKey: boolean, altKey: boolean}} event
 * @param {boolean} mac
 * @returns {'undo' | 'redo' | null}
 */
export function historyKey(event, mac) {
  const command = mac ? event.metaKey : event.ctrlKey;
  if (!command || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey && !mac) return 'redo';
  return null;
}

/**
 * What the user is told once the index has been downloaded.
 * @param {string} name
 * @param {boolean} edited
 * @returns {string}
 */
export function savedText(name, edited) {
  if (!edited) return `Saved ${name} to your downloads: it is the file you opened, unchanged.`;
  return (
    `Saved ${name} to your downloads. To use it, copy it back over the recording's index ` +
    `(${name}) on the recorder, after keeping a copy of the original there.`
  );
}

/**
 * The buttons and keys at work, the warning before leaving, and the
 * buttons' state kept with the history.
 * @param {{area: HTMLElement, editable: boolean, isShown: () => boolean, unsaved: () => boolean,
 *   step: (redo: boolean) => void}} view
 * @param {ReturnType<typeof makeHistoryButtons>} buttons
 */
export function listenForHistory(view, buttons) {
  buttons.undoButton.addEventListener('click', () => view.step(false));
  buttons.redoButton.addEventListener('click', () => view.step(true));
  const mac = /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);
  /** @param {KeyboardEvent} event */
  function onKey(event) {
    if (!view.isShown()) {
      document.removeEventListener('keydown', onKey);
      return;
    }
    const wanted = historyKey(event, mac);
    // A text field keeps its own undo.
    const target = /** @type {HTMLElement | null} */ (event.target);
    if (!wanted || !view.editable || target?.closest('input, textarea, select')) return;
    event.preventDefault();
    view.step(wanted === 'redo');
  }
  document.addEventListener('keydown', onKey);
  /** @param {BeforeUnloadEvent} event */
  function onLeave(event) {
    if (!view.isShown()) {
      window.removeEventListener('beforeunload', onLeave);
      return;
    }
    if (!view.unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  }
  window.addEventListener('beforeunload', onLeave);
}

/**
 * The buttons as the history allows.
 * @param {ReturnType<typeof makeHistoryButtons>} buttons
 * @param {History} history
 * @param {boolean} editable
 * @param {HTMLElement} area The view area, whose data-unsaved tells tests.
 */
export function showHistory(buttons, history, editable, area) {
  buttons.undoButton.disabled = !editable || history.undo === 0;
  buttons.redoButton.disabled = !editable || history.redo === 0;
  if (history.unsaved) area.dataset.unsaved = 'true';
  else delete area.dataset.unsaved;
}
