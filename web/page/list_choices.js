// The index view's break-list choices: the list formats that an import
// reads and the forms that an export writes, from commercial's two tables
// as the module gives them, and the frame rate that a list counting frames
// needs.
import {LIST_READ_FORMATS, LIST_WRITE_FORMATS} from 'orvane-constants';
import {element} from './dom.js';

/** Words for each format the tables name, as a recorder owner knows it. */
const FORMAT_WORDS = Object.freeze({
  edl: 'EDL (MPlayer, Kodi)',
  comskip: 'Comskip frame list',
  ffmetadata: 'FFmpeg chapters',
  videoredo: 'VideoReDo project',
  beyondtv: 'BeyondTV chapters',
  vdr: 'VDR marks',
  chapters: 'Chapter list (CHAPTER01=…)',
});

/**
 * The words for a format of the tables; its name when it has none.
 * @param {string} name
 * @returns {string}
 */
export function formatWords(name) {
  return /** @type {Record<string, string>} */ (FORMAT_WORDS)[name] || name;
}

/**
 * The file chooser's accept list: every suffix of the reading table.
 * @returns {string}
 */
export function importAccept() {
  const suffixes = new Set(LIST_READ_FORMATS.flatMap((row) => row.suffixes));
  return [...suffixes, 'text/plain'].join(',');
}

/**
 * The suffix its format's files have: the reading table's suffix that is
 * its name, else the first.
 * @param {string} name
 * @returns {string}
 */
function ownSuffix(name) {
  const suffixes = LIST_READ_FORMATS.find((format) => format.name === name)?.suffixes || [];
  return suffixes.find((suffix) => suffix === `.${name}`) || suffixes[0] || '.txt';
}

/**
 * The suffix of an exported list of a form: its format's own, unless a
 * form before it in the writing table has that one too (a Comskip frame
 * list and a chapter list are both .txt); then its name goes before it,
 * so that two exports of one index never take the same name.
 * @param {string} name
 * @returns {string}
 */
export function exportSuffix(name) {
  const suffix = ownSuffix(name);
  const before = LIST_WRITE_FORMATS.slice(
    0,
    LIST_WRITE_FORMATS.findIndex((row) => row.name === name),
  );
  return before.some((row) => ownSuffix(row.name) === suffix) ? `.${name}${suffix}` : suffix;
}

/**
 * A select of the options given as [value, words, title].
 * @param {string} id
 * @param {[string, string, string][]} options
 * @returns {HTMLSelectElement}
 */
function makeSelect(id, options) {
  const select = /** @type {HTMLSelectElement} */ (element('select', {id}));
  for (const [value, words, title] of options) select.append(element('option', {value, title, text: words}));
  return select;
}

/**
 * The controls of importing and exporting lists: the import's format
 * ("Automatic" first, then the reading table), the export's form (the
 * writing table, its first the default) and the frame rate, shown when
 * the chosen format or form counts frames or a rate is given.
 */
export function makeListChoices() {
  /** @type {[string, string, string][]} */
  const readOptions = [['', 'Automatic', 'recognised from the list (no --edl-format)']];
  for (const row of LIST_READ_FORMATS) readOptions.push([row.name, formatWords(row.name), `--edl-format=${row.name}`]);
  const importFormat = makeSelect('index-import-format', readOptions);
  const exportFormat = makeSelect(
    'index-export-format',
    LIST_WRITE_FORMATS.map((row) => [row.name, formatWords(row.name), `--list=${row.name}`]),
  );
  const rateInput = /** @type {HTMLInputElement} */ (
    element('input', {type: 'text', id: 'index-rate', inputmode: 'decimal', size: '10', placeholder: '25'})
  );
  const rateLabel = element('label', {id: 'index-rate-label', title: 'frames per second, --fps in the program'}, [
    'Frame rate ',
    rateInput,
  ]);
  let rateWanted = false;
  const choices = {
    importFormat,
    exportFormat,
    rateInput,
    rateLabel,
    /** The rate given, or undefined for none. */
    rate() {
      const text = rateInput.value.trim();
      return text === '' ? undefined : text;
    },
    /**
     * Fills the rate field with the rate a list gave.
     * @param {string} rate
     */
    setRate(rate) {
      rateInput.value = rate;
      choices.showRate();
    },
    /** Shows the rate field after an import that may have lacked a rate. */
    wantRate() {
      rateWanted = true;
      choices.showRate();
    },
    /** Shows the rate field when a chosen format or form counts frames. */
    showRate() {
      const reading = LIST_READ_FORMATS.find((row) => row.name === importFormat.value);
      const writing = LIST_WRITE_FORMATS.find((row) => row.name === exportFormat.value);
      const needed = Boolean(reading?.usesRate) || Boolean(writing?.needsFps);
      rateLabel.hidden = !(needed || rateWanted || rateInput.value.trim() !== '');
    },
  };
  importFormat.addEventListener('change', choices.showRate);
  exportFormat.addEventListener('change', choices.showRate);
  choices.showRate();
  return choices;
}
