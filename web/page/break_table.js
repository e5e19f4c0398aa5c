// The index view's table of breaks, built only for the rows in view: a
// scrolled box with a grid (role=grid, aria-rowcount) whose header stays
// on top and whose body holds the rows that can be seen, each with its
// aria-rowindex, however many breaks there are.
import {element} from './dom.js';
import {runTexts} from './index_edits.js';
import {clockText, nanosecondsOf} from './time_text.js';

/** @typedef {import('./index_edits.js').Runs} Runs */
/**
 * @typedef {object} BreakTable
 * @property {HTMLElement} box The scrolled box that holds the grid.
 * @property {(runs: Runs, chosen: number, editable: boolean) => void} show
 *   Shows these breaks, the chosen one marked and scrolled into view.
 */

const ROW_HEIGHT = 28; // CSS pixels of a row until one is measured
const SPARE_ROWS = 4; // drawn beyond those in view, for a smooth scroll

/**
 * @param {{onChoose: (i: number) => void, onDelete: (i: number) => void}} hooks
 * @returns {BreakTable}
 */
export function makeBreakTable(hooks) {
  const titles = ['#', 'Start', 'End', 'Start (s)', 'End (s)', 'Delete'].map((text) =>
    element('th', {text, scope: 'col', role: 'columnheader'}),
  );
  const headRow = element('tr', {'aria-rowindex': '1'}, titles);
  const body = element('tbody');
  const table = element('table', {id: 'index-breaks', role: 'grid', 'aria-labelledby': 'index-breaks-heading'}, [
    element('thead', {}, [headRow]),
    body,
  ]);
  const sizer = element('div', {class: 'breaks-sizer'}, [table]);
  // The box scrolls inside itself, and so takes the keyboard's focus.
  const box = element('div', {class: 'scroll breaks-box', id: 'index-breaks-box', role: 'region', tabindex: '0'}, [
    sizer,
  ]);
  box.setAttribute('aria-label', 'The breaks');
  /** @type {Runs | null} */
  let runs = null;
  let chosen = -1;
  let editable = false;
  let scrolledTo = -1;
  let rowHeight = ROW_HEIGHT;
  let headHeight = ROW_HEIGHT;

  /** The sizer's height, for the rows of the breaks shown. */
  function size() {
    sizer.style.height = `${headHeight + (runs ? runs.count : 0) * rowHeight}px`;
  }

  /** The rows in view, from the scroll position. */
  function drawRows() {
    if (!runs) return;
    const inView = Math.ceil((box.clientHeight || 400) / rowHeight);
    const from = Math.max(0, Math.min(Math.floor(box.scrollTop / rowHeight) - SPARE_ROWS, runs.count - 1));
    const to = Math.min(runs.count, from + inView + 2 * SPARE_ROWS);
    table.style.top = `${from * rowHeight}px`;
    const rows = [];
    for (let i = from; i < to; ++i) rows.push(rowOf(/** @type {Runs} */ (runs), i));
    body.replaceChildren(...rows);
    // The rows' height as the style sheet and the fonts make it, measured
    // on the first rows drawn.
    const measured = rows.length !== 0 ? rows[0].getBoundingClientRect().height : 0;
    if (measured > 0 && Math.abs(measured - rowHeight) > 0.5) {
      rowHeight = measured;
      headHeight = headRow.getBoundingClientRect().height || rowHeight;
      size();
      drawRows();
    }
  }

  /**
   * @param {Runs} shown
   * @param {number} i
   */
  function rowOf(shown, i) {
    const {first, last} = runTexts(shown, i);
    const remove = /** @type {HTMLButtonElement} */ (
      element('button', {type: 'button', text: 'Delete', 'aria-label': `Delete break ${i + 1}`})
    );
    remove.disabled = !editable;
    remove.addEventListener('click', () => hooks.onDelete(i));
    const row = element('tr', {'aria-rowindex': String(i + 2), class: i === chosen ? 'chosen' : ''}, [
      element('td', {text: String(i + 1), role: 'gridcell'}),
      element('td', {text: clockText(nanosecondsOf(first)), role: 'gridcell'}),
      element('td', {text: clockText(nanosecondsOf(last)), role: 'gridcell'}),
      element('td', {text: first, role: 'gridcell'}),
      element('td', {text: last, role: 'gridcell'}),
      element('td', {role: 'gridcell'}, [remove]),
    ]);
    if (i === chosen) row.setAttribute('aria-selected', 'true');
    row.addEventListener('click', (event) => {
      if (event.target !== remove) hooks.onChoose(i);
    });
    return row;
  }

  let scheduled = false;
  box.addEventListener('scroll', () => {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      drawRows();
    });
  });

  return {
    box,
    show(shown, chosenNow, editableNow) {
      runs = shown;
      chosen = chosenNow;
      editable = editableNow;
      table.setAttribute('aria-rowcount', String(shown.count + 1));
      size();
      // A break newly chosen (on the time line) is scrolled into view.
      if (chosen >= 0 && chosen !== scrolledTo) {
        const top = headHeight + chosen * rowHeight;
        if (top < box.scrollTop + headHeight || top + rowHeight > box.scrollTop + box.clientHeight) {
          box.scrollTop = top - headHeight;
        }
      }
      scrolledTo = chosen;
      drawRows();
    },
  };
}
