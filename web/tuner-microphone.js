// The tuner page's microphone: asked for when the tuner opens, through the capture worklet the
// recorder uses (the same ring). When recordings already take the microphone, its worklet serves.
'use strict';

var gzTunerMicrophone = (function() {
  var kAsking = 0, kGranted = 1, kRefused = 2, kMissing = 3;
  var state = null;  // null: not asked since the last release
  var own = null;    // {stream, ctx, node} opened for the tuner

  function ringHasRate() {
    var words = new Int32Array(wasmMemory.buffer, Module._gz_capture_ring(), 6);
    return Atomics.load(words, 4) !== 0;
  }

  function open() {
    var media = navigator.mediaDevices;
    if (!media || !media.getUserMedia || typeof AudioWorkletNode === 'undefined') {
      return Promise.reject({name: 'NotFoundError'});
    }
    var constraints = {audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false}};
    return media.getUserMedia(constraints).then(function(stream) {
      var ctx = new (window.AudioContext || window.webkitAudioContext)();
      var url = Module.locateFile ? Module.locateFile('gz-capture-worklet.js', '') : 'gz-capture-worklet.js';
      return ctx.audioWorklet.addModule(url).then(function() {
        var node = new AudioWorkletNode(ctx, 'gz-capture', {
          numberOfInputs: 1, numberOfOutputs: 0, channelCount: 1, channelCountMode: 'explicit',
          processorOptions: {memory: wasmMemory.buffer, ring: Module._gz_capture_ring()}});
        ctx.createMediaStreamSource(stream).connect(node);
        var resume = function() { if (ctx.state === 'suspended') ctx.resume(); };
        ['touchstart', 'mousedown', 'keydown'].forEach(function(t) { addEventListener(t, resume, true); });
        resume();
        own = {stream: stream, ctx: ctx, node: node, resume: resume};
        // A device unplugged or taken away: given back, and asked for again at the tuner's next try.
        stream.getAudioTracks().forEach(function(track) {
          track.addEventListener('ended', function() {
            if (own && own.stream === stream) release();
          });
        });
      }, function(e) {
        stream.getTracks().forEach(function(t) { t.stop(); });
        ctx.close();
        throw e;
      });
    });
  }

  function release() {
    state = null;
    if (!own) return;
    own.node.port.postMessage({close: true});
    own.stream.getTracks().forEach(function(t) { t.stop(); });
    ['touchstart', 'mousedown', 'keydown'].forEach(function(t) { removeEventListener(t, own.resume, true); });
    own.ctx.close();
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
