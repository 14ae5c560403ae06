// The page's layout (backends/web/site/layout.js) over windows from a small desktop window to phones
// with notches and 4:3 tablets: the picture keeps its aspect and is never covered, every control lies
// inside the safe area, apart from the others, and is big enough for a thumb.
//   node layout_test.js
'use strict';
const MimiLayout = require('../../backends/web/site/layout.js');

let failures = 0, passes = 0;
function check(ok, what, detail) {
  if (ok) {
    passes++;
  } else {
    failures++;
    console.log('FAIL - ' + what + (detail ? ': ' + detail : ''));
  }
  return ok;
}

const Big = {width: 800, height: 600}, Small = {width: 512, height: 384};
const Notched = {left: 47, top: 0, right: 47, bottom: 21}; // a phone on its side
const NotchedTall = {left: 0, top: 47, right: 0, bottom: 34}; // and upright

// shape: where the touch controls go ('beside' the picture, 'below' it, or 'none': no room for
// them); picture: its exact size where it matters.
const Cases = [
  // A mouse: the full-screen button beside or above the picture, the picture as big as it can be.
  {name: '320x240 window', view: {width: 320, height: 240}, game: Big},
  {name: '800x600 window', view: {width: 800, height: 600}, game: Big},
  {name: '1000x700 window keeps whole pixels', view: {width: 1000, height: 700}, game: Big, picture: [800, 600]},
  {name: '1280x1024 full screen keeps the full width', view: {width: 1280, height: 1024}, game: Big,
   picture: [1280, 960]},
  {name: '1920x1080 at ratio 2', view: {width: 960, height: 540, ratio: 2}, game: Big},
  {name: 'small game in 512x384', view: {width: 512, height: 384}, game: Small},
  {name: 'no full-screen button', view: {width: 800, height: 600}, game: Big, noFullScreen: true, picture: [800, 600]},
  // Thumbs.
  {name: 'phone upright', view: {width: 390, height: 844, ratio: 3}, game: Big, touch: true, shape: 'below'},
  {name: 'phone on its side', view: {width: 844, height: 390, ratio: 3}, game: Big, touch: true, shape: 'beside'},
  {name: '4:3 tablet', view: {width: 1024, height: 768, ratio: 2}, game: Big, touch: true, shape: 'below'},
  {name: '4:3 tablet upright', view: {width: 768, height: 1024, ratio: 2}, game: Big, touch: true, shape: 'below'},
  {name: 'narrow phone', view: {width: 320, height: 568, ratio: 2}, game: Big, touch: true, shape: 'below'},
  {name: 'narrow phone on its side', view: {width: 568, height: 320, ratio: 2}, game: Big, touch: true,
   shape: 'beside'},
  {name: 'small game on a phone', view: {width: 360, height: 740, ratio: 3}, game: Small, touch: true,
   shape: 'below'},
  {name: 'notched phone on its side', view: {width: 844, height: 390, ratio: 3, safe: Notched}, game: Big,
   touch: true, shape: 'beside'},
  {name: 'notched phone upright', view: {width: 390, height: 844, ratio: 3, safe: NotchedTall}, game: Big,
   touch: true, shape: 'below'},
  {name: 'iPhone without full screen', view: {width: 390, height: 844, ratio: 3}, game: Big, touch: true,
   noFullScreen: true, shape: 'below'},
  {name: 'too small for thumbs', view: {width: 200, height: 150}, game: Big, touch: true, shape: 'none'},
];

function within(inner, outer) {
  const e = 1e-6;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
         inner.y + inner.h <= outer.y + outer.h + e;
}
const show = r => `${r.x.toFixed(1)},${r.y.toFixed(1)} ${r.w.toFixed(1)}x${r.h.toFixed(1)}`;

for (const c of Cases) {
  const at = MimiLayout.arrange(c.view, c.game, {touch: !!c.touch, fullScreenButton: !c.noFullScreen});
  const s = c.view.safe || {};
  const safe = {x: s.left || 0, y: s.top || 0, w: c.view.width - (s.left || 0) - (s.right || 0),
                h: c.view.height - (s.top || 0) - (s.bottom || 0)};
  const p = at.picture;
  check(within(p, safe), c.name + ': the picture lies in the safe area', show(p));
  check(Math.abs(p.w / p.h - c.game.width / c.game.height) < 1e-9, c.name + ': the picture keeps its aspect',
        show(p));
  if (c.picture)
    check(Math.abs(p.w - c.picture[0]) < 1e-6 && Math.abs(p.h - c.picture[1]) < 1e-6,
          c.name + ': the picture is ' + c.picture.join('x'), show(p));

  const controls = [];
  if (at.fullScreen) controls.push(['full screen', at.fullScreen, 36]);
  check(!at.fullScreen === !!c.noFullScreen, c.name + ': the full-screen button is there when it can work');
  if (at.menu) controls.push(['menu', at.menu, 48]);
  if (at.dpad) controls.push(['d-pad', at.dpad, 3 * 48]);
  for (const b of at.buttons || []) controls.push([b.label, b.rect, 48]);
  for (const [name, r, least] of controls) {
    check(!MimiLayout.overlaps(r, p), c.name + ': ' + name + ' leaves the picture alone', show(r) + ' on ' + show(p));
    check(within(r, safe), c.name + ': ' + name + ' lies in the safe area', show(r));
    check(r.w >= least && r.h >= least, c.name + ': ' + name + ' is at least ' + least + ' px', show(r));
  }
  for (let i = 0; i < controls.length; ++i)
    for (let j = i + 1; j < controls.length; ++j)
      check(!MimiLayout.overlaps(controls[i][1], controls[j][1]),
            c.name + ': ' + controls[i][0] + ' and ' + controls[j][0] + ' apart');

  if (c.touch) {
    const shape = !at.dpad ? 'none' : at.dpad.y >= p.y + p.h ? 'below' : at.dpad.x + at.dpad.w <= p.x ? 'beside' : '?';
    check(shape === c.shape, c.name + ': the controls go ' + c.shape, shape);
    if (at.dpad) {
      check(['KeyZ', 'KeyX', 'KeyC'].every(k => at.buttons.some(b => b.key === k)) && at.buttons.length === 3,
            c.name + ': the buttons are Z, X and C');
      check(!!at.menu, c.name + ': a menu button');
    }
  }
}

// A 4:3 screen has no room beside the picture: it makes room below, and stays larger than it would
// between two columns.
{
  const tablet = MimiLayout.arrange({width: 1024, height: 768}, Big, {touch: true, fullScreenButton: true});
  check(tablet.picture.w >= 700, '4:3 tablet: the picture gives up little room', show(tablet.picture));
}

console.log(passes + ' passed, ' + failures + ' failed');
process.exit(failures === 0 ? 0 : 1);
