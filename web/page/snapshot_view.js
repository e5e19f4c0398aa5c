// The snapshot view: the header's summary with the run's messages, the
// recording rules, every show in a table (shows_section.js), a show's whole
// record, and the program's outputs as downloads. All of it comes from the
// module's --json output (worker_snapshot.js).
import {GUIDEDUMP_STATUS_OK, MESSAGE_FORMS} from 'orvane-constants';
import {bytesSection, leadToBytes} from './bytes_view.js';
import {element, foldingSection, scrollBox} from './dom.js';
import {makeSentences} from './message_sentences.js';
import {OP} from './protocol.js';
import {makeShowTable} from './show_table.js';
import {showsSection} from './shows_section.js';

/** @typedef {import('./worker_client.js').PageWorker} PageWorker */

/** More recording rules than this fold away after the shows. */
const MANY_RULES = 10;

const SENTENCES = makeSentences(MESSAGE_FORMS);

/**
 * @param {[string, string | number, string?][]} pairs Each term, its value and the value's tooltip, if any.
 * @returns {HTMLElement}
 */
function summaryList(pairs) {
  const list = element('dl', {class: 'summary'});
  for (const [term, value, title] of pairs) {
    list.append(
      element('dt', {text: term}),
      element('dd', title ? {text: String(value), title} : {text: String(value)}),
    );
  }
  return list;
}

/**
 * @param {number} n
 * @param {string} one
 * @param {string} many
 * @returns {string}
 */
function counted(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

/**
 * What the checks found, in a few words.
 * @param {boolean} damaged
 * @param {string[]} lines The run's messages.
 * @returns {string}
 */
function checksText(damaged, lines) {
  if (damaged) return 'Damaged: only part of it could be read (see below)';
  if (lines.length === 0) return 'Nothing odd: every value is what the recorder usually writes';
  return `${counted(lines.length, 'thing', 'things')} to note (see below)`;
}

/**
 * @param {{names: string[]} | undefined} set
 * @returns {string}
 */
function namesOrNone(set) {
  return set?.names.length ? set.names.join(', ') : 'none';
}

/**
 * @param {{names?: string[]} | undefined} set
 * @returns {string}
 */
function namesText(set) {
  return set?.names ? set.names.join(', ') : '';
}

/**
 * The header's summary and, in a panel, what the soft checks and the
 * reading said (the messages the program writes on standard error).
 * @param {{name: string, size: number}} file
 * @param {{status: number, messages: string[], json: any, shows: number}} result
 * @returns {HTMLElement}
 */
function summarySection(file, result) {
  const json = result.json || {};
  const header = json.header;
  const section = element('section', {id: 'summary'}, [element('h2', {text: `Guide snapshot ${file.name}`})]);
  const damaged = Boolean(json.error) || result.status !== GUIDEDUMP_STATUS_OK;
  /** @type {[string, string | number, string?][]} */
  const pairs = [];
  if (header) {
    // The high half of the version is its major number, the low its minor.
    const raw = `0x${header.version.toString(16).padStart(8, '0')} (${header.version})`;
    pairs.push(['Version', `${Math.floor(header.version / 65536)}.${header.version % 65536}`, raw]);
    pairs.push(['Recording rules', header.num_channels_1]);
    pairs.push(['Flags', namesOrNone(header.flags)]);
  }
  if (json.group_data) pairs.push(['Categories', json.group_data.category_names.join(', ') || 'none']);
  pairs.push(['Shows', result.shows]);
  pairs.push(['Size', `${file.size.toLocaleString('en')} bytes`]);
  pairs.push(['Checks', checksText(damaged, result.messages)]);
  section.append(summaryList(pairs));
  const panelClass = damaged ? 'bad' : result.messages.length ? 'warn' : '';
  const panel = element('div', {class: `panel ${panelClass}`, id: 'checks'});
  // The reading's error is one of the messages, as a rule.
  const listed = !json.error || result.messages.some((line) => line.includes(json.error));
  const lines = listed ? result.messages : result.messages.concat([json.error]);
  if (lines.length === 0) {
    panel.append(
      element('p', {text: 'The snapshot reads cleanly: every value in it is what the recorder usually writes.'}),
    );
  } else {
    const opening = damaged
      ? 'The snapshot is damaged: the page shows what could be read of it.'
      : 'The whole snapshot was read; the page noticed this:';
    // Each message's own line leads to the bytes of the record it was made in.
    panel.append(element('p', {text: opening}), ...SENTENCES.elements('guidedump', lines, 'data-check'));
  }
  if (json.warnings_dropped) {
    panel.append(element('p', {text: `${json.warnings_dropped} more values like these are not listed.`}));
  }
  section.append(panel);
  return section;
}

/**
 * The recording rules: one row per guide channel, in a section that is
 * open unless there are many.
 * @param {any} json
 * @returns {HTMLDetailsElement}
 */
function rulesSection(json) {
  const channels = json?.channels;
  const section = foldingSection('rules', 'Recording rules', !channels || channels.length <= MANY_RULES);
  if (!channels || channels.length === 0) {
    section.append(element('p', {text: 'None.'}));
    return section;
  }
  const titles = ['Label', 'Type', 'Keep', 'Stored', 'Days', 'Quality', 'Categories', 'Show title'];
  const heads = titles.map((t) => element('th', {text: t}));
  const table = element('table', {}, [element('thead', {}, [element('tr', {}, heads)])]);
  const body = element('tbody');
  for (const [number, rule] of channels.entries()) {
    const program = rule.show?.program?.fixed_program_record;
    const cells = [
      rule.label,
      rule.channel_type.name || rule.channel_type.value,
      rule.keep,
      rule.stored,
      namesText(rule.days_of_week),
      rule.quality.name || rule.quality.value,
      namesText(rule.category),
      program ? program.title : '',
    ];
    body.append(
      element(
        'tr',
        {'data-path': `channels[${number}]`},
        cells.map((c) => element('td', {text: String(c)})),
      ),
    );
  }
  table.append(body);
  section.append(scrollBox('Recording rules', table));
  return section;
}

/**
 * Fills area with the view of the snapshot that the worker holds as file.name
 * (its bytes, for the Bytes view, read from blob).
 * @param {HTMLElement} area
 * @param {PageWorker} worker
 * @param {{name: string, size: number, blob?: Blob}} file
 * @returns {Promise<boolean>} Whether the snapshot was read whole.
 */
export async function showSnapshot(area, worker, file) {
  const table = makeShowTable();
  const note = element('p', {id: 'reading', text: 'Reading the shows…'});
  const shows = showsSection(file, worker, table);
  const bytes = bytesSection(file, worker);
  area.append(note, shows.section, bytes.section);
  leadToBytes(area, bytes);
  const result = await worker.call(
    OP.SNAPSHOT_OPEN,
    {name: file.name},
    {
      onChunk: (chunk) => {
        table.add(chunk);
        note.textContent = `Reading the shows: ${table.count} so far…`;
        shows.grew();
      },
    },
  );
  note.remove();
  // Many rules go after the shows (before the Bytes view), folded, so that
  // the shows come first.
  const rules = rulesSection(result.json);
  area.prepend(summarySection(file, result));
  if (rules.open) shows.section.before(rules);
  else bytes.section.before(rules);
  shows.loaded();
  area.dataset.ready = 'true';
  return result.status === GUIDEDUMP_STATUS_OK && !result.json?.error;
}
