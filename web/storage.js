// The page's persistent storage: the app's writable folder (/data) lives in IndexedDB through
// emscripten's IDBFS, loaded before main starts and written back after every change to it.
'use strict';

var gzStorage = {
  root: '/data',
  syncing: false,   // a write-back is running
  pending: false,   // something changed since it began
  ready: false,
  lastError: null,
  synced: 0,        // write-backs finished, for tests and diagnosis

  // Writes /data back to IndexedDB once the current write-back (if any) has finished.
  schedule: function() {
    if (!gzStorage.ready) return;
    gzStorage.pending = true;
    if (gzStorage.syncing) return;
    gzStorage.syncing = true;
    gzStorage.pending = false;
    // After the current task: a run of writes (a WAV, SQLite's journal) ends up in one write-back.
    setTimeout(function() {
      FS.syncfs(false, function(error) {
        gzStorage.syncing = false;
        gzStorage.synced++;
        if (error) {
          gzStorage.lastError = String(error);
          console.warn('storage: saving ' + gzStorage.root + ' to IndexedDB failed: ' + error);
        }
        if (gzStorage.pending) gzStorage.schedule();
      });
    }, 0);
  },

  // Resolves once every change made so far is in IndexedDB.
  flush: function() {
    return new Promise(function(resolve) {
      (function wait() {
        if (!gzStorage.syncing && !gzStorage.pending) resolve(gzStorage.synced);
        else setTimeout(wait, 20);
      })();
    });
  },

  inRoot: function(path) {
    return typeof path === 'string' && (path === gzStorage.root || path.indexOf(gzStorage.root + '/') === 0);
  },
};

Module.preRun.push(function mountStorage() {
  FS.mkdirTree(gzStorage.root);
  var idbfs = FS.filesystems.IDBFS;
  if (!idbfs || typeof indexedDB === 'undefined') {
    console.warn('storage: no IndexedDB here, ' + gzStorage.root + ' lasts only as long as the page');
    return;
  }
  FS.mount(idbfs, {}, gzStorage.root);
  Module.addRunDependency('gz-storage');
  FS.syncfs(true, function(error) {
    if (error) console.warn('storage: reading ' + gzStorage.root + ' from IndexedDB failed: ' + error);
    gzStorage.ready = true;
    // Every file system call that changes something under the root schedules a write-back
    // (SQLite and streamed WAVs write through open files: a write is a change too).
    var touches = function(value) {
      return gzStorage.inRoot(typeof value === 'string' ? value : value && value.path);
    };
    ['write', 'close', 'unlink', 'rmdir', 'rename', 'mkdir', 'truncate', 'ftruncate'].forEach(function(name) {
      var original = FS[name];
      FS[name] = function() {
        var result = original.apply(FS, arguments);
        if (name === 'ftruncate' || touches(arguments[0]) || (name === 'rename' && touches(arguments[1]))) {
          gzStorage.schedule();
        }
        return result;
      };
    });
    Module.removeRunDependency('gz-storage');
  });
});

// A tab going away gets one more chance to save what is still pending.
addEventListener('visibilitychange', function() {
  if (document.visibilityState === 'hidden' && gzStorage.pending) gzStorage.schedule();
});
