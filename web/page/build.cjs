// Builds the one self-contained page: the template with the style sheet
// and the page's bundle put in. esbuild bundles the worker (worker.js and
// what it imports) after the module's own text, which carries its
// WebAssembly; that whole text is the page bundle's 'worker-source' import,
// a string from which the page makes its worker; the module, started here
// under Node, gives the numbers of the bundle's 'orvane-constants' import.
// The bundles name their files from web/, so that the page is the same
// from any build tree.
// node build.cjs OUTPUT TEMPLATE STYLE MODULE (esbuild found through NODE_PATH)
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const esbuild = require('esbuild');

const [output, template, style, moduleFile] = process.argv.slice(2);
if (!output || !template || !style || !moduleFile) {
  console.error('usage: node build.cjs OUTPUT TEMPLATE STYLE MODULE');
  process.exit(2);
}
const read = (name) => fs.readFileSync(name, 'utf8');

/** esbuild's options for one script bundled from entry, kept in memory. */
const bundleOptions = (entry) => ({
  entryPoints: [path.join(__dirname, entry)],
  absWorkingDir: path.join(__dirname, '..'),
  bundle: true,
  format: 'iife',
  target: 'es2022',
  charset: 'utf8',
  legalComments: 'none',
  write: false,
  logLevel: 'warning',
});

/** One script, bundled from entry, as text. */
function bundle(entry) {
  return esbuild.buildSync(bundleOptions(entry)).outputFiles[0].text;
}

const workerText = `${read(moduleFile)}\n${bundle('worker.js')}`;
// buildSync takes no plugins: the page's bundle is built with build().
const workerSource = {
  name: 'worker-source',
  setup(build) {
    build.onResolve({filter: /^worker-source$/}, () => ({path: 'worker-source', namespace: 'worker-source'}));
    build.onLoad({filter: /.*/, namespace: 'worker-source'}, () => ({
      contents: `export default ${JSON.stringify(workerText)};`,
      loader: 'js',
    }));
  },
};

// The page's side has no module: its 'orvane-constants' import is made
// here from the module's constants (the cores' numbers), each an export in
// upper case ("foreignKindNone" is FOREIGN_KIND_NONE), from commercial's
// list format tables (LIST_READ_FORMATS, LIST_WRITE_FORMATS) and from the
// cores' tables of their messages' forms (MESSAGE_FORMS).
/** @param {Record<string, any>} constants */
function constantsSource(constants) {
  const upper = (name) => name.replace(/[A-Z]/g, (c) => `_${c}`).toUpperCase();
  return Object.entries(constants)
    .map(([name, value]) => `export const ${upper(name)} = ${JSON.stringify(value)};\n`)
    .join('');
}
const constantsPlugin = (constants) => ({
  name: 'orvane-constants',
  setup(build) {
    build.onResolve({filter: /^orvane-constants$/}, () => ({path: 'orvane-constants', namespace: 'orvane-constants'}));
    build.onLoad({filter: /.*/, namespace: 'orvane-constants'}, () => ({
      contents: constantsSource(constants),
      loader: 'js',
    }));
  },
});

// Inside a <script> element, "</script" would end it and "<!--" may start
// an HTML comment: a JavaScript string, template or regular expression
// means the same with its "<" escaped, and the bundle has neither outside one.
const scriptSafe = (text) => text.replace(/<(\/script|!--)/gi, '\\x3c$1');

require(path.resolve(moduleFile))()
  .then((instance) =>
    esbuild.build({
      ...bundleOptions('page.js'),
      plugins: [
        workerSource,
        constantsPlugin({
          ...instance.constants(),
          listReadFormats: instance.listReadFormats(),
          listWriteFormats: instance.listWriteFormats(),
          messageForms: instance.messageForms(),
        }),
      ],
    }),
  )
  .then((result) => {
    let page = read(template);
    const put = (marker, text) => {
      if (!page.includes(marker)) throw new Error(`the template lacks ${marker}`);
      page = page.split(marker).join(text);
    };
    put('/*@style@*/', read(style).replace(/<\/style/gi, '<\\/style'));
    put('/*@scripts@*/', scriptSafe(result.outputFiles[0].text));
    fs.writeFileSync(`${output}.part`, page);
    fs.renameSync(`${output}.part`, output);
  })
  .catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
