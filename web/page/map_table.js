// The page's copy of a snapshot's map: the batches of lines that the worker
// reads from `guidedump --map` (map_lines.js), kept as they came, and what
// the Bytes view asks of them: the field a byte lies in, a field's PATH,
// offset, size and value, the kind of record it belongs to, and the fields
// under a PATH. A VALUE left out of its batch is made again from the
// field's bytes, which the page reads from the file (map_values.js).
import {bytesText} from './bytes.js';
import {CHECK_PATH, fillTemplate, pathTemplate, TEMPLATE_HOLES, UNCLAIMED_PATH} from './map_lines.js';
import {ruleValue, VALUE_RULE} from './map_values.js';

/** @typedef {import('./map_lines.js').MapBatch} MapBatch */
/**
 * @typedef {'header' | 'group' | 'channel' | 'show' | 'program' | 'text' | 'unclaimed' | 'check'} FieldKind
 *   The kind of record a field belongs to, for its colour.
 * @typedef {{line: number, offset: number, size: number, path: string, value: string, kind: FieldKind}} Field
 */

const QUOTE = 34;

/**
 * The kind of a template's fields (text fields apart, which their VALUE tells).
 * @param {string} template
 * @returns {FieldKind}
 */
export function templateKind(template) {
  if (template === CHECK_PATH) return 'check';
  if (template === UNCLAIMED_PATH) return 'unclaimed';
  if (/(^|\.)program(\.|$)/.test(template)) return 'program';
  if (template.startsWith('header')) return 'header';
  if (template.startsWith('group_data') || template.startsWith('categories')) return 'group';
  if (template.startsWith('shows[]') || template.startsWith('channels[].show.')) return 'show';
  if (template.startsWith('channels[]')) return 'channel';
  return 'unclaimed';
}

/**
 * The last place in sorted where sorted[place] <= value, or -1.
 * @param {ArrayLike<number>} sorted
 * @param {number} value
 * @param {number} count
 * @returns {number}
 */
function lastAtMost(sorted, value, count) {
  let low = 0;
  let high = count;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (sorted[middle] <= value) low = middle + 1;
    else high = middle;
  }
  return low - 1;
}

export function makeMapTable() {
  /** @type {MapBatch[]} */
  const batches = [];
  /** @type {number[]} The number of each batch's first line. */
  const firstLines = [];
  /** @type {number[]} The offset of each batch's first line. */
  const firstOffsets = [];
  /** @type {string[]} */
  const templates = [];
  /** @type {FieldKind[]} */
  const kinds = [];
  /** @type {Map<string, string>} The named values' names, by template and number. */
  const names = new Map();
  let lines = 0;
  let end = 0;
  let complete = false;

  /**
   * The OFFSET of the batch's line at.
   * @param {MapBatch} batch
   * @param {number} at
   * @returns {number}
   */
  function offsetOf(batch, at) {
    const step = batch.offsetStep;
    if (!step || !batch.jumps || !batch.jumpOffsets) return batch.offsets[at];
    let line = at - (at % step);
    let offset = batch.offsets[line / step];
    const {jumps, jumpOffsets, sizes} = batch;
    let jump = lastAtMost(jumps, line, jumps.length) + 1;
    for (++line; line <= at; ++line) {
      if (jump < jumps.length && jumps[jump] === line) offset = jumpOffsets[jump++];
      else offset += sizes[line - 1];
    }
    return offset;
  }

  /**
   * The first index plus one of the PATH of the batch's line at.
   * @param {MapBatch} batch
   * @param {number} at
   * @returns {number}
   */
  function firstAt(batch, at) {
    const runs = batch.firstRuns;
    return runs ? batch.first[lastAtMost(runs, at, runs.length)] : batch.first[at];
  }

  /**
   * The last line of the batch that starts at offset or before it.
   * @param {MapBatch} batch
   * @param {number} offset
   * @returns {number}
   */
  function lastLineAt(batch, offset) {
    const step = batch.offsetStep;
    if (!step || !batch.jumps || !batch.jumpOffsets) return lastAtMost(batch.offsets, offset, batch.count);
    const stepped = lastAtMost(batch.offsets, offset, batch.offsets.length);
    if (stepped < 0) return -1;
    let line = stepped * step;
    let start = batch.offsets[stepped];
    const {jumps, jumpOffsets, sizes} = batch;
    let jump = lastAtMost(jumps, line, jumps.length) + 1;
    const last = Math.min(batch.count, line + step) - 1;
    while (line < last) {
      const next = jump < jumps.length && jumps[jump] === line + 1 ? jumpOffsets[jump] : start + sizes[line];
      if (next > offset) break;
      if (jump < jumps.length && jumps[jump] === line + 1) ++jump;
      start = next;
      ++line;
    }
    return line;
  }

  /**
   * The batch that holds line and the line's place in it.
   * @param {number} line
   * @returns {[MapBatch, number]}
   */
  function place(line) {
    const number = lastAtMost(firstLines, line, firstLines.length);
    return [batches[number], line - firstLines[number]];
  }

  /**
   * @param {MapBatch} batch
   * @param {number} at
   * @returns {FieldKind}
   */
  function kindAt(batch, at) {
    const kind = kinds[batch.paths[at]];
    if (kind === 'check' || kind === 'unclaimed') return kind;
    const rule = batch.rules ? batch.rules[at] : VALUE_RULE.KEPT;
    if (rule !== VALUE_RULE.KEPT) return rule === VALUE_RULE.TEXT ? 'text' : kind;
    const [start, stop] = keptValue(batch, at);
    return batch.values[start] === QUOTE && stop > start ? 'text' : kind;
  }

  /**
   * Where the kept VALUE of the batch's line at lies in its values.
   * @param {MapBatch} batch
   * @param {number} at
   * @returns {[number, number]}
   */
  function keptValue(batch, at) {
    const number = batch.kept ? lastAtMost(batch.kept, at, batch.kept.length) : at;
    return [number <= 0 ? 0 : batch.valueEnds[number - 1], batch.valueEnds[number]];
  }

  /**
   * The VALUE of the batch's line at, made again of its field's bytes where
   * the batch left it out ('' without them).
   * @param {MapBatch} batch
   * @param {number} at
   * @param {Uint8Array} [bytes]
   * @returns {string}
   */
  function valueAt(batch, at, bytes) {
    const rule = batch.rules ? batch.rules[at] : VALUE_RULE.KEPT;
    if (rule === VALUE_RULE.KEPT) return bytesText(batch.values.subarray(...keptValue(batch, at)));
    if (!bytes) return '';
    const number = rule === VALUE_RULE.NAMED ? String(ruleValue(VALUE_RULE.NUMBER, bytes)) : '';
    return ruleValue(rule, bytes, names.get(`${batch.paths[at]}:${number}`)) ?? '';
  }

  const table = {
    /** The lines read so far. */
    get lines() {
      return lines;
    },
    /** Where the bytes mapped so far end. */
    get end() {
      return end;
    },
    /** Whether the whole map has come. */
    get complete() {
      return complete;
    },
    /** @param {boolean} value */
    set complete(value) {
      complete = value;
    },

    /**
     * Takes the worker's next batch.
     * @param {MapBatch} batch
     */
    add(batch) {
      if (batch.count === 0) return;
      for (const [template, number, text] of batch.names ?? []) names.set(`${template}:${number}`, text);
      for (const template of batch.templates) {
        templates.push(template);
        kinds.push(templateKind(template));
      }
      batches.push(batch);
      firstLines.push(lines);
      firstOffsets.push(offsetOf(batch, 0));
      lines += batch.count;
      const last = batch.count - 1;
      end = Math.max(end, offsetOf(batch, last) + batch.sizes[last]);
    },

    /**
     * The line of the field that holds the byte at offset, or -1 where the
     * map has not come so far.
     * @param {number} offset
     * @returns {number}
     */
    lineAt(offset) {
      if (offset >= end || batches.length === 0) return -1;
      const number = lastAtMost(firstOffsets, offset, firstOffsets.length);
      if (number < 0) return -1;
      const batch = batches[number];
      let at = lastLineAt(batch, offset);
      // A field under a check's line: the check has no bytes.
      while (at > 0 && batch.sizes[at] === 0) --at;
      return firstLines[number] + at;
    },

    /**
     * The kind of the line's field.
     * @param {number} line
     * @returns {FieldKind}
     */
    kind(line) {
      return kindAt(...place(line));
    },

    /**
     * Where the line's field starts and ends.
     * @param {number} line
     * @returns {[number, number]}
     */
    span(line) {
      const [batch, at] = place(line);
      const start = offsetOf(batch, at);
      return [start, start + batch.sizes[at]];
    },

    /**
     * Whether the line's VALUE is made of its field's bytes, which field
     * then takes.
     * @param {number} line
     * @returns {boolean}
     */
    needsBytes(line) {
      const [batch, at] = place(line);
      return batch.rules !== undefined && batch.rules[at] !== VALUE_RULE.KEPT;
    },

    /**
     * The line's field in full; its VALUE, where needsBytes, made of the
     * field's bytes.
     * @param {number} line
     * @param {Uint8Array} [bytes]
     * @returns {Field}
     */
    field(line, bytes) {
      const [batch, at] = place(line);
      return {
        line,
        offset: offsetOf(batch, at),
        size: batch.sizes[at],
        path: fillTemplate(templates[batch.paths[at]], firstAt(batch, at) - 1, batch.second[at] - 1),
        value: valueAt(batch, at, bytes),
        kind: kindAt(batch, at),
      };
    },

    /**
     * The first and last lines of the fields at path or under it (its
     * record's fields, its array's items), or, where there are none, of the
     * nearest PATH above it that has some, short of a whole top-level array
     * or record; null where none has.
     * @param {string} path
     * @returns {{first: number, last: number} | null}
     */
    find(path) {
      // Up to the top level's item or record, never to the whole of it.
      const last = /(\.[^.[]*|\[\d+\])$/;
      for (let wanted = path; ; wanted = wanted.replace(last, '')) {
        const found = fieldsUnder(wanted);
        if (found) return found;
        if (!last.test(wanted) || !/[.[]/.test(wanted.replace(last, ''))) return null;
      }
    },

    /**
     * The check lines, each with its message.
     * @returns {Field[]}
     */
    checks() {
      const check = templates.indexOf(CHECK_PATH);
      /** @type {Field[]} */
      const found = [];
      if (check < 0) return found;
      batches.forEach((batch, number) => {
        for (let at = 0; at < batch.count; ++at) {
          if (batch.paths[at] === check) found.push(table.field(firstLines[number] + at));
        }
      });
      return found;
    },
  };

  /**
   * @param {string} path
   * @returns {{first: number, last: number} | null}
   */
  function fieldsUnder(path) {
    const wanted = pathTemplate(path);
    const holes = (wanted.first >= 0 ? 1 : 0) + (wanted.second >= 0 ? 1 : 0);
    const under = new Uint8Array(templates.length);
    let any = false;
    templates.forEach((template, number) => {
      const rest = template.charCodeAt(wanted.template.length);
      const below = template.startsWith(wanted.template) && (Number.isNaN(rest) || rest === 46 || rest === 91);
      under[number] = below ? 1 : 0;
      any ||= below;
    });
    if (!any) return null;
    let first = -1;
    let last = -1;
    batches.forEach((batch, number) => {
      const {paths, first: ones, second: twos, firstRuns: runs} = batch;
      let run = 0;
      for (let at = 0; at < batch.count; ++at) {
        if (runs) while (run + 1 < runs.length && runs[run + 1] <= at) ++run;
        if (under[paths[at]] === 0) continue;
        if (holes >= 1 && ones[runs ? run : at] !== wanted.first + 1) continue;
        if (holes >= TEMPLATE_HOLES && twos[at] !== wanted.second + 1) continue;
        if (first < 0) first = firstLines[number] + at;
        last = firstLines[number] + at;
      }
    });
    return first < 0 ? null : {first, last};
  }

  return table;
}
