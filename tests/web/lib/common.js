// What every browser suite shares: the phone sizes, the check that fails a test with its message, the
// pitch of a pluck as the tests measure it, and a recording of what a phrase sounds.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const browser = require('./browser');
const {sleep} = require('./instrument');
const A = require('./analyse');

const kPhone = {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};
const kSmallPhone = {width: 740, height: 360, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};
const kMaxCents = 5;
// Files a test writes beside the browser (pictures, databases, downloads); removed when the run ends.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gz-web-tests-'));
const hostBuild = process.env.GZ_HOST_BUILD || path.join(browser.repo, 'build');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The window after an onset where a pluck's pitch is measured: 50..250 ms, past the attack.
function pitchAfter(x, rate, onset, midi) {
  return A.pitchNear(x, rate, A.midiHz(midi), onset + Math.round(0.05 * rate), onset + Math.round(0.25 * rate));
}

function expectPitch(x, rate, onset, midi, what) {
  const p = pitchAfter(x, rate, onset, midi);
  check(Math.abs(p.cents) <= kMaxCents, `${what}: ${p.hz.toFixed(2)} Hz is ${p.cents.toFixed(2)} cents from MIDI ${midi}`);
  return p;
}

// Polls `fn` here (not in the page) until it holds or `ms` pass; resolves to whether it held.
async function until(fn, ms = 5000) {
  for (const t0 = Date.now(); Date.now() - t0 < ms; await sleep(50)) {
    if (await fn()) return true;
  }
  return !!(await fn());
}

// Records what a phrase sounds: the output from just before it to `tailMs` after it.
async function record(ins, play, tailMs = 900) {
  await ins.startRecording(12);
  await sleep(150);
  await play();
  await sleep(tailMs);
  const {samples, rate} = await ins.stopRecording();
  return {x: A.mono(samples), rate};
}

module.exports = {kPhone, kSmallPhone, kMaxCents, work, hostBuild, check, until, pitchAfter, expectPitch, record};
