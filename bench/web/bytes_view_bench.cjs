// node bytes_view_bench.cjs PAGE SNAPSHOT RUNS: the Bytes view of one large
// snapshot in headless chromium (see bytes_view.sh): from choosing the view
// to its first rows coloured, and to the whole map read; the longest
// main-thread task (Chromium's long tasks, those over 50 ms) while the map
// is read and while the hex view is scrolled with the wheel, dragged to
// places far apart and paged with the keyboard; and the renderer's peak
// private memory (RssAnon plus RssShmem, sampled every 5 ms from the file's
// choosing, as page_bench.cjs measures it). Best of RUNS runs for the times, the worst for the tasks.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {sample_renderers} = require('./renderer_memory.cjs');
const puppeteer = require('puppeteer-core');

const [page_file, snapshot, runs_text] = process.argv.slice(2);
const runs = Number(runs_text) || 3;

function longest(page) {
  return page.evaluate(() => {
    const worst = window.longest_task_;
    window.longest_task_ = 0;
    return worst;
  });
}

function frames(page, count) {
  return page.evaluate((count) => new Promise((resolve) => {
    const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
    next(count);
  }), count);
}

async function run_once() {
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true, args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.goto('file://' + path.resolve(page_file));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
  const stop = sample_renderers(browser.process().pid);
  await chooser.accept([path.resolve(snapshot)]);
  await page.waitForSelector('#view[data-ready]', {timeout: 120000});
  await page.waitForSelector('#bytes:not([hidden])');
  await page.evaluate(() => {
    window.longest_task_ = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longest_task_ = Math.max(window.longest_task_, entry.duration);
    }).observe({type: 'longtask'});
  });
  const started = Date.now();
  await page.click('#bytes-open');
  await page.waitForFunction(() => {
    const cell = document.querySelector('#hex .hex-row .hex-bytes span');
    return cell !== null && /\bk-/.test(cell.className) && !/\bk-unmapped\b/.test(cell.className) && cell.textContent !== '··';
  }, {polling: 'raf'});
  const first = (Date.now() - started) / 1000;
  await page.waitForSelector('#bytes[data-mapped]', {timeout: 120000});
  const mapped = (Date.now() - started) / 1000;
  const fields = await page.$eval('#bytes-status', (e) => Number.parseInt(e.textContent, 10));
  const while_mapping = await longest(page);

  const box = await page.$eval('#hex', (e) => {
    e.scrollIntoView();
    const r = e.getBoundingClientRect();
    return {x: r.x + r.width / 3, y: r.y + r.height / 2, right: r.right - 6, top: r.top, height: r.height};
  });
  await page.mouse.move(box.x, box.y);
  for (let i = 0; i < 100; ++i) await page.mouse.wheel({deltaY: 300});
  // The scroll bar's thumb dragged from the top to the bottom in steps.
  await page.mouse.move(box.right, box.top + 4);
  await page.mouse.down();
  for (let i = 1; i <= 40; ++i) await page.mouse.move(box.right, box.top + (box.height * i) / 40);
  await page.mouse.up();
  await page.focus('#hex');
  for (let i = 0; i < 40; ++i) await page.keyboard.press(i % 2 ? 'PageUp' : 'PageDown');
  for (const key of ['Home', 'End', 'Home']) await page.keyboard.press(key);
  await frames(page, 10);
  const while_scrolling = await longest(page);
  const peak = stop().private;
  await browser.close();
  return {first, mapped, fields, while_mapping, while_scrolling, peak};
}

(async () => {
  const size = fs.statSync(snapshot).size;
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await run_once());
  const best = (key) => Math.min(...results.map((r) => r[key]));
  const worst = (key) => Math.max(...results.map((r) => r[key]));
  const peak = worst('peak');
  console.log(`${path.basename(snapshot)}: ${size} bytes, ${results[0].fields} fields in its map`);
  console.log(`Bytes view chosen to first rows coloured: ${best('first').toFixed(2)} s`);
  console.log(`Bytes view chosen to the whole map read: ${best('mapped').toFixed(2)} s`);
  console.log(`longest main-thread task over 50 ms while mapping: ${worst('while_mapping').toFixed(0)} ms (0: none)`);
  console.log(`longest main-thread task over 50 ms while scrolling: ${worst('while_scrolling').toFixed(0)} ms (0: none)`);
  console.log(`renderer private memory (RssAnon + RssShmem, sampled every 5 ms) at its peak: ${(peak / 1e6).toFixed(0)} MB, ` +
              `${(peak / size).toFixed(2)} times the file`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
