// Benchmarks of the web build: touch to the first attack sample at the output in headless Chromium
// (median and p99, split into event -> handler -> render -> worklet -> output, the page's own part,
// event -> worklet, apart from the browser's output path), download sizes, time to the
// first frame, the first sound a player can make through a throttled link (10 Mbit/s, 100 ms round
// trips; first and repeat visit), the mixer's cost per buffer in wasm (with and without SIMD) against
// native, what keeping a recording in storage costs per minute of it, and the page's memory with
// recordings kept.
// Usage: node run.js [taps] [recording seconds] [latency]   (scripts/web.sh bench [taps] [seconds] [latency]);
// "latency": touch to sound alone.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const browser = require('../../tests/web/lib/browser');
const {Instrument, sleep} = require('../../tests/web/lib/instrument');

const repo = browser.repo;
const webBuild = process.env.GZ_WEB_BUILD || path.join(repo, 'build-web');
const hostBuild = process.env.GZ_HOST_BUILD || path.join(repo, 'build');
const site = path.join(webBuild, 'site');
const kPhone = {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};
const row = (name, xs) => console.log(`  ${name.padEnd(28)} median ${quantile(xs, 0.5).toFixed(1).padStart(6)} ms   ` +
                                      `p99 ${quantile(xs, 0.99).toFixed(1).padStart(6)} ms`);

function sizes() {
  const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KiB';
  const groups = {
    wasm: ['index.wasm'],
    JS: ['index.js', 'index.worker.js', 'page.js', 'storage.js', 'recordings.js', 'microphone.js', 'gz-audio-worklet.js',
         'gz-capture-worklet.js', 'service-worker.js', 'soon-data.js', 'later-data.js', 'tab-owner.js',
         'streamed-files.js', 'storage-worker.js', 'wake-lock.js'],
    data: ['index.data'],
    fonts: fs.readdirSync(path.join(site, 'fonts')).filter((f) => f.endsWith('.ttf')).map((f) => 'fonts/' + f),
    later: ['soon.data', 'later.data'],
  };
  // The copy the server sends a browser that takes brotli (the build's .br), else gzip -9.
  const packed = (f, bytes) => fs.existsSync(path.join(site, f + '.br')) ? fs.statSync(path.join(site, f + '.br')).size
                                                                          : zlib.gzipSync(bytes, {level: 9}).length;
  console.log('Download size (raw, and as sent precompressed; "later" is fetched after the first frame):');
  let total = 0, totalPacked = 0;
  for (const [name, files] of Object.entries(groups)) {
    let raw = 0, sent = 0;
    for (const f of files) {
      const bytes = fs.readFileSync(path.join(site, f));
      raw += bytes.length;
      sent += packed(f, bytes);
    }
    total += raw;
    totalPacked += sent;
    console.log(`  ${name.padEnd(6)} ${kb(raw)}  ${kb(sent)} sent  (${files.join(', ')})`);
  }
  console.log(`  total  ${kb(total)}  ${kb(totalPacked)} sent`);
}

// The first sound a player can make on a throttled link: the page opened, the opening tapped away as
// soon as it shows, then a string tapped until its attack reaches the output. Times from navigation;
// bytes as transferred (compressed). `repeat`: a visit after a first one, the service worker's cache
// filled.
async function firstSoundThrottled(repeat) {
  const link = {offline: false, latency: 100, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8};
  const s = await browser.open({viewport: kPhone, site});
  try {
    await s.cdp.send('Network.enable');
    if (repeat) {
      await browser.loadInstrument(s);
      await s.page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 60000, polling: 200});
      await sleep(3000);  // the worker's copy of the build done
    }
    let bytes = 0;
    const encodings = new Set();
    s.cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    s.cdp.on('Network.responseReceived', (e) => {
      const h = e.response.headers || {};
      const coding = h['Content-Encoding'] || h['content-encoding'];
      if (coding) encodings.add(coding);
    });
    await s.cdp.send('Network.emulateNetworkConditions', link);
    await s.page.goto(s.url, {waitUntil: 'domcontentloaded'});
    await s.page.waitForFunction(() => window.Module && Module.firstFrameAt && Module.gzAudioNode,
                                 {timeout: 180000, polling: 20});
    await s.page.evaluate(() => {
      Module.gzAudioNode.port.onmessage = (e) => {
        if (!e.data.attack) return;
        const stamp = Module.gzAudioContext.getOutputTimestamp();
        window.gzAttack = stamp.performanceTime + (e.data.attack.contextTime - stamp.contextTime) * 1000;
      };
    });
    const ins = new Instrument(s, kPhone);
    await ins.tap(0, ins.toPage(568, 320));  // skips the opening
    let heard = null;
    for (let k = 0; k < 40 && !heard; k++) {
      await s.page.evaluate(() => { window.gzAttack = null; Module.gzAudioNode.port.postMessage({arm: true}); });
      await ins.tap(0, ins.xian(13), 30);
      heard = await s.page.waitForFunction(() => window.gzAttack, {timeout: 400}).then(() => true, () => false) &&
              await s.page.evaluate(() => window.gzAttack);
    }
    const firstFrame = await s.page.evaluate(() => Module.firstFrameAt);
    const sent = await s.page.evaluate(() => performance.getEntriesByType('resource')
                                                 .reduce((n, r) => n + (r.transferSize || 0), 0));
    console.log(`  ${repeat ? 'repeat visit' : 'first visit '}  first frame ${(firstFrame / 1000).toFixed(2)} s, ` +
                `first sound ${heard ? (heard / 1000).toFixed(2) + ' s' : 'never'} ` +
                `(${(Math.max(bytes, sent) / 1048576).toFixed(2)} MiB over the link by then, ` +
                `${[...encodings].join(', ') || 'nothing compressed'})`);
  } finally {
    await s.close();
  }
}

function mixerCost() {
  console.log('Mixer, 64 pitched voices, per 256-frame buffer (5333 us of sound):');
  const node = ['--no-experimental-fetch'];
  const runs = [
    ['native', path.join(hostBuild, 'bench/audio/audio_mix_count'), []],
    ['wasm SIMD', 'node', [...node, path.join(webBuild, 'audio_mix_count.js')]],
    ['wasm scalar', 'node', [...node, path.join(webBuild + '-scalar', 'audio_mix_count.js')]],
  ];
  const us = {};
  for (const [name, program, args] of runs) {
    const best = [];
    for (let k = 0; k < 3; k++) {  // the least disturbed of three runs
      const out = execFileSync(program, [...args, '2000']).toString();
      best.push(parseFloat(/([\d.]+) us per buffer/.exec(out)[1]));
    }
    us[name] = Math.min(...best);
  }
  for (const [name, v] of Object.entries(us)) {
    console.log(`  ${name.padEnd(12)} ${v.toFixed(1).padStart(7)} us   ${(v / us.native).toFixed(1)} x native`);
  }
}

async function latency(taps, viewport) {
  console.log(`Page ${viewport.width} x ${viewport.height} at device pixel ratio ${viewport.deviceScaleFactor}:`);
  const s = await browser.open({viewport, site});
  try {
    const t0 = Date.now();
    await browser.loadInstrument(s);
    const firstFrame = await s.page.evaluate(() => Module.firstFrameAt);
    console.log(`Time to the first frame (served from 127.0.0.1): ${firstFrame.toFixed(0)} ms after navigation ` +
                `(${Date.now() - t0} ms as the test saw it)`);
    await sleep(5500);  // past the opening
    await s.page.evaluate(() => {
      // The touchend that plucks: its timeStamp, seen before the app's own handler.
      window.addEventListener('touchend', (e) => { window.gzTouchEnd = e.timeStamp; }, {capture: true});
      Module.gzAudioNode.port.onmessage = (e) => {
        if (!e.data.attack) return;
        const ctx = Module.gzAudioContext;
        const stamp = ctx.getOutputTimestamp();
        // The attack sample's output time on the page's clock, from where the output is now.
        const out = stamp.performanceTime + (e.data.attack.contextTime - stamp.contextTime) * 1000;
        // When the worklet handed that sample to the browser: the context's clock runs as the
        // worklet renders, so the sample was rendered as far before now as it lies behind that clock.
        const worklet = performance.now() - (ctx.currentTime - e.data.attack.contextTime) * 1000;
        window.gzAttack = {out, worklet, render: Module._gz_audio_render_start(e.data.attack.frame)};
      };
    });
    const ins = new Instrument(s, viewport);
    // The page's own part (the touch event to the worklet's first sample of the pluck: input, the app,
    // the mixer, the ring) apart from the browser's (that sample to the output).
    const stages = {total: [], 'event -> handler': [], 'handler -> render': [], 'render -> worklet': [],
                    'event -> worklet (page)': [], 'worklet -> output (browser)': []};
    let missed = 0;  // taps whose attack did not stand out of the ringing strings
    for (let k = 0; k < taps; k++) {
      const string = 12 + (k % 9);
      await s.page.evaluate(() => {
        window.gzAttack = null;
        Module.gzAudioNode.port.postMessage({arm: true});
      });
      await ins.tap(0, ins.xian(string), 30);
      const heard = await s.page.waitForFunction(() => window.gzAttack, {timeout: 3000}).then(() => true, () => false);
      if (!heard) {
        missed++;
        continue;
      }
      const r = await s.page.evaluate(() => ({event: window.gzTouchEnd, handler: Module._gz_last_touch_handler_start(),
                                              render: window.gzAttack.render, worklet: window.gzAttack.worklet,
                                              out: window.gzAttack.out}));
      stages.total.push(r.out - r.event);
      stages['event -> handler'].push(r.handler - r.event);
      stages['handler -> render'].push(r.render - r.handler);
      stages['render -> worklet'].push(r.worklet - r.render);
      stages['event -> worklet (page)'].push(r.worklet - r.event);
      stages['worklet -> output (browser)'].push(r.out - r.worklet);
      await sleep(250);
    }
    const ctx = await s.page.evaluate(() => ({base: Module.gzAudioContext.baseLatency * 1000,
                                              output: Module.gzAudioContext.outputLatency * 1000}));
    console.log(`Touch to the first attack sample at the output, ${taps - missed} of ${taps} taps (touchend timeStamp to the sample's ` +
                `output time; context base latency ${ctx.base.toFixed(1)} ms, output latency ${ctx.output.toFixed(1)} ms):`);
    for (const [name, xs] of Object.entries(stages)) row(name, xs);
  } finally {
    await s.close();
  }
}

// Records the mix for `seconds` while plucking, and measures what keeping it in storage costs: the
// page's own time (its pieces handed to the storage worker, and write-backs of the folder in memory to
// IndexedDB), the worker's time writing them to disk, and frames that took over 50 ms.
async function storageWhileRecording(seconds) {
  const s = await browser.open({viewport: kPhone, site});
  try {
    await browser.loadInstrument(s);
    await sleep(5500);
    const ins = new Instrument(s, kPhone);
    const toggle = ins.recordToggle();
    const sample = () => s.page.evaluate(() => ({n: gzStorage.synced, idbMs: gzStorage.busyMs, st: {...gzStreamedFiles.stats},
                                                 slow: window.gzSlowFrames || 0}));
    await s.page.evaluate(() => {
      window.gzSlowFrames = 0;
      let last = performance.now();
      (function tick(now) {
        if (now - last > 50) window.gzSlowFrames++;
        last = now;
        requestAnimationFrame(tick);
      })(last);
    });
    const play = async (ms) => {
      const t0 = Date.now();
      for (let k = 0; Date.now() - t0 < ms; k++) {
        await ins.tap(1, ins.xian(12 + (k % 9)));
        await sleep(450);
      }
    };
    // The same playing without a recording first: how many slow frames the machine makes anyway.
    const kBaselineSeconds = Math.min(seconds, 20);
    const idle = await sample();
    await play(kBaselineSeconds * 1000);
    const before = await sample();
    await ins.tap(1, toggle);
    await play(seconds * 1000);
    const r = await sample();
    const bytes = await s.page.evaluate(() => FS.stat('/data/examRecordFile.wav').size);
    await ins.tap(1, toggle);
    const perMinute = (ms) => (ms * 60 / seconds).toFixed(0).padStart(5) + ' ms';
    console.log(`  page: pieces to the worker ${perMinute(r.st.pageMs - before.st.pageMs)} a minute of recording ` +
                `(${r.st.posted - before.st.posted} messages, ${r.st.writes - before.st.writes} writes); ` +
                `IndexedDB ${perMinute(r.idbMs - before.idbMs)} (${r.n - before.n} write-backs)`);
    console.log(`  worker: writing to disk ${perMinute(r.st.workerMs - before.st.workerMs)} a minute; ` +
                `${(bytes / 1048576).toFixed(1)} MiB WAV; frames over 50 ms: ` +
                `${((r.slow - before.slow) * 30 / seconds).toFixed(1)} per 30 s (playing unrecorded: ` +
                `${((before.slow - idle.slow) * 30 / kBaselineSeconds).toFixed(1)})`);
  } finally {
    await s.close();
  }
}

// The resident memory of the browser's renderer processes (the page's), from /proc.
async function rendererBytes(s) {
  const cdp = await s.browser.target().createCDPSession();
  const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let bytes = 0;
  for (const p of processInfo.filter((p) => p.type === 'renderer')) {
    const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${p.id}/status`, 'utf8'));
    if (m) bytes += 1024 * +m[1];
  }
  return bytes;
}

// The page's memory (its renderer's resident set, the JS heap, the wasm memory) after a reload, with
// no recording kept and with three 5-minute ones (55 MB WAVs) kept in storage.
async function memoryWithRecordings() {
  const s = await browser.open({viewport: kPhone, site});
  const measure = async () => {
    // A new tab, so that a renderer process of its own holds only what this page load made.
    await s.page.close();
    s.page = await s.browser.newPage();
    await s.page.setViewport(kPhone);
    await browser.loadInstrument(s);
    await sleep(5500);
    const m = await s.page.evaluate(() => {
      let held = 0;  // bytes of the recordings' files in memory
      (function walk(dir) {
        for (const [name, node] of Object.entries(FS.lookupPath(dir).node.contents || {})) {
          if (FS.isDir(node.mode)) walk(dir + '/' + name);
          else held += (node.contents ? node.contents.length : 0) + (node.gzHead ? node.gzHead.length : 0);
        }
      })('/data');
      return {js: performance.memory ? performance.memory.usedJSHeapSize : 0, held,
              wasm: wasmMemory.buffer.byteLength, first: Module.firstFrameAt};
    });
    return {...m, ua: await rendererBytes(s)};
  };
  try {
    const none = await measure();
    await s.page.evaluate(async () => {
      const kBytes = 5 * 60 * 48000 * 4;
      for (let k = 0; k < 3; k++) {
        const folder = `/data/recordings/20260101-00000${k}`;
        FS.mkdirTree(folder);
        const wav = new Uint8Array(44 + kBytes);
        const v = new DataView(wav.buffer);
        [0x46464952, 36 + kBytes, 0x45564157, 0x20746d66, 16, 0x00020001, 48000, 192000, 0x00100004, 0x61746164, kBytes]
            .forEach((x, i) => v.setUint32(4 * i, x, true));
        FS.writeFile(folder + '/examRecordFile.wav', wav);
        FS.writeFile(folder + '/manifest.json', JSON.stringify({audio: 'examRecordFile.wav', duration: 300}));
      }
      await gzStorage.flush();
    });
    const three = await measure();
    const mb = (n) => (n / 1048576).toFixed(0).padStart(4) + ' MB';
    for (const [what, m] of [['no recording', none], ['three 5-minute recordings', three]]) {
      console.log(`  ${what.padEnd(26)} renderer ${mb(m.ua)} resident, JS heap ${mb(m.js)}, wasm memory ` +
                  `${mb(m.wasm)}, /data's files ${(m.held / 1024).toFixed(0)} KiB in memory; first frame ${m.first.toFixed(0)} ms`);
    }
  } finally {
    await s.close();
  }
}

(async () => {
  const taps = parseInt(process.argv[2] || '60', 10);
  const recordSeconds = parseInt(process.argv[3] || '30', 10);
  if (process.argv[4] === 'latency') {  // touch to sound alone
    for (const ratio of [2.6, 1]) await latency(taps, {...kPhone, deviceScaleFactor: ratio});
    return;
  }
  sizes();
  console.log('First sound through a throttled link (10 Mbit/s, 100 ms round trips; the opening skipped by a tap):');
  for (const repeat of [false, true]) await firstSoundThrottled(repeat);
  mixerCost();
  await latency(taps, kPhone);
  // The same page at one pixel per CSS pixel: headless Chromium draws WebGL in software, so the
  // phone's 6.4 times as many pixels keep its main thread (where touches wait) busy far longer.
  await latency(taps, {...kPhone, deviceScaleFactor: 1});
  console.log(`Storage while the mix is recorded for ${recordSeconds} s:`);
  await storageWhileRecording(recordSeconds);
  console.log('Page memory after a reload:');
  await memoryWithRecordings();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
