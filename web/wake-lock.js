// Keeps the phone's screen on while a lesson or a recording runs (the app says when) and for a
// minute after the player last touched or keyed the instrument; the browser lets the lock go when
// the page is hidden, and it is taken again when the page shows while still wanted.
'use strict';

var gzWakeLock = (function() {
  // After the last touch or key: a minute (the browser tests shorten it by setting gzTestWakeLockMs
  // before the page's scripts run; nothing a player does sets it).
  var kPlayedMs = window.gzTestWakeLockMs > 0 ? window.gzTestWakeLockMs : 60000;
  var lessonOrRecording = false;
  var lastPlayed = -Infinity;
  var sentinel = null;     // the held lock
  var asking = null;
  var timer = null;
  var log = [];            // 'held' / 'released', for tests and diagnosis
  var refused = false;     // the browser said no (and the page said so)

  function wanted() { return lessonOrRecording || performance.now() - lastPlayed < kPlayedMs; }

  function update() {
    clearTimeout(timer);
    timer = null;
    if (!navigator.wakeLock) return;
    if (wanted()) {
      if (!sentinel && !asking && document.visibilityState === 'visible') {
        asking = navigator.wakeLock.request('screen').then(function(s) {
          asking = null;
          sentinel = s;
          log.push('held');
          s.addEventListener('release', function() {
            if (sentinel === s) sentinel = null;
            log.push('released');
          });
          if (!wanted()) update();
        }, function(e) {
          asking = null;
          if (!refused) console.warn('wake lock: the screen may sleep (' + e.name + ': ' + e.message + ')');
          refused = true;  // said once; asked again at the next change
        });
      }
      if (!lessonOrRecording) timer = setTimeout(update, Math.max(0, kPlayedMs - (performance.now() - lastPlayed)) + 50);
    } else if (sentinel) {
      var s = sentinel;
      sentinel = null;
      s.release();
    }
  }

  function played() {
    lastPlayed = performance.now();
    if (!sentinel || !timer) update();
  }

  ['touchstart', 'pointerdown', 'keydown'].forEach(function(type) {
    addEventListener(type, function(e) {
      if (type === 'keydown' || (e.target && e.target.id === 'canvas')) played();
    }, {capture: true, passive: true});
  });
  document.addEventListener('visibilitychange', update);

  return {
    // Told by the app whenever a lesson or a recording begins or ends.
    busy: function(now) {
      lessonOrRecording = now;
      update();
    },
    held: function() { return !!sentinel; },
    log: log,
  };
})();
