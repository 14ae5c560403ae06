// The browser's half of web_pictures.cpp, as an emscripten JS library: the picture sheets as canvases
// (image bitmaps once the browser has made them), or as textures where the screen draws through WebGL
// (web_gl.js), drawn under the brightness and the blend.
mergeInto(LibraryManager.library, {
  $MimiPictures__deps: ['$MimiScreen', '$MimiGL'],
  $MimiPictures: {
    // {opaque, keyed: canvas or image bitmap (null while its pixels wait in the program's memory at
    //  opaqueAt, keyedAt), or MimiGL's texture; opaqueSolid, keyedSolid}
    sheets: [],
    tint: null, // the brightness as a fill colour to multiply by; null at full brightness
    shade: null, // a grey brightness as black to lay over
    bright: [1, 1, 1], // the brightness, 0..1 a channel
    // Where a picture is tinted before it is drawn.
    scratch: null, scratchCtx: null,

    // A sheet's pictures wait as pixels in the program's memory (web_pictures.cpp keeps them until
    // mimi_sheet_pixels_taken says so) and become canvases one at a time, each in a task of its own
    // after the frame that loaded the sheet, or at their first draw if that comes first: the two
    // 800x600 pictures of a sheet made in the frame that loads it held the page 35-60 ms, and copying
    // them out of the program's memory instead cost as much (memory fresh from the system costs its
    // first touch, about 10 ms a megabyte in a virtual machine).
    unmade: [], // [sheet, keyed], in the order they were loaded
    // The picture to draw from.
    picture: function (s, keyed) {
      var which = keyed && s.keyedAt !== undefined ? 'keyed' : 'opaque';
      if (!s[which]) MimiPictures.make(s, which);
      return s[which];
    },
    make: function (s, which) {
      var at = s[which + 'At'], c = MimiScreen.canvasOf(s.w, s.h);
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, at, s.w * s.h * 4);
      MimiScreen.context(c, which === 'opaque' && !s.hasAlpha).putImageData(new ImageData(pixels, s.w, s.h), 0, 0);
      s[which] = c;
      s[which + 'At'] = 0;
      // A canvas drawn from is snapshot at every draw in some engines (a tenth of a millisecond a
      // picture in Chromium's software drawing, ten times an image bitmap's): each picture is drawn
      // from an image bitmap of itself as soon as the browser has made it, from the canvas until then.
      if (typeof createImageBitmap !== 'function') return;
      createImageBitmap(c).then(function (bitmap) {
        if (s[which] === c) s[which] = bitmap;
      }, function () {});
    },
    makeNext: function () {
      var p = MimiPictures, next = p.unmade.shift();
      if (!next) return;
      p.picture(next[0], next[1]);
      if (p.unmade.length) setTimeout(p.makeNext, 0);
    },

    // The cell as the brightness makes it: colours multiplied, transparency kept. Null when it is
    // left on the scratch canvas at (0, 0).
    source: function (sheet, keyed, sx, sy, sw, sh) {
      var p = MimiPictures, picture = p.picture(p.sheets[sheet], keyed);
      if (!p.tint) return picture;
      if (p.scratch.width < sw || p.scratch.height < sh) {
        p.scratch.width = Math.max(p.scratch.width, sw);
        p.scratch.height = Math.max(p.scratch.height, sh);
        p.scratchCtx = MimiScreen.context(p.scratch);
      }
      var g = p.scratchCtx;
      g.globalCompositeOperation = 'copy';
      g.drawImage(picture, sx, sy, sw, sh, 0, 0, sw, sh);
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = p.tint;
      g.fillRect(0, 0, sw, sh);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(picture, sx, sy, sw, sh, 0, 0, sw, sh);
      return null;
    },

    // Through MimiGL: the cell with its corners at a, b, c, d (as MimiGL.quad), its colours times the
    // brightness and all of it times the blend's strength (premultiplied).
    quad: function (sheet, keyed, sx, sy, sw, sh, ax, ay, bx, by, cx, cy, dx, dy) {
      var s = MimiPictures.sheets[sheet], b = MimiPictures.bright, alpha = MimiScreen.blendAlpha;
      MimiGL.quad(keyed ? s.keyed : s.opaque, sx, sy, sw, sh, ax, ay, bx, by, cx, cy, dx, dy, b[0] * alpha,
                  b[1] * alpha, b[2] * alpha, alpha, MimiScreen.glBlend(keyed ? s.keyedSolid : s.opaqueSolid));
    },
  },

  mimi_pictures_start__deps: ['$MimiPictures'],
  mimi_pictures_start: function () {
    MimiPictures.scratch = MimiScreen.canvasOf(64, 64);
    MimiPictures.scratchCtx = MimiScreen.context(MimiPictures.scratch);
  },

  mimi_set_brightness__deps: ['$MimiPictures'],
  mimi_set_brightness: function (r, g, b) {
    MimiPictures.tint = r === 255 && g === 255 && b === 255 ? null : 'rgb(' + r + ',' + g + ',' + b + ')';
    MimiPictures.shade = r === g && g === b ? 'rgba(0,0,0,' + (1 - r / 255) + ')' : null;
    MimiPictures.bright = [r / 255, g / 255, b / 255];
  },

  mimi_set_blend__deps: ['$MimiScreen'],
  mimi_set_blend: function (mode, parameter) {
    MimiScreen.blendMode = mode;
    MimiScreen.blendAlpha = mode === 0 ? 1 : parameter / 255;
    if (MimiScreen.ctx) MimiScreen.applyBlend();
  },

  // Canvas pixels (R, G, B, A in memory) of the picture, and of its copy with the transparent colour
  // cut out (0 when no pixel has that colour), which stay where they are until the sheet's pictures
  // have taken them (mimi_sheet_pixels_taken); the sheet's number.
  mimi_add_sheet__deps: ['$MimiPictures'],
  mimi_add_sheet: function (opaquePtr, keyedPtr, w, h, hasAlpha) {
    var p = MimiPictures;
    if (MimiScreen.gl) {
      var texture = function (ptr) {
        var t = MimiGL.texture();
        MimiGL.load(t, ptr, w, h);
        return t;
      };
      var t = texture(opaquePtr);
      p.sheets.push({opaque: t, keyed: keyedPtr ? texture(keyedPtr) : t, opaqueSolid: !hasAlpha,
                     keyedSolid: !hasAlpha && !keyedPtr});
      return p.sheets.length - 1;
    }
    // Without a keyed copy, the keyed picture is the opaque one (no keyedAt at all).
    var sheet = {w: w, h: h, hasAlpha: hasAlpha, opaque: null, opaqueAt: opaquePtr, keyed: null,
                 opaqueSolid: !hasAlpha, keyedSolid: !hasAlpha && !keyedPtr};
    if (keyedPtr) sheet.keyedAt = keyedPtr;
    p.sheets.push(sheet);
    if (!p.unmade.length) setTimeout(p.makeNext, 0);
    p.unmade.push([sheet, false]);
    if (keyedPtr) p.unmade.push([sheet, true]);
    return p.sheets.length - 1;
  },

  // 1 once the sheet's pictures no longer need its pixels in the program's memory.
  mimi_sheet_pixels_taken__deps: ['$MimiPictures'],
  mimi_sheet_pixels_taken: function (sheet) {
    var s = MimiPictures.sheets[sheet];
    return !s || (!s.opaqueAt && !s.keyedAt) ? 1 : 0;
  },

  mimi_draw__deps: ['$MimiPictures'],
  mimi_draw: function (sheet, keyed, sx, sy, sw, sh, dx, dy, dw, dh) {
    var p = MimiPictures, screen = MimiScreen, ctx = screen.ctx, s = p.sheets[sheet];
    var solid = screen.blendMode === 0 && (keyed ? s.keyedSolid : s.opaqueSolid);
    var covers = solid && dx <= 0 && dy <= 0 && dx + dw >= screen.width && dy + dh >= screen.height;
    screen.drawing(covers);
    if (screen.gl) {
      // A background at its own size is copied (MimiGL.copy: far cheaper than a quad as large).
      if (covers && !p.tint && dw === sw && dh === sh) MimiGL.copy(keyed ? s.keyed : s.opaque, sx, sy, sw, sh, dx, dy);
      else p.quad(sheet, keyed, sx, sy, sw, sh, dx, dy, dx + dw, dy, dx, dy + dh, dx + dw, dy + dh);
      return;
    }
    if (p.tint && p.shade && solid) {
      // A solid picture drawn opaque (a fading background): drawn as it is, then darkened in place,
      // the same colours without a pass through the scratch canvas.
      ctx.drawImage(p.picture(s, keyed), sx, sy, sw, sh, dx, dy, dw, dh);
      ctx.fillStyle = p.shade;
      ctx.fillRect(dx, dy, dw, dh);
      return;
    }
    var picture = p.source(sheet, keyed, sx, sy, sw, sh);
    if (picture) ctx.drawImage(picture, sx, sy, sw, sh, dx, dy, dw, dh);
    else ctx.drawImage(p.scratch, 0, 0, sw, sh, dx, dy, dw, dh);
  },

  // Rotated about the pivot (from the drawn rectangle's corner), mirrored within the rectangle.
  mimi_draw_turned__deps: ['$MimiPictures'],
  mimi_draw_turned: function (sheet, keyed, sx, sy, sw, sh, x, y, w, h, angle, px, py, mirror) {
    var p = MimiPictures, ctx = MimiScreen.ctx;
    MimiScreen.drawing(false);
    var c = Math.cos(angle), s = Math.sin(angle), e = x + px - (c * px - s * py), f = y + py - (s * px + c * py);
    if (MimiScreen.gl) {
      // The corners of the cell where the turn (and the mirror) take them.
      var left = mirror ? w : 0, right = mirror ? 0 : w;
      p.quad(sheet, keyed, sx, sy, sw, sh, c * left + e, s * left + f, c * right + e, s * right + f,
             c * left - s * h + e, s * left + c * h + f, c * right - s * h + e, s * right + c * h + f);
      return;
    }
    var picture = p.source(sheet, keyed, sx, sy, sw, sh);
    ctx.setTransform(c, s, -s, c, e, f);
    if (mirror) ctx.transform(-1, 0, 0, 1, w, 0);
    if (picture) ctx.drawImage(picture, sx, sy, sw, sh, 0, 0, w, h);
    else ctx.drawImage(p.scratch, 0, 0, sw, sh, 0, 0, w, h);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  },

  mimi_fill__deps: ['$MimiScreen'],
  mimi_fill: function (x, y, w, h, rgb) {
    var ctx = MimiScreen.ctx, alpha = MimiScreen.blendAlpha;
    MimiScreen.drawing(false);
    if (MimiScreen.gl) {
      return MimiGL.fill(x, y, w, h, (rgb >> 16 & 255) / 255 * alpha, (rgb >> 8 & 255) / 255 * alpha,
                         (rgb & 255) / 255 * alpha, alpha, MimiScreen.glBlend(true));
    }
    ctx.fillStyle = 'rgb(' + (rgb >> 16 & 255) + ',' + (rgb >> 8 & 255) + ',' + (rgb & 255) + ')';
    ctx.fillRect(x, y, w, h);
  },
});
