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

  // Requests of the download thread, run by the page's fetch on the main thread. The thread
  // starts one, then polls it and takes its body in pieces; the page keeps at most kHeld bytes
  // it has not taken, so a slow taker slows the download instead of filling the memory.
  $RintoFetch: {
    kHeld: 8 << 20,
    next: 1,
    requests: {},
  },

  rinto_fetch_start__deps: ['$RintoFetch'],
  rinto_fetch_start__proxy: 'sync',
  rinto_fetch_start: function(url, head) {
    var id = RintoFetch.next++;
    var request = {state: 0, status: 0, length: -1, url: '', error: '', chunks: [], held: 0, resume: null,
                   controller: new AbortController()};
    RintoFetch.requests[id] = request;
    var fail = function(error) {
      if (request.state === 3) return;
      request.error = String((error && error.message) || error);
      request.state = 4;
    };
    fetch(UTF8ToString(url), {method: head ? 'HEAD' : 'GET', cache: 'no-store', redirect: 'follow',
                              signal: request.controller.signal})
        .then(function(response) {
          request.status = response.status;
          request.url = response.url;
          var length = response.headers.get('Content-Length');
          request.length = length !== null && /^[0-9]+$/.test(length) ? Number(length) : -1;
          request.state = 1;
          if (head || !response.body) {
            request.state = 3;
            return;
          }
          var reader = response.body.getReader();
          var pump = function() {
            return reader.read().then(function(part) {
              if (part.done) {
                request.state = 3;
                return;
              }
              request.chunks.push(part.value);
              request.held += part.value.length;
              if (request.held < RintoFetch.kHeld) return pump();
              return new Promise(function(resolve) { request.resume = resolve; }).then(pump);
            });
          };
          return pump();
        })
        .catch(fail);
    return id;
  },

  // 0 waiting for the headers, 1 headers in (status, length and final address known), 3 body
  // complete, 4 failed; `info` gets the status, the length (-1: none) and the bytes held.
  rinto_fetch_poll__deps: ['$RintoFetch'],
  rinto_fetch_poll__proxy: 'sync',
  rinto_fetch_poll: function(id, info) {
    var request = RintoFetch.requests[id];
    if (!request) return 4;
    HEAPF64[info >> 3] = request.status;
    HEAPF64[(info >> 3) + 1] = request.length;
    HEAPF64[(info >> 3) + 2] = request.held;
    return request.state;
  },

  // Copies up to `capacity` held bytes to `out`; returns how many.
  rinto_fetch_take__deps: ['$RintoFetch'],
  rinto_fetch_take__proxy: 'sync',
  rinto_fetch_take: function(id, out, capacity) {
    var request = RintoFetch.requests[id];
    if (!request) return 0;
    var taken = 0;
    while (request.chunks.length && taken < capacity) {
      var chunk = request.chunks[0];
      var count = Math.min(chunk.length, capacity - taken);
      HEAPU8.set(chunk.subarray(0, count), out + taken);
      taken += count;
      if (count === chunk.length) request.chunks.shift();
      else request.chunks[0] = chunk.subarray(count);
    }
    request.held -= taken;
    if (request.resume && request.held < RintoFetch.kHeld) {
      var resume = request.resume;
      request.resume = null;
      resume();
    }
    return taken;
  },

  // The failure's text (state 4) or the final address (after redirects), as UTF-8 into `out`.
  rinto_fetch_text__deps: ['$RintoFetch'],
  rinto_fetch_text__proxy: 'sync',
  rinto_fetch_text: function(id, which, out, capacity) {
    var request = RintoFetch.requests[id];
    stringToUTF8(request ? (which ? request.url : request.error) : 'no such request', out, capacity);
  },

  // Stops the request if it still runs and forgets it.
  rinto_fetch_end__deps: ['$RintoFetch'],
  rinto_fetch_end__proxy: 'sync',
  rinto_fetch_end: function(id) {
    var request = RintoFetch.requests[id];
    if (!request) return;
    if (request.state < 3) request.controller.abort();
    if (request.resume) request.resume();
    delete RintoFetch.requests[id];
  },

  // Movies: an MP4 byte range of an archive in the file system, played by a video element of
  // the page, whose pictures are copied into the runtime's texture. The element plays the sound
  // itself. GL thread (the main thread) only.
  $RintoVideo: {
    next: 1,
    players: {},
  },

  rinto_video_create__deps: ['$RintoVideo'],
  rinto_video_create: function(path, offsetLow, offsetHigh, sizeBytes) {
    var id = RintoVideo.next++;
    var player = {video: null, url: null, failed: false, frames: 0, uploaded: 0, started: false};
    RintoVideo.players[id] = player;
    try {
      var bytes = new Uint8Array(sizeBytes);
      var stream = FS.open(UTF8ToString(path), 'r');
      var read = FS.read(stream, bytes, 0, sizeBytes, offsetHigh * 4294967296 + offsetLow);
      FS.close(stream);
      if (read !== sizeBytes) throw new Error('short read');
      player.url = URL.createObjectURL(new Blob([bytes], {type: 'video/mp4'}));
      var video = document.createElement('video');
      video.preload = 'auto';
      video.playsInline = true;
      video.onerror = function() { player.failed = true; };
      video.src = player.url;
      player.video = video;
      var count = function() {
        player.frames += 1;
        video.requestVideoFrameCallback(count);
      };
      if (video.requestVideoFrameCallback) video.requestVideoFrameCallback(count);
    } catch (error) {
      console.error('movie : ' + error);
      player.failed = true;
    }
    return id;
  },

  rinto_video_play__deps: ['$RintoVideo'],
  rinto_video_play: function(id, play) {
    var player = RintoVideo.players[id];
    if (!player || !player.video) return;
    if (!play) {
      player.video.pause();
      return;
    }
    player.started = true;
    // Where the page may not start sound yet, the pictures still play.
    player.video.play().catch(function() {
      player.video.muted = true;
      return player.video.play();
    }).catch(function() { player.failed = true; });
  },

  // `info`: failed, ready (a picture is there), ended, time in ms, width, height.
  rinto_video_state__deps: ['$RintoVideo'],
  rinto_video_state: function(id, info) {
    var player = RintoVideo.players[id];
    var video = player && player.video;
    var values = [!video || player.failed ? 1 : 0, video && video.readyState >= 2 ? 1 : 0,
                  video && video.ended ? 1 : 0, video ? video.currentTime * 1000 : 0,
                  video ? video.videoWidth : 0, video ? video.videoHeight : 0];
    for (var i = 0; i < values.length; ++i) HEAPF64[(info >> 3) + i] = values[i];
  },

  // Copies the element's picture into the 2D texture `texture` when it shows a newer one than
  // the last copy; 1 when it did. The caller's 2D binding is kept.
  rinto_video_upload__deps: ['$RintoVideo'],
  rinto_video_upload: function(id, texture) {
    var player = RintoVideo.players[id];
    var video = player && player.video;
    if (!video || player.failed || video.readyState < 2 || !player.started) return 0;
    var fresh = video.requestVideoFrameCallback ? player.frames !== player.uploaded
                                                : video.currentTime !== player.uploadedTime;
    if (!fresh) return 0;
    var previous = GLctx.getParameter(GLctx.TEXTURE_BINDING_2D);
    GLctx.bindTexture(GLctx.TEXTURE_2D, GL.textures[texture]);
    GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, GLctx.RGBA, GLctx.UNSIGNED_BYTE, video);
    GLctx.bindTexture(GLctx.TEXTURE_2D, previous);
    player.uploaded = player.frames;
    player.uploadedTime = video.currentTime;
    return 1;
  },

  rinto_video_destroy__deps: ['$RintoVideo'],
  rinto_video_destroy: function(id) {
    var player = RintoVideo.players[id];
    if (!player) return;
    if (player.video) {
      player.video.pause();
      player.video.removeAttribute('src');
      player.video.load();
    }
    if (player.url) URL.revokeObjectURL(player.url);
    delete RintoVideo.players[id];
  },
});
