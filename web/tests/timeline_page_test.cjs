// The index view's time line in headless Chromium (or Firefox: BROWSER=
// firefox, over WebDriver BiDi) on a two-hour index with a break of two
// seconds: zoomed with the wheel and the buttons, panned, the break's edge
// dragged; edited from the keyboard alone; its lanes of each flag bit;
// and, in Chromium, pinched and dragged with a finger. Each saved index is compared byte for byte with
// `commercial --replace --edl` of the page's listing, and each moved edge
// with the index's own record times.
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
requireBrowser('time line tests', k_browser_program, k_firefox ? 'firefox-esr' : 'chromium');

let scratch;
const open_browsers = new Set();

before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-timeline-'));
});

after(async () => {
  for (const owner of open_browsers) await owner.close().catch(() => {});
  fs.rmSync(scratch, {recursive: true, force: true});
});

// A browser of its own for each page (Firefox's downloads go to its folder).
function launch() {
  return launchBrowser({home: scratch, downloadsIn: scratch});
}

function runNative(program, args) {
  const run = spawnSync(programs[program], args, {cwd: scratch, env: {TZ: 'UTC', LC_ALL: 'C'}, maxBuffer: 1 << 30});
  assert.strictEqual(run.error, undefined);
  assert.strictEqual(run.status, 0, run.stderr.toString());
  return run.stdout;
}

// `commercial --replace --edl LIST -f 1` on a copy of the index: the marked bytes.
function markNative(file, listing) {
  const copy = path.join(scratch, 'native.idx');
  fs.copyFileSync(file, copy);
  fs.writeFileSync(path.join(scratch, 'page.edl'), listing);
  runNative('commercial', ['--edl', 'page.edl', '--replace', '-f', '1', 'native.idx']);
  return fs.readFileSync(copy);
}

function sameBytes(actual, expected, what) {
  if (actual.equals(expected)) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) ++at;
  assert.fail(`${what}: ${actual.length} bytes against ${expected.length}, first difference at ${at}`);
}

// A time as --list prints it, in nanoseconds.
function nanoseconds(text) {
  const [whole, part = ''] = text.split('.');
  return BigInt(whole) * 1000000000n + BigInt(part.padEnd(9, '0'));
}

// Each record's offset from record 1, in nanoseconds (record 0's is none).
function recordOffsets(file) {
  const bytes = fs.readFileSync(file);
  const records = Math.floor(bytes.length / 32);
  const base = bytes.readBigUInt64BE(32 + 16);
  const offsets = [null];
  for (let n = 1; n < records; ++n) offsets.push(bytes.readBigUInt64BE(n * 32 + 16) - base);
  return offsets;
}

// The number of the record whose offset is the time's, which must be one.
function recordAt(offsets, text) {
  const n = offsets.indexOf(nanoseconds(text));
  assert.ok(n > 0, `${text} is a record's time`);
  return n;
}

async function openIndex(file) {
  const owner = await launch();
  open_browsers.add(owner);
  const page = await owner.newPage();
  page.owner_ = owner;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport({width: 1280, height: 900});
  await page.goto('file://' + process.env.ORVANE_PAGE);
  if (k_firefox) await (await page.$('#picker')).uploadFile(file);
  else {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
    await chooser.accept([file]);
  }
  await page.waitForSelector('#view[data-ready]', {timeout: 60000});
  return page;
}

async function closePage(page) {
  open_browsers.delete(page.owner_);
  await page.owner_.close();
}

const listingOf = (page) => page.$eval('#index-listing', (e) => e.textContent);
const runsOf = (listing) => listing.split('\n').filter((l) => l !== '').map((l) => l.split('\t').slice(0, 2));
const viewOf = (page) => page.$eval('#index-timeline', (e) => ({start: Number(e.dataset.viewStart),
                                                                 span: Number(e.dataset.viewSpan)}));

// Waits until the listing differs from before and the view has taken the change.
async function changed(page, before) {
  await page.waitForFunction((before) => document.querySelector('#index-listing').textContent !== before,
                             {timeout: 30000}, before);
  await page.waitForFunction(() => !document.querySelector('#view').dataset.busy, {timeout: 30000});
}

// The page's x of a time, and the y of the bands' middle, as the view draws them.
async function pointAt(page, seconds) {
  return page.$eval('#index-timeline', (canvas, seconds) => {
    const box = canvas.getBoundingClientRect();
    const pad = Number(canvas.dataset.pad);
    const start = Number(canvas.dataset.viewStart);
    const span = Number(canvas.dataset.viewSpan);
    return {x: box.left + pad + ((seconds - start) / span) * (box.width - 2 * pad), y: box.top + 42,
            scaleY: box.top + 8};
  }, seconds);
}

// The time at the page's x, as the view draws it.
async function secondsAt(page, x) {
  return page.$eval('#index-timeline', (canvas, x) => {
    const box = canvas.getBoundingClientRect();
    const pad = Number(canvas.dataset.pad);
    const start = Number(canvas.dataset.viewStart);
    const span = Number(canvas.dataset.viewSpan);
    return start + ((x - box.left - pad) / (box.width - 2 * pad)) * span;
  }, x);
}

// Saves the index and gives the bytes that the browser downloaded.
async function save(page) {
  if (k_firefox) {
    const folder = page.owner_.download_folder;
    for (const name of fs.readdirSync(folder)) fs.rmSync(path.join(folder, name));
    await page.click('#index-save');
    for (let waited = 0; waited < 30000; waited += 50) {
      const names = fs.readdirSync(folder);
      if (names.length === 1 && names[0] === 'two-hours.idx') return fs.readFileSync(path.join(folder, names[0]));
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('no download in ' + folder);
  }
  const session = await page.createCDPSession();
  const folder = fs.mkdtempSync(path.join(scratch, 'download-'));
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
  const done = new Promise((resolve, reject) => {
    session.on('Browser.downloadProgress', (event) => {
      if (event.state === 'completed') resolve();
      if (event.state === 'canceled') reject(new Error('download canceled'));
    });
  });
  await page.click('#index-save');
  await done;
  await session.detach();
  return fs.readFileSync(path.join(folder, 'two-hours.idx'));
}

async function savedAsProgramMarks(page, file) {
  const listing = await listingOf(page);
  sameBytes(await save(page), markNative(file, listing), 'the saved index');
}

describe('a two-hour index with a break of two seconds', () => {
  let file;
  let offsets;
  before(() => {
    // 216,000 records a frame apart (about 7200 s), breaks of 5000 records
    // every 1168 s, and one of two seconds at an hour.
    file = path.join(scratch, 'two-hours.idx');
    runNative('make_big_index', [file, '216000', 'rising']);
    fs.writeFileSync(path.join(scratch, 'short.edl'), '3600\t3602\t3\n');
    runNative('commercial', ['--edl', 'short.edl', '-f', '1', 'two-hours.idx']);
    offsets = recordOffsets(file);
  });

  test('zoomed with the wheel and the buttons, panned, and an edge of the short break dragged', async () => {
    const page = await openIndex(file);
    const runs = runsOf(await listingOf(page));
    const short = runs.findIndex((run) => run[0].startsWith('3600.'));
    assert.ok(short > 0, await listingOf(page));
    const fit = await viewOf(page);
    assert.ok(fit.start === 0 && Math.abs(fit.span - 7200) < 10, JSON.stringify(fit));
    const ticks = await page.$eval('#index-timeline', (e) => Number(e.dataset.tickStep));
    assert.strictEqual(ticks, 300, 'five minutes between the ticks of two hours at 1280 px');

    // The wheel zooms about the pointer: the time under it keeps its place.
    let at = await pointAt(page, 3601);
    at.x = Math.round(at.x);
    const under = await secondsAt(page, at.x);
    await page.mouse.move(at.x, at.y);
    for (let i = 0; i < 4; ++i) await page.mouse.wheel({deltaY: -500});
    await page.waitForFunction((span) => Number(document.querySelector('#index-timeline').dataset.viewSpan) < span,
                               {}, 1000);
    const zoomed = await viewOf(page);
    const stays = await secondsAt(page, at.x);
    assert.ok(Math.abs(stays - under) < zoomed.span / 1000, `the time under the pointer stays: ${stays}, ${under}`);
    await page.click('#index-zoom-in');
    const closer = await viewOf(page);
    assert.ok(Math.abs(closer.span - zoomed.span / 2) < 1e-6, `${closer.span} is half of ${zoomed.span}`);
    assert.ok(closer.span >= 1, 'no closer than a second');
    const step = await page.$eval('#index-timeline', (e) => Number(e.dataset.tickStep));
    assert.ok([1, 2, 5].includes(step), `a round step of ${step} s`);

    // A drag on the scale pans by the distance dragged.
    at = await pointAt(page, 3601);
    await page.mouse.move(at.x, at.scaleY);
    await page.mouse.down();
    await page.mouse.move(at.x + 100, at.scaleY, {steps: 4});
    await page.mouse.up();
    const panned = await viewOf(page);
    const inner = await page.$eval('#index-timeline', (e) => e.getBoundingClientRect().width - 16);
    assert.ok(Math.abs(panned.start - (closer.start - (100 / inner) * closer.span)) < 1e-6, 'panned');
    assert.strictEqual(panned.span, closer.span);

    // Over the short break's end the cursor resizes and the title names it.
    const [first, last] = runs[short];
    at = await pointAt(page, Number(last));
    await page.mouse.move(at.x, at.y);
    assert.strictEqual(await page.$eval('#index-timeline', (e) => e.style.cursor), 'ew-resize');
    assert.strictEqual(await page.$eval('#index-timeline', (e) => e.title),
                       `Break ${short + 1} of ${runs.length}: 1:00:00.029 to 1:00:01.998. Drag to move its end.`);
    const inside = await pointAt(page, 3601);
    await page.mouse.move(inside.x, inside.y);
    assert.strictEqual(await page.$eval('#index-timeline', (e) => e.style.cursor), 'move');

    // The end dragged a second later.
    const before = await listingOf(page);
    const to = await pointAt(page, Number(last) + 1);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move((at.x + to.x) / 2, at.y, {steps: 3});
    await page.mouse.move(to.x, to.y, {steps: 3});
    await page.mouse.up();
    await changed(page, before);
    const moved = runsOf(await listingOf(page))[short];
    assert.strictEqual(moved[0], first);
    assert.ok(Math.abs(Number(moved[1]) - (Number(last) + 1)) < 0.05, `the end at ${moved[1]}`);
    recordAt(offsets, moved[1]);
    const said = await page.$eval('#index-timeline-status', (e) => e.textContent);
    assert.ok(said.startsWith(`Break ${short + 1} of`), said);
    await savedAsProgramMarks(page, file);

    // A drag inside the band moves the whole break, one step to undo.
    const moving = await listingOf(page);
    const grab = await pointAt(page, Number(first) + 0.5);
    const drop = await pointAt(page, Number(first) + 2.5);
    await page.mouse.move(grab.x, grab.y);
    await page.mouse.down();
    await page.mouse.move(drop.x, drop.y, {steps: 4});
    await page.mouse.up();
    await changed(page, moving);
    const shifted = runsOf(await listingOf(page))[short];
    for (const k of [0, 1]) {
      const wanted = Number(moved[k]) + 2;
      assert.ok(Math.abs(Number(shifted[k]) - wanted) < 0.05, `edge ${k} at ${shifted[k]}, not ${wanted}`);
      recordAt(offsets, shifted[k]);
    }
    await savedAsProgramMarks(page, file);
    const shiftedListing = await listingOf(page);
    await page.click('#index-undo');
    await changed(page, shiftedListing);
    assert.strictEqual(await listingOf(page), moving);

    await page.click('#index-zoom-fit');
    assert.deepStrictEqual(await viewOf(page), fit);
    assert.deepStrictEqual(page.errors, []);
    await closePage(page);
  });

  test('edited from the keyboard: choose, an edge by a record and by a second, delete, add', async () => {
    const page = await openIndex(file);
    const runs = runsOf(await listingOf(page));
    const short = runs.findIndex((run) => run[0].startsWith('3600.'));
    // The time line is the next Tab stop after the Fit button.
    await page.click('#index-zoom-in');
    await page.focus('#index-zoom-fit');
    await page.keyboard.press('Tab');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'index-timeline');
    const status = () => page.$eval('#index-timeline-status', (e) => e.textContent);
    await page.click('#index-zoom-fit');
    await page.focus('#index-timeline');
    for (let i = 0; i <= short; ++i) await page.keyboard.press('ArrowRight');
    assert.strictEqual(await status(), `Break ${short + 1} of ${runs.length}: 1:00:00.029 to 1:00:01.998; its start is ` +
                       'chosen.');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press(']');
    assert.match(await status(), /its end is chosen\.$/);

    /** Presses a key with modifiers and waits for the listing to change. */
    const edit = async (key, modifiers = []) => {
      const before = await listingOf(page);
      for (const m of modifiers) await page.keyboard.down(m);
      await page.keyboard.press(key);
      for (const m of modifiers.reverse()) await page.keyboard.up(m);
      await changed(page, before);
      return runsOf(await listingOf(page));
    };
    const lastRecord = recordAt(offsets, runs[short][1]);
    let now = await edit('ArrowRight', ['Alt']);
    assert.strictEqual(recordAt(offsets, now[short][1]), lastRecord + 1, 'the end a record later');
    assert.strictEqual(now[short][0], runs[short][0]);
    now = await edit('ArrowLeft', ['Alt']);
    now = await edit('ArrowLeft', ['Alt']);
    assert.strictEqual(recordAt(offsets, now[short][1]), lastRecord - 1, 'the end two records earlier');
    await page.keyboard.press('[');
    const startRecord = recordAt(offsets, runs[short][0]);
    now = await edit('ArrowLeft', ['Alt', 'Shift']);
    const start = nanoseconds(now[short][0]);
    const wanted = nanoseconds(runs[short][0]) - 1000000000n;
    assert.ok(start - wanted < 20000000n && wanted - start < 20000000n, `the start a second earlier: ${now[short][0]}`);
    assert.ok(recordAt(offsets, now[short][0]) < startRecord - 25);
    assert.match(await status(), /its start is chosen\.$/);
    await savedAsProgramMarks(page, file);

    await page.focus('#index-timeline');
    now = await edit('Delete');
    assert.strictEqual(now.length, runs.length - 1);
    assert.ok(!now.some((run) => run[0].startsWith('3599.')), 'the short break deleted');
    assert.strictEqual(await status(), `Break ${short + 1} of ${runs.length - 1}: 1:06:43.966 to 1:09:30.766; its start ` +
                       'is chosen.');

    // n adds a second in the middle of the stretch in view.
    await page.keyboard.press('+');
    await page.keyboard.press('+');
    const view = await viewOf(page);
    const middle = view.start + view.span / 2;
    now = await edit('n');
    assert.strictEqual(now.length, runs.length);
    const added = now.find((run) => Math.abs(Number(run[0]) - (middle - 0.5)) < 0.05);
    assert.ok(added && Math.abs(Number(added[1]) - (middle + 0.5)) < 0.05, `a second at ${middle}: ${added}`);
    recordAt(offsets, added[0]);
    recordAt(offsets, added[1]);
    await savedAsProgramMarks(page, file);

    // Tab leaves the time line.
    await page.focus('#index-timeline');
    await page.keyboard.press('Tab');
    assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), 'index-timeline');
    assert.deepStrictEqual(page.errors, []);
    await closePage(page);
  });

  test('steps of records and of a second pressed at once all count, in the order pressed', async () => {
    const page = await openIndex(file);
    const runs = runsOf(await listingOf(page));
    const short = runs.findIndex((run) => run[0].startsWith('3600.'));
    await page.focus('#index-timeline');
    for (let i = 0; i <= short; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press(']');
    const before = await listingOf(page);
    // Two records later, then a second later, with no wait between them.
    await page.keyboard.down('Alt');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Alt');
    await changed(page, before);
    const now = runsOf(await listingOf(page));
    const wanted = offsets[recordAt(offsets, runs[short][1]) + 2] + 1000000000n;
    const end = nanoseconds(now[short][1]);
    recordAt(offsets, now[short][1]);
    assert.ok(end - wanted < 20000000n && wanted - end < 20000000n, `the end two records and a second later: ${now[short][1]}`);
    assert.strictEqual(now[short][0], runs[short][0]);
    await savedAsProgramMarks(page, file);
    assert.deepStrictEqual(page.errors, []);
    await closePage(page);
  });

  test('a lane for each mark type the file holds, asked for with its checkbox', async () => {
    const marked = path.join(scratch, 'lanes.idx');
    fs.copyFileSync(file, marked);
    fs.writeFileSync(path.join(scratch, 'four.edl'), '100\t160\t3\n3000\t3010.5\t3\n');
    runNative('commercial', ['--edl', 'four.edl', '-f', '4', 'lanes.idx']);
    const page = await openIndex(marked);
    await page.waitForSelector('#index-lanes:not([hidden])');
    const bits = () => page.$$eval('#index-lanes input', (inputs) => inputs.map((input) => input.value));
    assert.deepStrictEqual(await bits(), ['1', '4']);
    await page.click('#index-lane-4');
    await page.waitForFunction(() => document.querySelector('#index-timeline').dataset.lanes === '4');
    const [[bit, first, last]] = await page.evaluate(() => window.orvaneIndexLanes());
    assert.strictEqual(bit, 4);
    const native = runsOf(runNative('commercial', ['--list', '-f', '4', 'lanes.idx']).toString());
    assert.deepStrictEqual(first.map((t, i) => [t, last[i]]).map(([a, b]) => [a.toFixed(6), b.toFixed(6)]),
                           native.map(([a, b]) => [Number(a).toFixed(6), Number(b).toFixed(6)]));
    const height = await page.$eval('#index-timeline', (e) => e.getBoundingClientRect().height);
    assert.ok(height > 72, `the lane makes the time line taller: ${height} px`);

    // A break added under mark type 2 brings its checkbox.
    await page.$eval('#index-mask', (e) => { e.value = '2'; e.dispatchEvent(new Event('change')); });
    await page.waitForFunction(() => !document.querySelector('#view').dataset.busy);
    await page.focus('#index-timeline');
    const before = await listingOf(page);
    await page.keyboard.press('n');
    await changed(page, before);
    await page.waitForFunction(() => document.querySelectorAll('#index-lanes input').length === 3);
    assert.deepStrictEqual(await bits(), ['1', '2', '4']);
    assert.strictEqual(await page.$eval('#index-lane-4', (e) => e.checked), true);
    assert.deepStrictEqual(page.errors, []);
    await closePage(page);
  });

  test('pinched to zoom and an edge dragged with a finger', {skip: k_firefox && 'touch is driven in Chromium'},
       async () => {
         const page = await openIndex(file);
         const runs = runsOf(await listingOf(page));
         const short = runs.findIndex((run) => run[0].startsWith('3600.'));
         const session = await page.createCDPSession();
         const touch = (type, points) => session.send('Input.dispatchTouchEvent', {
           type, touchPoints: points.map(([x, y], id) => ({x, y, id})),
         });
         // Two fingers spread from 20 px apart to 600, about the short break.
         const at = await pointAt(page, 3601);
         for (let round = 0; round < 2; ++round) {
           const fingers = (half) => [[at.x - half, at.y], [at.x + half, at.y]];
           await touch('touchStart', fingers(10));
           for (let half = 10; half <= 300; half += 58) await touch('touchMove', fingers(half));
           await touch('touchEnd', []);
         }
         const pinched = await viewOf(page);
         assert.ok(pinched.span < 60, `a span of ${pinched.span} s after the pinches`);
         assert.ok(pinched.start < 3601 && pinched.start + pinched.span > 3601, 'the break still in view');

         // A finger drags the start a second earlier.
         const before = await listingOf(page);
         const from = await pointAt(page, Number(runs[short][0]));
         const to = await pointAt(page, Number(runs[short][0]) - 1);
         await touch('touchStart', [[from.x, from.y]]);
         for (let k = 1; k <= 4; ++k) await touch('touchMove', [[from.x + ((to.x - from.x) * k) / 4, from.y]]);
         await touch('touchEnd', []);
         await changed(page, before);
         const moved = runsOf(await listingOf(page))[short];
         assert.strictEqual(moved[1], runs[short][1]);
         assert.ok(Math.abs(Number(moved[0]) - (Number(runs[short][0]) - 1)) < 0.05, `the start at ${moved[0]}`);
         recordAt(offsets, moved[0]);
         await savedAsProgramMarks(page, file);
         await session.detach();
         assert.deepStrictEqual(page.errors, []);
         await closePage(page);
       });
});
