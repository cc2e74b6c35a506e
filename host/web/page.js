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
  function sync() {
    if (state.syncing) { pending = true; return; }
    state.syncing = true;
    Module.FS.syncfs(false, function(error) {
      state.syncing = false;
      if (error) console.error('storage : sync failed', error);
      else state.syncs += 1;
      if (pending) { pending = false; sync(); }
    });
  }
  function inPersistent(path) { return path === kPersistent || path.indexOf(kPersistent + '/') === 0; }

  // The player, or the transport checks of the browser test.
  var program = new URLSearchParams(window.location.search).get('program') === 'checks' ? 'rinto-web-checks'
                                                                                      : 'rinto-game';
  var args = program !== 'rinto-game' ? [] : [
    '--data-dir', kPersistent + '/',
    '--size', Math.max(320, window.innerWidth) + 'x' + Math.max(180, window.innerHeight)];
  var query = new URLSearchParams(window.location.search).get('args');
  if (query) args = args.concat(query.split(/\s+/).filter(function(a) { return a.length; }));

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
