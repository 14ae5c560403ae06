// The browser's half of web_sound.cpp, as an emscripten JS library: the Web Audio context the effects
// and the music share, and the effects, each a buffer played by a few voices in turn.
mergeInto(LibraryManager.library, {
  // Browsers keep sound locked until the first key press or click; effects asked for before it are
  // dropped, not played late (DIFFERENCES.md D16). The context itself is made at that first input: a
  // page's first one holds the main thread 100-500 ms, and it could not play before anyway.
  $MimiAudio__deps: ['$MimiMusic'],
  $MimiAudio: {
    Context: null, // the browser's AudioContext while sound is open
    rate: 0, // the context's rate: the music's own, so its loop points are whole frames
    context: null, // made at the first input
    effectsOut: null,
    unlocked: false,
    paused: false,
    suspendedByPause: false,
    // {samples (one array per channel, until the context exists), rate, volume, buffer, gain,
    //  voices: [source or null], next}
    sounds: [],
    effectsStarted: 0,

    running: function () {
      return MimiAudio.context && MimiAudio.context.state === 'running';
    },
    // The context, its outputs and the effects' buffers, at the first input.
    create: function () {
      var a = MimiAudio;
      if (a.context || !a.Context) return;
      try {
        a.context = a.rate ? new a.Context({sampleRate: a.rate}) : new a.Context();
      } catch (e) {
        a.context = new a.Context();
      }
      var audio = a.context;
      // A call or the app switcher suspends sound behind the page's back: it comes back with the game,
      // at once where the browser allows it, else at the next input.
      audio.onstatechange = function () {
        if (!a.context || audio.state === 'running' || audio.state === 'closed' || a.suspendedByPause) return;
        a.unlocked = false;
        if (!a.paused) a.unlock();
      };
      a.effectsOut = audio.createGain();
      a.effectsOut.connect(audio.destination);
      a.sounds.forEach(a.prepare);
      MimiMusic.contextMade();
    },
    // An effect's buffer and gain on the context; its samples are no longer needed. A rate the browser
    // refuses leaves that effect silent.
    prepare: function (sound) {
      var audio = MimiAudio.context;
      try {
        sound.buffer = audio.createBuffer(sound.samples.length, sound.samples[0].length, sound.rate);
        sound.samples.forEach(function (samples, c) { sound.buffer.getChannelData(c).set(samples); });
      } catch (e) {
        console.warn('A sound at ' + sound.rate + ' Hz cannot be played here: ' + e);
      }
      sound.samples = null;
      sound.gain = audio.createGain();
      sound.gain.gain.value = sound.volume;
      sound.gain.connect(MimiAudio.effectsOut);
    },
    // Browsers keep sound locked until the first key press or click; then the music the game wants
    // now starts. A pad's button does not count as such an input in every browser: until sound runs,
    // every input tries again.
    unlock: function () {
      var a = MimiAudio;
      if (!a.Context || a.unlocked || a.paused) return;
      a.create();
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
    a.Context = window.AudioContext || window.webkitAudioContext || null;
    if (!a.Context) return;
    for (var name in musicInfo) a.rate = musicInfo[name].rate;
    // Asking for the outputs starts the browser's audio service in the background: the context made at
    // the first input then takes a few milliseconds, not the 150-300 ms it holds the page's thread
    // for when it is the first to need that service.
    if (navigator.mediaDevices && navigator.mediaDevices.enumerateDevices)
      navigator.mediaDevices.enumerateDevices().catch(function () {});
    // The phone's silent switch is for ringtones, not for a game the player started.
    if (navigator.audioSession) {
      try {
        navigator.audioSession.type = 'playback';
      } catch (e) {}
    }
  },

  mimi_audio_close__deps: ['$MimiAudio'],
  mimi_audio_close: function () {
    MimiAudio.Context = null;
    if (!MimiAudio.context) return;
    MimiAudio.context.close();
    MimiAudio.context = null;
  },

  // One array of samples per channel; the sound's handle, or -1 without sound. Its buffer is made on
  // the context, at once if it exists, else with the context.
  mimi_add_sound__deps: ['$MimiAudio'],
  mimi_add_sound: function (planarPtr, channels, frames, rate, buffers) {
    var a = MimiAudio;
    if (!a.Context) return -1;
    var samples = [];
    for (var c = 0; c < channels; ++c) {
      var start = (planarPtr >> 2) + c * frames;
      samples.push(HEAPF32.slice(start, start + frames));
    }
    var sound = {samples: samples, rate: rate, volume: 1, buffer: null, gain: null,
                 voices: new Array(buffers).fill(null), next: 0};
    if (a.context) a.prepare(sound);
    a.sounds.push(sound);
    return a.sounds.length - 1;
  },

  mimi_sound_volume__deps: ['$MimiAudio'],
  mimi_sound_volume: function (handle, gain) {
    var sound = MimiAudio.sounds[handle];
    sound.volume = gain;
    if (sound.gain) sound.gain.gain.value = gain;
  },

  mimi_sound_start__deps: ['$MimiAudio'],
  mimi_sound_start: function (handle, loop, fromStart) {
    var sound = MimiAudio.sounds[handle];
    var i = sound.next;
    sound.next = (i + 1) % sound.voices.length;
    // Before sound is unlocked, or while paused, a play would only pile up for later.
    if (!MimiAudio.running() || !sound.buffer) return;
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
