// Playing the strings: touches as a phone sends them, heard in what the page sounds; the help pages'
// music; the opening skipped by a tap.
'use strict';
const browser = require('../lib/browser');
const {Instrument, xianMidi, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const {kPhone, check, pitchAfter, expectPitch, record} = require('../lib/common');
const {kMoreButton, kHelpButton, kNextPage, tapTo, waitForBoard} = require('../lib/app');

// x of a string's left part (where the left hand presses), in design units.
const kLeftX = {14: ((65 + 271) / 2 + 44) * 2};

module.exports = [
  {
    name: 'a two-finger tap on two strings sounds both pitches',
    async run(s, ins) {
      const {x, rate} = await record(ins, async () => {
        await ins.pressTogether([[0, ins.xian(13)], [1, ins.xian(18)]]);
        await sleep(60);
        await ins.liftAll();
      });
      const found = A.onsets(x, rate);
      check(found.length >= 1, 'no onset in the recording');
      const low = expectPitch(x, rate, found[0], xianMidi(13), 'string 13');
      const high = expectPitch(x, rate, found[0], xianMidi(18), 'string 18');
      const ratio = Math.min(low.magnitude, high.magnitude) / Math.max(low.magnitude, high.magnitude);
      check(ratio > 0.1, `one of the two strings is barely heard (magnitude ratio ${ratio.toFixed(3)})`);
      check(found.length === 1, `${found.length} onsets: the two strings did not start together`);
    },
  },
  {
    name: 'a glissando sounds its strings in order',
    async run(s, ins) {
      const path = [12, 13, 14, 15, 16];
      const {x, rate} = await record(ins, async () => {
        await ins.press(0, ins.xian(path[0]));
        for (const i of path.slice(1)) {
          await sleep(120);
          await ins.move(0, ins.xian(i));  // leaving a string plucks it
        }
        await sleep(120);
        await ins.lift(0);  // the last string at the lift
      });
      // Each string's partial rises in the order the finger crossed them, a step apart (120 ms between the
      // moves, plus the time the protocol takes to deliver each).
      const starts = path.map((i) => A.firstSounding(x, rate, A.midiHz(xianMidi(i))));
      const seconds = starts.map((at) => (at / rate).toFixed(3)).join(' ');
      for (let k = 1; k < path.length; k++) {
        const step = (starts[k] - starts[k - 1]) / rate;
        check(step > 0.06 && step < 0.5, `strings ${path.join(' ')} start at ${seconds} s: not in order, a step apart`);
      }
      path.forEach((i, k) => expectPitch(x, rate, starts[k], xianMidi(i), `string ${i}`));
    },
  },
  {
    name: 'a press held by one finger while another plucks the same string sounds the pressed pitch',
    async run(s, ins) {
      const {x, rate} = await record(ins, async () => {
        await ins.press(0, ins.toPage(kLeftX[14], ins.xian(14, 0).y * 640 / ins.viewport.height));
        await sleep(150);
        await ins.tap(1, ins.xian(14));
        await sleep(1200);  // the press's lift bends the string back: well after the measured window
        await ins.lift(0);
      });
      const found = A.onsets(x, rate);
      check(found.length >= 1, 'no onset');
      // In the opening key a press raises string 14 (B) a whole tone, to C#.
      const pressed = expectPitch(x, rate, found[0], xianMidi(14) + 2, 'pressed string 14 (a whole tone up)');
      const open = pitchAfter(x, rate, found[0], xianMidi(14));
      check(open.magnitude < 0.1 * pressed.magnitude, 'the open pitch sounds too');
    },
  },
  {
    name: 'lifting one of two fingers ends only that finger\'s touch',
    async run(s, ins) {
      const {x, rate} = await record(ins, async () => {
        await ins.press(0, ins.xian(13));
        await ins.press(1, ins.xian(19));
        await sleep(100);
        await ins.lift(1);  // touchEnd listing finger 0 still down
        await sleep(700);
        await ins.lift(0);
      });
      const found = A.onsets(x, rate);
      check(found.length === 2, `${found.length} onsets, not 2 (one per lift): ${found.map((f) => (f / rate).toFixed(3))}`);
      const lifted = expectPitch(x, rate, found[0], xianMidi(19), 'the first lift');
      const held = pitchAfter(x, rate, found[0], xianMidi(13));
      check(held.magnitude < 0.1 * lifted.magnitude, 'the held finger\'s string sounded at the other finger\'s lift');
      const gap = (found[1] - found[0]) / rate;
      check(gap > 0.6, `the held finger's string sounded ${gap.toFixed(3)} s after the other lift, not at its own lift`);
      expectPitch(x, rate, found[1], xianMidi(13), 'the second lift');
    },
  },
  {
    name: 'a rub rolls a tremolo',
    async run(s, ins) {
      const {x, rate} = await record(ins, async () => {
        await ins.press(0, ins.xian(15));
        for (let k = 1; k <= 6; k++) {
          await sleep(60);
          await ins.move(0, ins.xian(15, 800 + (k % 2 ? 12 : 0)));
        }
        await sleep(1000);
        await ins.lift(0);
      }, 300);
      const found = A.onsets(x, rate, {ratio: 1.3, gapMs: 40});
      const during = found.filter((at) => at / rate < 1.6);
      check(during.length >= 4, `${during.length} attacks while rubbing, a tremolo rolls many: ${during.map((f) => (f / rate).toFixed(3))}`);
      expectPitch(x, rate, during[0], xianMidi(15), 'the tremolo');
    },
  },
  {
    name: 'every help page plays its music, decoded on the frame loop with no thread of its own',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const threads = () => s.page.evaluate(() => Object.keys(Module.PThread.pthreads).length);
      const onBoard = await threads();
      const listen = async () => {
        await ins.startRecording(4);
        await sleep(2000);
        const {samples} = await ins.stopRecording();
        return A.mono(samples);
      };
      const quiet = A.rms(await listen());  // the board after the opening: nothing sounds
      await tapTo(ins, ins.toPage(...kMoreButton), 'btn_helpinfo');
      await tapTo(ins, ins.toPage(...kHelpButton), 'help_shengdiao');
      // Page 1 and 2 play 沧海, pages 3..12 a famous piece each; the next-page button wraps to 1.
      for (let page = 1; page <= 12; ++page) {
        const x = await listen();
        const level = A.rms(x), gap = A.longestZeroRun(x);
        check(level > 0.02 && level > 10 * quiet, `help page ${page}: music RMS ${level.toFixed(4)} (board ${quiet.toFixed(4)})`);
        // A mixer waiting for music not yet decoded plays exact zeros; music never does for 64 samples.
        check(gap < 64, `help page ${page}: ${gap} samples of exact silence in the music`);
        check(await threads() === onBoard, `help page ${page}: ${await threads()} threads run, ${onBoard} on the board`);
        await ins.tap(1, ins.toPage(...kNextPage));
        await sleep(1200);
      }
      const blocked = s.consoleLines.filter((l) => l.includes('Blocking on the main thread'));
      check(blocked.length === 0, 'the main thread blocked: ' + blocked.join(' | '));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'a tap skips the opening',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      const ins = new Instrument(s, kPhone);
      const board = () => s.page.evaluate(() => !document.getElementById('recordings-button').hidden);
      check(!(await board()), 'the board is up before the opening has run');
      await ins.tap(1, ins.toPage(568, 320));
      await s.page.waitForFunction(() => !document.getElementById('recordings-button').hidden, {timeout: 1500})
          .catch(() => {});
      const since = await s.page.evaluate(() => performance.now() - Module.firstFrameAt);
      check(await board(), 'a tap did not skip the opening');
      check(since < 2500, `the board came ${since.toFixed(0)} ms after the first frame: no sooner than the opening's own end`);
    },
  },
  {
    name: 'a tremolo rubbed before its package arrives sounds its string\'s pluck, and rolls once the package is there',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      const held = [];
      let holding = true;
      await s.page.setRequestInterception(true);
      s.page.on('request', (r) => (holding && /(soon|later)\.data$/.test(r.url()) ? held.push(r) : r.continue()));
      await browser.loadInstrument(s, 90000, '?log=all');
      await waitForBoard(s.page);
      const ins = new Instrument(s, kPhone);
      const rub = () => record(ins, async () => {
        await ins.press(0, ins.xian(15));
        for (let k = 1; k <= 6; k++) {
          await sleep(60);
          await ins.move(0, ins.xian(15, 800 + (k % 2 ? 12 : 0)));
        }
        await sleep(1000);
        await ins.lift(0);
      }, 300);
      check(held.length === 1 && !(await s.page.evaluate(() => Module.soonLoadedAt)), 'the techniques\' package is not held back');
      const early = await rub();
      const first = A.onsets(early.x, early.rate);
      check(first.length >= 1, 'a tremolo before its package arrives is silent');
      expectPitch(early.x, early.rate, first[0], xianMidi(15), 'the stand-in of the tremolo');
      check(s.consoleLines.some((l) => /sounds in place of "yaozhi-/.test(l)), 'no stand-in was said for the tremolo');
      holding = false;
      held.forEach((r) => r.continue());
      await s.page.waitForFunction(() => Module.soonLoadedAt, {timeout: 30000});
      const late = await rub();
      const during = A.onsets(late.x, late.rate, {ratio: 1.3, gapMs: 40}).filter((at) => at / late.rate < 1.6);
      check(during.length >= 4, `${during.length} attacks while rubbing once the package is there`);
    },
  },
];
