// The music's Ogg Opus pieces decoded a little at a time, as an emscripten JS library.
//
// decodeAudioData hands back a whole piece at once: 80-110 s of stereo at 48 kHz, 30-40 MB of samples
// that the page's thread takes in one go (one or two tasks of 70-160 ms, a stall the player sees).
// Where the browser has WebCodecs, the page reads the Ogg pages itself and gives the decoder a few
// packets at a time; each decoded frame (20 ms) is copied into the piece's buffer as it comes, so no
// task is long. The samples are the same as decodeAudioData's: the page drops the pre-skip the stream's
// header names, and the last page's granule position says where the piece ends.
mergeInto(LibraryManager.library, {
  $MimiOpus: {
    Rate: 48000, // an Opus stream always decodes at 48 kHz
    QueuedPackets: 32, // the decoder's queue is kept this short (0.64 s of music)

    // The packets of an Ogg stream, its header packet first; null for anything that is not one.
    oggPackets: function (bytes) {
      var packets = [], parts = [], pos = 0, lastGranule = -1;
      while (pos + 27 <= bytes.length) {
        if (bytes[pos] !== 0x4f || bytes[pos + 1] !== 0x67 || bytes[pos + 2] !== 0x67 || bytes[pos + 3] !== 0x53)
          return null;
        var view = new DataView(bytes.buffer, bytes.byteOffset + pos, 27);
        var low = view.getUint32(6, true), high = view.getUint32(10, true);
        var segments = bytes[pos + 26], at = pos + 27 + segments;
        if (at > bytes.length) return null;
        for (var i = 0; i < segments; ++i) {
          var lace = bytes[pos + 27 + i];
          if (at + lace > bytes.length) return null;
          parts.push(bytes.subarray(at, at + lace));
          at += lace;
          if (lace < 255) {
            packets.push(MimiOpus.joined(parts));
            parts = [];
          }
        }
        // A page where no packet ends says -1 (all bits set).
        if (!(low === 0xffffffff && high === 0xffffffff)) lastGranule = high * 4294967296 + low;
        pos = at;
      }
      return pos === bytes.length && packets.length > 2 ? {packets: packets, lastGranule: lastGranule} : null;
    },
    joined: function (parts) {
      if (parts.length === 1) return parts[0];
      var size = 0, at = 0;
      parts.forEach(function (p) { size += p.length; });
      var packet = new Uint8Array(size);
      parts.forEach(function (p) { packet.set(p, at); at += p.length; });
      return packet;
    },
    // The stream's header: {channels, preSkip}, or null when it is no Opus stream.
    header: function (packet) {
      var magic = 'OpusHead';
      if (packet.length < 19) return null;
      for (var i = 0; i < magic.length; ++i) if (packet[i] !== magic.charCodeAt(i)) return null;
      // Only the plain mono and stereo layout (mapping family 0) needs no channel table.
      if (packet[18] !== 0 || packet[9] < 1 || packet[9] > 2) return null;
      return {channels: packet[9], preSkip: packet[10] | packet[11] << 8};
    },

    // Whether this browser decodes Opus through WebCodecs (asked once).
    supported: null,
    ask: function () {
      if (MimiOpus.supported) return MimiOpus.supported;
      if (typeof AudioDecoder !== 'function' || typeof EncodedAudioChunk !== 'function') {
        MimiOpus.supported = Promise.resolve(false);
      } else {
        MimiOpus.supported = AudioDecoder.isConfigSupported({codec: 'opus', sampleRate: MimiOpus.Rate, numberOfChannels: 2})
          .then(function (answer) { return !!answer.supported; }, function () { return false; });
      }
      return MimiOpus.supported;
    },

    // The piece as an AudioBuffer of `context`; null (not a rejection) when it is no Ogg Opus stream or
    // the browser cannot decode it this way, so the caller decodes it the whole-piece way.
    decode: function (context, bytes) {
      return MimiOpus.ask().then(function (supported) {
        var ogg = supported && context.sampleRate === MimiOpus.Rate ? MimiOpus.oggPackets(bytes) : null;
        var head = ogg && MimiOpus.header(ogg.packets[0]);
        if (!head || ogg.lastGranule <= head.preSkip) return null;
        return MimiOpus.run(context, ogg, head);
      });
    },
    run: function (context, ogg, head) {
      var frames = ogg.lastGranule - head.preSkip;
      var buffer = context.createBuffer(head.channels, frames, MimiOpus.Rate);
      // `at` counts the decoder's frames from the stream's start, the pre-skip included: the decoder
      // is given no header, so it drops nothing itself (browsers differ on what they drop when given
      // one).
      var at = -head.preSkip, written = 0, scratch = null, failed = null;
      return new Promise(function (resolve, reject) {
        var decoder = new AudioDecoder({
          output: function (data) {
            var n = data.numberOfFrames, skip = Math.max(0, -at);
            var count = Math.min(n - skip, frames - written);
            if (!scratch || scratch.length < n) scratch = new Float32Array(n);
            for (var c = 0; c < head.channels && count > 0; ++c) {
              data.copyTo(scratch, {planeIndex: c, format: 'f32-planar'});
              buffer.copyToChannel(scratch.subarray(skip, skip + count), c, written);
            }
            written += Math.max(count, 0);
            at += n;
            data.close();
          },
          error: function (e) {
            failed = e;
            reject(e);
          },
        });
        // The packets after the two headers, a few at a time, more as the decoder takes them (or, where
        // it does not say so, at the next turn); the clock only orders them.
        var next = 2, time = 0, told = 'ondequeue' in decoder;
        function feed() {
          if (failed || next > ogg.packets.length) return;
          try {
            while (next < ogg.packets.length && decoder.decodeQueueSize < MimiOpus.QueuedPackets) {
              decoder.decode(new EncodedAudioChunk({type: 'key', timestamp: time, data: ogg.packets[next++]}));
              time += 20000;
            }
          } catch (e) {
            failed = e;
            return reject(e);
          }
          if (next < ogg.packets.length) {
            if (!told) setTimeout(feed, 0);
            return;
          }
          ++next; // all given: the rest comes with the flush
          decoder.flush().then(function () {
            decoder.close();
            if (written !== frames) throw new Error('the stream gave ' + written + ' of its ' + frames + ' frames');
            resolve(buffer);
          }).catch(function (e) {
            reject(failed || e);
          });
        }
        if (told) decoder.ondequeue = feed;
        decoder.configure({codec: 'opus', sampleRate: MimiOpus.Rate, numberOfChannels: head.channels});
        feed();
      });
    },
  },
});
