// The page around the game: starts the game's downloads (files.js), hands the settings in the address to it, scales
// the canvas to the window, and shows the end screen or what went wrong.
(function () {
  'use strict';
  var canvas = document.getElementById('screen');
  var errors = []; // what the game wrote to its standard error, as the desktop prints it
  var gameWidth = 800, gameHeight = 600;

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
  // FullScreen=1 in the address: a page may only go full screen on an input of the player's, so it
  // does at the first key, click or touch after the game has started, once. F11, Alt+Enter and the
  // button switch full screen themselves: as the first input they only use up the wish.
  var fullScreenInputs = ['keydown', 'pointerdown', 'touchend'];
  function firstInput(e) {
    fullScreenInputs.forEach(function (type) {
      window.removeEventListener(type, firstInput, true);
    });
    var button = document.getElementById('fullscreen');
    var switches = e.type === 'keydown' && (e.code === 'F11' || (e.code === 'Enter' && e.altKey));
    if (switches || button.contains(e.target) || document.fullscreenElement) return;
    toggleFullScreen();
  }
  function wishFullScreen() {
    fullScreenInputs.forEach(function (type) {
      window.addEventListener(type, firstInput, true);
    });
  }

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

  function showProgress(fraction) {
    document.querySelector('#loading p').textContent = 'Loading… ' + Math.floor(fraction * 100) + '%';
  }

  // Installable and playable offline: once every file is in, a service worker keeps this build's files.
  function keepOffline(encoding) {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js?music=' + encoding).catch(function (e) {
      console.warn('The game cannot be kept for offline play: ' + e.message);
    });
  }

  // The program and the files it needs to start come first; it starts when they are in, and the rest
  // follows while its loading screen runs.
  function start() {
    if (typeof MimiFiles === 'undefined') {
      fail('Cannot load files.js: the page cannot fetch the game without it.');
      return;
    }
    if (typeof DecompressionStream === 'undefined') {
      fail('This browser cannot unpack the game\'s files (it has no DecompressionStream): please update it.');
      return;
    }
    var loader = MimiFiles.start('', {
      progress: showProgress,
      failed: function (e) {
        fail(e.message);
      },
      done: function () {
        keepOffline(loader.encoding());
      },
    });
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
      instantiateWasm: function (imports, receive) {
        loader.program.then(function (bytes) {
          return WebAssembly.instantiate(bytes, imports).catch(function (e) {
            throw new Error('Cannot start the game: mimi.wasm is damaged (' + e.message + ').');
          });
        }).then(function (made) {
          receive(made.instance, made.module);
        }, function (e) {
          fail(e.message);
        });
        return {};
      },
      preRun: [
        function () {
          var program = window.Module;
          program.addRunDependency('the game files');
          loader.attach(program.FS).then(function () {
            program.mimiMusic = loader.musicInfo;
            program.removeRunDependency('the game files');
          }, function () {}); // the page already says which file failed
        },
      ],
      onAbort: function (what) {
        fail('The game stopped: ' + what);
      },
      mimiPage: {
        started: function (w, h, fullScreen) {
          gameWidth = w;
          gameHeight = h;
          if (fullScreen) wishFullScreen();
          layout();
          show('loading', false);
          canvas.focus();
        },
        toggleFullScreen: toggleFullScreen,
        paused: function (on) {
          show('paused', on);
        },
        // The next frame would open a file that is still on its way.
        holding: function () {
          return loader.holding();
        },
        music: function (name) {
          return loader.music(name);
        },
        musicUndecodable: function (name, url) {
          return loader.musicUndecodable(name, url);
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
    loader.musicArrived = function (name) {
      if (window.Module.mimiWeb) window.Module.mimiWeb.musicArrived(name);
    };
    // The program's JavaScript, gzipped like the rest.
    loader.script.then(function (bytes) {
      var script = document.createElement('script');
      script.src = URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
      script.onerror = function () {
        fail('Cannot load the game (mimi.js).');
      };
      document.body.appendChild(script);
    }, function () {});
  }

  layout();
  start();
})();
