// The web build in one browser engine (Chromium, Firefox or WebKit): the page loads, shows the title as
// the desktop does, plays by keys, its music is heard and nothing goes wrong on the way. The desktop's
// frames come from the real game on SDL's dummy driver with the same keys (tests/tools/sdl_drive).
// The page draws through WebGL where the engine has it (WebKit here), else on a 2D canvas; with
// --no-webgl the page finds no WebGL and must draw the same on a 2D canvas.
//   node engine_test.js ENGINE SITE_DIR NATIVE_BUILD [--no-webgl]   (puppeteer-core through NODE_PATH)
'use strict';
const path = require('path');
const {launch} = require('./browsers');
const {serveWithHooks} = require('./test_site');
const {check, sleep, desktopFrames, workFolder, runTest, results} = require('../lib');

const [engine, siteDir, nativeBuild, option] = process.argv.slice(2).map((a, i) => (i === 1 || i === 2 ? path.resolve(a) : a));
if (!engine || !siteDir || !nativeBuild || (option && option !== '--no-webgl')) {
  console.error('usage: node engine_test.js chromium|firefox|webkit SITE_DIR NATIVE_BUILD [--no-webgl]');
  process.exit(2);
}
const hideWebGL = option === '--no-webgl';
const work = workFolder(engine);
results.label = engine + (hideWebGL ? ' without WebGL' : '') + ': ';
// How each engine draws here: Chromium without a GPU has only SwiftShader's WebGL, which the page
// passes over (slower than its 2D canvas); headless Firefox has no WebGL.
const Drawing = {chromium: '2d', firefox: '2d', webkit: hideWebGL ? '2d' : 'webgl'};

// ---- The page -----------------------------------------------------------------------------------
const Whole = {x: 0, y: 0, w: 800, h: 600};
const LogoArea = {x: 272, y: 172, w: 256, h: 256};
// The panel's score and life, under the band where Santa's sleigh can lean over it.
const PanelArea = {x: 650, y: 110, w: 150, h: 220};
// The floor where the player starts, before any drop has come down.
const FloorArea = {x: 160, y: 500, w: 480, h: 74};
// Every pixel within this many levels of the desktop's in each colour channel.
const Tolerance = 3;

async function waitUntil(browser, what, test, args = [], seconds = 20) {
  let value = null;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(200)) {
    value = await browser.run(test, ...args);
    if (value === true) return check(true, what);
  }
  return check(false, what, JSON.stringify(value));
}

async function waitForFrame(browser, frames, name, rect, what) {
  const f = frames[name];
  const test = (n, w, h, r, tol) => {
    if (!window.mimiTest.reference(n, w, h)) return 'loading the reference';
    const c = window.mimiTest.compare(n, r, tol);
    return c.off === 0 ? true : c;
  };
  return waitUntil(browser, what, test, [name, f.width, f.height, rect, Tolerance]);
}

async function press(browser, code, ms = 100) {
  await browser.keyDown(code);
  await sleep(ms);
  await browser.keyUp(code);
}

async function play(browser, site, frames) {
  await browser.open(site.url);
  // The logo takes a key only once it is shown whole.
  await waitForFrame(browser, frames, 'logo', LogoArea, 'the page loads and shows the logo as on the desktop');
  const drawing = await browser.run(() => window.mimiTest.drawing());
  check(drawing === Drawing[engine], 'it draws ' + (Drawing[engine] === 'webgl' ? 'through WebGL' : 'on a 2D canvas'),
        drawing);
  if (engine === 'chromium') {
    // Its worker tells the page the renderer is SwiftShader: no context is made on the page to ask.
    const asked = await browser.run(() => window.mimiTest.glContextsAsked());
    check(asked === 0, 'no WebGL context made on the page', asked + ' asked for');
  }
  await press(browser, 'KeyZ');
  await waitForFrame(browser, frames, 'title', Whole, 'Z reaches the title, as the desktop shows it');
  await waitUntil(browser, 'the first key press starts the sound', () => window.mimiTest.sound().context === 'running');
  // Heard now and a second later: the title's music, not a passing effect.
  const heard = () => window.mimiTest.sound().level > 0.01;
  if (await waitUntil(browser, 'the title\'s music is heard', heard)) {
    await sleep(1000);
    check(await browser.run(heard), 'and goes on');
  }

  await press(browser, 'ArrowDown');
  await waitForFrame(browser, frames, 'titleCursor', Whole, 'the Down arrow moves the menu cursor as on the desktop');
  await press(browser, 'KeyZ');
  await waitForFrame(browser, frames, 'game', PanelArea, 'Z starts Sylphie\'s game; its panel as on the desktop');
  if (drawing === 'webgl') {
    // The game plays on while the context is lost, and draws the same once it is back.
    check(await browser.run(() => window.mimiTest.loseContext(true)), 'the WebGL context is lost');
    const steps = (await browser.run(() => window.mimiTest.frames())).steps;
    await sleep(500);
    check((await browser.run(() => window.mimiTest.frames())).steps > steps, 'the game goes on meanwhile');
    const digest = () => browser.run(r => window.mimiTest.digest(r), Whole);
    const still = await digest();
    await sleep(300);
    check(await digest() === still, 'its picture stands still');
    await browser.run(() => window.mimiTest.loseContext(false));
    await waitForFrame(browser, frames, 'game', PanelArea, 'once it is given back the panel is as on the desktop');
    const moving = await digest();
    await sleep(300);
    check(await digest() !== moving, 'and the picture moves again');
  }
  const floor = await browser.run(r => window.mimiTest.digest(r), FloorArea);
  await press(browser, 'ArrowLeft', 400);
  check(await browser.run(r => window.mimiTest.digest(r), FloorArea) !== floor, 'the arrow keys move Sylphie');

  await press(browser, 'Escape');
  await waitUntil(browser, 'Escape ends the game on the end screen', () => !document.getElementById('end').hidden);
  const problems = (await browser.run(() => window.mimiTest.problems())).concat(
    // The page's look for a board (board.js) gets its 404 from a static host, as it should.
    site.notFound.filter(n => n !== 'api/board').map(n => 'HTTP 404: ' + n));
  check(problems.length === 0, 'no console error, page error or missing file', problems.join('; '));
}

// Half drawing: the game draws on a back buffer, copied to the screen at each present.
async function playHalfDrawn(browser, site, frames) {
  await browser.open(site.url + '?HalfDraw=1');
  await waitForFrame(browser, frames, 'logo', LogoArea, 'with HalfDraw=1 the logo is as on the desktop');
  check(await browser.run(() => !Module.mimiWeb.parts().screen.direct), 'drawn on the back buffer');
  await press(browser, 'KeyZ');
  await waitForFrame(browser, frames, 'title', Whole, 'and the title');
  const problems = await browser.run(() => window.mimiTest.problems());
  check(problems.length === 0, 'and nothing goes wrong', problems.join('; '));
}

let browser = null, site = null;
runTest(work, async () => {
  const frames = desktopFrames(nativeBuild, work);
  const files = {};
  for (const [name, frame] of Object.entries(frames)) files[name + '.rgb'] = frame.rgb;
  site = await serveWithHooks(siteDir, files, {hideWebGL});
  browser = await launch(engine, {work: work});
  await play(browser, site, frames);
  await playHalfDrawn(browser, site, frames);
}, async () => {
  if (browser) await browser.close().catch(() => {});
  if (site) site.close();
});
