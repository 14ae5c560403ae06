// What the page tests share: results, Chromium, waiting for the page, keys, its failure box, the
// desktop's frames to compare with, and the run of a test to its exit status.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ChromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];
// Sound locked until the first key press or click, as a visitor's browser has it.
const SoundLocked = '--autoplay-policy=user-gesture-required';
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Every check's line starts with results.label (the engine under test, say).
const results = {passes: 0, failures: 0, label: ''};
function check(ok, what, detail) {
  if (ok) {
    results.passes++;
    console.log('ok - ' + results.label + what + (detail ? ' (' + detail + ')' : ''));
  } else {
    results.failures++;
    console.log('FAIL - ' + results.label + what + (detail ? ': ' + detail : ''));
  }
  return ok;
}

// Chromium, headless, with a profile of its own in `work`. puppeteer-core is found through NODE_PATH.
async function launch(chromium, work, name, flags = []) {
  const puppeteer = require('puppeteer-core');
  return puppeteer.launch({executablePath: chromium, headless: true, args: ChromiumFlags.concat(flags),
                           userDataDir: fs.mkdtempSync(path.join(work, name + '-'))});
}

// Polls `test` in the page until it is true; false (and a failed check) after `seconds`.
async function waitFor(page, test, what, seconds = 30, arg = null) {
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

// Console errors, page errors and (with `requests`) failed requests of the page go to `problems`;
// but for the browser's note of an error status from an address ending in one of `expected`.
function watchProblems(page, problems, {expected = [], requests = true} = {}) {
  page.on('console', m => {
    const where = (m.location() && m.location().url) || '';
    if (m.type() === 'error' && !expected.some(e => where.endsWith(e))) problems.push('console: ' + m.text());
  });
  page.on('pageerror', e => problems.push('page error: ' + e.message));
  if (requests) page.on('requestfailed', r => problems.push('request failed: ' + r.url()));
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
// A key held long enough for a frame to see it, and a pause after.
async function tap(page, key) {
  await hold(page, key, 80);
  await sleep(80);
}

// The desktop's frames of the start of a game: the real game on SDL's dummy driver with the same keys
// (tests/tools/sdl_drive, preloaded from NATIVE_BUILD). Keys go down after the presented frame named;
// the snapshots are of the frame named: the logo, the title, its cursor moved down once, Sylphie's game.
// Each is {width, height, rgb}.
const DesktopScript = '100 Z\n104\n210 Down\n214\n270 Z\n274\n';
const Snapshots = {logo: 90, title: 200, titleCursor: 260, game: 370};
function desktopFrames(nativeBuild, work) {
  const scriptFile = path.join(work, 'keys');
  fs.writeFileSync(scriptFile, DesktopScript);
  const shots = Object.entries(Snapshots).map(([name, frame]) => frame + ':' + path.join(work, name + '.ppm'));
  const run = childProcess.spawnSync(path.join(nativeBuild, 'mimi'), [], {
    cwd: nativeBuild,
    timeout: 60000,
    env: Object.assign({}, process.env, {
      SDL_VIDEODRIVER: 'dummy',
      SDL_AUDIODRIVER: 'dummy',
      LD_PRELOAD: path.join(nativeBuild, 'libsdl_drive.so'),
      SDL_DRIVE_SCRIPT: scriptFile,
      SDL_DRIVE_FRAMES: '380',
      SDL_DRIVE_SNAPSHOTS: shots.join(' '),
    }),
  });
  if (run.status !== 0) throw new Error('the desktop game failed: ' + run.status + ' ' + run.stderr);
  const frames = {};
  for (const name of Object.keys(Snapshots)) {
    const bytes = fs.readFileSync(path.join(work, name + '.ppm'));
    const header = bytes.toString('latin1', 0, 32).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    if (!header) throw new Error(name + '.ppm is not a binary PPM');
    frames[name] = {width: +header[1], height: +header[2], rgb: bytes.subarray(header[0].length)};
  }
  return frames;
}

function workFolder(name = 'page') {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-' + name + '-'));
}

function finish(work) {
  fs.rmSync(work, {recursive: true, force: true});
  console.log(results.passes + ' passed, ' + results.failures + ' failed');
  process.exit(results.failures === 0 ? 0 : 1);
}

// Runs the test's `body`; an exception in it is a failed check. Then `cleanup` (closing the browser and
// the servers the body started), the work folder goes and the process ends with the result.
async function runTest(work, body, cleanup) {
  try {
    await body();
  } catch (e) {
    check(false, 'the test ran to its end', e.stack || String(e));
  } finally {
    await cleanup();
    finish(work);
  }
}

module.exports = {ChromiumFlags, SoundLocked, check, launch, waitFor, watchProblems, stats, gameRuns, musicLevel, failureText,
  hold, tap, sleep, desktopFrames, workFolder, finish, runTest, results};
