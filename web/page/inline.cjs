// Builds the one self-contained page: the template with the style sheet
// and the page's scripts put in, and the worker's text (the module, which
// carries its WebAssembly, then the worker's scripts) as a string constant
// from which the page makes its worker.
// node inline.cjs OUTPUT TEMPLATE STYLE MODULE --worker FILE... --page FILE...
'use strict';

const fs = require('node:fs');

const [output, template, style, module_file, ...rest] = process.argv.slice(2);
const worker_at = rest.indexOf('--worker');
const page_at = rest.indexOf('--page');
if (!output || !module_file || worker_at !== 0 || page_at < 0) {
  console.error('usage: node inline.cjs OUTPUT TEMPLATE STYLE MODULE --worker FILE... --page FILE...');
  process.exit(2);
}
const read = (name) => fs.readFileSync(name, 'utf8');
const worker_files = rest.slice(1, page_at);
const page_files = rest.slice(page_at + 1);

// Inside a <script> element, "</script" would end it and "<!--" may start
// an HTML comment: a JavaScript string or regular expression means the same
// with its "<" escaped, and the scripts have neither outside one.
const script_safe = (text) => text.replace(/<(\/script|!--)/gi, '\\x3c$1');
const worker_text = [read(module_file), ...worker_files.map(read)].join('\n');
const worker_constant = 'const k_worker_source = ' +
    JSON.stringify(worker_text).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029') + ';';
const scripts = [worker_constant, ...page_files.map((name) => script_safe(read(name)))].join('\n');

let page = read(template);
const put = (marker, text) => {
  if (!page.includes(marker)) throw new Error('the template lacks ' + marker);
  page = page.split(marker).join(text);
};
put('/*@style@*/', read(style).replace(/<\/style/gi, '<\\/style'));
put('/*@scripts@*/', scripts);
fs.writeFileSync(output + '.part', page);
fs.renameSync(output + '.part', output);
