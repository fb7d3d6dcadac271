// One tab at a time owns the page's storage, as one desktop program owns its data folder: a Web Lock
// held for the tab's life. A second tab waits behind a notice that offers to take over; asked, the
// owner finishes its recording, writes what it has, stops writing, lets go and says so.
'use strict';

var gzTabOwner = (function() {
  var kLock = 'guzheng-storage';
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('guzheng-storage') : null;
  var owned = false;
  var letGo = null;      // ends the held lock
  var handingOver = false;
  var granted = null;    // resolves when this tab owns storage

  function notice(which) {
    var box = document.getElementById('other-tab');
    if (!box) return;
    box.hidden = which === null;
    box.querySelectorAll('[data-when]').forEach(function(e) { e.hidden = e.dataset.when !== which; });
  }

  function hold(lock) {
    owned = true;
    notice(null);
    return new Promise(function(resolve) { letGo = resolve; });
  }

  // Resolves once this tab owns storage: at once when no other tab does, else when the owner lets go
  // (the player asked it to, or closed it).
  function acquire() {
    if (granted) return granted;
    granted = new Promise(function(resolve) {
      if (!navigator.locks) {  // nothing to share with: the tab owns what it sees
        owned = true;
        return resolve();
      }
      navigator.locks.request(kLock, {ifAvailable: true}, function(lock) {
        if (lock) {
          resolve();
          return hold(lock);
        }
        console.warn('storage: the instrument is open in another tab; waiting for it');
        notice('elsewhere');
        navigator.locks.request(kLock, function(lock) {
          console.log('storage: this tab now owns storage');
          resolve();
          return hold(lock);
        });
        return null;
      });
    });
    return granted;
  }

  // Asked by another tab: finish, write, stop writing, let go, and say so.
  function handOver() {
    if (!owned || handingOver) return;
    handingOver = true;
    console.warn('storage: another tab takes over; this tab stops writing');
    try {
      if (Module.calledRun) Module.ccall('gz_web_storage_handover', null, [], []);
    } catch (e) {
      console.warn('storage: finishing here before the hand-over failed: ' + e);
    }
    gzStorage.flush().then(function() {
      return gzStorage.stopWriting();
    }).catch(function(e) {
      console.warn('storage: ' + e);
    }).then(function() {
      owned = false;
      notice('taken');
      if (letGo) letGo();
    });
  }

  if (channel) {
    channel.onmessage = function(e) {
      if (e.data && e.data.takeOver) handOver();
    };
  }

  document.addEventListener('DOMContentLoaded', function() {
    var take = document.getElementById('other-tab-take');
    if (take) {
      take.addEventListener('click', function() {
        if (channel) channel.postMessage({takeOver: true});
        notice('waiting');
      });
    }
    var reload = document.getElementById('other-tab-reload');
    if (reload) reload.addEventListener('click', function() { location.reload(); });
  });

  return {
    acquire: acquire,
    owns: function() { return owned; },
  };
})();
