// Starts the player in this page: its flags from the address (?args=--seed%207 ...), the
// persistent folder mounted and loaded before main, every atomic replace in it (a save, an
// installed download) written back to the browser's storage, the sound started by the first
// touch or key, and the log kept for whoever drives the page (window.rinto; files it sets in
// window.rintoFiles before the page loads are written before main).
'use strict';

(function() {
  var kPersistent = '/rinto';
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var state = window.rinto = {log: [], exitStatus: null, syncs: 0, syncing: false, ready: false};

  function show(text) { status.textContent = text; }

  if (!window.crossOriginIsolated) {
    show('このページはクロスオリジン分離 (COOP/COEP) のヘッダー付きで配信してください。');
    return;
  }

  // Writes the persistent folder back; a change during a write queues one more.
  var pending = false;
  var failures = 0;
  function sync() {
    if (state.syncing) { pending = true; return; }
    state.syncing = true;
    Module.FS.syncfs(false, function(error) {
      state.syncing = false;
      // A file that went while the folder was being walked (an install renames and removes
      // several) fails the write; the next one picks the folder up as it is then.
      // Five failures in a row (storage full or refused) wait for the next change instead.
      if (error) {
        console.error('storage : write-back failed', error);
        failures += 1;
        if (failures < 5) pending = true;
      } else {
        failures = 0;
        state.syncs += 1;
      }
      if (pending) {
        pending = false;
        setTimeout(sync, error ? 200 : 0);
      }
    });
  }
  function inPersistent(path) { return path === kPersistent || path.indexOf(kPersistent + '/') === 0; }

  // The player, or the transport checks of the browser test.
  var program = new URLSearchParams(window.location.search).get('program') === 'checks' ? 'rinto-web-checks'
                                                                                      : 'rinto-game';
  // The content server is the page's own (scripts/web.sh puts the published tree beside it).
  var origin = window.location.origin;
  var args = program !== 'rinto-game' ? [] : [
    '--data-dir', kPersistent + '/',
    '--size', Math.max(320, window.innerWidth) + 'x' + Math.max(180, window.innerHeight),
    '--set', 'server-url=' + origin + '/release/', '--set', 'test-server-url=' + origin + '/test/'];
  // A link can carry flags that steer play; flags that pick where content comes from or where
  // data goes (--set, --data-dir, ...) are the page's own and never taken from the address.
  var kAddressFlags = ['--new-game', '--auto', '--skip', '--quit-after-story', '--selector', '--load',
                       '--answers', '--trace', '--fixed-step', '--real-time', '--no-audio', '--frames',
                       '--screenshot-every', '--screenshot-dir', '--input', '--log', '--audio-wav', '--seed'];
  var query = new URLSearchParams(window.location.search).get('args');
  var refused = false;
  (query ? query.split(/\s+/) : []).forEach(function(a) {
    if (!a.length) return;
    if (a.indexOf('--') === 0) refused = kAddressFlags.indexOf(a) < 0;
    if (refused) {
      console.log('page: ' + a + ' is not taken from the address');
      return;
    }
    args.push(a);
  });

  function line(text) {
    state.log.push(text);
    console.log(text);
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: line,
    printErr: line,
    preRun: [function() {
      var FS = Module.FS;
      // Files a driver of the page hands in before the start (input scripts, answers): text, or
      // arrays of byte values.
      Object.keys(window.rintoFiles || {}).forEach(function(path) {
        var folder = path.substring(0, path.lastIndexOf('/'));
        if (folder) FS.mkdirTree(folder);
        var data = window.rintoFiles[path];
        FS.writeFile(path, typeof data === 'string' ? data : new Uint8Array(data));
      });
      FS.mkdir(kPersistent);
      FS.mount(Module.IDBFS, {}, kPersistent);
      Module.addRunDependency('rinto-storage');
      FS.syncfs(true, function(error) {
        if (error) console.error('storage : load failed', error);
        // The player replaces files by renaming a finished copy over them (saves, downloads):
        // each rename or removal in the folder is the moment to write it back.
        var rename = FS.rename;
        FS.rename = function(from, to) {
          rename(from, to);
          if (inPersistent(to)) sync();
        };
        var unlink = FS.unlink;
        FS.unlink = function(path) {
          unlink(path);
          if (inPersistent(path)) sync();
        };
        Module.removeRunDependency('rinto-storage');
      });
    }],
    onRuntimeInitialized: function() { state.ready = true; show(''); },
    onExit: function(code) { state.exitStatus = code; },
    onAbort: function(what) { state.exitStatus = 'abort'; show('エラーが発生しました : ' + what); },
  };

  // The host saves and restores the GL state around every call into the game, so each frame
  // reads the clear values, blending, depth, stencil and culling state a few times. Chromium
  // answers those reads by a round trip to its GPU process that waits for the drawing queued
  // before it, which would cost more than the frame itself. A copy of that state kept here, from
  // the context's own answers once and then from every call that sets it, answers instead.
  function shadowState(gl) {
    var kept = {};
    gl.rintoShadowed = kept;
    var keep = function(pname) { kept[pname] = gl.getParameter(pname); };
    [0x0C22, 0x0B73, 0x0B91, 0x80C9, 0x80C8, 0x80CB, 0x80CA, 0x8009, 0x883D, 0x0B92, 0x0B97, 0x0B93,
     0x8800, 0x8CA3, 0x8CA4, 0x0B94, 0x0B95, 0x0B96, 0x8801, 0x8802, 0x8803, 0x0B98, 0x8CA5, 0x0B74,
     0x0B72, 0x0B45, 0x0B46, 0x0BE2, 0x0B44, 0x0B71, 0x0B90, 0x0C11].forEach(keep);
    var set = function(values) {
      for (var pname in values) kept[pname] = values[pname];
    };
    var wrap = function(name, after) {
      var original = gl[name].bind(gl);
      gl[name] = function() {
        original.apply(null, arguments);
        after.apply(null, arguments);
      };
    };
    wrap('clearColor', function(r, g, b, a) { set({0x0C22: new Float32Array([r, g, b, a])}); });
    wrap('clearDepth', function(d) { set({0x0B73: Math.min(1, Math.max(0, d))}); });
    wrap('clearStencil', function(s) { set({0x0B91: s}); });
    wrap('blendFunc', function(src, dst) { set({0x80C9: src, 0x80CB: src, 0x80C8: dst, 0x80CA: dst}); });
    wrap('blendFuncSeparate', function(sr, dr, sa, da) { set({0x80C9: sr, 0x80C8: dr, 0x80CB: sa, 0x80CA: da}); });
    wrap('blendEquation', function(mode) { set({0x8009: mode, 0x883D: mode}); });
    wrap('blendEquationSeparate', function(rgb, alpha) { set({0x8009: rgb, 0x883D: alpha}); });
    var stencilFunc = function(face, func, ref, mask) {
      if (face !== 0x0405) set({0x0B92: func, 0x0B97: ref, 0x0B93: mask >>> 0});
      if (face !== 0x0404) set({0x8800: func, 0x8CA3: ref, 0x8CA4: mask >>> 0});
    };
    wrap('stencilFunc', function(func, ref, mask) { stencilFunc(0x0408, func, ref, mask); });
    wrap('stencilFuncSeparate', stencilFunc);
    var stencilOp = function(face, fail, zfail, zpass) {
      if (face !== 0x0405) set({0x0B94: fail, 0x0B95: zfail, 0x0B96: zpass});
      if (face !== 0x0404) set({0x8801: fail, 0x8802: zfail, 0x8803: zpass});
    };
    wrap('stencilOp', function(fail, zfail, zpass) { stencilOp(0x0408, fail, zfail, zpass); });
    wrap('stencilOpSeparate', stencilOp);
    var stencilMask = function(face, mask) {
      if (face !== 0x0405) set({0x0B98: mask >>> 0});
      if (face !== 0x0404) set({0x8CA5: mask >>> 0});
    };
    wrap('stencilMask', function(mask) { stencilMask(0x0408, mask); });
    wrap('stencilMaskSeparate', stencilMask);
    wrap('depthFunc', function(func) { set({0x0B74: func}); });
    wrap('depthMask', function(flag) { set({0x0B72: !!flag}); });
    wrap('cullFace', function(mode) { set({0x0B45: mode}); });
    wrap('frontFace', function(mode) { set({0x0B46: mode}); });
    // Capabilities, each under its own name as getParameter takes it.
    var capabilities = [0x0BE2, 0x0B44, 0x0B71, 0x0B90, 0x0C11];
    wrap('enable', function(cap) { if (capabilities.indexOf(cap) >= 0) kept[cap] = true; });
    wrap('disable', function(cap) { if (capabilities.indexOf(cap) >= 0) kept[cap] = false; });
    var getParameter = gl.getParameter.bind(gl);
    gl.getParameter = function(pname) {
      if (!(pname in kept)) return getParameter(pname);
      var value = kept[pname];
      return value instanceof Float32Array ? new Float32Array(value) : value;
    };
    var isEnabled = gl.isEnabled.bind(gl);
    gl.isEnabled = function(cap) { return cap in kept && capabilities.indexOf(cap) >= 0 ? kept[cap] : isEnabled(cap); };
    return gl;
  }
  var getContext = canvas.getContext.bind(canvas);
  canvas.getContext = function(type, attributes) {
    var gl = getContext(type, attributes);
    if (gl && (type === 'webgl' || type === 'experimental-webgl') && !gl.rintoShadow) {
      gl.rintoShadow = true;
      state.gl = shadowState(gl);
    }
    return gl;
  };

  // Browsers start sound only after the player has touched the page.
  function resumeAudio() {
    var sdl = window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'keydown', 'touchstart'].forEach(function(type) {
    window.addEventListener(type, resumeAudio, {capture: true});
  });
  canvas.focus();

  var script = document.createElement('script');
  script.src = program + '.js';
  document.body.appendChild(script);
})();
