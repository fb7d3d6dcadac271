// The page as served: offline from the build's cache, the service worker's scope, plain http from
// another address, a start or a worklet that fails, and a lost WebGL context.
'use strict';
const browser = require('../lib/browser');
const {Instrument, xianMidi} = require('../lib/instrument');
const A = require('../lib/analyse');
const P = require('../lib/picture');
const {kPhone, check, expectPitch, record} = require('../lib/common');
const {pageRect, waitForBoard} = require('../lib/app');

module.exports = [
  {
    name: 'with the network off a reload still opens the instrument, from the build\'s cache',
    session: {viewport: kPhone},
    async run(s) {
      const build = await s.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const list = await (await fetch('precache.js')).text();
        return JSON.parse(/self\.GZ_BUILD = ([\s\S]*);/.exec(list)[1]);
      });
      // The worker installs only with every file cached.
      await s.page.waitForFunction(async (name, count) => {
        const cache = await caches.open(name);
        return (await cache.keys()).length >= count;
      }, {timeout: 60000, polling: 500}, 'gz-build-' + build.id, build.files.length);
      // Off for the page and for its service worker (whose fetches the page's emulation does not cover).
      const worker = await s.browser.waitForTarget((t) => t.type() === 'service_worker', {timeout: 10000});
      for (const cdp of [s.cdp, await worker.createCDPSession()]) {
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions',
                       {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      }
      check(!(await s.page.evaluate(() => fetch('precache.js?probe', {cache: 'no-store'}).then(() => true, () => false))),
            'the network is still on');
      s.consoleErrors.length = 0;  // the probe's own failed fetch
      await browser.loadInstrument(s, 60000, '?offline');
      await waitForBoard(s.page);
      const ins = new Instrument(s, kPhone);
      const {x, rate} = await record(ins, () => ins.tap(1, ins.xian(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'offline, a pluck makes no sound');
      expectPitch(x, rate, onsets[0], xianMidi(13), 'offline pluck');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'the service worker answers only the build\'s files and the page\'s start URL, within the page\'s path',
    session: {viewport: kPhone},
    async run(s) {
      const scope = await s.page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
      check(scope === s.url, `the worker's scope is ${scope}, not the page's path ${s.url}`);
      await s.page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 20000});
      // Whatever else the origin serves later reaches the network, as if no worker were there.
      for (const [where, want] of [['other.html', 404], ['api.json', 404], ['no/such/page', 404], ['icons/', 404]]) {
        const r = await s.page.goto(s.url + where, {waitUntil: 'load'});
        const text = await s.page.evaluate(() => document.body ? document.body.innerText : '');
        check(r.status() === want && !text.includes('Guzheng'), `${where}: ${r.status()} "${text.slice(0, 60)}"`);
      }
      const outside = await s.page.goto(s.origin + '/other.html', {waitUntil: 'load'});
      check(outside.status() === 404, `outside the page's path: ${outside.status()}`);
      // The start URL with any query is the instrument, from the build's cache.
      await browser.loadInstrument(s, 60000, '?log=all');
      s.consoleErrors.length = 0;  // the 404s the browser logged above
    },
  },
  {
    name: 'over plain http from another address the page says in both languages that it cannot run and where to go',
    session: {viewport: kPhone, hostRules: 'MAP gz.test 127.0.0.1', noLoad: true},
    async run(s) {
      const address = s.url.replace('127.0.0.1', 'gz.test');
      await s.page.goto(address, {waitUntil: 'load'});
      await s.page.waitForFunction(() => /无法运行/.test(document.getElementById('loading-status').innerText),
                                   {timeout: 5000, polling: 50}).catch(() => {});
      const shown = await s.page.evaluate(() => ({
        visible: getComputedStyle(document.getElementById('loading')).display !== 'none',
        bar: getComputedStyle(document.getElementById('bar')).display,
        text: document.getElementById('loading-status').innerText, started: !!(window.Module && Module.wasmMemory)}));
      const port = Number(new URL(s.url).port);
      check(shown.visible && shown.bar === 'none', 'the loading screen with its bar is still up, or nothing is');
      check(/无法运行/.test(shown.text) && /cannot run/.test(shown.text), 'not said in Chinese and English: ' + shown.text);
      check(shown.text.includes(`https://gz.test:${port + 1}/guzheng/`), 'the https address is not given: ' + shown.text);
      check(!/Loading/.test(shown.text) && !shown.started, 'it still loads: ' + shown.text);
    },
  },
  {
    name: 'a start that fails shows its error instead of the loading bar',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await s.page.setRequestInterception(true);
      s.page.on('request', (r) => (/index\.wasm$/.test(r.url()) ? r.respond({status: 404, body: 'gone'}) : r.continue()));
      await s.page.goto(s.url, {waitUntil: 'load'});
      await s.page.waitForFunction(() => /没有启动/.test(document.getElementById('loading-status').innerText),
                                   {timeout: 20000}).catch(() => {});
      const text = await s.page.evaluate(() => document.getElementById('loading-status').innerText);
      check(/没有启动/.test(text) && /wasm|abort|stopped/i.test(text), 'the failure is not shown: ' + text);
      s.consoleErrors.length = 0;  // the failure itself
    },
  },
  {
    name: 'an audio worklet that does not start is said on the page',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await s.page.setRequestInterception(true);
      s.page.on('request', (r) => (/gz-audio-worklet\.js$/.test(r.url()) ? r.respond({status: 404, body: 'gone'}) : r.continue()));
      await s.page.goto(s.url, {waitUntil: 'load'});
      await s.page.waitForFunction(() => document.getElementById('gz-notice'), {timeout: 30000}).catch(() => {});
      const text = await s.page.evaluate(() => (document.getElementById('gz-notice') || {}).innerText || '');
      check(/声音没有启动/.test(text) && /sound did not start/.test(text), 'no word of the sound: ' + JSON.stringify(text));
      s.consoleErrors.length = 0;  // the failure itself
    },
  },
  {
    name: 'a lost WebGL context brings the board back',
    session: {viewport: kPhone},
    async run(s) {
      const before = await s.page.evaluate(() => Module.firstFrameAt);
      await s.page.evaluate(() => Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context').loseContext());
      await s.page.waitForFunction((t) => window.Module && Module.firstFrameAt && Module.firstFrameAt !== t && Module.gzAudioNode,
                                   {timeout: 60000, polling: 200}, before);
      await waitForBoard(s.page);
      const ins = new Instrument(s, kPhone);
      const pic = await P.screenshot(s.page, kPhone);
      const wood = P.meanColour(pic, pageRect(ins, 700, 100, 200, 60));
      check(wood.r > 1.5 * wood.b && wood.r > 60, `the board is not drawn again: ${JSON.stringify(wood)}`);
      const {x, rate} = await record(ins, () => ins.tap(1, ins.xian(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'after the reload a pluck makes no sound');
    },
  },
];
