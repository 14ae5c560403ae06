// The page on phones and tablets: headless Chromium with touch emulation (puppeteer-core, fingers
// through the DevTools protocol's Input.dispatchTouchEvent) against the site on 127.0.0.1. The controls
// lie beside or below the picture, never on it; whole games are played by touch alone; the fingers give
// the game exactly the keys the keyboard gives, through the same entry; nothing scrolls or zooms. And the page's own edges for every player:
// the full-screen button off the picture, the end screen from the keyboard, a legible pause message,
// a new pixel ratio laid out.
//   node touch_test.js SITE_DIR [CHROMIUM]        (puppeteer-core found through NODE_PATH)
// With MIMI_SCREENSHOTS=DIR it also saves the README's pictures of a phone in both orientations there.
'use strict';
const fs = require('fs');
const path = require('path');
const {serveSite} = require('../../tools/web/serve_site');
const {check, launch, waitFor, watchProblems, sleep, workFolder, runTest} = require('./lib');

const [siteDir, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node touch_test.js SITE_DIR [CHROMIUM]');
  process.exit(2);
}
const screenshots = process.env.MIMI_SCREENSHOTS || '';
const work = workFolder('touch');

// A page that records the keys the game holds at each look at its input.
async function openPage(browser, url, viewport, problems) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  // The page looks for a board (board.js); a static host answers 404, as it should.
  watchProblems(page, problems);
  await page.goto(url);
  // Past the loading screen (a file a frame): on the logo or the story, where Z goes to the title.
  await waitFor(page, () => !!window.Module && !!Module.mimiWeb && Module.mimiWeb.stats().frames > 60,
                viewport.width + 'x' + viewport.height + ': the game runs');
  // Every key event goes to the game through the input part's keyEvent, by the key's id, and the game
  // takes them at each look at its input (takeKeys): there the keys it then holds are written down, as
  // one bit per id, a press and release between two looks counting once, as the game counts them.
  await page.evaluate(() => {
    const input = Module.mimiWeb.parts().input, keyEvent = input.keyEvent, takeKeys = input.takeKeys;
    let given = [], held = 0;
    window.bitsSeen = [];
    input.keyEvent = function (id, down) {
      given.push([id, down]);
      return keyEvent.call(input, id, down);
    };
    input.takeKeys = function (events, room) {
      let tapped = 0;
      for (const [id, down] of given) {
        if (down) tapped |= 1 << id;
        held = down ? held | 1 << id : held & ~(1 << id);
      }
      given = [];
      window.bitsSeen.push(held | tapped);
      return takeKeys.call(input, events, room);
    };
  });
  page.cdp = await page.target().createCDPSession();
  return page;
}
function phone(width, height) {
  return {width: width, height: height, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
          isLandscape: width > height};
}

// ---- Fingers -----------------------------------------------------------------------------------
// Input.dispatchTouchEvent takes every finger still down; the browser works out which changed: a
// touchEnd lifts the fingers it lists, all of them if it lists none.
async function fingers(page, type, points) {
  await page.cdp.send('Input.dispatchTouchEvent',
                      {type: type, touchPoints: points.map(p => ({x: p.x, y: p.y, id: p.id || 0}))});
}
async function tap(page, point, ms = 120) {
  await fingers(page, 'touchStart', [point]);
  await sleep(ms);
  await fingers(page, 'touchEnd', []);
}
// The centres of the controls, and the point of the d-pad a direction's angle and distance give.
async function controls(page) {
  return page.evaluate(() => {
    const centre = e => {
      const r = e.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2, r: r.width / 2};
    };
    const at = {};
    document.querySelectorAll('#touch .touch-key').forEach(e => {
      at[e.dataset.label] = centre(e);
    });
    at.dpad = centre(document.querySelector('#touch .dpad'));
    at.menu = centre(document.getElementById('menu'));
    return at;
  });
}
function onDpad(at, degrees, reach = 0.7) {
  const a = degrees * Math.PI / 180;
  return {x: at.dpad.x + Math.cos(a) * at.dpad.r * reach, y: at.dpad.y + Math.sin(a) * at.dpad.r * reach};
}

// Waits until the game has read its input `frames` more times (a busy machine may take its time).
async function framesPass(page, frames) {
  const from = await page.evaluate(() => window.bitsSeen.length);
  for (const end = Date.now() + 10000; Date.now() < end; await sleep(30))
    if ((await page.evaluate(() => window.bitsSeen.length)) >= from + frames) return;
}
// The keys the game held at each look while `act` ran and a few after: all, the distinct ones, the last.
async function bitsDuring(page, act) {
  await page.evaluate(() => {
    window.bitsSeen = [];
  });
  await act();
  await framesPass(page, 4);
  const all = await page.evaluate(() => window.bitsSeen);
  return {all: all, seen: [...new Set(all)], last: all[all.length - 1]};
}
// What the game reads now: the last of a few frames.
async function bitsNow(page) {
  await page.evaluate(() => {
    window.bitsSeen = [];
  });
  await framesPass(page, 3);
  return page.evaluate(() => window.bitsSeen[window.bitsSeen.length - 1]);
}

// ---- The picture ---------------------------------------------------------------------------------
const Whole = {x: 0, y: 0, w: 800, h: 600};
// The panel's score and life, under the band where Santa's sleigh can lean over it.
const PanelArea = {x: 650, y: 110, w: 150, h: 220};
// The floor where the player starts, before any drop has come down.
const FloorArea = {x: 160, y: 500, w: 480, h: 74};

// Pictures stay in the page: copying 800x600 pixels out at every look is slow on a busy machine.
// A snapshot is kept under a name, in the page or handed to another page as base64.
async function snap(page, name, r) {
  await page.evaluate((n, a) => {
    window.snaps = window.snaps || {};
    window.snaps[n] = {r: a, data: Module.canvas.getContext('2d').getImageData(a.x, a.y, a.w, a.h).data};
  }, name, r);
}
async function takeSnap(page, name) {
  return page.evaluate(n => {
    const s = window.snaps[n];
    let text = '';
    for (let i = 0; i < s.data.length; i += 8192) text += String.fromCharCode.apply(null, s.data.subarray(i, i + 8192));
    return {r: s.r, b64: btoa(text)};
  }, name);
}
async function giveSnap(page, name, taken) {
  await page.evaluate((n, t) => {
    window.snaps = window.snaps || {};
    window.snaps[n] = {r: t.r, data: Uint8Array.from(atob(t.b64), c => c.charCodeAt(0))};
  }, name, taken);
}
// How many colour channels of the canvas differ from the snapshot by more than `tolerance`.
async function offFrom(page, name, tolerance) {
  return page.evaluate((n, tol) => {
    const s = window.snaps[n], a = s.r;
    const now = Module.canvas.getContext('2d').getImageData(a.x, a.y, a.w, a.h).data;
    let off = 0;
    for (let i = 0; i < now.length; ++i) if (i % 4 !== 3 && Math.abs(now[i] - s.data[i]) > tol) ++off;
    return off;
  }, name, tolerance);
}
// Waits until the rectangle holds still for half a second and keeps it under the name; `accept` may
// refuse a still picture (the logo before the title).
async function steady(page, name, r, accept = () => true, seconds = 20) {
  let since = Date.now();
  await snap(page, name, r);
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    if ((await offFrom(page, name, 0)) !== 0 || !(await accept())) {
      await snap(page, name, r);
      since = Date.now();
    } else if (Date.now() - since >= 500) {
      return true;
    }
  }
  return false;
}
async function waitForPicture(page, name, what, seconds = 15) {
  let off = -1;
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
    off = await offFrom(page, name, 3);
    if (off === 0) return check(true, what);
  }
  return check(false, what, off + ' channels differ');
}
async function brightness(page) {
  return page.evaluate(() => {
    const d = Module.canvas.getContext('2d').getImageData(0, 0, 800, 600).data;
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
    return sum / (d.length / 4) / 3;
  });
}

// ---- Layout --------------------------------------------------------------------------------------
async function rects(page) {
  return page.evaluate(() => {
    const box = e => {
      const r = e.getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height};
    };
    const shown = e => !e.closest('[hidden]') && getComputedStyle(e).display !== 'none';
    const list = [];
    document.querySelectorAll('#touch .dpad, #touch .touch-key, .small-button').forEach(e => {
      if (shown(e)) list.push({name: e.id || e.className + ' ' + (e.dataset.label || ''), rect: box(e)});
    });
    return {picture: box(Module.canvas), controls: list, view: {w: innerWidth, h: innerHeight},
            touch: !document.getElementById('touch').hidden};
  });
}
function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
const show = r => `${Math.round(r.x)},${Math.round(r.y)} ${Math.round(r.w)}x${Math.round(r.h)}`;

// Every control shown lies inside the window, off the picture, and is big enough for a thumb.
async function checkLayout(page, what, least) {
  const at = await rects(page);
  const inView = r => r.x >= 0 && r.y >= 0 && r.x + r.w <= at.view.w + 0.5 && r.y + r.h <= at.view.h + 0.5;
  const bad = at.controls.filter(c => overlaps(c.rect, at.picture) || !inView(c.rect) ||
                                      c.rect.w < least || c.rect.h < least);
  check(at.controls.length > 0 && bad.length === 0, what + ': no control on the picture, each in the window and ' +
        least + ' px or more', bad.map(c => c.name + ' ' + show(c.rect)).join('; ') + ' picture ' + show(at.picture));
  return at;
}

// ---- Touch games ----------------------------------------------------------------------------------
// The bit of each key, from the keyboard (the reference the fingers must give), and the pictures the
// touch games are checked against: the title and the panel at the start of a game.
async function keyboardReference(browser, site) {
  const problems = [];
  const page = await openPage(browser, site.url, {width: 1000, height: 700}, problems);
  const masks = {};
  for (const code of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'KeyZ', 'KeyX', 'KeyC']) {
    await page.keyboard.down(code);
    masks[code] = await bitsNow(page);
    await page.keyboard.up(code);
  }
  check(Object.values(masks).every(m => m > 0) && new Set(Object.values(masks)).size === 7,
        'each key gives a bit of its own', JSON.stringify(masks));
  // Z has left the white logo: the night of the title, still once it has faded in, the first item chosen.
  check(await steady(page, 'title', Whole, async () => (await brightness(page)) < 128), 'the title holds still');
  await snap(page, 'titlePanel', PanelArea);
  await page.keyboard.press('KeyZ');
  check(await steady(page, 'panel', PanelArea, async () => (await offFrom(page, 'titlePanel', 3)) > 0),
        'a game starts from the keyboard, its panel still');
  const ref = {masks: masks, title: await takeSnap(page, 'title'), panel: await takeSnap(page, 'panel')};
  check(problems.length === 0, 'no console error', problems.join('; '));
  await page.close();
  return ref;
}

// From the logo: the title by Z, the menu item by the d-pad, the game by Z.
async function chooseByTouch(page, ref, character) {
  await giveSnap(page, 'title', ref.title);
  await giveSnap(page, 'panel', ref.panel);
  let at = await controls(page);
  await tap(page, at.Z);
  await waitForPicture(page, 'title', 'a tap on Z reaches the title');
  at = await controls(page);
  if (character === 1) {
    const down = await bitsDuring(page, () => tap(page, onDpad(at, 90), 150));
    check(down.seen.includes(ref.masks.ArrowDown) && down.last === 0, 'the d-pad moves the menu cursor down',
          JSON.stringify(down));
    await sleep(200);
  }
  await tap(page, at.Z);
  await waitForPicture(page, 'panel', (character === 0 ? 'Toki' : 'Sylphie') + '\'s game starts by touch');
}

// Holding a control: the game holds exactly the control's keys while it is held, and nothing after.
async function holds(page, ref, point, codes, what) {
  const want = codes.reduce((bits, code) => bits | ref.masks[code], 0);
  await page.evaluate(() => {
    window.bitsSeen = [];
  });
  await fingers(page, 'touchStart', [point]);
  await sleep(200);
  await framesPass(page, 6);
  // A frame may have run between clearing the list and the touch.
  const seen = await page.evaluate(() => window.bitsSeen);
  const held = want ? seen.filter((b, i) => seen.slice(0, i + 1).some(x => x)) : seen;
  await fingers(page, 'touchEnd', []);
  const after = await bitsNow(page);
  check(held.length > 0 && held.every(b => b === want) && after === 0, what,
        'want ' + want + ', held ' + JSON.stringify([...new Set(held)]) + ', then ' + after);
}

// Waits, doing nothing, until the game is over (its drops burst on the floor); then C, the key the
// game-over line names, goes back to the title. C does nothing while the game goes on, so the title
// coming back shows the game ended.
async function gameOverThenTitle(page, ref, who) {
  const at = await controls(page);
  let back = false;
  for (const end = Date.now() + 90000; !back && Date.now() < end;) {
    await sleep(1000);
    await tap(page, at.C, 60);
    await sleep(400);
    back = (await offFrom(page, 'title', 3)) < 200;
  }
  if (back) await waitForPicture(page, 'title', who + ': game over by waiting, and C back to the title');
  else check(false, who + ': game over by waiting, and C back to the title');
}

// A phone upright: Toki runs, jumps, swings; the d-pad under a sliding finger; two fingers at once.
async function portraitGame(browser, site, ref) {
  const problems = [];
  const page = await openPage(browser, site.url, phone(390, 844), problems);
  const layout = await checkLayout(page, '390x844', 48);
  check(layout.touch, '390x844: the touch controls are there from the start');
  check(layout.controls.every(c => c.rect.y >= layout.picture.y + layout.picture.h), '390x844: they lie below the picture');
  await chooseByTouch(page, ref, 0);
  if (screenshots) await page.screenshot({path: path.join(screenshots, 'phone-portrait.png')});
  const at = await controls(page);

  await snap(page, 'floor', FloorArea);
  await holds(page, ref, onDpad(at, 0), ['ArrowRight'], 'the d-pad\'s right holds the right arrow\'s bit');
  check((await offFrom(page, 'floor', 8)) > 0, 'Toki runs');
  await holds(page, ref, at.Z, ['KeyZ'], 'Z holds Z\'s bit (Toki jumps)');
  await holds(page, ref, at.X, ['KeyX'], 'X holds X\'s bit (Toki swings)');
  // Eight sectors of 45 degrees: two arrows only within 22.5 degrees of a diagonal.
  await holds(page, ref, onDpad(at, -40), ['ArrowUp', 'ArrowRight'], 'a real diagonal holds two arrows');
  await holds(page, ref, onDpad(at, -18), ['ArrowRight'], 'a little off it holds one');
  await holds(page, ref, onDpad(at, 0, 0.1), [], 'the d-pad\'s centre holds none');

  // A finger sliding round the d-pad: right, down, left, up, each in turn, and nothing once lifted.
  const slide = await bitsDuring(page, async () => {
    await fingers(page, 'touchStart', [onDpad(at, 0)]);
    for (let degrees = 0; degrees <= 270; degrees += 15) {
      await fingers(page, 'touchMove', [onDpad(at, degrees)]);
      await framesPass(page, 1); // every step read by the game, however slow the machine
    }
    await fingers(page, 'touchEnd', []);
  });
  const m = ref.masks;
  const path4 = [m.ArrowRight, m.ArrowDown, m.ArrowLeft, m.ArrowUp];
  const order = slide.seen.filter(b => path4.includes(b));
  check(JSON.stringify(order) === JSON.stringify(path4) && slide.last === 0 &&
        slide.seen.every(b => b === 0 || path4.includes(b) || [m.ArrowRight | m.ArrowDown, m.ArrowDown | m.ArrowLeft,
                                                                 m.ArrowLeft | m.ArrowUp].includes(b)),
        'a finger sliding round the d-pad turns it through each direction', JSON.stringify(slide.seen));

  // Run and jump at once: two fingers, each followed on its own; lifting one leaves the other.
  const two = await bitsDuring(page, async () => {
    await fingers(page, 'touchStart', [{...onDpad(at, 180), id: 1}]);
    await fingers(page, 'touchStart', [{...onDpad(at, 180), id: 1}, {...at.Z, id: 2}]);
    await framesPass(page, 3);
    await fingers(page, 'touchEnd', [{...at.Z, id: 2}]);
    await framesPass(page, 3);
    await fingers(page, 'touchEnd', []);
  });
  check(two.all.includes(m.ArrowLeft | m.KeyZ) && two.last === 0 &&
        two.all.lastIndexOf(m.ArrowLeft | m.KeyZ) < two.all.lastIndexOf(m.ArrowLeft),
        'two fingers at once: left and Z together, then left alone once Z is lifted', JSON.stringify(two.seen));

  await gameOverThenTitle(page, ref, 'Toki');
  await noScrollNoZoom(page, '390x844');
  check(problems.length === 0, '390x844: no console error', problems.join('; '));
  await page.close();
}

// A phone on its side: Sylphie runs and throws; a finger sliding off a button lets it go; touchcancel
// lets everything go; then a key sends the controls away and a touch brings them back; the menu ends
// the game.
async function landscapeGame(browser, site, ref) {
  const problems = [];
  const page = await openPage(browser, site.url, phone(844, 390), problems);
  const layout = await checkLayout(page, '844x390', 48);
  const p = layout.picture;
  check(layout.controls.every(c => c.rect.x + c.rect.w <= p.x || c.rect.x >= p.x + p.w),
        '844x390: the controls lie beside the picture');
  await chooseByTouch(page, ref, 1);
  if (screenshots) await page.screenshot({path: path.join(screenshots, 'phone-landscape.png')});
  const at = await controls(page), m = ref.masks;

  await snap(page, 'floor', FloorArea);
  await holds(page, ref, onDpad(at, 180), ['ArrowLeft'], 'the d-pad\'s left holds the left arrow\'s bit');
  check((await offFrom(page, 'floor', 8)) > 0, 'Sylphie runs');
  await holds(page, ref, at.Z, ['KeyZ'], 'Z holds Z\'s bit (Sylphie throws)');
  await holds(page, ref, at.X, ['KeyX'], 'X holds X\'s bit (Sylphie lobs)');

  // Sliding from Z onto X takes X; off every button, nothing.
  const slid = await bitsDuring(page, async () => {
    await fingers(page, 'touchStart', [at.Z]);
    await framesPass(page, 2);
    await fingers(page, 'touchMove', [at.X]);
    await framesPass(page, 2);
    await fingers(page, 'touchMove', [{x: at.X.x, y: at.X.y + 3 * at.X.r}]);
  });
  check(JSON.stringify(slid.seen.filter(b => b !== 0)) === JSON.stringify([m.KeyZ, m.KeyX]) && slid.last === 0,
        'a finger sliding from Z onto X and off lets each go in turn', JSON.stringify(slid.seen));
  await fingers(page, 'touchEnd', []);

  // touchcancel: both fingers let go at once.
  await fingers(page, 'touchStart', [{...onDpad(at, 0), id: 1}, {...at.X, id: 2}]);
  const before = await bitsNow(page);
  await fingers(page, 'touchCancel', []);
  const after = await bitsNow(page);
  check(before === (m.ArrowRight | m.KeyX) && after === 0, 'touchcancel lets every finger go',
        before + ' then ' + after);
  // So does losing the focus.
  await fingers(page, 'touchStart', [at.Z]);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  const afterBlur = await bitsNow(page);
  await fingers(page, 'touchEnd', []);
  check(afterBlur === 0, 'losing the focus lets a held button go', String(afterBlur));

  await gameOverThenTitle(page, ref, 'Sylphie');

  // A key: the controls step aside and the picture takes their room; a touch brings them back.
  const wide = (await rects(page)).picture;
  await page.keyboard.press('ArrowDown');
  const keyed = await rects(page);
  check(!keyed.touch && keyed.picture.w > wide.w, 'a key press hides the controls and the picture grows',
        show(wide) + ' then ' + show(keyed.picture));
  await tap(page, {x: 5, y: 5});
  const back = await rects(page);
  check(back.touch && Math.abs(back.picture.w - wide.w) < 0.5, 'a touch brings them back', show(back.picture));
  // A pad's button (Y: the title has no use for it) sends them away too.
  await page.evaluate(() => {
    const buttons = [];
    for (let i = 0; i < 17; ++i) buttons.push({pressed: i === 3, touched: i === 3, value: i === 3 ? 1 : 0});
    const pad = {id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons: buttons};
    navigator.getGamepads = () => [pad];
  });
  await waitFor(page, () => document.getElementById('touch').hidden, 'a pad\'s button hides the controls', 5);
  await page.evaluate(() => {
    navigator.getGamepads = () => [];
  });
  await tap(page, {x: 5, y: 5});

  // The menu button asks before doing what Escape does; going on changes nothing.
  const menu = (await controls(page)).menu;
  await tap(page, menu);
  await waitFor(page, () => !document.getElementById('menu-dialog').hidden, 'the menu button asks before ending');
  const frames = (await page.evaluate(() => Module.mimiWeb.stats().frames));
  await sleep(300);
  check((await page.evaluate(() => Module.mimiWeb.stats().frames)) === frames, 'the game waits while it asks');
  await page.tap('#resume');
  await waitFor(page, `document.getElementById('menu-dialog').hidden && Module.mimiWeb.stats().frames > ${frames}`,
                '"Go on" goes on');
  await tap(page, menu);
  await page.waitForSelector('#quit', {visible: true});
  await page.tap('#quit');
  await waitFor(page, () => !document.getElementById('end').hidden, '"End the game" ends it as Escape does');
  check(problems.length === 0, '844x390: no console error', problems.join('; '));
  await page.close();
}

// After a flurry of taps and double taps, a drag and a pinch, the page has neither scrolled nor zoomed.
async function noScrollNoZoom(page, what) {
  const view = page.viewport();
  for (let i = 0; i < 12; ++i) {
    const point = {x: (i * 97) % view.width, y: (i * 61) % view.height};
    await tap(page, point, 20);
    await tap(page, point, 20);
  }
  // A finger dragged up and across, and two fingers spreading apart, on the picture's middle.
  const x = view.width / 2, y = view.height / 3;
  await fingers(page, 'touchStart', [{x: x, y: y + 150}]);
  for (let i = 1; i <= 10; ++i) {
    await fingers(page, 'touchMove', [{x: x - 8 * i, y: y + 150 - 30 * i}]);
    await sleep(16);
  }
  await fingers(page, 'touchEnd', []);
  await fingers(page, 'touchStart', [{x: x - 40, y: y, id: 1}, {x: x + 40, y: y, id: 2}]);
  for (let i = 1; i <= 10; ++i) {
    await fingers(page, 'touchMove', [{x: x - 40 - 12 * i, y: y, id: 1}, {x: x + 40 + 12 * i, y: y, id: 2}]);
    await sleep(16);
  }
  await fingers(page, 'touchEnd', []);
  await sleep(300);
  const state = await page.evaluate(() => ({scale: visualViewport.scale, x: scrollX, y: scrollY,
                                            left: visualViewport.offsetLeft, top: visualViewport.offsetTop,
                                            selected: String(getSelection())}));
  check(state.scale === 1 && state.x === 0 && state.y === 0 && state.left === 0 && state.top === 0 &&
        state.selected === '', what + ': after a flurry of taps, a drag and a pinch nothing has scrolled, zoomed or been selected',
        JSON.stringify(state));
}

// A 4:3 tablet: no room beside the picture, so it makes room below.
async function tablet(browser, site) {
  const problems = [];
  const page = await openPage(browser, site.url, phone(1024, 768), problems);
  const at = await checkLayout(page, '1024x768', 48);
  check(at.touch && at.picture.h < 768 && at.picture.w >= 700, '1024x768: the picture gives the controls room',
        show(at.picture));
  await noScrollNoZoom(page, '1024x768');
  check(problems.length === 0, '1024x768: no console error', problems.join('; '));
  await page.close();
}

// ---- The page's edges for every player -----------------------------------------------------------
// The full-screen button never on the picture, whatever the window; its icon says what it will do.
async function fullScreenButton(page) {
  for (const [w, h] of [[320, 240], [800, 600], [1000, 700], [1280, 1024]]) {
    await page.setViewport({width: w, height: h});
    await sleep(200);
    await checkLayout(page, w + 'x' + h + ' with a mouse', 36);
  }
  await page.click('#fullscreen');
  // The page relabels the button in its fullscreenchange handler, which may run a moment after
  // fullscreenElement is set: wait for the label, then look at both.
  const on = await waitFor(page, () => !!document.fullscreenElement, 'the button goes full screen', 5);
  if (on) {
    await waitFor(page, () => document.getElementById('fullscreen').getAttribute('aria-label') === 'Leave full screen',
                  'the button is relabelled in full screen', 5);
    const icon = await page.evaluate(() => ({
      label: document.getElementById('fullscreen').getAttribute('aria-label'),
      leave: getComputedStyle(document.querySelector('#fullscreen .leave')).display !== 'none',
      enter: getComputedStyle(document.querySelector('#fullscreen .enter')).display !== 'none',
    }));
    check(icon.leave && !icon.enter && icon.label === 'Leave full screen',
          'in full screen its icon and name say it leaves', JSON.stringify(icon));
    await checkLayout(page, 'full screen', 36);
    await page.evaluate(() => document.exitFullscreen());
  }
}

// A pixel ratio that changes without a resize (a window moved to another screen) is laid out again:
// 900x700 takes the 800x600 picture at one step at ratio 1, the whole fit at 1.5.
async function pixelRatio(page) {
  const before = (await rects(page)).picture;
  await page.evaluate(() => {
    window.resized = 0;
    window.addEventListener('resize', () => ++window.resized);
  });
  await page.cdp.send('Emulation.setDeviceMetricsOverride',
                      {width: 900, height: 700, deviceScaleFactor: 1.5, mobile: false});
  await waitFor(page, () => devicePixelRatio === 1.5, 'the pixel ratio changes to 1.5');
  await sleep(300);
  const after = (await rects(page)).picture;
  const resized = await page.evaluate(() => window.resized);
  check(Math.round(before.w) === 800 && after.w > 800, 'a new pixel ratio is laid out (' + resized + ' resize events)',
        show(before) + ' then ' + show(after));
}

// The end and failure screens answer the keyboard: the focus is on their button, which Enter (or
// Space) presses as any focused button, and Z, the game's own key to choose, presses too. Each
// reloads the page.
async function endScreen(page) {
  await page.keyboard.press('Escape');
  await waitFor(page, () => !document.getElementById('end').hidden &&
                document.activeElement === document.getElementById('again'),
                'the end screen has the focus on "Play again"');
  const navigated = page.waitForNavigation({timeout: 10000}).then(() => true, () => false);
  await page.keyboard.press('Enter');
  check(await navigated, 'Enter plays again');
}
async function failureScreen(browser) {
  const site2 = await serveSite(siteDir, {missing: ['Resource/image/logo.bmp.gz']});
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  await page.goto(site2.url);
  await waitFor(page, () => !document.getElementById('failure').hidden &&
                document.activeElement === document.getElementById('retry'),
                'the failure screen has the focus on "Try again"');
  const navigated = page.waitForNavigation({timeout: 10000}).then(() => true, () => false);
  await page.keyboard.press('KeyZ');
  check(await navigated, 'Z tries again');
  await page.close();
  site2.close();
}

// The pause message reads over any scene: its backing, over pure white, keeps a contrast of 4.5 or
// more with its text.
async function pauseMessage(page) {
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const colours = await page.evaluate(() => {
    const p = document.querySelector('#paused p');
    const parse = c => c.match(/[\d.]+/g).map(Number);
    return {text: parse(getComputedStyle(p).color), back: parse(getComputedStyle(p).backgroundColor),
            shown: !document.getElementById('paused').hidden};
  });
  const alpha = colours.back.length > 3 ? colours.back[3] : 1;
  const over = colours.back.slice(0, 3).map(c => c * alpha + 255 * (1 - alpha));
  const lum = rgb => {
    const l = rgb.map(c => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
  };
  const a = lum(colours.text.slice(0, 3)), b = lum(over);
  const contrast = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  check(colours.shown && contrast >= 4.5, 'the pause message keeps a contrast of 4.5 over white',
        contrast.toFixed(2) + ' ' + JSON.stringify(colours));
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
}

// One page for the edges every player meets.
async function pageEdges(browser, site) {
  const problems = [];
  const page = await openPage(browser, site.url, {width: 900, height: 700, deviceScaleFactor: 1}, problems);
  await pixelRatio(page);
  await fullScreenButton(page);
  await pauseMessage(page);
  check(problems.length === 0, 'the page\'s edges: no console error', problems.join('; '));
  await endScreen(page);
  await page.close();
  await failureScreen(browser);
}

let browser = null, site = null;
runTest(work, async () => {
  if (screenshots) fs.mkdirSync(screenshots, {recursive: true});
  site = await serveSite(siteDir);
  browser = await launch(chromium, work, 'profile');
  const ref = await keyboardReference(browser, site);
  await portraitGame(browser, site, ref);
  await landscapeGame(browser, site, ref);
  await tablet(browser, site);
  await pageEdges(browser, site);
}, async () => {
  if (browser) await browser.close();
  if (site) site.close();
});
