// Where the picture and the page's own controls go, in CSS pixels. Nothing here touches the page:
// the same function places them in the browser and is checked under Node (tests/web/layout_test.js).
//
// The picture is scaled by whole steps where they fill most of the room, else by the largest fit,
// its aspect always kept. No control ever lies on it: the full-screen button takes a strip beside or
// above it; the touch controls (a d-pad, the buttons Z X C, a menu button) take a column on each side
// in landscape, a band below in portrait — whichever leaves the larger picture — and stay inside the
// safe area (notches, rounded corners).
var MimiLayout = (function () {
  'use strict';
  var SmallButton = 36; // the full-screen button for a mouse
  var TouchTarget = 48; // the least a thumb may be given

  function rect(x, y, w, h) {
    return {x: x, y: y, w: w, h: h};
  }
  function overlaps(a, b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }

  // The picture's size in an area: whole steps of device pixels where they fill at least 80% of the
  // largest fit, else the fit.
  function pictureSize(view, game, w, h) {
    var ratio = view.ratio || 1;
    var fit = Math.max(0, Math.min(w * ratio / game.width, h * ratio / game.height));
    var whole = Math.floor(fit);
    var scale = whole >= 1 && whole / fit >= 0.8 ? whole : fit;
    return {w: game.width * scale / ratio, h: game.height * scale / ratio, scale: scale};
  }
  function centred(size, area) {
    return rect(area.x + (area.w - size.w) / 2, area.y + (area.h - size.h) / 2, size.w, size.h);
  }

  // The part of the window outside the notches and rounded corners.
  function safeArea(view) {
    var s = view.safe || {};
    var left = s.left || 0, top = s.top || 0;
    return rect(left, top, Math.max(0, view.width - left - (s.right || 0)),
                Math.max(0, view.height - top - (s.bottom || 0)));
  }

  // A mouse's layout: the picture centred where the button leaves it room; else the button takes a
  // strip on the right or at the top, whichever costs the picture less.
  function desktop(view, game, fullScreenButton) {
    var safe = safeArea(view);
    if (!fullScreenButton) return {picture: centred(pictureSize(view, game, safe.w, safe.h), safe)};
    var margin = 6, strip = SmallButton + 2 * margin;
    var button = rect(safe.x + safe.w - margin - SmallButton, safe.y + margin, SmallButton, SmallButton);
    var beside = rect(safe.x, safe.y, safe.w - strip, safe.h);
    var below = rect(safe.x, safe.y + strip, safe.w, safe.h - strip);
    var a = pictureSize(view, game, beside.w, beside.h), b = pictureSize(view, game, below.w, below.h);
    var size = a.scale >= b.scale ? a : b;
    var picture = centred(size, safe);
    if (overlaps(picture, button)) picture = centred(size, a.scale >= b.scale ? beside : below);
    return {picture: picture, fullScreen: button};
  }

  // The touch controls' sizes for a window: a unit of about a seventh of its short side, 48 to 56 px.
  function touchSizes(safe) {
    var short = Math.min(safe.w, safe.h);
    var unit = Math.max(TouchTarget, Math.min(56, Math.round(short / 7.5)));
    // Narrow phones: the margins give way before the targets do.
    var margin = Math.max(4, Math.min(Math.round(unit / 4), Math.floor((short - 6 * unit) / 3)));
    return {unit: unit, margin: margin, pad: 3 * unit, button: Math.round(1.25 * unit), small: TouchTarget};
  }

  // The three buttons in a box of 3x3 units: Z low and nearest the thumb, X to its right, C above.
  var ButtonSpots = [
    {key: 'KeyZ', label: 'Z', x: 0.7, y: 2.3},
    {key: 'KeyX', label: 'X', x: 2.3, y: 1.6},
    {key: 'KeyC', label: 'C', x: 1.0, y: 0.7},
  ];
  function buttonsIn(box, sizes) {
    return ButtonSpots.map(function (spot) {
      var d = sizes.button;
      return {key: spot.key, label: spot.label,
              rect: rect(box.x + spot.x * sizes.unit - d / 2, box.y + spot.y * sizes.unit - d / 2, d, d)};
    });
  }

  // Landscape: the d-pad in a column on the left, the buttons in one on the right, the menu and
  // full-screen buttons at the top of the columns; the picture between.
  function besideLayout(view, game, safe, sizes, fullScreenButton) {
    var m = sizes.margin, column = sizes.pad + 2 * m;
    if (safe.h < sizes.pad + sizes.small + 3 * m || safe.w < 2 * column) return null;
    var area = rect(safe.x + column, safe.y, safe.w - 2 * column, safe.h);
    var size = pictureSize(view, game, area.w, area.h);
    // The thumbs' height: a little below the middle, under the small buttons.
    var top = Math.min(safe.y + safe.h - m - sizes.pad,
                       Math.max(safe.y + sizes.small + 2 * m, safe.y + safe.h * 0.6 - sizes.pad / 2));
    var dpad = rect(safe.x + m, top, sizes.pad, sizes.pad);
    var box = rect(safe.x + safe.w - m - sizes.pad, top, sizes.pad, sizes.pad);
    return {
      picture: centred(size, area), scale: size.scale, dpad: dpad, buttons: buttonsIn(box, sizes),
      menu: rect(safe.x + m, safe.y + m, sizes.small, sizes.small),
      fullScreen: fullScreenButton ? rect(safe.x + safe.w - m - sizes.small, safe.y + m, sizes.small, sizes.small) : null,
    };
  }

  // Portrait, and 4:3 screens: the picture at the top, a band below it with the d-pad on the left and
  // the buttons on the right; the small buttons between them, or above them where the band is narrow.
  function belowLayout(view, game, safe, sizes, fullScreenButton) {
    var m = sizes.margin, small = sizes.small;
    var smallCount = fullScreenButton ? 2 : 1;
    var smallRow = smallCount * small + (smallCount - 1) * m;
    var between = safe.w - 4 * m - 2 * sizes.pad >= smallRow + 2 * m;
    var band = sizes.pad + 2 * m + (between ? 0 : small + m);
    if (safe.w < 2 * sizes.pad + 3 * m || safe.h < band) return null;
    var size = pictureSize(view, game, safe.w, safe.h - band);
    var picture = rect(safe.x + (safe.w - size.w) / 2, safe.y, size.w, size.h);
    // The controls low in the room the picture leaves, where the thumbs rest on a tall phone.
    var room = rect(safe.x, picture.y + picture.h, safe.w, safe.y + safe.h - picture.y - picture.h);
    var top = room.y + (room.h - band) * 0.75 + (between ? 0 : small + m) + m;
    var dpad = rect(safe.x + m, top, sizes.pad, sizes.pad);
    var box = rect(safe.x + safe.w - m - sizes.pad, top, sizes.pad, sizes.pad);
    var rowX = safe.x + (safe.w - smallRow) / 2;
    var rowY = between ? top + (sizes.pad - small) / 2 : top - m - small;
    return {
      picture: picture, scale: size.scale, dpad: dpad, buttons: buttonsIn(box, sizes),
      menu: rect(rowX, rowY, small, small),
      fullScreen: fullScreenButton ? rect(rowX + small + m, rowY, small, small) : null,
    };
  }

  // view: {width, height, ratio, safe: {left, top, right, bottom}}; game: {width, height};
  // options: {touch, fullScreenButton}. Returns the rectangles {x, y, w, h} of the picture and of each
  // control shown: fullScreen, and with touch menu, dpad and buttons [{key, label, rect}].
  function arrange(view, game, options) {
    var o = options || {};
    if (!o.touch) return desktop(view, game, !!o.fullScreenButton);
    var safe = safeArea(view), sizes = touchSizes(safe);
    var a = besideLayout(view, game, safe, sizes, !!o.fullScreenButton);
    var b = belowLayout(view, game, safe, sizes, !!o.fullScreenButton);
    var best = !b || (a && a.scale >= b.scale) ? a : b;
    // A window too small for thumbs: the picture alone, the keys still work.
    if (!best) return desktop(view, game, !!o.fullScreenButton);
    best.unit = sizes.unit;
    delete best.scale;
    return best;
  }

  return {arrange: arrange, overlaps: overlaps, TouchTarget: TouchTarget};
})();
if (typeof module !== 'undefined') module.exports = MimiLayout;
