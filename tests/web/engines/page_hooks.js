// Put in front of the page's own scripts by the engine tests' server, so that every engine is asked the
// same questions the same way (WebDriver has no console and no script before the page's):
//   - what went wrong: console errors, uncaught errors and rejections;
//   - what is heard: every connection to an audio context's output passes through a meter;
//   - how far the canvas is from a desktop frame (served beside the page under __test/);
//   - how many animation frames came, how many of them presented a new picture of the game, how many
//     steps the game ran, and how long the page's own script took in them.
// With window.mimiTestHideWebGL set before it runs (test_site.js), the page finds no WebGL.
(function () {
  'use strict';
  var problems = [];
  window.addEventListener('error', function (e) {
    problems.push('page error: ' + (e.error && e.error.stack || e.message));
  });
  window.addEventListener('unhandledrejection', function (e) {
    problems.push('unhandled rejection: ' + (e.reason && e.reason.stack || e.reason));
  });
  var realError = console.error;
  console.error = function () {
    problems.push('console: ' + Array.prototype.join.call(arguments, ' '));
    return realError.apply(console, arguments);
  };
  var meters = [];
  var frames = 0, shownFrames = 0, presents = 0, steps = 0, scriptMs = 0;
  // A screen drawn through WebGL keeps its picture only until the frame is shown: once a test looks
  // at the picture, each frame presented is copied here before its animation frame ends.
  var lookedAt = false, shot = null;
  var losing = null;
  var realFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (callback) {
    return realFrame(function (time) {
      var before = counted().frames, start = performance.now();
      callback(time);
      scriptMs += performance.now() - start;
      ++frames;
      var now = counted();
      presents = now.frames;
      steps = now.steps;
      if (presents > before) {
        ++shownFrames;
        var screen = screenPart();
        if (lookedAt && screen && screen.gl) {
          if (!shot) shot = document.createElement('canvas').getContext('2d', {willReadFrequently: true});
          if (shot.canvas.width !== screen.screen.width) shot.canvas.width = screen.screen.width;
          if (shot.canvas.height !== screen.screen.height) shot.canvas.height = screen.screen.height;
          shot.clearRect(0, 0, shot.canvas.width, shot.canvas.height); // (a lost context draws nothing)
          shot.drawImage(screen.screen, 0, 0);
        }
      }
    });
  };
  function screenPart() {
    var web = window.Module && window.Module.mimiWeb;
    var screen = web && web.parts().screen;
    return screen && screen.screen ? screen : null;
  }
  // The picture's pixels inside a rectangle (RGBA), or null before there is one.
  function pixels(r) {
    lookedAt = true;
    var screen = screenPart();
    var g = screen && (screen.gl ? shot : screen.screenCtx);
    return g ? g.getImageData(r.x, r.y, r.w, r.h).data : null;
  }
  // WebGL contexts the page asks for on its own canvases (a worker's offscreen canvas is not counted).
  var glAsked = 0;
  var realContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind) {
    if (/webgl/.test(kind)) {
      ++glAsked;
      if (window.mimiTestHideWebGL) return null;
    }
    return realContext.apply(this, arguments);
  };
  // The game's presents and steps so far (each step reads the clock at its own time; 0 before the
  // game is there).
  function counted() {
    var web = window.Module && window.Module.mimiWeb;
    return web ? web.stats() : {frames: 0, steps: 0};
  }

  // Whatever goes to a context's speakers goes through one tap per context, which a meter listens to.
  if (window.AudioNode && window.AudioDestinationNode) {
    var realConnect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target) {
      if (!(target instanceof AudioDestinationNode)) return realConnect.apply(this, arguments);
      var context = target.context;
      var meter = null;
      for (var i = 0; i < meters.length; ++i) if (meters[i].context === context) meter = meters[i];
      if (!meter) {
        var tap = context.createGain();
        var analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        realConnect.call(tap, target);
        realConnect.call(tap, analyser);
        meter = {context: context, tap: tap, analyser: analyser};
        meters.push(meter);
      }
      var rest = Array.prototype.slice.call(arguments, 1);
      return realConnect.apply(this, [meter.tap].concat(rest));
    };
  }

  function level(meter) {
    var samples = new Float32Array(meter.analyser.fftSize);
    meter.analyser.getFloatTimeDomainData(samples);
    var sum = 0;
    for (var i = 0; i < samples.length; ++i) sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  var references = {};
  window.mimiTest = {
    frames: function () {
      return {frames: frames, shown: shownFrames, presents: presents, steps: steps, scriptMs: scriptMs, at: performance.now()};
    },
    problems: function () {
      return problems.slice();
    },
    // The state of the last audio context that plays anything, and its output's level (RMS) now.
    sound: function () {
      var meter = meters[meters.length - 1];
      return meter ? {context: meter.context.state, level: level(meter)} : {context: 'none', level: 0};
    },
    // Fetches a desktop frame (RGB, width x height) once; true when it is there.
    reference: function (name, width, height) {
      if (references[name]) return true;
      if (references[name] === undefined) {
        references[name] = null;
        fetch('__test/' + name + '.rgb')
          .then(function (r) {
            return r.arrayBuffer();
          })
          .then(function (bytes) {
            references[name] = {rgb: new Uint8Array(bytes), width: width, height: height};
          });
      }
      return false;
    },
    // The largest difference of a colour channel between the canvas and a desktop frame inside a
    // rectangle, and how many pixels differ by more than the tolerance.
    compare: function (name, r, tolerance) {
      var ref = references[name];
      var canvas = document.getElementById('screen');
      if (!ref) return {worst: 255, off: -1, why: 'no reference'};
      if (canvas.width !== ref.width || canvas.height !== ref.height)
        return {worst: 255, off: -1, why: 'canvas ' + canvas.width + 'x' + canvas.height};
      var picture = pixels(r);
      if (!picture) return {worst: 255, off: -1, why: 'no picture yet'};
      var worst = 0, off = 0;
      for (var y = 0; y < r.h; ++y)
        for (var x = 0; x < r.w; ++x) {
          var i = 4 * (y * r.w + x), j = 3 * ((r.y + y) * ref.width + r.x + x);
          var d = Math.max(Math.abs(picture[i] - ref.rgb[j]), Math.abs(picture[i + 1] - ref.rgb[j + 1]),
                           Math.abs(picture[i + 2] - ref.rgb[j + 2]));
          if (d > worst) worst = d;
          if (d > tolerance) ++off;
        }
      return {worst: worst, off: off};
    },
    // A hash of the canvas inside a rectangle, to see whether a part of the picture changed.
    digest: function (r) {
      var picture = pixels(r) || [];
      var h = 0;
      for (var i = 0; i < picture.length; ++i) h = (h * 31 + picture[i]) | 0;
      return h;
    },
    glContextsAsked: function () {
      return glAsked;
    },
    // How the game draws: 'webgl' or '2d' (null before its screen is there).
    drawing: function () {
      var screen = screenPart();
      return screen ? (screen.gl ? 'webgl' : '2d') : null;
    },
    // The screen's WebGL context lost (true), given back (false); whether it is lost now.
    loseContext: function (lost) {
      var gl = screenPart().screen.getContext('webgl2');
      if (lost) {
        losing = gl.getExtension('WEBGL_lose_context'); // (a lost context gives no extension)
        losing.loseContext();
      } else {
        losing.restoreContext();
      }
      return gl.isContextLost();
    },
  };
})();
