// The page's persistent storage: the app's writable folder (/data) in IndexedDB through emscripten's
// IDBFS, loaded before main starts and written back after every change to it; the recordings' files
// beside it on disk (streamed-files.js), never in memory. Only the tab that owns storage
// (tab-owner.js) reads or writes it.
'use strict';

var gzStorage = {
  root: '/data',
  syncing: false,   // a write-back is running
  pending: false,   // something changed since it began
  wantedMs: null,   // the shortest wait asked for since then
  timer: null,      // the next write-back, when one is waiting
  due: 0,           // when it runs (performance.now())
  failures: 0,      // write-backs failed in a row
  ready: false,
  lastError: null,
  synced: 0,        // write-backs finished, for tests and diagnosis
  busyMs: 0,        // time they took, all together
  lastMs: 0,        // and the last one

  // A write-back copies each changed file in memory whole (the recordings' files are on disk, not
  // among them). Writes into an open file (SQLite's working copy) are folded into one write-back per
  // wait: at least this long, and ten times what the last write-back took. Every other change (a
  // file closed, renamed, removed: the settings, SQLite's journal at a commit) is written back at once.
  kWriteFoldMs: 2000,
  kFoldFactor: 10,
  kRetryMs: 500,     // after a failed write-back, doubled for each failure in a row
  kMaxRetryMs: 8000,

  // Writes /data back to IndexedDB within `waitMs` (0: after the current task, so that a run of
  // changes ends up in one write-back), or after the running write-back when there is one.
  schedule: function(waitMs) {
    if (!gzStorage.ready || !gzTabOwner.owns()) return;
    waitMs = waitMs || 0;
    gzStorage.pending = true;
    gzStorage.wantedMs = gzStorage.wantedMs === null ? waitMs : Math.min(gzStorage.wantedMs, waitMs);
    if (gzStorage.syncing) return;
    var due = performance.now() + waitMs;
    if (gzStorage.timer !== null) {
      if (gzStorage.due <= due) return;
      clearTimeout(gzStorage.timer);
    }
    gzStorage.due = due;
    gzStorage.timer = setTimeout(gzStorage.writeBack, waitMs);
  },

  writeBack: function() {
    gzStorage.timer = null;
    if (!gzTabOwner.owns()) return;
    gzStorage.syncing = true;
    gzStorage.pending = false;
    gzStorage.wantedMs = null;
    // A file moved among the recordings is on disk before its old place leaves IndexedDB.
    gzStreamedFiles.flush().catch(function() {}).then(function() {
      if (!gzTabOwner.owns()) {
        gzStorage.syncing = false;
        return;
      }
      gzStorage.sync();
    });
  },

  sync: function() {
    var began = performance.now();
    FS.syncfs(false, function(error) {
      gzStorage.syncing = false;
      gzStorage.synced++;
      gzStorage.lastMs = performance.now() - began;
      gzStorage.busyMs += gzStorage.lastMs;
      var wait = gzStorage.wantedMs || 0;
      if (error) {
        // A file that moved while the write-back ran (a recording being published), a full quota:
        // what did not reach IndexedDB is tried again, so nothing is left unsaved.
        gzStorage.lastError = String(error);
        wait = Math.min(gzStorage.kMaxRetryMs, gzStorage.kRetryMs * Math.pow(2, gzStorage.failures++));
        console.warn('storage: saving ' + gzStorage.root + ' to IndexedDB failed: ' + error + '; trying again in ' +
                     wait + ' ms');
        gzStorage.pending = true;
      } else {
        gzStorage.failures = 0;
      }
      if (gzStorage.pending) {
        gzStorage.pending = false;
        gzStorage.wantedMs = null;
        gzStorage.schedule(wait);
      }
    });
  },

  // Resolves once every change made so far is stored (a folded write is written back now).
  flush: function() {
    if (gzStorage.pending && !gzStorage.syncing) gzStorage.schedule(0);
    return gzStreamedFiles.flush().then(function() {
      return new Promise(function(resolve) {
        (function wait() {
          if (!gzStorage.syncing && !gzStorage.pending) resolve(gzStorage.synced);
          else setTimeout(wait, 20);
        })();
      });
    });
  },

  // This tab writes nothing more (another tab owns storage now).
  stopWriting: function() {
    clearTimeout(gzStorage.timer);
    gzStorage.timer = null;
    gzStorage.pending = false;
    return gzStreamedFiles.stopWriting();
  },

  // A stored file, whole, as a File: read from disk only now (played, downloaded, shared).
  file: function(path, type) { return gzStreamedFiles.file(path, type || ''); },

  // What the origin's storage holds and may hold (bytes), where the browser says.
  usage: function() {
    if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve(null);
    return navigator.storage.estimate().catch(function() { return null; });
  },

  // Asks the browser once to keep storage under pressure (once the player keeps a recording).
  persist: function() {
    if (gzStorage.persistAsked || !navigator.storage || !navigator.storage.persist) return;
    gzStorage.persistAsked = true;
    navigator.storage.persisted().then(function(already) {
      return already || navigator.storage.persist();
    }).then(function(kept) {
      console.log('storage: ' + (kept ? 'kept by the browser under storage pressure' : 'may be cleared by the browser under storage pressure'));
    }, function() {});
  },
  persistAsked: false,

  inRoot: function(path) {
    return typeof path === 'string' && (path === gzStorage.root || path.indexOf(gzStorage.root + '/') === 0);
  },
};

// IndexedDB keeps what is in memory (folders too); the recordings' files are on disk instead.
function gzLeaveDiskFilesOut(idbfs) {
  var getLocalSet = idbfs.getLocalSet;
  idbfs.getLocalSet = function(mount, callback) {
    getLocalSet(mount, function(error, set) {
      if (set && gzStreamedFiles.available()) {
        Object.keys(set.entries).forEach(function(path) {
          var onDisk = false;
          try {
            onDisk = gzStreamedFiles.isOnDisk(FS.lookupPath(path).node);
          } catch (e) { /* gone since it was listed */ }
          if (onDisk) delete set.entries[path];
        });
      }
      callback(error, set);
    });
  };
}

Module.preRun.push(function mountStorage() {
  FS.mkdirTree(gzStorage.root);
  var idbfs = FS.filesystems.IDBFS;
  Module.addRunDependency('gz-storage');
  gzTabOwner.acquire().then(function() {
    if (!idbfs || typeof indexedDB === 'undefined') {
      console.warn('storage: no IndexedDB here, ' + gzStorage.root + ' lasts only as long as the page');
      Module.removeRunDependency('gz-storage');
      return;
    }
    gzLeaveDiskFilesOut(idbfs);
    FS.mount(idbfs, {}, gzStorage.root);
    FS.syncfs(true, function(error) {
      if (error) console.warn('storage: reading ' + gzStorage.root + ' from IndexedDB failed: ' + error);
      gzStreamedFiles.start().then(startWriteBacks);
    });
  });

  function startWriteBacks() {
    gzStorage.ready = true;
    // Every file system call that changes something under the root schedules a write-back
    // (SQLite and streamed WAVs write through open files: a write is a change too).
    var touches = function(value) {
      return gzStorage.inRoot(typeof value === 'string' ? value : value && value.path);
    };
    var onDisk = function(stream) { return gzStreamedFiles.isOnDisk(stream && stream.node); };
    ['write', 'close', 'unlink', 'rmdir', 'rename', 'mkdir', 'truncate', 'ftruncate'].forEach(function(name) {
      var original = FS[name];
      FS[name] = function() {
        var result = original.apply(FS, arguments);
        if (name === 'write' || name === 'close') {
          if (onDisk(arguments[0])) return result;  // the disk has it already
          if (touches(arguments[0])) {
            gzStorage.schedule(name === 'close' ? 0 : Math.max(gzStorage.kWriteFoldMs, gzStorage.kFoldFactor * gzStorage.lastMs));
          }
        } else if (name === 'ftruncate') {  // given a descriptor, not a path
          gzStorage.schedule(0);
        } else if (touches(arguments[0]) || (name === 'rename' && touches(arguments[1]))) {
          gzStorage.schedule(0);
        }
        return result;
      };
    });
    // Files an earlier build kept in IndexedDB and now on disk leave IndexedDB.
    gzStorage.schedule(0);
    Module.removeRunDependency('gz-storage');
  }
});

// A tab going away gets one more chance to save what is still pending.
addEventListener('visibilitychange', function() {
  if (document.visibilityState !== 'hidden') return;
  if (gzStorage.pending) gzStorage.schedule(0);
  gzStreamedFiles.flush();
});
addEventListener('pagehide', function() { gzStreamedFiles.flush(); });
