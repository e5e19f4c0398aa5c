// The time line's scale: which stretch of the recording is in view, how it
// zooms and pans, and where its ticks fall. Pure: no page, no canvas, so
// that node --test can check it.
import {clockText} from './time_text.js';

/**
 * @typedef {object} Span The stretch in view, in seconds after record 1.
 * @property {number} start
 * @property {number} span Its length; never below LEAST_SPAN.
 */

/** The shortest stretch a zoom shows, in seconds. */
export const LEAST_SPAN = 1;

/**
 * The ticks' steps, in seconds: round ones, and past an hour whole hours
 * in steps that still read as round, so that a long recording on a narrow
 * screen gets labels that do not overlap.
 */
export const TICK_STEPS = Object.freeze([
  1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000, 86400, 172800, 432000, 864000,
]);

/** Room, in CSS pixels, that a label keeps free on either side. */
export const LABEL_GAP = 8;

const NANOSECONDS_PER_SECOND = 1_000_000_000n;

/**
 * The stretch within [0, length], at least LEAST_SPAN long (or the whole
 * recording when it is shorter).
 * @param {number} length The recording's length in seconds.
 * @param {number} start
 * @param {number} span
 * @returns {Span}
 */
export function clampSpan(length, start, span) {
  const whole = length > 0 ? length : LEAST_SPAN;
  const wanted = Math.min(Math.max(span, Math.min(LEAST_SPAN, whole)), whole);
  const from = Math.min(Math.max(start, 0), whole - wanted);
  return {start: from, span: wanted};
}

/**
 * The whole recording in view.
 * @param {number} length
 * @returns {Span}
 */
export function fitSpan(length) {
  return clampSpan(length, 0, Number.POSITIVE_INFINITY);
}

/**
 * The stretch zoomed by factor (above 1: closer) about the time at, which
 * keeps its place on the screen.
 * @param {number} length
 * @param {Span} view
 * @param {number} factor
 * @param {number} at
 * @returns {Span}
 */
export function zoomSpan(length, view, factor, at) {
  const span = view.span / factor;
  const clamped = clampSpan(length, 0, span).span;
  const share = view.span > 0 ? (at - view.start) / view.span : 0.5;
  return clampSpan(length, at - share * clamped, clamped);
}

/**
 * The stretch moved by seconds (later when positive).
 * @param {number} length
 * @param {Span} view
 * @param {number} seconds
 * @returns {Span}
 */
export function panSpan(length, view, seconds) {
  return clampSpan(length, view.start + seconds, view.span);
}

/**
 * A tick's label: H:MM:SS.
 * @param {number} seconds A whole number of seconds.
 * @returns {string}
 */
export function tickLabel(seconds) {
  return clockText(BigInt(Math.round(seconds)) * NANOSECONDS_PER_SECOND).replace(/\.\d+$/, '');
}

/**
 * The ticks of the stretch on a scale width pixels wide: the least step of
 * TICK_STEPS whose labels, each centred on its tick (the first and last
 * moved inside the scale), keep LABEL_GAP pixels apart; measure gives a
 * label's width. Each tick {seconds, x, label, left}: x its place, left
 * its label's.
 * @param {Span} view
 * @param {number} width
 * @param {(text: string) => number} measure
 * @returns {{step: number, ticks: {seconds: number, x: number, label: string, left: number}[]}}
 */
export function chooseTicks(view, width, measure) {
  const end = view.start + view.span;
  // The widest label of a stretch has as many hours' digits as its end.
  const widest = measure(tickLabel(Math.ceil(end)).replace(/\d/g, '8')) + LABEL_GAP;
  let step = TICK_STEPS[TICK_STEPS.length - 1];
  for (const candidate of TICK_STEPS) {
    if ((candidate / view.span) * width >= widest) {
      step = candidate;
      break;
    }
  }
  while ((step / view.span) * width < widest) step *= 10;
  const ticks = [];
  let right = Number.NEGATIVE_INFINITY;
  for (let k = Math.ceil(view.start / step); k * step <= end; ++k) {
    const seconds = k * step;
    const x = ((seconds - view.start) / view.span) * width;
    const label = tickLabel(seconds);
    const w = measure(label);
    const left = Math.min(Math.max(x - w / 2, 0), width - w);
    if (left < right + LABEL_GAP) continue;
    ticks.push({seconds, x, label, left});
    right = left + w;
  }
  return {step, ticks};
}
