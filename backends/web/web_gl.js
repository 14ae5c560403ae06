// The screen drawn through WebGL 2, as an emscripten JS library: the other parts (web_window.js,
// web_pictures.js, web_text.js) draw through it where the page has taken it, on the 2D canvas where not.
//
// Each sheet and each text picture is a texture (premultiplied, its rows bottom up as GL has them);
// every draw is a quad, and the quads of one texture and one blend that follow each other go out in one
// drawArrays. A solid picture over the whole screen at its own size (the game's backgrounds) is copied
// with blitFramebuffer instead: where the browser draws with a software GL (WebKitGTK on llvmpipe), such
// a copy costs about a millisecond of processor time, a quad as large about five.
mergeInto(LibraryManager.library, {
  $MimiGL: {
    gl: null, width: 0, height: 0,
    program: null, buffer: null, screenSize: null,
    // Every texture made, with its pixels, made again when the browser gives a lost context back:
    // {texture, fb (the framebuffer to copy from, made at the first copy), w, h, pixels}.
    textures: [],
    white: null, // one white texel, for fills
    back: null, // the back buffer's texture, when the game does not draw on the screen
    direct: false, // (as the screen starts: web_window.js)
    // Nothing drawn on the screen since the last frame was presented. WebKitGTK clears the presented
    // drawing buffer late, at the next frame's first draw or clear but not before a copy: a copy that
    // comes first is wiped out by that clear, so such a frame clears first.
    fresh: true,
    // The quads waiting: x, y, u, v and the colour multiplier (r, g, b, a) at each of six corners (made
    // at the start: this object is written into the program as text).
    vertices: null, count: 0, batchTexture: null, batchBlend: -1,

    // Whether to draw with WebGL 2 here: asked on a canvas of its own, since a canvas that has given
    // one kind of context gives no other. Not on SwiftShader, a GPU emulated on the processor beside a
    // 2D canvas that the processor draws directly (Chromium without a GPU: a frame of the game costs its
    // processes 20 ms of processor time through WebGL, 5 on the 2D canvas).
    // The answer is found once. Making a context holds the page 15-90 ms in Chromium, so where the page
    // has already learnt the renderer on a worker of its own (Module.mimiRenderer) and it is
    // SwiftShader, none is made here.
    worth: null,
    worthIt: function () {
      if (MimiGL.worth === null) {
        var renderer = Module['mimiRenderer'];
        MimiGL.worth = typeof renderer === 'string' && /SwiftShader/i.test(renderer) ? false : MimiGL.probe();
      }
      return MimiGL.worth;
    },
    // The renderer is asked before the program is linked: on SwiftShader the answer is no without it.
    probe: function () {
      var gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return false;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      var works = !/SwiftShader/i.test(renderer) && !!MimiGL.programOf(gl);
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return works;
    },

    // The one program every draw uses (null if it does not link): the picture's texel times the draw's
    // multiplier, at a place given in the screen's pixels.
    programOf: function (gl) {
      var program = gl.createProgram();
      function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, '#version 300 es\nprecision highp float;\n' + source);
        gl.compileShader(s);
        gl.attachShader(program, s);
      }
      shader(gl.VERTEX_SHADER, 'in vec2 place; in vec2 at; in vec4 multiplier; uniform vec2 screen;' +
             'out vec2 texel; out vec4 times;' +
             'void main() { texel = at; times = multiplier;' +
             '  gl_Position = vec4(place.x * 2.0 / screen.x - 1.0, 1.0 - place.y * 2.0 / screen.y, 0.0, 1.0); }');
      shader(gl.FRAGMENT_SHADER, 'in vec2 texel; in vec4 times; uniform sampler2D picture; out vec4 colour;' +
             'void main() { colour = texture(picture, texel) * times; }');
      gl.bindAttribLocation(program, 0, 'place');
      gl.bindAttribLocation(program, 1, 'at');
      gl.bindAttribLocation(program, 2, 'multiplier');
      gl.linkProgram(program);
      return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
    },

    // True when the screen draws through WebGL from now on.
    start: function (canvas, w, h) {
      var g = MimiGL;
      if (!g.worthIt()) return false;
      g.gl = canvas.getContext('webgl2', {alpha: false, antialias: false, depth: false, stencil: false,
                                          premultipliedAlpha: true, preserveDrawingBuffer: false});
      if (!g.gl) return false;
      g.vertices = new Float32Array(8 * 6 * 1024);
      g.width = w;
      g.height = h;
      g.white = g.texture();
      g.white.pixels = new Uint8Array([255, 255, 255, 255]);
      g.white.w = g.white.h = 1;
      // A lost context draws nothing until the browser gives it back; then everything is made again.
      canvas.addEventListener('webglcontextlost', function (e) { e.preventDefault(); }, false);
      canvas.addEventListener('webglcontextrestored', g.setup, false);
      g.setup();
      return true;
    },

    // The program, the vertex buffer, every texture: at the start and again for a context given back.
    setup: function () {
      var g = MimiGL, gl = g.gl;
      g.program = g.programOf(gl);
      gl.useProgram(g.program);
      g.screenSize = gl.getUniformLocation(g.program, 'screen');
      g.buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, g.buffer);
      for (var i = 0; i < 3; ++i) gl.enableVertexAttribArray(i);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 32, 0);
      gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 32, 8);
      gl.vertexAttribPointer(2, 4, gl.FLOAT, false, 32, 16);
      g.textures.forEach(function (t) {
        t.texture = t.fb = null;
        g.upload(t);
      });
      g.count = 0;
      g.batchTexture = null;
      g.batchBlend = -1;
      g.target(g.direct);
    },

    // A texture to load() pixels into.
    texture: function () {
      var t = {texture: null, fb: null, w: 0, h: 0, pixels: null};
      MimiGL.textures.push(t);
      return t;
    },

    // Canvas pixels (R, G, B, A, rows top down) from the program's memory into `t`, as GL wants them.
    load: function (t, ptr, w, h) {
      var size = w * h * 4;
      if (!t.pixels || t.pixels.length < size) t.pixels = new Uint8Array(size);
      var to = t.pixels, row = w * 4;
      for (var y = 0; y < h; ++y) {
        var from = ptr + y * row, at = (h - 1 - y) * row;
        for (var x = 0; x < row; x += 4) {
          var a = HEAPU8[from + x + 3];
          to[at + x] = (HEAPU8[from + x] * a + 127) / 255;
          to[at + x + 1] = (HEAPU8[from + x + 1] * a + 127) / 255;
          to[at + x + 2] = (HEAPU8[from + x + 2] * a + 127) / 255;
          to[at + x + 3] = a;
        }
      }
      t.w = w;
      t.h = h;
      MimiGL.upload(t);
    },

    upload: function (t) {
      var g = MimiGL, gl = g.gl;
      if (g.batchTexture === t) g.flush();
      if (!t.texture) {
        t.texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t.texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      } else {
        gl.bindTexture(gl.TEXTURE_2D, t.texture);
      }
      // (Without pixels, as the back buffer: storage only.)
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, t.w, t.h, 0, gl.RGBA, gl.UNSIGNED_BYTE, t.pixels);
    },

    // The cell (sx, sy, sw, sh) of `t` with its corners at a (its top left), b (top right), c (bottom
    // left) and d (bottom right); its colours and transparency multiplied by (r, g, b, a), premultiplied.
    // blend: 0 writes it as it is (an opaque picture), 1 lays it over, 2 adds it.
    quad: function (t, sx, sy, sw, sh, ax, ay, bx, by, cx, cy, dx, dy, r, g, b, a, blend) {
      var m = MimiGL;
      if (m.batchTexture !== t || m.batchBlend !== blend || m.count + 48 > m.vertices.length) {
        m.flush();
        m.batchTexture = t;
        m.batchBlend = blend;
      }
      var u0 = sx / t.w, u1 = (sx + sw) / t.w, v0 = 1 - sy / t.h, v1 = 1 - (sy + sh) / t.h;
      var i = m.corner(m.count, ax, ay, u0, v0, r, g, b, a);
      i = m.corner(i, bx, by, u1, v0, r, g, b, a);
      i = m.corner(i, cx, cy, u0, v1, r, g, b, a);
      i = m.corner(i, cx, cy, u0, v1, r, g, b, a);
      i = m.corner(i, bx, by, u1, v0, r, g, b, a);
      m.count = m.corner(i, dx, dy, u1, v1, r, g, b, a);
    },
    corner: function (i, x, y, u, w, r, g, b, a) {
      var v = MimiGL.vertices;
      v[i] = x; v[i + 1] = y; v[i + 2] = u; v[i + 3] = w;
      v[i + 4] = r; v[i + 5] = g; v[i + 6] = b; v[i + 7] = a;
      return i + 8;
    },

    // A rectangle of one colour (0..1 each, already times the blend's strength).
    fill: function (x, y, w, h, r, g, b, a, blend) {
      MimiGL.quad(MimiGL.white, 0, 0, 1, 1, x, y, x + w, y, x, y + h, x + w, y + h, r, g, b, a, blend);
    },

    flush: function () {
      var m = MimiGL, gl = m.gl;
      if (m.count === 0) return;
      if (m.batchBlend === 0) {
        gl.disable(gl.BLEND);
      } else {
        gl.enable(gl.BLEND);
        // The screen's alpha stays as it is (opaque).
        gl.blendFuncSeparate(gl.ONE, m.batchBlend === 2 ? gl.ONE : gl.ONE_MINUS_SRC_ALPHA, gl.ZERO, gl.ONE);
      }
      gl.bindTexture(gl.TEXTURE_2D, m.batchTexture.texture);
      gl.bufferData(gl.ARRAY_BUFFER, m.vertices, gl.STREAM_DRAW, 0, m.count);
      gl.drawArrays(gl.TRIANGLES, 0, m.count / 8);
      m.count = 0;
      if (m.direct) m.fresh = false;
    },

    // The cell (sx, sy, w, h) of an opaque `t` copied as it is to (x, y).
    copy: function (t, sx, sy, w, h, x, y) {
      var m = MimiGL, gl = m.gl;
      m.flush();
      if (m.direct && m.fresh) m.clear();
      if (!t.fb) {
        t.fb = gl.createFramebuffer();
        gl.bindFramebuffer(gl.READ_FRAMEBUFFER, t.fb);
        gl.framebufferTexture2D(gl.READ_FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t.texture, 0);
      } else {
        gl.bindFramebuffer(gl.READ_FRAMEBUFFER, t.fb);
      }
      var from = t.h - sy - h, to = m.height - y - h;
      gl.blitFramebuffer(sx, from, sx + w, from + h, x, to, x + w, to + h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
    },

    clear: function () {
      var m = MimiGL, gl = m.gl;
      m.flush();
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      if (m.direct) m.fresh = false;
    },

    // Where the next draws go: the screen, or the back buffer that present() copies to it.
    target: function (direct) {
      var m = MimiGL, gl = m.gl;
      m.flush();
      m.direct = direct;
      if (!direct && !m.back) {
        m.back = m.texture();
        m.back.w = m.width;
        m.back.h = m.height;
        m.upload(m.back);
      }
      if (!direct && !m.back.fb) {
        m.back.fb = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, m.back.fb);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, m.back.texture, 0);
      }
      gl.bindFramebuffer(gl.FRAMEBUFFER, direct ? null : m.back.fb);
      gl.viewport(0, 0, m.width, m.height);
      gl.uniform2f(m.screenSize, m.width, m.height);
    },

    present: function () {
      var m = MimiGL, gl = m.gl;
      m.flush();
      if (!m.direct) {
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.clear(gl.COLOR_BUFFER_BIT); // (the new drawing buffer: see `fresh`)
        gl.bindFramebuffer(gl.READ_FRAMEBUFFER, m.back.fb);
        gl.blitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, gl.COLOR_BUFFER_BIT, gl.NEAREST);
        gl.bindFramebuffer(gl.FRAMEBUFFER, m.back.fb);
      }
      m.fresh = true;
    },
  },
});
