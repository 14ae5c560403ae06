// The browser's half of web_window.cpp: the canvas the game draws on, as an emscripten JS library
// (each mimi_* function is what the C++ side declares; one missing here fails the link).
//
// The picture is drawn on a back-buffer canvas of the game's size and copied to the visible canvas
// when the game presents a frame; CSS scales the visible one to the window.
mergeInto(LibraryManager.library, {
  // What the page around the game asked to be told (Module.mimiPage), read once as the program loads.
  $MimiPageHooks: "=Module['mimiPage'] || {}",

  // The canvases and the context every draw goes to, with its blend.
  $MimiScreen: {
    screen: null, screenCtx: null, back: null, backCtx: null, ctx: null,
    width: 800, height: 600,
    blendMode: 0, blendAlpha: 1,
    // Whether the game draws straight onto the visible canvas (web_page.h: DrawOnScreen).
    direct: false,
    framesShown: 0, firstFrameMs: -1,
    // The clear waits for the frame's first draw: a solid picture over the whole canvas (the game's
    // backgrounds) covers it anyway, and a fill of the whole canvas is as costly as a whole frame of
    // the simplest animation where the engine draws in software.
    clearPending: false,

    canvasOf: function (w, h) {
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      return c;
    },
    // A canvas without transparency is drawn as a plain copy.
    context: function (c, opaque) {
      var g = c.getContext('2d', opaque ? {alpha: false} : undefined);
      g.imageSmoothingEnabled = false;
      return g;
    },
    // Called before every draw: the clear still owed, unless `covers` (the draw fills the whole
    // canvas with a solid picture).
    drawing: function (covers) {
      if (MimiScreen.clearPending && !covers) MimiScreen.clearNow();
      MimiScreen.clearPending = false;
    },
    clearNow: function () {
      var s = MimiScreen, ctx = s.ctx;
      s.clearPending = false;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalCompositeOperation = 'source-over';
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, s.width, s.height);
      s.applyBlend();
    },
    // The blend of the next draws on the back buffer.
    applyBlend: function () {
      var ctx = MimiScreen.ctx;
      ctx.globalCompositeOperation = MimiScreen.blendMode === 2 ? 'lighter' : 'source-over';
      ctx.globalAlpha = MimiScreen.blendAlpha;
    },
  },

  mimi_set_title: function (utf8) {
    if (typeof document !== 'undefined') document.title = UTF8ToString(utf8);
  },

  // 0, or -1 when the page has no canvas for the game. The page's entry (web_page.js) comes with it.
  mimi_screen_start__deps: ['$MimiScreen', '$MimiWeb'],
  mimi_screen_start: function (w, h) {
    var s = MimiScreen;
    s.screen = Module['canvas'];
    if (!s.screen) return -1;
    s.width = w;
    s.height = h;
    s.screen.width = w;
    s.screen.height = h;
    s.screenCtx = s.context(s.screen, true);
    s.back = s.canvasOf(w, h);
    s.backCtx = s.context(s.back, true);
    s.ctx = s.backCtx;
    s.applyBlend();
    return 0;
  },

  // Everything of the game has started: the page shows it.
  mimi_screen_shown__deps: ['$MimiPageHooks'],
  mimi_screen_shown: function (w, h, fullScreen) {
    if (MimiPageHooks.started) MimiPageHooks.started(w, h, fullScreen);
  },

  mimi_clear__deps: ['$MimiScreen'],
  mimi_clear: function () {
    MimiScreen.clearPending = true;
  },

  // Where every drawn frame is presented (no half drawing), the game draws straight onto the visible
  // canvas: a copy of the whole back buffer a frame is the largest single cost of a frame in some
  // engines (6 ms in WebKitGTK, as much as the rest of a quiet frame).
  mimi_draw_on_screen__deps: ['$MimiScreen'],
  mimi_draw_on_screen: function (on) {
    var s = MimiScreen;
    s.direct = !!on;
    s.ctx = s.direct ? s.screenCtx : s.backCtx;
    s.ctx.setTransform(1, 0, 0, 1, 0, 0);
    s.applyBlend();
  },

  mimi_present__deps: ['$MimiScreen', '$MimiPageHooks'],
  mimi_present: function () {
    var s = MimiScreen;
    s.drawing(false);
    if (!s.direct) s.screenCtx.drawImage(s.back, 0, 0);
    if (++s.framesShown === 1) s.firstFrameMs = performance.now();
    if (MimiPageHooks.presented) MimiPageHooks.presented();
  },

  mimi_show_error__deps: ['$MimiPageHooks'],
  mimi_show_error: function (text, caption) {
    if (MimiPageHooks.error) MimiPageHooks.error(UTF8ToString(caption) + ': ' + UTF8ToString(text));
  },
});
