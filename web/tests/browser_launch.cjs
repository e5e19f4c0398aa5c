// Starts a page test's browser, headless, as BROWSER and BROWSER_PROGRAM
// name it: Chromium through its pipe, Firefox over WebDriver BiDi with its
// profile's home in a folder of the test's. Call it after requireBrowser,
// which makes sure the program and puppeteer-core are there.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const k_firefox = process.env.BROWSER === 'firefox';

// Firefox saves each download in folder, without asking.
function downloadPrefs(folder) {
  return {
    'browser.download.dir': folder, 'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false, 'browser.download.manager.showWhenStarting': false,
  };
}

// The browser. home: the test's scratch folder. With downloadsIn (a
// folder), Firefox's downloads go to a new folder in it, which the browser
// gives as download_folder. prefs: further Firefox preferences.
async function launchBrowser({home, downloadsIn = null, prefs = {}}) {
  const puppeteer = require('puppeteer-core');
  const program = process.env.BROWSER_PROGRAM;
  if (!k_firefox) {
    const asRoot = process.getuid && process.getuid() === 0;
    return puppeteer.launch({executablePath: program, headless: true, pipe: true, args: asRoot ? ['--no-sandbox'] : []});
  }
  const folder = downloadsIn ? fs.mkdtempSync(path.join(downloadsIn, 'firefox-')) : null;
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: program, headless: true,
    env: Object.assign({}, process.env, {HOME: home}),
    extraPrefsFirefox: Object.assign(folder ? downloadPrefs(folder) : {}, prefs),
  });
  return folder ? Object.assign(browser, {download_folder: folder}) : browser;
}

module.exports = {launchBrowser};
