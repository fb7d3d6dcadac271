// The page in Firefox ESR (WebDriver BiDi): a tap heard without an underrun, online and offline.
'use strict';
const fs = require('fs');
const path = require('path');
const browser = require('../lib/browser');
const firefox = require('../lib/firefox');
const {Instrument, xianMidi, designYOf, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const {kPhone, check, expectPitch, record} = require('../lib/common');
const {waitForSilence, expectNoUnderrun} = require('../lib/app');
const {readWav, storedRecordings, readStored} = require('../lib/recordings');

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

// The sound started and the opening skipped by a tap; then a tap on string 13 is heard at its pitch,
// and no quantum so far played silence.
async function expectTapHeard(s, what) {
  await firefoxTap(s, kPhone, 568, 320);
  await boardAfterTap(s);
  const ins = new Instrument(s, kPhone);
  const {x, rate} = await record(ins, () => firefoxTap(s, kPhone, 800, designYOf(13)));
  const onsets = A.onsets(x, rate);
  check(onsets.length >= 1, `${what}: a tap makes no sound`);
  expectPitch(x, rate, onsets[0], xianMidi(13), `${what}: the pluck`);
  await expectNoUnderrun(s, what);
}

// Once the build is in the service worker's cache, the server stopped and the page reloaded (from
// the page: BiDi's own reload waits for a load event that never comes offline here).
async function reloadOffline(s) {
  await waitForBuildCached(s);
  await s.stopServer();
  await s.page.evaluate(() => { window.gzBeforeReload = true; setTimeout(() => location.reload(), 100); });
  const ready = await pollPage(s, () => !window.gzBeforeReload && !!(window.Module && Module.firstFrameAt && Module.gzAudioNode),
                               60000);
  if (!ready) {
    const said = await s.page.evaluate(() => location.href + ': ' + document.body.innerText.slice(0, 200)).catch((e) => e.message);
    throw new Error('Firefox offline: the instrument did not open from the cache: ' + said);
  }
}

module.exports = [
  {
    name: 'Firefox plays a tap with no underrun',
    session: {viewport: kPhone, firefox: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      await expectTapHeard(s, 'Firefox');
    },
  },
  {
    name: 'Firefox opens the instrument with the server gone, from the build\'s cache',
    session: {viewport: kPhone, firefox: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      await reloadOffline(s);
      await expectTapHeard(s, 'Firefox offline');
    },
  },
  {
    name: 'Firefox offline records from the microphone',
    session: {viewport: kPhone, firefox: true, noLoad: true, fakeMicrophone: true, httpCache: false},
    async run(s) {
      await browser.loadInstrument(s);
      await reloadOffline(s);
      await firefoxTap(s, kPhone, 568, 320);  // starts the sound and skips the opening
      await sleep(1500);
      await s.page.evaluate(() => {
        const choice = document.querySelector('input[name="record-source"][value="microphone"]');
        choice.checked = true;
        choice.dispatchEvent(new Event('change'));
      });
      const chosen = await pollPage(s, () => gzMicrophone.pending() === null && gzMicrophone.choice() === 'microphone', 20000);
      const said = await s.page.evaluate(() => gzMicrophone.choice());
      check(chosen, `Firefox offline: the microphone is not used (${said}): ` +
            s.consoleLines.filter((l) => /microphone|notice/.test(l)).join(' | '));
      const ins = new Instrument(s, kPhone);
      await firefox.tap(s.page, ins.recordToggle());
      await sleep(3000);
      await firefox.tap(s.page, ins.recordToggle());
      check(await pollPage(s, () => gzRecordings.isOpen() && !!document.querySelector('#recordings-list .rec'), 15000),
            'Firefox offline: the recording was not listed');
      await s.page.evaluate(() => gzStorage.flush());
      const [rec] = await storedRecordings(s.page);
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.channels === 1 && wav.x.length > 2 * wav.rate,
            `Firefox offline: the microphone's WAV is not a mono file of the recording's length`);
      check(A.rms(wav.x) > 0.01, `Firefox offline: the microphone's WAV is silent (rms ${A.rms(wav.x).toFixed(4)})`);
    },
  },
];
