// The browser's half of web_page.cpp, as an emscripten JS library: the page's settings, the clock of
// the animation frames, whether the game waits, its end; and Module.mimiWeb, what the page around the
// game (site/page.js) and its tests may call.
mergeInto(LibraryManager.library, {
  // Within an animation frame the clock reads the frame's own time, so frames 16.7 ms apart are always
  // at least 16 ms apart on the millisecond clock.
  $MimiClock: {
    frameTime: -1,
    steps: 0, // the game's steps so far: each sets the clock to its time
  },

  mimi_now__deps: ['$MimiClock'],
  mimi_now: function () {
    return MimiClock.frameTime >= 0 ? MimiClock.frameTime : performance.now();
  },

  mimi_frame_time__deps: ['$MimiClock'],
  mimi_frame_time: function (t) {
    if (t >= 0) ++MimiClock.steps;
    MimiClock.frameTime = t;
  },

  // The settings in the page's address (Module.mimiSettings), in a buffer the caller frees.
  mimi_page_settings__deps: ['malloc'],
  mimi_page_settings: function () {
    var text = Module['mimiSettings'] || '';
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
  },

  // The frame also waits while the file it would open, or the piece of music the game has just asked
  // for, is still on its way (the page fetches them in the background); the page may hold the game
  // before its first frame (a recording to watch waits for a key).
  mimi_paused__deps: ['$MimiInput', '$MimiMusic', '$MimiPageHooks'],
  mimi_paused: function () {
    return MimiInput.away() || !!(MimiPageHooks.holding && MimiPageHooks.holding()) || MimiMusic.waiting() ? 1 : 0;
  },

  mimi_ended__deps: ['$MimiPageHooks'],
  mimi_ended: function (status) {
    if (MimiPageHooks.ended) MimiPageHooks.ended(status);
  },

  // What the page may call: a key by its code (rawKey) or the game's id (keyEvent), the page's own hold
  // of the game, a piece of music that has arrived; what it and its tests may ask (stats). `parts` are
  // the runtime's parts, for tests that watch them.
  $MimiWeb__deps: ['$MimiClock', '$MimiScreen', '$MimiPictures', '$MimiText', '$MimiAudio', '$MimiMusic', '$MimiInput'],
  $MimiWeb__postset: "Module['mimiWeb'] = MimiWeb;",
  $MimiWeb: {
    rawKey: function (code, down) {
      return MimiInput.rawKey(code, down);
    },
    keyEvent: function (id, down) {
      MimiInput.keyEvent(id, down);
    },
    hold: function (on) {
      MimiInput.hold(on);
    },
    musicArrived: function (name) {
      MimiMusic.arrived(name);
    },
    // Steps run, frames shown (and when the first was), effects started, the sound's state, the piece playing,
    // the pieces decoded.
    stats: function () {
      var m = MimiMusic;
      return {
        steps: MimiClock.steps,
        frames: MimiScreen.framesShown,
        firstFrameMs: MimiScreen.firstFrameMs,
        effects: MimiAudio.effectsStarted,
        context: MimiAudio.context ? MimiAudio.context.state : 'none',
        music: m.voice && m.wanted >= 0 ? m.musics[m.wanted].name : null,
        decoded: m.musics.filter(function (music) { return music.buffer; }).map(function (music) { return music.name; }),
      };
    },
    parts: function () {
      return {screen: MimiScreen, pictures: MimiPictures, text: MimiText, audio: MimiAudio, music: MimiMusic,
              opus: MimiOpus, input: MimiInput};
    },
  },
});
