// The browser's half of web_window.cpp: the canvas the game draws on, as an emscripten JS library
// (each mimi_* function is what the C++ side declares; one missing here fails the link).
//
// The canvas has the game's size; CSS scales it to the window. It draws through WebGL 2 where the
// browser has it (web_gl.js), else as a 2D canvas. The game draws straight onto it, or with half
// drawing onto a back buffer that is copied to it when the game presents a frame.
mergeInto(LibraryManager.library, {
  // What the page around the game asked to be told (Module.mimiPage), read once as the program loads.
  $MimiPageHooks: "=Module['mimiPage'] || {}",

  // The canvases and the context every draw goes to, with its blend.
  $MimiScreen__deps: ['$MimiGL'],
  $MimiScreen: {
    // Whether every draw goes through MimiGL; else the 2D contexts below take them.
    gl: false,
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
      if (s.gl) return MimiGL.clear();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalCompositeOperation = 'source-over';
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, s.width, s.height);
      s.applyBlend();
    },
    // The blend of the next draws on a 2D canvas.
    applyBlend: function () {
      var ctx = MimiScreen.ctx;
      if (!ctx) return;
      ctx.globalCompositeOperation = MimiScreen.blendMode === 2 ? 'lighter' : 'source-over';
      ctx.globalAlpha = MimiScreen.blendAlpha;
    },
    // The blend of the next draw through MimiGL (MimiGL.quad): a picture without transparency drawn
    // without a blend is written as it is.
    glBlend: function (opaque) {
      var mode = MimiScreen.blendMode;
      return mode === 2 ? 2 : mode === 0 && opaque ? 0 : 1;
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
    s.gl = MimiGL.start(s.screen, w, h);
    if (s.gl) return 0;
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
    if (s.gl) return MimiGL.target(s.direct);
    s.ctx = s.direct ? s.screenCtx : s.backCtx;
    s.ctx.setTransform(1, 0, 0, 1, 0, 0);
    s.applyBlend();
  },

  mimi_present__deps: ['$MimiScreen', '$MimiPageHooks'],
  mimi_present: function () {
    var s = MimiScreen;
    s.drawing(false);
    if (s.gl) MimiGL.present();
    else if (!s.direct) s.screenCtx.drawImage(s.back, 0, 0);
    if (++s.framesShown === 1) s.firstFrameMs = performance.now();
    if (MimiPageHooks.presented) MimiPageHooks.presented();
  },

  mimi_show_error__deps: ['$MimiPageHooks'],
  mimi_show_error: function (text, caption) {
    if (MimiPageHooks.error) MimiPageHooks.error(UTF8ToString(caption) + ': ' + UTF8ToString(text));
  },
});
