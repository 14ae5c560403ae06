// The page around the game: fetches the game's files, hands the settings in the address to it, scales
// the canvas to the window, and shows the end screen or what went wrong.
(function () {
  'use strict';
  var canvas = document.getElementById('screen');
  var errors = []; // what the game wrote to its standard error, as the desktop prints it
  var gameWidth = 800, gameHeight = 600, wantFullScreen = false;

  function show(id, on) {
    document.getElementById(id).hidden = !on;
  }

  function fail(text) {
    show('loading', false);
    show('paused', false);
    document.getElementById('failure-text').textContent = text;
    show('failure', true);
  }

  // Whole steps where they fill most of the window, else the largest fit; the aspect always kept.
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var fit = Math.min(window.innerWidth * ratio / gameWidth, window.innerHeight * ratio / gameHeight);
    var whole = Math.floor(fit);
    var scale = whole >= 1 && whole / fit >= 0.8 ? whole : fit;
    canvas.style.width = gameWidth * scale / ratio + 'px';
    canvas.style.height = gameHeight * scale / ratio + 'px';
  }
  window.addEventListener('resize', layout);

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
  }
  document.getElementById('fullscreen').addEventListener('click', function (e) {
    toggleFullScreen();
    e.currentTarget.blur();
    canvas.focus();
  });
  // FullScreen=1 in the address: a page may only go full screen on the player's first key or click.
  function firstGesture() {
    window.removeEventListener('keydown', firstGesture);
    window.removeEventListener('pointerdown', firstGesture);
    if (wantFullScreen && !document.fullscreenElement) toggleFullScreen();
  }
  window.addEventListener('keydown', firstGesture);
  window.addEventListener('pointerdown', firstGesture);

  document.getElementById('again').addEventListener('click', function () {
    location.reload();
  });
  document.getElementById('retry').addEventListener('click', function () {
    location.reload();
  });

  // The settings, one name=value a line, exactly as given (the game reads them as Mimi.ini's keys).
  function settings() {
    var lines = [];
    new URLSearchParams(location.search).forEach(function (value, name) {
      lines.push(name.replace(/[\r\n=]/g, '') + '=' + value.replace(/[\r\n]/g, ' '));
    });
    return lines.join('\n');
  }

  // The program is fetched and compiled while the game's files come; it starts when they are in.
  function start(loading) {
    window.Module = {
      canvas: canvas,
      mimiSettings: settings(),
      print: function (text) {
        console.log(text);
      },
      printErr: function (text) {
        errors.push(text);
        console.error(text);
      },
      preRun: [
        function () {
          var program = window.Module;
          program.addRunDependency('the game files');
          loading.then(function (loaded) {
            program.mimiMusic = loaded.manifest.music || {};
            MimiFiles.write(program.FS, loaded.manifest, loaded.files);
            program.removeRunDependency('the game files');
          }, function (e) {
            fail('Cannot load the game: ' + e);
          });
        },
      ],
      onAbort: function (what) {
        fail('The game stopped: ' + what);
      },
      mimiPage: {
        started: function (w, h, fullScreen) {
          gameWidth = w;
          gameHeight = h;
          wantFullScreen = !!fullScreen;
          layout();
          show('loading', false);
          canvas.focus();
        },
        toggleFullScreen: toggleFullScreen,
        paused: function (on) {
          show('paused', on);
        },
        // An "Init Error" box of the desktop: the game does not start.
        error: function (text) {
          errors.push(text);
          fail(errors.join('\n'));
        },
        ended: function (status) {
          show('paused', false);
          if (status !== 0) fail(errors.join('\n') || 'The game stopped with status ' + status + '.');
          else show('end', true);
        },
      },
    };
    var script = document.createElement('script');
    script.src = 'mimi.js';
    script.onerror = function () {
      fail('Cannot load the game (mimi.js).');
    };
    document.body.appendChild(script);
  }

  layout();
  start(MimiFiles.load(''));
})();
