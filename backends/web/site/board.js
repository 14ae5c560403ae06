// The board: when the page is served by mimi-board (docs/board.md), every game is played on a seed the
// board issued, a finished game can be submitted with a name, and the panel beside the game lists the
// best runs of each character, each one to watch. The board replays a submitted recording itself and
// keeps the score its replay reaches, so the page only sends what it recorded.
//
// On a static host api/board is the site's own "none" and the page shows nothing of the board. The
// addresses are relative, so a site served from a folder of its host finds its own.
(function () {
  'use strict';
  var NameKey = 'mimi.board.name';
  var SeedMargin = 60; // seconds: a seed this close to its expiry is not handed to a new game
  var RetrySeconds = 20;

  var board = null; // /api/board's answer, once the board answered
  var readySeed = null; // {seed, until}: the seed the next game gets
  var fetchingSeed = false;
  var boardSeeds = {}; // seeds handed to games in this page load: only their games can be submitted
  var current = null; // the finished game the form would submit

  function $(id) {
    return document.getElementById(id);
  }

  // One request to the board: {status, data} (data the JSON answer, or null).
  function request(method, path, body, cache) {
    var init = {method: method, cache: cache || 'no-store', headers: {}};
    if (method === 'POST') {
      init.headers['Content-Type'] = 'application/json';
      init.body = body === undefined ? '' : JSON.stringify(body);
    }
    return fetch(path, init).then(function (response) {
      return response.json().then(function (data) {
        return {status: response.status, data: data};
      }, function () {
        return {status: response.status, data: null};
      });
    });
  }

  // ---- Seeds: one is always asked for ahead, since the program asks for a game's seed synchronously ----
  function fetchSeed() {
    if (fetchingSeed || !board) return;
    fetchingSeed = true;
    request('POST', 'api/seed').then(function (answer) {
      fetchingSeed = false;
      var d = answer.data;
      if (answer.status === 201 && d && Number.isInteger(d.seed) && isFinite(d.expiresIn)) {
        readySeed = {seed: d.seed, until: Date.now() + Math.max(0, d.expiresIn - SeedMargin) * 1000};
        // Renewed before it lapses, so a page left on the title still has a good one.
        setTimeout(function () {
          if (readySeed && readySeed.seed === d.seed) {
            readySeed = null;
            fetchSeed();
          }
        }, Math.max(0, d.expiresIn - SeedMargin) * 1000);
      } else {
        setTimeout(fetchSeed, RetrySeconds * 1000);
      }
    }, function () {
      fetchingSeed = false;
      setTimeout(fetchSeed, RetrySeconds * 1000);
    });
  }
  // The program's question at each game's start: the ready seed, or null (the browser's own random
  // numbers: a game the board cannot take) when none came in time.
  function nextSeed() {
    var ready = readySeed;
    readySeed = null;
    fetchSeed();
    if (!ready || Date.now() > ready.until) return null;
    boardSeeds[ready.seed] = true;
    return ready.seed;
  }

  // ---- Submitting the last game ------------------------------------------------------------------------
  function savedName() {
    try {
      return window.localStorage.getItem(NameKey) || '';
    } catch (e) {
      return '';
    }
  }
  function saveName(name) {
    try {
      window.localStorage.setItem(NameKey, name);
    } catch (e) {} // the name is only not remembered
  }

  function say(text) {
    $('board-answer').textContent = text;
  }

  // Why a finished game cannot go on the board, or null if it can.
  function refusal(run) {
    if (run.version !== board.gameVersion)
      return 'This board takes games of version ' + board.gameVersion + '; this page plays version ' + run.version + '.';
    if (run.invincible) return 'Games played with Invincibility do not go on the board.';
    if (!boardSeeds[run.seed])
      return 'This game did not start with a seed from the board (the board did not answer in time), so it cannot be submitted.';
    return null;
  }

  function gameFinished(run) {
    current = null;
    say('');
    var why = refusal(run);
    var form = $('board-submit');
    if (why) {
      form.hidden = true;
      say(why);
      return;
    }
    current = run;
    $('board-game').textContent = MimiRuns.characterName(run.character) + ': ' +
      Number(run.score).toLocaleString('en') + ' points in ' + MimiRuns.playTime(run.time);
    $('board-name').value = savedName();
    $('board-send').disabled = false;
    form.hidden = false;
  }

  // The run's place among its character's best, or 0 when it is past the first hundred: the runs
  // with as many points or more, all older, go before it (the list may not hold it yet, the board
  // keeps it for a second).
  function rankOf(run) {
    return request('GET', 'api/top?character=' + run.character + '&limit=100').then(function (answer) {
      var list = answer.data && answer.data.characters && answer.data.characters[0];
      var runs = (list && list.runs) || [];
      var before = runs.filter(function (other) {
        return other.id !== run.id && other.score >= run.score;
      }).length;
      return before < 100 ? before + 1 : 0;
    });
  }

  function submit(e) {
    e.preventDefault();
    var run = current;
    if (!run) return;
    var name = $('board-name').value.trim();
    if (!name) {
      say('Give a name of 1 to ' + board.maxNameCharacters + ' characters.');
      return;
    }
    saveName(name);
    $('board-send').disabled = true;
    say('Sending\u2026 (the board replays the game to check it)');
    request('POST', 'api/runs', {recording: run.recording, game: run.game, name: name, score: run.score,
                                  hits: run.hits, time: run.time}).then(function (answer) {
      var d = answer.data || {};
      if (answer.status === 201 && d.accepted) {
        current = null;
        $('board-submit').hidden = true;
        var text = 'On the board: ' + Number(d.score).toLocaleString('en') + ' points';
        say(text + '.');
        rankOf(d).then(function (rank) {
          say(text + (rank ? ', number ' + rank + ' for ' + MimiRuns.characterName(d.character) + '.' : ', past the first hundred.'));
        }, function () {});
        showTop();
        return;
      }
      say(d.message ? 'Not taken: ' + d.message : 'The board answered ' + answer.status + '.');
      // A game the board has already, or one it refused for what it is, cannot be sent again.
      $('board-send').disabled = answer.status !== 429 && answer.status !== 503 && d.error !== 'name' &&
        d.error !== 'database';
    }, function () {
      say('The board could not be reached; try again.');
      $('board-send').disabled = false;
    });
  }

  // ---- The board's best runs, each one to watch ---------------------------------------------------------
  function watchRun(run, button) {
    button.disabled = true;
    fetch(run.recording, {cache: 'force-cache'}).then(function (response) {
      if (!response.ok) throw new Error(String(response.status));
      return response.text();
    }).then(function (text) {
      MimiRuns.watch({recording: text, character: run.character, score: run.score, hits: run.hits, time: run.time});
    }, function () {
      button.disabled = false;
      say('The recording of that run could not be fetched.');
    });
  }

  function runRow(run, place) {
    var item = document.createElement('li');
    item.className = 'run';
    var who = document.createElement('span');
    who.className = 'what';
    var rank = document.createElement('span');
    rank.className = 'rank';
    rank.textContent = place + '. ';
    var name = document.createElement('span');
    name.className = 'name';
    name.textContent = run.name; // a player's name is text, never markup
    who.append(rank, name);
    var score = document.createElement('span');
    score.className = 'what';
    score.textContent = Number(run.score).toLocaleString('en') + ' points in ' + MimiRuns.playTime(run.time);
    var when = document.createElement('span');
    when.className = 'when';
    when.textContent = new Date(run.date).toLocaleDateString();
    var watch = document.createElement('button');
    watch.type = 'button';
    watch.textContent = 'Watch';
    watch.addEventListener('click', function (e) {
      watchRun(run, e.currentTarget);
      e.currentTarget.blur();
    });
    var actions = document.createElement('span');
    actions.className = 'actions';
    actions.append(watch);
    item.append(who, score, when, actions);
    return item;
  }

  function showTop() {
    return request('GET', 'api/top', undefined, 'no-cache').then(function (answer) {
      var top = $('board-top');
      var lists = (answer.data && answer.data.characters) || [];
      if (answer.status !== 200) {
        $('board-note').textContent = 'The board\u2019s list could not be read.';
        return;
      }
      $('board-note').textContent = '';
      top.textContent = '';
      lists.forEach(function (list) {
        var title = document.createElement('h3');
        title.textContent = MimiRuns.characterName(list.character);
        var rows = document.createElement('ol');
        rows.className = 'board-runs';
        rows.dataset.character = list.character;
        (list.runs || []).forEach(function (run, i) {
          rows.append(runRow(run, i + 1));
        });
        if (!rows.children.length) {
          var none = document.createElement('li');
          none.textContent = 'No run yet.';
          rows.append(none);
        }
        top.append(title, rows);
      });
    }, function () {
      $('board-note').textContent = 'The board could not be reached.';
    });
  }

  // ---- Joining the page -----------------------------------------------------------------------------------
  function start(info) {
    board = info;
    document.body.dataset.board = 'yes';
    $('board').hidden = false;
    $('board-name').maxLength = 4 * (board.maxNameCharacters || 16); // the board counts characters itself
    if (MimiRuns.mode() === 'play') {
      MimiRuns.setSeedSource(nextSeed);
      fetchSeed();
    }
    MimiRuns.onGameFinished(gameFinished);
    showTop();
  }

  function wire() {
    $('board-submit').addEventListener('submit', submit);
    // Typing a name is not playing: the game's keys stay in the field.
    ['keydown', 'keyup'].forEach(function (type) {
      $('board-name').addEventListener(type, function (e) {
        e.stopPropagation();
      });
    });
    $('board-refresh').addEventListener('click', function (e) {
      showTop();
      e.currentTarget.blur();
    });
    request('GET', 'api/board', undefined, 'no-cache').then(function (answer) {
      var d = answer.data;
      if (answer.status === 200 && d && d.board === 'mimi-board' && typeof d.gameVersion === 'string') start(d);
      else document.body.dataset.board = 'none';
    }, function () {
      document.body.dataset.board = 'none'; // no board: nothing of it shows
    });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();
})();
