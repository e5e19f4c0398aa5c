// node index_view_bench.cjs PAGE INDEX RUNS: the index view's timings in
// headless chromium for one large index (see index_view.sh): from choosing
// the file to its view ready, then one edge dragged (from the button let go
// to the time line showing the edge snapped, and to the whole view drawn
// anew once it is marked, measured in the page) and the index saved (to the
// download finished); the longest task on the page's main thread from
// choosing the file to the download (PerformanceObserver's longtask
// entries, 50 ms and over), and the renderer's peak resident memory
// (VmHWM, the largest of the browser's renderer processes) against the
// file's size; then from choosing the Records tab to its rows drawn and to
// its summary shown. Times best of RUNS, each run in a browser of its own;
// the longest task and the memory the largest of the runs.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {renderer_peak} = require('./renderer_memory.cjs');
const puppeteer = require('puppeteer-core');

const [page_file, index_file, runs_text] = process.argv.slice(2);
const runs = Number(runs_text) || 3;

async function once(folder) {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 900});
    await page.evaluateOnNewDocument(() => {
      window.longestTask = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
      }).observe({type: 'longtask', buffered: true});
    });
    await page.goto('file://' + path.resolve(page_file));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
    const opened = process.hrtime.bigint();
    await chooser.accept([path.resolve(index_file)]);
    await page.waitForSelector('#view[data-ready]', {timeout: 120000, polling: 'mutation'});
    const drawn = Number(process.hrtime.bigint() - opened) / 1e9;
    const breaks = Number(await page.$eval('#view', (view) => view.dataset.breaks));

    // The first band's end dragged a little to the right; the page notes
    // when the button is let go and when the view is no longer busy.
    const at = await page.$eval('#index-timeline', (canvas) => {
      const box = canvas.getBoundingClientRect();
      const pad = Number(canvas.dataset.pad);
      const length = Number(canvas.dataset.lengthSeconds);
      const [[, last]] = window.orvaneIndexBreaks(0, 1);
      window.editTimes = {up: 0, shown: 0, drawn: 0};
      canvas.addEventListener('pointerup', () => { window.editTimes.up = performance.now(); }, {capture: true});
      const view = document.querySelector('#view');
      new MutationObserver(() => {
        const times = window.editTimes;
        if (times.up && view.dataset.pending && !times.shown) times.shown = performance.now();
        if (times.up && !view.dataset.busy && !times.drawn) times.drawn = performance.now();
      }).observe(view, {attributes: true, attributeFilter: ['data-busy', 'data-pending']});
      return {x: box.left + pad + (Number(last) / length) * (box.width - 2 * pad), y: box.top + box.height / 2 + 4};
    });
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 10, at.y, {steps: 4});
    await page.mouse.up();
    await page.waitForFunction(() => window.editTimes.drawn, {timeout: 120000});
    const {shown, edit} = await page.evaluate(() => {
      const times = window.editTimes;
      return {shown: ((times.shown || times.drawn) - times.up) / 1000, edit: (times.drawn - times.up) / 1000};
    });

    const session = await page.createCDPSession();
    const target = fs.mkdtempSync(path.join(folder, 'save-'));
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: target, eventsEnabled: true});
    const saved = new Promise((resolve) => {
      session.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') resolve(); });
    });
    const save_started = process.hrtime.bigint();
    await page.click('#index-save');
    await saved;
    const save = Number(process.hrtime.bigint() - save_started) / 1e9;
    await new Promise((resolve) => setTimeout(resolve, 200));
    const longest = (await page.evaluate(() => window.longestTask)) / 1000;
    const peak = renderer_peak(browser.process().pid);
    await session.detach();

    const records_started = process.hrtime.bigint();
    await page.click('#index-tab-records');
    await page.waitForSelector('#index-records-rows[data-ready]', {timeout: 60000});
    const records = Number(process.hrtime.bigint() - records_started) / 1e9;
    await page.waitForSelector('#index-records-view[data-summary-ready]', {timeout: 60000});
    const summary = Number(process.hrtime.bigint() - records_started) / 1e9;
    return {drawn, shown, edit, save, longest, peak, breaks, records, summary};
  } finally {
    await browser.close();
  }
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-index-bench-'));
  const best = {drawn: Infinity, shown: Infinity, edit: Infinity, save: Infinity, records: Infinity, summary: Infinity};
  const worst = {longest: 0, peak: 0};
  let breaks = 0;
  try {
    for (let i = 0; i < runs; ++i) {
      const run = await once(folder);
      for (const key in best) best[key] = Math.min(best[key], run[key]);
      for (const key in worst) worst[key] = Math.max(worst[key], run[key]);
      breaks = run.breaks;
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
  const size = fs.statSync(index_file).size;
  console.log(`index of ${size / 32} records (${(size / 1048576).toFixed(1)} MiB), ${breaks} breaks, best of ${runs}:`);
  console.log(`  chosen to view ready            ${best.drawn.toFixed(3)} s`);
  console.log(`  edge let go to time line drawn  ${best.shown.toFixed(3)} s (the edge snapped, being marked)`);
  console.log(`  edge let go to view drawn       ${best.edit.toFixed(3)} s (marked: time line, table, listing)`);
  console.log(`  saved (download finished)       ${best.save.toFixed(3)} s`);
  console.log(`  Records tab to rows drawn       ${best.records.toFixed(3)} s`);
  console.log(`  Records tab to summary shown    ${best.summary.toFixed(3)} s`);
  console.log(`  longest main-thread task        ${worst.longest.toFixed(3)} s (0 for none of 50 ms or more)`);
  console.log(`  renderer peak resident memory   ${(worst.peak / 1048576).toFixed(0)} MiB, ${(worst.peak / size).toFixed(2)} times the file`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
