// The browser's half of web_text.cpp, as an emscripten JS library: the pictures of the texts the C++
// side composed, one canvas per slot of its cache, reused; or one texture per slot where the screen
// draws through WebGL (web_gl.js).
mergeInto(LibraryManager.library, {
  $MimiText__deps: ['$MimiScreen', '$MimiGL'],
  $MimiText: {
    canvases: [],
    textures: [],
  },

  mimi_text_picture__deps: ['$MimiText'],
  mimi_text_picture: function (slot, rgbaPtr, w, h) {
    if (MimiScreen.gl) {
      var t = MimiText.textures[slot] || (MimiText.textures[slot] = MimiGL.texture());
      return MimiGL.load(t, rgbaPtr, w, h);
    }
    var c = MimiText.canvases[slot];
    if (!c || c.width < w || c.height < h) {
      c = MimiScreen.canvasOf(Math.max(w, c ? c.width : 0), Math.max(h, c ? c.height : 0));
      MimiText.canvases[slot] = c;
    }
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgbaPtr, rgbaPtr + w * h * 4)), w, h);
    c.getContext('2d').putImageData(pixels, 0, 0);
  },

  // Glyph edges are always blended (no blend only means full strength, which the blend gives).
  mimi_draw_text__deps: ['$MimiText'],
  mimi_draw_text: function (slot, x, y, w, h) {
    var s = MimiScreen, a = s.blendAlpha;
    s.drawing(false);
    if (s.gl) {
      return MimiGL.quad(MimiText.textures[slot], 0, 0, w, h, x, y, x + w, y, x, y + h, x + w, y + h, a, a, a, a,
                         s.glBlend(false));
    }
    s.ctx.drawImage(MimiText.canvases[slot], 0, 0, w, h, x, y, w, h);
  },
});
