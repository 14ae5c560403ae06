// What the page tests share: results, Chromium, waiting for the page, its failure box.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const ChromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

const results = {passes: 0, failures: 0};
function check(ok, what, detail) {
  if (ok) {
    results.passes++;
    console.log('ok - ' + what + (detail ? ' (' + detail + ')' : ''));
  } else {
    results.failures++;
    console.log('FAIL - ' + what + (detail ? ': ' + detail : ''));
  }
  return ok;
}

async function launch(chromium, work, name) {
  return puppeteer.launch({executablePath: chromium, headless: true, args: ChromiumFlags,
                           userDataDir: fs.mkdtempSync(path.join(work, name + '-'))});
}

// Polls `test` in the page until it is true; false (and a failed check) after `seconds`.
async function waitFor(page, test, what, seconds = 20, arg = null) {
  let value = null;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    try {
      value = await page.evaluate(test, arg);
    } catch (e) {
      value = e.message; // a navigation in between
    }
    if (value === true) return check(true, what);
  }
  return check(false, what, JSON.stringify(value));
}

const stats = page => page.evaluate(() => (window.Module && Module.mimiWeb ? Module.mimiWeb.stats() : null));
const gameRuns = frames => `!!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > ${frames}`;
// How loud the game's music comes out now (RMS), as an expression for page.evaluate. The page ships no
// meter: the first ask puts one on the music's output (so it reads 0), later asks read it.
const musicLevel = '(' + function () {
  const output = window.Module && Module.mimiWeb ? Module.mimiWeb.parts().music.output : null;
  if (!output) return 0;
  if (!output.testMeter) {
    output.testMeter = output.context.createAnalyser();
    output.testMeter.fftSize = 2048;
    output.connect(output.testMeter);
  }
  const samples = new Float32Array(output.testMeter.fftSize);
  output.testMeter.getFloatTimeDomainData(samples);
  let sum = 0;
  for (const s of samples) sum += s * s;
  return Math.sqrt(sum / samples.length);
}.toString() + ')()';
const failureText = page => page.evaluate(() => {
  const box = document.getElementById('failure');
  return box && !box.hidden ? document.getElementById('failure-text').textContent : null;
});

async function hold(page, key, ms) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
}

function workFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-page-'));
}

function finish(work) {
  fs.rmSync(work, {recursive: true, force: true});
  console.log(results.passes + ' passed, ' + results.failures + ' failed');
  process.exit(results.failures === 0 ? 0 : 1);
}

module.exports = {check, launch, waitFor, stats, gameRuns, musicLevel, failureText, hold, sleep, workFolder, finish, results};
