// A recording's files as the tests read them: the WAV's samples, the score checked as the desktop
// checks it, and what the page holds in /data; and a recording made by the page's record toggle.
'use strict';
const {execFileSync} = require('child_process');
const path = require('path');
const browser = require('./browser');
const {sleep} = require('./instrument');

const kMusicXml = path.join(browser.repo, 'schemas/musicxml-3.0');

// A 16-bit PCM WAV's rate, channel count and mono samples (-1..1); null when it is not one.
function readWav(bytes) {
  const b = Buffer.from(bytes);
  if (b.length < 44 || b.toString('ascii', 0, 4) !== 'RIFF' || b.toString('ascii', 8, 12) !== 'WAVE') return null;
  let at = 12, channels = 0, rate = 0, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('ascii', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      channels = b.readUInt16LE(at + 10);
      rate = b.readUInt32LE(at + 12);
      bits = b.readUInt16LE(at + 22);
    } else if (id === 'data') {
      if (bits !== 16 || !channels) return null;
      const frames = Math.floor(Math.min(size, b.length - at - 8) / (2 * channels));
      const x = new Float32Array(frames);
      for (let i = 0; i < frames; i++) {
        let s = 0;
        for (let ch = 0; ch < channels; ch++) s += b.readInt16LE(at + 8 + 2 * (i * channels + ch));
        x[i] = s / channels / 32767;
      }
      return {rate, channels, x, declaredFrames: size / (2 * channels)};
    }
    at += 8 + size + (size & 1);
  }
  return null;
}

// The desktop's checks of a score: xmllint against the MusicXML 3.0 DTD (through the catalog) and XSD.
function xmllintErrors(file) {
  const env = {...process.env, XML_CATALOG_FILES: path.join(kMusicXml, 'catalog.xml')};
  const errors = [];
  for (const how of [['--valid'], ['--schema', path.join(kMusicXml, 'musicxml.xsd')]]) {
    try {
      execFileSync('xmllint', ['--nonet', '--noout', ...how, file], {env, stdio: ['ignore', 'ignore', 'pipe']});
    } catch (e) {
      errors.push(how[0] + ': ' + String(e.stderr).slice(0, 600));
    }
  }
  return errors.join(' | ');
}

// MIDI numbers of a score's sounding notes, in order: a note tied from the one before continues it.
function scorePitches(xml) {
  const steps = {C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11};
  return [...xml.matchAll(/<note\b[^>]*>([\s\S]*?)<\/note>/g)]
      .map((m) => m[1])
      .filter((note) => /<pitch>/.test(note) && !/<tie type="stop"/.test(note))
      .map((note) => {
        const get = (tag) => (new RegExp(`<${tag}>([^<]*)</${tag}>`).exec(note) || [])[1];
        return 12 * (+get('octave') + 1) + steps[get('step')] + (+get('alter') || 0);
      });
}

// The recordings the page has in /data, newest first, with the files each holds.
async function storedRecordings(page) {
  return page.evaluate(() => gzRecordings.recordings().map((r) => ({
    name: r.name, score: r.score, audio: r.audio,
    files: FS.readdir(r.folder).filter((n) => n[0] !== '.').sort()})));
}

// A stored file, whole, read as the page reads it to give it out (recordings are not in memory).
async function readStored(page, file) {
  const base64 = await page.evaluate(async (f) => {
    const bytes = new Uint8Array(await (await gzStorage.file(f)).arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, file);
  return Buffer.from(base64, 'base64');
}

// Taps the record toggle and waits until the recording has begun: the host has its WAV open in /data.
async function startRecordingOnPage(s, ins) {
  await ins.tap(1, ins.recordToggle());
  await s.page.waitForFunction(() => FS.analyzePath('/data/examRecordFile.wav').exists, {timeout: 10000, polling: 50})
      .catch(() => { throw new Error('the record toggle did not start a recording'); });
}

// Taps the record toggle, plays, and taps it again; resolves once the list of recordings is shown.
async function recordOnPage(s, ins, play) {
  await startRecordingOnPage(s, ins);
  await play();
  await sleep(1200);
  await ins.tap(1, ins.recordToggle());
  await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                               {timeout: 10000});
  await s.page.evaluate(() => gzStorage.flush());
}

module.exports = {readWav, xmllintErrors, scorePitches, storedRecordings, readStored, startRecordingOnPage,
                  recordOnPage};
