// node page_bench.cjs PAGE MODULE GUIDEDUMP SNAPSHOT RUNS: the page's
// timings and memory for one large snapshot (see run.sh), the module's
// under Node and in a plain chromium page.
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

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

// The peak resident memory (VmHWM) of the browser's renderer processes, in bytes.
function renderer_peak(browser_pid) {
  let peak = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let command;
    let status;
    try {
      command = fs.readFileSync(`/proc/${entry}/cmdline`, 'latin1');
      status = fs.readFileSync(`/proc/${entry}/status`, 'latin1');
    } catch (error) {
      continue;
    }
    if (!command.includes('--type=renderer')) continue;
    if (!descends_from(Number(entry), browser_pid)) continue;
    const match = /VmHWM:\s+(\d+) kB/.exec(status);
    if (match) peak = Math.max(peak, Number(match[1]) * 1024);
  }
  return peak;
}

function descends_from(pid, ancestor) {
  for (let i = 0; i < 10 && pid > 1; ++i) {
    if (pid === ancestor) return true;
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    pid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  }
  return pid === ancestor;
}

async function in_chromium() {
  const puppeteer = require('puppeteer-core');
  const asRoot = process.getuid() === 0;
  const results = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: true, pipe: true, args: asRoot ? ['--no-sandbox'] : [],
    });
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 900});
    await page.goto('file://' + path.resolve(page_file));
    await page.waitForFunction(() => document.getElementById('picker') !== null);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#picker')]);
    const started = process.hrtime.bigint();
    await chooser.accept([path.resolve(snapshot)]);
    await page.waitForSelector('#shows .row', {timeout: 60000, polling: 'mutation'});
    const first = Number(process.hrtime.bigint() - started) / 1e9;
    await page.waitForSelector('#view[data-ready]', {timeout: 120000});
    const all = Number(process.hrtime.bigint() - started) / 1e9;
    results.push({first, all, peak: renderer_peak(browser.process().pid)});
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
  const first = Math.min(...chromium.map((r) => r.first));
  const all = Math.min(...chromium.map((r) => r.all));
  const peak = Math.max(...chromium.map((r) => r.peak));
  console.log(`chromium: first rows ${first.toFixed(3)} s after choosing the file, every row ${all.toFixed(3)} s`);
  console.log(`chromium: renderer peak RSS ${mb(peak)} (${(peak / bytes.length).toFixed(2)}x the file)`);
  console.log('chromium runs: ' + chromium.map((r) => `${r.first.toFixed(2)}/${r.all.toFixed(2)} s ${mb(r.peak)}`).join(', '));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
