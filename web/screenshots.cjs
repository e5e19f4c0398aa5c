// node screenshots.cjs PAGE SNAPSHOT MAKE_BIG_INDEX FOLDER: screenshots of
// the snapshot view (a show's record open) and the index view, as
// FOLDER/viewer-snapshot.png and FOLDER/viewer-index.png (see screenshots.sh).
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [page_file, snapshot, make_big_index, folder] = process.argv.slice(2);

async function open(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({width: 1200, height: 900});
  await page.emulateTimezone('UTC');
  await page.goto('file://' + path.resolve(page_file));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
  await chooser.accept([path.resolve(file)]);
  return page;
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true,
    args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const snapshot_page = await open(browser, snapshot);
  await snapshot_page.waitForSelector('#view[data-ready]');
  await snapshot_page.click('#shows .row[data-index="4"]');
  await snapshot_page.waitForSelector('#show-json');
  await snapshot_page.screenshot({path: path.join(folder, 'viewer-snapshot.png'), fullPage: true});

  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-shots-'));
  const index = path.join(scratch, 'recording.idx');
  const made = spawnSync(path.resolve(make_big_index), [index, '20000', 'rising'], {stdio: 'inherit'});
  if (made.status !== 0) throw new Error('could not make an index file');
  const index_page = await open(browser, index);
  await index_page.waitForSelector('#view[data-view=index] > *');
  await new Promise((resolve) => setTimeout(resolve, 500));
  await index_page.screenshot({path: path.join(folder, 'viewer-index.png'), fullPage: true});
  fs.rmSync(scratch, {recursive: true, force: true});
  await browser.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
