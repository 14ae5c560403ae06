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
    show('menu-dialog', false);
    MimiTouch.stop();
    layout();
    document.getElementById('failure-text').textContent = text;
    answer('failure');
  }

  var fullScreenButton = document.getElementById('fullscreen');
  var menuButton = document.getElementById('menu');
  if (!document.fullscreenEnabled) fullScreenButton.hidden = true; // an iPhone: from the home screen only

  function place(element, r) {
    element.style.left = r.x + 'px';
    element.style.top = r.y + 'px';
    element.style.width = r.w + 'px';
    element.style.height = r.h + 'px';
  }
  // The picture and the controls where MimiLayout puts them: nothing ever on the picture.
  var laidOutRatio = 1;
  function layout() {
    laidOutRatio = window.devicePixelRatio || 1;
    var safe = document.getElementById('safe-area').getBoundingClientRect();
    var view = {width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1,
                safe: {left: safe.left, top: safe.top, right: window.innerWidth - safe.right,
                       bottom: window.innerHeight - safe.bottom}};
    // The runs panel, when open, takes its width off the right.
    var panel = document.body.classList.contains('runs-open') ? document.getElementById('runs').offsetWidth : 0;
    view.width -= panel;
    view.safe.right = Math.max(0, view.safe.right - panel);
    var at = MimiLayout.arrange(view, {width: gameWidth, height: gameHeight},
                                {touch: MimiTouch.shown(), fullScreenButton: !fullScreenButton.hidden});
    place(canvas, at.picture);
    if (at.fullScreen) place(fullScreenButton, at.fullScreen);
    menuButton.hidden = !at.menu;
    if (at.menu) place(menuButton, at.menu);
    MimiTouch.layout(at);
  }
  window.addEventListener('resize', layout);
  // A window moved to a screen of another pixel ratio changes no size: only the resolution says so.
  // Not every browser tells (Chromium's emulation does not), so each frame shown checks it too.
  function watchRatio() {
    var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    query.addEventListener('change', function changed() {
      query.removeEventListener('change', changed);
      layout();
      watchRatio();
    });
  }
  watchRatio();

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
  }
  fullScreenButton.addEventListener('click', function (e) {
    toggleFullScreen();
    e.currentTarget.blur();
    canvas.focus();
  });
  // The button shows what it will do.
  document.addEventListener('fullscreenchange', function () {
    var on = !!document.fullscreenElement;
    fullScreenButton.classList.toggle('on', on);
    fullScreenButton.title = on ? 'Leave full screen (F11 or Alt+Enter)' : 'Full screen (F11 or Alt+Enter)';
    fullScreenButton.setAttribute('aria-label', on ? 'Leave full screen' : 'Full screen');
  });
  // FullScreen=1 in the address: a page may only go full screen on the player's first key or click.
  function firstGesture() {
    window.removeEventListener('keydown', firstGesture);
    window.removeEventListener('pointerdown', firstGesture);
    if (wantFullScreen && !document.fullscreenElement) toggleFullScreen();
  }
  window.addEventListener('keydown', firstGesture);
  window.addEventListener('pointerdown', firstGesture);

  // The touch controls press the program's keys; a key or a pad's button sends them away until the
  // next touch, and the picture takes their room.
  function programKey(code, down) {
    if (window.Module && Module.mimiWeb) Module.mimiWeb.rawKey(code, down);
  }
  MimiTouch.init({press: programKey, changed: layout});
  window.addEventListener('keydown', function () {
    MimiTouch.hide();
  }, true);

  // The menu button does what Escape does, once the player says so; the game waits meanwhile.
  function showMenu(on) {
    show('menu-dialog', on);
    MimiTouch.releaseAll();
    if (window.Module && Module.mimiWeb) Module.mimiWeb.hold(on);
    if (on) document.getElementById('resume').focus();
    else canvas.focus();
  }
  menuButton.addEventListener('click', function () {
    showMenu(true);
  });
  document.getElementById('resume').addEventListener('click', function () {
    showMenu(false);
  });
  document.getElementById('quit').addEventListener('click', function () {
    showMenu(false);
    programKey('Escape', true); // a tap between two frames still counts
    programKey('Escape', false);
  });

  // The end and failure screens take the focus, so the keys answer them: Enter and Space press the
  // focused button, and Z, the key the game's own screens choose with, does too.
  var answers = {end: 'again', failure: 'retry'};
  Object.keys(answers).forEach(function (id) {
    document.getElementById(id).addEventListener('keydown', function (e) {
      if (e.code === 'KeyZ' && !e.repeat) document.getElementById(answers[id]).click();
    });
  });
  function answer(id) {
    show(id, true);
    document.getElementById(answers[id]).focus();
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
          MimiTouch.start();
          layout();
          show('loading', false);
          canvas.focus();
        },
        toggleFullScreen: toggleFullScreen,
        presented: function () {
          if ((window.devicePixelRatio || 1) !== laidOutRatio) layout();
        },
        padUsed: function () {
          MimiTouch.hide();
        },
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
          if (status !== 0) {
            fail(errors.join('\n') || 'The game stopped with status ' + status + '.');
          } else {
            MimiTouch.stop();
            layout();
            answer('end');
          }
        },
      },
    };
    if (window.MimiRuns) MimiRuns.attach(window.Module);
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
