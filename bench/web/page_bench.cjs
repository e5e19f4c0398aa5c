// node page_bench.cjs PAGE MODULE GUIDEDUMP SNAPSHOT RUNS: the page's
// timings and memory for one large snapshot (see run.sh), the module's
// under Node and in a plain chromium page.
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {sample_renderers} = require('./renderer_memory.cjs');

const [page_file, module_file, guidedump, snapshot, runs_text] = process.argv.slice(2);
const runs = Number(runs_text) || 5;
const name = path.basename(snapshot);
const bytes = fs.readFileSync(snapshot);

function best(run) {
  let fastest = Infinity;
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    run();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - started) / 1e9);
  }
  return fastest;
}

function native(options) {
  const out = fs.openSync('/dev/null', 'w');
  const seconds = best(() => {
    const run = spawnSync(path.resolve(guidedump), [...options, name],
                          {cwd: path.dirname(snapshot), env: {TZ: 'UTC', LC_ALL: 'C'}, stdio: ['ignore', out, 'inherit']});
    if (run.status !== 0) throw new Error('guidedump failed');
  });
  fs.closeSync(out);
  return seconds;
}

// Notes each main-thread task over 50 ms (the long tasks) in
// window.__long_tasks, from the start of the page.
const long_task_observer = () => {
  window.__long_tasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__long_tasks.push({start: entry.startTime, duration: entry.duration});
  }).observe({type: 'longtask', buffered: true});
};

// The longest main-thread task that started after since (the page's
// performance.now()), in seconds; 0 for none over 50 ms.
async function longest_task(page, since) {
  return page.evaluate((from) => {
    const tasks = window.__long_tasks.filter((task) => task.start >= from);
    return tasks.reduce((longest, task) => Math.max(longest, task.duration), 0) / 1000;
  }, since);
}

async function in_chromium() {
  const puppeteer = require('puppeteer-core');
  const asRoot = process.getuid() === 0;
  const results = [];
  const now = (page) => page.evaluate(() => performance.now());
  const since = (started) => Number(process.hrtime.bigint() - started) / 1e9;
  for (let i = 0; i < runs; ++i) {
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: true, pipe: true, args: asRoot ? ['--no-sandbox'] : [],
    });
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(long_task_observer);
    await page.setViewport({width: 1280, height: 900});
    await page.goto('file://' + path.resolve(page_file));
    await page.waitForFunction(() => document.getElementById('picker') !== null);
    // The worker's module started and the page at rest, as a user finds it.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
    const stop = sample_renderers(browser.process().pid);
    const chosen = await now(page);
    const started = process.hrtime.bigint();
    await chooser.accept([path.resolve(snapshot)]);
    await page.waitForSelector('#shows .row', {timeout: 60000, polling: 'mutation'});
    const first = since(started);
    await page.waitForSelector('#view[data-ready]', {timeout: 120000});
    const all = since(started);
    const opened = stop();
    const open_task = await longest_task(page, chosen);
    const shows = Number((await page.$eval('#count', (e) => e.textContent)).replace(/ shows$/, ''));

    // Sorted by title, then searched for the title of the show in the middle.
    const title = await page.evaluate(() => document.querySelector('#shows .row span:nth-child(3)').textContent);
    const sort_from = await now(page);
    const sort_started = process.hrtime.bigint();
    await page.click('#shows .head [data-key="3"]');
    await page.waitForSelector('#shows .head [data-key="3"][aria-sort]');
    const sort = since(sort_started);
    const sort_task = await longest_task(page, sort_from);
    await page.click('#search');
    const search_from = await now(page);
    const search_started = process.hrtime.bigint();
    await page.keyboard.type(title);
    await page.waitForFunction((text) => document.getElementById('search').value === text &&
                               / of /.test(document.getElementById('count').textContent), {}, title);
    const search = since(search_started);
    const search_task = await longest_task(page, search_from);
    results.push({first, all, opened, open_task, sort, sort_task, search, search_task, shows});
    await browser.close();
  }
  return results;
}

// The module's best times of each form over the snapshot in a plain
// chromium page, in seconds: {json, listing}.
async function module_in_chromium() {
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true, args: process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  try {
    const page = await browser.newPage();
    await page.emulateTimezone('UTC');
    await page.setContent('<input type="file" id="file">');
    await page.addScriptTag({path: path.resolve(module_file)});
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#file')]);
    await chooser.accept([path.resolve(snapshot)]);
    return await page.evaluate(async (name, runs) => {
      const module = await orvane_module();
      const bytes = new Uint8Array(await document.getElementById('file').files[0].arrayBuffer());
      const times = {};
      for (const form of ['json', 'listing']) {
        times[form] = Infinity;
        for (let i = 0; i < runs; ++i) {
          const started = performance.now();
          const result = module.guidedump(form, name, bytes, () => {});
          if (result.status !== 0) throw new Error('the module failed');
          times[form] = Math.min(times[form], (performance.now() - started) / 1000);
        }
      }
      return times;
    }, name, runs);
  } finally {
    await browser.close();
  }
}

(async () => {
  const module = await require(path.resolve(module_file))();
  const wasm = (form) => best(() => {
    process.env.TZ = 'UTC';
    const result = module.guidedump(form, name, bytes, () => {});
    if (result.status !== 0) throw new Error('the module failed');
  });
  const mb = (n) => (n / 1e6).toFixed(1) + ' MB';
  console.log(`${name}: ${mb(bytes.length)}, best of ${runs}`);
  const natives = {};
  for (const [form, options] of [['json', ['--json']], ['listing', []]]) {
    const n = native(options);
    const w = wasm(form);
    natives[form] = n;
    console.log(`${form}: native ${n.toFixed(3)} s, module under node ${w.toFixed(3)} s (${(w / n).toFixed(2)}x)`);
  }
  const in_page = await module_in_chromium();
  for (const form of ['json', 'listing']) {
    const w = in_page[form];
    console.log(`${form}: module in a chromium page ${w.toFixed(3)} s (${(w / natives[form]).toFixed(2)}x native)`);
  }
  const chromium = await in_chromium();
  const least = (key) => Math.min(...chromium.map((r) => r[key]));
  const most = (key) => Math.max(...chromium.map((r) => r[key]));
  const mib = (n) => `${(n / 1048576).toFixed(1)} MiB (${(n / bytes.length).toFixed(2)}x the file)`;
  const opened = chromium.map((r) => r.opened);
  const worst = (value) => Math.max(...opened.map(value));
  console.log(`chromium, ${chromium[0].shows} shows: first rows ${least('first').toFixed(3)} s after choosing the file, ` +
              `every row ${least('all').toFixed(3)} s`);
  console.log(`chromium: renderer private memory (RssAnon + RssShmem) at its peak ${mib(worst((o) => o.private))}, ` +
              `${mib(worst((o) => o.private - o.before))} more than before the file was chosen`);
  console.log(`chromium: renderer peak resident memory (VmHWM) ${mib(worst((o) => o.peak))}, ` +
              `${mib(worst((o) => o.peak - o.resident_before))} more than before the file was chosen`);
  const task = (key) => `${(most(key) * 1000).toFixed(0)} ms`;
  console.log(`chromium: longest main-thread task (0 ms: none over 50 ms) opening the file ${task('open_task')}, ` +
              `sorting by title ${task('sort_task')} (${least('sort').toFixed(3)} s), ` +
              `searching a title ${task('search_task')} (${least('search').toFixed(3)} s, a key at a time)`);
  console.log('chromium runs (first rows/every row, peak private, longest task opening): ' +
              chromium.map((r) => `${r.first.toFixed(2)}/${r.all.toFixed(2)} s ` +
                           `${(r.opened.private / 1048576).toFixed(1)} MiB ${(r.open_task * 1000).toFixed(0)} ms`).join(', '));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
