// The index view's time line: a canvas with the stretch of the recording in
// view from left to right, a scale of round times above, each break of the
// mask a numbered band (the breaks that share a pixel column drawn as one),
// the chosen one outlined with its chosen edge marked, the drag in progress
// shaded, and a lane below for each flag bit the user asked to see, in the
// colours of the style sheet's --timeline-* properties. The buttons above
// it zoom and fit; the range under it pans.
import {element} from './dom.js';
import {clockText} from './time_text.js';
import {bandColumns, firstEndingAtOrAfter, runsInOrder} from './timeline_columns.js';
import {chooseTicks, clampSpan, fitSpan, panSpan, zoomSpan} from './timeline_scale.js';

/** @typedef {import('./timeline_columns.js').Runs} Runs */
/** @typedef {import('./timeline_scale.js').Span} Span */
/** @typedef {'first' | 'last'} End */
/** @typedef {{bit: number, runs: Runs}} Lane The records that carry one flag bit, as runs. */
/**
 * @typedef {object} Marks What the time line draws besides the breaks.
 * @property {number} chosen The chosen break, or -1.
 * @property {End} edge Its chosen edge.
 * @property {{first: number, last: number} | null} draft The drag in progress, its ends in seconds.
 */
/**
 * @typedef {object} Timeline
 * @property {HTMLElement} element The canvas with its controls.
 * @property {HTMLCanvasElement} canvas
 * @property {number} lengthSeconds
 * @property {(runs: Runs) => void} setRuns The breaks, in seconds.
 * @property {(lanes: Lane[]) => void} setLanes
 * @property {Runs} runs
 * @property {boolean} inOrder Whether the runs come in time order without overlapping.
 * @property {(marks: Marks) => void} draw
 * @property {() => Span} view The stretch in view.
 * @property {(view: Span) => void} show Puts a stretch in view (clamped) and redraws.
 * @property {(factor: number, at?: number) => void} zoom Closer by factor about the time at (the middle).
 * @property {(seconds: number) => void} pan
 * @property {() => void} fit
 * @property {(seconds: number) => number} xOf The x, in CSS pixels, of a time.
 * @property {(x: number) => number} secondsOf The time at x, within the recording.
 * @property {(y: number) => boolean} onScale Whether y, in CSS pixels, lies on the scale above the bands.
 * @property {(from: number, to: number) => [number, number]} visibleRuns The runs [i, j) that may lie
 *   between two times.
 */

export const PAD = 8; // CSS pixels left and right of the recording
const SCALE = 18; // the scale's height above the bands
const BANDS = 48; // the bands' height
const LANE = 12; // a lane's height, its gap included
const ZOOM_STEP = 2; // a button's zoom
const MOST_NUMBERED = 4000; // more breaks in view than this get no numbers

/**
 * The time line's colours as the page's style gives them now (its
 * --timeline-* properties), so that they follow the colour scheme.
 * @param {Element} canvas
 */
function colours(canvas) {
  const style = getComputedStyle(canvas);
  const colour = (/** @type {string} */ name) => style.getPropertyValue(`--timeline-${name}`).trim();
  return {
    track: colour('track'),
    edge: colour('edge'),
    tick: colour('tick'),
    band: colour('band'),
    number: colour('number'),
    chosen: colour('chosen'),
    outline: colour('outline'),
    draft: colour('draft'),
    draftEdge: colour('draft-edge'),
    lane: colour('lane'),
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
  canvas.style.touchAction = 'none';
  canvas.dataset.lengthSeconds = String(lengthSeconds);
  canvas.dataset.pad = String(PAD);

  /** @param {string} id @param {string} text @param {string} label */
  const button = (id, text, label) =>
    /** @type {HTMLButtonElement} */ (element('button', {type: 'button', id, text, 'aria-label': label, title: label}));
  const zoomOut = button('index-zoom-out', '\u2212', 'Zoom out');
  const zoomIn = button('index-zoom-in', '+', 'Zoom in');
  const fitButton = button('index-zoom-fit', 'Fit', 'Fit the whole recording in view');
  const scroll = /** @type {HTMLInputElement} */ (
    element('input', {
      type: 'range',
      id: 'index-scroll',
      min: '0',
      max: '1',
      step: 'any',
      value: '0',
      'aria-label': 'Position in the recording',
    })
  );
  const shown = element('span', {id: 'index-view-span', class: 'view-span'});
  const controls = element('div', {class: 'timeline-controls'}, [zoomOut, zoomIn, fitButton, shown]);
  const box = element('div', {class: 'timeline-box'}, [controls, canvas, scroll]);

  /** @type {Span} */
  let view = fitSpan(lengthSeconds);
  /** @type {Runs} */
  let runs = {first: new Float64Array(0), last: new Float64Array(0)};
  let inOrder = true;
  /** @type {Lane[]} */
  let lanes = [];
  /** @type {Marks} */
  let marks = {chosen: -1, edge: 'first', draft: null};

  const width = () => canvas.clientWidth || 800;
  const inner = () => Math.max(width() - 2 * PAD, 1);
  /** @param {number} seconds */
  const xOf = (seconds) => PAD + ((seconds - view.start) / view.span) * inner();
  /** @param {number} x */
  function secondsOf(x) {
    const t = view.start + ((x - PAD) / inner()) * view.span;
    return Math.min(Math.max(t, 0), Math.max(lengthSeconds, 0));
  }

  /** @type {Timeline['visibleRuns']} */
  function visibleRuns(from, to) {
    if (!inOrder) return [0, runs.first.length];
    const i = firstEndingAtOrAfter(runs, from);
    let j = i;
    let high = runs.first.length;
    while (j < high) {
      const middle = (j + high) >>> 1;
      if (runs.first[middle] <= to) j = middle + 1;
      else high = middle;
    }
    return [i, j];
  }

  /**
   * One set of runs as bands between y0 and y1, by pixel column.
   * @param {CanvasRenderingContext2D} g
   * @param {Runs} these
   * @param {number} ratio
   * @param {number} y0
   * @param {number} y1
   */
  function fillBands(g, these, ratio, y0, y1) {
    const columns = Math.max(Math.round(inner() * ratio), 1);
    const bands = bandColumns(these, view.start, view.span, columns);
    const left = PAD * ratio;
    const top = Math.round(y0 * ratio);
    const height = Math.round(y1 * ratio) - top;
    for (let k = 0; k < bands.length; k += 2) g.fillRect(left + bands[k], top, bands[k + 1] - bands[k], height);
  }

  /** @param {Marks} next */
  function draw(next) {
    marks = next;
    const ratio = window.devicePixelRatio || 1;
    const w = width();
    const height = SCALE + BANDS + 6 + lanes.length * LANE;
    canvas.style.height = `${height}px`;
    canvas.width = Math.round(w * ratio);
    canvas.height = Math.round(height * ratio);
    const colour = colours(canvas);
    const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, height);
    const top = SCALE;
    const bottom = SCALE + BANDS;
    g.fillStyle = colour.track;
    g.fillRect(PAD, top, w - 2 * PAD, BANDS);
    for (let l = 0; l < lanes.length; ++l) g.fillRect(PAD, bottom + 6 + l * LANE, w - 2 * PAD, LANE - 3);
    g.strokeStyle = colour.edge;
    g.lineWidth = 1;
    g.strokeRect(PAD + 0.5, top + 0.5, w - 2 * PAD - 1, BANDS - 1);

    // The scale: round times whose labels keep apart.
    g.fillStyle = colour.tick;
    g.font = '11px system-ui, sans-serif';
    g.textBaseline = 'alphabetic';
    const scale = chooseTicks(view, inner(), (text) => g.measureText(text).width);
    for (const tick of scale.ticks) {
      g.fillRect(Math.round(PAD + tick.x), top - 4, 1, 4);
      g.fillText(tick.label, PAD + tick.left, top - 6);
    }
    canvas.dataset.tickStep = String(scale.step);
    canvas.dataset.ticks = scale.ticks.map((tick) => tick.label).join(' ');

    // The bands, drawn in the canvas's own pixels.
    g.save();
    g.beginPath();
    g.rect(PAD, 0, w - 2 * PAD, height);
    g.clip();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.fillStyle = colour.band;
    fillBands(g, runs, ratio, top + 1, bottom - 1);
    g.fillStyle = colour.lane;
    lanes.forEach((lane, l) => {
      const y = bottom + 6 + l * LANE;
      fillBands(g, lane.runs, ratio, y, y + LANE - 3);
    });
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    // Each lane's mark type at its left end.
    g.font = '9px system-ui, sans-serif';
    g.textBaseline = 'middle';
    lanes.forEach((lane, l) => {
      const y = bottom + 6 + l * LANE + (LANE - 3) / 2;
      g.fillStyle = colour.track;
      const label = String(lane.bit);
      g.fillRect(PAD, y - 5, g.measureText(label).width + 4, 10);
      g.fillStyle = colour.tick;
      g.fillText(label, PAD + 2, y);
    });
    g.font = '11px system-ui, sans-serif';

    // Numbers on the bands wide enough for them.
    const end = view.start + view.span;
    const [i0, i1] = visibleRuns(view.start, end);
    if (i1 - i0 <= MOST_NUMBERED) {
      g.fillStyle = colour.number;
      g.textBaseline = 'middle';
      for (let i = i0; i < i1; ++i) {
        const x0 = Math.max(xOf(runs.first[i]), PAD);
        const x1 = Math.min(xOf(runs.last[i]), w - PAD);
        const label = String(i + 1);
        const textWidth = g.measureText(label).width;
        if (x1 - x0 >= textWidth + 6) g.fillText(label, (x0 + x1) / 2 - textWidth / 2, (top + bottom) / 2);
      }
    }

    // The chosen break: darker, outlined, its chosen edge a thick line.
    const c = marks.chosen;
    if (c >= 0 && c < runs.first.length) {
      const x0 = xOf(runs.first[c]);
      const x1 = Math.max(xOf(runs.last[c]), x0 + 1);
      g.fillStyle = colour.chosen;
      g.fillRect(x0, top + 1, x1 - x0, BANDS - 2);
      g.strokeStyle = colour.outline;
      g.lineWidth = 2;
      g.strokeRect(x0 - 1, top + 1, x1 - x0 + 2, BANDS - 2);
      const edgeX = marks.edge === 'first' ? x0 : x1;
      g.fillStyle = colour.outline;
      g.fillRect(edgeX - 2, top - 2, 4, BANDS + 4);
      const label = String(c + 1);
      const textWidth = g.measureText(label).width;
      if (x1 - x0 >= textWidth + 6) {
        g.fillStyle = colour.track;
        g.textBaseline = 'middle';
        g.fillText(label, (x0 + x1) / 2 - textWidth / 2, (top + bottom) / 2);
      }
    }
    if (marks.draft) {
      const x0 = xOf(Math.min(marks.draft.first, marks.draft.last));
      const x1 = xOf(Math.max(marks.draft.first, marks.draft.last));
      g.fillStyle = colour.draft;
      g.fillRect(x0, top + 1, Math.max(x1 - x0, 1), BANDS - 2);
      g.strokeStyle = colour.draftEdge;
      g.lineWidth = 1;
      g.strokeRect(x0 + 0.5, top + 1.5, Math.max(x1 - x0, 1), BANDS - 3);
    }
    g.restore();
    canvas.dataset.viewStart = String(view.start);
    canvas.dataset.viewSpan = String(view.span);
  }

  const redraw = () => draw(marks);

  /** The controls as the stretch in view says. */
  function showView() {
    const room = Math.max(lengthSeconds - view.span, 0);
    scroll.max = String(room);
    scroll.value = String(view.start);
    scroll.disabled = room <= 0;
    zoomOut.disabled = room <= 0;
    fitButton.disabled = room <= 0;
    const from = clockText(BigInt(Math.round(view.start * 1000)) * 1_000_000n);
    const to = clockText(BigInt(Math.round((view.start + view.span) * 1000)) * 1_000_000n);
    shown.textContent = `Showing ${from} to ${to}`;
  }

  /** @param {Span} next */
  function show(next) {
    view = clampSpan(lengthSeconds, next.start, next.span);
    showView();
    redraw();
  }

  /** @type {Timeline} */
  const timeline = {
    element: box,
    canvas,
    lengthSeconds,
    get runs() {
      return runs;
    },
    get inOrder() {
      return inOrder;
    },
    setRuns(next) {
      runs = next;
      inOrder = runsInOrder(next);
    },
    setLanes(next) {
      lanes = next;
    },
    draw,
    view: () => view,
    show,
    zoom(factor, at) {
      show(zoomSpan(lengthSeconds, view, factor, at === undefined ? view.start + view.span / 2 : at));
    },
    pan(seconds) {
      show(panSpan(lengthSeconds, view, seconds));
    },
    fit() {
      show(fitSpan(lengthSeconds));
    },
    xOf,
    secondsOf,
    onScale: (y) => y < SCALE,
    visibleRuns,
  };
  zoomIn.addEventListener('click', () => timeline.zoom(ZOOM_STEP));
  zoomOut.addEventListener('click', () => timeline.zoom(1 / ZOOM_STEP));
  fitButton.addEventListener('click', () => timeline.fit());
  scroll.addEventListener('input', () => show({start: Number(scroll.value), span: view.span}));
  showView();
  return timeline;
}
