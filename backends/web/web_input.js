// The browser's half of web_input.cpp, as an emscripten JS library. It only reports what happened: key
// events by the ids the C++ side bound to key codes, and the standard pad's buttons and left stick
// when asked. Which is which bit, the stick's dead zone and directions are the C++ side's
// (platform/input_map.h), the same as on the desktop. Here too: the focus and the page's hold, in
// which the game stands still.
mergeInto(LibraryManager.library, {
  $MimiInput__deps: ['$MimiAudio', '$MimiPageHooks'],
  // The browser's first look for pads starts its gamepad service (15 ms in Chromium): taken in a task
  // of its own before the game's first frame asks.
  $MimiInput__postset: "if (typeof navigator !== 'undefined' && navigator.getGamepads) " +
                       "setTimeout(function () { navigator.getGamepads(); }, 0);",
  $MimiInput: {
    keyIds: {}, // KeyboardEvent.code -> {id, steals}
    keyEvents: [],
    padWasDown: [],
    // Events the game has not taken yet; a game that stopped asking does not make them pile up.
    MaxKeyEvents: 256,
    ReleaseAll: -1,
    hidden: false, blurred: false, held: false,
    listeners: [],

    // A key of the game went down or up: from the keyboard, or from any other control that stands in
    // for a key.
    keyEvent: function (id, down) {
      var i = MimiInput;
      if (i.keyEvents.length < i.MaxKeyEvents) i.keyEvents.push(id * 2 + (down ? 1 : 0));
    },
    // The events queued since the last call, written to `events` (at most `room`); how many.
    takeKeys: function (events, room) {
      var queued = MimiInput.keyEvents;
      var n = Math.min(room, queued.length);
      for (var i = 0; i < n; ++i) HEAP32[(events >> 2) + i] = queued[i];
      queued.splice(0, n);
      return n;
    },
    // Keys by their code, from the keyboard's events and the page's touch controls alike (they press
    // and release the same codes). Says whether the game uses the key.
    rawKey: function (code, down) {
      var key = MimiInput.keyIds[code];
      if (!key) return false;
      MimiInput.keyEvent(key.id, down);
      return true;
    },
    onKey: function (e) {
      var down = e.type === 'keydown';
      if (down && (e.code === 'F11' || (e.code === 'Enter' && e.altKey))) {
        e.preventDefault();
        if (!e.repeat && MimiPageHooks.toggleFullScreen) MimiPageHooks.toggleFullScreen();
        return;
      }
      var key = MimiInput.keyIds[e.code];
      if (key) {
        if (key.steals) e.preventDefault();
        if (!(down && e.repeat)) MimiInput.rawKey(e.code, down);
      }
      if (down) MimiAudio.unlock();
    },
    releaseKeys: function () {
      MimiInput.keyEvents = [MimiInput.ReleaseAll];
    },
    // In the background the game stands still, its sound too, as the desktop's window does; and while
    // the page holds it (a question of its own on screen).
    away: function () {
      return MimiInput.hidden || MimiInput.blurred || MimiInput.held;
    },
    onFocus: function (e) {
      var i = MimiInput;
      if (e.type === 'blur') i.releaseKeys();
      if (e.type === 'blur' || e.type === 'focus') i.blurred = e.type === 'blur';
      else i.hidden = document.visibilityState === 'hidden';
      MimiAudio.pause(i.away());
      if (MimiPageHooks.paused) MimiPageHooks.paused(i.hidden || i.blurred);
    },
    hold: function (on) {
      var i = MimiInput;
      i.held = !!on;
      if (i.held) i.releaseKeys();
      MimiAudio.pause(i.away());
    },
    firstPad: function () {
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (var i = 0; i < pads.length; ++i) if (pads[i] && pads[i].connected) return pads[i];
      return null;
    },
  },

  mimi_bind_key__deps: ['$MimiInput'],
  mimi_bind_key: function (code, id, steals) {
    MimiInput.keyIds[UTF8ToString(code)] = {id: id, steals: steals !== 0};
  },

  // The page's listeners while the game runs: keys, focus and visibility, and a click or a touch that
  // unlocks sound (iOS unlocks it on touchend).
  mimi_input_start__deps: ['$MimiInput'],
  mimi_input_start: function () {
    var i = MimiInput;
    i.listeners = [
      [window, 'keydown', i.onKey], [window, 'keyup', i.onKey], [window, 'blur', i.onFocus],
      [window, 'focus', i.onFocus], [document, 'visibilitychange', i.onFocus],
      [window, 'pointerdown', MimiAudio.unlock], [window, 'touchend', MimiAudio.unlock],
    ];
    i.listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2]); });
  },

  mimi_input_end__deps: ['$MimiInput'],
  mimi_input_end: function () {
    MimiInput.listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
  },

  mimi_take_keys__deps: ['$MimiInput'],
  mimi_take_keys: function (events, room) {
    return MimiInput.takeKeys(events, room);
  },

  // The first pad's buttons (pressed or not, `count` of them in the standard layout's order) and its
  // left stick (two doubles, -1 .. 1); 0 when there is no pad.
  mimi_read_pad__deps: ['$MimiInput'],
  mimi_read_pad: function (pressed, count, axes) {
    var pad = MimiInput.firstPad(), wasDown = MimiInput.padWasDown;
    if (!pad) {
      MimiInput.padWasDown = [];
      return 0;
    }
    for (var i = 0; i < count; ++i) {
      var b = pad.buttons[i];
      var down = !!b && (b.pressed || b.value > 0.5);
      HEAP32[(pressed >> 2) + i] = down ? 1 : 0;
      if (down && !wasDown[i]) {
        MimiAudio.unlock();
        if (MimiPageHooks.padUsed) MimiPageHooks.padUsed();
      }
      wasDown[i] = down;
    }
    HEAPF64[axes >> 3] = pad.axes[0] || 0;
    HEAPF64[(axes >> 3) + 1] = pad.axes[1] || 0;
    return 1;
  },
});
