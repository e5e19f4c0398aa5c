// The page's index view in headless Chromium (or Firefox: BROWSER=firefox,
// over WebDriver BiDi), one browser for every page, driven with the mouse
// and the keyboard against the native commercial: the bands and the
// listing against `commercial --list`, an edge dragged and a break added,
// the saved index byte for byte against `commercial --replace --edl` of the
// same breaks, undo and redo, a Comskip list imported, a list of every
// format that --edl reads imported, the lists that a real Comskip writes of
// a recording that ffmpeg makes (skipped without them, naming the Debian
// package, but failing under CI=true), every --list form exported, an index
// whose times do not rise, and a file that is plainly no index.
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
  commercial: path.join(nativeDir, 'commercial/commercial'),
  make_big_index: path.join(nativeDir, 'bench/commercial/commercial_make_big_index'),
};

const k_firefox = process.env.BROWSER === 'firefox';
const k_browser_program = process.env.BROWSER_PROGRAM;
requireBrowser('index page tests', k_browser_program, k_firefox ? 'firefox-esr' : 'chromium');

// The one browser of the file's tests; Firefox's downloads go to its folder.
let browser;
let scratch;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-index-page-'));
  browser = await launch();
});

function launch() {
  return launchBrowser({home: scratch, downloadsIn: scratch});
}

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

function runNative(program, args) {
  const run = spawnSync(programs[program], args, {cwd: scratch, env: {TZ: 'UTC', LC_ALL: 'C'}, maxBuffer: 1 << 30});
  assert.strictEqual(run.error, undefined);
  return {status: run.status, stdout: run.stdout, stderr: run.stderr};
}

function generate(name, ...args) {
  const run = runNative('make_big_index', [name, ...args]);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return path.join(scratch, name);
}

function listNative(name, mask = 1) {
  const run = runNative('commercial', ['--list', '-f', String(mask), name]);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return run.stdout.toString();
}

// `commercial --edl LIST [--replace] -f MASK` on a copy of the index file: the marked bytes.
function markNative(file, listName, listText, replace, mask = 1, options = []) {
  const copy = path.join(scratch, 'native-' + path.basename(file));
  fs.copyFileSync(file, copy);
  fs.writeFileSync(path.join(scratch, listName), listText);
  const run = runNative('commercial', ['--edl', listName, ...options, ...(replace ? ['--replace'] : []), '-f',
                                       String(mask), path.basename(copy)]);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return fs.readFileSync(copy);
}

// The program's own lines under the panel's "details" toggles, and the
// sentences that say them.
function programLines(page, panel) {
  return page.$eval(panel, (e) => (e.hidden ? '' : [...e.querySelectorAll('details pre')].map((p) => p.textContent).join('')));
}
function sentences(page, panel) {
  return page.$$eval(`${panel} .message > p`, (all) => all.map((e) => e.textContent));
}

// Chooses a file in the page's file input of selector. Firefox's BiDi now
// and then never reports the file chooser that a click opens: the file
// goes straight into the input there.
async function chooseFile(page, selector, file) {
  if (k_firefox) {
    await (await page.$(selector)).uploadFile(file);
  } else {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(selector)]);
    await chooser.accept([file]);
  }
}

async function openIndex(file) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  page.name_ = path.basename(file);
  await page.setViewport({width: 1280, height: 900});
  await page.goto('file://' + process.env.ORVANE_PAGE);
  await chooseFile(page, '#picker', file);
  await page.waitForSelector('#view[data-ready]', {timeout: 60000});
  return page;
}

// Waits until the view has taken the last change.
async function settled(page) {
  await page.waitForFunction(() => !document.querySelector('#view').dataset.busy, {timeout: 30000});
}

const listingOf = (page) => page.$eval('#index-listing', (e) => e.textContent);
// The breaks the view draws on the time line, asked of the page by its count.
const bandsOf = async (page) => {
  const count = Number(await page.$eval('#view', (e) => e.dataset.breaks));
  return page.evaluate((count) => window.orvaneIndexBreaks(0, count), count);
};
const runsOf = (listing) => listing.split('\n').filter((l) => l !== '').map((l) => l.split('\t').slice(0, 2));

// The page's x of a time on the time line, as the view draws it.
async function xOf(page, seconds) {
  return page.$eval('#index-timeline', (canvas, seconds) => {
    const box = canvas.getBoundingClientRect();
    const pad = Number(canvas.dataset.pad);
    const length = Number(canvas.dataset.lengthSeconds) > 0 ? Number(canvas.dataset.lengthSeconds) : 1;
    return box.left + pad + (seconds / length) * (box.width - 2 * pad);
  }, seconds);
}

// Drags on the time line from one time to another, and lets go.
async function dragOnly(page, fromSeconds, toSeconds) {
  const y = await page.$eval('#index-timeline', (e) => {
    const box = e.getBoundingClientRect();
    return box.top + box.height / 2 + 4;
  });
  await page.mouse.move(await xOf(page, fromSeconds), y);
  await page.mouse.down();
  await page.mouse.move(await xOf(page, (fromSeconds + toSeconds) / 2), y, {steps: 3});
  await page.mouse.move(await xOf(page, toSeconds), y, {steps: 3});
  await page.mouse.up();
}

// Drags on the time line from one time to another for each pair of times,
// each drag sent straight after the one before, without waiting for the
// page to take it.
async function dragsAtOnce(page, drags) {
  const y = await page.$eval('#index-timeline', (e) => {
    const box = e.getBoundingClientRect();
    return box.top + box.height / 2 + 4;
  });
  const moves = [];
  for (const [fromSeconds, toSeconds] of drags) {
    moves.push([await xOf(page, fromSeconds), await xOf(page, (fromSeconds + toSeconds) / 2), await xOf(page, toSeconds)]);
  }
  const sent = [];
  for (const [from, middle, to] of moves) {
    sent.push(page.mouse.move(from, y), page.mouse.down(), page.mouse.move(middle, y),
              page.mouse.move(to, y), page.mouse.up());
  }
  await Promise.all(sent);
}

// Drags on the time line from one time to another, and waits. A drag that edits
// (edits: true) asks the worker for the records nearest its ends before it
// changes the view, so the view is busy only some time after the button is
// let go: the drag waits for the listing to change first.
async function drag(page, fromSeconds, toSeconds, {edits}) {
  const before = await listingOf(page);
  await dragOnly(page, fromSeconds, toSeconds);
  if (edits) await page.waitForFunction((before) => document.querySelector('#index-listing').textContent !== before, {}, before);
  await settled(page);
}

// Clicks a button that downloads a file, which must be named name (by
// default the opened index's name, which a saved index has), and gives its
// name and bytes.
async function download(page, selector, name = page.name_) {
  if (k_firefox) return downloadInFirefox(page, selector, name);
  const session = await page.createCDPSession();
  const folder = fs.mkdtempSync(path.join(scratch, 'download-'));
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
  const done = new Promise((resolve, reject) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve();
      if (event.state === 'canceled') reject(new Error('download canceled'));
    });
  });
  await page.click(selector);
  await done;
  const names = fs.readdirSync(folder);
  await session.detach();
  assert.deepStrictEqual(names, [name], 'the downloaded file');
  return {name, bytes: fs.readFileSync(path.join(folder, name))};
}

// Firefox saves into its folder through a file of another name (a .part
// file, or a name of its own) that it renames at the end: the download is
// there when the file of the name the page gives it stands alone.
async function downloadInFirefox(page, selector, name) {
  const folder = browser.download_folder;
  for (const old of fs.readdirSync(folder)) fs.rmSync(path.join(folder, old));
  await page.click(selector);
  for (let waited = 0; waited < 30000; waited += 20) {
    const names = fs.readdirSync(folder);
    if (names.length === 1 && names[0] === name) return {name, bytes: fs.readFileSync(path.join(folder, name))};
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error(`no ${name} in ${folder}: ${fs.readdirSync(folder).join(' ')}`);
}

// Sets the mark type field, as a change of its value, and waits for the
// view to take it.
async function setMask(page, mask) {
  await page.$eval('#index-mask', (e, mask) => { e.value = mask; e.dispatchEvent(new Event('change')); }, mask);
  await settled(page);
}

// Chooses a value of a select as a user does.
async function choose(page, selector, value) {
  await page.select(selector, value);
  await settled(page);
}

// Types a frame rate into the rate field, which must be shown.
async function typeRate(page, rate) {
  assert.strictEqual(await page.$eval('#index-rate-label', (e) => e.hidden), false, 'the rate field is shown');
  // All of it chosen with Ctrl+A: a triple click over BiDi chooses no more than a click does.
  await page.click('#index-rate');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  if (rate !== '') await page.type('#index-rate', rate);
  assert.strictEqual(await page.$eval('#index-rate', (e) => e.value), rate, 'the rate typed');
}

// The name of the list a form of --list is exported as, after the index's.
const k_export_suffixes = {edl: '.edl', ffmetadata: '.ffmetadata', comskip: '.txt', vdr: '.vdr', chapters: '.chapters.txt'};
const exportName = (page, form) => page.name_.replace(/\.[^.]*$/, '') + k_export_suffixes[form];

// Exports the breaks as a form of --list.
async function exportAs(page, form) {
  await choose(page, '#index-export-format', form);
  return download(page, '#index-export', exportName(page, form));
}

// Imports a list file through the chooser and waits for the view to take it.
async function importList(page, list) {
  await chooseFile(page, '#index-import', list);
  await page.waitForFunction((name) => document.querySelector('#view').dataset.imported === name, {timeout: 30000},
                             path.basename(list));
  await settled(page);
  await page.$eval('#view', (e) => { delete e.dataset.imported; });
}

// The programs that make real Comskip lists, as Debian installs them:
// each one's path on the PATH, or null.
function onPath(name) {
  for (const folder of (process.env.PATH || '').split(':')) {
    if (folder && fs.existsSync(path.join(folder, name))) return path.join(folder, name);
  }
  return null;
}
const k_list_makers = {ffmpeg: onPath('ffmpeg'), comskip: onPath('comskip')};
const k_missing_makers = Object.keys(k_list_makers).filter((name) => !k_list_makers[name])
  .map((name) => name + ' (the Debian package) is not installed').join('; ');

function runMaker(name, args) {
  const env = {PATH: process.env.PATH, HOME: scratch, LC_ALL: 'C'};
  const run = spawnSync(k_list_makers[name], args, {cwd: scratch, env});
  assert.strictEqual(run.error, undefined);
  // Comskip's status 1 says that it found no break, which is a failure here.
  assert.strictEqual(run.status, 0, `${name}: ${run.stdout}${run.stderr}`);
}

// Makes with ffmpeg at path a recording of 25 frames a second, MPEG-2 in
// MPEG-TS at 320x240: 30 s of show, four ads of 6 s each framed by a
// second of black and silence, and 30 s of show again (89 s).
function makeRecording(file) {
  const segments = [['testsrc', 440, 30], ['color=c=black', 0, 1], ['smptebars', 1000, 6], ['color=c=black', 0, 1],
                    ['rgbtestsrc', 700, 6], ['color=c=black', 0, 1], ['testsrc2', 1500, 6], ['color=c=black', 0, 1],
                    ['color=c=blue', 300, 6], ['color=c=black', 0, 1], ['testsrc', 440, 30]];
  const args = ['-v', 'error', '-y'];
  let chain = '';
  segments.forEach(([video, tone, seconds], n) => {
    const picture = video + (video.includes('=') ? ':' : '=') + 's=320x240:r=25';
    const sound = tone ? `sine=f=${tone}:r=48000` : 'anullsrc=r=48000:cl=stereo';
    for (const source of [picture, sound]) args.push('-f', 'lavfi', '-t', String(seconds), '-i', source);
    chain += `[${2 * n}:v][${2 * n + 1}:a]`;
  });
  chain += `concat=n=${segments.length}:v=1:a=1[v][a]`;
  args.push('-filter_complex', chain, '-map', '[v]', '-map', '[a]', '-c:v', 'mpeg2video', '-q:v', '5', '-c:a', 'mp2',
            '-b:a', '128k', '-f', 'mpegts', file);
  runMaker('ffmpeg', args);
}

// Runs Comskip on the recording with its lists in a folder of their own and
// the ini's text there; options go before the recording.
function runComskip(recording, folder, ini, options) {
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'comskip.ini'), ini);
  runMaker('comskip', ['--ini=' + path.join(folder, 'comskip.ini'), ...options, '--output=' + folder, recording]);
}

function sameBytes(actual, expected, what) {
  if (actual.equals(expected)) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) ++at;
  assert.fail(`${what}: ${actual.length} bytes against ${expected.length}, first difference at ${at}`);
}

describe('an index file', () => {
  let file;
  before(() => {
    // About 2000 s: breaks of 5000 records (about 167 s) at 500 s and 1668 s.
    file = generate('recording.idx', '60000', 'rising');
  });

  test('shows its length, records, bands and listing as the program lists them', async () => {
    const page = await openIndex(file);
    const native = listNative('recording.idx');
    assert.strictEqual(await listingOf(page), native);
    assert.deepStrictEqual(await bandsOf(page), runsOf(native));
    assert.strictEqual(await page.$eval('#index-records', (e) => e.textContent), '60000');
    assert.match(await page.$eval('#index-length', (e) => e.textContent), /^2001\.\d+ s \(0:33:21\.\d{3}\)$/);
    const accept = (await page.$eval('#index-import', (e) => e.accept)).split(',');
    for (const suffix of ['.edl', '.txt', '.ffmeta', '.Vprj', '.VPrj', '.chapters.xml', '.vdr', '.scf']) {
      assert.ok(accept.includes(suffix), `the chooser takes ${suffix}: ${accept}`);
    }
    // The tool bar's words name no option: those stand in the tooltips.
    const labels = await page.$$eval('#view .toolbar label', (all) => all.map((e) => e.textContent.trim()));
    assert.ok(labels.includes('Mark type') && labels.includes('Replace the breaks'), labels.join(' | '));
    assert.strictEqual(await page.$eval('#index-breaks-heading', (e) => e.textContent), '2 commercial breaks of mark type 1');
    assert.strictEqual(await page.$eval('#status', (e) => e.textContent), "recording.idx is opened as a recording's index file.");
    // Opened whole as what its name says, the file is offered as nothing else.
    assert.strictEqual(await page.$eval('#choice', (e) => e.hidden), true);
    for (const label of labels) assert.doesNotMatch(label, /--|\(-/, 'a label names an option');
    const none = listNative('recording.idx', 2);
    await setMask(page, '2');
    assert.strictEqual(await listingOf(page), none);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('saving with no edit gives the input back', async () => {
    const page = await openIndex(file);
    const saved = await download(page, '#index-save');
    assert.strictEqual(saved.name, 'recording.idx');
    sameBytes(saved.bytes, fs.readFileSync(file), 'the saved index');
    await page.close();
  });

  test('an edge dragged and a break added are saved as --replace --edl writes them', async () => {
    const page = await openIndex(file);
    const [first] = runsOf(await listingOf(page));
    await drag(page, Number(first[1]), Number(first[1]) + 60, {edits: true});
    await drag(page, 1000, 1100, {edits: true});
    const runs = runsOf(await listingOf(page));
    assert.strictEqual(runs.length, 3, await listingOf(page));
    assert.strictEqual(runs[0][0], first[0]);
    assert.ok(Math.abs(Number(runs[0][1]) - (Number(first[1]) + 60)) < 3, `moved edge ${runs[0][1]}`);
    assert.ok(Math.abs(Number(runs[1][0]) - 1000) < 3 && Math.abs(Number(runs[1][1]) - 1100) < 3, `added ${runs[1]}`);
    assert.deepStrictEqual(await bandsOf(page), runs);
    const listing = await listingOf(page);
    const saved = await download(page, '#index-save');
    const expected = markNative(file, 'page.edl', listing, true);
    sameBytes(saved.bytes, expected, 'the saved index');
    fs.writeFileSync(path.join(scratch, 'saved.idx'), saved.bytes);
    assert.strictEqual(listNative('saved.idx'), listing);

    const edl = await exportAs(page, 'edl');
    assert.strictEqual(edl.name, 'recording.edl');
    assert.strictEqual(edl.bytes.toString(), listing);
    const chapters = await exportAs(page, 'ffmetadata');
    assert.strictEqual(chapters.name, 'recording.ffmetadata');
    sameBytes(chapters.bytes, runNative('commercial', ['--list=ffmetadata', 'saved.idx']).stdout, 'the chapters');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('drags let go one after the other are all marked, in order', async () => {
    // Each drag is let go before the one before it has been marked: the
    // first pointer up starts the worker's work, the next drag follows at once.
    const page = await openIndex(file);
    const [first, second] = runsOf(await listingOf(page));
    await dragsAtOnce(page, [[Number(first[1]), Number(first[1]) + 60], [1000, 1100],
                             [Number(second[0]), Number(second[0]) - 40]]);
    // The view is busy from the first drag's end until the last is marked.
    await settled(page);
    const runs = runsOf(await listingOf(page));
    assert.strictEqual(runs.length, 3, await listingOf(page));
    assert.ok(Math.abs(Number(runs[0][1]) - (Number(first[1]) + 60)) < 3, `moved end ${runs[0][1]}`);
    assert.ok(Math.abs(Number(runs[1][0]) - 1000) < 3 && Math.abs(Number(runs[1][1]) - 1100) < 3, `added ${runs[1]}`);
    assert.ok(Math.abs(Number(runs[2][0]) - (Number(second[0]) - 40)) < 3, `moved start ${runs[2][0]}`);
    assert.strictEqual(runs[2][1], second[1]);
    const listing = await listingOf(page);
    const saved = await download(page, '#index-save');
    sameBytes(saved.bytes, markNative(file, 'page.edl', listing, true), 'the saved index');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('a drag begun before the edit before it is marked moves the break it took hold of', async () => {
    // The page's messages to its worker are held back while a break is
    // added and the next break's start is taken hold of; the add is marked
    // while the button is still down, which numbers that break one higher.
    const page = await openIndex(file);
    const [first, second] = runsOf(await listingOf(page));
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      const held = /** @type {(() => void)[]} */ ([]);
      let holding = true;
      Worker.prototype.postMessage = function (...args) {
        if (holding) held.push(() => post.apply(this, args));
        else post.apply(this, args);
      };
      window.orvaneLetGo = () => {
        holding = false;
        for (const send of held.splice(0)) send();
      };
    });
    const opened = await listingOf(page);
    await dragOnly(page, 1000, 1100);
    const y = await page.$eval('#index-timeline', (e) => e.getBoundingClientRect().top + e.clientHeight / 2 + 4);
    await page.mouse.move(await xOf(page, Number(second[0])), y);
    await page.mouse.down();
    assert.strictEqual(await listingOf(page), opened, 'the add waits for the worker');
    await page.evaluate(() => window.orvaneLetGo());
    await page.waitForFunction((opened) => document.querySelector('#index-listing').textContent !== opened, {}, opened);
    const added = await listingOf(page);
    await page.mouse.move(await xOf(page, Number(second[0]) - 40), y, {steps: 3});
    await page.mouse.up();
    await page.waitForFunction((added) => document.querySelector('#index-listing').textContent !== added, {}, added);
    await settled(page);
    const runs = runsOf(await listingOf(page));
    assert.strictEqual(runs.length, 3, await listingOf(page));
    assert.deepStrictEqual(runs[0], first);
    assert.ok(Math.abs(Number(runs[1][0]) - 1000) < 3 && Math.abs(Number(runs[1][1]) - 1100) < 3, `added ${runs[1]}`);
    assert.ok(Math.abs(Number(runs[2][0]) - (Number(second[0]) - 40)) < 3, `moved start ${runs[2][0]}`);
    assert.strictEqual(runs[2][1], second[1]);
    const listing = await listingOf(page);
    const saved = await download(page, '#index-save');
    sameBytes(saved.bytes, markNative(file, 'page.edl', listing, true), 'the saved index');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('each edit is --replace --edl of the page\'s list under the mask set then, on the file before it', async () => {
    // A break's end moved under mask 3, then a break added under mask 2:
    // the second edit rewrites bit 2 alone, so bit 1 keeps what the first
    // edit marked, which --replace --edl of the last list under mask 2 on
    // the input would undo.
    const page = await openIndex(file);
    await setMask(page, '3');
    const [first] = runsOf(await listingOf(page));
    await drag(page, Number(first[1]), Number(first[1]) + 60, {edits: true});
    const underThree = await listingOf(page);
    await setMask(page, '2');
    assert.strictEqual(await listingOf(page), underThree, 'mask 2 lists what mask 3 marked');
    await drag(page, 1000, 1100, {edits: true});
    const underTwo = await listingOf(page);
    assert.strictEqual(runsOf(underTwo).length, 3, underTwo);
    const saved = await download(page, '#index-save');
    fs.writeFileSync(path.join(scratch, 'after-three.idx'), markNative(file, 'three.edl', underThree, true, 3));
    const expected = markNative(path.join(scratch, 'after-three.idx'), 'two.edl', underTwo, true, 2);
    sameBytes(saved.bytes, expected, 'the saved index');
    assert.ok(!expected.equals(markNative(file, 'two.edl', underTwo, true, 2)), 'one command writes another file');
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('undo and redo walk every edit back to the input bytes and forth again', async () => {
    // A moved edge, an added break, a deleted one, the mark type changed,
    // and a Comskip list imported under it: five steps.
    const comskip = 'FILE PROCESSING COMPLETE  60000 FRAMES AT  2997\n-------------------\n3000\t6000\n';
    const list = path.join(scratch, 'undo.txt');
    fs.writeFileSync(list, comskip);
    const input = fs.readFileSync(file);
    const page = await openIndex(file);
    const opened = await listingOf(page);
    assert.strictEqual(await page.$eval('#index-undo', (e) => e.disabled), true);
    const [first] = runsOf(opened);
    await drag(page, Number(first[1]), Number(first[1]) + 60, {edits: true});
    await drag(page, 1000, 1100, {edits: true});
    await page.click('#index-breaks tbody tr:nth-child(3) button');
    await settled(page);
    await setMask(page, '3');
    await importList(page, list);
    const edited = await listingOf(page);
    const saved = await download(page, '#index-save');
    assert.match(await page.$eval('#index-saved', (e) => e.textContent), /^Saved recording\.idx to your downloads\. /);
    assert.strictEqual(await page.$eval('#view', (e) => e.dataset.unsaved), undefined, 'saved');

    const undo = async (how) => {
      if (how === 'key') {
        await page.focus('#index-timeline');
        await page.keyboard.down('Control');
        await page.keyboard.press('z');
        await page.keyboard.up('Control');
      } else {
        await page.click('#index-undo');
      }
      await settled(page);
    };
    const redo = async (how) => {
      if (how === 'key') {
        await page.focus('#index-timeline');
        await page.keyboard.down('Control');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Z');
        await page.keyboard.up('Shift');
        await page.keyboard.up('Control');
      } else {
        await page.click('#index-redo');
      }
      await settled(page);
    };
    for (const how of ['key', 'button', 'key', 'button', 'key']) await undo(how);
    assert.strictEqual(await page.$eval('#index-undo', (e) => e.disabled), true, 'nothing left to undo');
    assert.strictEqual(await page.$eval('#index-mask', (e) => e.value), '1');
    assert.strictEqual(await listingOf(page), opened);
    sameBytes((await download(page, '#index-save')).bytes, input, 'the index after every undo');

    for (const how of ['button', 'key', 'button', 'key', 'button']) await redo(how);
    assert.strictEqual(await page.$eval('#index-redo', (e) => e.disabled), true, 'nothing left to redo');
    assert.strictEqual(await page.$eval('#index-mask', (e) => e.value), '3');
    assert.strictEqual(await listingOf(page), edited);
    sameBytes((await download(page, '#index-save')).bytes, saved.bytes, 'the index after every redo');

    // An edit not saved asks before the page is left.
    await undo('button');
    assert.strictEqual(await page.$eval('#view', (e) => e.dataset.unsaved), 'true');
    const asked = new Promise((resolve) => page.once('dialog', (dialog) => { resolve(dialog.type()); dialog.accept(); }));
    await page.close({runBeforeUnload: true});
    assert.strictEqual(await asked, 'beforeunload');
    assert.deepStrictEqual(page.errors, []);
  });

  test('a deleted break and an imported Comskip list', async () => {
    const comskip = 'FILE PROCESSING COMPLETE  60000 FRAMES AT  2997\n-------------------\n3000\t6000\n9000\t12000\n';
    const list = path.join(scratch, 'recording.txt');
    fs.writeFileSync(list, comskip);
    for (const replace of [false, true]) {
      const page = await openIndex(file);
      await page.click('#index-breaks tbody tr:nth-child(2) button');
      await settled(page);
      const kept = await listingOf(page);
      assert.strictEqual(runsOf(kept).length, 1);
      if (replace) await page.click('#index-replace');
      await chooseFile(page, '#index-import', list);
      await page.waitForFunction((kept) => document.querySelector('#index-listing').textContent !== kept, {}, kept);
      await settled(page);
      const deleted = markNative(file, 'kept.edl', kept, true);
      fs.writeFileSync(path.join(scratch, 'kept.idx'), deleted);
      const expected = markNative(path.join(scratch, 'kept.idx'), 'recording.txt', comskip, replace);
      fs.writeFileSync(path.join(scratch, 'imported.idx'), expected);
      assert.strictEqual(await listingOf(page), listNative('imported.idx'), `replace ${replace}`);
      const saved = await download(page, '#index-save');
      sameBytes(saved.bytes, expected, `the saved index, replace ${replace}`);
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    }
  });

  test('a list of every format that --edl reads is marked as the program marks it', async () => {
    // Lists that --list writes of the index's breaks, at 25 frames a
    // second where the form counts frames, marked under mask 2 (which the
    // index lacks); and lists written by hand as other programs write them.
    const written = (form) => {
      const run = runNative('commercial', ['--list=' + form, '--fps=25', 'recording.idx']);
      assert.strictEqual(run.status, 0, run.stderr.toString());
      return run.stdout.toString();
    };
    const cases = [
      {name: 'written.edl', text: written('edl'), format: ''},
      {name: 'frames.edl', text: '#3012 #4686 3\n#30000\t#31000\t0\n', format: 'edl', fps: '25'},
      {name: 'written.ffmeta', text: written('ffmetadata'), format: ''},
      {name: 'written.txt', text: written('comskip'), format: 'comskip', headerRate: '25'},
      {name: 'header.txt', text: 'FILE PROCESSING COMPLETE  60000 FRAMES AT  2397\n-------------------\n3000\t6000\n', format: '',
       headerRate: '24000/1001'},
      {name: 'written.txt', text: written('comskip'), format: '', headerRate: '25'},
      {name: 'headless.txt', text: '3000\t6000\n9000\t12000\n', format: 'comskip', fps: '30000/1001'},
      {name: 'written.vdr', text: written('vdr'), format: 'vdr', fps: '25'},
      {name: 'written.chapters.txt', text: written('chapters'), format: ''},
      {name: 'rec.Vprj', format: 'videoredo',
       text: '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<VideoReDoProject Version="3">\n<CutList>\n' +
         '<Cut><CutTimeStart>1203600000</CutTimeStart> <CutTimeEnd>1873200000</CutTimeEnd> </Cut>\n' +
         '</CutList>\n</VideoReDoProject>\n'},
      {name: 'rec.VPrj', text: '<Version>2\n<Filename>rec.ts\n<Cut>1203600000:1873200000\n', format: ''},
      {name: 'rec.chapters.xml', format: 'beyondtv',
       text: '<cutlist>\n<Region><start comment="0:02:00.48">1204800000</start>' +
         '<end comment="0:03:07.44">1874400000</end></Region>\n</cutlist>\n'},
    ];
    for (const c of cases) {
      const list = path.join(scratch, c.name);
      fs.writeFileSync(list, c.text);
      const options = [...(c.format ? ['--edl-format=' + c.format] : []), ...(c.fps ? ['--fps=' + c.fps] : [])];
      const expected = markNative(file, c.name, c.text, false, 2, options);
      const page = await openIndex(file);
      await setMask(page, '2');
      await choose(page, '#index-import-format', c.format);
      if (c.fps) await typeRate(page, c.fps);
      await importList(page, list);
      const messages = await programLines(page, '#index-messages');
      const native = runNative('commercial', ['--edl', c.name, ...options, '-f', '2', '-i', 'recording.idx', '-o',
                                              'out.idx']);
      assert.strictEqual(messages, native.stderr.toString(), c.name);
      const saved = await download(page, '#index-save');
      sameBytes(saved.bytes, expected, `the saved index of ${c.name}`);
      fs.writeFileSync(path.join(scratch, 'imported.idx'), expected);
      assert.strictEqual(await listingOf(page), listNative('imported.idx', 2), c.name);
      // A Comskip header's rate fills the rate field, and an export at it
      // is the program's at --fps of that rate.
      const rate = await page.$eval('#index-rate', (e) => e.value);
      assert.strictEqual(rate, c.headerRate || (c.fps ? c.fps : ''), c.name);
      if (c.headerRate) {
        const exported = await exportAs(page, 'comskip');
        const native = runNative('commercial', ['--list=comskip', '--fps=' + c.headerRate, '-f', '2', 'imported.idx']);
        sameBytes(exported.bytes, native.stdout, `the Comskip list at the rate of ${c.name}`);
      }
      assert.deepStrictEqual(page.errors, [], c.name);
      await page.close();
    }
  });

  test('a frame list without its header needs a rate, and an edlx list is refused as the program refuses it', async () => {
    const cases = [
      {name: 'headless.txt', text: '3000\t6000\n'},
      {name: 'rec.edlx', text: '<region start="25758444" end="40544832"/>\n'},
    ];
    for (const c of cases) {
      const list = path.join(scratch, c.name);
      fs.writeFileSync(list, c.text);
      const native = runNative('commercial', ['--edl', c.name, '-f', '1', '-i', 'recording.idx', '-o', 'out.idx']);
      assert.notStrictEqual(native.status, 0, c.name);
      const page = await openIndex(file);
      const listing = await listingOf(page);
      await importList(page, list);
      assert.strictEqual(await programLines(page, '#index-messages'), native.stderr.toString());
      assert.strictEqual(await listingOf(page), listing);
      if (c.name === 'headless.txt') {
        assert.strictEqual(await page.$eval('#index-rate-label', (e) => e.hidden), false, 'the rate field is offered');
      }
      const saved = await download(page, '#index-save');
      sameBytes(saved.bytes, fs.readFileSync(file), `the saved index after ${c.name}`);
      await page.close();
    }
  });

  test('the lists that a real Comskip writes are marked as the program marks them', {
    skip: process.env.CI !== 'true' && k_missing_makers ? k_missing_makers : false,
  }, async () => {
    assert.strictEqual(k_missing_makers, '', 'the programs that make Comskip\'s lists');
    // Comskip's run with every output it has (VideoReDo 3 among them), and
    // one of VideoReDo 2, which shares its .VPrj name, on a recording of
    // ffmpeg's that is about as long as the index.
    const recording = path.join(scratch, 'rec.ts');
    makeRecording(recording);
    const every = path.join(scratch, 'comskip-every');
    const second = path.join(scratch, 'comskip-second');
    runComskip(recording, every, 'output_edl=1\nedl_skip_field=3\nglobal_threshold=0.95\nmin_show_segment_length=20\n' +
               'output_txt=1\noutput_videoredo3=1\noutput_btv=1\noutput_ffmeta=1\noutput_vdr=1\noutput_edlp=1\n' +
               'output_edlx=1\n', ['--scf']);
    runComskip(recording, second,
               'output_edl=0\nglobal_threshold=0.95\nmin_show_segment_length=20\noutput_videoredo=1\n', ['--quiet']);
    // 100 s of records without a mark; each list replaces the breaks that
    // the list before it marked, so each edit is --replace --edl on the
    // index as it stood.
    const index = generate('comskip.idx', '3000', 'rising');
    assert.strictEqual(listNative('comskip.idx'), '');
    const page = await openIndex(index);
    await page.click('#index-replace');
    const cases = [
      {list: path.join(every, 'rec.edl')},
      {list: path.join(every, 'rec.edlp')},
      {list: path.join(every, 'rec.ffmeta')},
      {list: path.join(every, 'rec.VPrj')},
      {list: path.join(second, 'rec.VPrj')},
      {list: path.join(every, 'rec.scf')},
      {list: path.join(every, 'rec.txt'), headerRate: '25'},
      {list: path.join(every, 'rec.vdr'), fps: '25'},
      {list: path.join(every, 'rec.edlx'), refused: true},
    ];
    const current = path.join(scratch, 'comskip-current.idx');
    fs.copyFileSync(index, current);
    for (const c of cases) {
      const name = path.basename(c.list);
      const what = path.relative(scratch, c.list);
      const text = fs.readFileSync(c.list);
      const options = c.fps ? ['--fps=' + c.fps] : [];
      fs.writeFileSync(path.join(scratch, name), text);
      const native = runNative('commercial', ['--edl', name, ...options, '--replace', '-f', '1',
                                              '-i', 'comskip-current.idx', '-o', 'out.idx']);
      assert.strictEqual(native.status === 0, !c.refused, `${what}: ${native.stderr}`);
      if (c.fps) await typeRate(page, c.fps);
      await importList(page, c.list);
      assert.strictEqual(await programLines(page, '#index-messages'), native.stderr.toString(), what);
      if (!c.refused) fs.writeFileSync(current, markNative(current, name, text, true, 1, options));
      const listing = await listingOf(page);
      assert.strictEqual(listing, listNative('comskip-current.idx'), what);
      if (!c.refused) assert.strictEqual(runsOf(listing).length, 1, `${what} marks Comskip's one break: ${text}`);
      if (c.headerRate) assert.strictEqual(await page.$eval('#index-rate', (e) => e.value), c.headerRate, what);
      const saved = await download(page, '#index-save');
      sameBytes(saved.bytes, fs.readFileSync(current), `the saved index after ${what}`);
    }
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('every --list form is exported as the program writes it', async () => {
    const page = await openIndex(file);
    const forms = await page.$$eval('#index-export-format option', (options) => options.map((o) => o.value));
    assert.deepStrictEqual(forms, ['edl', 'ffmetadata', 'comskip', 'vdr', 'chapters']);
    for (const form of forms) {
      await choose(page, '#index-export-format', form);
      const needsRate = !(await page.$eval('#index-rate-label', (e) => e.hidden));
      assert.strictEqual(needsRate, form === 'comskip' || form === 'vdr', form);
      const rates = needsRate ? ['25', '30000/1001', '23.976'] : [''];
      for (const rate of rates) {
        if (needsRate) await typeRate(page, rate);
        const exported = await exportAs(page, form);
        const expected = runNative('commercial', ['--list=' + form, ...(rate ? ['--fps=' + rate] : []), 'recording.idx']);
        assert.strictEqual(expected.status, 0, expected.stderr.toString());
        sameBytes(exported.bytes, expected.stdout, `--list=${form} --fps=${rate}`);
      }
      if (needsRate) await typeRate(page, '');
    }
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('an index of 50,000 breaks builds only the table rows in view, and a grid says how many', async () => {
    const many = generate('many.idx', String(1 << 18), 'rising', '50000');
    const native = listNative('many.idx');
    const lines = native.split('\n').filter((l) => l !== '');
    assert.strictEqual(lines.length, 50000);
    const page = await openIndex(many);
    assert.strictEqual(await page.$eval('#index-breaks', (e) => e.getAttribute('role')), 'grid');
    assert.strictEqual(await page.$eval('#index-breaks', (e) => e.getAttribute('aria-rowcount')), '50001');
    assert.deepStrictEqual(await page.$$eval('#index-breaks thead th', (cells) => cells.map((c) => c.getAttribute('role'))),
                           Array(6).fill('columnheader'));
    const rows = async () => page.$$eval('#index-breaks tbody tr', (rows) =>
      rows.map((row) => [row.getAttribute('aria-rowindex'), row.children[3].textContent, row.children[4].textContent]));
    const first = await rows();
    assert.ok(first.length > 0 && first.length < 100, `${first.length} rows built`);
    assert.deepStrictEqual(first[0], ['2', ...lines[0].split('\t').slice(0, 2)]);
    // Scrolled to its end, the table shows the last breaks.
    await page.$eval('#index-breaks-box', (box) => { box.scrollTop = box.scrollHeight; });
    await page.waitForFunction(() => document.querySelector('#index-breaks tbody tr:last-child')
      ?.getAttribute('aria-rowindex') === '50001');
    const last = await rows();
    assert.ok(last.length < 100, `${last.length} rows built`);
    assert.deepStrictEqual(last[last.length - 1], ['50001', ...lines[49999].split('\t').slice(0, 2)]);
    // The listing shows its first 1,000 breaks and says how many more there are.
    assert.strictEqual(await listingOf(page), lines.slice(0, 1000).map((l) => l + '\n').join(''));
    assert.match(await page.$eval('#index-listing-rest', (e) => e.textContent), /^and 49000 more/);
    assert.deepStrictEqual(await bandsOf(page), runsOf(native));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('an index whose times do not rise is shown but not edited', async () => {
    const back = generate('back.idx', '3000', 'alternating');
    const page = await openIndex(back);
    assert.match(await page.$eval('#index-not-editable', (e) => e.textContent),
                 /do not rise \(record 3 is earlier than the record before it\).*viewed but not edited/);
    const listing = runNative('commercial', ['--list', 'back.idx']).stdout.toString();
    assert.strictEqual(await listingOf(page), listing);
    assert.strictEqual(await page.$eval('#index-import', (e) => e.disabled), true);
    await drag(page, 0.2, 0.6, {edits: false});
    assert.strictEqual(await listingOf(page), listing);
    await page.close();
  });

  test('a file opened after another leaves none of the other\'s view, nor its readiness', async () => {
    const snapshot = path.join(scratch, 'first.snapshot');
    fs.copyFileSync(process.env.ORVANE_SAMPLE, snapshot);
    const stream = path.join(scratch, 'second.ts');
    const bytes = Buffer.alloc(8 * 188 * 2);
    for (let i = 0; i < 16; ++i) bytes[i * 188] = 0x47;
    fs.writeFileSync(stream, bytes);
    const page = await openIndex(snapshot);
    await chooseFile(page, '#picker', stream);
    await page.waitForSelector('#choice:not([hidden])');
    assert.deepStrictEqual(await page.$eval('#view', (e) => [e.children.length, e.hasAttribute('data-ready'),
                                                             e.hasAttribute('data-view')]), [0, false, false]);
    await page.close();
  });

  test('another file chosen over edits not saved asks first, and keeps them when told to', async () => {
    const other = path.join(scratch, 'other.snapshot');
    fs.copyFileSync(process.env.ORVANE_SAMPLE, other);
    const page = await openIndex(file);
    await drag(page, 1000, 1100, {edits: true});
    const edited = await listingOf(page);
    const choose = async (answer) => {
      const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
        resolve([dialog.type(), dialog.message()]);
        answer === 'accept' ? dialog.accept() : dialog.dismiss();
      }));
      await chooseFile(page, '#picker', other);
      return asked;
    };
    assert.deepStrictEqual(await choose('dismiss'),
                           ['confirm', 'Your changes to recording.idx are not saved. Open other.snapshot and lose them?']);
    assert.deepStrictEqual(await page.$eval('#view', (e) => [e.dataset.view, e.dataset.unsaved, e.hasAttribute('data-ready')]),
                           ['index', 'true', true]);
    assert.strictEqual(await listingOf(page), edited);
    await choose('accept');
    await page.waitForSelector('#view[data-view="snapshot"][data-ready]', {timeout: 60000});
    assert.strictEqual(await page.$eval('#view', (e) => e.hasAttribute('data-unsaved')), false);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

  test('a snapshot named as an index is offered as one, and gets the program\'s refusal', async () => {
    const snapshot = path.join(scratch, 'guide.idx');
    fs.copyFileSync(process.env.ORVANE_SAMPLE, snapshot);
    const page = await openIndex(snapshot);
    // Opened as the snapshot it is, it is offered as what its name says, and only so.
    await page.waitForSelector('#choice:not([hidden])');
    assert.deepStrictEqual(await page.$$eval('#choice button', (all) => all.map((e) => [e.id, e.hidden])),
                           [['as-snapshot', true], ['as-index', false]]);
    await page.click('#as-index');
    await page.waitForSelector('#index-messages:not([hidden])');
    const refusal = runNative('commercial', ['--list', 'guide.idx']);
    assert.strictEqual(refusal.status, 1);
    assert.strictEqual(await programLines(page, '#index-messages'), refusal.stderr.toString());
    // Said in words, the program's line under a closed "details" toggle that opens with a click.
    assert.deepStrictEqual(await sentences(page, '#index-messages'),
                           ["guide.idx is a guide snapshot, not a recording's index file, so its breaks are neither shown nor changed."]);
    assert.doesNotMatch(await page.$eval('#index-messages', (e) => e.innerText), /\*\*\*/);
    await page.click('#index-messages summary');
    assert.match(await page.$eval('#index-messages', (e) => e.innerText), /\*\*\* ERROR: guide\.idx is a guide snapshot/);
    assert.strictEqual(await page.$eval('#index-import', (e) => e.disabled), true);
    // Refused as an index, it is offered as a snapshot again.
    await page.waitForSelector('#as-snapshot:not([hidden])');
    await page.close();
  });
});
