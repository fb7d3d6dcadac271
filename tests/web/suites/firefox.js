// The page in Firefox ESR (WebDriver BiDi): a tap heard without an underrun, online and offline.
'use strict';
const fs = require('fs');
const path = require('path');
const browser = require('../lib/browser');
const firefox = require('../lib/firefox');
const {Instrument, xianMidi, designYOf, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const {kPhone, check, expectPitch, record} = require('../lib/common');
const {waitForSilence} = require('../lib/app');

// A tap at a design point in Firefox (through WebDriver BiDi's touch pointer).
async function firefoxTap(s, viewport, x, y) {
  const ins = new Instrument(s, viewport);
  await firefox.tap(s.page, ins.toPage(x, y));
}

// The board after a tap skipped the opening, silent (the wait is polled from here, as a reload may
// come between: see pollPage).
async function boardAfterTap(s) {
  check(await pollPage(s, () => !document.getElementById('recordings-button').hidden, 10000),
        'Firefox: a tap did not skip the opening');
  await waitForSilence(s.page);
}

// Every quantum the worklet played since the page started held sound from the ring.
async function expectNoUnderrun(s, what) {
  const underruns = await s.page.evaluate(() => new Int32Array(Module.wasmMemory.buffer, Module.gzAudioRing, 4)[2]);
  check(underruns === 0, `${what}: ${underruns} quanta of 128 frames played as silence (ring underruns)`);
}

// The service worker has the whole build in its cache and controls the page (the build's list read
// beside the test: in Firefox the page's own fetch of the worker's imported script fails).
async function waitForBuildCached(s) {
  const site = process.env.GZ_WEB_SITE || path.join(browser.repo, 'build-web/site');
  const list = fs.readFileSync(path.join(site, 'precache.js'), 'utf8');
  const build = JSON.parse(/self\.GZ_BUILD = ([\s\S]*);/.exec(list)[1]);
  const cached = await pollPage(s, async (name, count) => {
    const reg = await navigator.serviceWorker.getRegistration();
    const cache = await caches.open(name);
    return !!(navigator.serviceWorker.controller && reg && reg.active && reg.active.state === 'activated' &&
              (await cache.keys()).length >= count);
  }, 60000, 'gz-build-' + build.id, build.files.length);
  check(cached, 'the service worker did not cache the build and take the page');
}

// Polls `fn` in the page until it is true or `ms` pass, from here: a wait inside the page does not
// carry over a reload in Firefox (BiDi). A page between documents counts as false.
async function pollPage(s, fn, ms, ...args) {
  for (const t0 = Date.now(); Date.now() - t0 < ms; await sleep(250)) {
    if (await s.page.evaluate(fn, ...args).catch(() => false)) return true;
  }
  return false;
}

module.exports = [
  {
    name: 'Firefox plays a tap with no underrun',
    session: {viewport: kPhone, firefox: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      await firefoxTap(s, kPhone, 568, 320);  // starts the sound and skips the opening
      await boardAfterTap(s);
      const ins = new Instrument(s, kPhone);
      const {x, rate} = await record(ins, () => firefoxTap(s, kPhone, 800, designYOf(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'Firefox: a tap makes no sound');
      expectPitch(x, rate, onsets[0], xianMidi(13), 'Firefox\'s pluck');
      await expectNoUnderrun(s, 'Firefox');
    },
  },
  {
    name: 'Firefox opens the instrument with the server gone, from the build\'s cache',
    session: {viewport: kPhone, firefox: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      await waitForBuildCached(s);
      await s.stopServer();
      // Reloaded from the page (BiDi's own reload waits for a load event that never comes offline here).
      await s.page.evaluate(() => { window.gzBeforeReload = true; setTimeout(() => location.reload(), 100); });
      const ready = await pollPage(s, () => !window.gzBeforeReload && !!(window.Module && Module.firstFrameAt && Module.gzAudioNode),
                                   60000);
      if (!ready) {
        const said = await s.page.evaluate(() => location.href + ': ' + document.body.innerText.slice(0, 200)).catch((e) => e.message);
        throw new Error('Firefox offline: the instrument did not open from the cache: ' + said);
      }
      await firefoxTap(s, kPhone, 568, 320);
      await boardAfterTap(s);
      const ins = new Instrument(s, kPhone);
      const {x, rate} = await record(ins, () => firefoxTap(s, kPhone, 800, designYOf(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'Firefox offline: a tap makes no sound');
      expectPitch(x, rate, onsets[0], xianMidi(13), 'Firefox\'s offline pluck');
      await expectNoUnderrun(s, 'Firefox offline');
    },
  },
];
