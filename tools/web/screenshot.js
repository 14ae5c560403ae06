// Takes the README's picture of the game in a browser: headless Chromium on the site, a few keys from
// the logo into a game, then a moment of play.
//   node screenshot.js SITE_DIR OUT_PNG [CHROMIUM]      (puppeteer-core through NODE_PATH)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serveSite} = require('./serve_site');

const [siteDir, out, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

(async () => {
  const site = await serveSite(siteDir);
  const browser = await puppeteer.launch({executablePath: chromium, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run'],
    userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-shot-'))});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 960, height: 640});
    await page.goto(site.url);
    await sleep(4000);
    for (const key of ['KeyZ', 'ArrowDown', 'KeyZ']) {
      await page.keyboard.down(key);
      await sleep(100);
      await page.keyboard.up(key);
      await sleep(1500);
    }
    await page.keyboard.down('ArrowLeft');
    await sleep(700);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.press('KeyZ');
    await sleep(2500);
    await page.screenshot({path: out});
  } finally {
    await browser.close();
    site.close();
  }
})();
