// node index_view_bench.cjs PAGE INDEX RUNS: the index view's timings in
// headless chromium for one large index (see index_view.sh): from choosing
// the file to its time line drawn, then one edge dragged and the index
// saved (to the download finished). Best of RUNS.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [page_file, index_file, runs_text] = process.argv.slice(2);
const runs = Number(runs_text) || 3;

async function once(browser, folder) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.goto('file://' + path.resolve(page_file));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
  const opened = process.hrtime.bigint();
  await chooser.accept([path.resolve(index_file)]);
  await page.waitForSelector('#view[data-ready]', {timeout: 60000});
  const drawn = Number(process.hrtime.bigint() - opened) / 1e9;

  // The first band's end dragged a little to the right.
  const at = await page.$eval('#index-timeline', (canvas) => {
    const box = canvas.getBoundingClientRect();
    const pad = Number(canvas.dataset.pad);
    const length = Number(canvas.dataset.lengthSeconds);
    const [, last] = JSON.parse(canvas.dataset.bands)[0];
    return {x: box.left + pad + (Number(last) / length) * (box.width - 2 * pad), y: box.top + box.height / 2 + 4};
  });
  const session = await page.createCDPSession();
  const target = fs.mkdtempSync(path.join(folder, 'save-'));
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: target, eventsEnabled: true});
  const saved = new Promise((resolve) => {
    session.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') resolve(); });
  });
  const edit_started = process.hrtime.bigint();
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.mouse.move(at.x + 40, at.y, {steps: 4});
  await page.mouse.up();
  await page.waitForFunction(() => !document.querySelector('#view').dataset.busy);
  const edited = Number(process.hrtime.bigint() - edit_started) / 1e9;
  const save_started = process.hrtime.bigint();
  await page.click('#index-save');
  await saved;
  const save = Number(process.hrtime.bigint() - save_started) / 1e9;
  await session.detach();
  await page.close();
  return {drawn, edited, save};
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-index-bench-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const best = {drawn: Infinity, edited: Infinity, save: Infinity};
  try {
    for (let i = 0; i < runs; ++i) {
      const run = await once(browser, folder);
      for (const key in best) best[key] = Math.min(best[key], run[key]);
    }
  } finally {
    await browser.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
  const size = fs.statSync(index_file).size;
  console.log(`index of ${size / 32} records (${(size / 1048576).toFixed(1)} MiB), best of ${runs}:`);
  console.log(`  chosen to time line drawn  ${best.drawn.toFixed(3)} s`);
  console.log(`  edge dragged, list marked  ${best.edited.toFixed(3)} s`);
  console.log(`  saved (download finished)  ${best.save.toFixed(3)} s`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
