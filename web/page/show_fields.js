// Reads the fields of the shows' table from one show's JSON text as --json
// writes it, in its bytes, without parsing it into objects: the values at a
// few paths are found by one walk over the bytes, and the others skipped.

import {BACKSLASH, CLOSE_BRACE, CLOSE_BRACKET, COLON, COMMA, OPEN_BRACE, OPEN_BRACKET, QUOTE} from './bytes.js';

const LETTER_N = 0x6e;

// What a wanted value is: a text, a number, a list of texts, or an object
// whose being there (not null) counts.
const TEXT = 1;
const NUMBER = 2;
const TEXTS = 3;

/**
 * A wanted key's value: what it is (0 for an object, whose children are the
 * keys looked for inside it) and the slot of ShowFields it goes in ('' for
 * none).
 * @typedef {{kind: number, slot: string, children?: Map<string, Wanted>}} Wanted
 */

/**
 * @param {Record<string, [number, string, any?]>} keys
 * @returns {Map<string, Wanted>}
 */
function wanted(keys) {
  /** @type {Map<string, Wanted>} */
  const map = new Map();
  for (const [key, [kind, slot, children]] of Object.entries(keys)) {
    map.set(key, {kind, slot, children: children ? wanted(children) : undefined});
  }
  return map;
}

// The paths read: program.fixed_program_record's title, episode, minutes,
// event_time.epoch, flags.names and movie.mpaa_rating.names, and
// channel.headend_channel.name.
const ROOT = wanted({
  channel: [0, '', {headend_channel: [0, 'channel', {name: [TEXT, 'channelName']}]}],
  program: [
    0,
    '',
    {
      fixed_program_record: [
        0,
        'program',
        {
          title: [TEXT, 'title'],
          episode: [TEXT, 'episode'],
          minutes: [NUMBER, 'minutes'],
          event_time: [0, '', {epoch: [NUMBER, 'epoch']}],
          flags: [0, 'flags', {names: [TEXTS, 'flagNames']}],
          movie: [0, 'movie', {mpaa_rating: [0, '', {names: [TEXTS, 'mpaaNames']}]}],
        },
      ],
    },
  ],
});

/**
 * A text in the show's bytes: from and to the bytes between its quotes,
 * escaped whether any backslash is among them; from is -1 for a null.
 * @typedef {{from: number, to: number, escaped: boolean}} TextSpan
 */

/**
 * What readShowFields found, kept in one object that each show overwrites.
 * @typedef {object} ShowFields
 * @property {boolean} program Whether program.fixed_program_record is an object.
 * @property {boolean} channel Whether channel.headend_channel is an object.
 * @property {boolean} flags Whether the program's flags are an object.
 * @property {boolean} movie Whether the program's movie is an object.
 * @property {number} epoch The event time's epoch, NaN for none or null.
 * @property {number} minutes NaN for none or null.
 * @property {TextSpan} title
 * @property {TextSpan} episode
 * @property {TextSpan} channelName
 * @property {TextSpan[]} flagNames
 * @property {TextSpan[]} mpaaNames
 * @property {number} flagCount How many of flagNames this show has.
 * @property {number} mpaaCount How many of mpaaNames this show has.
 */

/** @returns {TextSpan} */
function noText() {
  return {from: 0, to: 0, escaped: false};
}

/** @returns {ShowFields} */
export function makeShowFields() {
  return {
    program: false,
    channel: false,
    flags: false,
    movie: false,
    epoch: Number.NaN,
    minutes: Number.NaN,
    title: noText(),
    episode: noText(),
    channelName: noText(),
    flagNames: [],
    mpaaNames: [],
    flagCount: 0,
    mpaaCount: 0,
  };
}

/**
 * Whether the bytes from to to spell key (ASCII).
 * @param {Uint8Array} bytes
 * @param {number} from
 * @param {number} to
 * @param {string} key
 */
function spells(bytes, from, to, key) {
  if (to - from !== key.length) return false;
  for (let i = 0; i < key.length; ++i) if (bytes[from + i] !== key.charCodeAt(i)) return false;
  return true;
}

/**
 * Fills fields with one show's values, the show's JSON text in bytes.
 * @param {Uint8Array} bytes
 * @param {ShowFields} fields
 */
export function readShowFields(bytes, fields) {
  fields.program = fields.channel = fields.flags = fields.movie = false;
  fields.epoch = fields.minutes = Number.NaN;
  fields.title.from = fields.title.to = 0;
  fields.episode.from = fields.episode.to = 0;
  fields.channelName.from = fields.channelName.to = 0;
  fields.title.escaped = fields.episode.escaped = fields.channelName.escaped = false;
  fields.flagCount = fields.mpaaCount = 0;
  let at = 0;
  const end = bytes.length;

  function skipSpace() {
    while (at < end && bytes[at] <= 0x20) ++at;
  }

  // Past a string whose opening quote is at at; gives whether it had escapes.
  function passString() {
    let escaped = false;
    ++at;
    while (at < end) {
      const c = bytes[at++];
      if (c === QUOTE) return escaped;
      if (c === BACKSLASH) {
        escaped = true;
        ++at;
      }
    }
    return escaped;
  }

  // Past any value, its nested objects and arrays included.
  function skipValue() {
    skipSpace();
    const first = bytes[at];
    if (first === QUOTE) {
      passString();
      return;
    }
    if (first === OPEN_BRACE || first === OPEN_BRACKET) {
      let depth = 0;
      while (at < end) {
        const c = bytes[at];
        if (c === QUOTE) {
          passString();
          continue;
        }
        ++at;
        if (c === OPEN_BRACE || c === OPEN_BRACKET) ++depth;
        else if ((c === CLOSE_BRACE || c === CLOSE_BRACKET) && --depth === 0) return;
      }
      return;
    }
    while (at < end) {
      const c = bytes[at];
      if (c === COMMA || c === CLOSE_BRACE || c === CLOSE_BRACKET || c <= 0x20) return;
      ++at;
    }
  }

  /** @param {TextSpan} span */
  function readText(span) {
    skipSpace();
    if (bytes[at] !== QUOTE) {
      span.from = -1;
      span.to = -1;
      span.escaped = false;
      skipValue();
      return;
    }
    span.from = at + 1;
    span.escaped = passString();
    span.to = at - 1;
  }

  function readNumber() {
    skipSpace();
    const from = at;
    skipValue();
    const to = at;
    if (to === from || bytes[from] === LETTER_N) return Number.NaN;
    let value = 0;
    let i = from;
    const negative = bytes[i] === 0x2d;
    if (negative) ++i;
    for (; i < to; ++i) {
      const digit = bytes[i] - 0x30;
      if (digit < 0 || digit > 9) return Number(String.fromCharCode(...bytes.subarray(from, to)));
      value = value * 10 + digit;
    }
    return negative ? -value : value;
  }

  /**
   * @param {TextSpan[]} spans
   * @returns {number} How many texts the list held.
   */
  function readTexts(spans) {
    skipSpace();
    if (bytes[at] !== OPEN_BRACKET) {
      skipValue();
      return 0;
    }
    ++at;
    let count = 0;
    for (;;) {
      skipSpace();
      if (at >= end || bytes[at] === CLOSE_BRACKET) break;
      if (count === spans.length) spans.push(noText());
      readText(spans[count++]);
      skipSpace();
      if (bytes[at] === COMMA) ++at;
      else break;
    }
    if (bytes[at] === CLOSE_BRACKET) ++at;
    return count;
  }

  /**
   * Reads an object whose wanted keys are children; gives whether it was one.
   * @param {Map<string, Wanted>} children
   */
  function readObject(children) {
    skipSpace();
    if (bytes[at] !== OPEN_BRACE) {
      skipValue();
      return false;
    }
    ++at;
    for (;;) {
      skipSpace();
      if (at >= end || bytes[at] !== QUOTE) break;
      const keyFrom = at + 1;
      passString();
      const keyTo = at - 1;
      skipSpace();
      if (bytes[at] === COLON) ++at;
      /** @type {Wanted | undefined} */
      let found;
      for (const [key, want] of children) {
        if (spells(bytes, keyFrom, keyTo, key)) {
          found = want;
          break;
        }
      }
      if (!found) skipValue();
      else readWanted(found);
      skipSpace();
      if (bytes[at] === COMMA) ++at;
      else break;
    }
    if (bytes[at] === CLOSE_BRACE) ++at;
    return true;
  }

  /** @param {Wanted} want */
  function readWanted(want) {
    const slots = /** @type {any} */ (fields);
    if (want.kind === TEXT) readText(slots[want.slot]);
    else if (want.kind === NUMBER) slots[want.slot] = readNumber();
    else if (want.kind === TEXTS) {
      const count = readTexts(slots[want.slot]);
      if (want.slot === 'flagNames') fields.flagCount = count;
      else fields.mpaaCount = count;
    } else {
      const isObject = readObject(/** @type {Map<string, Wanted>} */ (want.children));
      if (want.slot) slots[want.slot] = isObject;
    }
  }

  readObject(ROOT);
}
