// The page installed and offline, in headless Chromium: after one visit the game loads and plays with
// the network off; a rebuilt site is picked up at the next visit, never mixed with the old one, and the
// old cache goes; Chromium finds nothing that stops an install. The second music encoding: where Ogg
// Opus does not decode, the other one is fetched and plays, its loop points on the same samples.
//   node offline_test.js SITE_DIR [CHROMIUM]      (puppeteer-core found through NODE_PATH)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {serveSite} = require('../../tools/web/serve_site');
const {SoundLocked, check, launch, waitFor, stats, gameRuns, musicLevel, failureText, hold, sleep, workFolder, runTest} =
  require('./lib');

const [siteDir, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node offline_test.js SITE_DIR [CHROMIUM]');
  process.exit(2);
}
const files = JSON.parse(fs.readFileSync(path.join(siteDir, 'files.json'), 'utf8'));

const titleMusicPlays = `Module.mimiWeb.stats().music === 'morobito_l' && ${musicLevel} > 0.01`;

// The worker has taken over and its cache holds the whole build.
async function kept(page) {
  return waitFor(page, async () => {
    if (!navigator.serviceWorker.controller) return 'no worker yet';
    const names = (await caches.keys()).filter(n => n.startsWith('mimi-'));
    if (names.length !== 1) return names;
    return (await (await caches.open(names[0])).keys()).length > 40 || 'filling';
  }, 'after one visit a service worker keeps the build', 60);
}

async function titleWithMusic(page, what) {
  await waitFor(page, gameRuns(30), what + ': the game runs', 60);
  await hold(page, 'KeyZ', 100);
  await waitFor(page, titleMusicPlays, what + ': the title\'s music plays after a key', 20);
}

// A rebuilt site: the page's style changed, and sw.js's list and build name with it, as make_site writes
// them.
function rebuild(folder) {
  const index = path.join(folder, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</style>', ':root { --mimi-build: 2; }\n</style>'));
  const digest = crypto.createHash('sha256').update(fs.readFileSync(index)).digest('hex');
  let worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  worker = worker.replace(/\["index\.html", "[0-9a-f]+"\]/, '["index.html", "' + digest + '"]');
  const build = worker.match(/var Build = '([0-9a-f]+)'/)[1];
  const next = crypto.createHash('sha256').update(build + digest).digest('hex').slice(0, 16);
  fs.writeFileSync(path.join(folder, 'sw.js'), worker.replace(build, next));
  return next;
}

async function offlineAndUpdate(browser, work) {
  // A copy of the site, to be rebuilt halfway.
  const folder = path.join(work, 'site');
  fs.cpSync(siteDir, folder, {recursive: true});
  const site = await serveSite(folder);
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.goto(site.url);
  await titleWithMusic(page, 'first visit');
  await kept(page);
  const install = await cdp.send('Page.getInstallabilityErrors');
  check(install.installabilityErrors.length === 0, 'Chromium finds nothing that stops an install',
        JSON.stringify(install.installabilityErrors));

  await page.setOfflineMode(true);
  await page.reload();
  await titleWithMusic(page, 'offline');
  check(!(await failureText(page)), 'offline: no download fails', await failureText(page));
  await page.setOfflineMode(false);

  const mark = () => getComputedStyle(document.documentElement).getPropertyValue('--mimi-build').trim();
  const newBuild = rebuild(folder);
  await page.reload();
  await waitFor(page, gameRuns(5), 'after a rebuild: the page runs', 60);
  check(await page.evaluate(mark) === '', 'the visit that finds the new build still shows the old one whole');
  await waitFor(page, async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!registration && !!registration.waiting;
  }, 'the new build installs beside it', 60);
  // The next visit: the page closed and opened again (a moment later: the browser lets the new build
  // take over once it has noted that the old one's last page is gone).
  await page.close();
  await sleep(2000);
  const next = await browser.newPage();
  await next.goto(site.url);
  await waitFor(next, gameRuns(5), 'the next visit runs', 60);
  check(await next.evaluate(mark) === '2', 'the next visit has the new build');
  await waitFor(next, async (build) => {
    const names = (await caches.keys()).filter(n => n.startsWith('mimi-'));
    return names.length === 1 && names[0] === 'mimi-' + build || names.join(' ');
  }, 'the old build\'s cache is gone', 20, newBuild);
  await next.close();
  site.close();
}

// Ogg Opus made undecodable in two ways: the browser says it cannot play it, or says it can and then
// cannot decode it.
const NoOpus = [
  {what: 'canPlayType says no', stub: () => {
    const can = HTMLMediaElement.prototype.canPlayType;
    HTMLMediaElement.prototype.canPlayType = function (type) {
      return /ogg|opus/.test(type) ? '' : can.call(this, type);
    };
  }, opusFetched: false},
  {what: 'decoding fails', stub: () => {
    // A browser that plays Ogg Opus in its media elements but cannot decode it for Web Audio has no
    // WebCodecs for it either.
    delete window.AudioDecoder;
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = function (bytes) {
      const head = new Uint8Array(bytes, 0, 4);
      if (String.fromCharCode(...head) === 'OggS') return Promise.reject(new DOMException('no Opus here', 'EncodingError'));
      return decode.apply(this, arguments);
    };
  }, opusFetched: true},
];

async function fallbackMusic(browser) {
  for (const c of NoOpus) {
    const site = await serveSite(siteDir); // an origin of its own: no worker there
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    const requested = [];
    page.on('request', r => requested.push(r.url().slice(site.url.length)));
    await page.evaluateOnNewDocument(c.stub);
    await page.goto(site.url);
    await titleWithMusic(page, c.what);
    const m4a = requested.filter(u => u.endsWith('.m4a')), opus = requested.filter(u => u.endsWith('.opus'));
    check(m4a.includes(files.music.morobito_l.fallback.url) && (opus.length > 0) === c.opusFetched,
          c.what + ': the other encoding is fetched', requested.filter(u => u.startsWith('music/')).join(' '));
    check(!(await failureText(page)), c.what + ': nothing fails', await failureText(page));
    await page.close();
    site.close();
  }
}

// Each piece in both encodings, decoded at 48 kHz: the Opus one as long as music.json says, the other
// past the loop end, and at the loop start and the loop end the two line up on the same sample (the
// cross-correlation peaks at lag 0).
async function sameSeam(browser) {
  const site = await serveSite(siteDir);
  const page = await browser.newPage();
  await page.goto(site.url + 'files.json');
  for (const [name, info] of Object.entries(files.music)) {
    const r = await page.evaluate(async (info) => {
      const context = new OfflineAudioContext(2, 48000, 48000);
      const decode = async url => (await context.decodeAudioData(await (await fetch(url)).arrayBuffer())).getChannelData(0);
      const a = await decode(info.url), b = await decode(info.fallback.url);
      const Window = 8192, Lags = 48;
      function lag(at) {
        let best = 0, bestLag = 0;
        for (let l = -Lags; l <= Lags; ++l) {
          let sum = 0;
          for (let i = at - Window; i < at; ++i) sum += a[i] * b[i + l];
          if (sum > best) {
            best = sum;
            bestLag = l;
          }
        }
        return bestLag;
      }
      return {frames: [a.length, b.length], start: lag(info.loopStart + Window), end: lag(info.loopEnd)};
    }, info);
    check(r.frames[0] === info.frames && r.frames[1] > info.loopEnd && r.start === 0 && r.end === 0 &&
          info.fallback.loopStart === info.loopStart && info.fallback.loopEnd === info.loopEnd,
          name + ': the second encoding loops on the same samples as the Opus one', JSON.stringify(r));
  }
  await page.close();
  site.close();
}

// The page's own Ogg reader with WebCodecs gives each piece exactly as decodeAudioData does (the same
// length: the pre-skip dropped, the end where the last granule says; the same samples), and hands back
// what is no Ogg Opus stream, or a cut one, to be decoded the whole-piece way.
async function packetDecode(browser) {
  const site = await serveSite(siteDir);
  const page = await browser.newPage();
  await page.goto(site.url);
  await waitFor(page, gameRuns(0), 'the game runs, its Opus decoder with it', 60);
  for (const [name, info] of Object.entries(files.music)) {
    const r = await page.evaluate(async (info) => {
      const opus = Module.mimiWeb.parts().opus, context = new OfflineAudioContext(2, 48000, 48000);
      const bytes = async url => new Uint8Array(await (await fetch(url)).arrayBuffer());
      const ogg = await bytes(info.url);
      const whole = await context.decodeAudioData(ogg.slice(0).buffer);
      const mine = await opus.decode(context, ogg);
      let largest = 0;
      for (let c = 0; c < whole.numberOfChannels; ++c) {
        const a = whole.getChannelData(c), b = mine.getChannelData(c);
        for (let i = 0; i < a.length; ++i) largest = Math.max(largest, Math.abs(a[i] - b[i]));
      }
      const other = await opus.decode(context, await bytes(info.fallback.url));
      const cut = await opus.decode(context, ogg.subarray(0, ogg.length - 1000));
      return {frames: [whole.length, mine.length], channels: mine.numberOfChannels, largest, other, cut};
    }, info);
    check(r.frames[0] === info.frames && r.frames[1] === info.frames && r.channels === 2 && r.largest < 1e-6,
          name + ': decoded a packet at a time, the same samples as a whole', JSON.stringify(r));
    check(r.other === null && r.cut === null, name + ': its other encoding, or a cut stream, is left to the whole-piece way',
          JSON.stringify(r));
  }
  await page.close();
  site.close();
}

const work = workFolder();
let browser = null;
runTest(work, async () => {
  browser = await launch(chromium, work, 'offline', [SoundLocked]);
  await offlineAndUpdate(browser, work);
  await fallbackMusic(browser);
  await sameSeam(browser);
  await packetDecode(browser);
}, async () => {
  if (browser) await browser.close();
});
