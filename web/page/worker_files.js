// The worker's module instance and the files the page has handed over, by
// name, as the page's File (a Blob), so that each view sends it once and the
// worker reads it. A file opened as a snapshot is read from its File in
// pieces at each run, so that no copy of it is ever whole.

/** @type {any} The module's instance, once it has started. */
let moduleInstance = null;
/** @type {Map<string, Blob>} */
const files = new Map();
/** @type {Map<string, any>} The module's SnapshotFile of each file opened as a snapshot. */
const snapshots = new Map();
/**
 * A port whose other end is closed. A buffer transferred into it is detached
 * and its memory freed at once, where a buffer merely dropped waits for a
 * full collection: in Chromium every piece of a run stayed until then, as
 * much memory again as the file.
 */
const dropped = (() => {
  const channel = new MessageChannel();
  channel.port2.close();
  return channel.port1;
})();
/**
 * The least a read of a snapshot's File takes at once: each read is a round
 * trip to the browser, and the parse asks for pieces of a few hundred KiB.
 */
const READ_BLOCK_BYTES = 4 << 20;
/** @type {((name: string) => void)[]} What else the operations hold of a file, let go when it is dropped. */
const releases = [];

/**
 * The module's instance, which the worker has started.
 * @returns {any}
 */
export function orvaneModule() {
  if (!moduleInstance) throw new Error('the module has not started');
  return moduleInstance;
}

/**
 * Keeps the module's instance for the operations.
 * @param {any} instance
 */
export function setOrvaneModule(instance) {
  moduleInstance = instance;
}

/**
 * Keeps the page's file under its name, in place of any before.
 * @param {string} name
 * @param {Blob} file
 */
export function putFile(name, file) {
  dropFile(name);
  files.set(name, file);
}

/**
 * Has release(name) called whenever the file name is dropped, so that what
 * an operation made of the file (an index in the module's heap) goes with it.
 * @param {(name: string) => void} release
 */
export function onDropFile(release) {
  releases.push(release);
}

/**
 * Forgets the file name and lets go of its snapshot and all else made of it.
 * @param {string} name
 */
export function dropFile(name) {
  files.delete(name);
  snapshots.get(name)?.close();
  snapshots.delete(name);
  for (const release of releases) release(name);
}

/**
 * @param {string} name
 * @returns {Blob}
 */
function handedOver(name) {
  const file = files.get(name);
  if (!file) throw new Error(`the page has not handed over ${name}`);
  return file;
}

/**
 * The bytes of the file name, or its first size bytes.
 * @param {string} name
 * @param {number} [size]
 * @returns {Uint8Array}
 */
export function fileBytes(name, size) {
  const file = handedOver(name);
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(size === undefined ? file : file.slice(0, size)));
}

/**
 * The file name's size and a reader of its pieces, so that no copy of the
 * whole file is made beside the one its reader fills: each piece is valid
 * until the next is read.
 * @param {string} name
 * @returns {{size: number, read: (offset: number, size: number) => Uint8Array}}
 */
export function filePieces(name) {
  const file = handedOver(name);
  const reader = new FileReaderSync();
  /** @type {ArrayBuffer | null} */
  let last = null;
  return {
    size: file.size,
    read(offset, size) {
      // The reader has copied the last piece: its buffer is freed now, so
      // that the pieces never pile up.
      if (last) dropped.postMessage(null, [last]);
      last = reader.readAsArrayBuffer(file.slice(offset, offset + size));
      return new Uint8Array(last);
    },
  };
}

/**
 * The file name as the page handed it over.
 * @param {string} name
 * @returns {Blob}
 */
export function fileBlob(name) {
  return handedOver(name);
}

/**
 * The file name as the module's SnapshotFile, which each run reads from the
 * File in pieces: the browser, not the worker, holds the file's bytes.
 * @param {string} name
 * @returns {any}
 */
export function snapshotFile(name) {
  if (!snapshots.has(name)) {
    const file = handedOver(name);
    const reader = new FileReaderSync();
    /** @type {ArrayBuffer | null} The block read last, which holds the file from blockStart. */
    let block = null;
    let blockStart = 0;
    const snapshot = orvaneModule().openSnapshotBy(
      name,
      file.size,
      (/** @type {number} */ offset, /** @type {number} */ size) => {
        if (!block || offset < blockStart || offset + size > blockStart + block.byteLength) {
          // The module has copied what it read of the last block: its buffer
          // is freed now, so that the blocks never pile up.
          if (block) dropped.postMessage(null, [block]);
          blockStart = offset;
          block = reader.readAsArrayBuffer(file.slice(offset, offset + Math.max(size, READ_BLOCK_BYTES)));
        }
        const from = offset - blockStart;
        return new Uint8Array(block, from, Math.max(0, Math.min(size, block.byteLength - from)));
      },
    );
    snapshots.set(name, snapshot);
  }
  return snapshots.get(name);
}
