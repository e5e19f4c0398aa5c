// The types of the worker's operations and their answers.

/**
 * @typedef {object} Reply How an operation answers the page.
 * @property {(data: any, transfer?: Transferable[]) => void} chunk
 * @property {(data: any) => void} progress
 * @property {(data: any, transfer?: Transferable[]) => void} done
 * @typedef {(request: any, reply: Reply) => void} Operation
 *   An operation of the worker: request the page's {id, op, ...fields}.
 */

export {};
