// The game's frame rate in each browser engine against what the same engine reaches on the same
// machine with a trivial animation (one rectangle over the whole canvas a frame), measured side by side
// in one run (not a test: it prints figures; the goal is at least 90% in every engine).
//   node engine_bench.js SITE_DIR [SECONDS] [ENGINE...]    (puppeteer-core through NODE_PATH)
// A frame counts when it showed a new picture on the visible canvas; the game is a game of Toki, left
// running by itself. The trivial page's canvas is the game's size, shown at the same size on screen.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, sleep} = require('../../tests/web/engines/browsers');
const {serveWithHooks} = require('../../tests/web/engines/test_site');

const [siteDir, secondsArgument = '8', ...engineArguments] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node engine_bench.js SITE_DIR [SECONDS] [chromium|firefox|webkit...]');
  process.exit(2);
}
const seconds = Number(secondsArgument);
const engines = engineArguments.length ? engineArguments : ['chromium', 'firefox', 'webkit'];

const Trivial = `<!doctype html>
<html><head><meta charset="utf-8"><script src="hooks.js"></script>
<style>html,body{margin:0;height:100%;background:#000}body{display:flex;align-items:center;justify-content:center}
canvas{image-rendering:pixelated}</style></head>
<body><canvas id="screen" width="800" height="600"></canvas>
<script>
var canvas = document.getElementById('screen'), size = new URLSearchParams(location.search);
canvas.style.width = size.get('w') || '800px';
canvas.style.height = size.get('h') || '600px';
var g = canvas.getContext('2d', {alpha: false}), n = 0;
function frame() {
  g.fillStyle = 'rgb(' + (n * 3 % 256) + ',40,' + (255 - n * 3 % 256) + ')';
  g.fillRect(0, 0, 800, 600);
  ++n;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`;

async function until(browser, test, what, ms = 60000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(200)) if (await browser.run(test)) return;
  throw new Error('timed out waiting for ' + what);
}

// Processor time (ms) of every process this benchmark started and their children: the browser's, its
// display's (Xvfb) and its sound server's. Less at the mercy of the machine's load than frames a second.
function processorMs() {
  const children = {};
  for (const pid of fs.readdirSync('/proc').filter(name => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' '); // state, ppid, ... utime stime at 11, 12
      (children[fields[1]] = children[fields[1]] || []).push({pid: pid, ms: (+fields[11] + +fields[12]) * 10});
    } catch (e) {
      // (a process that ended meanwhile)
    }
  }
  let ms = 0;
  const add = pid => (children[pid] || []).forEach(child => { ms += child.ms; add(child.pid); });
  add(String(process.pid));
  return ms;
}

// Frames a second, over `seconds`: all animation frames, those that showed a new picture, the game's
// steps, processor milliseconds; and the page's own script time in an animation frame (milliseconds).
async function frameRate(browser) {
  const count = () => window.mimiTest.frames();
  const a = await browser.run(count), cpuA = processorMs();
  await sleep(seconds * 1000);
  const b = await browser.run(count), cpuB = processorMs();
  const per = (x, y) => (y - x) * 1000 / (b.at - a.at);
  return {frames: per(a.frames, b.frames), shown: per(a.shown, b.shown), steps: per(a.steps, b.steps),
          cpu: per(cpuA, cpuB), scriptMs: (b.scriptMs - a.scriptMs) / Math.max(1, b.frames - a.frames)};
}

async function press(browser, code) {
  await browser.keyDown(code);
  await sleep(100);
  await browser.keyUp(code);
}

async function trivialRate(browser, site, size) {
  await browser.open(site.url + '__test/trivial.html?w=' + size[0] + '&h=' + size[1]);
  await sleep(2000);
  return frameRate(browser);
}

// The trivial animation, the game, the trivial animation again: the machine's load changes under a
// benchmark on a shared machine, so the game is measured between the two.
async function measure(engine, site, work) {
  const browser = await launch(engine, {work: work});
  try {
    await browser.open(site.url);
    await until(browser, () => document.getElementById('loading').hidden && window.mimiTest.frames().shown > 60,
                'the logo');
    const size = await browser.run(() => [document.getElementById('screen').style.width,
                                          document.getElementById('screen').style.height]);
    const before = await trivialRate(browser, site, size);
    await browser.open(site.url);
    await until(browser, () => document.getElementById('loading').hidden && window.mimiTest.frames().shown > 60,
                'the logo');
    await press(browser, 'KeyZ');
    await sleep(3000);
    await press(browser, 'KeyZ'); // the first item of the menu: Toki's game
    await sleep(12000); // its music decoded, the page warmed up, the game under way
    const game = await frameRate(browser);
    const after = await trivialRate(browser, site, size);
    return {game: game, trivial: [before, after]};
  } finally {
    await browser.close();
  }
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-engine-bench-'));
  const site = await serveWithHooks(siteDir, {'trivial.html': Buffer.from(Trivial)});
  let status = 0;
  try {
    console.log('load average ' + os.loadavg().map(l => l.toFixed(1)).join(' ') + ' on ' + os.cpus().length + ' cores');
    console.log('engine    game fps (steps/s, script ms)  trivial fps (before, after)  game/trivial' +
                '  processor ms a frame (game, trivial)');
    const shares = [];
    for (const engine of engines) {
      const dir = path.join(work, engine);
      fs.mkdirSync(dir);
      const r = await measure(engine, site, dir);
      const trivial = (r.trivial[0].frames + r.trivial[1].frames) / 2;
      const trivialCpu = (r.trivial[0].cpu + r.trivial[1].cpu) / 2 / trivial;
      const ratio = r.game.shown / trivial;
      shares.push(engine + ' ' + (100 * ratio).toFixed(0) + '%' + (ratio >= 0.9 ? '' : ' (below 90%)'));
      console.log(engine.padEnd(9) + r.game.shown.toFixed(1).padStart(9) +
                  (' (' + r.game.steps.toFixed(1) + ', ' + r.game.scriptMs.toFixed(1) + ')').padEnd(20) +
                  trivial.toFixed(1).padStart(13) + (' (' + r.trivial.map(t => t.frames.toFixed(1)).join(', ') + ')').padEnd(16) +
                  ((100 * ratio).toFixed(0) + '%').padStart(14) +
                  ((r.game.cpu / r.game.shown).toFixed(1) + ', ' + trivialCpu.toFixed(1)).padStart(15) +
                  (ratio >= 0.9 ? '' : '   below the 90% goal'));
    }
    console.log('game / trivial: ' + shares.join(', ') + '; load average now ' +
                os.loadavg().map(l => l.toFixed(1)).join(' '));
  } catch (e) {
    console.error(e.stack || String(e));
    status = 1;
  } finally {
    site.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  process.exit(status);
})();
