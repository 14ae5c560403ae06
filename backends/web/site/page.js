// The page around the game: starts the game's downloads (files.js), hands the settings in the address to it, scales
// the canvas to the window, and shows the end screen or what went wrong.
(function () {
  'use strict';
  var canvas = document.getElementById('screen');
  var errors = []; // what the game wrote to its standard error, as the desktop prints it
  var gameWidth = 800, gameHeight = 600, gameEnded = false;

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

  // On a line of its own, narrower than "Loading…": a line that grew would be a new largest paint at
  // each step, and the page's largest paint would come late.
  function showProgress(fraction) {
    document.getElementById('percent').textContent = Math.floor(fraction * 100) + '%';
  }

  // Installable and playable offline: once every file is in, a service worker keeps this build's files.
  function keepOffline(encoding) {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js?music=' + encoding).catch(function (e) {
      console.warn('The game cannot be kept for offline play: ' + e.message);
    });
  }

  // The renderer the browser draws WebGL 2 with (null where a worker cannot say), asked on a worker of
  // the page's own while the files download: the program leaves WebGL aside on SwiftShader, a GPU
  // emulated on the processor, and where the page knows that already it makes no context of its own to
  // ask (15-90 ms of the page's thread in Chromium). The answer is kept for the next visits.
  var RendererKey = 'mimi-renderer';
  function askRenderer() {
    return new Promise(function (resolve) {
      var source = 'var gl = null;\ntry { gl = new OffscreenCanvas(1, 1).getContext("webgl2"); } catch (e) {}\n' +
                   'var info = gl && gl.getExtension("WEBGL_debug_renderer_info");\n' +
                   'postMessage(gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : null);\n';
      var url = null, asker = null;
      function answer(renderer) {
        if (asker) asker.terminate();
        if (url) URL.revokeObjectURL(url);
        asker = null;
        resolve(typeof renderer === 'string' ? renderer : null);
      }
      if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') return answer(null);
      try {
        url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
        asker = new Worker(url);
      } catch (e) {
        return answer(null);
      }
      asker.onmessage = function (e) {
        answer(e.data);
      };
      asker.onerror = function (e) {
        e.preventDefault();
        answer(null);
      };
      setTimeout(answer, 1000, null);
    });
  }

  // The program and the files it needs to start come first; it starts when they are in, and the rest
  // follows while its loading screen runs.
  function start() {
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
        // The page shows the game in a task of its own: laying the page out anew (the touch controls'
        // first text among it) took 50-150 ms on a first visit, on top of the program's start.
        started: function (w, h, fullScreen) {
          gameWidth = w;
          gameHeight = h;
          setTimeout(function () {
            // A download can fail while the program starts: its screen keeps the focus and the page.
            if (!document.getElementById('failure').hidden || gameEnded) return;
            if (fullScreen) wishFullScreen();
            MimiTouch.start();
            layout();
            document.body.classList.add('started');
            show('loading', false);
            canvas.focus({preventScroll: true});
          }, 0);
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
          gameEnded = true;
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
    try {
      window.Module.mimiRenderer = localStorage.getItem(RendererKey);
    } catch (e) {
      // no storage: the renderer is asked anew
    }
    // Asked only when not known: on a visit whose files come from the cache, the worker's 100-300 ms
    // of processor time slowed the first picture by some 60 ms on a 2-core machine. When asked (a first
    // visit, the files on their way over the network), the program waits for the answer, a second at
    // most.
    if (!window.Module.mimiRenderer) {
      var asked = askRenderer().then(function (name) {
        if (name === null) return;
        window.Module.mimiRenderer = name;
        try {
          localStorage.setItem(RendererKey, name);
        } catch (e) {
          // not kept
        }
      });
      window.Module.preRun.push(function () {
        var program = window.Module;
        program.addRunDependency('the renderer');
        asked.then(function () {
          program.removeRunDependency('the renderer');
        });
      });
    }
    // Best runs hold the game too (a recording to watch waits for a key): either holds it.
    if (window.MimiRuns) {
      MimiRuns.attach(window.Module);
      var runsHolding = window.Module.mimiPage.holding;
      window.Module.mimiPage.holding = function () {
        return loader.holding() || !!(runsHolding && runsHolding());
      };
    }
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
