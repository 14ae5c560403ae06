// How long a run's link is for a three-minute game: a game played by a script whose buttons change as
// a busy player's do (every 4 to 25 frames: running either way or standing, throwing, swinging,
// jumping), recorded by the native mimi-trace with Invincibility so that it lasts the three minutes,
// then packed as the page packs a link (backends/web/site/runlink.js, deflate-raw, base64url).
//   node bench/web/link_size.js NATIVE_BUILD [SEED]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const link = require('../../backends/web/site/runlink.js');

const [nativeBuild, seedText = '7'] = process.argv.slice(2);
if (!nativeBuild) {
  console.error('usage: node link_size.js NATIVE_BUILD [SEED]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mimi-link-'));

// A small generator of our own, so the script is the same everywhere for a seed.
let state = (+seedText >>> 0) || 1;
function next(n) {
  state ^= state << 13;
  state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5;
  state >>>= 0;
  return state % n;
}

const GameFrames = 3 * 60 * 60;
const lines = ['40 Z', '41', '80 Z', '81'];
for (let frame = 100; frame < 100 + GameFrames; frame += 4 + next(22)) {
  const buttons = [['', 'Left', 'Right', 'Right', 'Left', ''][next(6)]];
  const action = next(10);
  if (action < 3) buttons.push('Z');
  else if (action < 5) buttons.push('X');
  if (next(100) < 15) buttons.push('Up');
  lines.push((frame + ' ' + buttons.join(' ')).replace(/ +/g, ' ').trim());
}
fs.writeFileSync(path.join(work, 'keys'), lines.join('\n') + '\n');
fs.writeFileSync(path.join(work, 'invincible.ini'), '[Debug]\nInvincibility=1\n');
const recording = path.join(work, 'game.rec');
const run = childProcess.spawnSync(path.resolve(nativeBuild, 'mimi-trace'),
  ['--input', path.join(work, 'keys'), '--ini', path.join(work, 'invincible.ini'), '--frames',
   String(100 + GameFrames), '--record', recording], {cwd: nativeBuild, stdio: ['ignore', 'ignore', 'inherit']});
if (run.status !== 0) {
  console.error('mimi-trace failed');
  process.exit(1);
}
const text = fs.readFileSync(recording, 'utf8') + '# run: character 0 score 123456 hits 321 time 10800\n';
const bytes = link.encode(text);
const packedText = zlib.deflateRawSync(Buffer.concat([Buffer.from([0]), Buffer.from(text)]));
const packed = zlib.deflateRawSync(bytes);
const address = 'https://example.org/mimi/#run=';
console.log('three-minute game: ' + (lines.length - 4) + ' button changes, recording ' + text.length + ' bytes');
console.log('deflated as text: ' + packedText.length + ' bytes, a link of ' +
            (address.length + packedText.toString('base64url').length) + ' characters');
console.log('as numbers (' + bytes.length + ' bytes), deflated: ' + packed.length + ' bytes, a link of ' +
            (address.length + packed.toString('base64url').length) + ' characters (' + address + '...)');
fs.rmSync(work, {recursive: true, force: true});
