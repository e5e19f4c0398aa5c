// The index view's queue of edits: every edit runs, one at a time, in the
// order made, even when made while another is busy.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {makeEditQueue} from './edit_queue.js';

/** A task that finishes when the test says, noting when it starts and ends. */
function heldTask(/** @type {string[]} */ log, /** @type {string} */ name) {
  /** @type {(value: string) => void} */
  let finish = () => {};
  const task = () =>
    new Promise((resolve) => {
      log.push(`start ${name}`);
      finish = (value) => {
        log.push(`end ${name}`);
        resolve(value);
      };
    });
  return {task, finish: (/** @type {string} */ value) => finish(value)};
}

test('an edit made while another is busy runs after it, not never', async () => {
  const log = /** @type {string[]} */ ([]);
  const queue = makeEditQueue({onBusy: (busy) => log.push(`busy ${busy}`), onFailure: assert.fail});
  const first = heldTask(log, 'first');
  const second = heldTask(log, 'second');
  const firstResult = queue.push(first.task);
  const secondResult = queue.push(second.task);
  assert.equal(queue.waiting(), 2);
  await Promise.resolve();
  first.finish('one');
  assert.equal(await firstResult, 'one');
  await new Promise((resolve) => setImmediate(resolve));
  second.finish('two');
  assert.equal(await secondResult, 'two');
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(log, ['busy true', 'start first', 'end first', 'start second', 'end second', 'busy false']);
  assert.equal(queue.waiting(), 0);
});

test('a failed edit is told and the edits after it still run', async () => {
  const failures = /** @type {string[]} */ ([]);
  const queue = makeEditQueue({onBusy: () => {}, onFailure: (error) => failures.push(error.message)});
  const failed = queue.push(() => Promise.reject(new Error('the worker failed')));
  const next = queue.push(async () => 'after');
  assert.equal(await failed, null);
  assert.equal(await next, 'after');
  assert.deepEqual(failures, ['the worker failed']);
});
