// Collects a run's output into a Blob in pieces of about a megabyte, so that
// the browser, not the worker's heap, holds most of it.

const PIECE = 1 << 20;

/**
 * @param {string} type The Blob's MIME type.
 * @returns {{add: (chunk: Uint8Array<ArrayBuffer>) => void, finish: () => Blob}}
 */
export function makeBlobCollector(type) {
  /** @type {Blob[]} */
  const pieces = [];
  let buffer = new Uint8Array(PIECE);
  let used = 0;
  function flush() {
    if (used === 0) return;
    pieces.push(new Blob([buffer.subarray(0, used)]));
    buffer = new Uint8Array(PIECE);
    used = 0;
  }
  return {
    add(chunk) {
      if (chunk.length > PIECE) {
        flush();
        pieces.push(new Blob([chunk]));
        return;
      }
      if (used + chunk.length > PIECE) flush();
      buffer.set(chunk, used);
      used += chunk.length;
    },
    finish() {
      flush();
      return new Blob(pieces, {type});
    },
  };
}
