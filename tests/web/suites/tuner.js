// The tuner page and its microphone: Chromium's fake capture device playing a generated WAV of a
// plucked string, the needle and figures read from the page, and the page without a microphone.
'use strict';
const fs = require('fs');
const path = require('path');
const {Instrument, xianMidi, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const P = require('../lib/picture');
const {kPhone, work, check, expectPitch, record} = require('../lib/common');
const {kMoreButton, pageTargets, targetProblems} = require('../lib/app');

  // A 16-bit mono 48 kHz WAV of a plucked string (decaying, slightly inharmonic partials) at `hz`
  // moved by `cents`, plucked every 2.5 s; Chromium's fake capture device loops it.
  function tunerWav(hz, cents) {
    const rate = 48000, seconds = 5, f = hz * Math.pow(2, cents / 1200), b = 2e-4;
    const x = new Float64Array(rate * seconds);
    for (const at of [0.2, 2.7]) {
      const start = Math.round(at * rate);
      for (let n = 1; n <= 16 && n * f < 0.45 * rate; n++) {
        const fn = n * f * Math.sqrt((1 + b * n * n) / (1 + b));
        const amp = Math.abs(Math.sin(n * Math.PI * 0.13)) / n;
        const tau = 1.5 / (1 + 0.35 * (n - 1));
        for (let i = 0; start + i < x.length && i < 2.5 * rate; i++) {
          x[start + i] += amp * Math.exp(-i / (tau * rate)) * Math.sin(2 * Math.PI * fn * i / rate + n);
        }
      }
    }
    let peak = 0;
    for (const v of x) peak = Math.max(peak, Math.abs(v));
    const data = Buffer.alloc(44 + 2 * x.length);
    data.write('RIFF', 0);
    data.writeUInt32LE(36 + 2 * x.length, 4);
    data.write('WAVEfmt ', 8);
    data.writeUInt32LE(16, 16);
    data.writeUInt16LE(1, 20);
    data.writeUInt16LE(1, 22);
    data.writeUInt32LE(rate, 24);
    data.writeUInt32LE(2 * rate, 28);
    data.writeUInt16LE(2, 32);
    data.writeUInt16LE(16, 34);
    data.write('data', 36);
    data.writeUInt32LE(2 * x.length, 40);
    for (let i = 0; i < x.length; i++) data.writeInt16LE(Math.round((0.5 * x[i] / peak) * 32767), 44 + 2 * i);
    const file = path.join(work, `tuner-${hz}-${cents}.wav`);
    fs.writeFileSync(file, data);
    return file;
  }

  // The more pop-up's 调音 button (design point), and the tuner opened through it.
  const kTunerButton = [674, 469];
  async function openTuner(s, ins) {
    for (const [x, y] of [kMoreButton, kTunerButton]) {
      await ins.tap(1, ins.toPage(x, y));
      await sleep(1200);
    }
  }

  // The tuner's figures and needle (gz_web_tuner_view) once `ready` holds of them, within 10 s.
  async function tunerReading(s, ready) {
    let view = {};
    for (const t0 = Date.now(); Date.now() - t0 < 10000; await sleep(200)) {
      view = await s.page.evaluate(() => JSON.parse(Module.ccall('gz_web_tuner_view', 'string', [], [])));
      if (ready(view)) return view;
    }
    throw new Error('the tuner did not come to a reading: ' + JSON.stringify(view));
  }

  // The middle x (CSS px) of the needle's column of `isNeedle` pixels on the meter's line, or null.
  function needleColumn(pic, view, isNeedle) {
    const y = Math.round(view.y * pic.scale);
    let sum = 0, n = 0;
    for (let px = 0; px < pic.width; px++) {
      const i = 3 * (y * pic.width + px);
      if (isNeedle(pic.rgb[i], pic.rgb[i + 1], pic.rgb[i + 2])) {
        sum += px;
        n++;
      }
    }
    return n > 0 ? sum / n / pic.scale : null;
  }

  module.exports = [
    {
      name: 'the tuner hears a detuned string through the microphone: the needle and figures as the file is',
      session: {viewport: kPhone, fakeMicrophoneFile: tunerWav(110, +12)},
      async run(s) {
        const ins = new Instrument(s, kPhone);
        await openTuner(s, ins);
        const view = await tunerReading(s, (v) => v.cents && v.cents !== '—');
        check(view.heard === '第18弦 A2 110.0 Hz', `the tuner hears ${view.heard}, not string 18 (A2)`);
        check(Math.abs(parseFloat(view.cents) - 12) <= 1.5, `the tuner shows ${view.cents} for a string 12 cents sharp`);
        check(Math.abs(parseFloat(view.hz) - 110.76) <= 0.15, `the tuner shows ${view.hz} for 110.76 Hz`);
        check(view.status === '偏高', `the line says ${view.status}, not 偏高 (sharp)`);
        // On screen: the needle's orange column where 12 cents lies on the meter.
        const expected = view.middleX + (12 / 50) * view.halfWidth;
        const pic = await P.screenshot(s.page, kPhone);
        const x = needleColumn(pic, view, (r, g, b) => r > 200 && g > 100 && g < 180 && b < 100);
        check(x !== null && Math.abs(x - expected) <= 3,
              `the needle is drawn at x ${x === null ? 'nowhere' : x.toFixed(1)} CSS px, not ${expected.toFixed(1)}`);
        check(targetProblems(await pageTargets(s.page), kPhone, 'tuner').length === 0,
              targetProblems(await pageTargets(s.page), kPhone, 'tuner').join('; '));
        check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
      },
    },
    {
      name: 'the tuner shows a string in tune in the green zone and marks it',
      session: {viewport: kPhone, fakeMicrophoneFile: tunerWav(146.83, -1.5)},
      async run(s) {
        const ins = new Instrument(s, kPhone);
        await openTuner(s, ins);
        const view = await tunerReading(s, (v) => v.cents && v.cents !== '—');
        check(view.heard === '第16弦 D3 146.8 Hz', `the tuner hears ${view.heard}, not string 16 (D3)`);
        check(Math.abs(parseFloat(view.cents) + 1.5) <= 1, `the tuner shows ${view.cents} for a string 1.5 cents flat`);
        check(view.status === '音准', `the line says ${view.status}, not 音准 (in tune)`);
        await sleep(800);  // held in the zone past half a second
        const pic = await P.screenshot(s.page, kPhone);
        const x = needleColumn(pic, view, (r, g, b) => g > 200 && r < 170 && b < 170 && g - r > 80);
        const expected = view.middleX + (-1.5 / 50) * view.halfWidth;
        check(x !== null && Math.abs(x - expected) <= 3,
              `the green needle is at x ${x === null ? 'nowhere' : x.toFixed(1)} CSS px, not ${expected.toFixed(1)}`);
        const held = await tunerReading(s, (v) => v.marked && v.marked.length > 0);
        check(JSON.stringify(held.marked) === '[5]', `the strings marked in tune are ${JSON.stringify(held.marked)}, not [5]`);
      },
    },
    {
      name: 'without a microphone the tuner says so, and the instrument plays on when it closes',
      session: {viewport: kPhone},  // headless Chromium without a fake device has no microphone
      async run(s) {
        const ins = new Instrument(s, kPhone);
        await openTuner(s, ins);
        const view = await tunerReading(s, (v) => v.status && !v.status.startsWith('正在请求'));
        check(/^未(找到麦克风|获得麦克风权限)，无法调音$/.test(view.status), `the tuner says ${view.status}`);
        check(view.cents === '—', `the tuner shows ${view.cents} without a microphone`);
        await s.page.keyboard.press('Escape');
        await sleep(800);
        check(JSON.stringify(await s.page.evaluate(() => JSON.parse(Module.ccall('gz_web_tuner_view', 'string', [], [])))) === '{}',
              'the back key did not close the tuner');
        const {x, rate} = await record(ins, () => ins.tap(1, ins.xian(13)));
        const found = A.onsets(x, rate);
        check(found.length >= 1, 'a pluck after the tuner closed is not heard');
        expectPitch(x, rate, found[0], xianMidi(13), 'the pluck after the tuner');
      },
    },
];
