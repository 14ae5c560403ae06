// The web build's budgets, measured in headless Chromium on 127.0.0.1 (not a test: it prints figures).
//   node web_bench.js WEB_BUILD NATIVE_BUILD [CHROMIUM]    (puppeteer-core through NODE_PATH)
// - site: every file of the site (both music encodings), and what a first visit fetches;
// - first picture: milliseconds from navigation to the first frame on the canvas: a first visit on
//   localhost, a repeat visit (from the service worker's cache), a first visit on "slow 4G";
// - long tasks: the page's tasks over 50 ms on its main thread, from a first visit in a fresh browser
//   through the title and a key to a game;
// - memory: the page's renderer process (its proportional set size) in that game, with the title's and
//   the game's music decoded;
// - Lighthouse's mobile scores, where the lighthouse package is found through NODE_PATH;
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

function folderBytes(folder) {
  let total = 0;
  for (const entry of fs.readdirSync(folder, {withFileTypes: true})) {
    const file = path.join(folder, entry.name);
    total += entry.isDirectory() ? folderBytes(file) : fs.statSync(file).size;
  }
  return total;
}

const SlowFourG = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};
const gameRuns = () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 60;

// First visits in fresh profiles (localhost three times, slow 4G once), then repeat visits of the last
// profile, served by its worker.
async function pageLoads(server) {
  const bytes = [], first = [], repeat = [];
  let slow = -1, browser = null;
  for (let run = 0; run < 4; ++run) {
    browser = await puppeteer.launch({executablePath: chromium, headless: true, args: Flags,
                                      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-bench-'))});
    const page = await browser.newPage();
    if (run === 3) {
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', SlowFourG);
    }
    const before = server.bytes;
    await page.goto(server.url + 'site/');
    await until(page, gameRuns, 'the game');
    const ms = await page.evaluate(() => Module.mimiWeb.stats().firstFrameMs);
    if (run === 3) {
      slow = ms;
    } else {
      first.push(ms);
      // Every file in, the worker installed: what a first visit costs.
      await until(page, async () => !!navigator.serviceWorker.controller, 'the service worker');
      bytes.push(server.bytes - before);
      for (let again = 0; again < 3; ++again) {
        await page.reload();
        await until(page, gameRuns, 'the game again');
        repeat.push(await page.evaluate(() => Module.mimiWeb.stats().firstFrameMs));
      }
    }
    await browser.close();
  }
  return {bytes: Math.max(...bytes), firstMs: median(first), firstAll: first, repeatMs: median(repeat),
          repeatAll: repeat, slowMs: slow};
}

// Proportional set size of Chromium's renderer processes, from /proc.
function rendererMemory(browser) {
  const root = browser.process().pid;
  const children = pid => {
    try {
      return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch (e) {
      return [];
    }
  };
  let total = 0;
  const walk = pid => {
    let command = '';
    try {
      command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (e) {}
    if (command.includes('--type=renderer')) {
      const m = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]) * 1024;
    }
    children(pid).forEach(walk);
  };
  walk(root);
  return total;
}

// The page's tasks over 50 ms on its main thread, from the start of its load: [start ms, duration ms].
function watchLongTasks() {
  window.mimiLongTasks = [];
  new PerformanceObserver(list => {
    for (const e of list.getEntries()) window.mimiLongTasks.push([Math.round(e.startTime), Math.round(e.duration)]);
  }).observe({type: 'longtask', buffered: true});
}

// A first visit in a fresh browser to the title, a key, Toki's game for two seconds: the long tasks all
// along, and the memory in the game with the title's and the game's music decoded. With a slowdown,
// the processor is slowed that many times over (as Lighthouse's mobile audit counts it).
async function playThrough(server, slowdown = 1) {
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: Flags,
                                          userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-bench-'))});
  const page = await browser.newPage();
  if (slowdown > 1) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  }
  await page.evaluateOnNewDocument(watchLongTasks);
  await page.goto(server.url + 'site/');
  await until(page, gameRuns, 'the game');
  const key = async code => {
    await page.keyboard.down(code);
    await sleep(100);
    await page.keyboard.up(code);
    await sleep(400);
  };
  await key('KeyZ');
  await until(page, () => Module.mimiWeb.stats().music === 'morobito_l', 'the title music');
  await key('KeyZ');
  await until(page, () => Module.mimiWeb.stats().music === 'jinglebells_l', 'Toki\'s music');
  await sleep(2000);
  const inGame = {bytes: rendererMemory(browser), decoded: (await page.evaluate(() => Module.mimiWeb.stats())).decoded,
                  longTasks: await page.evaluate(() => window.mimiLongTasks)};
  await browser.close();
  return inGame;
}

async function lighthouseScores(server) {
  let lighthouse = null;
  try {
    lighthouse = require('lighthouse').default || require('lighthouse');
  } catch (e) {
    return null;
  }
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: Flags.concat(
    ['--remote-debugging-port=0']), userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-bench-'))});
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await lighthouse(server.url + 'site/', {port: port, output: 'json', logLevel: 'error',
    onlyCategories: ['performance', 'accessibility', 'best-practices']});
  await browser.close();
  const lhr = result.lhr, audit = name => lhr.audits[name] ? lhr.audits[name].numericValue : undefined;
  return {performance: lhr.categories.performance.score * 100, accessibility: lhr.categories.accessibility.score * 100,
          bestPractices: lhr.categories['best-practices'].score * 100, tbt: audit('total-blocking-time'),
          fcp: audit('first-contentful-paint'), lcp: audit('largest-contentful-paint'), si: audit('speed-index'),
          tti: audit('interactive')};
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
    const recorded = Module.mimiRecordCalls(() => Module._bench_frames(1));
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
    const site = folderBytes(path.join(webBuild, 'site'));
    console.log(`site: ${(site / 1e6).toFixed(2)} MB with both music encodings (budget 5 MB)`);
    const load = await pageLoads(server);
    console.log(`first visit transfer: ${(load.bytes / 1e6).toFixed(2)} MB (the page's downloads and the worker's)`);
    console.log(`first picture, first visit on localhost: ${load.firstMs.toFixed(0)} ms (budget 1000 ms; runs ${
      load.firstAll.map(t => t.toFixed(0)).join(', ')})`);
    console.log(`first picture, repeat visit from the cache: ${load.repeatMs.toFixed(0)} ms (budget 500 ms; runs ${
      load.repeatAll.map(t => t.toFixed(0)).join(', ')})`);
    console.log(`first picture, first visit on slow 4G: ${load.slowMs.toFixed(0)} ms (budget 3000 ms)`);
    const memory = await playThrough(server);
    console.log(`long tasks (over 50 ms) from a first visit to a game: ${memory.longTasks.length}${
      memory.longTasks.map(([at, ms]) => ` ${ms} ms at ${at} ms`).join(',')} (budget none; load average ${
      os.loadavg()[0].toFixed(1)})`);
    console.log(`memory in a game: ${(memory.bytes / 1e6).toFixed(0)} MB, the renderer's proportional set size ` +
                `(music decoded: ${memory.decoded.join(', ')})`);
    const slow = await playThrough(server, 4);
    console.log(`long tasks with the processor 4x slower: ${slow.longTasks.length}${
      slow.longTasks.map(([at, ms]) => ` ${ms} ms at ${at} ms`).join(',')}`);
    const scores = await lighthouseScores(server);
    const n = v => (typeof v === 'number' ? v.toFixed(0) : 'not measured');
    if (scores)
      console.log(`Lighthouse (mobile): performance ${n(scores.performance)}, accessibility ${
        n(scores.accessibility)}, best practices ${n(scores.bestPractices)}; total blocking time ${
        n(scores.tbt)} ms, first contentful paint ${n(scores.fcp)} ms, largest ${n(scores.lcp)} ms, speed index ${
        n(scores.si)} ms, interactive ${n(scores.tti)} ms`);
    else
      console.log('Lighthouse: not found through NODE_PATH (npm install lighthouse@12 to measure it)');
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
