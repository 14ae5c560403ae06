// The browser's half of web_sound.cpp, as an emscripten JS library: the Web Audio context the effects
// and the music share, and the effects, each a buffer played by a few voices in turn.
mergeInto(LibraryManager.library, {
  // Browsers keep sound locked until the first key press or click; effects asked for before it are
  // dropped, not played late (DIFFERENCES.md D16).
  $MimiAudio__deps: ['$MimiMusic'],
  $MimiAudio: {
    context: null,
    effectsOut: null,
    unlocked: false,
    paused: false,
    suspendedByPause: false,
    sounds: [], // {buffer, gain, voices: [source or null], next}
    effectsStarted: 0,

    running: function () {
      return MimiAudio.context && MimiAudio.context.state === 'running';
    },
    // Browsers keep sound locked until the first key press or click; then the music the game wants
    // now starts. A pad's button does not count as such an input in every browser: until sound runs,
    // every input tries again.
    unlock: function () {
      var a = MimiAudio;
      if (!a.context || a.unlocked || a.paused) return;
      a.context.resume().then(function () {
        if (!a.context || a.context.state !== 'running' || a.unlocked) return;
        a.unlocked = true;
        MimiMusic.unlocked();
      }, function () {});
    },
    // In the background, or while the page holds the game, sound stands still.
    pause: function (pause) {
      var a = MimiAudio, audio = a.context;
      a.paused = pause;
      if (!audio) return;
      // The game may end, and close the context, before either settles.
      if (pause && audio.state === 'running') {
        a.suspendedByPause = true;
        audio.suspend().catch(function () {});
      } else if (!pause && a.suspendedByPause) {
        a.suspendedByPause = false;
        audio.resume().then(function () {
          if (a.context && a.context.state !== 'running') a.unlocked = false; // the next input tries again
        }, function () {});
      } else if (!pause && a.unlocked && audio.state !== 'running') {
        a.unlocked = false;
        a.unlock();
      }
    },
  },

  mimi_audio_open__deps: ['$MimiAudio'],
  mimi_audio_open: function () {
    var a = MimiAudio;
    var musicInfo = Module['mimiMusic'] || {};
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    // At the music's own rate, its loop points are whole frames of the decoded buffers.
    var rate = 0;
    for (var name in musicInfo) rate = musicInfo[name].rate;
    try {
      a.context = rate ? new Context({sampleRate: rate}) : new Context();
    } catch (e) {
      a.context = new Context();
    }
    var audio = a.context;
    // The phone's silent switch is for ringtones, not for a game the player started.
    if (navigator.audioSession) {
      try {
        navigator.audioSession.type = 'playback';
      } catch (e) {}
    }
    // A call or the app switcher suspends sound behind the page's back: it comes back with the game,
    // at once where the browser allows it, else at the next input.
    audio.onstatechange = function () {
      if (!a.context || audio.state === 'running' || audio.state === 'closed' || a.suspendedByPause) return;
      a.unlocked = false;
      if (!a.paused) a.unlock();
    };
    a.effectsOut = audio.createGain();
    a.effectsOut.connect(audio.destination);
  },

  mimi_audio_close__deps: ['$MimiAudio'],
  mimi_audio_close: function () {
    if (!MimiAudio.context) return;
    MimiAudio.context.close();
    MimiAudio.context = null;
  },

  // One array of samples per channel; the sound's handle, or -1 without sound.
  mimi_add_sound__deps: ['$MimiAudio'],
  mimi_add_sound: function (planarPtr, channels, frames, rate, buffers) {
    var audio = MimiAudio.context;
    if (!audio) return -1;
    var buffer = audio.createBuffer(channels, frames, rate);
    for (var c = 0; c < channels; ++c) {
      var start = (planarPtr >> 2) + c * frames;
      buffer.getChannelData(c).set(HEAPF32.subarray(start, start + frames));
    }
    var gain = audio.createGain();
    gain.connect(MimiAudio.effectsOut);
    MimiAudio.sounds.push({buffer: buffer, gain: gain, voices: new Array(buffers).fill(null), next: 0});
    return MimiAudio.sounds.length - 1;
  },

  mimi_sound_volume__deps: ['$MimiAudio'],
  mimi_sound_volume: function (handle, gain) {
    MimiAudio.sounds[handle].gain.gain.value = gain;
  },

  // Each play takes the sound's next voice in turn, restarting it if it still sounds.
  mimi_sound_start__deps: ['$MimiAudio'],
  mimi_sound_start: function (handle, loop, fromStart) {
    var sound = MimiAudio.sounds[handle];
    var i = sound.next;
    sound.next = (i + 1) % sound.voices.length;
    // Before sound is unlocked, or while paused, a play would only pile up for later.
    if (!MimiAudio.running()) return;
    var old = sound.voices[i];
    if (old) {
      if (!fromStart) return;
      old.onended = null;
      old.stop();
    }
    var voice = MimiAudio.context.createBufferSource();
    voice.buffer = sound.buffer;
    voice.loop = !!loop;
    voice.connect(sound.gain);
    voice.onended = function () {
      if (sound.voices[i] === voice) sound.voices[i] = null;
    };
    sound.voices[i] = voice;
    voice.start();
    ++MimiAudio.effectsStarted;
  },

  mimi_sound_stop__deps: ['$MimiAudio'],
  mimi_sound_stop: function (handle) {
    var voices = MimiAudio.sounds[handle].voices;
    for (var i = 0; i < voices.length; ++i) {
      if (voices[i]) {
        voices[i].onended = null;
        voices[i].stop();
        voices[i] = null;
      }
    }
  },
});
