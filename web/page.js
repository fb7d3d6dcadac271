// The page's side of the start-up: what the browser must offer, said in words where it does not; the
// emscripten Module (progress, errors, the fonts fetched, registered with the browser and put in the
// file system before main); the app's script started from one copy that its threads share; the help
// pages' music fetched after the first frame; cross-origin isolation through the service worker where
// the host cannot send the headers; a lost WebGL context; full screen on first touch.
'use strict';

// The service worker keeps the build for offline use, within the page's own path. It also gives the
// page COOP/COEP where the host sends no such headers: the mixer thread needs SharedArrayBuffer, which
// needs a cross-origin isolated page, so such a page registers it at once and reloads once when the
// worker first takes it. An isolated page registers it only after its first frame, so that on a first
// visit the worker's copy of the build does not compete with the page's own downloads.
function gzRegisterServiceWorker() {
  if (!('serviceWorker' in navigator) || !self.isSecureContext) return;
  navigator.serviceWorker.register('service-worker.js', {scope: './'}).then(function(reg) {
    if (self.crossOriginIsolated) return;
    if (sessionStorage.getItem('gz-isolating')) return;  // reloaded once already: it did not help
    sessionStorage.setItem('gz-isolating', '1');
    if (reg.active && !navigator.serviceWorker.controller) location.reload();
    navigator.serviceWorker.addEventListener('controllerchange', function() { location.reload(); });
  }, function(e) { console.warn('the page cannot be kept for offline use: ' + e.message); });
}
if (!self.crossOriginIsolated) gzRegisterServiceWorker();

var GZ_FONTS = ['arial.ttf', 'ch_kaisu.ttf'];  // fetched beside the package, into zh-Hans.lproj
var gzFontBytes = [];  // a promise of each font's bytes, started with the app's script

function gzFetchFonts() {
  gzFontBytes = GZ_FONTS.map(function(name) {
    return fetch('fonts/' + name).then(function(r) {
      if (!r.ok) throw new Error('font ' + name + ': HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function(bytes) {
      gzProgress.fonts++;
      gzShowProgress();
      return bytes;
    });
  });
}

function gzStatus(text, fraction) {
  if (gzStopped) return;  // a message is up: the progress that still comes in leaves it alone
  document.getElementById('loading-status').textContent = text;
  if (fraction !== undefined) {
    document.getElementById('bar-fill').style.width = Math.round(Math.min(1, fraction) * 100) + '%';
  }
}

var gzStopped = false;  // a failure or a missing feature is on the screen: nothing overwrites it

// The loading screen turned into a message: what went wrong, in Chinese and English, and what to do.
function gzShowMessage(lines) {
  if (gzStopped) return;
  gzStopped = true;
  var loading = document.getElementById('loading');
  loading.classList.remove('done');
  document.getElementById('bar').style.display = 'none';
  var status = document.getElementById('loading-status');
  status.textContent = '';
  status.style.cssText = 'opacity: 1; max-width: 80vw; text-align: center; line-height: 1.5; font-size: 16px;';
  lines.forEach(function(line) {
    var p = document.createElement('p');
    p.style.margin = '0.3em 0';
    p.textContent = line;
    status.appendChild(p);
  });
}

function gzFail(text) {
  console.error(text);
  gzShowMessage(['古筝没有启动。', text, '请重新加载页面。 Reload the page to try again.']);
}

// A short notice over the running instrument (its sound failed, its picture was lost, its storage
// failed); a tap puts it away.
function gzNotice(zh, en) {
  var box = document.getElementById('gz-notice');
  if (!box) {
    box = document.createElement('div');
    box.id = 'gz-notice';
    box.setAttribute('role', 'alert');
    box.addEventListener('click', function() { box.remove(); });
    box.style.cssText = 'position: fixed; left: 50%; top: 12px; transform: translateX(-50%); max-width: 86vw; ' +
        'padding: 10px 16px; border-radius: 10px; background: rgba(0, 0, 0, 0.85); color: #f4e6c8; ' +
        'font: 16px sans-serif; text-align: center; z-index: 20;';
    document.body.appendChild(box);
  }
  box.textContent = '';
  [zh, en].forEach(function(line) {
    var p = document.createElement('div');
    p.textContent = line;
    box.appendChild(p);
  });
}

// Where the page runs fully: the https address of the development server (its HTTPS port is the
// plain one plus one), or this same address over https.
function gzSecureAddress() {
  var port = location.port ? ':' + (Number(location.port) + 1) : '';
  return 'https://' + location.hostname + port + location.pathname;
}

// What the page needs and this browser lacks, each in Chinese and English; empty when it has it all.
function gzMissingFeatures() {
  var missing = [];
  var isolated = self.crossOriginIsolated && typeof SharedArrayBuffer !== 'undefined';
  if (!self.isSecureContext) {
    missing.push('这个地址不安全（http），浏览器不给声音和线程。 This address is not secure (plain http): the browser ' +
                 'gives no sound thread or shared memory here.');
  } else if (!isolated) {
    missing.push('页面没有跨源隔离（没有 SharedArrayBuffer）。 The page is not cross-origin isolated (no ' +
                 'SharedArrayBuffer): the server must send Cross-Origin-Opener-Policy and -Embedder-Policy.');
  }
  if (typeof AudioWorkletNode === 'undefined' && self.isSecureContext) {
    missing.push('浏览器没有 AudioWorklet。 This browser has no AudioWorklet.');
  }
  var threads = false, simd = false;
  try {
    threads = isolated && new WebAssembly.Memory({initial: 1, maximum: 1, shared: true}).buffer instanceof SharedArrayBuffer;
    // A function returning a v128 constant: valid only where WebAssembly has SIMD.
    simd = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1,
                                                20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]));
  } catch (e) { /* no WebAssembly at all */ }
  if (isolated && !threads) missing.push('浏览器的 WebAssembly 没有线程。 This browser\'s WebAssembly has no threads.');
  if (!simd) missing.push('浏览器的 WebAssembly 没有 SIMD。 This browser\'s WebAssembly has no SIMD.');
  var gl = null;
  try { gl = document.createElement('canvas').getContext('webgl'); } catch (e) {}
  if (!gl) missing.push('无法创建 WebGL 画面。 No WebGL context can be made here (is hardware acceleration off?).');
  else if (gl.getExtension('WEBGL_lose_context')) gl.getExtension('WEBGL_lose_context').loseContext();
  return missing;
}

function gzShowMissing(missing) {
  var lines = ['古筝在这个浏览器里无法运行。 The guzheng cannot run in this browser:'].concat(missing);
  if (!self.isSecureContext || !self.crossOriginIsolated) {
    lines.push('请用 https 地址打开： Open it over https: ' + gzSecureAddress() +
               ' (the address ./run.sh --web prints; accept the certificate warning once), or on the computer ' +
               'that serves it, http://127.0.0.1' + (location.port ? ':' + location.port : '') + location.pathname);
  } else {
    lines.push('请使用最新的 Chrome、Firefox 或 Safari。 Use a current Chrome, Firefox or Safari.');
  }
  gzShowMessage(lines);
}

var gzProgress = {data: 0, dataTotal: 0, fonts: 0};
function gzShowProgress() {
  var parts = gzProgress.dataTotal ? gzProgress.data / gzProgress.dataTotal : 0;
  gzStatus('Loading… ' + Math.round(parts * 100) + '%', 0.9 * parts + 0.1 * gzProgress.fonts / GZ_FONTS.length);
}

var gzLastError = '';  // the app's last error line, shown if it does not start
var Module = {
  canvas: document.getElementById('canvas'),
  print: function(text) { console.log(text); },
  printErr: function(text) {
    if (/error|fail|cannot|abort/i.test(text)) gzLastError = text;
    console.warn(text);
  },
  // Files beside the page (the app's script is started from a blob, which has no folder of its own).
  locateFile: function(name) { return new URL(name, document.baseURI).href; },
  // The file packager reports "Downloading data... (loaded/total)".
  setStatus: function(text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) {
      gzProgress.data = +m[1];
      gzProgress.dataTotal = +m[2];
      gzShowProgress();
    }
  },
  preRun: [function() {
    Module.addRunDependency('gz-fonts');
    Promise.all(gzFontBytes.map(function(fetched, k) {
      var name = GZ_FONTS[k];
      return fetched.then(function(bytes) {
        FS.mkdirTree('/res/zh-Hans.lproj');
        FS.writeFile('/res/zh-Hans.lproj/' + name, new Uint8Array(bytes));
        var face = new FontFace('gz-' + name, bytes);
        document.fonts.add(face);
        return face.load();
      });
    })).then(function() { Module.removeRunDependency('gz-fonts'); },
             function(e) { gzFail('The fonts did not load: ' + e.message); });
  }],
  postRun: [function() { gzWatchStart(); }],
  onFirstFrame: function() {
    if (gzLateFailure) gzStopped = false;  // it was only slow, or the error did not stop it
    if (!gzStopped) document.getElementById('loading').classList.add('done');
    Module.firstFrameAt = performance.now();
    gzLoadLater();
  },
  onAbort: function(what) { gzFail('The instrument stopped: ' + what); },
};

// main has returned: the first frame follows at the next animation frame, unless main failed (it
// then returns before the frame loop starts, having logged why).
// A slow first frame with no error logged is waited for longer; one that comes after all clears the
// message.
function gzWatchStart() {
  var waited = 0;
  setTimeout(function check() {
    if (Module.firstFrameAt || gzStopped) return;
    waited++;
    if (document.visibilityState !== 'visible' || (!gzLastError && waited < 4)) return setTimeout(check, 5000);
    gzLateFailure = true;
    gzFail(gzLastError || 'The instrument did not draw its first frame.');
  }, 5000);
}
var gzLateFailure = false;

// After the first frame, one after the other: the techniques' sounds (soon-data.js unpacks soon.data
// into /res), the rest (later.data: the help pages' music and pieces, the second timbre), then the
// service worker's copy of the build, which then finds every file in the browser's HTTP cache.
function gzLoadPackage(name) {
  return fetch(name + '.data').then(function(r) {
    if (!r.ok) throw new Error(name + '.data: HTTP ' + r.status);
    return r.arrayBuffer();
  }).then(function(bytes) {
    var fetched = Module.getPreloadedPackage;
    Module.getPreloadedPackage = function(file, size) {
      return file.slice(-(name.length + 5)) === name + '.data' ? bytes : fetched && fetched(file, size);
    };
    return new Promise(function(resolve, reject) {
      var script = document.createElement('script');
      script.src = name + '-data.js';
      script.onload = resolve;
      script.onerror = function() { reject(new Error(name + '-data.js did not load')); };
      document.body.appendChild(script);
    });
  });
}

function gzLoadLater() {
  gzLoadPackage('soon').then(function() {
    Module.soonLoadedAt = performance.now();
    return gzLoadPackage('later');
  }).then(function() {
    Module.laterLoadedAt = performance.now();
  }, function(e) {
    console.warn('some sounds and the help pages\' music did not load: ' + e.message);
  }).then(function() {
    if (self.crossOriginIsolated) gzRegisterServiceWorker();
  });
}

// An uncaught error before the first frame is taken for the start failing: it is said instead of the
// bar (and taken back if the first frame comes all the same).
function gzFailEarly(text) {
  if (Module.firstFrameAt) return;
  gzLateFailure = true;
  gzFail(text);
}
addEventListener('error', function(e) { gzFailEarly(e.message || String(e.error)); });
addEventListener('unhandledrejection', function(e) { gzFailEarly(String(e.reason && e.reason.message || e.reason)); });

// Starts the app's script once the browser is known to run it: fetched once, as a blob that the page
// and its threads' workers all start from (a worker's own fetch of it would pass no service worker
// in some browsers, and fail offline).
function gzStart() {
  var missing = gzMissingFeatures();
  if (missing.length) {
    // Not isolated yet, but the service worker can isolate the page: it reloads once it takes it.
    var waiting = !self.crossOriginIsolated && self.isSecureContext && 'serviceWorker' in navigator &&
                  !sessionStorage.getItem('gz-isolating') && missing.length === 1;
    if (!waiting) return gzShowMissing(missing);
    gzStatus('Waiting for cross-origin isolation…');
    setTimeout(function() { gzShowMissing(missing); }, 8000);
    return;
  }
  sessionStorage.removeItem('gz-isolating');
  gzFetchFonts();
  var src = document.getElementById('gz-app').content.querySelector('script').getAttribute('src');
  fetch(src).then(function(r) {
    if (!r.ok) throw new Error(src + ': HTTP ' + r.status);
    return r.blob();
  }).then(function(blob) {
    Module.mainScriptUrlOrBlob = blob;
    var script = document.createElement('script');
    script.src = URL.createObjectURL(blob);
    document.body.appendChild(script);
  }).catch(function(e) { gzFail('The program did not load: ' + e.message); });
}

// A lost WebGL context: the browser is asked to give it back, and the page reloads then (the app's
// pictures were in the old context; what it stored is kept), or after 3 s if it does not come back.
(function watchWebGl() {
  var canvas = document.getElementById('canvas');
  var reload = null;
  canvas.addEventListener('webglcontextlost', function(e) {
    e.preventDefault();
    gzNotice('画面丢失，正在恢复……', 'The picture was lost; restoring it…');
    reload = reload || setTimeout(function() { location.reload(); }, 3000);
  }, false);
  canvas.addEventListener('webglcontextrestored', function() { location.reload(); }, false);
})();

// Full screen and landscape on the first touch, where the browser allows it.
window.addEventListener('touchend', function once() {
  window.removeEventListener('touchend', once, true);
  var root = document.documentElement;
  var full = root.requestFullscreen ? root.requestFullscreen({navigationUI: 'hide'}) : null;
  Promise.resolve(full).then(function() {
    if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
  }).catch(function() { /* not allowed here (desktop browsers, iOS): the page stays as it is */ });
}, true);

// The browser's back gesture is the app's back key: one history entry of our own catches it and is
// put back each time, until the app ends; then the page goes back past it, or says it has closed
// where there is nothing to go back to.
(function backGesture() {
  history.pushState({gzTrap: true}, '');
  var ended = false;
  addEventListener('popstate', function() {
    if (ended) return;
    // Over the list of recordings, the back gesture closes the list.
    if (!(window.gzRecordings && gzRecordings.close()) && Module._gz_web_back_key) Module._gz_web_back_key();
    if (!ended) history.pushState({gzTrap: true}, '');
  });
  Module.onAppEnd = function() {
    ended = true;
    // From a back gesture the trap is already gone; from Escape it is still there.
    history.go(history.state && history.state.gzTrap ? -2 : -1);
    setTimeout(function() {
      gzStatus('The instrument has closed. Reload the page to play again.');
      document.getElementById('loading').classList.remove('done');
    }, 500);
  };
})();
