// WebKitGTK's MiniBrowser for the browser tests (Debian's webkit2gtk-driver), driven through its
// WebDriver (the classic HTTP protocol, WebKitWebDriver), on an Xvfb display of its own with a
// PulseAudio null sink as its sound card. The page object offers what the tests use of a
// Puppeteer page: evaluate, waitForFunction, and a tap as a mouse click (one finger).
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const {startXvfb, startPulse} = require('./firefox');
const {sleep} = require('./instrument');

const kDriver = process.env.GZ_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const kMiniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser']
                         .find((p) => fs.existsSync(p));

// True where the driver and the browser it drives are installed.
function available() { return fs.existsSync(kDriver) && !!kMiniBrowser; }

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// One WebDriver command: its JSON answer's value, or an error with the driver's message.
function command(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : JSON.stringify(body);
    const request = http.request({host: '127.0.0.1', port, method, path: route,
                                  headers: data ? {'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data)} : {}},
                                 (response) => {
                                   let text = '';
                                   response.setEncoding('utf8');
                                   response.on('data', (d) => { text += d; });
                                   response.on('end', () => {
                                     let answer = null;
                                     try {
                                       answer = JSON.parse(text);
                                     } catch (e) {
                                       return reject(new Error(`WebDriver ${route}: ${text.slice(0, 200)}`));
                                     }
                                     if (response.statusCode >= 400) {
                                       const v = answer.value || {};
                                       return reject(new Error(`WebDriver ${route}: ${v.error}: ${v.message}`));
                                     }
                                     resolve(answer.value);
                                   });
                                 });
    request.on('error', reject);
    if (data) request.write(data);
    request.end();
  });
}

// A Puppeteer-like page over a WebDriver session.
class Page {
  constructor(port, session) {
    this.port = port;
    this.route = `/session/${session}`;
  }
  send(method, what, body) { return command(this.port, method, this.route + what, body); }
  goto(url) { return this.send('POST', '/url', {url}); }
  // `fn`'s result in the page (awaited when it is a promise), as JSON; `fn` a function or its source.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn}).apply(null, ${JSON.stringify(args)}))
        .then((v) => done({value: v === undefined ? null : v}), (e) => done({error: String(e && e.stack || e)}));`;
    const r = await this.send('POST', '/execute/async', {script, args: []});
    if (r && r.error) throw new Error(r.error);
    return r && r.value;
  }
  async waitForFunction(fn, {timeout = 30000} = {}, ...args) {
    for (const t0 = Date.now(); Date.now() - t0 < timeout; await sleep(100)) {
      // Made true or false in the page: a DOM object cannot come back as JSON.
      if (await this.evaluate(`(...a) => !!(${fn})(...a)`, ...args).catch(() => false)) return true;
    }
    throw new Error(`waiting for ${String(fn).slice(0, 80)} failed: ${timeout} ms exceeded`);
  }
  // The mouse (which the page takes as one finger) pressed at the first CSS point, moved through the
  // others `stepMs` apart, and let go: a tap for one point.
  async drag(points, stepMs = 40) {
    const at = (p, duration) => ({type: 'pointerMove', x: Math.round(p.x), y: Math.round(p.y), origin: 'viewport', duration});
    const actions = [at(points[0], 0), {type: 'pointerDown', button: 0}];
    for (const p of points.slice(1)) actions.push(at(p, stepMs));
    actions.push({type: 'pause', duration: stepMs}, {type: 'pointerUp', button: 0});
    await this.send('POST', '/actions', {actions: [{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'}, actions}]});
    await this.send('DELETE', '/actions');
  }
  tap(p, holdMs = 40) { return this.drag([p], holdMs); }
}

// MiniBrowser with its window at the viewport's CSS size; close() ends it and what was started for it.
async function launch(viewport) {
  if (!available()) throw new Error(`no WebKitWebDriver at ${kDriver} or no MiniBrowser: install webkit2gtk-driver (scripts/web.sh does)`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gz-webkit-'));
  const started = [];
  const stop = () => {
    for (const p of started.reverse()) p.kill();
    fs.rmSync(folder, {recursive: true, force: true});
  };
  try {
    const x = await startXvfb();
    started.push(x.process);
    const pulse = await startPulse(folder);
    started.push(pulse.process);
    const port = await freePort();
    const env = {...process.env, DISPLAY: x.display, PULSE_SERVER: pulse.server, HOME: folder, XDG_RUNTIME_DIR: folder,
                 XDG_CACHE_HOME: path.join(folder, 'cache'), XDG_DATA_HOME: path.join(folder, 'data'),
                 // JavaScriptCore's shared memory, which a cross-origin isolated page gets in Safari.
                 JSC_useSharedArrayBuffer: '1'};
    const driver = spawn(kDriver, [`--port=${port}`], {env, stdio: ['ignore', 'ignore', 'pipe']});
    started.push(driver);
    let said = '';
    driver.stderr.on('data', (d) => { said += d; });
    for (let k = 0; k < 100; k++) {
      if (driver.exitCode !== null) throw new Error('WebKitWebDriver ended at once: ' + said);
      if (await command(port, 'GET', '/status').then(() => true, () => false)) break;
      await sleep(50);
    }
    const session = await command(port, 'POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: kMiniBrowser,
                                   args: ['--automation', '--enable-webaudio=true', '--enable-webgl=true',
                                          '--media-playback-requires-user-gesture=false',
                                          '--enable-write-console-messages-to-stdout=true']},
    }}});
    const page = new Page(port, session.sessionId);
    // The window sized so that the page is as the viewport asks (the browser's own bars around it).
    await page.send('POST', '/window/rect', {width: viewport.width, height: viewport.height});
    const inner = await page.evaluate(() => ({width: innerWidth, height: innerHeight}));
    await page.send('POST', '/window/rect', {width: 2 * viewport.width - inner.width, height: 2 * viewport.height - inner.height});
    const close = async () => {
      await command(port, 'DELETE', `/session/${session.sessionId}`).catch(() => {});
      stop();
    };
    return {page, close};
  } catch (e) {
    stop();
    throw e;
  }
}

module.exports = {available, launch};
