// The game's speed on displays of any refresh rate: the real page in headless Chromium, its
// requestAnimationFrame replaced by a virtual display whose frames the test runs one by one with
// timestamps 1000/Hz apart, so a few virtual seconds per rate take a few real ones. A step is one run of
// the game's frame (it reads the clock at its own time); a frame that runs two steps draws and presents
// only the second's picture.
//   node display_rates_test.js SITE_DIR [CHROMIUM]      (puppeteer-core found through NODE_PATH)
'use strict';
const {serveSite} = require('../../tools/web/serve_site');
const {check, launch, workFolder, runTest} = require('./lib');

const [siteDir, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node display_rates_test.js SITE_DIR [CHROMIUM]');
  process.exit(2);
}

// Before the page's scripts: animation frames go to the real display until the test takes them over.
function virtualDisplay() {
  const realFrame = window.requestAnimationFrame.bind(window);
  let waiting = [], virtual = false, now = 0;
  window.requestAnimationFrame = callback => {
    if (!virtual) return realFrame(callback);
    waiting.push(callback);
    return waiting.length;
  };
  // The steps the game has run and the frames it has presented so far.
  const counts = () => window.Module.mimiWeb.stats();
  window.virtualDisplay = {
    take() {
      virtual = true;
      now = performance.now();
    },
    ready: () => waiting.length > 0,
    // Runs `frames` frames of a display at hz, after a pause of pauseMs; the steps each frame ran, and
    // the pictures it presented.
    run(hz, frames, pauseMs = 0) {
      now += pauseMs;
      const ran = [], shown = [];
      for (let i = 0; i < frames; ++i) {
        now += 1000 / hz;
        const callbacks = waiting;
        waiting = [];
        const before = counts();
        for (const callback of callbacks) callback(now);
        const after = counts();
        ran.push(after.steps - before.steps);
        shown.push(after.frames - before.frames);
      }
      return {steps: ran, presents: shown};
    },
  };
}

// Steps a second, the most steps in one frame and the largest gap (in frames) between two steps.
function figures(steps, hz) {
  let total = 0, most = 0, gap = 0, largest = 0;
  for (const n of steps) {
    total += n;
    most = Math.max(most, n);
    ++gap;
    if (n > 0) {
      largest = Math.max(largest, gap);
      gap = 0;
    }
  }
  return {perSecond: total * hz / steps.length, most: most, largestGap: largest};
}

// The display rates, the fewest steps a second each must give and the largest gap it allows.
const Rates = [
  {hz: 30, fewest: 58, gap: 1},  {hz: 50, fewest: 60, gap: 1},  {hz: 60, fewest: 60, gap: 1},
  {hz: 75, fewest: 60, gap: 2},  {hz: 90, fewest: 60, gap: 2},  {hz: 120, fewest: 60, gap: 2},
  {hz: 144, fewest: 60, gap: 3}, {hz: 165, fewest: 60, gap: 3}, {hz: 240, fewest: 60, gap: 4},
];
const Seconds = 2;

const work = workFolder('rates');
let browser = null, site = null;
runTest(work, async () => {
  site = await serveSite(siteDir);
  browser = await launch(chromium, work, 'profile');
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', e => problems.push(e.message));
  await page.evaluateOnNewDocument(virtualDisplay);
  // The small screen: the pacing is the same, the drawing cheaper.
  await page.goto(site.url + '?SmallWindow=1');
  await page.waitForFunction(() => window.Module && Module.mimiWeb && Module.mimiWeb.stats().frames > 30,
                             {timeout: 60000});
  await page.evaluate(() => window.virtualDisplay.take());
  // Polled on a timer: puppeteer's default poller waits for animation frames, which are now the test's.
  await page.waitForFunction(() => window.virtualDisplay.ready(), {timeout: 10000, polling: 50});
  const lines = [];
  for (const rate of Rates) {
    // Half a second to settle after the change of rate, then the frames counted.
    await page.evaluate(hz => window.virtualDisplay.run(hz, hz / 2), rate.hz);
    const {steps, presents} =
      await page.evaluate((hz, s) => window.virtualDisplay.run(hz, hz * s), rate.hz, Seconds);
    const f = figures(steps, rate.hz);
    lines.push(rate.hz + ' Hz: ' + f.perSecond.toFixed(1) + ' steps/s, largest gap ' + f.largestGap + ' frames, at most ' +
               f.most + ' steps in a frame');
    const what = rate.hz + ' Hz';
    check(f.perSecond >= rate.fewest && f.perSecond <= 62.5, what + ': ' + rate.fewest + ' to 62.5 steps a second',
          f.perSecond.toFixed(2));
    check(f.most <= 2 && f.largestGap <= rate.gap, what + ': steps spread evenly (gaps of at most ' + rate.gap +
          ' frames, at most two steps in a frame)', JSON.stringify(f));
    if (rate.hz === 60)
      check(steps.every(n => n === 1), what + ': one step in every frame', JSON.stringify(steps));
    // Two steps in a frame draw one picture: the first's would be covered before the screen shows it.
    check(presents.every((n, i) => n === Math.min(steps[i], 1)), what + ': one picture in every frame that steps',
          JSON.stringify({steps, presents}));
  }
  // Half a second without frames (a long collection), then 60 Hz again: no burst of steps to catch up.
  await page.evaluate(() => window.virtualDisplay.run(60, 60));
  const afterStall = (await page.evaluate(() => window.virtualDisplay.run(60, 60, 500))).steps;
  check(afterStall[0] <= 2 && afterStall.slice(1).every(n => n === 1),
        'after a stall the game goes on at its pace, no burst of steps', JSON.stringify(afterStall));
  check(problems.length === 0, 'no page error', problems.join('; '));
  console.log(lines.join('\n'));
}, async () => {
  if (browser) await browser.close();
  if (site) site.close();
});
