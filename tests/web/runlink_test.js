// A link's bytes (backends/web/site/runlink.js) under Node: every recording comes back byte for byte,
// in numbers when the game wrote it and as text otherwise; damaged numbers are refused, never read
// as some other recording, and the size limit holds while the text is made.
//   node runlink_test.js
'use strict';
const link = require('../../backends/web/site/runlink.js');

let failures = 0, passes = 0;
function check(ok, what, detail) {
  if (ok) passes++;
  else failures++;
  console.log((ok ? 'ok - ' : 'FAIL - ') + what + (ok || !detail ? '' : ': ' + detail));
}

const settings = [['Window', 'FullScreen', 0], ['Window', 'SmallWindow', 1], ['Window', 'GraphicDevice', 0],
  ['Window', 'DefaultPosition', 1], ['Window', 'PositionX', -20], ['Window', 'PositionY', 0],
  ['Draw', 'Hardware', 0], ['Draw', 'FpsControl', 2], ['Draw', 'HalfDraw', 0], ['Sound', 'Bgm', 1],
  ['Sound', 'Se', 1], ['Sound', 'SeVolume', 255], ['Sound', 'BgmVolume', 200], ['Debug', 'Log', 0],
  ['Debug', 'Invincibility', 1]];
const written = 'mimi-recording 1\n' +
  '# A game of mimi, button by button: "mimi --replay FILE" plays it again in the window,\n' +
  '# "mimi-trace --input FILE" traces it.\n' +
  'game 1.0.0\nseed 4294967295\n' + settings.map(s => 'setting ' + s.join(' ') + '\n').join('') +
  '53 Button1\n54\n56 Up\n57\n58 Down\n124 Down Button1 Button5\nreached 200\n201 Up Down Left Right Button1 ' +
  'Button2 Button3 Button4 Button5 Button6 Button7 Button8\n100000 Right\nend 2147483648\n';
const label = '# run: character 1 score 123456 hits 78 time 10800\n';

// What is given, and whether it goes as numbers.
const cases = [
  {what: 'a recording as the game writes it', text: written, numbers: true},
  {what: 'with a kept run\'s label', text: written + label, numbers: true},
  {what: 'without its end (a game that crashed)', text: written.replace(/end \d+\n$/, ''), numbers: true},
  {what: 'another version, a long one', text: written.replace('game 1.0.0', 'game 1.0.0-rc.1+ünïcode'),
   numbers: true},
  {what: 'CRLF line ends', text: written.replace(/\n/g, '\r\n'), numbers: false},
  {what: 'a comment of its own', text: written.replace('seed', '# mine\nseed'), numbers: false},
  {what: 'settings in another order', text: written.replace(/(setting Window FullScreen 0\n)(setting Window SmallWindow 1\n)/,
    '$2$1'), numbers: false},
  {what: 'buttons named otherwise', text: written.replace('53 Button1', '53 Z'), numbers: false},
  {what: 'buttons in another order', text: written.replace('124 Down Button1 Button5', '124 Button1 Down Button5'),
   numbers: false},
  {what: 'frames that do not increase', text: written.replace('57\n', '55\n'), numbers: false},
  {what: 'cut in the middle of a line', text: written.slice(0, -3), numbers: false},
  {what: 'text after the label', text: written + label + 'more\n', numbers: false},
  {what: 'not a recording', text: 'hello, world\n', numbers: false},
  {what: 'nothing', text: '', numbers: false},
];
for (const c of cases) {
  const bytes = link.encode(c.text);
  let back = null;
  try {
    back = link.decode(bytes, Infinity);
  } catch (e) {
    back = e.message;
  }
  check(back === c.text && (bytes[0] === 1) === c.numbers,
        c.what + ': comes back byte for byte' + (c.numbers ? ', as numbers' : ', as text'),
        'kind ' + bytes[0] + ', ' + JSON.stringify(back).slice(0, 200));
}

// Numbers cut anywhere, or with a byte changed, are refused or give a recording the game's own
// reader then judges; none of them throws anything but the errors the page turns into messages.
const bytes = link.encode(written + label);
let cutOk = true, cutDetail = '';
for (let n = 0; n < bytes.length; ++n) {
  try {
    link.decode(bytes.subarray(0, n), Infinity);
    cutOk = false;
    cutDetail = 'cut at ' + n + ' read as a whole';
  } catch (e) {
    if (e.message !== 'damaged') {
      cutOk = false;
      cutDetail = 'cut at ' + n + ': ' + e;
    }
  }
}
check(cutOk, 'numbers cut at any byte are refused as damaged', cutDetail);
let flipOk = true, flipDetail = '';
for (let n = 1; n < bytes.length; ++n) {
  for (const value of [0, 0x7f, 0x80, 0xff]) {
    const changed = Uint8Array.from(bytes);
    changed[n] = value;
    try {
      const text = link.decode(changed, 1 << 20);
      if (typeof text !== 'string') throw new Error('not text');
    } catch (e) {
      if (e.message !== 'damaged' && !(e instanceof RangeError) && !(e instanceof TypeError)) {
        flipOk = false;
        flipDetail = 'byte ' + n + ' = ' + value + ': ' + e;
      }
    }
  }
}
check(flipOk, 'a changed byte anywhere gives text, or an error the page explains', flipDetail);
check((() => {
  try {
    link.decode(Uint8Array.from([7, 1, 2]), Infinity);
  } catch (e) {
    return e.message === 'damaged';
  }
  return false;
})(), 'an unknown first byte is refused as damaged');

// The limit holds for the text the numbers make: a million short lines from a few kilobytes.
const many = [1, 1, 0x30, 0];
for (let s = 0; s < settings.length; ++s) many.push(0);
for (let i = 0; i < 1000000; ++i) many.push(0, 0);
many.push(3, 0);
let limited = false;
try {
  link.decode(Uint8Array.from(many), 1 << 20);
} catch (e) {
  limited = e instanceof RangeError;
}
check(limited, 'numbers that would make more text than the limit stop at the limit');

console.log(passes + ' passed, ' + failures + ' failed');
process.exit(failures === 0 ? 0 : 1);
