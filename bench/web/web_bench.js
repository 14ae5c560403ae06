// The web build's budgets, measured in headless Chromium on 127.0.0.1 (not a test: it prints figures).
//   node web_bench.js WEB_BUILD NATIVE_BUILD [CHROMIUM]    (puppeteer-core through NODE_PATH)
// - page transfer: every byte a plain static server sends for a fresh load of the site;
// - first picture: milliseconds from navigation to the first frame on the canvas;
// - crowded frame: the crowded game frame (bench/crowded_game.h) through the web backend, against the
//   very canvas calls it made, recorded once and replayed as plain JavaScript on the same canvas;
// - logic: the game's own work in that frame, WebAssembly under Node against the native build.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serveSite} = require('../../tools/web/serve_site');

const [webBuild, nativeBuild, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const median = values => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
async function until(page, test, what) {
  for (const end = Date.now() + 60000; Date.now() < end; await sleep(100))
    if (await page.evaluate(test)) return;
  throw new Error('timed out waiting for ' + what);
}
const Flags = ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];

async function pageLoads(browser, server) {
  const bytes = [], first = [];
  for (let run = 0; run < 3; ++run) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    const before = server.bytes;
    await page.goto(server.url + 'site/');
    await until(page, () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 60, 'the game');
    await sleep(1500); // the music arrives in the background
    bytes.push(server.bytes - before);
    first.push(await page.evaluate(() => Module.mimiWeb.stats().firstFrameMs));
    await page.close();
  }
  return {bytes: Math.max(...bytes), firstMs: median(first), firstAll: first};
}

async function crowdedFrame(browser, server) {
  const page = await browser.newPage();
  await page.goto(server.url + 'bench/bench.html');
  await until(page, () => window.benchReady === true, 'the benchmark page');
  return page.evaluate(() => {
    const live = Module._bench_start();
    const flush = () => Module.canvas.getContext('2d').getImageData(0, 0, 1, 1);
    const time = (run, frames) => {
      const start = performance.now();
      run(frames);
      flush();
      return (performance.now() - start) / frames;
    };
    const whole = frames => Module._bench_frames(frames);
    whole(60);
    const recorded = Module.mimiWeb.recordCalls(() => Module._bench_frames(1));
    const floor = frames => {
      for (let i = 0; i < frames; ++i) recorded.replay(recorded.objects);
    };
    floor(60);
    const wholeMs = [], floorMs = [];
    for (let round = 0; round < 7; ++round) {
      wholeMs.push(time(whole, 100));
      floorMs.push(time(floor, 100));
    }
    const m = v => v.slice().sort((a, b) => a - b)[3];
    return {live: live, calls: recorded.calls, wholeMs: m(wholeMs), floorMs: m(floorMs)};
  });
}

// Native and WebAssembly in turn, three times each; the least of each (the machine may be busy).
function logic() {
  const run = (command, args) => {
    const out = childProcess.execFileSync(command, args, {encoding: 'utf8'});
    return parseFloat(out.match(/logic_frame_us ([\d.]+)/)[1]);
  };
  const native = [], wasm = [];
  for (let i = 0; i < 3; ++i) {
    native.push(run(path.resolve(nativeBuild, 'logic_frame'), []));
    wasm.push(run('node', ['--no-experimental-fetch', path.join(webBuild, 'logic_frame.js')]));
  }
  return {native: Math.min(...native), wasm: Math.min(...wasm)};
}

(async () => {
  const server = await serveSite(webBuild);
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: Flags,
                                          userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-bench-'))});
  try {
    const load = await pageLoads(browser, server);
    console.log(`page transfer: ${(load.bytes / 1e6).toFixed(2)} MB (budget 8 MB)`);
    console.log(`first picture: ${load.firstMs.toFixed(0)} ms after navigation (budget 2000 ms; runs ${
      load.firstAll.map(t => t.toFixed(0)).join(', ')})`);
    const frame = await crowdedFrame(browser, server);
    console.log(`crowded frame (${frame.live} live objects, ${frame.calls} canvas calls): ${
      frame.wholeMs.toFixed(2)} ms through the web backend, ${frame.floorMs.toFixed(2)} ms replayed as plain ` +
      `JavaScript: ${(frame.wholeMs / frame.floorMs).toFixed(2)}x (budget 1.3x)`);
    const l = logic();
    console.log(`game logic per crowded frame: ${l.wasm.toFixed(1)} us WebAssembly under Node, ${
      l.native.toFixed(1)} us native: ${(l.wasm / l.native).toFixed(2)}x (budget 2x)`);
  } finally {
    await browser.close();
    server.close();
  }
})();
