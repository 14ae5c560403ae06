// The page's loading in headless Chromium: on a phone's network ("slow 4G") the game's loading screen
// comes within 3 s, the files come in the order the game opens them while that screen runs, and the
// title has its music; every failed or damaged download is named with "Try again" (unpacked on a worker
// or, without one, on the page); FullScreen=1 asks for full screen once, at the first input after the
// game has started.
//   node loading_test.js SITE_DIR [CHROMIUM]      (puppeteer-core found through NODE_PATH)
'use strict';
const fs = require('fs');
const path = require('path');
const {serveSite} = require('../../tools/web/serve_site');
const {SoundLocked, check, launch, waitFor, stats, gameRuns, musicLevel, failureText, hold, sleep, workFolder, runTest} =
  require('./lib');

const [siteDir, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node loading_test.js SITE_DIR [CHROMIUM]');
  process.exit(2);
}
const files = JSON.parse(fs.readFileSync(path.join(siteDir, 'files.json'), 'utf8'));
const SlowFourG = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};

async function throttled(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', SlowFourG);
}

// Milliseconds from navigation to the game's first picture, on this machine without throttling: what
// the machine itself adds to a slow network's time.
async function localFirstPicture(browser, site) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.goto(site.url);
  await waitFor(page, gameRuns(0), 'the game starts on localhost', 60);
  const ms = (await stats(page)).firstFrameMs;
  // The "Loading…" line is the page's largest paint: nothing the game needs is asked for before it is
  // on the screen, or a phone's network would hold it (Lighthouse counts it so).
  const order = await page.evaluate(() => {
    const paint = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');
    const early = performance.getEntriesByType('resource').filter(e => /\.gz$|files\.json$/.test(e.name) &&
                                                                   e.startTime < paint.startTime);
    return {paint: paint.startTime, early: early.map(e => e.name.split('/').pop() + ' at ' + e.startTime.toFixed(1))};
  });
  check(order.early.length === 0, 'the game\'s downloads start after the page\'s first paint',
        `first paint at ${order.paint.toFixed(1)} ms; before it: ${order.early.join(', ')}`);
  await page.close();
  return ms;
}

async function slowFirstPicture(browser, site) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await throttled(page);
  await page.goto(site.url);
  await waitFor(page, gameRuns(0), 'the game starts on slow 4G', 60);
  const ms = (await stats(page)).firstFrameMs;
  await page.close();
  return ms;
}

async function slowNetwork(browser, site) {
  const local = await localFirstPicture(browser, site);
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await throttled(page);
  const requested = [], events = [];
  page.on('request', r => {
    requested.push(r.url().slice(site.url.length));
    events.push('asked ' + r.url().slice(site.url.length));
  });
  page.on('requestfinished', r => events.push('in ' + r.url().slice(site.url.length)));
  const samples = [];
  await page.goto(site.url);
  // Until the title's piece plays: how many game files have arrived at each moment, the frames shown.
  const gameFiles = files.resources.length;
  let pressed = false;
  for (const end = Date.now() + 90000; Date.now() < end; await sleep(150)) {
    const s = await page.evaluate(`({
      arrived: performance.getEntriesByType('resource').filter(e => /\\/(Resource|web)\\//.test(e.name)).length,
      game: window.Module && Module.mimiWeb ? Object.assign(Module.mimiWeb.stats(), {musicLevel: ${musicLevel}}) : null,
    })`);
    samples.push(s);
    if (s.game && s.arrived === gameFiles && s.game.frames > 20 && !pressed) {
      pressed = true; // past the loading screen: Z goes to the title and unlocks sound
      await hold(page, 'KeyZ', 100);
    }
    if (s.game && s.game.music === 'morobito_l' && s.game.musicLevel > 0.01) break;
  }
  const game = samples.length ? samples[samples.length - 1].game : null;
  const first = game ? game.firstFrameMs : -1;
  // The machine's own share beyond the 1 s a first visit may take on localhost is not the network's.
  const allowance = Math.max(0, local - 1000);
  // The budget is 3 s (bench/web/web_bench.js measures it). The page's request chain takes about 2.5 s
  // of this network (the page, then at once its scripts, the program, the glyph sheet and the title
  // picture, about 400 KB); the test allows half a second more for a busy machine's moments.
  console.log(`slow 4G: first picture at ${Math.round(first)} ms (localhost ${Math.round(local)} ms; budget 3000)`);
  let best = first;
  if (!(first > 0 && first <= 3500 + allowance)) {
    // A moment when the shared machine stalls is not the page's: one more load decides.
    best = await slowFirstPicture(browser, site);
    console.log(`slow 4G, once more: first picture at ${Math.round(best)} ms`);
  }
  check(best > 0 && best <= 3500 + allowance, 'slow 4G: the loading screen within the budget',
        `first picture at ${Math.round(first)} ms, then ${Math.round(best)} ms (localhost ${Math.round(local)} ms)`);
  // Until the first file the loading screen opens is in, no other game file takes the bandwidth.
  const firstFile = files.resources.find(f => !/^web\//.test(f)) + '.gz';
  const secondFile = files.resources[files.resources.indexOf(firstFile.slice(0, -3)) + 1] + '.gz';
  check(events.indexOf('in ' + firstFile) >= 0 && events.indexOf('in ' + firstFile) < events.indexOf('asked ' + secondFile),
        'the first file the loading screen opens comes alone', events.slice(0, 20).join(', '));
  check(samples.some(s => s.game && s.game.frames > 0 && s.arrived > 2 && s.arrived < gameFiles),
        'the loading screen runs while the game\'s files arrive');
  check(game && game.music === 'morobito_l' && game.musicLevel > 0.01, 'the title\'s music plays after a key',
        JSON.stringify(game));
  check(samples.every(s => !s.game || s.game.decoded.length <= 2), 'at most two pieces are decoded at once',
        'last: ' + JSON.stringify(samples.map(s => s.game && s.game.decoded).filter(Boolean).pop()));

  // The order: the program, then the game's files as files.json lists them (the loading screen's order),
  // the title's piece with its MIDI file, the other pieces last.
  const game_ = requested.filter(u => /^(Resource|web)\//.test(u)).map(u => u.replace(/\.gz$/, ''));
  check(JSON.stringify(game_) === JSON.stringify(files.resources), 'the game\'s files are fetched in the game\'s order',
        game_.join(' '));
  const at = u => requested.indexOf(u);
  const title = files.music.morobito_l.url;
  check(at('mimi.wasm.gz') < at('Resource/image/title.img.gz') &&
        at('Resource/sound/morobito_l.mid.gz') < at(title) && at(title) < at('Resource/sound/crash26.wav.gz') &&
        at(files.music.jinglebells_l.url) > at('Resource/sound/crash26.wav.gz') &&
        at(files.music.kiyosi_l.url) > at('Resource/sound/crash26.wav.gz'),
        'the program first, the title\'s piece with its MIDI file, the other pieces after the game\'s files',
        requested.join(' '));
  await page.close();
}

// The page unpacks files on a worker of its own; a browser without workers, or whose worker will not
// start, unpacks them on the page.
const NoWorkers = () => {
  window.Worker = undefined;
};
const FailingWorkers = () => {
  const Real = window.Worker;
  window.Worker = function () {
    return new Real(URL.createObjectURL(new Blob(['throw new Error("no worker here")'])));
  };
};

// Each download that fails names its file, with Try again; the game does not run on without it.
const Failures = [
  {what: 'the program cut off', options: {cut: ['mimi.wasm.gz']}, names: 'mimi.wasm.gz'},
  {what: 'the page\'s scripts missing', options: {missing: ['scripts.js.gz']}, names: 'scripts.js.gz'},
  {what: 'the page\'s scripts\' gzip damaged', options: {damaged: ['scripts.js.gz']}, names: 'scripts.js.gz'},
  {what: 'a picture cut off', options: {cut: ['Resource/image/toki.bmp.gz']}, names: 'Resource/image/toki.bmp.gz'},
  {what: 'a picture\'s gzip damaged', options: {damaged: ['Resource/image/title.img.gz']},
   names: 'Resource/image/title.img.gz'},
  {what: 'the glyph sheet missing', options: {missing: ['web/glyphs.bmp.gz']}, names: 'web/glyphs.bmp.gz'},
  {what: 'a piece of music missing', options: {missing: ['music/kiyosi_l.opus']}, names: 'music/kiyosi_l.opus'},
  {what: 'a picture\'s gzip damaged, unpacked on the page (no workers)', options: {damaged: ['Resource/image/title.img.gz']},
   names: 'Resource/image/title.img.gz', workers: NoWorkers},
];

async function withoutWorkers(browser, site) {
  for (const [what, workers] of [['no workers', NoWorkers], ['workers that fail to start', FailingWorkers]]) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.setBypassServiceWorker(true);
    await page.evaluateOnNewDocument(workers);
    await page.goto(site.url);
    await waitFor(page, gameRuns(60), what + ': the game loads and runs', 60);
    check(!(await failureText(page)), what + ': no failure shown', await failureText(page));
    await page.close();
  }
}

async function failedDownloads(browser) {
  for (const c of Failures) {
    const site = await serveSite(siteDir, c.options);
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    if (c.workers) await page.evaluateOnNewDocument(c.workers);
    await page.goto(site.url);
    let text = null;
    for (const end = Date.now() + 30000; Date.now() < end && !text; await sleep(100)) text = await failureText(page);
    const retry = await page.evaluate(() => !document.getElementById('retry').hidden &&
                                           !document.getElementById('failure').hidden);
    check(!!text && text.includes(c.names) && retry, c.what + ': the page names ' + c.names + ' with Try again', text);
    const frames = ((await stats(page)) || {frames: 0}).frames;
    await sleep(300);
    check(((await stats(page)) || {frames: 0}).frames === frames, c.what + ': and the game does not run on');
    await page.close();
    site.close();
  }
}

// FullScreen=1: one request, at the first input after the game has started, whatever that input is.
const FirstInputs = [
  {what: 'a key', input: page => hold(page, 'KeyZ', 50)},
  {what: 'a click on the picture', input: page => page.click('#screen')},
  {what: 'the full-screen button', input: page => page.click('#fullscreen')},
  {what: 'F11', input: page => hold(page, 'F11', 50)},
];

async function fullScreenOnce(browser, site) {
  const countRequests = () => {
    window.fullScreenRequests = 0;
    Element.prototype.requestFullscreen = function () {
      window.fullScreenRequests++;
      return Promise.resolve();
    };
  };
  for (const c of FirstInputs) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(countRequests);
    await page.goto(site.url + '?FullScreen=1');
    await waitFor(page, gameRuns(5), 'FullScreen=1: the game runs', 30);
    await c.input(page);
    await sleep(200);
    await hold(page, 'KeyX', 50);
    await sleep(200);
    const n = await page.evaluate(() => window.fullScreenRequests);
    check(n === 1, 'FullScreen=1, first input ' + c.what + ': full screen asked for once', n + ' requests');
    await page.close();
  }
  // An input while the page still loads does not use up the wish.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(countRequests);
  await page.setCacheEnabled(false);
  // The pages before installed the service worker, whose cache the throttled network does not slow:
  // without bypassing it the game can start before the key meant to come while it loads.
  await page.setBypassServiceWorker(true);
  await throttled(page);
  await page.goto(site.url + '?FullScreen=1', {waitUntil: 'domcontentloaded'});
  const early = await page.evaluate(() => !window.Module || !Module.mimiWeb);
  await hold(page, 'KeyZ', 50);
  await waitFor(page, gameRuns(5), 'FullScreen=1 on a slow network: the game runs', 60);
  const before = await page.evaluate(() => window.fullScreenRequests);
  await hold(page, 'KeyZ', 50);
  await sleep(200);
  const after = await page.evaluate(() => window.fullScreenRequests);
  check(early && before === 0 && after === 1, 'FullScreen=1: a key while loading is not the one; the next is',
        `key pressed before the game: ${early}, requests ${before} then ${after}`);
  await page.close();
}

const work = workFolder();
let browser = null, site = null;
runTest(work, async () => {
  site = await serveSite(siteDir);
  browser = await launch(chromium, work, 'loading', [SoundLocked]);
  await slowNetwork(browser, site);
  await failedDownloads(browser);
  await withoutWorkers(browser, site);
  await fullScreenOnce(browser, site);
}, async () => {
  if (browser) await browser.close();
  if (site) site.close();
});
