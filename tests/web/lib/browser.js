// Starts what a browser test needs and ends it afterwards: the page's server (web/serve.py on a free
// port), headless Chromium from Debian (a fresh profile), or Firefox ESR (lib/firefox.js), and a page
// at a phone's size with touch.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const firefox = require('./firefox');
const webkit = require('./webkit');

const repo = path.resolve(__dirname, '../../..');

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

function findChromium() {
  for (const p of [process.env.GZ_CHROMIUM, '/usr/bin/chromium-headless-shell', '/usr/lib/chromium/chromium-headless-shell',
                   '/usr/bin/chromium']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no Chromium found: install chromium-headless-shell (scripts/web.sh does)');
}

// The port found free may be taken by a suite running beside this one before the server binds it:
// then the server ends at once, and another port is tried.
async function startServer(site) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const server = spawn('/usr/bin/python3', [path.join(repo, 'web/serve.py'), site, '--port', String(port), '--no-tls'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    try {
      await new Promise((resolve, reject) => {
        server.stdout.on('data', (d) => { if (String(d).includes('http://127.0.0.1')) resolve(); });
        server.on('exit', (code) => reject(new Error('the server ended at once (' + code + ')')));
      });
    } catch (e) {
      if (attempt < 5) continue;
      throw e;
    }
    return {server, origin: `http://127.0.0.1:${port}`, url: `http://127.0.0.1:${port}/guzheng/`};
  }
}

// Everything a test needs, started; close() ends it all. `phone`: 915 x 412 landscape at DPR 2.6.
// `fakeMicrophone`: Chromium's fake capture device (a beep) stands in for a microphone, allowed;
// `fakeMicrophoneFile`: the same device playing a WAV file (looped) instead.
// `wakeLock`: the page is allowed to keep the screen on; `wakeLockMs`: the page keeps it on that long
// after the last touch instead of a minute.
// `hostRules`: Chromium's host resolver rules (other names for 127.0.0.1). `firefox`: Firefox ESR
// instead (no DevTools Protocol session: `cdp` is null). `webkit`: WebKitGTK's MiniBrowser instead
// (lib/webkit.js; `viewport` is the page's size there). stopServer() takes the network away.
async function open(options = {}) {
  const site = options.site || process.env.GZ_WEB_SITE || path.join(repo, 'build-web/site');
  const {server, origin, url} = await startServer(site);
  const stopServer = () => new Promise((resolve) => {
    if (server.exitCode !== null) return resolve();
    server.on('exit', resolve);
    server.kill();
  });
  const size = options.viewport || {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};
  if (options.webkit) {
    let wk;
    try {
      wk = await webkit.launch(size);
    } catch (e) {
      server.kill();
      throw e;
    }
    const viewport = await wk.page.evaluate(() => ({width: innerWidth, height: innerHeight}));
    return {browser: null, page: wk.page, cdp: null, origin, url, viewport, consoleErrors: [], consoleLines: [], stopServer,
            close: async () => { await wk.close(); server.kill(); }};
  }
  if (options.firefox) {
    let ff;
    try {
      ff = await firefox.launch(size, {fakeMicrophone: !!options.fakeMicrophone, httpCache: options.httpCache !== false});
    } catch (e) {
      server.kill();
      throw e;
    }
    const s = {browser: ff.browser, page: ff.page, cdp: null, origin, url, consoleErrors: [], consoleLines: [], stopServer,
               close: async () => { await ff.close(); server.kill(); }};
    watchConsole(s);
    return s;
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gz-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--autoplay-policy=no-user-gesture-required', '--use-gl=angle', '--use-angle=swiftshader',
                '--enable-unsafe-swiftshader'];
  if (options.fakeMicrophone || options.fakeMicrophoneFile) {
    args.push('--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream');
  }
  if (options.fakeMicrophoneFile) args.push(`--use-file-for-fake-audio-capture=${options.fakeMicrophoneFile}`);
  if (options.hostRules) args.push(`--host-resolver-rules=${options.hostRules}`);
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no user namespace sandbox
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args,
                                          protocolTimeout: 120000});
  // `wakeLock`: the page may keep the screen on (headless Chromium refuses it unless allowed; the
  // permission lasts as long as the session that gave it).
  if (options.wakeLock) {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.grantPermissions', {origin: url.replace(/\/$/, ''), permissions: ['wakeLockScreen']});
  }
  const page = await browser.newPage();
  await page.setViewport(size);
  if (options.wakeLockMs) await page.evaluateOnNewDocument((ms) => { window.gzTestWakeLockMs = ms; }, options.wakeLockMs);
  const cdp = await page.createCDPSession();
  const close = async () => {
    await browser.close().catch(() => {});
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  const s = {browser, page, cdp, origin, url, consoleErrors: [], consoleLines: [], stopServer, close};
  watchConsole(s);
  return s;
}

function watchConsole(s) {
  s.page.on('console', (m) => {
    s.consoleLines.push(m.type() + ': ' + m.text());
    if (m.type() === 'error') s.consoleErrors.push(m.text());
  });
  s.page.on('pageerror', (e) => s.consoleErrors.push(String(e)));
}

// Loads the page and waits until the app has drawn its first frame and the audio worklet runs.
async function loadInstrument(session, timeoutMs = 90000, query = '') {
  await session.page.goto(session.url + query, {waitUntil: 'load'});
  await session.page.waitForFunction(() => window.Module && Module.firstFrameAt && Module.gzAudioNode,
                                     {timeout: timeoutMs, polling: 100});
}

module.exports = {open, loadInstrument, repo};
