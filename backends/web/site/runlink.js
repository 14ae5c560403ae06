// The bytes a run's link holds (before deflate and base64url): a recording written by the game, put
// in numbers (the version, seed and settings, then for each line the frames since the line before and
// the buttons as a bit field), which deflate packs far tighter than the text, where every line names
// an ever-growing frame number. Decoding writes the very text back; a recording the numbers could not
// give back byte for byte (another writer's comments, names, order or line ends) goes as its text.
//   byte 0: 0 = the text follows as UTF-8; 1 = the numbers follow
// In the browser this is window.MimiRunLink; under Node, module.exports (bench/web/link_size.js).
(function (root) {
  'use strict';
  var Text = 0, Numbers = 1;
  // The game's settings in the order the game writes them (IniValues::Keys).
  var Settings = [
    ['Window', 'FullScreen'], ['Window', 'SmallWindow'], ['Window', 'GraphicDevice'], ['Window', 'DefaultPosition'],
    ['Window', 'PositionX'], ['Window', 'PositionY'], ['Draw', 'Hardware'], ['Draw', 'FpsControl'],
    ['Draw', 'HalfDraw'], ['Sound', 'Bgm'], ['Sound', 'Se'], ['Sound', 'SeVolume'], ['Sound', 'BgmVolume'],
    ['Debug', 'Log'], ['Debug', 'Invincibility'],
  ];
  // Button names as the game writes them, in its order, with their pad bits.
  var Buttons = [['Up', 8], ['Down', 1], ['Left', 2], ['Right', 4], ['Button1', 16], ['Button2', 32], ['Button3', 64],
    ['Button4', 128], ['Button5', 256], ['Button6', 512], ['Button7', 1024], ['Button8', 2048]];
  var Head = 'mimi-recording 1\n' +
    '# A game of mimi, button by button: "mimi --replay FILE" plays it again in the window,\n' +
    '# "mimi-trace --input FILE" traces it.\n';
  var LineButtons = 0, LineReached = 1, LineEnd = 2, LineStop = 3;

  function buttonsText(bits) {
    var names = '';
    for (var i = 0; i < Buttons.length; ++i) if (bits & Buttons[i][1]) names += ' ' + Buttons[i][0];
    return names;
  }

  // ---- Numbers out --------------------------------------------------------------------------------
  function Writer() {
    this.bytes = [];
  }
  Writer.prototype.number = function (n) { // 0 .. 2^53, seven bits a byte
    do {
      var low = n % 128;
      n = Math.floor(n / 128);
      this.bytes.push(low | (n > 0 ? 128 : 0));
    } while (n > 0);
  };
  Writer.prototype.signed = function (n) {
    this.number(n < 0 ? -2 * n - 1 : 2 * n);
  };

  // The numbers of a recording the game wrote, or null when they would not give its text back.
  function toNumbers(text) {
    var m = /^game (\S+)\nseed (\d+)\n/.exec(text.slice(Head.length));
    if (!text.startsWith(Head) || !m || m[1].length > 200) return null;
    var out = new Writer();
    out.bytes.push(Numbers);
    var version = new TextEncoder().encode(m[1]);
    out.number(version.length);
    for (var i = 0; i < version.length; ++i) out.bytes.push(version[i]);
    out.number(+m[2]);
    var lines = text.slice(Head.length + m[0].length).split('\n');
    var at = 0;
    for (var s = 0; s < Settings.length; ++s, ++at) {
      var sm = /^setting (\S+) (\S+) (-?\d+)$/.exec(lines[at] || '');
      if (!sm || sm[1] !== Settings[s][0] || sm[2] !== Settings[s][1]) return null;
      out.signed(+sm[3]);
    }
    var last = -1;
    for (; at < lines.length; ++at) {
      var line = lines[at], lm;
      if ((lm = /^(\d+)((?: \w+)*)$/.exec(line))) {
        var bits = 0;
        var names = lm[2].split(' ').slice(1);
        for (var n = 0; n < names.length; ++n) {
          var b = Buttons.find(function (e) {
            return e[0] === names[n];
          });
          if (!b) return null;
          bits |= b[1];
        }
        if (+lm[1] <= last) return null;
        out.number((+lm[1] - last - 1) * 4 + LineButtons);
        out.number(bits);
        last = +lm[1];
      } else if ((lm = /^(reached|end) (\d+)$/.exec(line))) {
        if (+lm[2] <= last) return null;
        out.number((+lm[2] - last - 1) * 4 + (lm[1] === 'end' ? LineEnd : LineReached));
        last = +lm[2];
      } else break;
    }
    out.number(LineStop);
    // The label a kept run carries, and nothing else after it.
    var rest = lines.slice(at).join('\n');
    var label = /^# run: character (\d+) score (\d+) hits (\d+) time (\d+)\n$/.exec(rest);
    if (label) {
      out.number(1);
      for (var k = 1; k <= 4; ++k) out.number(+label[k]);
    } else if (rest === '') out.number(0);
    else return null;
    var bytes = Uint8Array.from(out.bytes);
    return fromNumbers(bytes, Infinity) === text ? bytes : null;
  }

  // ---- Numbers in ---------------------------------------------------------------------------------
  function damaged() {
    return new Error('damaged');
  }
  // The text the numbers give; throws on numbers that end early or go wrong, and past `limit` characters.
  function fromNumbers(bytes, limit) {
    var at = 1;
    function number() {
      var n = 0, scale = 1;
      for (;;) {
        if (at >= bytes.length || scale > Math.pow(2, 49)) throw damaged();
        var b = bytes[at++];
        n += (b & 127) * scale;
        scale *= 128;
        if (!(b & 128)) return n;
      }
    }
    var parts = [Head], size = Head.length;
    function put(s) {
      size += s.length;
      if (size > limit) throw new RangeError('too large');
      parts.push(s);
    }
    var length = number();
    if (at + length > bytes.length) throw damaged();
    put('game ' + new TextDecoder('utf-8', {fatal: true}).decode(bytes.subarray(at, at + length)) + '\n');
    at += length;
    put('seed ' + number() + '\n');
    for (var s = 0; s < Settings.length; ++s) {
      var z = number();
      put('setting ' + Settings[s][0] + ' ' + Settings[s][1] + ' ' + (z % 2 ? -(z + 1) / 2 : z / 2) + '\n');
    }
    var last = -1;
    for (;;) {
      var code = number(), kind = code % 4;
      if (kind === LineStop) break;
      var frame = last + 1 + (code - kind) / 4;
      if (kind === LineButtons) put(frame + buttonsText(number()) + '\n');
      else put((kind === LineEnd ? 'end ' : 'reached ') + frame + '\n');
      last = frame;
    }
    if (number() === 1)
      put('# run: character ' + number() + ' score ' + number() + ' hits ' + number() + ' time ' + number() + '\n');
    if (at !== bytes.length) throw damaged();
    return parts.join('');
  }

  // ---- Either way ---------------------------------------------------------------------------------
  var link = {
    // The bytes for a recording's text.
    encode: function (text) {
      var numbers = toNumbers(text);
      if (numbers) return numbers;
      var utf8 = new TextEncoder().encode(text);
      var bytes = new Uint8Array(utf8.length + 1);
      bytes[0] = Text;
      bytes.set(utf8, 1);
      return bytes;
    },
    // The text the bytes hold; an Error 'damaged' for bytes that are not a link's, a RangeError past
    // `limit` characters, a TypeError for text that is not UTF-8.
    decode: function (bytes, limit) {
      if (!bytes.length) throw damaged();
      if (bytes[0] === Text) return new TextDecoder('utf-8', {fatal: true}).decode(bytes.subarray(1));
      if (bytes[0] === Numbers) return fromNumbers(bytes, limit);
      throw damaged();
    },
  };
  if (typeof module !== 'undefined' && module.exports) module.exports = link;
  else root.MimiRunLink = link;
})(this);
