// Cuts guidedump's one-line JSON object, fed in chunks as it streams out of
// the module, into the elements of its "shows" array and the rest.
import {
  BACKSLASH,
  bytesText,
  CLOSE_BRACE,
  CLOSE_BRACKET,
  concatBytes,
  OPEN_BRACE,
  OPEN_BRACKET,
  QUOTE,
} from './bytes.js';

const SHOWS_KEY = new TextEncoder().encode('"shows":');

/**
 * A splitter that gives each element of the object's "shows" array to
 * onShow as bytes, and whose finish() gives back the rest parsed, with
 * "shows" an empty array (null for no object at all).
 * @param {(show: Uint8Array) => void} onShow
 * @returns {{add: (chunk: Uint8Array) => void, finish: () => any}}
 */
export function makeJsonSplitter(onShow) {
  let depth = 0;
  let inString = false;
  let escaped = false;
  let inShows = false;
  /** @type {Uint8Array[]} */
  const head = [];
  let headTail = new Uint8Array(0); // the head's last bytes, to spot "shows":
  /** @type {Uint8Array[] | null} */
  let showParts = null; // the pieces of the show being read, or null

  /**
   * @param {Uint8Array} chunk
   * @param {number} at
   */
  function endsWithShowsKey(chunk, at) {
    const need = SHOWS_KEY.length;
    const joined = new Uint8Array(need);
    let filled = 0;
    for (let i = at - 1; i >= 0 && filled < need; --i) joined[need - 1 - filled++] = chunk[i];
    for (let i = headTail.length - 1; i >= 0 && filled < need; --i) joined[need - 1 - filled++] = headTail[i];
    if (filled < need) return false;
    for (let i = 0; i < need; ++i) if (joined[i] !== SHOWS_KEY[i]) return false;
    return true;
  }

  /** @param {Uint8Array} piece */
  function keepHead(piece) {
    if (piece.length === 0) return;
    head.push(piece.slice());
    const tail = new Uint8Array(Math.min(SHOWS_KEY.length, headTail.length + piece.length));
    const combined = headTail.length + piece.length;
    for (let i = 0; i < tail.length; ++i) {
      const from = combined - tail.length + i;
      tail[i] = from < headTail.length ? headTail[from] : piece[from - headTail.length];
    }
    headTail = tail;
  }

  return {
    add(chunk) {
      let headFrom = inShows ? -1 : 0;
      let showFrom = showParts ? 0 : -1;
      for (let i = 0; i < chunk.length; ++i) {
        const c = chunk[i];
        if (inString) {
          if (escaped) escaped = false;
          else if (c === BACKSLASH) escaped = true;
          else if (c === QUOTE) inString = false;
          continue;
        }
        if (c === QUOTE) {
          inString = true;
        } else if (c === OPEN_BRACE || c === OPEN_BRACKET) {
          if (inShows && depth === 2) {
            showParts = [];
            showFrom = i;
          }
          ++depth;
          if (depth === 2 && c === OPEN_BRACKET && endsWithShowsKey(chunk, i)) {
            keepHead(chunk.subarray(headFrom, i + 1));
            headFrom = -1;
            inShows = true;
          }
        } else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
          --depth;
          if (inShows && depth === 2 && showParts) {
            showParts.push(chunk.subarray(showFrom, i + 1));
            onShow(showParts.length === 1 ? showParts[0] : concatBytes(showParts));
            showParts = null;
            showFrom = -1;
          } else if (inShows && depth === 1) {
            inShows = false;
            headFrom = i;
          }
        }
      }
      if (showParts && showFrom >= 0) showParts.push(chunk.slice(showFrom));
      if (headFrom >= 0) keepHead(chunk.subarray(headFrom));
    },
    finish() {
      const text = bytesText(concatBytes(head)).trim();
      return text.length === 0 ? null : JSON.parse(text);
    },
  };
}
