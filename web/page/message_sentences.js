// The programs' messages in plain words. Each core lists the forms of the
// messages it can give (the module's messageForms(): a name, and the line
// with a printf conversion for each part that varies); a sentence here for
// each form says what the message means to a recorder owner, and the
// program's own line stays under a "details" toggle. commercial's forms are
// the text after the "*** ERROR: ", "*** NOTE: " or "*** WARNING: " that
// its lines begin with.
import {element} from './dom.js';

/**
 * @typedef {{program: string, name: string, pattern: string}} MessageForm
 *   A form of a core's messages, as the module's messageForms() gives it.
 * @typedef {(parts: string[], count: number) => string} Sentence
 *   The sentence of a message from the parts that vary in it, in order; count
 *   how many messages of the form follow each other (those of a form that
 *   groups them are said once).
 * @typedef {{program: string, name: string | null, sentence: string}} Said
 *   A message line's form (name null for a line of no form) and sentence.
 */

/**
 * A place in the file, counted from 0 by the program, as a person counts it.
 * @param {string} part
 * @returns {number}
 */
function fromOne(part) {
  return Number(part) + 1;
}

/** @type {Record<string, Record<string, Sentence>>} */
const SENTENCES = {
  guidedump: {
    soft_check: (_, count) =>
      count === 1
        ? 'One value in the snapshot is not what the recorder usually writes there. ' +
          'The page shows it as it stands; the rest of the snapshot is read as usual.'
        : `${count} values in the snapshot are not what the recorder usually writes there. ` +
          'The page shows them as they stand; the rest of the snapshot is read as usual.',
    channel_cut: ([n]) =>
      `The snapshot ends too early: recording rule ${fromOne(n)} is cut short, so it and the ` +
      'rules and shows after it are missing. The page shows what comes before.',
    show_cut: ([n]) =>
      `The snapshot ends too early: show ${fromOne(n)} is cut short, so it and the shows after it ` +
      'are missing. The page shows the shows before it.',
    header_unread: () => 'The file is too short to be a guide snapshot: it ends inside the header.',
    group_data_unread: () =>
      "The snapshot ends inside its list of categories, so its recording rules and shows can't be read.",
    shows_too_many: ([n]) =>
      `The recording rules say they hold ${n} shows in all, more than a snapshot can: the shows are not read.`,
    channel_shows_too_many: ([n, shows]) =>
      `Recording rule ${fromOne(n)} says it holds ${shows} shows, more than a snapshot can: they are not read.`,
    channels_too_many: ([n]) =>
      `The snapshot says it holds ${n} recording rules, more than a snapshot can: they are not read.`,
    skipping_channel: ([n]) => `Recording rule ${fromOne(n)} holds no shows.`,
    input_name: ([name]) => `What the checks found in ${name}:`,
    open_failed: ([name]) => `${name} could not be opened.`,
    file_out_of_memory: ([name]) => `There was not enough memory to read ${name}.`,
    file_unread: ([name, reason]) => `${name} could not be read (${reason}).`,
    input_unread: ([reason]) => `The snapshot could not be read (${reason}).`,
    input_cut: ([section]) => `The snapshot ends too early, inside the ${section}.`,
    out_of_memory: ([section]) => `There was not enough memory to read the ${section}.`,
    output_unwritten: ([reason]) => `The listing could not be written (${reason}).`,
    usage: ([what]) => `The program was not started the way it takes (${what}).`,
  },
  commercial: {
    foreign_file: ([name, kind]) =>
      `${name} is ${kind}, not a recording's index file, so its breaks are neither shown nor changed.`,
    read_failed: ([reason]) => `The index file could not be read (${reason}).`,
    write_failed: ([reason]) => `The marked index could not be written (${reason}).`,
    skipped_line: ([name]) =>
      `One line of ${name} marks no commercial break (a mute, a scene marker or a line of two ` +
      'numbers), so it was left out.',
    skipped_lines: ([name, n]) =>
      `${n} lines of ${name} mark no commercial break (mutes, scene markers or lines of two ` +
      'numbers), so they were left out.',
    closing_entry: ([name, line]) =>
      `The last entry of ${name} (line ${line}) only closes the list at the recording's last frame; ` +
      'it is no break, so it was left out.',
    backwards: ([, record]) =>
      `The times of the recording go back at record ${record} (it was joined from pieces, perhaps), ` +
      'so its breaks are listed piece by piece.',
    left_out_break: () => "One break ends before the recording's first moment, so it is left out.",
    left_out_breaks: ([, n]) => `${n} breaks end before the recording's first moment, so they are left out.`,
    fragment_byte: ([, fate]) =>
      `The index ends with 1 byte that is not a whole record; it is ${fate}. The records before it are read as usual.`,
    fragment_bytes: ([n, fate]) =>
      `The index ends with ${n} bytes that are not a whole record; they are ${fate}. ` +
      'The records before them are read as usual.',
    frame_rate: () => 'The frame rate must be a number above 0, such as 25, 29.97 or 30000/1001.',
    unknown_list_format: ([format]) => `Break lists of the format "${format}" cannot be read.`,
    unknown_list_writer: ([format]) => `Break lists of the form "${format}" cannot be written.`,
    list_needs_rate: () =>
      "A list of this form counts the recording's frames: give its frame rate (frames per second) first.",
    list_line_error: ([name, line]) =>
      `Line ${line} of ${name} is not what a break list holds, so nothing of the list was imported.`,
    list_error: ([name]) => `${name} cannot be read as a break list, so nothing of it was imported.`,
  },
};

/** The forms whose messages that follow each other are said once. */
const GROUPED = new Set(['guidedump soft_check']);

/** The beginnings of commercial's lines, before the text of its forms. */
const COMMERCIAL_HEADS = /^\*\*\* (?:ERROR|NOTE|WARNING): /;

/**
 * A regular expression of a form's pattern: each printf conversion a part.
 * @param {string} pattern
 * @returns {RegExp}
 */
function patternExpression(pattern) {
  let source = '';
  let at = 0;
  for (const match of pattern.matchAll(/%(?:%|[-+ #0-9.]*(?:hh|h|ll|l|z|j|t)?[diouxXsc])/g)) {
    source += pattern.slice(at, match.index).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    source += match[0] === '%%' ? '%' : '(.*)';
    at = /** @type {number} */ (match.index) + match[0].length;
  }
  source += pattern.slice(at).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`^${source}$`, 's');
}

/**
 * The forms that have no sentence here: none, when every form the module
 * lists has one.
 * @param {readonly MessageForm[]} forms
 * @returns {string[]}
 */
export function formsWithoutSentence(forms) {
  return forms
    .filter((form) => typeof SENTENCES[form.program]?.[form.name] !== 'function')
    .map((form) => `${form.program} ${form.name}`);
}

/**
 * The sayer of the module's messages over its forms.
 * @param {readonly MessageForm[]} forms
 */
export function makeSentences(forms) {
  // Tried with the most fixed text first, so that a form with a part that
  // could hold anything never takes the line of a plainer one.
  const tried = forms
    .map((form) => ({form, expression: patternExpression(form.pattern)}))
    .sort((a, b) => fixedLength(b.form.pattern) - fixedLength(a.form.pattern));

  /**
   * @param {string} program 'guidedump' or 'commercial'.
   * @param {string} line A line of the program's messages, with or without its line feed.
   * @returns {Said & {parts: string[]}}
   */
  function say(program, line) {
    let text = line.replace(/\n$/, '');
    if (program === 'commercial') text = text.replace(COMMERCIAL_HEADS, '');
    for (const {form, expression} of tried) {
      if (form.program !== program) continue;
      const match = expression.exec(text);
      const sentence = SENTENCES[program]?.[form.name];
      if (match && sentence)
        return {program, name: form.name, parts: match.slice(1), sentence: sentence(match.slice(1), 1)};
    }
    return {program, name: null, parts: [], sentence: 'The program said this, in its own words:'};
  }

  /**
   * The messages as sentences, each with its lines under a "details"
   * toggle; lines of a form that groups them said once for all.
   * @param {string} program
   * @param {string[]} lines
   * @param {string} [lineAttribute] An attribute that each line's own element has, if any.
   * @returns {HTMLElement[]}
   */
  function elements(program, lines, lineAttribute) {
    /** @type {{said: Said & {parts: string[]}, lines: string[]}[]} */
    const groups = [];
    for (const line of lines) {
      const said = say(program, line);
      const last = groups[groups.length - 1];
      if (last && said.name !== null && last.said.name === said.name && GROUPED.has(`${program} ${said.name}`)) {
        last.lines.push(line);
      } else {
        groups.push({said, lines: [line]});
      }
    }
    return groups.map(({said, lines: shown}) => {
      const sentence = said.name === null ? said.sentence : SENTENCES[program][said.name](said.parts, shown.length);
      const between = program === 'commercial' ? '' : '\n';
      const pre = lineAttribute
        ? element(
            'pre',
            {},
            shown.flatMap((line, at) => [at > 0 ? between : '', element('span', {[lineAttribute]: '', text: line})]),
          )
        : element('pre', {text: shown.join(between)});
      return element('div', {class: 'message', 'data-form': said.name || ''}, [
        element('p', {text: sentence}),
        element('details', {}, [element('summary', {text: 'details'}), pre]),
      ]);
    });
  }

  return {say, elements};
}

/**
 * The length of a pattern's fixed text.
 * @param {string} pattern
 * @returns {number}
 */
function fixedLength(pattern) {
  return pattern.replace(/%[-+ #0-9.]*(?:hh|h|ll|l|z|j|t)?[diouxXsc]/g, '').length;
}
