// The browser's half of the web backend (backends/web/web_backend.cpp calls these through EM_JS).
// It is put in front of the compiled module, so it shares its scope: HEAPU8, HEAPF32, Module.
//
// The picture is drawn on a back-buffer canvas of the game's size and copied to the visible canvas
// when the game presents a frame; CSS scales the visible one to the window. Sounds are Web Audio
// buffers; music is the pieces rendered at build time, looped between their loop points.

var MimiWeb = (function () {
  'use strict';
  var page = Module['mimiPage'] || {};
  var web = {};

  // ---- Screen --------------------------------------------------------------------------------
  var screen = null, screenCtx = null, back = null, backCtx = null, ctx = null, scratch = null, scratchCtx = null;
  var width = 800, height = 600;
  var sheets = []; // {opaque: canvas, keyed: canvas}
  var brightR = 255, brightG = 255, brightB = 255, tint = null, shade = null;
  var blendMode = 0, blendAlpha = 1;
  var title = '';

  function canvasOf(w, h) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }
  // A canvas without transparency is drawn as a plain copy.
  function context(c, opaque) {
    var g = c.getContext('2d', opaque ? {alpha: false} : undefined);
    g.imageSmoothingEnabled = false;
    return g;
  }
  // The blend of the next draws on the back buffer.
  function applyBlend() {
    ctx.globalCompositeOperation = blendMode === 2 ? 'lighter' : 'source-over';
    ctx.globalAlpha = blendAlpha;
  }
  function rgbStyle(rgb) {
    return 'rgb(' + (rgb >> 16 & 255) + ',' + (rgb >> 8 & 255) + ',' + (rgb & 255) + ')';
  }

  web.setTitle = function (text) {
    title = text;
    if (typeof document !== 'undefined') document.title = text;
  };

  web.start = function (w, h, fullScreen) {
    screen = Module['canvas'];
    if (!screen) return -1;
    width = w;
    height = h;
    screen.width = w;
    screen.height = h;
    screenCtx = context(screen, true);
    back = canvasOf(w, h);
    backCtx = context(back, true);
    ctx = backCtx;
    scratch = canvasOf(64, 64);
    scratchCtx = context(scratch);
    applyBlend();
    audioStart();
    inputStart();
    if (page.started) page.started(w, h, fullScreen);
    return 0;
  };

  web.end = function () {
    inputEnd();
    audioEnd();
  };

  web.setBrightness = function (r, g, b) {
    brightR = r;
    brightG = g;
    brightB = b;
    tint = r === 255 && g === 255 && b === 255 ? null : 'rgb(' + r + ',' + g + ',' + b + ')';
    shade = r === g && g === b ? 'rgba(0,0,0,' + (1 - r / 255) + ')' : null;
  };

  web.setBlend = function (mode, parameter) {
    blendMode = mode;
    blendAlpha = mode === 0 ? 1 : parameter / 255;
    if (ctx) applyBlend();
  };

  // The clear waits for the frame's first draw: a solid picture over the whole canvas (the game's
  // backgrounds) covers it anyway, and a fill of the whole canvas is as costly as a whole frame of the
  // simplest animation where the engine draws in software.
  var clearPending = false;
  web.clear = function () {
    clearPending = true;
  };
  function clearNow() {
    clearPending = false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, width, height);
    applyBlend();
  }

  // Where every drawn frame is presented (no half drawing), the game draws straight onto the visible
  // canvas: a copy of the whole back buffer a frame is the largest single cost of a frame in some
  // engines (6 ms in WebKitGTK, as much as the rest of a quiet frame).
  var direct = false;
  web.drawOnScreen = function (on) {
    direct = !!on;
    ctx = direct ? screenCtx : backCtx;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    applyBlend();
  };

  var framesShown = 0, firstFrameMs = -1;
  web.present = function () {
    if (clearPending) clearNow();
    if (!direct) screenCtx.drawImage(back, 0, 0);
    if (++framesShown === 1) firstFrameMs = performance.now();
    if (page.presented) page.presented();
  };

  web.addSheet = function (opaquePtr, keyedPtr, w, h, hasAlpha) {
    function make(ptr, alpha) {
      var c = canvasOf(w, h);
      var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(ptr, ptr + w * h * 4)), w, h);
      context(c, !alpha).putImageData(pixels, 0, 0);
      return c;
    }
    var opaque = make(opaquePtr, hasAlpha);
    var sheet = {opaque: opaque, keyed: keyedPtr ? make(keyedPtr, true) : opaque,
                 opaqueSolid: !hasAlpha, keyedSolid: !hasAlpha && !keyedPtr};
    sheets.push(sheet);
    toBitmaps(sheet);
    return sheets.length - 1;
  };
  // A canvas drawn from is snapshot at every draw in some engines (a tenth of a millisecond a picture in
  // Chromium's software drawing, ten times an image bitmap's): each sheet is drawn from an image bitmap
  // of itself as soon as the browser has made it, from the canvas until then.
  function toBitmaps(sheet) {
    if (typeof createImageBitmap !== 'function') return;
    var canvases = [sheet.opaque, sheet.keyed];
    Promise.all(canvases.map(function (c) { return createImageBitmap(c); })).then(function (bitmaps) {
      sheet.opaque = bitmaps[0];
      sheet.keyed = canvases[1] === canvases[0] ? bitmaps[0] : bitmaps[1];
    }, function () {});
  }

  // The cell as the brightness makes it: colours multiplied, transparency kept.
  function source(sheet, keyed, sx, sy, sw, sh) {
    var s = sheets[sheet];
    var picture = keyed ? s.keyed : s.opaque;
    if (!tint) return picture;
    if (scratch.width < sw || scratch.height < sh) {
      scratch.width = Math.max(scratch.width, sw);
      scratch.height = Math.max(scratch.height, sh);
      scratchCtx = context(scratch);
    }
    var g = scratchCtx;
    g.globalCompositeOperation = 'copy';
    g.drawImage(picture, sx, sy, sw, sh, 0, 0, sw, sh);
    g.globalCompositeOperation = 'multiply';
    g.fillStyle = tint;
    g.fillRect(0, 0, sw, sh);
    g.globalCompositeOperation = 'destination-in';
    g.drawImage(picture, sx, sy, sw, sh, 0, 0, sw, sh);
    return null;
  }

  web.draw = function (sheet, keyed, sx, sy, sw, sh, dx, dy, dw, dh) {
    var s = sheets[sheet];
    var solid = blendMode === 0 && (keyed ? s.keyedSolid : s.opaqueSolid);
    if (clearPending && !(solid && dx <= 0 && dy <= 0 && dx + dw >= width && dy + dh >= height)) clearNow();
    clearPending = false;
    if (tint && shade && solid) {
      // A solid picture drawn opaque (a fading background): drawn as it is, then darkened in place,
      // the same colours without a pass through the scratch canvas.
      ctx.drawImage(keyed ? s.keyed : s.opaque, sx, sy, sw, sh, dx, dy, dw, dh);
      ctx.fillStyle = shade;
      ctx.fillRect(dx, dy, dw, dh);
      return;
    }
    var picture = source(sheet, keyed, sx, sy, sw, sh);
    if (picture) ctx.drawImage(picture, sx, sy, sw, sh, dx, dy, dw, dh);
    else ctx.drawImage(scratch, 0, 0, sw, sh, dx, dy, dw, dh);
  };

  // Rotated about the pivot (from the drawn rectangle's corner), mirrored within the rectangle.
  web.drawTurned = function (sheet, keyed, sx, sy, sw, sh, x, y, w, h, angle, px, py, mirror) {
    if (clearPending) clearNow();
    var picture = source(sheet, keyed, sx, sy, sw, sh);
    var c = Math.cos(angle), s = Math.sin(angle);
    ctx.setTransform(c, s, -s, c, x + px - (c * px - s * py), y + py - (s * px + c * py));
    if (mirror) ctx.transform(-1, 0, 0, 1, w, 0);
    if (picture) ctx.drawImage(picture, sx, sy, sw, sh, 0, 0, w, h);
    else ctx.drawImage(scratch, 0, 0, sw, sh, 0, 0, w, h);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  };

  web.fill = function (x, y, w, h, rgb) {
    if (clearPending) clearNow();
    ctx.fillStyle = rgbStyle(rgb);
    ctx.fillRect(x, y, w, h);
  };

  // Text pictures, one canvas per slot of the C++ side's cache, reused.
  var textCanvases = [];
  web.textPicture = function (slot, rgbaPtr, w, h) {
    var c = textCanvases[slot];
    if (!c || c.width < w || c.height < h) {
      c = canvasOf(Math.max(w, c ? c.width : 0), Math.max(h, c ? c.height : 0));
      textCanvases[slot] = c;
    }
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgbaPtr, rgbaPtr + w * h * 4)), w, h);
    c.getContext('2d').putImageData(pixels, 0, 0);
  };
  // Glyph edges are always blended (no blend only means full strength, which applyBlend gives).
  web.drawText = function (slot, x, y, w, h) {
    if (clearPending) clearNow();
    ctx.drawImage(textCanvases[slot], 0, 0, w, h, x, y, w, h);
  };

  web.showError = function (caption, text) {
    if (page.error) page.error(caption + ': ' + text);
  };

  // ---- Clock ---------------------------------------------------------------------------------
  // Within an animation frame the clock reads the frame's own time, so frames 16.7 ms apart are
  // always at least 16 ms apart on the millisecond clock.
  var frameTime = -1;
  web.now = function () {
    return frameTime >= 0 ? frameTime : performance.now();
  };
  web.setFrameTime = function (t) {
    frameTime = t;
  };

  // ---- Input ---------------------------------------------------------------------------------
  // The runtime only reports what happened: key events by the ids the C++ side bound to key codes,
  // and the standard pad's buttons and left stick when asked. Which is which bit, the stick's dead
  // zone and directions are the C++ side's (platform/input_map.h), the same as on the desktop.
  var keyIds = {}, keyEvents = [], padWasDown = [];
  // Events the game has not taken yet; a game that stopped asking does not make them pile up.
  var MaxKeyEvents = 256, ReleaseAll = -1;

  web.bindKey = function (code, id, steals) {
    keyIds[code] = {id: id, steals: steals};
  };
  // A key of the game went down or up: from the keyboard, or from any other control that stands in
  // for a key.
  web.keyEvent = function (id, down) {
    if (keyEvents.length < MaxKeyEvents) keyEvents.push(id * 2 + (down ? 1 : 0));
  };
  web.takeKeys = function (events, room) {
    var n = Math.min(room, keyEvents.length);
    for (var i = 0; i < n; ++i) HEAP32[(events >> 2) + i] = keyEvents[i];
    keyEvents.splice(0, n);
    return n;
  };

  // Keys by their code, from the keyboard's events and the page's touch controls alike (they press
  // and release the same codes). Says whether the game uses the key.
  web.rawKey = function (code, down) {
    var key = keyIds[code];
    if (!key) return false;
    web.keyEvent(key.id, down);
    return true;
  };
  function onKey(e) {
    var down = e.type === 'keydown';
    if (down && (e.code === 'F11' || (e.code === 'Enter' && e.altKey))) {
      e.preventDefault();
      if (!e.repeat && page.toggleFullScreen) page.toggleFullScreen();
      return;
    }
    var key = keyIds[e.code];
    if (key) {
      if (key.steals) e.preventDefault();
      if (!(down && e.repeat)) web.rawKey(e.code, down);
    }
    if (down) unlockAudio();
  }
  function releaseKeys() {
    keyEvents = [ReleaseAll];
  }
  // In the background the game stands still, its sound too, as the desktop's window does; and while
  // the page holds it (a question of its own on screen).
  var hidden = false, blurred = false, held = false;
  function onFocus(e) {
    if (e.type === 'blur') releaseKeys();
    if (e.type === 'blur' || e.type === 'focus') blurred = e.type === 'blur';
    else hidden = document.visibilityState === 'hidden';
    web.pause(hidden || blurred || held);
    if (page.paused) page.paused(hidden || blurred);
  }
  // The frame also waits while the file it would open, or the piece of music the game has just asked
  // for, is still on its way (the page fetches them in the background); the page may hold the game
  // before its first frame (a recording to watch waits for a key).
  web.paused = function () {
    return hidden || blurred || held || !!(page.holding && page.holding()) || waitingForMusic();
  };
  web.hold = function (on) {
    held = !!on;
    if (held) releaseKeys();
    web.pause(hidden || blurred || held);
  };
  web.ended = function (status) {
    if (page.ended) page.ended(status);
  };

  // The page's listeners while the game runs: keys, focus and visibility, and a click or a touch that
  // unlocks sound (iOS unlocks it on touchend).
  var listeners = [
    [window, 'keydown', onKey], [window, 'keyup', onKey], [window, 'blur', onFocus], [window, 'focus', onFocus],
    [document, 'visibilitychange', onFocus], [window, 'pointerdown', unlockAudio], [window, 'touchend', unlockAudio],
  ];
  function inputStart() {
    listeners.forEach(function (l) { l[0].addEventListener(l[1], l[2]); });
  }
  function inputEnd() {
    listeners.forEach(function (l) { l[0].removeEventListener(l[1], l[2]); });
  }

  function firstPad() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var i = 0; i < pads.length; ++i) if (pads[i] && pads[i].connected) return pads[i];
    return null;
  }
  // The first pad's buttons (pressed or not, `count` of them in the standard layout's order) and its
  // left stick (two doubles, -1 .. 1); 0 when there is no pad.
  web.readPad = function (pressed, count, axes) {
    var pad = firstPad();
    if (!pad) {
      padWasDown = [];
      return 0;
    }
    for (var i = 0; i < count; ++i) {
      var b = pad.buttons[i];
      var down = !!b && (b.pressed || b.value > 0.5);
      HEAP32[(pressed >> 2) + i] = down ? 1 : 0;
      if (down && !padWasDown[i]) {
        unlockAudio();
        if (page.padUsed) page.padUsed();
      }
      padWasDown[i] = down;
    }
    HEAPF64[axes >> 3] = pad.axes[0] || 0;
    HEAPF64[(axes >> 3) + 1] = pad.axes[1] || 0;
    return 1;
  };

  // ---- Sound ---------------------------------------------------------------------------------
  // Browsers keep sound locked until the first key press or click; effects asked for before it are
  // dropped, not played late (DIFFERENCES.md D16).
  var audio = null, effectsOut = null, musicOut = null, musicMeter = null, unlocked = false, paused = false;
  var sounds = []; // {buffer, gain, voices: [source or null], next}
  var effectsStarted = 0;
  var musics = []; // {name, buffer (decoded, or null), decoding, lastUse, loopStart, loopEnd (seconds)}
  var wantedMusic = -1, wantedLoop = true, musicVoice = null, musicGain = 1;
  var musicInfo = {}; // name -> {rate, ...}, from the page at start
  var musicClock = 0;
  function audioStart() {
    musicInfo = Module['mimiMusic'] || {};
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    // At the music's own rate, its loop points are whole frames of the decoded buffers.
    var rate = 0;
    for (var name in musicInfo) rate = musicInfo[name].rate;
    try {
      audio = rate ? new Context({sampleRate: rate}) : new Context();
    } catch (e) {
      audio = new Context();
    }
    // The phone's silent switch is for ringtones, not for a game the player started.
    if (navigator.audioSession) {
      try {
        navigator.audioSession.type = 'playback';
      } catch (e) {}
    }
    // A call or the app switcher suspends sound behind the page's back: it comes back with the game,
    // at once where the browser allows it, else at the next input.
    audio.onstatechange = function () {
      if (!audio || audio.state === 'running' || audio.state === 'closed' || suspendedByPause) return;
      unlocked = false;
      if (!paused) unlockAudio();
    };
    effectsOut = audio.createGain();
    effectsOut.connect(audio.destination);
    musicOut = audio.createGain();
    musicOut.gain.value = musicGain;
    musicOut.connect(audio.destination);
    // How loud the music comes out, for the page's tests.
    musicMeter = audio.createAnalyser();
    musicMeter.fftSize = 2048;
    musicOut.connect(musicMeter);
  }
  function musicLevel() {
    if (!musicMeter) return 0;
    var samples = new Float32Array(musicMeter.fftSize);
    musicMeter.getFloatTimeDomainData(samples);
    var sum = 0;
    for (var i = 0; i < samples.length; ++i) sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }
  function audioEnd() {
    if (!audio) return;
    stopMusicVoice();
    audio.close();
    audio = null;
  }
  function running() {
    return audio && audio.state === 'running';
  }

  // Browsers keep sound locked until the first key press or click; then the music the game wants
  // now starts.
  // A pad's button does not count as such an input in every browser: until sound runs, every input
  // tries again.
  function unlockAudio() {
    if (!audio || unlocked || paused) return;
    audio.resume().then(function () {
      if (!audio || audio.state !== 'running' || unlocked) return;
      unlocked = true;
      if (!musicVoice) startWantedMusic();
    }, function () {});
  }

  var suspendedByPause = false;
  web.pause = function (pause) {
    paused = pause;
    if (!audio) return;
    // The game may end, and close the context, before either settles.
    if (pause && audio.state === 'running') {
      suspendedByPause = true;
      audio.suspend().catch(function () {});
    } else if (!pause && suspendedByPause) {
      suspendedByPause = false;
      audio.resume().then(function () {
        if (audio && audio.state !== 'running') unlocked = false; // the next input tries again
      }, function () {});
    } else if (!pause && unlocked && audio.state !== 'running') {
      unlocked = false;
      unlockAudio();
    }
  };

  web.addSound = function (planarPtr, channels, frames, rate, buffers) {
    if (!audio) return -1;
    var buffer = audio.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; ++c) {
      var start = (planarPtr >> 2) + c * frames;
      buffer.getChannelData(c).set(HEAPF32.subarray(start, start + frames));
    }
    var gain = audio.createGain();
    gain.connect(effectsOut);
    sounds.push({buffer: buffer, gain: gain, voices: new Array(buffers).fill(null), next: 0});
    return sounds.length - 1;
  };

  web.soundVolume = function (handle, gain) {
    sounds[handle].gain.gain.value = gain;
  };

  // Each play takes the sound's next voice in turn, restarting it if it still sounds.
  web.soundStart = function (handle, loop, fromStart) {
    var sound = sounds[handle];
    var i = sound.next;
    sound.next = (i + 1) % sound.voices.length;
    // Before sound is unlocked, or while paused, a play would only pile up for later.
    if (!running()) return;
    var old = sound.voices[i];
    if (old) {
      if (!fromStart) return;
      old.onended = null;
      old.stop();
    }
    var voice = audio.createBufferSource();
    voice.buffer = sound.buffer;
    voice.loop = !!loop;
    voice.connect(sound.gain);
    voice.onended = function () {
      if (sound.voices[i] === voice) sound.voices[i] = null;
    };
    sound.voices[i] = voice;
    voice.start();
    ++effectsStarted;
  };

  web.soundStop = function (handle) {
    var voices = sounds[handle].voices;
    for (var i = 0; i < voices.length; ++i) {
      if (voices[i]) {
        voices[i].onended = null;
        voices[i].stop();
        voices[i] = null;
      }
    }
  };

  // The page fetches each piece in the background, the title's first. A piece is decoded when the game
  // wants it, or ahead of time while fewer than two are decoded (the title's, then the first game's);
  // a decoded piece takes 30-40 MB, so at most two are kept: the one wanted and the one used last
  // before it. A game that asks for a piece still on its way waits for it, frame held.
  var MaxDecoded = 2;
  web.addMusic = function (name) {
    var music = {name: name, buffer: null, decoding: false, lastUse: 0, loopStart: 0, loopEnd: 0};
    var info = page.music ? page.music(name) : null;
    musics.push(music);
    if (info && audio) {
      music.loopStart = info.loopStart / info.rate;
      music.loopEnd = info.loopEnd / info.rate;
      decodeAhead();
    } else if (audio) {
      console.warn('Music ' + name + ' was not rendered for the page: it stays silent.');
    }
    return musics.length - 1;
  };

  function pieceOf(music) {
    return page.music ? page.music(music.name) : null;
  }
  function waitingForMusic() {
    if (wantedMusic < 0 || !audio) return false;
    var piece = pieceOf(musics[wantedMusic]);
    return !!piece && !piece.bytes;
  }
  web.musicArrived = function (name) {
    musics.forEach(function (m) {
      if (m.name !== name) return;
      var info = pieceOf(m);
      m.loopStart = info.loopStart / info.rate;
      m.loopEnd = info.loopEnd / info.rate;
    });
    if (wantedMusic >= 0 && musics[wantedMusic].name === name) decode(musics[wantedMusic]);
    decodeAhead();
  };

  function decodedCount() {
    return musics.filter(function (m) { return m.buffer || m.decoding; }).length;
  }
  // Makes room for one more by dropping the piece used longest ago (never the one wanted).
  function makeRoom() {
    while (decodedCount() >= MaxDecoded) {
      var oldest = null;
      musics.forEach(function (m, i) {
        if (m.buffer && i !== wantedMusic && (!oldest || m.lastUse < oldest.lastUse)) oldest = m;
      });
      if (!oldest) return false;
      oldest.buffer = null;
    }
    return true;
  }
  function decode(music) {
    var piece = pieceOf(music);
    if (!audio || music.buffer || music.decoding || !piece || !piece.bytes || !makeRoom()) return;
    music.decoding = true;
    // decodeAudioData takes the bytes away: it gets a copy, the page keeps them for a later decode.
    audio.decodeAudioData(piece.bytes.slice(0)).then(function (buffer) {
      music.decoding = false;
      if (!audio) return;
      music.buffer = buffer;
      if (musics[wantedMusic] === music && !musicVoice) startWantedMusic();
      decodeAhead();
    }, function (e) {
      music.decoding = false;
      console.warn('Music ' + music.name + ' cannot be decoded: ' + e);
      // Another encoding, fetched anew; its pieces are decoded as they come.
      if (page.musicUndecodable) page.musicUndecodable(music.name, piece.url);
    });
  }
  // Decodes the next piece in the page's order while there is room and nothing else is decoding.
  function decodeAhead() {
    if (!audio || musics.some(function (m) { return m.decoding; }) || decodedCount() >= MaxDecoded) return;
    var wanted = wantedMusic >= 0 ? musics[wantedMusic] : null;
    if (wanted && !wanted.buffer) {
      decode(wanted);
      return;
    }
    for (var i = 0; i < musics.length; ++i) {
      var piece = pieceOf(musics[i]);
      if (!musics[i].buffer && piece && piece.bytes) {
        decode(musics[i]);
        return;
      }
    }
  }

  function stopMusicVoice() {
    if (musicVoice) {
      musicVoice.stop();
      musicVoice.disconnect();
    }
    musicVoice = null;
  }
  function startWantedMusic() {
    stopMusicVoice();
    if (wantedMusic < 0) return;
    var music = musics[wantedMusic];
    music.lastUse = ++musicClock;
    if (!music.buffer) {
      decode(music); // starts when decoded
      return;
    }
    if (!running()) return; // starts when sound is unlocked
    var voice = audio.createBufferSource();
    voice.buffer = music.buffer;
    if (wantedLoop) {
      voice.loop = true;
      voice.loopStart = music.loopStart;
      voice.loopEnd = music.loopEnd;
    }
    voice.connect(musicOut);
    voice.start();
    musicVoice = voice;
  }

  web.musicStart = function (handle, loop) {
    wantedMusic = handle;
    wantedLoop = !!loop;
    startWantedMusic();
  };
  web.musicHalt = function (handle) {
    if (wantedMusic !== handle) return;
    wantedMusic = -1;
    stopMusicVoice();
  };
  web.musicVolume = function (gain) {
    musicGain = gain;
    if (musicOut) musicOut.gain.value = gain;
  };

  // What the page and its tests may ask: frames shown (and when the first was), effects started, the
  // sound's state, the piece playing and its level (RMS) just now.
  web.stats = function () {
    return {
      frames: framesShown,
      firstFrameMs: firstFrameMs,
      effects: effectsStarted,
      context: audio ? audio.state : 'none',
      music: musicVoice && wantedMusic >= 0 ? musics[wantedMusic].name : null,
      musicLevel: musicLevel(),
      decoded: musics.filter(function (m) { return m.buffer; }).map(function (m) { return m.name; }),
    };
  };

  // For the benchmark: the canvas calls made while `run` runs, as a function of plain JavaScript that
  // makes the same calls on the same canvases (its argument is the list of objects they use).
  web.recordCalls = function (run) {
    var objects = [], lines = [];
    function ref(o) {
      var i = objects.indexOf(o);
      if (i < 0) i = objects.push(o) - 1;
      return 'o[' + i + ']';
    }
    function value(v) {
      return typeof v === 'object' && v !== null ? ref(v) : JSON.stringify(v);
    }
    function recorder(target) {
      return new Proxy(target, {
        get: function (t, name) {
          var v = t[name];
          if (typeof v !== 'function') return v;
          return function () {
            lines.push(ref(t) + '.' + name + '(' + Array.prototype.map.call(arguments, value).join(', ') + ');');
            return v.apply(t, arguments);
          };
        },
        set: function (t, name, v) {
          lines.push(ref(t) + '.' + name + ' = ' + value(v) + ';');
          t[name] = v;
          return true;
        },
      });
    }
    var saved = [ctx, screenCtx, scratchCtx];
    ctx = recorder(ctx);
    screenCtx = recorder(screenCtx);
    scratchCtx = recorder(scratchCtx);
    try {
      run();
    } finally {
      ctx = saved[0];
      screenCtx = saved[1];
      scratchCtx = saved[2];
    }
    return {replay: new Function('o', lines.join('\n')), objects: objects, calls: lines.length};
  };

  return web;
})();
Module['mimiWeb'] = MimiWeb;
