// The page in headless Chromium (or Firefox: BROWSER=firefox, over
// WebDriver BiDi), driven with the mouse and the keyboard,
// against the native programs: the rows, their order and filter and a
// show's record against `guidedump --json`, the downloads byte for byte
// against the program's output in the same time zone; and an index's
// Records view against `commercial --records` and a count of the test's.
'use strict';

const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {before, after, describe, test} = require('node:test');
const {requireBrowser} = require('./browser_requirement.cjs');
const {launchBrowser} = require('./browser_launch.cjs');

const nativeDir = process.env.NATIVE_DIR;
const programs = {
  guidedump: path.join(nativeDir, 'guidedump/guidedump'),
  make_big_snapshot: path.join(nativeDir, 'bench/guidedump/make_big_snapshot'),
  commercial: path.join(nativeDir, 'commercial/commercial'),
  make_big_index: path.join(nativeDir, 'bench/commercial/commercial_make_big_index'),
};

const k_firefox = process.env.BROWSER === 'firefox';
const k_browser_program = process.env.BROWSER_PROGRAM;
requireBrowser('page tests', k_browser_program, k_firefox ? 'firefox-esr' : 'chromium');

let scratch;
let downloads;
// The browser, started once; Firefox's downloads go to a folder of its own.
let browser_started = null;
// Firefox's browsers, one per page, that are still open: a test that fails
// before closing its page would otherwise keep the run from ending.
const open_browsers = new Set();

before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-page-'));
  downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads);
});

after(async () => {
  if (browser_started) await (await browser_started).close();
  for (const owner of open_browsers) await owner.close().catch(() => {});
  fs.rmSync(scratch, {recursive: true, force: true});
});

function launch() {
  return launchBrowser({home: scratch, downloadsIn: downloads});
}

function browser() {
  if (!browser_started) browser_started = launch();
  return browser_started;
}

// A new page. Firefox's content process now and then stops answering when
// one browser has opened many pages, so there each page has a browser of
// its own, closed with it.
async function newPage() {
  const owner = k_firefox ? await launch() : await browser();
  const page = await owner.newPage();
  page.browser_ = owner;
  if (k_firefox) {
    open_browsers.add(owner);
    page.close = () => {
      open_browsers.delete(owner);
      return owner.close();
    };
  }
  return page;
}

function runNative(program, args, tz = 'UTC') {
  const run = spawnSync(programs[program], args, {cwd: scratch, env: {TZ: tz, LC_ALL: 'C'}, maxBuffer: 1 << 30});
  assert.strictEqual(run.error, undefined);
  return {status: run.status, stdout: run.stdout, stderr: run.stderr};
}

function nativeJson(name) {
  return JSON.parse(runNative('guidedump', ['--json', name]).stdout.toString());
}

// A page in time zone tz with downloads going to the scratch folder, the
// file at path opened with the file chooser.
async function openPage(file, tz = 'UTC') {
  const page = await newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport({width: 1280, height: 900});
  await page.emulateTimezone(tz);
  await page.goto('file://' + process.env.ORVANE_PAGE);
  page.welcome_ = await page.$eval('#welcome', (e) => e.innerText);
  if (k_firefox) {
    // Firefox's BiDi now and then never reports the file chooser that a
    // click opens: the file goes straight into the picker there.
    await (await page.$('#picker')).uploadFile(file);
  } else {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
    await chooser.accept([file]);
  }
  return page;
}

async function openSnapshot(file, tz) {
  const page = await openPage(file, tz);
  await page.waitForSelector('#view[data-ready]', {timeout: 60000});
  page.stem_ = path.basename(file).replace(/\.[^.]*$/, '');
  return page;
}

// The rows in the page, top to bottom: {index, cells}.
function drawnRows(page) {
  return page.$$eval('#shows .row', (rows) => rows
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((row) => ({index: Number(row.dataset.index), cells: [...row.children].map((cell) => cell.textContent)})));
}

// The rows that the table's box shows, whole or in part.
async function visibleRows(page) {
  const box = await page.$eval('#shows .shows', (e) => {
    const r = e.getBoundingClientRect();
    return {top: r.top + e.querySelector('.head').offsetHeight, bottom: r.bottom};
  });
  return page.$$eval('#shows .row', (rows, box) => rows
      .filter((row) => { const r = row.getBoundingClientRect(); return r.bottom > box.top && r.top < box.bottom; })
      .sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top))
      .map((row) => Number(row.dataset.index)), box);
}

function utcCell(show) {
  const program = show.program && show.program.fixed_program_record;
  return program ? program.event_time.utc.replace('T', ' ').replace(/:\d\dZ$/, 'Z') : '';
}

function expectedCells(show) {
  const program = show.program && show.program.fixed_program_record;
  const channel = show.channel && show.channel.headend_channel;
  return {
    channel: channel ? channel.name : '',
    title: program ? program.title : '',
    episode: program ? program.episode : '',
    minutes: program ? String(program.minutes) : '',
  };
}

function checkRow(row, show) {
  const want = expectedCells(show);
  assert.deepStrictEqual({channel: row.cells[1], title: row.cells[2], episode: row.cells[3], minutes: row.cells[4]}, want,
                         `row of show ${row.index}`);
}

// Gives the table the keyboard's focus, and waits until it has it.
async function focusTable(page) {
  await page.focus('#shows .shows');
  await page.waitForFunction(() => document.activeElement === document.querySelector('#shows .shows'));
}

async function clickHeader(page, title) {
  const headers = await page.$$('#shows .head span');
  for (const header of headers) {
    if ((await header.evaluate((e) => e.textContent)) === title) return header.click();
  }
  throw new Error('no column ' + title);
}

async function search(page, text) {
  await page.click('#search');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Clicks a download button and gives the saved file's name and bytes.
async function download(page, form) {
  if (k_firefox) return downloadInFirefox(page, form);
  const session = await page.createCDPSession();
  const folder = fs.mkdtempSync(path.join(downloads, form + '-'));
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
  const done = new Promise((resolve, reject) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve();
      if (event.state === 'canceled') reject(new Error('download canceled'));
    });
  });
  await page.click(`button[data-form=${form}]`);
  await done;
  const [name] = fs.readdirSync(folder);
  const bytes = fs.readFileSync(path.join(folder, name));
  await session.detach();
  return {name, bytes};
}

// Firefox saves into its folder through a file of another name (a .part
// file, or a name of its own) that it renames at the end: the download is
// there when the file of the name the page gives it stands alone.
const k_extensions = {listing: '.txt', json: '.jsonl', xmltv: '.xml', map: '.map.tsv'};
async function downloadInFirefox(page, form) {
  const folder = page.browser_.download_folder;
  const expected = page.stem_ + k_extensions[form];
  for (const name of fs.readdirSync(folder)) fs.rmSync(path.join(folder, name));
  await page.click(`button[data-form=${form}]`);
  for (let waited = 0; waited < 30000; waited += 50) {
    const names = fs.readdirSync(folder);
    if (names.length === 1 && names[0] === expected) {
      return {name: names[0], bytes: fs.readFileSync(path.join(folder, names[0]))};
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error('no download in ' + folder);
}

// The program's own lines under the checks panel's "details" toggles.
function programLines(page) {
  return page.$$eval('#checks details pre', (all) => all.map((e) => e.textContent).join('\n'));
}

// The labels of the listing's block of show index of the show section, each
// as "DEPTH:LABEL", DEPTH its block's depth inside the show's.
function listingLabels(listing, index) {
  const lines = listing.split('\n');
  let at = lines.indexOf('    Orvane Shows {');
  for (let n = -1; n < index; ) if (lines[++at] === '      Orvane Show {') ++n;
  const labels = [];
  for (let i = at + 1; lines[i] !== '      }'; ++i) {
    const depth = (lines[i].match(/^ */)[0].length - 8) / 2;
    const text = lines[i].trim();
    if (text !== '}') labels.push(`${depth}:${text.endsWith(' {') ? text.slice(0, -2) : text.split('\t')[0].trim()}`);
  }
  return labels;
}

// The labels of the detail's table, as listingLabels gives them.
function detailLabels(page) {
  return page.$$eval('#show-fields tbody tr', (rows) => rows.map((row) => `${row.dataset.depth}:${row.firstChild.textContent}`));
}

// The JSON of the show in the detail, its toggle opened with a click.
async function detailJson(page) {
  await page.click('#show-json-toggle summary');
  await page.waitForSelector('#show-json[data-ready]', {timeout: 30000});
  return JSON.parse(await page.$eval('#show-json', (e) => e.textContent));
}

function sameBytes(actual, expected, what) {
  if (actual.equals(expected)) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) ++at;
  assert.fail(`${what}: ${actual.length} bytes against ${expected.length}, first difference at ${at}: ` +
              JSON.stringify(actual.subarray(at, at + 60).toString()) + ' against ' +
              JSON.stringify(expected.subarray(at, at + 60).toString()));
}

function copyToScratch(file, name) {
  const target = path.join(scratch, name);
  fs.copyFileSync(file, target);
  return target;
}

describe('a snapshot', () => {
  let sample;
  let json;
  before(() => {
    sample = copyToScratch(process.env.ORVANE_SAMPLE, 'sample.snapshot');
    json = nativeJson('sample.snapshot');
  });

  test('shows its header, rules and every show as the program reads them', async () => {
    const page = await openSnapshot(sample);
    // Before a file is open, the page says what each kind of file is and
    // what it does with it; the first screen goes once one is open.
    for (const words of [/guide snapshot from the recorder/, /recording's index file/, /commercial marks/,
                         /import a break list/, /Nothing leaves your computer/]) {
      assert.match(page.welcome_, words);
    }
    assert.strictEqual(await page.$('#welcome'), null);
    // Opened whole as what its name says, the file is offered as nothing else.
    assert.strictEqual(await page.$eval('#choice', (e) => e.hidden), true);
    assert.match(await page.$eval('#status', (e) => e.textContent), /sample\.snapshot is a guide snapshot/);
    assert.match(await page.$eval('#summary', (e) => e.innerText), /Shows\s+7/);
    // The header in words: the version as its two numbers, the raw number in the tooltip.
    const version = json.header.version;
    assert.deepStrictEqual(await page.$eval('#summary dt + dd', (e) => [e.previousSibling.textContent, e.textContent, e.title]),
                           ['Version', `${version >>> 16}.${version & 0xffff}`, `0x${version.toString(16).padStart(8, '0')} (${version})`]);
    assert.match(await page.$eval('#summary', (e) => e.innerText), /Checks\s+Nothing odd/);
    assert.match(await page.$eval('#checks', (e) => e.innerText), /reads cleanly/);
    const rules = await page.$$eval('#rules tbody tr', (rows) => rows.map((r) => r.children[0].textContent));
    assert.deepStrictEqual(rules, json.channels.map((c) => c.label));
    const rows = await drawnRows(page);
    assert.deepStrictEqual(rows.map((r) => r.index), json.shows.map((_, i) => i));
    rows.forEach((row) => checkRow(row, json.shows[row.index]));
    await page.click('#utc');
    const utc = await drawnRows(page);
    assert.deepStrictEqual(utc.map((r) => r.cells[0]), json.shows.map(utcCell));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('sorts by a column, filters by the search box and opens a show\'s record', async () => {
    const page = await openSnapshot(sample);
    await clickHeader(page, 'Title');
    const titles = json.shows.map((s, i) => ({i, t: s.program.fixed_program_record.title}));
    const ascending = titles.slice().sort((a, b) => (a.t < b.t ? -1 : a.t > b.t ? 1 : a.i - b.i)).map((x) => x.i);
    assert.deepStrictEqual((await drawnRows(page)).map((r) => r.index), ascending);
    await clickHeader(page, 'Title');
    const descending = titles.slice().sort((a, b) => (a.t < b.t ? 1 : a.t > b.t ? -1 : a.i - b.i)).map((x) => x.i);
    assert.deepStrictEqual((await drawnRows(page)).map((r) => r.index), descending);

    await search(page, 'LANTERN');
    const matching = json.shows.map((s, i) => i).filter((i) => /lantern/i.test(json.shows[i].program.fixed_program_record.title));
    assert.deepStrictEqual((await drawnRows(page)).map((r) => r.index).sort(), matching.sort());
    assert.match(await page.$eval('#count', (e) => e.textContent), /^2 of 7 shows$/);
    await search(page, '');

    await page.click('#shows .row[data-index="4"]');
    await page.waitForSelector('#show-fields');
    // The record as a table in the listing's labels and order, its JSON behind a toggle.
    const listing = runNative('guidedump', ['sample.snapshot']).stdout.toString();
    const labels = await detailLabels(page);
    assert.deepStrictEqual(labels, listingLabels(listing, 4));
    assert.ok(labels.includes('1:Headend Channel') && labels.includes('2:Title'), labels.join(' | '));
    const title = json.shows[4].program.fixed_program_record.title;
    assert.strictEqual(await page.$eval('#detail h3', (e) => e.textContent), `Show 5: ${title}`);
    const values = await page.$$eval('#show-fields tbody tr', (rows) => rows.map((r) => r.lastChild.textContent));
    assert.strictEqual(values[labels.indexOf('2:Title')], title);
    assert.strictEqual(await page.$eval('#show-json-toggle', (e) => e.open), false);
    assert.deepStrictEqual(await detailJson(page), json.shows[4]);

    // With the keyboard: two rows down from the chosen one, opened with Enter.
    const order = (await drawnRows(page)).map((r) => r.index);
    await focusTable(page);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    const second = order[order.indexOf(4) + 2];
    await page.waitForFunction((i) => document.querySelector(`#shows .row.chosen[data-index="${i}"]`) !== null, {}, second);
    await page.keyboard.press('Enter');
    assert.strictEqual(await page.$eval('#shows .row.chosen', (e) => Number(e.dataset.index)), second);
    await page.waitForFunction((i) => {
      const heading = document.querySelector('#detail h3');
      return heading !== null && new RegExp(`^Show ${i + 1}(:|$)`).test(heading.textContent) &&
        document.querySelector('#show-fields') !== null;
    }, {}, second);
    assert.deepStrictEqual(await detailLabels(page), listingLabels(listing, second));
    assert.deepStrictEqual(await detailJson(page), json.shows[second]);
    await page.close();
  });

  test('downloads the program\'s listing, JSON Lines and XMLTV byte for byte', async () => {
    const page = await openSnapshot(sample);
    const forms = [
      {form: 'listing', options: [], name: 'sample.txt'},
      {form: 'json', options: ['--json'], name: 'sample.jsonl'},
      {form: 'xmltv', options: ['--xmltv'], name: 'sample.xml'},
    ];
    for (const {form, options, name} of forms) {
      const saved = await download(page, form);
      assert.strictEqual(saved.name, name);
      sameBytes(saved.bytes, runNative('guidedump', [...options, 'sample.snapshot']).stdout, form);
    }
    await page.close();
  });

  test('downloads the listing in the browser\'s time zone as the program prints it there', async () => {
    const generated = path.join(scratch, 'generated.snapshot');
    const made = runNative('make_big_snapshot', ['generated.snapshot', '2000']);
    assert.strictEqual(made.status, 0, made.stderr.toString());
    for (const tz of ['America/New_York', 'Asia/Kolkata']) {
      for (const [file, name] of [[sample, 'sample.snapshot'], [generated, 'generated.snapshot']]) {
        const page = await openSnapshot(file, tz);
        const saved = await download(page, 'listing');
        sameBytes(saved.bytes, runNative('guidedump', [name], tz).stdout, `${name} in ${tz}`);
        await page.close();
      }
    }
  });

  // Dropping goes through Chromium's own input protocol, which Firefox lacks.
  test('opens a file dropped on the page', {skip: k_firefox && 'a drop needs Chromium\'s input protocol'}, async () => {
    const page = await newPage();
    await page.goto('file://' + process.env.ORVANE_PAGE);
    const session = await page.createCDPSession();
    const data = {items: [], files: [sample], dragOperationsMask: 1};
    for (const type of ['dragEnter', 'dragOver', 'drop']) await session.send('Input.dispatchDragEvent', {type, x: 300, y: 60, data});
    await page.waitForSelector('#view[data-ready]');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^sample\.snapshot is a guide snapshot/);
    assert.strictEqual((await drawnRows(page)).length, json.shows.length);
    await page.close();
  });

  test('a damaged snapshot\'s messages are the program\'s, in the panel', async () => {
    const cut = path.join(scratch, 'cut.snapshot');
    fs.writeFileSync(cut, fs.readFileSync(sample).subarray(0, 2000));
    const page = await openSnapshot(cut);
    const expected = runNative('guidedump', ['cut.snapshot']).stderr.toString().trimEnd();
    assert.ok(expected.length > 0);
    assert.strictEqual(await programLines(page), expected);
    assert.match(await page.$eval('#checks', (e) => e.className), /bad/);
    // Each message said in words; the program's lines only under the toggles, which a click opens.
    const shown = await page.$eval('#checks', (e) => e.innerText);
    assert.match(shown, /The snapshot ends too early: recording rule 2 is cut short/);
    assert.doesNotMatch(shown, /Error parsing/);
    await page.click('#checks .message:last-child summary');
    assert.match(await page.$eval('#checks', (e) => e.innerText), /Error parsing orvane channel 1/);
    // A message's line, opened, leads to the bytes of the record where the reading failed.
    const line = await page.$eval('#checks .message:last-child [data-check]', (e) => e.textContent);
    const {fields} = nativeMap('cut.snapshot');
    const check = fields.findIndex((field) => field.path === '!' && line.includes(field.value));
    assert.ok(check >= 0 && fields[check + 1].offset === fields[check].offset, line);
    await page.click('#checks .message:last-child [data-check]');
    await page.waitForSelector('#bytes[data-mapped]');
    const at = fields[check].offset;
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, at);
    assert.deepStrictEqual(await outlined(page), [at, fields[check + 1].size]);
    assert.strictEqual(await page.$eval('#bytes-value', (e) => e.textContent), fields[check].value);
    await page.close();
  });

  test('a damaged snapshot\'s message is shown once', async () => {
    const cut = path.join(scratch, 'cut-once.snapshot');
    fs.writeFileSync(cut, fs.readFileSync(sample).subarray(0, 2000));
    const page = await openSnapshot(cut);
    const message = runNative('guidedump', ['cut-once.snapshot']).stderr.toString().trimEnd();
    assert.strictEqual(message.split('\n').length, 1);
    const panel = await page.$eval('#checks', (e) => e.textContent);
    assert.strictEqual(panel.split(message).length - 1, 1, panel);
    assert.strictEqual(await page.$$eval('#checks .message', (all) => all.length), 1);
    await page.close();
  });
});

// The lines of `guidedump --map NAME` ({offset, size, path, value}), its
// bytes and its status.
function nativeMap(name) {
  const run = runNative('guidedump', ['--map', name]);
  const [head, ...lines] = run.stdout.toString().replace(/\n$/, '').split('\n');
  assert.strictEqual(head, `# ${name}`);
  const fields = lines.map((line) => {
    const [offset, size, fieldPath, ...value] = line.split('\t');
    return {offset: Number(offset), size: Number(size), path: fieldPath, value: value.join('\t')};
  });
  return {status: run.status, bytes: run.stdout, fields};
}

// The hex view's cell of the byte at offset, once its row is drawn.
async function hexCell(page, offset) {
  const row = '0x' + (offset - (offset % 16)).toString(16).padStart(8, '0');
  return page.waitForFunction((row, column) => {
    const node = [...document.querySelectorAll('#hex .hex-row')].find((e) => !e.hidden && e.firstChild.textContent === row);
    return node && node.querySelector(`.hex-bytes span[data-column="${column}"]`);
  }, {}, row, offset % 16);
}

async function outlined(page) {
  return page.$eval('#hex', (e) => [Number(e.dataset.outlineOffset), Number(e.dataset.outlineSize)]);
}

// What the view says of the field under the pointer or gone to.
function toldField(page) {
  return page.$$eval('#bytes-field dd', (cells) => cells.map((e) => e.textContent));
}

function fieldTold(field) {
  const hex = '0x' + field.offset.toString(16).padStart(8, '0');
  return [field.path, `${hex} (${field.offset})`, `${field.size} bytes`, field.value];
}

describe('the Bytes view', () => {
  test('maps the sample\'s bytes as guidedump --map does, with the mouse and the keyboard', async () => {
    const sample = copyToScratch(process.env.ORVANE_SAMPLE, 'bytes.snapshot');
    const map = nativeMap('bytes.snapshot');
    assert.strictEqual(map.status, 0);
    const field = (fieldPath) => {
      const found = map.fields.find((line) => line.path === fieldPath);
      assert.ok(found, `the map has ${fieldPath}`);
      return found;
    };
    const page = await openSnapshot(sample);
    page.stem_ = 'bytes';
    await page.click('#bytes-open');
    await page.waitForSelector('#bytes[data-mapped]');
    assert.match(await page.$eval('#bytes-status', (e) => e.textContent), new RegExp(`^${map.fields.length} fields`));

    // Go to offset, in hex and in decimal, from the keyboard (the pointer
    // out of the way, since a byte under it names its own field).
    const goTo = async (text) => {
      await page.click('#bytes-goto');
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      await page.keyboard.press('Backspace');
      await page.mouse.move(1, 1);
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    };
    const title = field('shows[2].program.fixed_program_record.title');
    await goTo('0x' + (title.offset + 1).toString(16));
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, title.offset);
    assert.deepStrictEqual(await outlined(page), [title.offset, title.size]);
    assert.deepStrictEqual(await toldField(page), fieldTold(title));
    const version = field('header.show_offset');
    await goTo(String(version.offset));
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, version.offset);
    assert.deepStrictEqual(await outlined(page), [version.offset, version.size]);

    // The file's last byte: the box is full of rows down to it.
    const end = map.fields[map.fields.length - 1];
    await goTo(String(end.offset + end.size - 1));
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, end.offset);
    const rows = await page.$eval('#hex', (e) => ({
      shown: [...e.querySelectorAll('.hex-row')].filter((row) => !row.hidden).map((row) => row.firstChild.textContent),
      room: Math.floor(e.clientHeight / 20),
    }));
    const lastRow = end.offset + end.size - 1 - ((end.offset + end.size - 1) % 16);
    assert.ok(rows.shown.length >= rows.room, `${rows.shown.length} rows in a box of ${rows.room}`);
    assert.strictEqual(rows.shown[rows.shown.length - 1], '0x' + lastRow.toString(16).padStart(8, '0'));

    // Hovering a byte of a show's title names the title's field.
    const other = field('shows[5].program.fixed_program_record.title');
    await goTo(String(other.offset));
    // The pointer moved onto the cell without scrolling, which would
    // draw other bytes in it.
    const box = await (await hexCell(page, other.offset + other.size - 1)).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction((p) => document.getElementById('bytes-path')?.textContent === p, {}, other.path);
    assert.deepStrictEqual(await toldField(page), fieldTold(other));
    assert.match(await (await hexCell(page, other.offset)).evaluate((e) => e.className), /\bk-text\b/);

    // From the keyboard: the first arrow puts the cursor on the byte gone
    // to, the next ones move it, here onto the field after the title.
    await page.mouse.move(1, 1);
    await page.focus('#hex');
    await page.keyboard.press('ArrowRight');
    for (let i = 0; i < other.size; ++i) await page.keyboard.press('ArrowRight');
    const after = map.fields.find((line) => line.offset === other.offset + other.size && line.size > 0);
    await page.waitForFunction((at) => document.getElementById('hex').dataset.cursor === String(at), {}, after.offset);
    assert.deepStrictEqual(await toldField(page), fieldTold(after));

    // A field of a show's record, and its enumeration's value, lead to their bytes.
    await page.click('#shows .row[data-index="4"]');
    await page.waitForSelector('#show-json-toggle');
    assert.deepStrictEqual(await detailJson(page), nativeJson('bytes.snapshot').shows[4]);
    const minutes = field('shows[4].program.fixed_program_record.minutes');
    await page.click('#show-json [data-path="shows[4].program.fixed_program_record.minutes"]');
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, minutes.offset);
    assert.deepStrictEqual(await outlined(page), [minutes.offset, minutes.size]);
    const flags = field('shows[4].flags');
    await page.click('#show-json [data-path="shows[4].flags.value"]');
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, flags.offset);
    assert.deepStrictEqual(await outlined(page), [flags.offset, flags.size]);

    // A row of the shows leads to its whole record.
    const record = map.fields.filter((line) => line.path.startsWith('shows[1].'));
    const last = record[record.length - 1];
    await page.click('#shows .row[data-index="1"]');
    await page.waitForFunction((at) => document.getElementById('hex').dataset.outlineOffset === String(at), {}, record[0].offset);
    assert.deepStrictEqual(await outlined(page), [record[0].offset, last.offset + last.size - record[0].offset]);

    const saved = await download(page, 'map');
    assert.strictEqual(saved.name, 'bytes' + k_extensions.map);
    sameBytes(saved.bytes, map.bytes, 'map');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
});

// Two frames later, when a scroll has been drawn.
function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Waits until the table has scrolled at least to top and then kept still
// for a frame (a wheel may scroll it over several frames), and the rows of
// where it stopped are drawn.
async function scrolledTo(page, top) {
  await page.waitForFunction((top) => {
    const scrolled = document.querySelector('#shows .shows').scrollTop;
    const still = window.last_scroll_top_ === scrolled;
    window.last_scroll_top_ = scrolled;
    return scrolled >= top && still;
  }, {}, top);
  await settled(page);
}

// The rows in view follow each other from where the table is scrolled to,
// hold their shows' cells, and are nearly all the rows in the page.
async function checkVisible(page, json) {
  const rows = await visibleRows(page);
  const top = await page.$eval('#shows .shows', (e) => e.scrollTop);
  const height = await page.$eval('#shows .row', (e) => e.offsetHeight);
  assert.ok(rows.length > 3 && Math.abs(rows[0] - Math.floor(top / height)) <= 2, `row ${rows[0]} at ${top}`);
  for (let i = 1; i < rows.length; ++i) assert.strictEqual(rows[i], rows[i - 1] + 1);
  const drawn = await drawnRows(page);
  assert.ok(drawn.length < rows.length + 30, `${drawn.length} rows drawn for ${rows.length} in view`);
  drawn.forEach((row) => checkRow(row, json.shows[row.index]));
}

describe('a 100,000-show snapshot', () => {
  let big;
  let json;
  before(() => {
    const made = runNative('make_big_snapshot', ['big.snapshot', '100000']);
    assert.strictEqual(made.status, 0, made.stderr.toString());
    big = path.join(scratch, 'big.snapshot');
    json = nativeJson('big.snapshot');
    assert.strictEqual(json.shows.length, 100000);
  });

  test('scrolls, sorts, filters and opens a show with only the visible rows in the page', async () => {
    const page = await openSnapshot(big);
    assert.strictEqual(await page.$eval('#count', (e) => e.textContent), '100000 shows');
    assert.ok((await page.$$('#shows .row')).length < 100, 'only the visible rows are drawn');
    let rows = await visibleRows(page);
    assert.deepStrictEqual(rows.slice(0, 5), [0, 1, 2, 3, 4]);

    // Scrolled with the mouse wheel, then to the end with the keyboard.
    await (await page.$('#shows .shows')).hover();
    for (let i = 0; i < 5; ++i) await page.mouse.wheel({deltaY: 2000});
    await scrolledTo(page, 4000);
    await checkVisible(page, json);
    await focusTable(page);
    await page.keyboard.press('End');
    await settled(page);
    rows = await visibleRows(page);
    assert.strictEqual(rows[rows.length - 1], 99999);
    assert.strictEqual(await page.$eval('#shows .row.chosen', (e) => Number(e.dataset.index)), 99999);
    await checkVisible(page, json);

    // Sorted by minutes, longest first: the first rows are the longest shows in file order.
    await clickHeader(page, 'Minutes');
    await clickHeader(page, 'Minutes');
    const minutes = json.shows.map((s, i) => ({i, m: s.program ? s.program.fixed_program_record.minutes : -1}));
    minutes.sort((a, b) => b.m - a.m || a.i - b.i);
    rows = await visibleRows(page);
    assert.deepStrictEqual(rows, minutes.slice(0, rows.length).map((x) => x.i));

    // Filtered by a title that some shows have.
    const title = json.shows[12345].program.fixed_program_record.title;
    await search(page, title);
    const matching = json.shows.filter((s) => {
      const p = s.program && s.program.fixed_program_record;
      const c = s.channel && s.channel.headend_channel;
      const names = p ? p.flags.names.join(', ') + ', ' + (p.movie ? p.movie.mpaa_rating.names.join(', ') : '') : '';
      return [c ? c.name : '', p ? p.title : '', p ? p.episode : '', names].some((t) => t.toLowerCase().includes(title.toLowerCase()));
    }).length;
    assert.match(await page.$eval('#count', (e) => e.textContent), new RegExp(`^${matching} of 100000 shows$`));

    // A show's whole record, far into the file.
    await search(page, '');
    await clickHeader(page, 'Start');
    const [first] = await visibleRows(page);
    await page.click(`#shows .row[data-index="${first}"]`);
    await page.waitForSelector('#show-fields', {timeout: 30000});
    assert.deepStrictEqual(await detailJson(page), json.shows[first]);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
});

describe('a transport stream that starts inside a packet', () => {
  test('is recognised from as many bytes as the recogniser needs', async () => {
    // Cut one byte into a packet: its ninth sync byte is at offset 1691,
    // past the 1504 bytes of eight packets.
    const stream = path.join(scratch, 'cut.ts');
    const bytes = Buffer.alloc(16 * 188);
    for (let i = 0; i < 15; ++i) bytes[187 + i * 188] = 0x47;
    fs.writeFileSync(stream, bytes);
    const page = await openPage(stream);
    await page.waitForFunction(() => !document.getElementById('choice').hidden);
    assert.match(await page.$eval('#status', (e) => e.textContent), /^cut\.ts is an MPEG transport stream, neither/);
    await page.close();
  });
});

describe('a file that is not a snapshot', () => {
  test('is refused with commercial\'s name for it, and the choice is offered', async () => {
    const stream = path.join(scratch, 'recording.ts');
    const bytes = Buffer.alloc(8 * 188 * 2);
    for (let i = 0; i < 16; ++i) bytes[i * 188] = 0x47;
    fs.writeFileSync(stream, bytes);
    const page = await openPage(stream);
    await page.waitForFunction(() => !document.getElementById('choice').hidden);
    const status = await page.$eval('#status', (e) => e.textContent);
    assert.match(status, /^recording\.ts is an MPEG transport stream, neither a guide snapshot nor an index file/);
    assert.match(await page.$eval('#status', (e) => e.className), /error/);
    assert.strictEqual(await page.$eval('#view', (e) => e.children.length), 0);
    // Opened as a snapshot all the same, it shows what the program says of it.
    await page.click('#as-snapshot');
    await page.waitForSelector('#view[data-ready]');
    const expected = runNative('guidedump', ['recording.ts']).stderr.toString().trimEnd();
    assert.strictEqual(await programLines(page), expected);
    await page.close();
  });
});

describe("an index's Records view", () => {
  // What each byte offset holds over the records from record 1 on, counted
  // here: distinct values, least, greatest (two hex digits) and whether it
  // never falls.
  function byteCounts(bytes) {
    const rows = [];
    for (let offset = 0; offset < 32; ++offset) {
      const values = new Set();
      let least = 255;
      let greatest = 0;
      let falls = false;
      for (let at = 32 + offset; at + 32 - offset <= bytes.length; at += 32) {
        const value = bytes[at];
        values.add(value);
        least = Math.min(least, value);
        greatest = Math.max(greatest, value);
        if (at >= 64 + offset && value < bytes[at - 32]) falls = true;
      }
      const hex = (n) => n.toString(16).padStart(2, '0');
      rows.push([String(offset), '1', String(values.size), hex(least), hex(greatest), falls ? 'no' : 'yes']);
    }
    return rows;
  }

  test('opens from the keyboard, shows the rows in view and the summary of each byte', async () => {
    const records = 3000;
    const file = path.join(scratch, 'records.idx');
    assert.strictEqual(runNative('make_big_index', [file, String(records)]).status, 0);
    const native = runNative('commercial', ['--records', file]).stdout.toString().split('\n');
    const page = await openPage(file);
    await page.waitForSelector('#view[data-ready]', {timeout: 60000});
    assert.strictEqual(await page.$eval('#index-records-view', (e) => e.hidden), true);
    await page.focus('#index-tab-timeline');
    await page.keyboard.press('ArrowRight');
    assert.strictEqual(await page.$eval('#index-tab-records', (e) => e.getAttribute('aria-selected')), 'true');
    assert.strictEqual(await page.$eval('#index-timeline', (e) => e.closest('[hidden]') !== null), true);
    await page.waitForSelector('#index-records-rows[data-ready]');
    const shown = () =>
      page.$$eval('#index-records-rows .record-row:not([hidden])', (rows) =>
        rows.map((row) => [...row.children].map((cell) => cell.textContent)),
      );
    const first = await shown();
    assert.ok(first.length > 5 && first.length < 100, `${first.length} rows drawn`);
    const bits = (hex) => parseInt(hex, 16).toString(2).padStart(8, '0');
    const expectedRow = (line) => {
      const [number, time, flags, bytes] = line.split('\t');
      return flags === undefined ? [number, '', '', time] : [number, time, bits(flags), bytes];
    };
    assert.deepStrictEqual(first, native.slice(0, first.length).map(expectedRow));
    // The last rows, scrolled to with the keyboard.
    await page.focus('#index-records-rows');
    await page.keyboard.press('End');
    await page.waitForFunction((records) => {
      const rows = [...document.querySelectorAll('#index-records-rows .record-row:not([hidden])')];
      return rows.some((row) => row.dataset.record === String(records - 1));
    }, {}, records);
    const last = await shown();
    assert.deepStrictEqual(last[last.length - 1], expectedRow(native[records - 1]));

    await page.waitForSelector('#index-records-view[data-summary-ready]', {timeout: 30000});
    const table = await page.$$eval('#index-records-columns tbody tr', (rows) =>
      rows.map((row) => [...row.children].map((cell) => cell.textContent)),
    );
    assert.strictEqual(table.length, 60);
    assert.deepStrictEqual(table.slice(0, 32), byteCounts(fs.readFileSync(file)));
    const steps = await page.$$eval('#index-records-steps tbody td', (cells) => cells.map((c) => c.textContent));
    const nativeSummary = runNative('commercial', ['--records=summary', file]).stdout.toString();
    assert.deepStrictEqual(steps, nativeSummary.trimEnd().split('\n').pop().split('\t'));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });
});
