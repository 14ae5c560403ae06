// Controls for the thumbs on a touch screen: an 8-way d-pad, the game's buttons Z, X and C, and a
// menu button for what Escape does. They press and release the very key codes the keyboard does,
// through the program's one entry for keys, so the game sees the bits the keys give and recordings
// are the same.
//
// Each finger is followed on its own by its identifier. A finger that lands on the d-pad steers it
// until it lifts, wherever it slides: the direction is the sector of its angle from the centre, eight
// sectors of 45 degrees, so only a real diagonal holds two arrows. Any other finger holds the button
// under it, another one as it slides onto it, none once it slides off. A key is held while any finger
// holds it. Lifting, touchcancel, losing the focus or hiding the page release everything.
var MimiTouch = (function () {
  'use strict';
  var root = null, dpad = null, arrows = {}, buttons = []; // buttons: {key, element, rect}
  var dpadRect = null, slack = 0;
  var fingers = {}; // identifier -> {dpad: bool, keys: [codes]}
  var held = {}; // code -> number of fingers holding it
  var press = function () {}; // (code, down): the program's key entry
  var shown = false, enabled = false, onChange = function () {};

  // The d-pad's sectors, clockwise from the right (screen y grows downwards).
  var Sectors = [
    ['ArrowRight'], ['ArrowRight', 'ArrowDown'], ['ArrowDown'], ['ArrowDown', 'ArrowLeft'],
    ['ArrowLeft'], ['ArrowLeft', 'ArrowUp'], ['ArrowUp'], ['ArrowUp', 'ArrowRight'],
  ];
  var DeadZone = 0.22; // of the d-pad's radius: a thumb resting on the centre holds nothing

  function dpadKeys(x, y) {
    var r = dpadRect.w / 2, dx = x - (dpadRect.x + r), dy = y - (dpadRect.y + r);
    if (Math.hypot(dx, dy) < DeadZone * r) return [];
    var sector = Math.round(Math.atan2(dy, dx) / (Math.PI / 4));
    return Sectors[(sector + 8) % 8];
  }
  function inside(r, x, y, extra) {
    return x >= r.x - extra && x < r.x + r.w + extra && y >= r.y - extra && y < r.y + r.h + extra;
  }
  // The button whose circle (a little enlarged) is nearest the point, if any holds it.
  function buttonAt(x, y) {
    var best = null, bestDistance = Infinity;
    buttons.forEach(function (b) {
      var r = b.rect.w / 2, d = Math.hypot(x - (b.rect.x + r), y - (b.rect.y + r));
      if (d <= r + slack && d < bestDistance) {
        best = b;
        bestDistance = d;
      }
    });
    return best ? [best.key] : [];
  }

  function setHeld(code, by) {
    var before = held[code] || 0, after = Math.max(0, before + by);
    held[code] = after;
    if (before === 0 && after > 0) press(code, true);
    else if (before > 0 && after === 0) press(code, false);
    if (arrows[code]) arrows[code].classList.toggle('on', after > 0);
    buttons.forEach(function (b) {
      if (b.key === code) b.element.classList.toggle('on', after > 0);
    });
  }
  function fingerHolds(finger, keys) {
    finger.keys.forEach(function (code) {
      if (keys.indexOf(code) < 0) setHeld(code, -1);
    });
    keys.forEach(function (code) {
      if (finger.keys.indexOf(code) < 0) setHeld(code, +1);
    });
    finger.keys = keys;
  }
  function releaseAll() {
    Object.keys(fingers).forEach(function (id) {
      fingerHolds(fingers[id], []);
    });
    fingers = {};
  }

  // Touches on the page's own buttons and dialogs keep their clicks; every other touch is the game's
  // and does nothing else (no scrolling, zooming, selection or menu).
  function isPageControl(target) {
    return !!(target && target.closest && target.closest('button:not(.touch-key), .overlay, a'));
  }

  function onTouch(e) {
    if (!enabled) return;
    if (e.type === 'touchstart' && !shown) {
      shown = true;
      onChange(true); // the page lays the controls out before the touch is placed on them
    }
    if (root.hidden && e.type === 'touchstart') return; // a window too small for them: the picture alone
    if (e.type === 'touchcancel') {
      releaseAll();
      if (e.cancelable) e.preventDefault();
      return;
    }
    var changed = e.changedTouches, game = false;
    for (var i = 0; i < changed.length; ++i) {
      var t = changed[i], finger = fingers[t.identifier];
      if (e.type === 'touchstart') {
        if (isPageControl(t.target)) continue;
        finger = fingers[t.identifier] = {dpad: inside(dpadRect, t.clientX, t.clientY, slack), keys: []};
      }
      if (!finger) continue;
      game = true;
      if (e.type === 'touchend') {
        fingerHolds(finger, []);
        delete fingers[t.identifier];
      } else {
        fingerHolds(finger, finger.dpad ? dpadKeys(t.clientX, t.clientY) : buttonAt(t.clientX, t.clientY));
      }
    }
    if (game && e.cancelable) e.preventDefault();
  }

  // The buttons' letters, drawn rather than written: the first text in a new weight or size had the
  // browser look for a font as the game started (50-150 ms on a first visit).
  var LetterPaths = {Z: 'M7 6h10L7 18h10', X: 'M7 6l10 12M17 6L7 18', C: 'M17 8.5A6 6 0 1 0 17 15.5'};

  function make(tag, className, parent) {
    var element = document.createElement(tag);
    element.className = className;
    parent.appendChild(element);
    return element;
  }
  function place(element, r) {
    element.style.left = r.x + 'px';
    element.style.top = r.y + 'px';
    element.style.width = r.w + 'px';
    element.style.height = r.h + 'px';
  }

  var touchscreen = false;
  return {
    // A phone or a tablet: the controls are shown from the start; on other screens at the first touch.
    init: function (options) {
      press = options.press;
      onChange = options.changed || onChange;
      touchscreen = window.matchMedia('(pointer: coarse)').matches ||
                    (navigator.maxTouchPoints > 0 && window.matchMedia('(hover: none)').matches);
      root = document.getElementById('touch');
      dpad = make('div', 'dpad', root);
      ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft'].forEach(function (code) {
        arrows[code] = make('div', 'arrow ' + code, dpad);
      });
      ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
        document.addEventListener(type, onTouch, {passive: false});
      });
      // No long-press menu or selection while playing; no pinch on Safari.
      document.addEventListener('contextmenu', function (e) {
        if (enabled && !isPageControl(e.target)) e.preventDefault();
      });
      document.addEventListener('gesturestart', function (e) {
        e.preventDefault();
      });
      window.addEventListener('blur', releaseAll);
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') releaseAll();
      });
    },
    // While the game runs: from then on touches are the game's.
    start: function () {
      enabled = true;
      shown = touchscreen;
    },
    stop: function () {
      releaseAll();
      enabled = false;
      shown = false;
      root.hidden = true;
    },
    shown: function () {
      return shown && enabled;
    },
    // A key or a pad's button was used: the controls step aside until the next touch.
    hide: function () {
      if (!shown) return;
      releaseAll();
      shown = false;
      onChange(false);
    },
    releaseAll: releaseAll,
    // Puts the controls where the layout says (MimiLayout.arrange's result), or hides them.
    layout: function (at) {
      root.hidden = !(shown && enabled && at && at.dpad);
      if (root.hidden) {
        releaseAll();
        return;
      }
      dpadRect = at.dpad;
      slack = at.unit / 4;
      place(dpad, at.dpad);
      if (buttons.length === 0) {
        at.buttons.forEach(function (b) {
          var element = make('div', 'touch-key', root);
          element.dataset.label = b.label;
          element.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path fill="none" stroke="currentColor" ' +
                              'stroke-width="3" stroke-linecap="round" stroke-linejoin="round" d="' +
                              LetterPaths[b.label] + '"/></svg>';
          buttons.push({key: b.key, element: element, rect: b.rect});
        });
      }
      at.buttons.forEach(function (b, i) {
        buttons[i].rect = b.rect;
        place(buttons[i].element, b.rect);
      });
    },
  };
})();
