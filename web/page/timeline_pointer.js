// The pointer on the time line (mouse, pen or fingers): pressing near an
// edge takes hold of it, inside a band it chooses the band and a drag
// moves it, on empty space it starts a new break, on the scale above the
// bands a drag pans; two fingers pinch to zoom. The wheel zooms about the
// pointer, and pans with Shift (or sideways). A hover names the break
// under the pointer and sets the cursor. A drag's ends are snapped to
// record times by the edit it makes, which waits for the edits before it,
// and edits the break it took hold of wherever those edits have put it.
import {clampSpan, panSpan, zoomSpan} from './timeline_scale.js';

/** @typedef {import('./timeline.js').Timeline} Timeline */
/** @typedef {import('./timeline.js').End} End */
/**
 * @typedef {object} TimelineEdits The edits the time line asks for; each
 *   snaps the times it is given to record times.
 * @property {(i: number, end: End, seconds: number) => Promise<unknown>} moveEdge
 * @property {(i: number, first: number, last: number) => Promise<unknown>} moveBreak
 * @property {(first: number, last: number) => Promise<unknown>} add
 * @property {(records: number) => Promise<unknown>} stepChosenEdge Moves the chosen edge by records
 *   (earlier when negative), as the breaks stand when the edit's turn comes.
 * @property {(seconds: number) => Promise<unknown>} shiftChosenEdge Moves it by seconds, to the nearest record.
 * @property {(i: number) => Promise<unknown>} remove
 */
/**
 * @typedef {object} TimelineHost What the time line works with.
 * @property {Timeline} timeline
 * @property {boolean} editable
 * @property {() => {chosen: number, edge: End}} choice
 * @property {(i: number, edge?: End) => void} choose Chooses break i (-1: none) and redraws.
 * @property {(draft: {first: number, last: number} | null) => void} drawDraft
 * @property {(i: number) => string} describe Break i's number and times, for people.
 * @property {TimelineEdits} edits
 */

const EDGE_GRAB = 6; // how near an edge a press takes hold of it, in CSS pixels
const TOUCH_GRAB = 14; // the same for a finger
const LEAST_DRAG = 3; // a shorter drag is a click
const WHEEL_ZOOM = 0.002; // the zoom's exponent for a pixel of the wheel

/**
 * Which edge of a break, if any, is within grab of x, and which break x is
 * inside, or -1.
 * @param {Timeline} timeline
 * @param {number} x
 * @param {number} [grab]
 * @returns {{edge: {index: number, end: End} | null, inside: number}}
 */
export function underPointer(timeline, x, grab = EDGE_GRAB) {
  const {runs} = timeline;
  const [i0, i1] = timeline.visibleRuns(timeline.secondsOf(x - grab - 1), timeline.secondsOf(x + grab + 1));
  /** @type {{index: number, end: End} | null} */
  let edge = null;
  let best = grab + 1;
  let inside = -1;
  for (let i = i0; i < i1; ++i) {
    const x0 = timeline.xOf(runs.first[i]);
    const x1 = timeline.xOf(runs.last[i]);
    if (inside < 0 && x >= x0 && x <= x1) inside = i;
    for (const [end, at] of /** @type {[End, number][]} */ ([
      ['first', x0],
      ['last', x1],
    ])) {
      const distance = Math.abs(at - x);
      if (distance < best) {
        best = distance;
        edge = {index: i, end};
      }
    }
  }
  return {edge, inside};
}

/**
 * @typedef {{runs: import('./timeline_columns.js').Runs, index: number, first: number, last: number}} Taken
 *   The break a press took hold of: its index in the breaks as they stood then, and its times.
 */
/**
 * @typedef {{kind: 'edge', index: number, end: End, fixed: number, moving: number, taken: Taken}
 *   | {kind: 'move', index: number, first: number, last: number, grabbed: number, moving: number, taken: Taken}
 *   | {kind: 'new', fixed: number, moving: number}
 *   | {kind: 'pan', view: import('./timeline_scale.js').Span}} Drag
 */

/**
 * @param {TimelineHost} host
 */
export function listenForPointer(host) {
  const {timeline} = host;
  const canvas = timeline.canvas;
  /** @type {(Drag & {startX: number}) | null} */
  let drag = null;
  /** @type {Map<number, number>} The x of each pointer that is down. */
  const down = new Map();
  /** @type {{distance: number, at: number, span: number} | null} */
  let pinch = null;
  /** @param {PointerEvent | WheelEvent} event */
  const xIn = (event) => event.clientX - canvas.getBoundingClientRect().left;
  /** @param {PointerEvent} event */
  const yIn = (event) => event.clientY - canvas.getBoundingClientRect().top;

  /** The fingers' spread and middle. */
  function spread() {
    const [a, b] = [...down.values()];
    return {distance: Math.max(Math.abs(a - b), 1), middle: (a + b) / 2};
  }

  /**
   * The index that the break a drag took hold of has now: an edit made
   * before the drag and marked while it went on may have renumbered the
   * breaks. -1 when that edit changed the break itself.
   * @param {Taken} taken
   */
  function heldIndex(taken) {
    const now = timeline.runs;
    if (now === taken.runs) return taken.index;
    const [i, j] = timeline.visibleRuns(taken.first, taken.first);
    for (let k = i; k < j; ++k) if (now.first[k] === taken.first && now.last[k] === taken.last) return k;
    return -1;
  }

  /** @param {Drag} d */
  function draftOf(d) {
    if (d.kind === 'edge' || d.kind === 'new') return {first: d.fixed, last: d.moving};
    if (d.kind === 'move') {
      const shift = d.moving - d.grabbed;
      return {first: d.first + shift, last: d.last + shift};
    }
    return null;
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    const x = xIn(event);
    down.set(event.pointerId, x);
    canvas.setPointerCapture(event.pointerId);
    if (down.size === 2) {
      const {distance, middle} = spread();
      drag = null;
      host.drawDraft(null);
      pinch = {distance, at: timeline.secondsOf(middle), span: timeline.view().span};
      return;
    }
    if (down.size > 2) return;
    const grab = event.pointerType === 'touch' ? TOUCH_GRAB : EDGE_GRAB;
    const {edge, inside} = underPointer(timeline, x, grab);
    const edit = host.editable;
    if (timeline.onScale(yIn(event))) {
      drag = {kind: 'pan', view: timeline.view(), startX: x};
    } else if (edge && edit) {
      const first = timeline.runs.first[edge.index];
      const last = timeline.runs.last[edge.index];
      host.choose(edge.index, edge.end);
      const fixed = edge.end === 'first' ? last : first;
      const moving = edge.end === 'first' ? first : last;
      const taken = {runs: timeline.runs, index: edge.index, first, last};
      drag = {kind: 'edge', index: edge.index, end: edge.end, fixed, moving, taken, startX: x};
    } else if (inside >= 0) {
      host.choose(inside);
      const t = timeline.secondsOf(x);
      const first = timeline.runs.first[inside];
      const last = timeline.runs.last[inside];
      const taken = {runs: timeline.runs, index: inside, first, last};
      drag = edit ? {kind: 'move', index: inside, first, last, grabbed: t, moving: t, taken, startX: x} : null;
    } else if (edit) {
      const t = timeline.secondsOf(x);
      drag = {kind: 'new', fixed: t, moving: t, startX: x};
    } else {
      drag = {kind: 'pan', view: timeline.view(), startX: x};
    }
    if (drag && drag.kind !== 'pan') host.drawDraft(draftOf(drag));
  });

  canvas.addEventListener('pointermove', (event) => {
    const x = xIn(event);
    if (down.has(event.pointerId)) down.set(event.pointerId, x);
    if (pinch && down.size === 2) {
      const {distance, middle} = spread();
      const span = pinch.span * (pinch.distance / distance);
      const inner = Math.max(canvas.clientWidth - 2 * Number(canvas.dataset.pad), 1);
      const share = (middle - Number(canvas.dataset.pad)) / inner;
      const wanted = clampSpan(timeline.lengthSeconds, 0, span).span;
      timeline.show({start: pinch.at - share * wanted, span: wanted});
      return;
    }
    if (!drag) {
      hover(x, yIn(event));
      return;
    }
    if (drag.kind === 'pan') {
      const inner = Math.max(canvas.clientWidth - 2 * Number(canvas.dataset.pad), 1);
      timeline.show(panSpan(timeline.lengthSeconds, drag.view, ((drag.startX - x) / inner) * drag.view.span));
      return;
    }
    drag.moving = timeline.secondsOf(x);
    host.drawDraft(draftOf(drag));
  });

  /** @param {PointerEvent} event */
  async function lift(event) {
    down.delete(event.pointerId);
    if (pinch) {
      if (down.size === 0) pinch = null;
      return;
    }
    if (!drag) return;
    const done = drag;
    drag = null;
    const x = xIn(event);
    if (done.kind === 'pan') return;
    const moved = Math.abs(x - done.startX) >= LEAST_DRAG;
    if (!moved || event.type === 'pointercancel') {
      if (done.kind === 'new' && !moved) host.choose(-1);
      host.drawDraft(null);
      return;
    }
    done.moving = timeline.secondsOf(x);
    const held = done.kind === 'new' ? -1 : heldIndex(done.taken);
    if (done.kind !== 'new' && held < 0) {
      host.drawDraft(null);
      return;
    }
    if (done.kind === 'edge') await host.edits.moveEdge(held, done.end, done.moving);
    else if (done.kind === 'move') {
      const draft = /** @type {{first: number, last: number}} */ (draftOf(done));
      await host.edits.moveBreak(held, draft.first, draft.last);
    } else await host.edits.add(done.fixed, done.moving);
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);

  /**
   * The cursor and the tooltip for the pointer at x, y.
   * @param {number} x
   * @param {number} y
   */
  function hover(x, y) {
    if (timeline.onScale(y)) {
      canvas.style.cursor = 'grab';
      canvas.title = 'Drag the scale to move along the recording; the wheel zooms';
      return;
    }
    const {edge, inside} = underPointer(timeline, x);
    if (edge && host.editable) {
      canvas.style.cursor = 'ew-resize';
      const which = edge.end === 'first' ? 'start' : 'end';
      canvas.title = `${host.describe(edge.index)}. Drag to move its ${which}.`;
    } else if (inside >= 0) {
      canvas.style.cursor = host.editable ? 'move' : 'pointer';
      canvas.title = host.describe(inside) + (host.editable ? '. Drag to move it.' : '.');
    } else {
      canvas.style.cursor = host.editable ? 'crosshair' : 'default';
      canvas.title = host.editable ? 'Drag to add a break' : '';
    }
  }

  canvas.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? canvas.clientWidth : 1;
      const view = timeline.view();
      const inner = Math.max(canvas.clientWidth - 2 * Number(canvas.dataset.pad), 1);
      const sideways = Math.abs(event.deltaX) > Math.abs(event.deltaY);
      if (event.shiftKey || sideways) {
        const delta = (sideways ? event.deltaX : event.deltaY) * unit;
        timeline.show(panSpan(timeline.lengthSeconds, view, (delta / inner) * view.span));
      } else {
        const factor = Math.exp(-event.deltaY * unit * WHEEL_ZOOM);
        timeline.show(zoomSpan(timeline.lengthSeconds, view, factor, timeline.secondsOf(xIn(event))));
      }
    },
    {passive: false},
  );
}
