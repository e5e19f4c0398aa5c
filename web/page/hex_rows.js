// The hex view's rows as text and its scrolling: 16 bytes a row, the row's
// offset, the bytes in hex and as characters, and which rows a scroll
// position shows, for files whose rows would be taller than a browser lets
// an element be.

/** The bytes in a row. */
export const ROW_BYTES = 16;

/** Each byte's two hex digits. */
export const HEX = Object.freeze(Array.from({length: 256}, (_, byte) => byte.toString(16).padStart(2, '0')));

/** Each byte as a character: printable ASCII as itself, the rest as a dot. */
export const CHARACTERS = Object.freeze(
  Array.from({length: 256}, (_, byte) => (byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) : '.')),
);

/**
 * An offset as the map writes it: `0x` and at least eight hex digits.
 * @param {number} offset
 * @returns {string}
 */
export function offsetText(offset) {
  return `0x${offset.toString(16).padStart(8, '0')}`;
}

/**
 * The offset a user typed: `0x` and hex digits, or decimal digits; null for
 * anything else.
 * @param {string} text
 * @returns {number | null}
 */
export function parseOffset(text) {
  const trimmed = text.trim();
  let value = Number.NaN;
  if (/^0[xX][0-9a-fA-F]+$/.test(trimmed)) value = Number.parseInt(trimmed.slice(2), 16);
  else if (/^\d+$/.test(trimmed)) value = Number(trimmed);
  return Number.isSafeInteger(value) ? value : null;
}

/**
 * The scrolling of rows of rowHeight pixels in a box whose content may be
 * at most tallest pixels high: beyond that one pixel of scrolling moves
 * more than a pixel of rows.
 * @param {number} rows
 * @param {number} rowHeight
 * @param {number} tallest
 */
export function makeRowScroll(rows, rowHeight, tallest) {
  const natural = rows * rowHeight;
  const height = Math.min(natural, tallest);
  return {
    /** The content's height in pixels. */
    height,
    /**
     * The first row shown at scrollTop in a box of view pixels, and how
     * far above the box's top it starts.
     * @param {number} scrollTop
     * @param {number} view
     * @returns {{row: number, shift: number}}
     */
    at(scrollTop, view) {
      if (natural <= tallest) {
        const row = Math.min(Math.max(0, rows - 1), Math.floor(scrollTop / rowHeight));
        return {row: Math.max(0, row), shift: scrollTop - row * rowHeight};
      }
      const range = Math.max(1, height - view);
      const shown = Math.max(0, rows - Math.floor(view / rowHeight));
      const row = Math.min(shown, Math.round((Math.min(scrollTop, range) / range) * shown));
      return {row, shift: 0};
    },
    /**
     * The scrollTop that shows row at the top of a box of view pixels.
     * @param {number} row
     * @param {number} view
     * @returns {number}
     */
    top(row, view) {
      if (natural <= tallest) return row * rowHeight;
      const range = Math.max(1, height - view);
      const shown = Math.max(1, rows - Math.floor(view / rowHeight));
      return Math.round((Math.min(row, shown) / shown) * range);
    },
  };
}
