// The player's own browser functions, linked with --js-library. Text goes through a 2D canvas;
// each function runs on the page's main thread (proxied there when a worker calls).
mergeInto(LibraryManager.library, {
  $RintoText: {
    canvas: null,
    lines: [],
    context: function(family, pixelSize) {
      if (!RintoText.canvas) {
        RintoText.canvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1)
                                                                  : document.createElement('canvas');
      }
      var context = RintoText.canvas.getContext('2d', {willReadFrequently: true});
      if (!context) return null;
      context.font = pixelSize + 'px ' + family;
      return context;
    },
    metrics: function(context, pixelSize) {
      var m = context.measureText('\u56fdHg');
      var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : pixelSize * 0.88;
      var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : pixelSize * 0.24;
      return {ascent: Math.ceil(ascent), height: Math.ceil(ascent) + Math.ceil(descent)};
    },
  },

  rinto_text_available__deps: ['$RintoText'],
  rinto_text_available__proxy: 'sync',
  rinto_text_available: function() {
    return RintoText.context('sans-serif', 16) ? 1 : 0;
  },

  rinto_text_line_height__deps: ['$RintoText'],
  rinto_text_line_height__proxy: 'sync',
  rinto_text_line_height: function(family, pixelSize) {
    var context = RintoText.context(UTF8ToString(family), pixelSize);
    return context ? RintoText.metrics(context, pixelSize).height : 0;
  },

  // Breaks at '\n' and, with maxWidth > 0, before a character that would cross it; keeps each
  // line's coverage for the two calls below.
  rinto_text_layout__deps: ['$RintoText'],
  rinto_text_layout__proxy: 'sync',
  rinto_text_layout: function(family, text, pixelSize, maxWidth) {
    RintoText.lines = [];
    var context = RintoText.context(UTF8ToString(family), pixelSize);
    if (!context) return 0;
    var metrics = RintoText.metrics(context, pixelSize);
    var pieces = [];
    UTF8ToString(text).replace(/\r/g, '').replace(/\t/g, ' ').split('\n').forEach(function(line) {
      var current = '';
      Array.from(line).forEach(function(ch) {
        if (maxWidth > 0 && current !== '' && context.measureText(current + ch).width > maxWidth) {
          pieces.push(current);
          current = '';
        }
        current += ch;
      });
      pieces.push(current);
    });
    pieces.forEach(function(piece) {
      var width = Math.max(1, Math.ceil(context.measureText(piece).width));
      var canvas = RintoText.canvas;
      canvas.width = width;
      canvas.height = Math.max(1, metrics.height);
      // Resizing resets the state.
      context = RintoText.context(UTF8ToString(family), pixelSize);
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.fillStyle = '#fff';
      context.textBaseline = 'alphabetic';
      context.fillText(piece, 0, metrics.ascent);
      var rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      var coverage = new Uint8Array(canvas.width * canvas.height);
      for (var i = 0; i < coverage.length; ++i) coverage[i] = rgba[i * 4 + 3];
      RintoText.lines.push({width: width, coverage: coverage});
    });
    return RintoText.lines.length;
  },

  rinto_text_line_width__deps: ['$RintoText'],
  rinto_text_line_width__proxy: 'sync',
  rinto_text_line_width: function(line) {
    return RintoText.lines[line] ? RintoText.lines[line].width : 0;
  },

  rinto_text_line_copy__deps: ['$RintoText'],
  rinto_text_line_copy__proxy: 'sync',
  rinto_text_line_copy: function(line, out) {
    if (RintoText.lines[line]) HEAPU8.set(RintoText.lines[line].coverage, out);
  },

  // The render core keeps its vertices in memory, which WebGL emulates with a buffer of its
  // own per draw, and reads the enabled state of each attribute every frame (GLStatus,
  // SetVertexArray). That state is WebGL's own and right; emscripten's version warns on every
  // such call, which would flood the console and cost more than the frame.
  glGetVertexAttribiv__sig: 'viii',
  glGetVertexAttribiv: function(index, pname, params) {
    if (!params) {
      GL.recordError(0x501 /* GL_INVALID_VALUE */);
      return;
    }
    var data = GLctx.getVertexAttrib(index, pname);
    if (pname == 0x889F /* VERTEX_ATTRIB_ARRAY_BUFFER_BINDING */) {
      HEAP32[params >> 2] = data && data['name'];
    } else if (typeof data == 'number' || typeof data == 'boolean') {
      HEAP32[params >> 2] = data;
    } else {
      for (var i = 0; i < data.length; i++) HEAP32[(params >> 2) + i] = data[i];
    }
  },
});
