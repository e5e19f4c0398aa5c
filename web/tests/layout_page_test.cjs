// The page's layout in headless Chromium (or Firefox: BROWSER=firefox):
// the snapshot view of the sample (a show and its bytes open) and the
// index view of a small generated index with breaks (its time line, then
// its records), each in a 1,280 px
// and a 390 px wide window, light and dark, scroll only inside themselves
// (never the whole page sideways), are reached by Tab with the focus shown,
// and axe-core finds nothing in them; a snapshot with many recording rules
// shows its shows first, the rules folded away after them. Dark is dark,
// the time line too.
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
  make_big_index: path.join(nativeDir, 'bench/commercial/commercial_make_big_index'),
  make_big_snapshot: path.join(nativeDir, 'bench/guidedump/make_big_snapshot'),
};

const k_firefox = process.env.BROWSER === 'firefox';
const k_browser_program = process.env.BROWSER_PROGRAM;
requireBrowser('layout page tests', k_browser_program, k_firefox ? 'firefox-esr' : 'chromium');

const k_widths = [1280, 390];
const k_schemes = ['light', 'dark'];

let scratch;
// The browsers started: Chromium's one, Firefox's one for each colour scheme.
const browsers = new Map();

before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-layout-'));
});

after(async () => {
  for (const started of browsers.values()) await (await started).close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

function generate(program, name, ...args) {
  const run = spawnSync(programs[program], [name, ...args], {cwd: scratch});
  assert.strictEqual(run.status, 0, String(run.stderr));
  return path.join(scratch, name);
}

function launch(scheme) {
  return launchBrowser({home: scratch, prefs: {'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1}});
}

// A page that prefers the colour scheme given. Chromium emulates the media
// feature on one browser's pages; Firefox over BiDi cannot, so there the
// scheme is set in the preferences of a browser for each.
async function newPage(scheme) {
  const key = k_firefox ? scheme : 'chromium';
  if (!browsers.has(key)) browsers.set(key, launch(scheme));
  const page = await (await browsers.get(key)).newPage();
  if (!k_firefox) await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
  return page;
}

// The page with the file opened in the view it opens in, ready.
async function openFile(file, scheme, width = k_widths[0]) {
  const page = await newPage(scheme);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport({width, height: 900});
  await page.emulateTimezone('UTC');
  await page.goto('file://' + process.env.ORVANE_PAGE);
  await (await page.$('#picker')).uploadFile(file);
  await page.waitForSelector('#view[data-ready]', {timeout: 60000});
  return page;
}

// Two frames later, when a change of the window has been laid out.
function settled(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The window at the width given: the page is no wider than it, and when it
// is, the failure names the elements that reach past its right edge.
async function checkWidth(page, width, what) {
  await page.setViewport({width, height: 900});
  await settled(page);
  const found = await page.evaluate(() => {
    const limit = innerWidth;
    const wide = [];
    for (const node of document.querySelectorAll('body *')) {
      const box = node.getBoundingClientRect();
      if (box.right > limit + 0.5 && box.width > 0) {
        const name = node.tagName.toLowerCase() + (node.id ? '#' + node.id : '') +
                     (node.className && typeof node.className === 'string' ? '.' + node.className.split(' ').join('.') : '');
        wide.push(`${name} to ${Math.round(box.right)}`);
      }
    }
    return {scrollWidth: document.documentElement.scrollWidth, innerWidth: limit, wide: wide.slice(0, 12)};
  });
  assert.ok(found.scrollWidth <= found.innerWidth,
            `${what} at ${width} px: the page is ${found.scrollWidth} px wide in ${found.innerWidth} px; ` +
            found.wide.join(', '));
}

// The page is drawn in the scheme's colours: its background dark or light,
// and the time line's track, if there is one, in its style's colour. The
// time line's colours, which axe-core cannot see on a canvas, stand apart
// as WCAG AA asks: the track's edge from the page and a band from the
// track at least 3:1, a band's number on it at least 4.5:1.
async function checkScheme(page, scheme) {
  const drawn = await page.evaluate(() => {
    const rgb = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
    const background = rgb(getComputedStyle(document.body).backgroundColor);
    const canvas = document.querySelector('#index-timeline');
    if (!canvas) return {background};
    const ratio = window.devicePixelRatio || 1;
    const track = [...canvas.getContext('2d').getImageData(Math.round(12 * ratio), Math.round(30 * ratio), 1, 1).data];
    const probe = document.createElement('canvas').getContext('2d');
    const colours = {};
    for (const name of ['track', 'edge', 'band', 'number']) {
      probe.fillStyle = getComputedStyle(canvas).getPropertyValue(`--timeline-${name}`);
      probe.fillRect(0, 0, 1, 1);
      colours[name] = [...probe.getImageData(0, 0, 1, 1).data];
    }
    return {background, track, colours};
  });
  const light = drawn.background.reduce((sum, value) => sum + value, 0) / 3 > 128;
  assert.strictEqual(light, scheme === 'light', `the background ${drawn.background} in ${scheme}`);
  if (!drawn.track) return;
  const {colours} = drawn;
  assert.deepStrictEqual(drawn.track, colours.track, `the time line's track in ${scheme}`);
  const pairs = [['edge', drawn.background, colours.edge, 3], ['band', colours.track, colours.band, 3],
                 ['number', colours.band, colours.number, 4.5]];
  for (const [name, back, front, least] of pairs) {
    const ratio = contrast(back, front);
    assert.ok(ratio >= least, `the time line's ${name} in ${scheme}: ${ratio.toFixed(2)}:1, under ${least}:1`);
  }
}

// WCAG's contrast ratio of two sRGB colours.
function contrast(a, b) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.slice(0, 3).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

// axe-core, injected into the page, finds nothing to report against WCAG
// 2.2 AA and its best practices. (Its puppeteer package would pull in
// puppeteer with a browser to download.)
async function checkAxe(page, what) {
  await page.addScriptTag({path: require.resolve('axe-core/axe.min.js')});
  const violations = await page.evaluate(async () => {
    const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
    const results = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
    return results.violations.map((v) => `${v.id} (${v.help}): ` + v.nodes.map((n) => n.target.join(' ')).join(', '));
  });
  assert.deepStrictEqual(violations, [], what);
}

// Every table has a row of header cells over its columns, and so has every
// grid (the shows' list, drawn a few rows at a time).
async function checkHeaders(page, what) {
  const headless = await page.evaluate(() => {
    const tables = [...document.querySelectorAll('table')].filter((table) => {
      const first = table.rows[0];
      return !first || first.cells.length === 0 || [...first.cells].some((cell) => cell.tagName !== 'TH');
    });
    const grids = [...document.querySelectorAll('[role=grid]:not(table)')]
        .filter((grid) => grid.querySelector('[role=row] > [role=columnheader]') === null);
    return [...tables, ...grids].map((node) => node.outerHTML.slice(0, 80));
  });
  assert.deepStrictEqual(headless, [], `${what}: tables without header cells`);
}

// Tab reaches every control and scrolling box in the page (of a group of
// radio buttons, the one chosen; the arrow keys choose another), and each
// shows that it has the focus.
async function checkKeyboard(page, what) {
  const count = await page.evaluate(() => {
    const nodes = [...document.querySelectorAll('button, input:not([type=radio]), input:checked, select, summary, [tabindex="0"]')]
        .filter((node) => !node.disabled && node.getClientRects().length > 0);
    nodes.forEach((node, i) => { node.dataset.focusable = String(i); });
    return nodes.length;
  });
  // A click on the page's heading starts Tab's way through the page there,
  // before its first control; it ends at the last (past it, Tab would leave
  // the page). A browser may stop at a box that scrolls, as well.
  await page.click('h1');
  const reached = new Set();
  for (let i = 0; i < 2 * count && !reached.has(String(count - 1)); ++i) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const node = document.activeElement;
      const style = getComputedStyle(node);
      return {at: node.dataset.focusable, shown: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0,
              html: node.outerHTML.slice(0, 80)};
    });
    if (focused.at === undefined) continue;
    assert.ok(focused.shown, `${what}: the focus is not shown on ${focused.html}`);
    reached.add(focused.at);
  }
  // Tab stops at one button of a radio group (the arrow keys move within
  // it), so a group counts as reached when any of its buttons is.
  const missed = await page.$$eval('[data-focusable]', (nodes, reached) => {
    const groupReached = new Set(nodes.filter((node) => reached.includes(node.dataset.focusable))
        .filter((node) => node.type === 'radio').map((node) => node.name));
    return nodes.filter((node) => !reached.includes(node.dataset.focusable))
        .filter((node) => !(node.type === 'radio' && groupReached.has(node.name)))
        .map((node) => node.outerHTML.slice(0, 80));
  }, [...reached]);
  assert.deepStrictEqual(missed, [], `${what}: Tab does not reach these`);
}

describe('the snapshot view', () => {
  let sample;
  let many;
  before(() => {
    sample = path.join(scratch, 'sample.snapshot');
    fs.copyFileSync(process.env.ORVANE_SAMPLE, sample);
    // 3,300 shows under 11 rules.
    many = generate('make_big_snapshot', 'many-rules.snapshot', '3300');
  });

  for (const scheme of k_schemes) {
    test(`fits a 1,280 and a 390 px window, ${scheme}`, async () => {
      const page = await openFile(sample, scheme);
      await page.click('#shows .row[data-index="4"]');
      await page.waitForSelector('#show-json');
      await page.click('#bytes-open');
      await page.waitForSelector('#bytes[data-ready]');
      await checkScheme(page, scheme);
      await checkHeaders(page, 'the sample');
      if (scheme === 'light') await checkKeyboard(page, 'the sample');
      for (const width of k_widths) {
        await checkWidth(page, width, `the sample, ${scheme}`);
        await checkAxe(page, `the sample, ${scheme}, ${width} px`);
      }
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    });
  }

  test('shows a few rules before the shows, and many after them, folded', async () => {
    const order = (page) => page.$$eval('#view > *', (parts) => parts.map((e) => `${e.id}${e.open === false ? ' folded' : ''}`));
    let page = await openFile(sample, 'light');
    assert.deepStrictEqual(await order(page), ['summary', 'rules', 'shows', 'bytes']);
    await page.close();
    page = await openFile(many, 'light', 390);
    assert.deepStrictEqual(await order(page), ['summary', 'shows', 'rules folded', 'bytes']);
    assert.strictEqual(await page.$eval('#rules tbody', (e) => e.children.length), 11);
    await checkWidth(page, 390, 'many rules');
    // Unfolded by its heading, the rules' table scrolls inside itself.
    await page.click('#rules summary');
    await page.waitForFunction(() => document.querySelector('#rules').open);
    await checkWidth(page, 390, 'many rules, unfolded');
    await checkAxe(page, 'many rules, unfolded');
    await page.close();
  });
});

describe('the index view', () => {
  let index;
  before(() => {
    // About 2000 s: breaks at 500 s and 1668 s.
    index = generate('make_big_index', 'recording.idx', '60000', 'rising');
  });

  for (const scheme of k_schemes) {
    test(`fits a 1,280 and a 390 px window, ${scheme}`, async () => {
      const page = await openFile(index, scheme);
      await page.waitForFunction(() => document.querySelectorAll('#index-breaks tbody tr').length === 2);
      await checkScheme(page, scheme);
      await checkHeaders(page, 'the index');
      if (scheme === 'light') await checkKeyboard(page, 'the index');
      for (const width of k_widths) {
        await checkWidth(page, width, `the index, ${scheme}`);
        await checkAxe(page, `the index, ${scheme}, ${width} px`);
      }
      // Its Records tab, the rows and the summary's tables.
      await page.click('#index-tab-records');
      await page.waitForSelector('#index-records-rows[data-ready]');
      await page.waitForSelector('#index-records-view[data-summary-ready]');
      await checkHeaders(page, 'the records');
      for (const width of k_widths) {
        await checkWidth(page, width, `the records, ${scheme}`);
        await checkAxe(page, `the records, ${scheme}, ${width} px`);
      }
      assert.deepStrictEqual(page.errors, []);
      await page.close();
    });
  }
});
