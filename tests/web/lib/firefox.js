// Firefox ESR (Debian's firefox-esr) for the browser tests, driven through WebDriver BiDi: it runs on
// its own Xvfb display (headless Firefox makes no WebGL context) with its own PulseAudio server whose
// null sink is the sound card (without one its AudioContext never runs); all started and ended here.
// Touches are BiDi touch pointer actions, one finger at a time.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {sleep} = require('./instrument');

const kFirefox = process.env.GZ_FIREFOX || '/usr/bin/firefox-esr';

// An X display of its own: Xvfb picks a free number and writes it to fd 3.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
                    {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
    x.stdio[3].on('data', (d) => resolve({process: x, display: ':' + String(d).trim()}));
    x.on('error', reject);
    x.on('exit', (code) => reject(new Error('Xvfb ended at once (' + code + ')')));
  });
}

// A PulseAudio server of its own with a null sink, reached through a socket in `folder`.
async function startPulse(folder) {
  const socket = path.join(folder, 'pulse.sock');
  const env = {...process.env, HOME: folder, XDG_RUNTIME_DIR: folder, XDG_CONFIG_HOME: folder};
  const pulse = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
                                     '-L', 'module-null-sink', '-L', `module-native-protocol-unix socket=${socket}`,
                                     '--log-target=stderr', '--log-level=error'],
                      {env, stdio: ['ignore', 'ignore', 'pipe']});
  let errors = '';
  pulse.stderr.on('data', (d) => { errors += d; });
  for (let k = 0; k < 100 && !fs.existsSync(socket); k++) {
    if (pulse.exitCode !== null) throw new Error('pulseaudio ended at once: ' + errors);
    await sleep(50);
  }
  if (!fs.existsSync(socket)) throw new Error('pulseaudio made no socket: ' + errors);
  return {process: pulse, server: 'unix:' + socket};
}

// Firefox at a page size, with touch events, sound without a gesture's wait and WebGL in software.
// `fakeMicrophone`: Firefox's fake capture device (a tone) stands in for a microphone, allowed.
// `httpCache: false`: no HTTP cache, so that offline only the service worker answers.
async function launch(viewport, {fakeMicrophone = false, httpCache = true} = {}) {
  if (!fs.existsSync(kFirefox)) throw new Error(`no Firefox at ${kFirefox}: install firefox-esr (scripts/web.sh does)`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gz-firefox-'));
  const started = [];
  try {
    const x = await startXvfb();
    started.push(x.process);
    const pulse = await startPulse(folder);
    started.push(pulse.process);
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: kFirefox, headless: false, protocolTimeout: 120000,
      env: {...process.env, DISPLAY: x.display, PULSE_SERVER: pulse.server, MOZ_CRASHREPORTER_DISABLE: '1'},
      extraPrefsFirefox: {'dom.w3c_touch_events.enabled': 1, 'media.autoplay.default': 0, 'webgl.force-enabled': true,
                          'browser.shell.checkDefaultBrowser': false,
                          ...(fakeMicrophone ? {'media.navigator.streams.fake': true, 'media.navigator.permission.disabled': true} : {}),
                          ...(httpCache ? {} : {'browser.cache.disk.enable': false, 'browser.cache.memory.enable': false})},
    });
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.setViewport({width: viewport.width, height: viewport.height, deviceScaleFactor: viewport.deviceScaleFactor || 1});
    const close = async () => {
      await browser.close().catch(() => {});
      for (const p of started.reverse()) p.kill();
      fs.rmSync(folder, {recursive: true, force: true});
    };
    return {browser, page, close};
  } catch (e) {
    for (const p of started.reverse()) p.kill();
    fs.rmSync(folder, {recursive: true, force: true});
    throw e;
  }
}

// One finger's tap at a CSS point, through BiDi's touch pointer.
async function tap(page, p, holdMs = 40) {
  await page.mainFrame().browsingContext.performActions([{
    type: 'pointer', id: 'finger0', parameters: {pointerType: 'touch'},
    actions: [{type: 'pointerMove', x: Math.round(p.x), y: Math.round(p.y)}, {type: 'pointerDown', button: 0},
              {type: 'pause', duration: holdMs}, {type: 'pointerUp', button: 0}],
  }]);
}

module.exports = {launch, tap, startXvfb, startPulse};
