// The page in WebKitGTK's MiniBrowser (WebKitWebDriver; skipped where the driver is missing): a tap
// and a glissando heard at pitch, with no underrun once the sound has started.
'use strict';
const browser = require('../lib/browser');
const {Instrument, xianMidi, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const {kPhone, check, expectPitch, record} = require('../lib/common');
const {underruns, expectNoUnderrun} = require('../lib/app');

module.exports = [
  {
    name: 'WebKit plays a tap and a glissando at pitch with no underrun',
    session: {viewport: kPhone, webkit: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      const ins = new Instrument(s, s.viewport);
      await s.page.tap(ins.toPage(568, 320));  // starts the sound and skips the opening
      await sleep(1500);
      // WebKit starts the context only at that tap, its first quantum before the mixer's first render.
      const started = await underruns(s);
      const tap = await record(ins, () => s.page.tap(ins.xian(13)));
      const onsets = A.onsets(tap.x, tap.rate);
      check(onsets.length >= 1, 'WebKit: a tap makes no sound');
      expectPitch(tap.x, tap.rate, onsets[0], xianMidi(13), 'WebKit\'s pluck');
      await sleep(1500);
      const path = [12, 13, 14, 15, 16];
      const {x, rate} = await record(ins, () => s.page.drag(path.map((i) => ins.xian(i)), 120));
      const starts = path.map((i) => A.firstSounding(x, rate, A.midiHz(xianMidi(i))));
      const seconds = starts.map((at) => (at / rate).toFixed(3)).join(' ');
      for (let k = 1; k < path.length; k++) {
        check(starts[k] > starts[k - 1], `WebKit: strings ${path.join(' ')} start at ${seconds} s, not in order`);
      }
      path.forEach((i, k) => expectPitch(x, rate, starts[k], xianMidi(i), `WebKit's glissando, string ${i}`));
      await expectNoUnderrun(s, 'WebKit once playing', started);
    },
  },
];
