// The time line's lanes: a checkbox for each flag bit that some record of
// the file carries, and for each one checked a lane under the bands with
// the runs of records that carry that bit, as `commercial --list -f BIT`
// finds them, so that every mark the file holds can be seen whatever the
// mark type being edited. The lanes are asked of the worker anew whenever
// the breaks change.
import {element} from './dom.js';
import {OP} from './protocol.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */
/** @typedef {import('./timeline.js').Timeline} Timeline */
/** @typedef {import('./timeline.js').Lane} Lane */

/**
 * @param {PageWorker} worker
 * @param {Timeline} timeline
 * @param {() => void} redraw Draws the time line.
 * @returns {{box: HTMLElement, refresh: () => Promise<void>}}
 *   box the checkboxes; refresh asks for the bits and lanes of the file as it stands.
 */
export function makeLanes(worker, timeline, redraw) {
  const legend = element('legend', {text: 'Show each mark type the file holds in a lane of its own'});
  const choices = element('span', {class: 'lane-choices'});
  const box = element('fieldset', {id: 'index-lanes', class: 'lanes', hidden: ''}, [legend, choices]);
  /** @type {Set<number>} The bits whose lanes are shown. */
  const shown = new Set();
  let present = -1;
  let asked = 0;
  /** @type {Lane[]} */
  let lanes = [];

  /** The checkboxes of the bits present. */
  function fill() {
    choices.replaceChildren();
    for (let bit = 1; bit <= 0x80; bit <<= 1) {
      if ((present & bit) === 0) continue;
      const check = /** @type {HTMLInputElement} */ (
        element('input', {type: 'checkbox', id: `index-lane-${bit}`, value: String(bit)})
      );
      check.checked = shown.has(bit);
      check.addEventListener('change', () => {
        if (check.checked) shown.add(bit);
        else shown.delete(bit);
        refresh();
      });
      const title = `The records whose flag byte has bit ${Math.log2(bit)} set (-f ${bit} in the program)`;
      choices.append(element('label', {title}, [check, `Mark type ${bit}`]));
    }
    box.hidden = present === 0;
  }

  async function refresh() {
    const me = ++asked;
    const result = await worker.call(OP.INDEX_LANES, {bits: [...shown].sort((a, b) => a - b)});
    if (me !== asked || !timeline.canvas.isConnected) return;
    for (const bit of [...shown]) if ((result.present & bit) === 0) shown.delete(bit);
    if (result.present !== present) {
      present = result.present;
      fill();
    }
    lanes = result.lanes
      .filter((lane) => shown.has(lane.bit))
      .map((lane) => ({bit: lane.bit, runs: {first: lane.first, last: lane.last}}));
    timeline.setLanes(lanes);
    timeline.canvas.dataset.lanes = lanes.map((lane) => lane.bit).join(' ');
    redraw();
  }

  // For tests: each lane shown as [bit, first times, last times].
  /** @type {any} */ (window).orvaneIndexLanes = () =>
    lanes.map((lane) => [lane.bit, Array.from(lane.runs.first), Array.from(lane.runs.last)]);
  return {box, refresh};
}
