// The index view's edits in the order they were made: each is a task that
// runs once every edit before it has finished, so that an edit made while
// another is busy (a second drag let go before the first is marked) is
// made on top of the first rather than dropped.

/**
 * @typedef {object} EditQueue
 * @property {<T>(task: () => Promise<T>) => Promise<T | null>} push
 *   Runs task after every task pushed before it; its result, or null when it failed
 *   (the failure given to onFailure).
 * @property {() => number} waiting How many tasks are pushed and not yet finished.
 */

/**
 * @param {{onBusy: (busy: boolean) => void, onFailure: (error: Error) => void}} hooks
 *   onBusy(true) as the first task of a run of them starts, onBusy(false) once the last ends.
 * @returns {EditQueue}
 */
export function makeEditQueue(hooks) {
  /** @type {Promise<unknown>} */
  let last = Promise.resolve();
  let waiting = 0;
  return {
    push(task) {
      if (waiting++ === 0) hooks.onBusy(true);
      const run = last.then(task).then(
        (result) => result,
        (error) => {
          hooks.onFailure(error instanceof Error ? error : new Error(String(error)));
          return null;
        },
      );
      last = run.finally(() => {
        if (--waiting === 0) hooks.onBusy(false);
      });
      return run;
    },
    waiting: () => waiting,
  };
}
