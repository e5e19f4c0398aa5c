// The page's and the module's sources hold none of the cores' numbers as a
// literal: form numbers, foreign kinds, the recogniser's head size, exit
// statuses and the EDL action of a break come from the module (the worker's
// side) or from the 'orvane-constants' that build.cjs makes from it (the
// page's side). WEB_DIR names another tree to scan.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const {test} = require('node:test');

const webDir = process.env.WEB_DIR || path.join(__dirname, '..');

// Each rule: what it catches, the files it reads, and the pattern.
const RULES = [
  {what: 'a form number', files: /\.js$/, pattern: /_guidedump_(?:run|read)\(\s*\d/},
  {what: 'a form number', files: /\.js$/, pattern: /\b\w*form\w*\s*(?:[!=]==?|=|:)\s*-?\d/i},
  {what: 'a foreign kind', files: /\.js$/, pattern: /\b\w*kind\w*\s*(?:[!=]==?|=|:)\s*-?\d/i},
  {what: 'a foreign kind', files: /\.js$/, pattern: /\d\s*[!=]==?\s*[\w.]*kind\b/i},
  {what: "the recogniser's head size", files: /\.js$/, pattern: /\b(?:1692|1504)\b|\b8\s*\*\s*188\b|\b187\s*\+/},
  {what: 'an exit status', files: /\.js$/, pattern: /\b\w*status\w*\s*(?:[!=]==?|=|:)\s*-?\d/i},
  {what: 'an exit status', files: /\.js$/, pattern: /\d\s*[!=]==?\s*[\w.]*status\b/i},
  {what: "an EDL line's action", files: /\.js$/, pattern: /\\t3(?:\\n|['"`])/},
  {
    what: 'an exit status',
    files: /\.cc$/,
    pattern: /\bk_status_(?:ok|write_error|usage|damaged|bad_file|failed)\s*=\s*-?\d/,
  },
];

// The text of a source without its comments (a // after a space or at a
// line's start, and /* ... */), its lines kept in place.
function withoutComments(text) {
  return text
    .replace(/\/\*[\s\S]*?\*\//g, (comment) => comment.replace(/[^\n]/g, ' '))
    .replace(/(^|\s)\/\/.*$/gm, '$1');
}

function sources() {
  const found = [];
  for (const folder of ['page', 'module']) {
    for (const name of fs.readdirSync(path.join(webDir, folder)).sort()) {
      if (/\.(?:js|cc)$/.test(name)) found.push(path.join(folder, name));
    }
  }
  return found;
}

test('no source in web/page or web/module writes a core number as a literal', () => {
  const found = [];
  for (const file of sources()) {
    const lines = withoutComments(fs.readFileSync(path.join(webDir, file), 'utf8')).split('\n');
    lines.forEach((line, i) => {
      for (const rule of RULES) {
        if (rule.files.test(file) && rule.pattern.test(line)) {
          found.push(`${file}:${i + 1}: ${rule.what}: ${line.trim()}`);
        }
      }
    });
  }
  assert.deepStrictEqual(found, []);
});

test('the scan catches each kind of literal', () => {
  const caught = [
    ['x.js', '_guidedump_run(2, name, bytes, size);'],
    ['x.js', "if (recognised.kind === 5) open('snapshot');"],
    ['x.js', 'const GUIDE_SNAPSHOT_KIND = 5;'],
    ['x.js', 'const head = bytes.subarray(0, 8 * 188);'],
    ['x.js', 'const head = bytes.subarray(0, 1692);'],
    ['x.js', 'if (result.status !== 0) show(result);'],
    ['x.js', 'reply.done({status: 0, messages: []});'],
    ['x.js', "return `${run.first}\\t${run.last}\\t3\\n`;"],
    ['x.js', "return b.first + '\\t' + b.last + '\\t3\\n';"],
    ['x.cc', 'constexpr int k_status_damaged = 3;'],
  ];
  for (const [file, line] of caught) {
    assert.ok(
      RULES.some((rule) => rule.files.test(file) && rule.pattern.test(withoutComments(line))),
      line,
    );
  }
});
