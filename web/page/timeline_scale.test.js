// The time line's scale: its ticks, zoom and pan.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {
  chooseTicks,
  clampSpan,
  fitSpan,
  LABEL_GAP,
  LEAST_SPAN,
  panSpan,
  TICK_STEPS,
  zoomSpan,
} from './timeline_scale.js';

// Wider than the page's 11 px labels are: 7 px a character.
const measure = (/** @type {string} */ text) => text.length * 7;

test('ticks fall at round steps and their labels never overlap, from 1 s to 10 h, at 390 and 1280 px', () => {
  const spans = [1, 1.5, 2, 5, 7, 10, 30, 59, 60, 90, 300, 600, 1000, 1800, 3600, 5400, 7200, 10000, 18000, 36000];
  for (const width of [390, 1280]) {
    for (const span of spans) {
      for (const start of [0, 0.37, 1234.5, 3599]) {
        const view = {start, span};
        const {step, ticks} = chooseTicks(view, width, measure);
        const what = `${span} s from ${start} at ${width} px`;
        assert.ok(TICK_STEPS.includes(step), `${what}: step ${step}`);
        assert.ok(ticks.length >= 1 || span < step, `${what}: some tick`);
        let right = Number.NEGATIVE_INFINITY;
        for (const tick of ticks) {
          assert.equal(tick.seconds % step, 0, `${what}: ${tick.seconds} on a step of ${step}`);
          assert.ok(tick.seconds >= start && tick.seconds <= start + span, `${what}: ${tick.seconds} in view`);
          assert.ok(tick.left >= 0 && tick.left + measure(tick.label) <= width, `${what}: ${tick.label} inside`);
          assert.ok(tick.left >= right + LABEL_GAP, `${what}: ${tick.label} clear of the one before`);
          right = tick.left + measure(tick.label);
        }
        // The step is the least that keeps the labels apart.
        const finer = TICK_STEPS[TICK_STEPS.indexOf(step) - 1];
        if (finer !== undefined) {
          const room = (finer / span) * width;
          assert.ok(room < measure('88:88:88') + LABEL_GAP, `${what}: ${finer} s would have fitted`);
        }
      }
    }
  }
});

test('the labels read as H:MM:SS', () => {
  const {step, ticks} = chooseTicks({start: 0, span: 7200}, 1280, measure);
  assert.equal(step, 600);
  assert.deepEqual(
    ticks.map((tick) => tick.label),
    [
      '0:00:00',
      '0:10:00',
      '0:20:00',
      '0:30:00',
      '0:40:00',
      '0:50:00',
      '1:00:00',
      '1:10:00',
      '1:20:00',
      '1:30:00',
      '1:40:00',
      '1:50:00',
      '2:00:00',
    ],
  );
  assert.deepEqual(
    chooseTicks({start: 3599, span: 4}, 390, measure).ticks.map((tick) => tick.label),
    ['0:59:59', '1:00:00', '1:00:01', '1:00:02', '1:00:03'],
  );
});

test('zoom keeps the time under the pointer in its place, within the recording', () => {
  const length = 7200;
  const fit = fitSpan(length);
  assert.deepEqual(fit, {start: 0, span: 7200});
  const closer = zoomSpan(length, fit, 4, 3600);
  assert.deepEqual(closer, {start: 2700, span: 1800});
  const atQuarter = zoomSpan(length, closer, 2, 3150);
  assert.deepEqual(atQuarter, {start: 2925, span: 900});
  assert.deepEqual(zoomSpan(length, fit, 1e9, 100), {start: 100 - (100 / 7200) * LEAST_SPAN, span: LEAST_SPAN});
  assert.deepEqual(zoomSpan(length, closer, 0.001, 3000), fit, 'no farther than the whole recording');
  assert.deepEqual(panSpan(length, closer, 10000), {start: 5400, span: 1800}, 'no later than its end');
  assert.deepEqual(panSpan(length, closer, -10000), {start: 0, span: 1800}, 'no earlier than its start');
  assert.deepEqual(clampSpan(0.5, 0, 10), {start: 0, span: 0.5}, 'a recording shorter than the least span');
  assert.deepEqual(clampSpan(0, 3, 10), {start: 0, span: LEAST_SPAN}, 'an index without a length');
});
