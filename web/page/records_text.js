// The text of `commercial --records` and `--records=summary`, as the module
// writes it, taken apart for the Records view: the JavaScript only splits
// the lines and columns the core wrote.

/**
 * @typedef {{number: string, time: string, flags: string, bytes: string}} RecordLine
 *   A record's line: its number, time as --list writes it, flag byte as two hex
 *   digits and its other bytes in hex; for the header's line, number '# header',
 *   time and flags '' and bytes its 32 bytes.
 * @typedef {{head: string[], rows: string[][]}} TextTable A tab-separated table.
 * @typedef {{columns: TextTable, steps: TextTable}} RecordsSummary
 */

/**
 * The lines of `commercial --records`.
 * @param {string} text
 * @returns {RecordLine[]}
 */
export function recordLines(text) {
  return text
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => {
      const fields = line.split('\t');
      if (fields.length === 2) return {number: fields[0], time: '', flags: '', bytes: fields[1]};
      return {number: fields[0], time: fields[1], flags: fields[2], bytes: fields[3]};
    });
}

/**
 * The flag byte's eight bits, the highest first, from its two hex digits.
 * @param {string} hex
 * @returns {string}
 */
export function flagBits(hex) {
  return hex === '' ? '' : Number.parseInt(hex, 16).toString(2).padStart(8, '0');
}

/**
 * The summary's two tables: the columns' and the steps'.
 * @param {string} text
 * @returns {RecordsSummary}
 */
export function recordsSummary(text) {
  const [columns, steps] = text.split('\n\n').map((part) => {
    const [head, ...rows] = part.split('\n').filter((line) => line !== '');
    return {head: head.split('\t'), rows: rows.map((row) => row.split('\t'))};
  });
  return {columns, steps};
}
