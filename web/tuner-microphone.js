// The tuner page's microphone: asked for when the tuner opens, through the capture worklet the
// recorder uses (the same ring). When recordings already take the microphone, its worklet serves.
'use strict';

var gzTunerMicrophone = (function() {
  var kAsking = 0, kGranted = 1, kRefused = 2, kMissing = 3;
  var state = null;  // null: not asked since the last release
  var own = null;    // the capture's handle, opened for the tuner

  function ringHasRate() {
    var words = new Int32Array(wasmMemory.buffer, Module._gz_capture_ring(), 6);
    return Atomics.load(words, 4) !== 0;
  }

  function open() {
    if (!window.gzMicrophone) return Promise.reject({name: 'NotFoundError'});
    return gzMicrophone.openCapture(function(handle) {
      if (own === handle) release();  // given back, and asked for again at the tuner's next try
    }).then(function(handle) { own = handle; });
  }

  function release() {
    state = null;
    if (!own) return;
    own.close();
    own = null;
  }

  return {
    // Called every frame while the tuner waits: starts the asking once, then tells how it went.
    ask: function() {
      if (state === null) {
        if (window.gzMicrophone && gzMicrophone.choice() === 'microphone') {
          state = kGranted;  // the recordings' microphone is live and fills the ring
        } else {
          state = kAsking;
          open().then(function() { state = kAsking; }, function(e) {
            console.warn('tuner microphone: ' + (e && e.name) + ' ' + (e && e.message || ''));
            state = e && (e.name === 'NotAllowedError' || e.name === 'SecurityError') ? kRefused : kMissing;
          });
        }
      }
      if (state === kAsking && own && ringHasRate()) state = kGranted;
      return state;
    },
    release: function() {
      // The recordings' microphone stays theirs; only what the tuner opened is given back.
      release();
    },
  };
})();
