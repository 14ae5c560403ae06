// The browser's half of web_music.cpp, as an emscripten JS library: the pieces rendered at build time,
// fetched by the page, decoded when wanted and looped between their loop points.
//
// The page fetches each piece in the background, the title's first. A piece is decoded when the game
// wants it, or ahead of time while fewer than two are decoded (the title's, then the first game's); a
// decoded piece takes 30-40 MB, so at most two are kept: the one wanted and the one used last before
// it. A game that asks for a piece still on its way waits for it, frame held (web_page.js). Pieces are
// decoded on a context that never plays, at the rate of the one that will: that one is only made at the
// first input (web_sound.js), and the music wanted then starts at once.
mergeInto(LibraryManager.library, {
  $MimiMusic__deps: ['$MimiAudio', '$MimiPageHooks', '$MimiOpus'],
  $MimiMusic: {
    MaxDecoded: 2,
    output: null, // the gain every piece plays through, made with the context
    decoder: null,
    gain: 1,
    musics: [], // {name, buffer (decoded, or null), decoding, lastUse, loopStart, loopEnd (seconds)}
    wanted: -1,
    wantedLoop: true,
    voice: null,
    clock: 0,

    // The page's piece of that music: {url, bytes (once fetched), rate, loopStart, loopEnd}.
    pieceOf: function (music) {
      return MimiPageHooks.music ? MimiPageHooks.music(music.name) : null;
    },
    waiting: function () {
      var m = MimiMusic;
      if (m.wanted < 0 || !MimiAudio.Context) return false;
      var piece = m.pieceOf(m.musics[m.wanted]);
      return !!piece && !piece.bytes;
    },
    // A piece has come: its loop points, and it is decoded if wanted or if there is room.
    arrived: function (name) {
      var m = MimiMusic;
      m.musics.forEach(function (music) {
        if (music.name !== name) return;
        var info = m.pieceOf(music);
        music.loopStart = info.loopStart / info.rate;
        music.loopEnd = info.loopEnd / info.rate;
      });
      if (m.wanted >= 0 && m.musics[m.wanted].name === name) m.decode(m.musics[m.wanted]);
      m.decodeAhead();
    },
    decodedCount: function () {
      return MimiMusic.musics.filter(function (music) { return music.buffer || music.decoding; }).length;
    },
    // Makes room for one more by dropping the piece used longest ago (never the one wanted).
    makeRoom: function () {
      var m = MimiMusic;
      while (m.decodedCount() >= m.MaxDecoded) {
        var oldest = null;
        m.musics.forEach(function (music, i) {
          if (music.buffer && i !== m.wanted && (!oldest || music.lastUse < oldest.lastUse)) oldest = music;
        });
        if (!oldest) return false;
        oldest.buffer = null;
      }
      return true;
    },
    // Making it costs nothing, unlike the context that plays; without one, that context decodes.
    decodingContext: function () {
      var m = MimiMusic;
      if (!m.decoder && window.OfflineAudioContext) {
        try {
          m.decoder = new OfflineAudioContext(2, 1, MimiAudio.rate || 48000);
        } catch (e) {}
      }
      return m.decoder || MimiAudio.context;
    },
    decode: function (music) {
      var m = MimiMusic, audio = m.decodingContext();
      var piece = m.pieceOf(music);
      if (!MimiAudio.Context || !audio || music.buffer || music.decoding || !piece || !piece.bytes || !m.makeRoom()) return;
      music.decoding = true;
      m.decodePiece(audio, piece.bytes).then(function (buffer) {
        music.decoding = false;
        if (!MimiAudio.Context) return;
        music.buffer = buffer;
        if (m.musics[m.wanted] === music && !m.voice) m.startWanted();
        m.decodeAhead();
      }, function (e) {
        music.decoding = false;
        console.warn('Music ' + music.name + ' cannot be decoded: ' + e);
        // Another encoding, fetched anew; its pieces are decoded as they come.
        if (MimiPageHooks.musicUndecodable) MimiPageHooks.musicUndecodable(music.name, piece.url);
      });
    },
    // Ogg Opus a little at a time where the browser can (web_opus.js), else the whole piece at once;
    // decodeAudioData takes the bytes away: it gets a copy, the page keeps them for a later decode.
    decodePiece: function (audio, bytes) {
      function whole() {
        return audio.decodeAudioData(bytes.slice(0));
      }
      return MimiOpus.decode(audio, new Uint8Array(bytes)).then(function (buffer) {
        return buffer || whole();
      }, function (e) {
        console.warn('Music decoded as a whole, after: ' + e);
        return whole();
      });
    },
    // Decodes the next piece in the page's order while there is room and nothing else is decoding.
    decodeAhead: function () {
      var m = MimiMusic;
      if (!MimiAudio.Context || m.musics.some(function (music) { return music.decoding; }) ||
          m.decodedCount() >= m.MaxDecoded)
        return;
      var wanted = m.wanted >= 0 ? m.musics[m.wanted] : null;
      if (wanted && !wanted.buffer) {
        m.decode(wanted);
        return;
      }
      for (var i = 0; i < m.musics.length; ++i) {
        var piece = m.pieceOf(m.musics[i]);
        if (!m.musics[i].buffer && piece && piece.bytes) {
          m.decode(m.musics[i]);
          return;
        }
      }
    },
    stopVoice: function () {
      if (MimiMusic.voice) {
        MimiMusic.voice.stop();
        MimiMusic.voice.disconnect();
      }
      MimiMusic.voice = null;
    },
    startWanted: function () {
      var m = MimiMusic;
      m.stopVoice();
      if (m.wanted < 0) return;
      var music = m.musics[m.wanted];
      music.lastUse = ++m.clock;
      if (!music.buffer) {
        m.decode(music); // starts when decoded
        return;
      }
      if (!MimiAudio.running()) return; // starts when sound is unlocked
      var voice = MimiAudio.context.createBufferSource();
      voice.buffer = music.buffer;
      if (m.wantedLoop) {
        voice.loop = true;
        voice.loopStart = music.loopStart;
        voice.loopEnd = music.loopEnd;
      }
      voice.connect(m.output);
      voice.start();
      m.voice = voice;
    },
    // The context is made: the music's output on it, and what could not be decoded without it.
    contextMade: function () {
      var m = MimiMusic, audio = MimiAudio.context;
      m.output = audio.createGain();
      m.output.gain.value = m.gain;
      m.output.connect(audio.destination);
      m.decodeAhead();
    },
    // Sound is unlocked: the music wanted starts if it is not playing yet.
    unlocked: function () {
      if (!MimiMusic.voice) MimiMusic.startWanted();
    },
  },

  mimi_music_close__deps: ['$MimiMusic'],
  mimi_music_close: function () {
    if (MimiAudio.context) MimiMusic.stopVoice();
  },

  mimi_add_music__deps: ['$MimiMusic'],
  mimi_add_music: function (namePtr) {
    var m = MimiMusic, name = UTF8ToString(namePtr);
    var music = {name: name, buffer: null, decoding: false, lastUse: 0, loopStart: 0, loopEnd: 0};
    var info = MimiPageHooks.music ? MimiPageHooks.music(name) : null;
    m.musics.push(music);
    if (info && MimiAudio.Context) {
      music.loopStart = info.loopStart / info.rate;
      music.loopEnd = info.loopEnd / info.rate;
      m.decodeAhead();
    } else if (MimiAudio.Context) {
      console.warn('Music ' + name + ' was not rendered for the page: it stays silent.');
    }
    return m.musics.length - 1;
  },

  mimi_music_start__deps: ['$MimiMusic'],
  mimi_music_start: function (handle, loop) {
    MimiMusic.wanted = handle;
    MimiMusic.wantedLoop = !!loop;
    MimiMusic.startWanted();
  },

  mimi_music_halt__deps: ['$MimiMusic'],
  mimi_music_halt: function (handle) {
    if (MimiMusic.wanted !== handle) return;
    MimiMusic.wanted = -1;
    MimiMusic.stopVoice();
  },

  mimi_music_volume__deps: ['$MimiMusic'],
  mimi_music_volume: function (gain) {
    MimiMusic.gain = gain;
    if (MimiMusic.output) MimiMusic.output.gain.value = gain;
  },
});
