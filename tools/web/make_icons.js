// Draws the page's app icons from the game's own icon (packaging/mimi.svg) at build time: PNG files at
// the sizes phones and browsers ask for, and a maskable one whose picture keeps to the middle 80% (the
// part every mask shape keeps) on a full-bleed background. It reads the few SVG shapes the icon is made
// of: rect (with rx), circle, and path with M, L, Q and Z, filled or stroked.
//   node make_icons.js ICON.svg OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function attributes(text) {
  const a = {};
  for (const m of text.matchAll(/([\w-]+)="([^"]*)"/g)) a[m[1]] = m[2];
  return a;
}

function colour(text) {
  const m = /^#([0-9a-f]{6}|[0-9a-f]{3})$/i.exec(text || '');
  if (!m) return null;
  const h = m[1].length === 3 ? m[1].replace(/./g, c => c + c) : m[1];
  return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
}

// A path as polygons of points (quadratic curves cut into short lines).
function pathPoints(d) {
  const tokens = d.match(/[MLQZ]|-?[\d.]+/gi);
  const polygons = [];
  let current = null, i = 0, command = null;
  const number = () => parseFloat(tokens[i++]);
  while (i < tokens.length) {
    if (/^[MLQZ]$/i.test(tokens[i])) command = tokens[i++].toUpperCase();
    if (command === 'M') {
      current = [[number(), number()]];
      polygons.push(current);
      command = 'L';
    } else if (command === 'L') {
      current.push([number(), number()]);
    } else if (command === 'Q') {
      const [x0, y0] = current[current.length - 1];
      const cx = number(), cy = number(), x1 = number(), y1 = number();
      for (let k = 1; k <= 24; ++k) {
        const t = k / 24, u = 1 - t;
        current.push([u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1]);
      }
    } else if (command === 'Z') {
      current = null;
    } else {
      throw new Error('make_icons: unknown path data at "' + tokens[i] + '"');
    }
  }
  return polygons;
}

function inside(polygons, x, y) {
  let odd = false;
  for (const p of polygons)
    for (let a = 0, b = p.length - 1; a < p.length; b = a++) {
      const [xa, ya] = p[a], [xb, yb] = p[b];
      if ((ya > y) !== (yb > y) && x < (xb - xa) * (y - ya) / (yb - ya) + xa) odd = !odd;
    }
  return odd;
}

function nearLine(polygons, x, y, half) {
  for (const p of polygons)
    for (let a = 1; a < p.length; ++a) {
      const [xa, ya] = p[a - 1], [xb, yb] = p[a];
      const dx = xb - xa, dy = yb - ya;
      const t = Math.max(0, Math.min(1, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy || 1)));
      const ex = xa + t * dx - x, ey = ya + t * dy - y;
      if (ex * ex + ey * ey <= half * half) return true;
    }
  return false;
}

// Each shape as a test "does it cover (x, y)" in the icon's own units, with its colour.
function readShapes(svg) {
  const shapes = [];
  const view = attributes(/<svg[^>]*>/.exec(svg)[0]).viewBox.split(/\s+/).map(Number);
  for (const m of svg.matchAll(/<(rect|circle|path)\b([^>]*)\/>/g)) {
    const a = attributes(m[2]);
    const fill = colour(a.fill), stroke = colour(a.stroke);
    if (m[1] === 'rect') {
      const x = +(a.x || 0), y = +(a.y || 0), w = +a.width, h = +a.height, r = +(a.rx || 0);
      shapes.push({rgb: fill, box: [x, y, x + w, y + h], covers: (px, py) => {
        const qx = Math.max(x + r - px, 0, px - (x + w - r)), qy = Math.max(y + r - py, 0, py - (y + h - r));
        return px >= x && px <= x + w && py >= y && py <= y + h && qx * qx + qy * qy <= r * r;
      }});
    } else if (m[1] === 'circle') {
      const cx = +a.cx, cy = +a.cy, r = +a.r;
      shapes.push({rgb: fill, box: [cx - r, cy - r, cx + r, cy + r], covers: (px, py) => (px - cx) ** 2 + (py - cy) ** 2 <= r * r});
    } else {
      const polygons = pathPoints(a.d);
      const xs = polygons.flat().map(p => p[0]), ys = polygons.flat().map(p => p[1]);
      const half = stroke ? +(a['stroke-width'] || 1) / 2 : 0;
      const box = [Math.min(...xs) - half, Math.min(...ys) - half, Math.max(...xs) + half, Math.max(...ys) + half];
      if (fill) shapes.push({rgb: fill, box: box, covers: (px, py) => inside(polygons, px, py)});
      if (stroke) shapes.push({rgb: stroke, box: box, covers: (px, py) => nearLine(polygons, px, py, half)});
    }
  }
  return {shapes: shapes, size: view[2]};
}

// RGBA pixels: the icon scaled to `size`, its picture `scale` of the side, on `background` (or clear).
function draw(icon, size, scale, background) {
  const pixels = Buffer.alloc(size * size * 4);
  const Grid = 4; // samples per pixel side
  const unit = icon.size / (size * scale), offset = (size - size * scale) / 2;
  for (let y = 0; y < size; ++y)
    for (let x = 0; x < size; ++x) {
      let r = 0, g = 0, b = 0, covered = 0;
      for (let sy = 0; sy < Grid; ++sy)
        for (let sx = 0; sx < Grid; ++sx) {
          const ix = (x + (sx + 0.5) / Grid - offset) * unit, iy = (y + (sy + 0.5) / Grid - offset) * unit;
          let rgb = background;
          for (const s of icon.shapes)
            if (ix >= s.box[0] && ix <= s.box[2] && iy >= s.box[1] && iy <= s.box[3] && s.covers(ix, iy)) rgb = s.rgb;
          if (!rgb) continue;
          r += rgb[0];
          g += rgb[1];
          b += rgb[2];
          ++covered;
        }
      const i = 4 * (y * size + x);
      if (covered) {
        pixels[i] = Math.round(r / covered);
        pixels[i + 1] = Math.round(g / covered);
        pixels[i + 2] = Math.round(b / covered);
      }
      pixels[i + 3] = Math.round(255 * covered / (Grid * Grid));
    }
  return pixels;
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
function png(pixels, size) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits a channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}

const [source, outDir] = process.argv.slice(2);
if (!source || !outDir) {
  console.error('usage: node make_icons.js ICON.svg OUT_DIR');
  process.exit(2);
}
const icon = readShapes(fs.readFileSync(source, 'utf8'));
// The maskable icon's background is the icon's own first shape (its backdrop), to the edges.
const backdrop = icon.shapes[0].rgb;
const icons = [
  ['icon-192.png', 192, 1, null],
  ['icon-512.png', 512, 1, null],
  ['icon-maskable-512.png', 512, 0.8, backdrop],
  ['apple-touch-icon.png', 180, 1, backdrop], // iOS puts a transparent corner on black
];
for (const [name, size, scale, background] of icons)
  fs.writeFileSync(path.join(outDir, name), png(draw(icon, size, scale, background), size));
