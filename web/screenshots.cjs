// node screenshots.cjs PAGE SNAPSHOT MAKE_BIG_INDEX FOLDER: screenshots of
// the snapshot view (a show's record open), its Bytes view (that show's
// title gone to from its record, a byte of it under the pointer) and the
// index view, each in a 1,280 px and a 390 px wide window, light and dark,
// as FOLDER/viewer-VIEW-WIDTH-SCHEME.png (see screenshots.sh), each cut to
// the first HEIGHT px of the page for its width (the Bytes view: its own
// section).
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [page_file, snapshot, make_big_index, folder] = process.argv.slice(2);
// The window's width and the picture's greatest height.
const k_windows = [{width: 1280, height: 960}, {width: 390, height: 1500}];
const k_schemes = ['light', 'dark'];

async function open(browser, file, window, scheme) {
  const page = await browser.newPage();
  await page.setViewport(window);
  await page.emulateTimezone('UTC');
  await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
  await page.goto('file://' + path.resolve(page_file));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
  await chooser.accept([path.resolve(file)]);
  await page.waitForSelector('#view[data-ready]');
  return page;
}

// The page's top, as tall as the window at most, once two frames are drawn.
async function shoot(page, window, name) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const height = await page.evaluate(() => Math.ceil(document.body.getBoundingClientRect().bottom));
  const clip = {x: 0, y: 0, width: window.width, height: Math.min(height, window.height)};
  await page.screenshot({path: path.join(folder, name), clip});
  await page.close();
}

// The Bytes view's section, once two frames are drawn.
async function shootBytes(page, name) {
  await page.click('#bytes-open');
  await page.waitForSelector('#bytes[data-mapped]');
  await page.click('#show-json [data-path="shows[4].program.fixed_program_record.title"]');
  await page.waitForFunction(() => document.getElementById('hex').dataset.outlineOffset !== undefined);
  // The section in view first, since the screenshot would scroll it under
  // the pointer; the pointer moved without scrolling, which would draw
  // other bytes in the cell.
  await page.$eval('#bytes', (section) => section.scrollIntoView({block: 'start'}));
  const box = await (await page.$('#hex .hex-bytes span.outlined')).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => document.getElementById('bytes-path') !== null);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await (await page.$('#bytes')).screenshot({path: path.join(folder, name)});
  await page.close();
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true,
    args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-shots-'));
  // About 2000 s with two breaks.
  const index = path.join(scratch, 'recording.idx');
  const made = spawnSync(path.resolve(make_big_index), [index, '60000', 'rising'], {stdio: 'inherit'});
  if (made.status !== 0) throw new Error('could not make an index file');
  for (const window of k_windows) {
    for (const scheme of k_schemes) {
      const shows = await open(browser, snapshot, window, scheme);
      await shows.click('#shows .row[data-index="4"]');
      await shows.waitForFunction(() => !document.querySelector('#detail').hidden &&
                                        !/^Reading/.test(document.querySelector('#detail').textContent));
      await shoot(shows, window, `viewer-snapshot-${window.width}-${scheme}.png`);
      const bytes = await open(browser, snapshot, window, scheme);
      await bytes.click('#shows .row[data-index="4"]');
      await bytes.waitForSelector('#show-json-toggle');
      await bytes.click('#show-json-toggle summary');
      await bytes.waitForSelector('#show-json[data-ready]');
      await shootBytes(bytes, `viewer-bytes-${window.width}-${scheme}.png`);
      await shoot(await open(browser, index, window, scheme), window, `viewer-index-${window.width}-${scheme}.png`);
    }
  }
  fs.rmSync(scratch, {recursive: true, force: true});
  await browser.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
