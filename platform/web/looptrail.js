// The browser side of the web front end: drawing on WebGL, text in the game's font, pointer,
// keys and the back navigation, Web Audio, the save folder kept in local storage, and the
// test hook. Linked into the build with --js-library; page_calls.h lists every call.

var LibraryLooptrail = {
  $LT: {
    canvas: null,
    gl: null,
    program: null,
    loc: null,
    triangles: null,
    elements: null,
    quad: null,
    quadData: null,
    textCanvas: null,
    text: null,
    lines: null,           // rendered lines: key -> {texture, width, height, last}
    widths: null,          // measured lines: key -> width
    metrics: null,         // key -> [lineHeight, lineSkip, ascent]
    frame: 0,
    audio: null,
    hidden: false,
    answer: '{}',
    warned: {},
    awake: null,           // the screen's wake lock: {wanted, lock, asking}

    warnOnce: function(what, message) {
      if (LT.warned[what]) return;
      LT.warned[what] = true;
      console.warn('looptrail: ' + message);
    },

    // Device pixels a CSS pixel on the canvas. A phone's dense screen (3 and more) is drawn at
    // 2, where lines and text stay sharp at arm's length, for less than half of the fill.
    maxPixelRatio: 2,
    pixelRatio: function() {
      return Math.min(window.devicePixelRatio || 1, LT.maxPixelRatio);
    },

    fontName: function(bold, pixels) {
      return (bold ? 'bold ' : '') + pixels + 'px LooptrailSans, "DejaVu Sans", sans-serif';
    },

    setUpGl: function() {
      var gl = LT.gl;
      var vs = 'attribute vec2 a_pos; attribute vec4 a_color; attribute vec2 a_uv;' +
               'uniform vec2 u_size; varying vec4 v_color; varying vec2 v_uv;' +
               'void main() { vec2 c = a_pos / u_size * 2.0 - 1.0; gl_Position = vec4(c.x, -c.y, 0.0, 1.0);' +
               ' v_color = a_color; v_uv = a_uv; }';
      var fs = 'precision mediump float; varying vec4 v_color; varying vec2 v_uv;' +
               'uniform sampler2D u_tex; uniform float u_textured;' +
               'void main() { vec4 c = v_color; if (u_textured > 0.5) c.a *= texture2D(u_tex, v_uv).a;' +
               ' gl_FragColor = c; }';
      function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
        return s;
      }
      var p = gl.createProgram();
      gl.attachShader(p, shader(gl.VERTEX_SHADER, vs));
      gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fs));
      gl.linkProgram(p);
      if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
      LT.program = p;
      LT.loc = {
        pos: gl.getAttribLocation(p, 'a_pos'),
        color: gl.getAttribLocation(p, 'a_color'),
        uv: gl.getAttribLocation(p, 'a_uv'),
        size: gl.getUniformLocation(p, 'u_size'),
        tex: gl.getUniformLocation(p, 'u_tex'),
        textured: gl.getUniformLocation(p, 'u_textured'),
      };
      LT.triangles = gl.createBuffer();
      LT.elements = gl.createBuffer();
      LT.quad = gl.createBuffer();
      gl.useProgram(p);
      gl.uniform1i(LT.loc.tex, 0);
      gl.disable(gl.DEPTH_TEST);
      gl.disable(gl.CULL_FACE);
      gl.enable(gl.BLEND);
      // Colours come in straight alpha; the canvas itself is opaque.
      gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      LT.lines.clear();
    },

    // Ready to draw triangles: x, y, r, g, b, a per vertex (24 bytes).
    bindTriangles: function() {
      var gl = LT.gl;
      gl.bindBuffer(gl.ARRAY_BUFFER, LT.triangles);
      gl.enableVertexAttribArray(LT.loc.pos);
      gl.enableVertexAttribArray(LT.loc.color);
      gl.vertexAttribPointer(LT.loc.pos, 2, gl.FLOAT, false, 24, 0);
      gl.vertexAttribPointer(LT.loc.color, 4, gl.FLOAT, false, 24, 8);
      if (LT.loc.uv >= 0) {
        gl.disableVertexAttribArray(LT.loc.uv);
        gl.vertexAttrib2f(LT.loc.uv, 0, 0);
      }
      gl.uniform1f(LT.loc.textured, 0);
    },

    // The texture of one line of text, white on clear, made on first use.
    line: function(text, bold, pixels) {
      var key = (bold ? 'b' : 'r') + pixels + ':' + text;
      var entry = LT.lines.get(key);
      if (entry) {
        entry.last = LT.frame;
        return entry;
      }
      var m = LT.lineMetrics(bold, pixels);
      var width = LT.width(text, bold, pixels);
      entry = {texture: null, width: width, height: m[0], last: LT.frame};
      LT.lines.set(key, entry);
      if (width <= 0 || m[0] <= 0) return entry;
      // The canvas takes the line's size (which clears it), and goes to the texture whole.
      var c = LT.textCanvas;
      c.width = width;
      c.height = m[0];
      var ctx = LT.text;
      ctx.font = LT.fontName(bold, pixels);
      ctx.textBaseline = 'alphabetic';
      ctx.fillStyle = '#ffffff';
      ctx.fillText(text, 0, m[2]);
      var gl = LT.gl;
      entry.texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, entry.texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, c);
      return entry;
    },

    // [height of a line, distance between lines, baseline] in pixels, from the font's own
    // ascent and descent.
    lineMetrics: function(bold, pixels) {
      var key = (bold ? 'b' : 'r') + pixels;
      var m = LT.metrics.get(key);
      if (m) return m;
      var ctx = LT.text;
      ctx.font = LT.fontName(bold, pixels);
      var t = ctx.measureText('Hg');
      var ascent = t.fontBoundingBoxAscent;
      var descent = t.fontBoundingBoxDescent;
      if (!(ascent > 0) || !(descent >= 0)) {
        // Browsers without font-box metrics: the game's font's own proportions.
        ascent = 0.928 * pixels;
        descent = 0.236 * pixels;
      }
      m = [Math.ceil(ascent) + Math.ceil(descent), Math.ceil(ascent + descent), Math.ceil(ascent)];
      LT.metrics.set(key, m);
      return m;
    },

    width: function(text, bold, pixels) {
      var key = (bold ? 'b' : 'r') + pixels + ':' + text;
      var w = LT.widths.get(key);
      if (w !== undefined) return w;
      if (LT.widths.size > 4096) LT.widths.clear();
      var ctx = LT.text;
      ctx.font = LT.fontName(bold, pixels);
      w = text.length === 0 ? 0 : Math.ceil(ctx.measureText(text).width);
      LT.widths.set(key, w);
      return w;
    },

    storage: function() {
      try {
        var s = window.localStorage;
        s.getItem('looptrail:');
        return s;
      } catch (e) {
        return null;
      }
    },

    // Bytes of a file and the text local storage keeps them as, one character a byte.
    bytesToText: function(bytes) {
      var out = '';
      for (var i = 0; i < bytes.length; i += 8192) {
        out += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(bytes.length, i + 8192)));
      }
      return out;
    },
    textToBytes: function(text) {
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
      return bytes;
    },

    startAudio: function() {
      var a = LT.audio;
      if (!a || a.failed || LT.hidden) return;
      if (!a.context) {
        var AC = window.AudioContext || window.webkitAudioContext;
        if (!AC) return;
        try {
          a.context = new AC({sampleRate: a.rate});
        } catch (e) {
          try {
            a.context = new AC();
          } catch (e2) {
            LT.warnOnce('audio', 'no sound: ' + e2);
            return;
          }
        }
        var ctx = a.context;
        if (ctx.sampleRate !== a.rate) {
          // A browser too old to open the context at the mixer's rate: the game plays silent.
          LT.warnOnce('audio', 'no sound: the browser plays at ' + ctx.sampleRate + ' Hz only');
          ctx.close();
          a.context = null;
          a.failed = true;
          return;
        }
        var node = ctx.createScriptProcessor(a.frames, 0, 2);
        a.buffer = _malloc(a.frames * 4);
        node.onaudioprocess = function(ev) {
          var left = ev.outputBuffer.getChannelData(0);
          var right = ev.outputBuffer.getChannelData(1);
          var n = Math.min(left.length, a.frames);
          _lt_web_audio_fill(a.buffer, n);
          var src = HEAPF32.subarray(a.buffer >> 2, (a.buffer >> 2) + n);
          left.set(src);
          right.set(src);
        };
        node.connect(ctx.destination);
        a.node = node;
      }
      if (a.context.state === 'suspended') a.context.resume().catch(function() {});
    },
  },

  lt_web_gl_init: function() {
    var canvas = Module['canvas'] || document.getElementById('game');
    LT.canvas = canvas;
    LT.quadData = new Float32Array(32);
    LT.lines = new Map();
    LT.widths = new Map();
    LT.metrics = new Map();
    LT.textCanvas = document.createElement('canvas');
    LT.textCanvas.width = 256;
    LT.textCanvas.height = 64;
    LT.text = LT.textCanvas.getContext('2d');
    var attrs = {alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
                 preserveDrawingBuffer: false};
    LT.gl = canvas.getContext('webgl2', attrs) || canvas.getContext('webgl', attrs);
    if (!LT.gl) return 0;
    try {
      LT.setUpGl();
    } catch (e) {
      console.error('looptrail: cannot set up WebGL: ' + e);
      LT.gl = null;
      return 0;
    }
    canvas.addEventListener('webglcontextlost', function(e) { e.preventDefault(); }, false);
    canvas.addEventListener('webglcontextrestored', function() { LT.setUpGl(); }, false);
    return 1;
  },

  lt_web_output_size: function(widthPtr, heightPtr) {
    var c = LT.canvas;
    var ratio = LT.pixelRatio();
    var w = Math.max(1, Math.round(c.clientWidth * ratio));
    var h = Math.max(1, Math.round(c.clientHeight * ratio));
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    HEAP32[widthPtr >> 2] = c.width;
    HEAP32[heightPtr >> 2] = c.height;
  },

  lt_web_safe_area: function(topPtr, bottomPtr) {
    // A probe padded by the phone's insets (the notch above, the home bar below), read once
    // and again only when the page changes its size or turns: not in every frame.
    if (!LT.safeProbe) {
      var p = document.createElement('div');
      p.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding-top:env(safe-area-inset-top,0px);padding-bottom:env(safe-area-inset-bottom,0px)';
      document.body.appendChild(p);
      LT.safeProbe = p;
      LT.safeDirty = true;
      window.addEventListener('resize', function() { LT.safeDirty = true; });
      window.addEventListener('orientationchange', function() { LT.safeDirty = true; });
    }
    if (LT.safeDirty) {
      var style = window.getComputedStyle(LT.safeProbe);
      var ratio = LT.pixelRatio();
      LT.safeTop = Math.round((parseFloat(style.paddingTop) || 0) * ratio);
      LT.safeBottom = Math.round((parseFloat(style.paddingBottom) || 0) * ratio);
      LT.safeDirty = false;
    }
    HEAP32[topPtr >> 2] = LT.safeTop;
    HEAP32[bottomPtr >> 2] = LT.safeBottom;
  },

  lt_web_begin_frame: function() {
    ++LT.frame;
    var gl = LT.gl;
    if (!gl) return;
    gl.viewport(0, 0, LT.canvas.width, LT.canvas.height);
    gl.useProgram(LT.program);
    gl.uniform2f(LT.loc.size, LT.canvas.width, LT.canvas.height);
    if (LT.frame % 60 !== 0 && LT.lines.size <= 512) return;
    // Lines not drawn for ten seconds go, and beyond 512 the least recently drawn.
    var old = [];
    LT.lines.forEach(function(entry, key) { old.push([entry.last, key]); });
    old.sort(function(a, b) { return a[0] - b[0]; });
    var excess = LT.lines.size - 512;
    for (var i = 0; i < old.length; ++i) {
      if (!(LT.frame - old[i][0] > 600 || i < excess)) break;
      var e = LT.lines.get(old[i][1]);
      if (e.texture) gl.deleteTexture(e.texture);
      LT.lines.delete(old[i][1]);
    }
  },

  lt_web_clear: function(br, bg, bb, r, g, b, x, y, w, h) {
    var gl = LT.gl;
    if (!gl) return;
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(br, bg, bb, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(x, LT.canvas.height - y - h, w, h);
    gl.clearColor(r, g, b, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  },

  lt_web_scissor: function(x, y, w, h) {
    var gl = LT.gl;
    if (!gl) return;
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(x, LT.canvas.height - y - h, w, h);
  },

  lt_web_draw_triangles: function(vertices, vertexCount, indices, indexCount) {
    var gl = LT.gl;
    if (!gl) return;
    LT.bindTriangles();
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 6), gl.STREAM_DRAW);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, LT.elements);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, HEAPU16.subarray(indices >> 1, (indices >> 1) + indexCount), gl.STREAM_DRAW);
    gl.drawElements(gl.TRIANGLES, indexCount, gl.UNSIGNED_SHORT, 0);
  },

  lt_web_text_metrics: function(bold, pixels, heightPtr, skipPtr) {
    var m = LT.lineMetrics(bold, pixels);
    HEAP32[heightPtr >> 2] = m[0];
    HEAP32[skipPtr >> 2] = m[1];
  },

  lt_web_text_width: function(text, length, bold, pixels) {
    return LT.width(UTF8ToString(text, length), bold, pixels);
  },

  lt_web_draw_text: function(text, length, bold, pixels, quad, r, g, b, a) {
    var gl = LT.gl;
    if (!gl) return;
    var entry = LT.line(UTF8ToString(text, length), bold, pixels);
    if (!entry.texture) return;
    var q = HEAPF32.subarray(quad >> 2, (quad >> 2) + 8);
    var d = LT.quadData;
    var uv = [0, 0, 1, 0, 1, 1, 0, 1];
    for (var i = 0; i < 4; ++i) {
      d[i * 8] = q[i * 2];
      d[i * 8 + 1] = q[i * 2 + 1];
      d[i * 8 + 2] = r;
      d[i * 8 + 3] = g;
      d[i * 8 + 4] = b;
      d[i * 8 + 5] = a;
      d[i * 8 + 6] = uv[i * 2];
      d[i * 8 + 7] = uv[i * 2 + 1];
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, LT.quad);
    gl.bufferData(gl.ARRAY_BUFFER, d, gl.STREAM_DRAW);
    gl.enableVertexAttribArray(LT.loc.pos);
    gl.enableVertexAttribArray(LT.loc.color);
    gl.enableVertexAttribArray(LT.loc.uv);
    gl.vertexAttribPointer(LT.loc.pos, 2, gl.FLOAT, false, 32, 0);
    gl.vertexAttribPointer(LT.loc.color, 4, gl.FLOAT, false, 32, 8);
    gl.vertexAttribPointer(LT.loc.uv, 2, gl.FLOAT, false, 32, 24);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, entry.texture);
    gl.uniform1f(LT.loc.textured, 1);
    gl.drawArrays(gl.TRIANGLE_FAN, 0, 4);
  },

  lt_web_audio_init: function(rate, frames) {
    LT.audio = {rate: rate, frames: frames, context: null};
    // Browsers let a page sound only after the player has touched it.
    var start = function() { LT.startAudio(); };
    ['pointerdown', 'pointerup', 'keydown', 'touchend'].forEach(function(type) {
      window.addEventListener(type, start, {capture: true, passive: true});
    });
  },

  lt_web_audio_running: function() {
    var a = LT.audio;
    return a && a.context && a.context.state === 'running' && !LT.hidden ? 1 : 0;
  },

  lt_web_audio_suspend: function(suspended) {
    LT.hidden = !!suspended;
    var a = LT.audio;
    if (!a || !a.context) return;
    if (suspended) a.context.suspend().catch(function() {});
    else a.context.resume().catch(function() {});
  },

  lt_web_save_open__deps: ['$FS'],
  lt_web_save_open: function(folderPtr) {
    var folder = UTF8ToString(folderPtr);
    var prefix = 'looptrail:';
    var storage = LT.storage();
    try {
      FS.mkdir(folder);
    } catch (e) {
    }
    if (!storage) {
      LT.warnOnce('storage', 'the browser keeps no local storage for this page; progress lasts until it is closed');
      return;
    }
    var stored = function(name) {
      return name.length > 0 && name.indexOf('/') < 0 && name !== '.' && name !== '..';
    };
    for (var i = 0; i < storage.length; ++i) {
      var key = storage.key(i);
      if (key === null || key.indexOf(prefix) !== 0) continue;
      var name = key.substring(prefix.length);
      if (!stored(name)) continue;
      FS.writeFile(folder + '/' + name, LT.textToBytes(storage.getItem(key) || ''));
    }
    // The name of a file directly in the folder, or null.
    var inFolder = function(path) {
      path = String(path);
      if (path.indexOf(folder + '/') !== 0) return null;
      var name = path.substring(folder.length + 1);
      return name.length > 0 && name.indexOf('/') < 0 ? name : null;
    };
    var rename = FS.rename;
    FS.rename = function(oldPath, newPath) {
      var from = inFolder(oldPath);
      var to = inFolder(newPath);
      if (to !== null) {
        // Stored first: when the browser refuses (its quota is full), the rename fails as
        // a full disk would, and the game keeps its values in memory and says so.
        try {
          storage.setItem(prefix + to, LT.bytesToText(FS.readFile(oldPath)));
        } catch (e) {
          throw new FS.ErrnoError({{{ cDefine('ENOSPC') }}});
        }
      }
      rename(oldPath, newPath);
      if (from !== null && from !== to) storage.removeItem(prefix + from);
    };
    var unlink = FS.unlink;
    FS.unlink = function(path) {
      unlink(path);
      var name = inFolder(path);
      if (name !== null) storage.removeItem(prefix + name);
    };
    // Brings a file of the folder to what the storage holds (another tab may have written it):
    // a new file put in place by a rename, so the game sees that it changed, or none.
    LT.saveFollow = function(name) {
      if (!stored(name)) return;
      var file = folder + '/' + name;
      var text = storage.getItem(prefix + name);
      var current = null;
      try {
        current = LT.bytesToText(FS.readFile(file));
      } catch (e) {
      }
      if (text === current) return;
      if (text === null) {
        unlink(file);
        return;
      }
      FS.writeFile(folder + '/.from-another-tab', LT.textToBytes(text));
      rename(folder + '/.from-another-tab', file);
    };
    LT.saveFolder = folder;
    // Other tabs of the game write the same storage: their writes reach this tab's folder.
    window.addEventListener('storage', function(e) {
      if (e.storageArea !== storage || e.key === null || e.key.indexOf(prefix) !== 0) return;
      try {
        LT.saveFollow(e.key.substring(prefix.length));
      } catch (err) {
        LT.warnOnce('follow', 'another tab\'s save could not be followed: ' + err);
      }
    });
  },

  lt_web_save_refresh: function(pathPtr) {
    if (!LT.saveFollow) return;
    var path = UTF8ToString(pathPtr);
    if (path.indexOf(LT.saveFolder + '/') !== 0) return;
    try {
      LT.saveFollow(path.substring(LT.saveFolder.length + 1));
    } catch (e) {
      LT.warnOnce('follow', 'the save could not be read from the storage again: ' + e);
    }
  },

  lt_web_device: function(lang, langSize, os, osSize, model, modelSize) {
    var language = String(navigator.language || '').toLowerCase().split(/[-_]/)[0];
    if (!/^[a-z]{2,3}$/.test(language)) language = '';
    var ua = String(navigator.userAgent || '');
    var system = 'Web browser';
    var device = 'Web browser';
    var m;
    if ((m = /Android ([0-9.]+)(?:; ([^;)]+))?/.exec(ua))) {
      system = 'Android ' + m[1];
      if (m[2] && m[2] !== 'K') device = m[2].replace(/ Build\/.*$/, '');
    } else if ((m = /(iPhone|iPad)[^)]*OS ([0-9_]+)/.exec(ua))) {
      system = 'iOS ' + m[2].replace(/_/g, '.');
      device = m[1];
    } else if (navigator.platform) {
      system = String(navigator.platform);
    }
    stringToUTF8(language, lang, langSize);
    stringToUTF8(system, os, osSize);
    stringToUTF8(device, model, modelSize);
  },

  lt_web_address_fragment: function(out, size) {
    stringToUTF8(String(location.hash || ''), out, size);
  },

  lt_web_random_seed: function() {
    var words = new Uint32Array(2);
    if (window.crypto && window.crypto.getRandomValues) window.crypto.getRandomValues(words);
    else words[0] = Math.floor(Math.random() * 4294967296);
    // 53 bits: as many as a double carries exactly.
    return (words[0] & 0x1fffff) * 4294967296 + words[1];
  },

  lt_web_start_loop__deps: ['$LT_fetchLater'],
  lt_web_start_loop: function() {
    var canvas = LT.canvas;
    var pointers = new Set();  // pointer ids, while down
    var touch = function(e) { return e.pointerType === 'touch' ? 1 : 0; };
    var at = function(e) {
      var r = canvas.getBoundingClientRect();
      return [(e.clientX - r.left) * canvas.width / Math.max(1, r.width),
              (e.clientY - r.top) * canvas.height / Math.max(1, r.height)];
    };
    canvas.addEventListener('pointerdown', function(e) {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      e.preventDefault();
      try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
      pointers.add(e.pointerId);
      var p = at(e);
      _lt_web_pointer(0, e.pointerId, p[0], p[1], touch(e));
    });
    canvas.addEventListener('pointermove', function(e) {
      var p = at(e);
      _lt_web_pointer(1, e.pointerId, p[0], p[1], touch(e));
    });
    var up = function(kind) {
      return function(e) {
        if (!pointers.has(e.pointerId)) return;
        pointers.delete(e.pointerId);
        var p = at(e);
        _lt_web_pointer(kind, e.pointerId, p[0], p[1], touch(e));
      };
    };
    canvas.addEventListener('wheel', function(e) {
      e.preventDefault();
      // Notches as a mouse wheel counts them, positive away from the player.
      var notches = e.deltaMode === 1 ? -e.deltaY / 3 : e.deltaMode === 2 ? -e.deltaY * 10 : -e.deltaY / 100;
      var p = at(e);
      _lt_web_wheel(p[0], p[1], notches);
    }, {passive: false});
    canvas.addEventListener('pointerup', up(2));
    canvas.addEventListener('pointercancel', up(3));
    // No scrolling, zooming, text selection or menus while playing.
    var stop = function(e) { e.preventDefault(); };
    ['touchstart', 'touchmove', 'gesturestart', 'contextmenu', 'dblclick'].forEach(function(type) {
      canvas.addEventListener(type, stop, {passive: false});
    });
    window.addEventListener('keydown', function(e) {
      if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') {
        e.preventDefault();
        if (!e.repeat) _lt_web_back();
        return;
      }
      // Tab and the arrows move the game's focus; Enter and Space press what it holds.
      var step = {Tab: e.shiftKey ? -1 : 1, ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1}[e.key];
      if (step !== undefined) {
        e.preventDefault();
        _lt_web_key(step, 0);
      } else if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        if (!e.repeat) _lt_web_key(0, 1);
      }
    });
    // The browser's back navigation is the game's back key: the page keeps one entry of
    // its own in the history to come back to.
    history.pushState({looptrail: true}, '');
    window.addEventListener('popstate', function() {
      history.pushState({looptrail: true}, '');
      _lt_web_back();
    });
    document.addEventListener('visibilitychange', function() { _lt_web_visibility(document.hidden ? 1 : 0); });
    if (document.hidden) _lt_web_visibility(1);

    window['looptrail'] = {
      call: function(request) {
        var text = JSON.stringify(request);
        var size = lengthBytesUTF8(text) + 1;
        var p = _malloc(size);
        stringToUTF8(text, p, size);
        _lt_web_test_call(p);
        _free(p);
        return JSON.parse(LT.answer);
      },
    };
    // What each animation frame cost the page, for the benchmark: the time to the first frame
    // and the work of the last frames, in milliseconds.
    var costs = [];
    window['looptrail']['firstFrame'] = null;
    window['looptrail']['laterArrived'] = false;
    window['looptrail']['takeFrameCosts'] = function() {
      var taken = costs;
      costs = [];
      return taken;
    };
    var failed = false;
    var tick = function(t) {
      if (failed) return;
      requestAnimationFrame(tick);
      try {
        var begin = performance.now();
        _lt_web_frame(t);
        var end = performance.now();
        if (window['looptrail']['firstFrame'] === null) {
          window['looptrail']['firstFrame'] = end;
          LT_fetchLater();
        }
        if (costs.length < 36000) costs.push([t, end - begin]);
      } catch (e) {
        failed = true;
        console.error('looptrail: the game stopped: ' + e);
        if (Module['onGameStopped']) Module['onGameStopped'](String(e));
      }
    };
    requestAnimationFrame(tick);
    if (Module['onGameStarted']) Module['onGameStarted']();
  },

  // The installed game on a phone: a window of its own (the manifest's standalone display),
  // not a tab of the browser, on a touch screen.
  $LT_installedOnPhone: function() {
    var display = function(mode) {
      return !!(window.matchMedia && window.matchMedia('(display-mode: ' + mode + ')').matches);
    };
    var standalone = display('standalone') || display('fullscreen') || navigator['standalone'] === true;
    var touch = (navigator.maxTouchPoints || 0) > 0 ||
                !!(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    return standalone && touch;
  },

  lt_web_say: function(text) {
    var region = document.getElementById('say');
    if (region) region.textContent = UTF8ToString(text);
  },

  lt_web_prefers_reduced_motion: function() {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },

  lt_web_can_vibrate__deps: ['$LT_installedOnPhone'],
  lt_web_can_vibrate: function() {
    return typeof navigator.vibrate === 'function' && LT_installedOnPhone() ? 1 : 0;
  },

  lt_web_vibrate: function(milliseconds) {
    try {
      navigator.vibrate(milliseconds);
    } catch (e) {
    }
  },

  // The wake lock is let go by the browser whenever the page is hidden; while the game wants
  // it, it is asked for again when the page shows.
  lt_web_keep_screen_on__deps: ['$LT_installedOnPhone'],
  lt_web_keep_screen_on: function(on) {
    var awake = LT.awake;
    if (!awake) {
      awake = LT.awake = {wanted: false, lock: null, asking: false};
      if (!navigator.wakeLock || typeof navigator.wakeLock.request !== 'function' || !LT_installedOnPhone()) {
        awake.unavailable = true;
        return;
      }
      document.addEventListener('visibilitychange', function() {
        if (!document.hidden && awake.wanted && !awake.lock) awake.ask();
      });
      awake.ask = function() {
        if (awake.asking || document.hidden) return;
        awake.asking = true;
        navigator.wakeLock.request('screen').then(function(lock) {
          awake.asking = false;
          if (!awake.wanted) {
            lock.release().catch(function() {});
            return;
          }
          awake.lock = lock;
          lock.addEventListener('release', function() { if (awake.lock === lock) awake.lock = null; });
        }, function(e) {
          awake.asking = false;
          LT.warnOnce('wakelock', 'the screen may sleep during a round: ' + e);
        });
      };
    }
    if (awake.unavailable) return;
    awake.wanted = !!on;
    if (awake.wanted) {
      if (!awake.lock) awake.ask();
    } else if (awake.lock) {
      var lock = awake.lock;
      awake.lock = null;
      lock.release().catch(function() {});
    }
  },

  lt_web_reload: function() { location.reload(); },

  // The files the game reads only once in a while (the strong white's tables: a hint, a
  // round's review) are not part of the first load: their package is fetched once the first
  // frame shows, and written into its folder all at once. Until then the game asks whether a
  // file is still arriving, and waits for it; a fetch that fails is tried again, sooner when
  // the browser finds its network back.
  $LT_later: {
    packages: [{file: 'looptrail-strong.data', folder: '/levels/strong'}],
    waiting: 0,
    started: false,
  },
  $LT_fetchLater__deps: ['$LT_later', '$FS'],
  $LT_fetchLater: function() {
    if (LT_later.started) return;
    LT_later.started = true;
    var text = new TextDecoder();
    // "name\nsize\nbytes" after one another.
    var unpack = function(bytes, file) {
      var files = [];
      for (var at = 0; at < bytes.length;) {
        var lf = bytes.indexOf(10, at);
        var lf2 = lf < 0 ? -1 : bytes.indexOf(10, lf + 1);
        var size = lf2 < 0 ? NaN : Number(text.decode(bytes.subarray(lf + 1, lf2)));
        var name = lf < 0 ? '' : text.decode(bytes.subarray(at, lf));
        if (!/^[A-Za-z0-9._-]+$/.test(name) || !(size >= 0) || lf2 + 1 + size > bytes.length) {
          throw new Error(file + ': damaged at byte ' + at);
        }
        files.push([name, bytes.subarray(lf2 + 1, lf2 + 1 + size)]);
        at = lf2 + 1 + size;
      }
      return files;
    };
    // The worker keeps these and the rest of what it did not keep on install (the icons).
    var sw = navigator.serviceWorker;
    if (sw && sw.controller) sw.controller.postMessage('keep-the-rest');
    LT_later.packages.forEach(function(p) {
      LT_later.waiting++;
      p.arriving = true;
      var delay = 1000;
      var attempt = function() {
        fetch(p.file, {credentials: 'same-origin'}).then(function(response) {
          if (!response.ok) throw new Error(p.file + ': ' + response.status + ' ' + response.statusText);
          return response.arrayBuffer();
        }).then(function(buffer) {
          var files = unpack(new Uint8Array(buffer), p.file);
          try { FS.mkdirTree(p.folder); } catch (e) {}
          files.forEach(function(f) { FS.writeFile(p.folder + '/' + f[0], f[1]); });
          p.arriving = false;
          LT_later.waiting--;
          if (LT_later.waiting === 0) window['looptrail']['laterArrived'] = true;
        }).catch(function(e) {
          LT.warnOnce('later-' + p.file, 'trying again to fetch ' + p.file + ': ' + e);
          var again = function() {
            window.removeEventListener('online', again);
            clearTimeout(timer);
            attempt();
          };
          var timer = setTimeout(again, delay);
          window.addEventListener('online', again);
          delay = Math.min(delay * 2, 30000);
        });
      };
      attempt();
    });
  },

  lt_web_file_arriving__deps: ['$LT_later'],
  lt_web_file_arriving: function(pathPtr) {
    if (LT_later.waiting === 0) return 0;
    var path = UTF8ToString(pathPtr);
    return LT_later.packages.some(function(p) {
      return p.arriving && path.indexOf(p.folder + '/') === 0;
    }) ? 1 : 0;
  },

  lt_web_open: function(address) {
    var url = UTF8ToString(address);
    // Outside pages open in a new tab beside the game; a mail link goes to the mail program.
    if (/^mailto:/i.test(url)) {
      location.href = url;
      return 1;
    }
    var tab = window.open(url, '_blank', 'noopener,noreferrer');
    return tab || /^https?:/i.test(url) ? 1 : 0;
  },

  // The clipboard: the browser's own where the page may use it, else a copy command on a
  // field of our own; reading asks the browser (which may ask the player), else a field the
  // player pastes into.
  lt_web_clipboard_write: function(text) {
    var t = UTF8ToString(text);
    var byCommand = function() {
      var field = document.createElement('textarea');
      field.value = t;
      field.setAttribute('readonly', '');
      field.style.position = 'fixed';
      field.style.opacity = '0';
      document.body.appendChild(field);
      field.select();
      try { document.execCommand('copy'); } catch (e) {}
      document.body.removeChild(field);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(t).catch(byCommand);
    } else {
      byCommand();
    }
  },

  lt_web_clipboard_read: function(ask) {
    var question = UTF8ToString(ask);
    var answer = function(t) {
      var text = String(t || '');
      var size = lengthBytesUTF8(text) + 1;
      var p = _malloc(size);
      stringToUTF8(text, p, size);
      _lt_web_clipboard_text(p);
      _free(p);
    };
    var byField = function() { answer(window.prompt(question, '')); };
    if (navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then(function(t) { t ? answer(t) : byField(); }, byField);
    } else {
      byField();
    }
  },

  lt_web_can_share: function() { return navigator.share ? 1 : 0; },

  lt_web_share: function(text) {
    var t = UTF8ToString(text);
    navigator.share({text: t}).catch(function() {});
  },

  lt_web_test_answer: function(text) { LT.answer = UTF8ToString(text); },
};

autoAddDeps(LibraryLooptrail, '$LT');
mergeInto(LibraryManager.library, LibraryLooptrail);
