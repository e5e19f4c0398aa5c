// The index view's time line: a canvas with the recording from left to
// right, each break a band (the breaks that share a pixel column drawn as
// one), the chosen one darker, and the drag in progress outlined, in the
// colours of the style sheet's --timeline-* properties.
import {element} from './dom.js';
import {clockText} from './time_text.js';
import {bandColumns} from './timeline_columns.js';

/** @typedef {import('./timeline_columns.js').Runs} Runs */
/**
 * @typedef {object} Timeline
 * @property {HTMLCanvasElement} canvas
 * @property {(runs: Runs, chosen: number, draft: {first: number, last: number} | null) => void} draw
 *   Draws the breaks, the chosen one, and the drag in progress (its two ends in seconds).
 * @property {(seconds: number) => number} xOf The x, in CSS pixels, of a time.
 * @property {(x: number) => number} secondsOf The time at x, within the recording.
 */

export const TIMELINE_HEIGHT = 72;
const PAD = 8; // CSS pixels left and right of the recording

/**
 * The time line's colours as the page's style gives them now, so that they
 * follow the colour scheme.
 * @param {HTMLCanvasElement} canvas
 */
function colours(canvas) {
  const style = getComputedStyle(canvas);
  const colour = (/** @type {string} */ name) => style.getPropertyValue(`--timeline-${name}`).trim();
  return {
    track: colour('track'),
    edge: colour('edge'),
    tick: colour('tick'),
    band: colour('band'),
    chosen: colour('chosen'),
    draft: colour('draft'),
    draftEdge: colour('draft-edge'),
  };
}

/**
 * lengthNanoseconds is the recording's length, or where the last break ends
 * if that is later (in an index whose times do not rise).
 * @param {bigint} lengthNanoseconds
 * @returns {Timeline}
 */
export function makeTimeline(lengthNanoseconds) {
  const lengthSeconds = Number(lengthNanoseconds) / 1e9;
  const canvas = /** @type {HTMLCanvasElement} */ (
    element('canvas', {
      id: 'index-timeline',
      class: 'timeline',
      tabindex: '0',
      role: 'application',
      'aria-roledescription': 'time line',
      'aria-label': 'The breaks on the recording',
    })
  );
  canvas.style.width = '100%';
  canvas.style.height = `${TIMELINE_HEIGHT}px`;
  canvas.style.touchAction = 'none';
  const span = lengthSeconds > 0 ? lengthSeconds : 1;
  canvas.dataset.lengthSeconds = String(lengthSeconds);
  canvas.dataset.pad = String(PAD);

  const width = () => canvas.clientWidth || 800;
  /** @param {number} seconds */
  const xOf = (seconds) => PAD + (seconds / span) * (width() - 2 * PAD);
  /** @param {number} x */
  function secondsOf(x) {
    const t = ((x - PAD) / (width() - 2 * PAD)) * span;
    return Math.min(Math.max(t, 0), Math.max(lengthSeconds, 0));
  }

  /** @type {Timeline['draw']} */
  function draw(runs, chosen, draft) {
    const ratio = window.devicePixelRatio || 1;
    const w = width();
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(TIMELINE_HEIGHT * ratio);
    const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    const colour = colours(canvas);
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, TIMELINE_HEIGHT);
    const top = 14;
    const bottom = TIMELINE_HEIGHT - 6;
    g.fillStyle = colour.track;
    g.fillRect(PAD, top, w - 2 * PAD, bottom - top);
    g.strokeStyle = colour.edge;
    g.strokeRect(PAD + 0.5, top + 0.5, w - 2 * PAD - 1, bottom - top - 1);
    // A tick with its time at each tenth of the recording.
    g.fillStyle = colour.tick;
    g.font = '10px system-ui, sans-serif';
    for (let i = 0; i <= 10; ++i) {
      const x = PAD + (i / 10) * (w - 2 * PAD);
      g.fillRect(Math.round(x), top - 3, 1, 3);
      const tick = lengthNanoseconds > 0n ? (lengthNanoseconds * BigInt(i)) / 10n : 0n;
      const label = clockText(tick).replace(/\.\d+$/, '');
      const at = i === 0 ? x : i === 10 ? x - g.measureText(label).width : x - g.measureText(label).width / 2;
      g.fillText(label, at, top - 4);
    }
    // The bands in the canvas's own pixels, a rectangle for each band on the screen.
    const columns = Math.max(Math.round((w - 2 * PAD) * ratio), 1);
    const bands = bandColumns(runs, 0, span, columns);
    const bandTop = Math.round((top + 1) * ratio);
    const bandHeight = Math.round((bottom - 1) * ratio) - bandTop;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = colour.band;
    for (let k = 0; k < bands.length; k += 2) {
      g.fillRect(PAD * ratio + bands[k], bandTop, bands[k + 1] - bands[k], bandHeight);
    }
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    if (chosen >= 0 && chosen < runs.first.length) {
      const x0 = xOf(runs.first[chosen]);
      const x1 = Math.max(xOf(runs.last[chosen]), x0 + 1);
      g.fillStyle = colour.chosen;
      g.fillRect(x0, top + 1, x1 - x0, bottom - top - 2);
    }
    if (draft) {
      const x0 = xOf(Math.min(draft.first, draft.last));
      const x1 = xOf(Math.max(draft.first, draft.last));
      g.fillStyle = colour.draft;
      g.fillRect(x0, top + 1, Math.max(x1 - x0, 1), bottom - top - 2);
      g.strokeStyle = colour.draftEdge;
      g.strokeRect(x0 + 0.5, top + 1.5, Math.max(x1 - x0, 1), bottom - top - 3);
    }
  }

  return {canvas, draw, xOf, secondsOf};
}
