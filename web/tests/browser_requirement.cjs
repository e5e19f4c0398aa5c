// What a page test needs before it starts: the browser program and
// puppeteer-core. Without either the test is skipped (status 77) naming
// what is missing, but under CI=true that is a failure.
'use strict';

const fs = require('node:fs');

// Ends the process unless program (of the Debian package packageName) and
// puppeteer-core are there; what names the tests in the failure's line.
function requireBrowser(what, program, packageName) {
  let missing = null;
  if (!program || !fs.existsSync(program)) {
    missing = packageName + ' (the Debian package) is not installed';
  } else {
    try {
      require.resolve('puppeteer-core');
    } catch (error) {
      missing = 'puppeteer-core is not installed (npm ci in the build\'s web/npm)';
    }
  }
  if (!missing) return;
  if (process.env.CI === 'true') {
    console.error(what + ': ' + missing);
    process.exit(1);
  }
  console.log('skipped: ' + missing);
  process.exit(77);
}

module.exports = {requireBrowser};
