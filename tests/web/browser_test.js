// The web build in a real browser: Debian's Chromium, headless, driven by puppeteer-core against the
// site served from 127.0.0.1. The pictures it must show are the desktop's: the real game is run first on
// SDL's dummy driver with the same keys (tests/tools/sdl_drive) and its frames are the references.
//   node browser_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]      (puppeteer-core found through NODE_PATH)
'use strict';
const {serveSite} = require('../../tools/web/serve_site');
const {check, launch, waitFor, watchProblems, stats, musicLevel, hold, sleep, desktopFrames, workFolder, runTest} = require('./lib');

const [siteDir, nativeBuild, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir || !nativeBuild) {
  console.error('usage: node browser_test.js SITE_DIR NATIVE_BUILD [CHROMIUM]');
  process.exit(2);
}
const work = workFolder('browser');

// ---- The page -------------------------------------------------------------------------------------
async function openPage(browser, url, problems) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 700});
  // The page looks for a board (board.js); a static host answers 404, as it should.
  watchProblems(page, problems);
  page.on('response', r => {
    if (r.status() >= 400) problems.push('HTTP ' + r.status() + ': ' + r.url());
  });
  // A pad the test can press: the Gamepad API's standard layout.
  await page.evaluateOnNewDocument(() => {
    const buttons = [];
    for (let i = 0; i < 17; ++i) buttons.push({pressed: false, touched: false, value: 0});
    window.testPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
      buttons: buttons, timestamp: 0};
    window.testPadPlugged = false;
    navigator.getGamepads = () => [window.testPadPlugged ? window.testPad : null];
  });
  await page.goto(url);
  return page;
}

async function padPress(page, button, ms) {
  await page.evaluate(b => {
    window.testPadPlugged = true;
    window.testPad.buttons[b] = {pressed: true, touched: true, value: 1};
  }, button);
  await sleep(ms);
  await page.evaluate(b => {
    window.testPad.buttons[b] = {pressed: false, touched: false, value: 0};
  }, button);
}

// Holds the pad's left stick at (x, y) for a while, then lets it back to the centre.
async function padStick(page, x, y, ms) {
  await page.evaluate((sx, sy) => {
    window.testPadPlugged = true;
    window.testPad.axes = [sx, sy, 0, 0];
  }, x, y);
  await sleep(ms);
  await page.evaluate(() => {
    window.testPad.axes = [0, 0, 0, 0];
  });
}

// Hands a desktop picture to the page, once.
async function giveReference(page, name, picture) {
  await page.evaluate((n, b64, w, h) => {
    window.references = window.references || {};
    window.references[n] = {rgb: Uint8Array.from(atob(b64), c => c.charCodeAt(0)), width: w, height: h};
  }, name, Buffer.from(picture.rgb).toString('base64'), picture.width, picture.height);
}

// How far the canvas is from a desktop picture inside a rectangle: the largest difference of a colour
// channel, and how many pixels differ by more than `tolerance`.
async function compare(page, name, rect, tolerance) {
  return page.evaluate((n, r, tol) => {
    const ref = window.references[n];
    const canvas = Module.canvas;
    if (canvas.width !== ref.width || canvas.height !== ref.height)
      return {worst: 255, off: -1, size: canvas.width + 'x' + canvas.height};
    const pixels = canvas.getContext('2d').getImageData(r.x, r.y, r.w, r.h).data;
    let worst = 0, off = 0;
    for (let y = 0; y < r.h; ++y)
      for (let x = 0; x < r.w; ++x) {
        const i = 4 * (y * r.w + x), j = 3 * ((r.y + y) * ref.width + r.x + x);
        const d = Math.max(Math.abs(pixels[i] - ref.rgb[j]), Math.abs(pixels[i + 1] - ref.rgb[j + 1]),
                           Math.abs(pixels[i + 2] - ref.rgb[j + 2]));
        worst = Math.max(worst, d);
        if (d > tol) ++off;
      }
    return {worst: worst, off: off};
  }, name, rect, tolerance);
}

// Waits until the canvas shows the desktop's picture in the rectangle (the page runs at the browser's
// pace, so the moment is found, not assumed).
async function waitForPicture(page, name, rect, what, seconds = 15) {
  const tolerance = 3;
  let last = null;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    last = await compare(page, name, rect, tolerance);
    if (last.off === 0) return check(true, what);
  }
  return check(false, what, 'largest difference ' + last.worst + ', ' + last.off + ' pixels off by more than ' +
               tolerance + (last.size ? ', canvas ' + last.size : ''));
}

const Whole = {x: 0, y: 0, w: 800, h: 600};
const LogoArea = {x: 272, y: 172, w: 256, h: 256};
// The panel's score and life, under the band where Santa's sleigh can lean over it.
const PanelArea = {x: 650, y: 110, w: 150, h: 220};
// The floor where the player starts, before any drop has come down.
const FloorArea = {x: 160, y: 500, w: 480, h: 74};

async function floorPixels(page) {
  return page.evaluate(r => Array.from(Module.canvas.getContext('2d').getImageData(r.x, r.y, r.w, r.h).data),
                       FloorArea);
}
function differs(a, b) {
  for (let i = 0; i < a.length; ++i) if (Math.abs(a[i] - b[i]) > 8) return true;
  return false;
}

// Logo, title, the pad's cursor, Sylphie's game: each picture as on the desktop; sound unlocked by the
// first key, the title's music playing; keys move and throw; Escape ends on the end screen.
async function sylphieRun(browser, site, pictures) {
  const problems = [];
  const page = await openPage(browser, site.url, problems);
  for (const [name, picture] of Object.entries(pictures)) await giveReference(page, name, picture);

  await waitForPicture(page, 'logo', LogoArea, 'the logo appears as on the desktop');
  await hold(page, 'KeyZ', 100);
  await waitForPicture(page, 'title', Whole, 'Z reaches the title, as on the desktop (background and menu)');
  await waitFor(page, () => Module.mimiWeb.stats().context === 'running', 'the first key press unlocks sound');
  await waitFor(page, () => Module.mimiWeb.stats().music === 'morobito_l', 'the title music plays');
  await waitFor(page, `${musicLevel} > 0.01`, 'and is heard');

  await padPress(page, 13, 150);
  await waitForPicture(page, 'titleCursor', Whole, 'the pad\'s d-pad moves the menu cursor as on the desktop');

  // The stick steers as on the desktop: pushed right and a little up it only runs right, which the
  // menu ignores (each step of the cursor clicks); pushed up it moves the cursor back.
  const clicks = (await stats(page)).effects;
  await padStick(page, 0.9, -0.3, 300);
  await sleep(300);
  const afterDiagonal = await stats(page);
  check(afterDiagonal.effects === clicks && (await compare(page, 'titleCursor', Whole, 3)).off === 0,
        'the stick at (0.9, -0.3) only runs right: the menu cursor stays', JSON.stringify(afterDiagonal));
  await padStick(page, 0, -0.9, 150);
  await waitForPicture(page, 'title', Whole, 'the stick pushed up moves the menu cursor up');
  await padPress(page, 13, 150);
  await waitForPicture(page, 'titleCursor', Whole, 'and the d-pad down again');

  await hold(page, 'KeyZ', 100);
  await waitForPicture(page, 'game', PanelArea, 'Sylphie\'s game starts; its panel text as on the desktop');
  const floor = await floorPixels(page);
  await hold(page, 'ArrowLeft', 400);
  check(differs(floor, await floorPixels(page)), 'the arrow keys move Sylphie');
  const effects = (await stats(page)).effects;
  await hold(page, 'KeyZ', 100);
  await waitFor(page, `Module.mimiWeb.stats().effects > ${effects}`, 'Z throws (its sound plays)');
  await waitFor(page, () => Module.mimiWeb.stats().music === 'kiyosi_l', 'Sylphie\'s music plays');

  // In the background the game stands still.
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const pausedAt = (await stats(page)).frames;
  await sleep(400);
  const overlayShown = !(await page.$eval('#paused', e => e.hidden));
  const whilePaused = await stats(page);
  check(whilePaused.frames === pausedAt && overlayShown && whilePaused.context === 'suspended',
        'the game and its sound pause when the page loses the focus', JSON.stringify(whilePaused));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await waitFor(page, `Module.mimiWeb.stats().frames > ${pausedAt} && Module.mimiWeb.stats().context === 'running'`,
                'and go on when it has it back');

  await hold(page, 'Escape', 100);
  await waitFor(page, () => !document.getElementById('end').hidden, 'Escape ends the game on the end screen');
  check(problems.length === 0, 'no console error, failed request or page error', problems.join('; '));
  await page.close();
}

// Toki: the first menu item, jump and swing.
async function tokiRun(browser, site, pictures) {
  const problems = [];
  const page = await openPage(browser, site.url, problems);
  await giveReference(page, 'game', pictures.game);
  await waitFor(page, () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 40,
                'the page runs again');
  await hold(page, 'KeyZ', 100);
  await sleep(300);
  await hold(page, 'KeyZ', 100);
  await waitForPicture(page, 'game', PanelArea, 'Toki\'s game starts from the first menu item');
  const floor = await floorPixels(page);
  await hold(page, 'ArrowRight', 400);
  check(differs(floor, await floorPixels(page)), 'the arrow keys move Toki');
  const effects = (await stats(page)).effects;
  await hold(page, 'KeyX', 100);
  await waitFor(page, `Module.mimiWeb.stats().effects > ${effects}`, 'X swings Toki\'s staff (its sound plays)');
  await waitFor(page, () => Module.mimiWeb.stats().music === 'jinglebells_l', 'Toki\'s music plays');
  check(problems.length === 0, 'no console error, failed request or page error', problems.join('; '));
  await page.close();
}

// Settings from the address, with the ini's rules: names without case, values clamped, unknown and
// meaningless ones ignored.
async function settingsRun(browser, site) {
  const problems = [];
  const page = await openPage(browser, site.url + '?smallwindow=1&BGM=0&BgmVolume=999&PositionX=5&Nonsense=1',
                              problems);
  await waitFor(page, () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 40 &&
                Module.canvas.width === 512 && Module.canvas.height === 384,
                'SmallWindow=1 in the address gives the 512x384 screen, and the game runs');
  await hold(page, 'KeyZ', 100);
  await sleep(1500);
  const s = await stats(page);
  check(s.context === 'running' && s.music === null, 'Bgm=0 in the address: no music', JSON.stringify(s));
  check(problems.length === 0, 'no console error with settings in the address', problems.join('; '));
  await page.close();
}

// A picture the server does not have: the page names the download that failed.
async function missingRun(browser, siteDirectory) {
  const site = await serveSite(siteDirectory, {missing: ['Resource/image/logo.bmp.gz']});
  const page = await openPage(browser, site.url, []);
  await waitFor(page, () => {
    const box = document.getElementById('failure');
    return !box.hidden && document.getElementById('failure-text').textContent !== '';
  }, 'a missing picture stops the game with a message in the page');
  const text = await page.$eval('#failure-text', e => e.textContent);
  check(text.includes('Resource/image/logo.bmp.gz'), 'the message names the file', text);
  await page.close();
  site.close();
}

let browser = null, site = null;
runTest(work, async () => {
  const pictures = desktopFrames(nativeBuild, work);
  site = await serveSite(siteDir);
  browser = await launch(chromium, work, 'profile');
  await sylphieRun(browser, site, pictures);
  await tokiRun(browser, site, pictures);
  await settingsRun(browser, site);
  await missingRun(browser, siteDir);
}, async () => {
  if (browser) await browser.close();
  if (site) site.close();
});
