// Best runs: every game played in the page is a recording (the desktop's format, one game each, made
// by the program: app/game_recorder.h); each character's best is kept in the browser's storage with
// it, and any kept run can be watched again, downloaded as a .rec file or shared as a link that holds
// the whole recording, deflated, in the address's fragment. A link or a file is untrusted: it is
// unpacked under a size limit and checked by the program before anything is played.
//
// The API other parts of the page call is window.MimiRuns (docs/web.md lists it); a link's bytes are
// runlink.js's.
var MimiRuns = (function () {
  'use strict';
  var StorageKey = 'mimi.runs.1';
  var WatchKey = 'mimi.watch';
  var LinkKey = 'run=';
  var Characters = ['Toki', 'Sylphie'];
  // The desktop reads recordings of at most 16 MiB; a link's packed data may take at most 256 KiB of
  // the address (a three-minute game takes about 1.3 KB, so hours of play; browsers cut addresses
  // longer than about 2 MB).
  var MaxRecordingBytes = 16 * 1024 * 1024;
  var MaxLinkChars = 256 * 1024;
  var GameFile = '/game.rec', WatchFile = '/watch.rec', EventsFile = '/events.log';

  var api = {};
  var program = null;
  var storageWorks = true;
  var lastGame = null;
  var finishedListeners = [];
  var eventsSeen = 0; // characters of the event log already read
  // What this page load does: 'play', or 'watch' a recording (watch.text, watch.label, watch.from).
  var mode = 'play';
  var watch = null;
  var waitingForGesture = false;
  var watchDone = false;
  var seedSource = null;

  function $(id) {
    return document.getElementById(id);
  }

  // ---- Storage: quietly nothing when the browser keeps nothing ---------------------------------------
  function emptyStore() {
    return {best: {}, invincible: {}};
  }
  function load() {
    try {
      var text = window.localStorage.getItem(StorageKey);
      if (!text) return emptyStore();
      var data = JSON.parse(text);
      if (!data || typeof data !== 'object') return emptyStore();
      data.best = validSlots(data.best);
      data.invincible = validSlots(data.invincible);
      return data;
    } catch (e) {
      storageWorks = false;
      return emptyStore();
    }
  }
  // Only runs that have what a run must have: a cleared or edited store shows no broken rows.
  function validSlots(slots) {
    var kept = {};
    if (!slots || typeof slots !== 'object') return kept;
    for (var c = 0; c < Characters.length; ++c) {
      var run = slots[c];
      if (run && typeof run.recording === 'string' && isFinite(run.score) && isFinite(run.time)) kept[c] = run;
    }
    return kept;
  }
  function save(data) {
    try {
      window.localStorage.setItem(StorageKey, JSON.stringify(data));
      storageWorks = true;
      return true;
    } catch (e) {
      storageWorks = false; // full or switched off: the game goes on, the run is only not kept
      return false;
    }
  }

  // A run is better with more points; on equal points the one kept first stays.
  function keep(run) {
    var data = load();
    var slots = run.invincible ? data.invincible : data.best;
    var old = slots[run.character];
    if (old && old.score >= run.score) return false;
    slots[run.character] = run;
    return save(data);
  }

  // ---- Texts ---------------------------------------------------------------------------------------------
  function playTime(frames) {
    var seconds = Math.floor(frames / 60);
    return Math.floor(seconds / 60) + '\u2032' + String(seconds % 60).padStart(2, '0') + '\u2033';
  }
  function characterName(c) {
    return Characters[c] || 'character ' + c;
  }
  function describe(run) {
    return characterName(run.character) + ': ' + Number(run.score).toLocaleString('en') + ' points in ' +
      playTime(run.time);
  }

  // The label a kept run carries in its recording, a comment the game's readers pass over.
  function labelled(run) {
    return run.recording + '# run: character ' + run.character + ' score ' + run.score + ' hits ' + run.hits +
      ' time ' + run.time + '\n';
  }
  function labelOf(text) {
    var m = /^# run: character (\d) score (\d+) hits (\d+) time (\d+)$/m.exec(text);
    return m ? {character: +m[1], score: +m[2], hits: +m[3], time: +m[4]} : null;
  }

  // ---- The game's own event log ---------------------------------------------------------------------------
  function readText(path) {
    try {
      return program.FS.readFile(path, {encoding: 'utf8'});
    } catch (e) {
      return '';
    }
  }
  var SummaryLine = /^\d+ GamePlay: score (\d+) hits (\d+) lives (-?\d+) time (\d+)$/;
  function summaryOf(lines) {
    for (var i = lines.length - 1; i >= 0; --i) {
      var m = SummaryLine.exec(lines[i]);
      if (m) return {score: +m[1], hits: +m[2], lives: +m[3], time: +m[4], line: lines[i].replace(/^\d+ /, '')};
    }
    return null;
  }

  // ---- Links: deflate-raw, base64url, and back under limits -----------------------------------------------
  function base64url(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64url(text) {
    var s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  }
  async function readAll(stream, limit) {
    var reader = stream.getReader(), parts = [], size = 0;
    for (;;) {
      var step = await reader.read();
      if (step.done) break;
      size += step.value.length;
      if (size > limit) {
        reader.cancel().catch(function () {});
        throw new RangeError('too large');
      }
      parts.push(step.value);
    }
    var all = new Uint8Array(size), at = 0;
    parts.forEach(function (p) {
      all.set(p, at);
      at += p.length;
    });
    return all;
  }
  async function pack(text) {
    var stream = new Blob([MimiRunLink.encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return base64url(await readAll(stream, Infinity));
  }
  // The recording a link's data holds; an Error whose message is for the player otherwise.
  async function unpack(data) {
    if (data.length > MaxLinkChars) throw new Error('This link is too long to be a recording of the game.');
    if (!/^[A-Za-z0-9_-]+$/.test(data)) throw new Error('This link is damaged: it is not a recording of the game.');
    var bytes;
    try {
      bytes = fromBase64url(data);
    } catch (e) {
      throw new Error('This link is damaged: it is not a recording of the game.');
    }
    var unpacked;
    try {
      var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
      unpacked = await readAll(stream, MaxRecordingBytes);
    } catch (e) {
      if (e instanceof RangeError)
        throw new Error('This link unpacks to more than 16 MiB: no recording of the game is that large.');
      throw new Error('This link is cut off or damaged: it does not unpack to a recording.');
    }
    try {
      return MimiRunLink.decode(unpacked, MaxRecordingBytes);
    } catch (e) {
      if (e instanceof RangeError)
        throw new Error('This link unpacks to more than 16 MiB: no recording of the game is that large.');
      if (e instanceof TypeError) throw new Error('This link does not hold a recording of the game (it is not text).');
      throw new Error('This link is damaged: it is not a recording of the game.');
    }
  }
  function pageAddress() {
    return location.origin + location.pathname;
  }
  api.shareLink = async function (runOrText) {
    var text = typeof runOrText === 'string' ? runOrText : labelled(runOrText);
    return pageAddress() + '#' + LinkKey + (await pack(text));
  };

  // ---- Watching: the page starts again with the recording ------------------------------------------------
  function startFresh() {
    try {
      sessionStorage.removeItem(WatchKey);
    } catch (e) {}
    var target = pageAddress() + location.search;
    if (location.href === target) location.reload();
    else location.replace(target);
  }
  // Hands a recording to a new load of the page; a link when the session cannot hold it.
  api.watch = async function (runOrText) {
    var text = typeof runOrText === 'string' ? runOrText : labelled(runOrText);
    try {
      sessionStorage.setItem(WatchKey, text);
      location.replace(pageAddress() + location.search + '#watch');
      location.reload();
      return;
    } catch (e) {}
    var link = await api.shareLink(text);
    if (link.length - pageAddress().length > MaxLinkChars) {
      message('This recording is too large to watch here.');
      return;
    }
    location.replace(link);
    location.reload();
  };

  api.download = function (run) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([labelled(run)], {type: 'text/plain'}));
    a.download = 'mimi-' + characterName(run.character).toLowerCase() + '-' + run.score + '.rec';
    document.body.appendChild(a);
    a.click();
    setTimeout(function () {
      URL.revokeObjectURL(a.href);
      a.remove();
    }, 1000);
  };

  // A file the player opened or dropped: read under the limit, then watched.
  function openFile(file) {
    if (!file) return;
    if (file.size > MaxRecordingBytes) {
      message('"' + file.name + '" is larger than 16 MiB: no recording of the game is that large.');
      return;
    }
    file.text().then(function (text) {
      api.watch(text);
    }, function () {
      message('"' + file.name + '" could not be read.');
    });
  }

  // ---- What the page shows: the panel beside the game, and its messages ----------------------------------
  // Something that stops what the player asked for; nothing is played under it.
  function message(text) {
    $('runs-message-text').textContent = text;
    $('runs-message').hidden = false;
  }

  function button(text, action) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', function (e) {
      action();
      e.currentTarget.blur();
    });
    return b;
  }

  function runRow(run, list) {
    var item = document.createElement('li');
    item.className = 'run';
    var what = document.createElement('span');
    what.className = 'what';
    what.textContent = describe(run);
    var when = document.createElement('span');
    when.className = 'when';
    when.textContent = new Date(run.date).toLocaleDateString();
    item.append(what, when);
    var actions = document.createElement('span');
    actions.className = 'actions';
    actions.append(
      button('Watch', function () {
        api.watch(run);
      }),
      button('Link', function () {
        api.shareLink(run).then(function (link) {
          var field = $('runs-link');
          field.value = link;
          field.hidden = false;
          field.select();
          if (navigator.clipboard) navigator.clipboard.writeText(link).catch(function () {});
        });
      }),
      button('.rec', function () {
        api.download(run);
      }));
    item.append(actions);
    list.append(item);
  }

  function render() {
    var data = load();
    var best = $('runs-best'), apart = $('runs-invincible');
    best.textContent = '';
    apart.textContent = '';
    for (var c = 0; c < Characters.length; ++c) {
      if (data.best[c]) runRow(data.best[c], best);
      if (data.invincible[c]) runRow(data.invincible[c], apart);
    }
    if (!best.children.length) {
      var none = document.createElement('li');
      none.textContent = 'No run kept yet: play one to the end.';
      best.append(none);
    }
    $('runs-invincible-part').hidden = !apart.children.length;
    $('runs-storage').hidden = storageWorks;
  }

  function setPanel(open) {
    document.body.classList.toggle('runs-open', open);
    $('runs-toggle').setAttribute('aria-expanded', open ? 'true' : 'false');
    window.dispatchEvent(new Event('resize')); // the game's picture takes the room left
  }

  function watchBanner() {
    var label = watch.label;
    var text = label ? 'Watching ' + describe(label) : 'Watching a recorded game';
    $('runs-watching-text').textContent = text;
    $('runs-watching').hidden = false;
  }

  // ---- The program's calls (app/web/main.cpp) -------------------------------------------------------------
  var calls = {
    gameStarted: function () {},
    gameFinished: function (path, character) {
      var recording = readText(path);
      var log = readText(EventsFile);
      var lines = log.slice(eventsSeen).split('\n');
      eventsSeen = log.length;
      var summary = summaryOf(lines);
      if (!summary || !recording) return;
      var run = {
        character: character, score: summary.score, hits: summary.hits, lives: summary.lives, time: summary.time,
        summary: summary.line, invincible: / Invincibility\b/.test(log.split('\n')[0] || ''),
        date: new Date().toISOString(), recording: recording, game: 0,
        version: (/^game (\S+)$/m.exec(recording) || [])[1] || '',
        seed: +((/^seed (\d+)$/m.exec(recording) || [])[1] || 0),
      };
      lastGame = run;
      var best = keep(run);
      render();
      if (best && !run.invincible) $('runs-news').textContent = 'New best for ' + characterName(character) + '!';
      finishedListeners.forEach(function (f) {
        try {
          f(run);
        } catch (e) {
          console.error(e);
        }
      });
    },
    refused: function (why) {
      mode = 'refused';
      message('This is not a recording the game can play: ' + why.replace(/^\/watch\.rec: /, ''));
      $('runs-watching').hidden = true;
      $('runs-invite').hidden = true;
      $('loading').hidden = true;
    },
    // Played all the same, as the desktop does, with a word about it.
    otherVersion: function (version) {
      var text = 'Recorded by version ' + version + ' of the game; this page runs another, whose game may differ.';
      $('runs-warning').textContent = text;
      $('runs-invite-warning').textContent = text;
    },
    watchEnded: function () {
      watchDone = true;
    },
    watchedGame: function (text, character) {
      watch.character = character;
      if (!watch.label) $('runs-watching-text').textContent = 'Watching ' + characterName(character) + '\u2019s game';
    },
  };

  // ---- Joining the page ----------------------------------------------------------------------------------
  // Called by page.js with the program's Module before the program loads.
  api.attach = function (module) {
    program = module;
    module.mimiRuns = calls;
    calls.nextSeed = function () {
      return seedSource ? seedSource() : null;
    };
    var page = module.mimiPage;
    page.holding = function () {
      return waitingForGesture;
    };
    var ended = page.ended;
    page.ended = function (status) {
      if (mode === 'watch' && status === 0) {
        if (!watchDone) {
          startFresh(); // Escape while watching: a fresh title
          return;
        }
        var events = readText(EventsFile);
        var got = summaryOf(events.split('\n'));
        var who = watch.character !== undefined ? watch.character : watch.label ? watch.label.character : -1;
        var text = got && who >= 0 ? 'That was ' + describe({character: who, score: got.score, time: got.time}) :
          'The recording has ended.';
        if (got && watch.label && (got.score !== watch.label.score || got.time !== watch.label.time))
          text += ' (its label said ' + describe(watch.label) + ')';
        api.watchResult = {events: events, summary: got};
        $('runs-after-text').textContent = text;
        $('runs-after').hidden = false;
        $('runs-watching').hidden = true;
        return;
      }
      ended(status);
    };
    if (mode !== 'watch') return;
    module.preRun.push(function () {
      module.addRunDependency('the recording to watch');
      watchReady.then(function () {
        // A link that is no recording: the program does not start at all.
        if (mode !== 'watch') {
          $('loading').hidden = true;
          return;
        }
        module.FS.writeFile(WatchFile, watch.text);
        module.removeRunDependency('the recording to watch');
      });
    });
  };

  // The recording this load of the page is to play: from the address's link, or handed over by
  // api.watch through the session.
  var watchReady = Promise.resolve();
  function findWatch() {
    var hash = location.hash.replace(/^#/, '');
    if (hash === 'watch') {
      var text = null;
      try {
        text = sessionStorage.getItem(WatchKey);
      } catch (e) {}
      history.replaceState(null, '', pageAddress() + location.search);
      if (text !== null) {
        mode = 'watch';
        watch = {text: text, label: labelOf(text), from: 'page'};
      }
      return;
    }
    if (hash.indexOf(LinkKey) !== 0) return;
    mode = 'watch';
    watch = {text: '', label: null, from: 'link'};
    watchReady = unpack(hash.slice(LinkKey.length)).then(function (text) {
      watch.text = text;
      watch.label = labelOf(text);
    }, function (e) {
      mode = 'refused';
      message(e.message);
    });
  }

  function gestureGate() {
    if (mode !== 'watch') return;
    waitingForGesture = true;
    watchReady.then(function () {
      if (mode !== 'watch') return;
      watchBanner();
      var invite = $('runs-invite');
      $('runs-invite-text').textContent = (watch.label ? describe(watch.label) : 'A recorded game') +
        ' \u2014 press a key or tap to watch';
      invite.hidden = false;
      function go(e) {
        if (e.type === 'keydown' && e.key === 'Escape') {
          startFresh();
          return;
        }
        window.removeEventListener('keydown', go, true);
        window.removeEventListener('pointerdown', go, true);
        invite.hidden = true;
        waitingForGesture = false;
      }
      window.addEventListener('keydown', go, true);
      window.addEventListener('pointerdown', go, true);
    });
  }

  function wire() {
    $('runs-toggle').addEventListener('click', function (e) {
      setPanel(!document.body.classList.contains('runs-open'));
      e.currentTarget.blur();
    });
    $('runs-open-file').addEventListener('click', function () {
      $('runs-file').click();
    });
    $('runs-file').addEventListener('change', function (e) {
      openFile(e.target.files[0]);
      e.target.value = '';
    });
    window.addEventListener('dragover', function (e) {
      if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) e.preventDefault();
    });
    window.addEventListener('drop', function (e) {
      if (!e.dataTransfer || !e.dataTransfer.files.length) return;
      e.preventDefault();
      openFile(e.dataTransfer.files[0]);
    });
    $('runs-message-close').addEventListener('click', function () {
      $('runs-message').hidden = true;
      if (mode === 'refused') startFresh();
    });
    $('runs-stop').addEventListener('click', startFresh);
    $('runs-play').addEventListener('click', startFresh);
    $('runs-again').addEventListener('click', function () {
      api.watch(watch.text);
    });
    setPanel(window.innerWidth >= 1100 || mode === 'watch');
    render();
  }

  // ---- The API ------------------------------------------------------------------------------------------------
  // The last game finished in this page load (null before one), with its recording.
  api.lastGame = function () {
    return lastGame;
  };
  // The kept runs: {best: {CHARACTER: run}, invincible: {CHARACTER: run}}.
  api.kept = function () {
    return load();
  };
  api.onGameFinished = function (f) {
    finishedListeners.push(f);
  };
  // The event log of this page load so far.
  api.events = function () {
    return program ? readText(EventsFile) : '';
  };
  // A function giving the seed of each new game (a whole number 0..4294967295), or null for the
  // browser's own random numbers.
  api.setSeedSource = function (f) {
    seedSource = f;
  };
  api.mode = function () {
    return mode;
  };
  api.watchResult = null;
  api.storageWorks = function () {
    return storageWorks;
  };
  api.characterName = characterName;
  api.playTime = playTime;
  api.limits = {recordingBytes: MaxRecordingBytes, linkChars: MaxLinkChars};

  findWatch();
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();
  gestureGate();
  return api;
})();
window.MimiRuns = MimiRuns;
