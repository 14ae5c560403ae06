// The game's files for the page, fetched in the order the game needs them: first what the program needs
// to start (the program, files.json, the glyph sheet) and the first file the loading screen opens (the
// page's head has the browser fetch these with the page itself), then the pictures and sounds in the order the
// loading screen opens them, then the music, the title's piece first. Game files are stored gzipped (a
// server that unpacks .gz files itself is fine too) and written into the program's file system as they
// arrive. The loading screen opens one file a frame: the page holds each frame until the file it opens
// is there, so the screen's percentage follows the download. A file that cannot be fetched or unpacked
// stops the page with its name.
var MimiFiles = (function () {
  'use strict';
  var GlyphFiles = ['web/glyphs.txt', 'web/glyphs.bmp'];
  var AtOnce = 3; // downloads at a time: enough to hide the round trips, few enough to keep the order

  function failure(file, why) {
    var e = new Error('Cannot load ' + file + ': ' + why + '.');
    e.file = file;
    return e;
  }

  // The whole body. (Read whole, not piece by piece: a reader stopped at the body's end can leave the
  // request reported as cut off.)
  function download(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw failure(url, 'the server answered ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer().then(function (b) {
        return new Uint8Array(b);
      }, function (e) {
        throw failure(url, 'the download broke off (' + e.message + ')');
      });
    }, function (e) {
      throw failure(url, 'the download failed (' + e.message + ')');
    });
  }

  function gzipped(bytes) {
    return bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
  }
  // Unpacked on a worker of the page's own, so that the page's thread only receives the bytes: unpacking
  // there, even a slice a task, was a third of the time the page was held while it loaded. The worker
  // gets a copy of the packed bytes (a few hundred kilobytes at most), and the unpacked ones come back
  // without a copy.
  function unpackOnWorker() {
    onmessage = function (e) {
      var id = e.data.id;
      new Response(new Blob([e.data.bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
        .then(function (unpacked) {
          postMessage({id: id, bytes: unpacked}, [unpacked]);
        }, function () {
          postMessage({id: id, bytes: null});
        });
    };
  }
  var worker = null, workerFailed = typeof Worker !== 'function', onWorker = {}, workerJobs = 0;
  function unpacker() {
    if (worker || workerFailed) return worker;
    try {
      var source = '(' + unpackOnWorker.toString() + ')();';
      worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    } catch (e) {
      workerFailed = true;
      return null;
    }
    worker.onmessage = function (e) {
      var job = onWorker[e.data.id];
      delete onWorker[e.data.id];
      if (job) job.done(e.data.bytes);
    };
    // A worker that cannot start (a page that may not run one): what it was given is unpacked here.
    worker.onerror = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      workerFailed = true;
      worker = null;
      var jobs = onWorker;
      onWorker = {};
      for (var id in jobs) jobs[id].fallBack();
    };
    return worker;
  }

  // Where there is no worker: a slice at a time, each slice in a task of its own (the browser unpacks
  // what a stream is given inside the page's own task, and a whole picture at once, 1.4 MB, held the
  // page 40-70 ms on a slow machine).
  var Slice = 16384;
  var turns = [], channel = null;
  function nextTask() {
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = function () {
        turns.shift()();
      };
    }
    return new Promise(function (resolve) {
      turns.push(resolve);
      channel.port2.postMessage(0);
    });
  }
  function unpackHere(bytes) {
    var inflate = new DecompressionStream('gzip');
    var unpacked = new Response(inflate.readable).arrayBuffer();
    var writer = inflate.writable.getWriter();
    function feed(at) {
      if (at >= bytes.length) return writer.close();
      return writer.write(bytes.subarray(at, at + Slice)).then(nextTask).then(function () {
        return feed(at + Slice);
      });
    }
    var fed = feed(0);
    return Promise.all([fed, unpacked]).then(function (both) {
      return new Uint8Array(both[1]);
    }, function (e) {
      // Both sides fail on damaged data; neither is left unanswered.
      fed.catch(function () {});
      unpacked.catch(function () {});
      throw e;
    });
  }
  function unpack(url, bytes) {
    if (!gzipped(bytes)) return Promise.resolve(bytes);
    var damaged = failure(url, 'the file is damaged (its gzip data does not unpack)');
    return new Promise(function (resolve, reject) {
      function fallBack() {
        unpackHere(bytes).then(resolve, function () {
          reject(damaged);
        });
      }
      var w = unpacker();
      if (!w) return fallBack();
      var id = ++workerJobs;
      onWorker[id] = {
        done: function (unpacked) {
          if (unpacked) resolve(new Uint8Array(unpacked));
          else reject(damaged);
        },
        fallBack: fallBack,
      };
      w.postMessage({id: id, bytes: bytes});
    });
  }

  function writeFile(FS, path, bytes) {
    var folders = path.split('/').slice(0, -1);
    for (var k = 1; k <= folders.length; ++k) {
      var folder = '/' + folders.slice(0, k).join('/');
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    }
    // The file system keeps these very bytes (nothing else holds them): a copy of every file would be
    // one more fresh piece of memory to fill, 10 ms a megabyte on a slow machine.
    FS.writeFile('/' + path, bytes, {canOwn: true});
  }

  // Which encoding of the music this browser plays: Ogg Opus where it decodes, else the other one.
  function musicEncoding(manifest) {
    var audio = typeof Audio === 'function' ? new Audio() : null;
    var opus = audio && audio.canPlayType('audio/ogg; codecs="opus"') !== '';
    var other = null;
    for (var name in manifest.music) other = other || manifest.music[name].fallback;
    return opus || !other ? 'opus' : 'fallback';
  }

  // Starts the downloads from the folder `base` ('' or ending in '/'). hooks: progress(fraction) of
  // what the program needs to start, failed(error) once, done() when every file is in.
  function start(base, hooks) {
    unpacker(); // the worker starts while the first files download
    var loader = {};
    var failed = null;
    function fail(e) {
      if (failed) return;
      failed = e;
      hooks.failed(e);
    }

    // ---- What the program needs before it starts --------------------------------------------------
    var manifest = download(base + 'files.json').then(function (bytes) {
      try {
        return JSON.parse(new TextDecoder().decode(bytes));
      } catch (e) {
        throw failure(base + 'files.json', 'it is not the list of the game\'s files');
      }
    });
    var sizes = {}, essentialDone = 0;
    function fetchGameFile(path) {
      var url = base + path + '.gz';
      return download(url).then(function (bytes) {
        essentialDone += sizes[path + '.gz'] || 0;
        return unpack(url, bytes);
      });
    }
    manifest.then(function (m) {
      sizes = m.sizes || {};
    }, function () {});
    var essential = [manifest, fetchGameFile('mimi.wasm'), fetchGameFile('mimi.js')].concat(GlyphFiles.map(
      fetchGameFile));
    var essentialSize = 0;
    essential.forEach(function (p) {
      p.then(function () {
        essentialSize = 0;
        for (var name in sizes) essentialSize += sizes[name];
        if (essentialSize) hooks.progress(Math.min(1, essentialDone / essentialSize));
      }, fail);
    });
    loader.manifest = manifest;
    loader.program = essential[1];
    loader.script = essential[2];
    loader.ready = Promise.all(essential);

    // ---- The game's files and the music, in the order the game wants them ------------------------
    var FS = null, arrived = {}, waitingToWrite = [], queue = [], running = 0;
    var order = null, lastOpened = -1, resources = [], allGameFiles = false, titleMusic = null;
    var encoding = 'opus', pieces = {}; // name -> {bytes}
    loader.musicInfo = {};

    function written(path) {
      return arrived[path] === true;
    }
    var writing = false; // our own writes open files too: they are not the game's
    function arrive(path, bytes) {
      if (FS) {
        writing = true;
        try {
          writeFile(FS, path, bytes);
        } finally {
          writing = false;
        }
        arrived[path] = true;
      } else {
        waitingToWrite.push([path, bytes]);
      }
    }
    // A line of the load order names NAME.bmp and NAME.img for a picture, the file itself for a sound.
    function ofLine(stem, path) {
      return path === stem || (path.lastIndexOf(stem + '.', 0) === 0 && path.indexOf('/', stem.length) < 0);
    }
    function filesOf(stem) {
      return resources.filter(function (path) {
        return ofLine(stem, path);
      });
    }
    function pieceOfLine(stem) {
      var name = stem.replace(/^.*\//, '').replace(/\.mid$/, '');
      return /\.mid$/.test(stem) && loader.musicInfo[name] ? name : null;
    }
    function musicInfo(name) {
      var info = loader.musicInfo[name];
      return encoding === 'fallback' && info.fallback ? info.fallback : info;
    }
    // The first file comes alone: the loading screen's first frame waits for it, nothing else should.
    var atOnce = 1;
    function pump() {
      while (!failed && running < atOnce && queue.length) {
        var item = queue.shift();
        ++running;
        item().then(function () {
          --running;
          atOnce = AtOnce;
          pump();
          if (!queue.length && !running) hooks.done();
        }, fail);
      }
    }
    function queueMusic(name) {
      pieces[name] = {bytes: null};
      var item = function () {
        var url = base + musicInfo(name).url;
        return download(url).then(function (bytes) {
          if (url !== base + musicInfo(name).url) return; // fetched for an encoding given up meanwhile
          pieces[name].bytes = bytes.buffer;
          if (loader.musicArrived) loader.musicArrived(name);
        });
      };
      item.music = true;
      queue.push(item);
    }
    function queueFile(path) {
      queue.push(function () {
        return fetchGameFile(path).then(function (bytes) {
          arrive(path, bytes);
        });
      });
    }

    // Once the program can start, the rest comes in the game's order: its files as the loading screen
    // opens them, the title's music with its MIDI file (the title never starts without it), then the
    // other pieces in the game's order.
    loader.ready.then(function (all) {
      var m = all[0];
      resources = m.resources.filter(function (p) {
        return GlyphFiles.indexOf(p) < 0;
      });
      loader.musicInfo = m.music || {};
      encoding = musicEncoding(m);
      order = m.order || [];
      var listed = {}, musicOrder = [];
      order.forEach(function (stem) {
        filesOf(stem).forEach(function (path) {
          listed[path] = true;
          queueFile(path);
        });
        var piece = pieceOfLine(stem);
        if (piece && titleMusic === null) {
          titleMusic = piece;
          queueMusic(piece);
        } else if (piece) {
          musicOrder.push(piece);
        }
      });
      resources.forEach(function (path) {
        if (!listed[path]) queueFile(path);
      });
      queue.push(function () {
        allGameFiles = true;
        return Promise.resolve();
      });
      musicOrder.forEach(queueMusic);
      for (var name in loader.musicInfo) if (!pieces[name]) queueMusic(name);
      pump();
    }, function () {});

    // The program's file system, once the program has it: the glyph sheet and whatever has come go in,
    // and from then on every file the game opens is noted (the frame after it wants the next one).
    loader.attach = function (fileSystem) {
      return loader.ready.then(function (all) {
        FS = fileSystem;
        GlyphFiles.forEach(function (p, i) {
          arrive(p, all[3 + i]);
        });
        waitingToWrite.forEach(function (w) {
          arrive(w[0], w[1]);
        });
        waitingToWrite = [];
        var open = FS.open;
        FS.open = function (path) {
          var name = String(path).replace(/^\/+/, '');
          for (var i = writing ? order.length : lastOpened + 1; i < order.length; ++i) {
            if (ofLine(order[i], name)) {
              lastOpened = i;
              break;
            }
          }
          return open.apply(this, arguments);
        };
      });
    };

    // True while the game's next frame would open a file that has not arrived (or after a failure).
    loader.holding = function () {
      if (failed) return true;
      if (!order) return false;
      var next = lastOpened + 1;
      if (next >= order.length) return !allGameFiles;
      var stem = order[next];
      if (!filesOf(stem).every(written)) return true;
      var piece = pieceOfLine(stem);
      return piece !== null && piece === titleMusic && !pieces[piece].bytes;
    };

    // A piece of music: its encoded bytes (null until they arrive) and its loop points in frames.
    loader.music = function (name) {
      var piece = pieces[name];
      if (!piece) return null;
      var info = musicInfo(name);
      return {bytes: piece.bytes, url: base + info.url, rate: loader.musicInfo[name].rate,
              loopStart: info.loopStart, loopEnd: info.loopEnd};
    };

    // The browser cannot decode this encoding after all: every piece again in the other one, or, with
    // none left to try, the page stops naming the piece.
    loader.musicUndecodable = function (name, url) {
      var info = loader.musicInfo[name];
      if (!info || url !== base + musicInfo(name).url) return true; // an earlier encoding's, replaced
      if (encoding === 'opus' && info.fallback) {
        encoding = 'fallback';
        queue = queue.filter(function (item) {
          return !item.music;
        });
        for (var n in pieces) queueMusic(n);
        pump();
        return true;
      }
      fail(failure(base + musicInfo(name).url, 'this browser cannot decode it'));
      return false;
    };
    loader.encoding = function () {
      return encoding;
    };
    return loader;
  }

  return {start: start};
})();
