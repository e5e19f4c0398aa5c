// The page's side of its worker: starts it and runs its operations.
import {REPLY} from './protocol.js';

/** @typedef {import('./protocol.js').Requests} Requests */
/** @typedef {import('./protocol.js').Results} Results */
/**
 * @typedef {{onChunk?: (data: any) => void, onProgress?: (data: any) => void}} Handlers
 *   What a call does with its chunks and its progress.
 * @typedef {object} PageWorker
 * @property {Promise<void>} ready Settles once the worker's module has started or failed.
 * @property {<K extends keyof Requests>(op: K, fields: Requests[K], handlers?: Handlers | null,
 *   transfer?: Transferable[]) => Promise<Results[K]>} call
 *   Runs the worker's operation op with the request's fields; handlers get its chunks and
 *   progress; the promise gives its result.
 */

/**
 * The worker, made from its whole text, since a page opened from file:// may
 * load no other file.
 * @param {string} source The worker's text: the module, then the worker's bundle.
 * @returns {PageWorker}
 */
export function startWorker(source) {
  const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  const worker = new Worker(url);
  /** @type {Map<number, {resolve: (value: any) => void, reject: (error: Error) => void, handlers: Handlers}>} */
  const calls = new Map();
  let nextId = 1;
  /** @type {() => void} */
  let readyResolve;
  /** @type {(error: Error) => void} */
  let readyReject;
  /** @type {Promise<void>} */
  const ready = new Promise((resolve, reject) => {
    readyResolve = resolve;
    readyReject = reject;
  });
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === REPLY.READY) return readyResolve();
    if (message.type === REPLY.BROKEN) return readyReject(new Error(message.error));
    const call = calls.get(message.id);
    if (!call) return;
    if (message.type === REPLY.CHUNK) call.handlers.onChunk?.(message.data);
    else if (message.type === REPLY.PROGRESS) call.handlers.onProgress?.(message.data);
    else {
      calls.delete(message.id);
      if (message.type === REPLY.DONE) call.resolve(message.data);
      else call.reject(new Error(message.error));
    }
  };
  worker.onerror = (event) => {
    readyReject(new Error(event.message || 'the worker failed'));
    for (const call of calls.values()) call.reject(new Error(event.message || 'the worker failed'));
    calls.clear();
  };
  return {
    ready,
    call(op, fields, handlers, transfer) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        calls.set(id, {resolve, reject, handlers: handlers || {}});
        worker.postMessage({id, op, ...fields}, transfer || []);
      });
    },
  };
}
