// The page's choice of what a recording takes: the instrument's own sound (the default) or, once the
// player picks it and allows it, the microphone, heard through the capture worklet. Remembered in /data.
'use strict';

var gzMicrophone = (function() {
  var kChoiceFile = '/data/record-source';  // "mix" or "microphone"
  var live = null;  // the capture's handle while the page has the microphone
  var asking = null;

  function storedChoice() {
    try {
      return FS.readFile(kChoiceFile, {encoding: 'utf8'}).trim() === 'microphone' ? 'microphone' : 'mix';
    } catch (e) {
      return 'mix';
    }
  }

  function store(choice) {
    try {
      FS.writeFile(kChoiceFile, choice);
    } catch (e) {
      console.warn('microphone: cannot remember the choice in ' + kChoiceFile + ': ' + e);
    }
  }

  function show(choice) {
    document.querySelectorAll('input[name="record-source"]').forEach(function(r) { r.checked = r.value === choice; });
  }

  function tellApp(microphone) { Module.ccall('gz_web_record_source', null, ['number'], [microphone ? 1 : 0]); }

  function release() {
    if (!live) return;
    live.close();
    live = null;
  }

  // Records the mix from now on; `notice` (when given) tells the player why.
  function useMix(notice) {
    release();
    tellApp(false);
    show('mix');
    store('mix');
    if (notice) gzToast(notice);
  }

  function refusal(e) {
    if (e && (e.name === 'NotAllowedError' || e.name === 'SecurityError')) return '未获得麦克风权限，录音将录乐器声';
    return '未找到麦克风，录音将录乐器声';
  }

  // The worklet's script, fetched by the page and handed over as a blob: a worklet's own fetch passes
  // no service worker in some browsers (Firefox), and would fail offline.
  function addWorklet(ctx, name) {
    var url = Module.locateFile ? Module.locateFile(name, '') : name;
    return fetch(url).then(function(r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      return r.blob();
    }).then(function(script) {
      var blobUrl = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
      return ctx.audioWorklet.addModule(blobUrl).finally(function() { URL.revokeObjectURL(blobUrl); });
    });
  }

  // The microphone heard through the capture worklet into the app's ring (the browser asks the player
  // the first time): resolves to a handle whose close() gives it all back; `onEnded` is called when the
  // device goes (unplugged or taken away). The recordings' microphone and the tuner's both open it so.
  function openCapture(onEnded) {
    var media = navigator.mediaDevices;
    if (!media || !media.getUserMedia || typeof AudioWorkletNode === 'undefined') {
      return Promise.reject({name: 'NotFoundError'});
    }
    var constraints = {audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false}};
    return media.getUserMedia(constraints).then(function(stream) {
      var ctx = new (window.AudioContext || window.webkitAudioContext)();
      return addWorklet(ctx, 'gz-capture-worklet.js').then(function() {
        var node = new AudioWorkletNode(ctx, 'gz-capture', {
          numberOfInputs: 1, numberOfOutputs: 0, channelCount: 1, channelCountMode: 'explicit',
          processorOptions: {memory: wasmMemory.buffer, ring: Module._gz_capture_ring()}});
        ctx.createMediaStreamSource(stream).connect(node);
        // Browsers start audio only from a gesture: the next touch, click or key resumes it.
        var resume = function() { if (ctx.state === 'suspended') ctx.resume(); };
        var kGestures = ['touchstart', 'mousedown', 'keydown'];
        kGestures.forEach(function(t) { addEventListener(t, resume, true); });
        resume();
        var handle = {
          close: function() {
            node.port.postMessage({close: true});
            stream.getTracks().forEach(function(t) { t.stop(); });
            kGestures.forEach(function(t) { removeEventListener(t, resume, true); });
            ctx.close();
          },
        };
        stream.getAudioTracks().forEach(function(track) {
          track.addEventListener('ended', function() { if (onEnded) onEnded(handle); });
        });
        return handle;
      }, function(e) {
        stream.getTracks().forEach(function(t) { t.stop(); });
        ctx.close();
        throw e;
      });
    });
  }

  function open() {
    return openCapture(function(handle) {
      if (live === handle) useMix('麦克风已断开，录音将录乐器声');
    }).then(function(handle) { live = handle; });
  }

  function useMicrophone(announce) {
    if (live) return Promise.resolve();
    if (asking) return asking;
    show('microphone');
    store('microphone');
    asking = open().then(function() {
      asking = null;
      tellApp(true);
      if (announce) gzToast('录音将录麦克风');
    }, function(e) {
      asking = null;
      console.warn('microphone: ' + (e && e.name) + ' ' + (e && e.message || ''));
      useMix(refusal(e));
    });
    return asking;
  }

  document.addEventListener('DOMContentLoaded', function() {
    document.querySelectorAll('input[name="record-source"]').forEach(function(r) {
      r.addEventListener('change', function() {
        if (!r.checked) return;
        if (r.value === 'microphone') useMicrophone(true);
        else useMix();
      });
    });
  });

  return {
    // At start: the remembered choice (the browser remembers the permission it was given).
    restore: function() {
      if (storedChoice() === 'microphone') useMicrophone(false);
    },
    choice: function() { return live ? 'microphone' : 'mix'; },
    pending: function() { return asking; },
    openCapture: openCapture,
  };
})();
