// The browser tests of the web build: the page in headless Chromium (started and ended here), driven
// through the DevTools Protocol with touches as a phone sends them, its output recorded and analysed.
// Ends with "N passed, N failed". Usage: node run.js [name filter]
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const browser = require('./lib/browser');
const firefox = require('./lib/firefox');
const {Instrument, xianMidi, designYOf, sleep} = require('./lib/instrument');
const A = require('./lib/analyse');
const P = require('./lib/picture');

const kPhone = {width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};
const kMaxCents = 5;
const kOpeningMs = 5500;  // the 3 s opening, and its sound dying away
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gz-web-tests-'));
const hostBuild = process.env.GZ_HOST_BUILD || path.join(browser.repo, 'build');

// x of a string's left part (where the left hand presses), in design units.
const kLeftX = {14: ((65 + 271) / 2 + 44) * 2};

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

// Records what a phrase sounds: the output from just before it to `tailMs` after it.
async function record(ins, play, tailMs = 900) {
  await ins.startRecording(12);
  await sleep(150);
  await play();
  await sleep(tailMs);
  const {samples, rate} = await ins.stopRecording();
  return {x: A.mono(samples), rate};
}

// Design points of the buttons the settings test taps: the board's "more", its pop-up's "help", and
// help page 1's "raise the key".
const kMoreButton = [99, 469];
const kHelpButton = [534, 469];
const kRaiseKey = [568, 54];
const kNextPage = [1046, 600];  // a help page's "next page"

// An integer setting in the settings file, or null when there is no file or entry.
async function storedSetting(page, name) {
  return page.evaluate((name) => {
    try {
      const m = new RegExp(`key="${name}" type="int" value="(-?\\d+)"`)
                    .exec(FS.readFile('/data/UserDefault.xml', {encoding: 'utf8'}));
      return m ? +m[1] : null;
    } catch (e) {
      return null;
    }
  }, name);
}
const storedKey = (page) => storedSetting(page, 'biandiao');

// Opens help page 1 from the board and taps `choices` (design points) on it; resolves once the
// settings are in IndexedDB.
async function chooseInHelp(s, ins, choices) {
  for (const [x, y] of [kMoreButton, kHelpButton, ...choices]) {
    await ins.tap(1, ins.toPage(x, y));
    await sleep(1200);
  }
  await s.page.evaluate(() => gzStorage.flush());
}
const raiseKeyInHelp = (s, ins) => chooseInHelp(s, ins, [kRaiseKey]);

// Design points of the song list's way in and out: the "more" pop-up's song-list button, the first
// song's row, and the lesson dialog's demonstration and practice buttons.
const kSongListButton = [394, 469];
const kFirstSongRow = [568, 180];
const kDemonstrate = [568, 302];
const kPractise = [568, 358];
const kLessonLeadIn = 1.0;  // seconds from choosing a lesson to its first notes
const kOnsetToleranceMs = 8;  // a demonstrated onset from its time: the 5 ms analysis windows and 3 ms
// Where the practice marks lie: the strings' right parts (design units), clear of the side menu.
const kMarkArea = {x: 560, y: 0, width: 440, height: 640};

// A design rectangle in CSS pixels.
function pageRect(ins, x, y, width, height) {
  const a = ins.toPage(x, y), b = ins.toPage(x + width, y + height);
  return {x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y};
}

const luma = ({r, g, b}) => 0.3 * r + 0.59 * g + 0.11 * b;

// The first song of the list as the page ships it, read from the packaged database: its notes
// grouped as a lesson takes them (the notes of one onset together), each group's onset in seconds
// from the song's start (each gap at the tempo of the note it leads to) and its MIDI notes.
async function firstSongGroups(page) {
  const bytes = await page.evaluate(() => Array.from(FS.readFile('/res/zh-Hans.lproj/zither.sqlite')));
  const db = path.join(work, 'shipped.sqlite');
  fs.writeFileSync(db, Buffer.from(bytes));
  const query = (sql) => JSON.parse(execFileSync('sqlite3', ['-json', db, sql]).toString() || '[]');
  const [first] = query('select song from song order by _id limit 1');
  check(first, 'the shipped database holds no song');
  const groups = [];
  let time = 0, lastBeat = 0;
  for (const {note, beat, tempo} of query(`select note, beat, tempo from note where song = ${Number(first.song)} order by id`)) {
    time += (beat - lastBeat) * 60 / tempo / 8;
    lastBeat = beat;
    const last = groups[groups.length - 1];
    if (last && Math.abs(last.time - time) < 1e-6) last.midis.push(note + 37);
    else groups.push({time, midis: [note + 37]});
  }
  check(groups.length > 2, `the first song has ${groups.length} note times`);
  return groups;
}

// The string that plays a MIDI note: its own open string, or the one below that a press raises.
const xianOf = (midi) => [...Array(21).keys()].filter((i) => xianMidi(i) <= midi).pop();

// From the board: "more", the song list (checked on the screen: the first row's dark bar on the
// light page) and the first song's row, which opens the lesson dialog.
async function openFirstSong(s, ins) {
  await ins.tap(1, ins.toPage(...kMoreButton));
  await sleep(800);
  await ins.tap(1, ins.toPage(...kSongListButton));
  await sleep(1500);
  const pic = await P.screenshot(s.page, ins.viewport);
  const row = luma(P.meanColour(pic, pageRect(ins, 340, 174, 120, 12)));
  const page = luma(P.meanColour(pic, pageRect(ins, 80, 380, 60, 60)));
  check(row < 90 && page > 170, `the song list is not on the screen (row ${row.toFixed(0)}, page ${page.toFixed(0)})`);
  await ins.tap(1, ins.toPage(...kFirstSongRow));
  await sleep(1000);
}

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

// Taps the record toggle, plays, and taps it again; resolves once the list of recordings is shown.
async function recordOnPage(s, ins, play) {
  await ins.tap(1, ins.recordToggle());
  await sleep(800);
  await play();
  await sleep(1200);
  await ins.tap(1, ins.recordToggle());
  await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                               {timeout: 10000});
  await s.page.evaluate(() => gzStorage.flush());
}

const kSmallPhone = {width: 740, height: 360, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true};
const designWidth = (page) => page.evaluate(() => Module.ccall('gz_web_design_width', 'number', [], []));

// The page's touch targets now, CSS px: the app's (over the canvas, unless the list of recordings
// covers it) and the page's own buttons and choices.
async function pageTargets(page) {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const html = [...document.querySelectorAll('button, label')].filter(shown).map((e) => {
      const r = e.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height, picture: '#' + (e.id || e.className || e.textContent),
              whole: true, least: 48};
    });
    const covered = !document.getElementById('recordings').hidden;
    const app = covered ? [] : JSON.parse(Module.ccall('gz_web_touch_targets', 'string', [], []));
    return app.map((t) => ({...t, least: 44})).concat(html);
  });
}

// What is wrong with the targets on screen: too small (those wholly on the screen) or overlapping.
function targetProblems(targets, viewport, where) {
  const onScreen = targets.filter((a) => a.x < viewport.width && a.y < viewport.height && a.x + a.width > 0 &&
                                         a.y + a.height > 0);
  const problems = [];
  for (const a of onScreen) {
    const w = Math.min(a.x + a.width, viewport.width) - Math.max(a.x, 0);
    const h = Math.min(a.y + a.height, viewport.height) - Math.max(a.y, 0);
    if (a.whole && (w < a.least - 0.01 || h < a.least - 0.01)) {
      problems.push(`${where}: ${a.picture} is ${w.toFixed(1)} x ${h.toFixed(1)} CSS px`);
    }
  }
  for (let i = 0; i < onScreen.length; i++) {
    for (let j = i + 1; j < onScreen.length; j++) {
      const a = onScreen[i], b = onScreen[j];
      const x = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
      const y = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
      if (x > 0.5 && y > 0.5) problems.push(`${where}: ${a.picture} and ${b.picture} overlap by ${x.toFixed(1)} x ${y.toFixed(1)}`);
    }
  }
  return problems;
}

// Walks the screens a player meets, from the board, checking the targets on each: the board, the
// more pop-up, the song list and its dialog, help pages 1 (and scrolled), 2 and 3, a lesson, the
// list of recordings. Design points follow the design area's width (wider when laid out for the shape).
async function everyScreensTargets(s, viewport) {
  const ins = new Instrument(s, viewport);
  const dw = await designWidth(s.page);
  const at = (x, y) => ({x: x * viewport.width / dw, y: y * viewport.height / 640});
  const tap = async (p, wait) => { await ins.tap(1, p); await sleep(wait); };
  const centreOf = async (picture) => {
    const t = (await pageTargets(s.page)).find((x) => x.picture.includes(picture));
    check(t, `no target shows ${picture}`);
    return {x: t.x + t.width / 2, y: t.y + t.height / 2};
  };
  const problems = [];
  const look = async (where) => problems.push(...targetProblems(await pageTargets(s.page), viewport, where));
  await look('the board');
  await tap(at(...kMoreButton), 800);
  await look('the more pop-up');
  await tap(at(...kSongListButton), 1500);
  await look('the song list');
  await tap(at(dw / 2, 180), 1000);
  await look('the lesson dialog');
  await tap(await centreOf('white3'), 800);  // cancel
  await s.page.keyboard.press('Escape');
  await sleep(1000);
  await tap(at(...kMoreButton), 800);
  await tap(at(...kHelpButton), 1500);
  await look('help page 1');
  await ins.press(1, at(60, 560));
  for (let i = 1; i <= 12; i++) {
    await ins.move(1, at(60, 560 - 30 * i));
    await sleep(30);
  }
  await ins.lift(1);
  await sleep(500);
  await look('help page 1 scrolled');
  await tap(await centreOf('help_next'), 1500);
  await look('help page 2');
  await tap(await centreOf('help_next'), 1500);
  await look('help page 3');
  await s.page.keyboard.press('Escape');
  await sleep(1000);
  await tap(at(...kMoreButton), 800);
  await tap(at(...kSongListButton), 1500);
  await tap(at(dw / 2, 180), 1000);
  await tap(await centreOf('white2'), 2500);  // practice
  await look('a practice lesson');
  await tap(await centreOf('btn_jieshu'), 1000);  // its stop tab
  await s.page.click('#recordings-button');
  await sleep(800);
  await look('the list of recordings');
  await s.page.evaluate(() => gzRecordings.close());
  return problems;
}

const tests = [
  {
    name: 'the page loads with no console error and shows the board as the native program does',
    session: {viewport: {width: 1136, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true}},
    async run(s) {
      const native = path.join(work, 'native.png');
      execFileSync(path.join(__dirname, 'native-board.sh'),
                   [path.join(hostBuild, 'desktop/guzheng'), path.join(hostBuild, 'Resources'), native]);
      const page = path.join(work, 'page.png');
      await s.page.screenshot({path: page});
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
      // Normalised RMS difference over the whole picture (0 same, 1 opposite): fonts are rasterised by
      // different engines and edges by different filters, so a little is expected; a missing or
      // misplaced board part costs far more.
      let out = '';
      try {
        out = execFileSync('compare', ['-metric', 'RMSE', page, native, 'null:'], {stdio: ['ignore', 'pipe', 'pipe']})
                  .toString();
      } catch (e) {
        out = String(e.stderr);  // compare exits 1 when the pictures differ at all
      }
      const m = /\(([\d.e-]+)\)/.exec(out);
      check(m, 'compare gave no figure: ' + out);
      const rmse = parseFloat(m[1]);
      console.log(`  screenshot vs native: normalised RMSE ${rmse.toFixed(4)} (tolerance 0.06)`);
      check(rmse < 0.06, `the page differs from the native board: RMSE ${rmse}`);
    },
  },
  {
    name: 'a key chosen in help survives a reload',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await raiseKeyInHelp(s, ins);
      const chosen = await storedKey(s.page);
      check(chosen !== null, 'the settings file holds no key after the choice');
      await browser.loadInstrument(s);  // a fresh page: memory is gone, IndexedDB stays
      check(await storedKey(s.page) === chosen, `after the reload the stored key is ${await storedKey(s.page)}, not ${chosen}`);
      await sleep(kOpeningMs);
      // The app itself took the stored key: one more raise goes one past it.
      await raiseKeyInHelp(s, ins);
      check(await storedKey(s.page) === chosen + 1,
            `raising after the reload stored ${await storedKey(s.page)}, not ${chosen + 1}`);
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'the back gesture and Escape act as the back key: once warns, twice leaves the page',
    session: {viewport: kPhone},
    async run(s) {
      const backs = {
        'back gesture': () => s.page.evaluate(() => history.back()),
        'Escape': async () => {
          for (const type of ['rawKeyDown', 'keyUp']) {
            await s.cdp.send('Input.dispatchKeyEvent', {type, code: 'Escape', key: 'Escape', windowsVirtualKeyCode: 27});
          }
        },
      };
      const quits = () => s.consoleLines.filter((l) => l.includes('quitting by the back key')).length;
      for (const [what, back] of Object.entries(backs)) {
        await s.page.goto('about:blank');  // the page the app goes back to when it quits
        await browser.loadInstrument(s, 90000, '?log=all');
        await sleep(kOpeningMs);
        const before = quits();
        await back();
        await sleep(600);
        check(quits() === before, `${what}: one press quit the app`);
        check(s.page.url().startsWith(s.url), `${what}: one press left the page for ${s.page.url()}`);
        await back();
        await s.page.waitForFunction(() => location.href === 'about:blank', {timeout: 5000}).catch(() => {});
        check(quits() === before + 1, `${what}: a second press within 2 s did not quit`);
        check(s.page.url() === 'about:blank', `${what}: after quitting the page did not go back: ${s.page.url()}`);
      }
    },
  },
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
      await sleep(kOpeningMs);
      const ins = new Instrument(s, kPhone);
      const {x, rate} = await record(ins, () => ins.tap(1, ins.xian(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'offline, a pluck makes no sound');
      expectPitch(x, rate, onsets[0], xianMidi(13), 'offline pluck');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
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
      for (const [x, y] of [kMoreButton, kHelpButton]) {
        await ins.tap(1, ins.toPage(x, y));
        await sleep(1200);
      }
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
    name: 'techniques, timbre and skin chosen in help survive a reload',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      // Each away from its default, by its button on help page 1 (design points).
      const choices = [
        {setting: 'isSkill', what: 'techniques off', at: [568, 230], value: 0},
        {setting: 'sound', what: 'the mellow timbre', at: [568, 380], value: 1},
        {setting: 'zitherTypes', what: 'the modern skin', at: [588, 470], value: 0},
      ];
      await chooseInHelp(s, ins, choices.map((c) => c.at));
      for (const c of choices) {
        check(await storedSetting(s.page, c.setting) === c.value,
              `${c.what}: the settings file holds ${c.setting}=${await storedSetting(s.page, c.setting)}`);
      }
      await browser.loadInstrument(s);
      await sleep(kOpeningMs);
      // Raising the key stores every setting from the app's memory: the app itself read them back.
      await raiseKeyInHelp(s, ins);
      for (const c of choices) {
        const stored = await storedSetting(s.page, c.setting);
        check(stored === c.value, `${c.what}: after a reload and another choice ${c.setting} is ${stored}, not ${c.value}`);
      }
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'the song list opens and a demonstration\'s onsets follow the first song\'s note times',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const groups = await firstSongGroups(s.page);
      // GZ_WEB_CPU_THROTTLE=4 plays it on a page slowed as a busy phone is (frames far apart).
      const throttle = Number(process.env.GZ_WEB_CPU_THROTTLE || 1);
      if (throttle > 1) await s.cdp.send('Emulation.setCPUThrottlingRate', {rate: throttle});
      await openFirstSong(s, ins);
      const lateBefore = await s.page.evaluate(() => Module._gz_late_sound_starts());
      const length = groups[groups.length - 1].time;
      await ins.startRecording(kLessonLeadIn + length + 4);
      const recordingFrom = Date.now();
      // The longest gap between the page's frames while the notes play: each sounds on the frame it falls due.
      await s.page.evaluate(() => {
        window.gzLongestFrame = 0;
        let last = performance.now();
        const frame = (t) => {
          window.gzLongestFrame = Math.max(window.gzLongestFrame, t - last);
          last = t;
          if (window.gzLongestFrame >= 0) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
      await sleep(150);
      await ins.tap(1, ins.toPage(...kDemonstrate));
      const chosenAt = (Date.now() - recordingFrom) / 1000;
      await sleep(kLessonLeadIn * 800);
      await s.page.evaluate(() => { window.gzLongestFrame = 0; });  // from the notes on, past the scene change
      await sleep((kLessonLeadIn * 0.2 + length + 1.5) * 1000);
      const longestFrame = await s.page.evaluate(() => {
        const longest = window.gzLongestFrame;
        window.gzLongestFrame = -1;  // stops the count
        return longest;
      });
      const {samples, rate} = await ins.stopRecording();
      const late = await s.page.evaluate(() => Module._gz_late_sound_starts()) - lateBefore;
      check(late === 0, `${late} of the demonstration's plucks reached the mixer after their frame`);
      const x = A.mono(samples);
      const found = A.attacks(x, rate);
      const seconds = found.map((at) => (at / rate).toFixed(3)).join(' ');
      check(found.length === groups.length, `${found.length} onsets for the song's ${groups.length} note times: ${seconds}`);
      const lead = found[0] / rate - chosenAt;
      check(lead > kLessonLeadIn - 0.1 && lead < kLessonLeadIn + 0.5, `the first notes come ${lead.toFixed(3)} s after the choice`);
      // The start is set by a frame after the tap: the recording is aligned on the median offset.
      // Each pluck is sent ahead on the audio clock and starts on its exact frame whatever the frame
      // rate, so every onset lies within the analysis' 5 ms windows plus a few ms of the song's time.
      const offsets = groups.map((g, k) => found[k] / rate - g.time).sort((a, b) => a - b);
      const offset = offsets[offsets.length >> 1];
      const errors = groups.map((g, k) => (found[k] / rate - offset - g.time) * 1000);
      const sizes = errors.map(Math.abs).sort((a, b) => a - b);
      console.log(`  onset errors over ${errors.length} note times: median ${sizes[sizes.length >> 1].toFixed(1)} ms, ` +
                  `worst ${sizes[sizes.length - 1].toFixed(1)} ms (tolerance ${kOnsetToleranceMs} ms); first notes ${lead.toFixed(3)} s after ` +
                  `the choice; longest frame ${longestFrame.toFixed(0)} ms${throttle > 1 ? `, CPU slowed ${throttle} times` : ''}`);
      errors.forEach((e, k) => check(Math.abs(e) <= kOnsetToleranceMs, `note time ${k + 1} (${groups[k].time.toFixed(3)} s) is ${e.toFixed(0)} ms ` +
                                                          `off (longest frame ${longestFrame.toFixed(0)} ms): ${seconds}`));
      // Each note of each note time at its pitch. (A string struck again while it rings sounds a new
      // voice over the old one, so its partial may even dip at the onset: no test of its growth.)
      groups.forEach((g, k) => g.midis.forEach((midi) => expectPitch(x, rate, found[k], midi, `note time ${k + 1}, MIDI ${midi}`)));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'practice marks a string and a touch on it clears the mark',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const groups = await firstSongGroups(s.page);
      const area = pageRect(ins, kMarkArea.x, kMarkArea.y, kMarkArea.width, kMarkArea.height);
      const marks = async () => P.findMarks(await P.screenshot(s.page, kPhone), area);
      const stringsOf = (g) => [...new Set(g.midis.map(xianOf))].sort((a, b) => a - b);
      const cssY = (designY) => designY * kPhone.height / 640;
      const where = (list) => list.map((m) => `(${m.x.toFixed(0)}, ${m.y.toFixed(0)})`).join(' ');
      // One mark on each string of the group, top to bottom as far apart as those strings lie.
      const expectMarks = (shown, g, when) => {
        const strings = stringsOf(g);
        check(shown.length === strings.length, `${when}: marks at ${where(shown)}, not one on each of strings ${strings.join(' ')}`);
        strings.forEach((xian, k) => {
          const apart = shown[k].y - shown[0].y, should = cssY(designYOf(xian) - designYOf(strings[0]));
          check(Math.abs(apart - should) < 4, `${when}: marks at ${where(shown)} do not lie on strings ${strings.join(' ')}`);
        });
      };
      const samePlaces = (a, b) => a.length === b.length && a.every((m, k) => Math.hypot(m.x - b[k].x, m.y - b[k].y) < 3);

      await openFirstSong(s, ins);
      await ins.tap(1, ins.toPage(...kPractise));
      await sleep((kLessonLeadIn + 1) * 1000);
      let shown = await marks();
      expectMarks(shown, groups[0], 'practice started');

      // A string the lesson does not ask for stays silent and leaves every mark.
      await ins.startRecording(12);
      await sleep(150);
      const first = stringsOf(groups[0]);
      const other = [...Array(21).keys()].find((i) => i > first[0] && !first.includes(i));
      await ins.tap(1, {x: shown[0].x, y: shown[0].y + cssY(designYOf(other) - designYOf(first[0]))});
      await sleep(1200);
      check(samePlaces(await marks(), shown), `a touch on unmarked string ${other} changed the marks`);

      // The marks of the first two groups touched one by one, top first: each touch clears its mark
      // and sounds its note; the last of a group brings the next group's marks.
      const sounded = [];
      for (let gi = 0; gi < 2; gi++) {
        const strings = stringsOf(groups[gi]);
        for (let k = 0; k < strings.length; k++) {
          await ins.tap(1, {x: shown[0].x, y: shown[0].y});
          sounded.push(groups[gi].midis.find((m) => xianOf(m) === strings[k]));
          await sleep(1200);
          const now = await marks();
          if (k + 1 < strings.length) {
            check(samePlaces(now, shown.slice(1)), `touching the mark on string ${strings[k]} left marks at ${where(now)}, not ${where(shown.slice(1))}`);
          } else {
            expectMarks(now, groups[gi + 1], `string ${strings[k]} touched, the last of note time ${gi + 1}`);
          }
          shown = now;
        }
      }
      const {samples, rate} = await ins.stopRecording();
      const x = A.mono(samples);
      const found = A.attacks(x, rate);
      check(found.length === sounded.length, `${found.length} plucks heard for ${sounded.length} touches on marks and one beside them`);
      sounded.forEach((midi, k) => expectPitch(x, rate, found[k], midi, `touch ${k + 1}`));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'with no working copy to be made the song list and a lesson read the packaged database',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const groups = await firstSongGroups(s.page);
      // A folder where the working copy goes: the copy cannot be made, the packaged file is read as it is.
      await s.page.evaluate(() => FS.mkdir('/data/zither.sqlite'));
      await openFirstSong(s, ins);
      await ins.tap(1, ins.toPage(...kPractise));
      await sleep((kLessonLeadIn + 1) * 1000);
      const shown = P.findMarks(await P.screenshot(s.page, kPhone),
                                pageRect(ins, kMarkArea.x, kMarkArea.y, kMarkArea.width, kMarkArea.height));
      const strings = new Set(groups[0].midis.map(xianOf));
      check(shown.length === strings.size, `practice shows ${shown.length} marks, not the first note time's ${strings.size}`);
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'a recording on the page: score and sound in /data, listed, kept across a reload, deleted',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const plucked = [12, 14, 17];  // on the unscrolled board
      await recordOnPage(s, ins, async () => {
        for (const i of plucked) {
          await ins.tap(1, ins.xian(i));
          await sleep(500);
        }
      });
      const stored = await storedRecordings(s.page);
      check(stored.length === 1 && stored[0].score && stored[0].audio,
            'the page does not hold one recording with score and sound: ' + JSON.stringify(stored));
      const rec = stored[0];
      const folder = `/data/recordings/${rec.name}`;
      for (const want of ['manifest.json', /\.mid$/, /-transcription\.musicxml$/]) {
        check(rec.files.some((f) => (typeof want === 'string' ? f === want : want.test(f))),
              `${folder} lacks ${want}: ${rec.files.join(' ')}`);
      }
      const listed = await s.page.$$eval('#recordings-list .rec', (rows) => rows.map((r) => r.dataset.folder));
      check(listed.length === 1 && listed[0] === rec.name, `the list shows ${listed}, not ${rec.name}`);
      const blocked = s.consoleLines.filter((l) => l.includes('Blocking on the main thread'));
      check(blocked.length === 0, 'recording blocked the main thread: ' + blocked.join(' | '));

      const score = path.join(work, rec.score);
      fs.writeFileSync(score, await readStored(s.page, `${folder}/${rec.score}`));
      const invalid = xmllintErrors(score);
      check(invalid === '', `the stored score is not valid MusicXML 3.0: ${invalid}`);
      const pitches = scorePitches(fs.readFileSync(score, 'utf8'));
      const wanted = plucked.map(xianMidi);
      check(JSON.stringify(pitches) === JSON.stringify(wanted), `the score holds MIDI ${pitches}, not ${wanted}`);

      const wav = readWav(await readStored(s.page, `${folder}/${rec.audio}`));
      check(wav && wav.channels === 2 && wav.declaredFrames === wav.x.length, 'the WAV is not a whole 16-bit stereo file');
      const found = A.onsets(wav.x, wav.rate);
      check(found.length === plucked.length, `${found.length} onsets in the WAV, not ${plucked.length}: ` +
            found.map((f) => (f / wav.rate).toFixed(2)).join(' '));
      plucked.forEach((i, k) => expectPitch(wav.x, wav.rate, found[k], xianMidi(i), `the WAV's pluck ${k + 1}`));
      const before = A.rms(wav.x.subarray(0, found[0] - Math.round(0.02 * wav.rate)));
      const pluck = A.rms(wav.x.subarray(found[0], found[0] + Math.round(0.2 * wav.rate)));
      check(pluck > 30 * Math.max(before, 1e-5), `a pluck (RMS ${pluck.toExponential(2)}) is not well above ` +
            `the silence before it (${before.toExponential(2)})`);

      // Memory goes with the reload; IndexedDB keeps the recording, and the list shows it again.
      await browser.loadInstrument(s, 90000, '?log=all');
      await sleep(kOpeningMs);
      const kept = await storedRecordings(s.page);
      check(JSON.stringify(kept) === JSON.stringify(stored), 'after a reload the page holds ' + JSON.stringify(kept));
      await s.page.click('#recordings-button');
      const shown = await s.page.$$eval('#recordings-list .rec', (rows) => rows.map((r) => r.dataset.folder));
      check(shown.length === 1 && shown[0] === rec.name, `after a reload the list shows ${shown}`);

      // Over the list, the back gesture and Escape close the list; the app sees no back key.
      const backKeys = () => s.consoleLines.filter((l) => l.includes('CurrentTimeSec')).length;
      const backs = {
        'back gesture': () => s.page.evaluate(() => history.back()),
        'Escape': () => s.page.keyboard.press('Escape'),
      };
      for (const [what, back] of Object.entries(backs)) {
        await s.page.evaluate(() => gzRecordings.open());
        const before = backKeys();
        await back();
        await sleep(500);
        check(!(await s.page.evaluate(() => gzRecordings.isOpen())), `${what} over the list left it open`);
        check(backKeys() === before, `${what} over the list reached the app as its back key`);
      }
      await s.page.evaluate(() => gzRecordings.open());

      // Share hands the score and the sound to the browser (stubbed: headless Chromium shares nothing).
      const given = await s.page.evaluate(() => new Promise((resolve) => {
        navigator.canShare = () => true;
        navigator.share = (d) => {
          resolve(d.files.map((f) => ({name: f.name, type: f.type, size: f.size})));
          return Promise.resolve();
        };
        gzRecordings.open();  // drawn again, now with the share button
        document.querySelector('.rec-share').click();
        setTimeout(() => resolve(null), 5000);
      }));
      check(given && given.length === 2 && given[0].name === `${rec.name}.musicxml` && given[1].name === `${rec.name}.wav` &&
            given[1].type === 'audio/wav' && given.every((f) => f.size > 0), 'share gave ' + JSON.stringify(given));

      // Delete asks for a second tap; then the folder is gone, from IndexedDB too.
      await s.page.click('.rec-delete');
      check((await storedRecordings(s.page)).length === 1, 'one tap on delete removed the recording');
      await s.page.click('.rec-delete');
      await s.page.evaluate(() => gzStorage.flush());
      check((await storedRecordings(s.page)).length === 0, 'delete left the recording in /data');
      check(await s.page.$('#recordings-list .rec') === null, 'delete left the recording in the list');
      await browser.loadInstrument(s);
      check((await storedRecordings(s.page)).length === 0, 'the deleted recording came back after a reload');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'a reload while recording keeps what was recorded, with its score',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await ins.tap(1, ins.recordToggle());
      await sleep(800);
      await ins.tap(1, ins.xian(13));
      await sleep(3500);  // past a rewrite of the WAV's sizes and a write-back
      await browser.loadInstrument(s, 90000, '?log=all');
      await s.page.waitForFunction(() => gzRecordings.recordings().length > 0, {timeout: 10000});
      const [rec] = await storedRecordings(s.page);
      // The take's journal kept the pluck, so the score, transcription and MIDI file come along.
      check(rec.audio && rec.score && rec.files.some((n) => n.endsWith('-transcription.musicxml')) &&
          rec.files.some((n) => n.endsWith('.mid')), 'the unfinished recording is not kept with its score: ' +
          JSON.stringify(rec));
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.declaredFrames === wav.x.length, 'the kept WAV\'s sizes do not match its sound');
      check(wav.x.length > 2 * wav.rate, `the kept WAV lasts ${(wav.x.length / wav.rate).toFixed(2)} s`);
      const found = A.onsets(wav.x, wav.rate);
      check(found.length >= 1, 'the kept WAV holds no pluck');
      expectPitch(wav.x, wav.rate, found[0], xianMidi(13), 'the kept pluck');
      check(s.consoleLines.some((l) => l.includes('an unfinished recording was kept')), 'the page did not say it kept it');
    },
  },
  {
    name: 'with the microphone chosen and allowed a recording holds what it hears, and the choice is remembered',
    session: {viewport: kPhone, fakeMicrophone: true},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await s.page.click('#recordings-button');
      await s.page.click('input[name="record-source"][value="microphone"]');
      await s.page.waitForFunction(() => gzMicrophone.choice() === 'microphone', {timeout: 10000});
      await s.page.click('#recordings-close');
      await recordOnPage(s, ins, () => sleep(2500));  // no pluck: only the fake device's beeps
      const [rec] = await storedRecordings(s.page);
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.channels === 1, 'the microphone\'s WAV is not a mono 16-bit file');
      const rate = await s.page.evaluate(() => new AudioContext().sampleRate);
      check(wav.rate === rate, `the WAV is at ${wav.rate} Hz, not the microphone's ${rate}`);
      check(wav.x.length > 3 * wav.rate, `the WAV lasts ${(wav.x.length / wav.rate).toFixed(2)} s`);
      // The fake device beeps (a 400 Hz tone, 20 ms) twice a second: the beeps, their spacing, their tone.
      const beeps = A.onsets(wav.x, wav.rate, {gapMs: 200});
      const gaps = beeps.slice(1).map((b, k) => (b - beeps[k]) / wav.rate);
      check(beeps.length >= 5 && gaps.every((g) => Math.abs(g - 0.5) < 0.05),
            `the WAV does not hold the beeps: at ${beeps.map((b) => (b / wav.rate).toFixed(3)).join(' ')} s`);
      for (const b of beeps) {
        const tone = A.pitchNear(wav.x, wav.rate, 400, b, b + Math.round(0.02 * wav.rate), 150);
        check(Math.abs(tone.cents) < 50, `a beep at ${(b / wav.rate).toFixed(3)} s sounds ${tone.hz.toFixed(0)} Hz, not 400`);
      }
      check(A.rms(wav.x.subarray(beeps[0], beeps[0] + Math.round(0.02 * wav.rate))) > 0.1, 'the beeps are barely heard');
      await browser.loadInstrument(s);
      await s.page.waitForFunction(() => gzMicrophone.choice() === 'microphone', {timeout: 10000});
      check(await s.page.evaluate(() => document.querySelector('input[value="microphone"]').checked),
            'after a reload the list does not show the microphone chosen');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'choosing the microphone where there is none tells the player and records the mix',
    session: {viewport: kPhone},  // headless Chromium without a fake device has no microphone
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await s.page.click('#recordings-button');
      await s.page.click('input[name="record-source"][value="microphone"]');
      await s.page.waitForFunction(() => gzMicrophone.pending() === null &&
                                         document.querySelector('input[value="mix"]').checked, {timeout: 10000});
      check(s.consoleLines.some((l) => /notice: 未(找到麦克风|获得麦克风权限)，录音将录乐器声/.test(l)),
            'the player was not told the mix is recorded: ' + s.consoleLines.filter((l) => l.includes('notice')));
      check(await s.page.evaluate(() => FS.readFile('/data/record-source', {encoding: 'utf8'})) === 'mix',
            'the remembered choice is not the mix');
      await s.page.click('#recordings-close');
      await recordOnPage(s, ins, () => ins.tap(1, ins.xian(13)));
      const [rec] = await storedRecordings(s.page);
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.channels === 2, 'the recording is not the stereo mix');
      const found = A.onsets(wav.x, wav.rate);
      check(found.length === 1, `${found.length} onsets in the mix, not 1`);
      expectPitch(wav.x, wav.rate, found[0], xianMidi(13), 'the mix\'s pluck');
    },
  },
  {
    // The same C++ as the desktop's: 视频 and 曲库 while recording ask "正在录音" before they leave.
    name: 'leaving the board while recording asks first: keep recording, or save and leave',
    session: {viewport: kPhone},
    async run(s) {
      await browser.loadInstrument(s, 90000, '?log=all');
      await sleep(kOpeningMs);
      const ins = new Instrument(s, kPhone);
      const logged = (text) => s.consoleLines.filter((l) => l.includes(text)).length;
      // Paper of the alert, right of its buttons, where the board's red lies otherwise.
      const alertShown = async () =>
        luma(P.meanColour(await P.screenshot(s.page, kPhone), pageRect(ins, 730, 300, 30, 30))) > 170;
      await ins.tap(1, ins.recordToggle());
      await sleep(800);
      await ins.tap(1, ins.xian(13));
      await sleep(500);

      await ins.tap(1, ins.toPage(100, 580));  // 视频
      await sleep(600);
      check(logged('asking before leaving for the video page') === 1, '视频 while recording did not ask');
      check(await alertShown(), 'the alert is not on the screen');
      await ins.tap(1, ins.toPage(568, 441));  // 继续录音
      await sleep(600);
      check(!(await alertShown()), '继续录音 left the alert on the screen');
      check(logged('****interrupt record') === 0 && logged('****stop record') === 0, '继续录音 ended the recording');

      await ins.tap(1, ins.toPage(...kMoreButton));
      await sleep(800);
      await ins.tap(1, ins.toPage(...kSongListButton));
      await sleep(600);
      check(logged('asking before leaving for the song list') === 1, '曲库 while recording did not ask');
      await ins.tap(1, ins.toPage(568, 302));  // 保存并离开
      await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                                   {timeout: 10000});
      const stored = await storedRecordings(s.page);
      check(stored.length === 1 && stored[0].score && stored[0].audio,
            '保存并离开 did not keep the recording: ' + JSON.stringify(stored));
      check(logged('recording finished by leaving for the song list') === 1, 'the log does not say why it ended');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    // The button sits in the board's top-left corner, where the song list's and the help pages'
    // back buttons and a lesson's stop tab are.
    name: 'the button to the list of recordings is shown over the idle board only',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const shown = () => s.page.evaluate(() => !document.getElementById('recordings-button').hidden);
      const expectShown = async (want, where) => {
        await sleep(600);
        check(await shown() === want, `the button is ${want ? 'hidden' : 'shown'} ${where}`);
      };
      await expectShown(true, 'on the board');
      await ins.tap(1, ins.toPage(...kMoreButton));
      await sleep(800);
      await ins.tap(1, ins.toPage(...kHelpButton));
      await expectShown(false, 'on a help page');
      await s.page.keyboard.press('Escape');
      await expectShown(true, 'back on the board from help');
      await openFirstSong(s, ins);
      await expectShown(false, 'on the song list');
      await ins.tap(1, ins.toPage(...kPractise));
      await expectShown(false, 'while practice runs');
    },
  },
  {
    // Every button on every screen, measured on the page: at least 44 x 44 CSS px, never over a
    // neighbour's area; the page's own buttons 48.
    name: 'every touch target on the phone\'s page takes a finger, stretched as by default',
    session: {viewport: kPhone},
    async run(s) {
      const problems = await everyScreensTargets(s, kPhone);
      check(problems.length === 0, problems.join('; '));
    },
  },
  {
    name: 'laid out for a small phone\'s shape (画面 原比例) every touch target takes a finger, and the choice outlives a reload',
    session: {viewport: kSmallPhone},
    async run(s) {
      const ins = new Instrument(s, kSmallPhone);
      await ins.tap(1, ins.toPage(...kMoreButton));
      await sleep(800);
      await ins.tap(1, ins.toPage(...kHelpButton));
      await sleep(1500);
      await ins.tap(1, ins.toPage(568, 140));  // 原比例, on the stretched page
      await sleep(1500);
      const wide = 640 * kSmallPhone.width / kSmallPhone.height;
      check(Math.abs(await designWidth(s.page) - wide) < 0.5, `the design area is ${await designWidth(s.page)} wide`);
      await s.page.evaluate(() => gzStorage.flush());
      check(await storedSetting(s.page, 'screenFit') === 1, 'the choice is not in the settings file');
      await s.page.keyboard.press('Escape');
      await sleep(1000);
      await browser.loadInstrument(s);
      await sleep(kOpeningMs);
      check(Math.abs(await designWidth(s.page) - wide) < 0.5, 'after a reload the page is stretched again');
      const problems = await everyScreensTargets(s, kSmallPhone);
      check(problems.length === 0, problems.join('; '));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    // The first tab records and chooses a key; a second tab is told and waits, then takes over while
    // the first records again: the first finishes that recording, says it stopped, and writes nothing
    // more; the second finds both recordings and the key, records and chooses too; a fresh page finds all.
    name: 'two tabs: one owns storage, the other is told and takes over; nothing either recorded or chose is lost',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await recordOnPage(s, ins, () => ins.tap(1, ins.xian(12)));
      await s.page.click('#recordings-close');
      await raiseKeyInHelp(s, ins);
      const keyA = await storedKey(s.page);
      await s.page.keyboard.press('Escape');  // back to the board
      await sleep(1200);

      const second = await tabBeside(s);
      const shown = (page) => page.evaluate(() => {
        const box = document.getElementById('other-tab');
        const part = box && !box.hidden && [...box.children].find((c) => !c.hidden);
        return part ? part.dataset.when + ': ' + part.textContent.replace(/\s+/g, ' ') : null;
      });
      await second.page.goto(s.url, {waitUntil: 'load'});
      await second.page.waitForFunction(() => !document.getElementById('other-tab').hidden, {timeout: 20000});
      await sleep(2000);
      const told = await shown(second.page);
      check(told && told.startsWith('elsewhere') && told.includes('另一个标签页') && told.includes('another tab'),
            `the second tab is not told the instrument is open elsewhere: ${told}`);
      check(!(await second.page.evaluate(() => Module.calledRun)), 'the second tab started the instrument anyway');

      // The first records again; the second takes over while it does.
      await s.page.bringToFront();
      await ins.tap(1, ins.recordToggle());
      await sleep(800);
      await ins.tap(1, ins.xian(14));
      await sleep(1500);
      await second.page.bringToFront();
      await second.page.click('#other-tab-take');
      await s.page.waitForFunction(() => !document.getElementById('other-tab').hidden, {timeout: 20000});
      const stopped = await shown(s.page);
      check(stopped && stopped.startsWith('taken') && stopped.includes('停止保存') && stopped.includes('stopped saving'),
            `the first tab does not say it stopped: ${stopped}`);
      await second.page.waitForFunction(() => window.Module && Module.firstFrameAt && Module.gzAudioNode,
                                        {timeout: 90000, polling: 100});
      await sleep(kOpeningMs);
      const first = await storedRecordings(second.page);
      check(first.length === 2 && first.every((r) => r.audio && r.score),
            'the second tab does not find both of the first tab\'s recordings whole: ' + JSON.stringify(first));
      check(await storedKey(second.page) === keyA, `the second tab finds the key ${await storedKey(second.page)}, not ${keyA}`);

      // The first tab, no longer owning storage, writes: nothing of it reaches storage.
      await s.page.evaluate(() => {
        FS.writeFile('/data/UserDefault.xml', '<broken');
        for (const r of gzRecordings.recordings()) FS.unlink(r.folder + '/manifest.json');
        FS.writeFile('/data/recordings/stray.wav', new Uint8Array(1000));
        gzStorage.schedule(0);
      });

      const insB = new Instrument(second, kPhone);
      await recordOnPage(second, insB, () => insB.tap(1, insB.xian(16)));
      await second.page.click('#recordings-close');
      await raiseKeyInHelp(second, insB);
      const keyB = await storedKey(second.page);
      check(keyB === keyA + 1, `the second tab raised the key to ${keyB}, not ${keyA + 1}`);
      await sleep(1500);
      await second.page.close();  // the second tab lets go as it closes

      await browser.loadInstrument(s);  // the first tab, reloaded, owns storage again
      const all = await storedRecordings(s.page);
      check(all.length === 3 && all.every((r) => r.audio && r.score && r.files.includes('manifest.json')),
            'a fresh page does not find the three recordings whole: ' + JSON.stringify(all));
      for (const r of all) {
        const wav = readWav(await readStored(s.page, `/data/recordings/${r.name}/${r.audio}`));
        check(wav && wav.declaredFrames === wav.x.length && A.onsets(wav.x, wav.rate).length === 1,
              `${r.name}: the WAV is not whole with its pluck`);
      }
      check(!(await s.page.evaluate(() => FS.analyzePath('/data/recordings/stray.wav').exists)),
            'a file the displaced tab wrote reached storage');
      check(await storedKey(s.page) === keyB, `a fresh page finds the key ${await storedKey(s.page)}, not ${keyB}`);
      check(s.consoleErrors.length === 0 && second.consoleErrors.length === 0,
            'console errors: ' + s.consoleErrors.concat(second.consoleErrors).join(' | '));
    },
  },
  {
    // Each second of sound reaches storage once, in pieces, whatever the recording's length: no copy
    // of the growing file, and nothing of it kept in memory.
    name: 'a long recording goes to storage a second of sound at a time, none of it in memory',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const rate = await s.page.evaluate(() => Module.gzAudioContext.sampleRate);
      const kBytesPerSecond = rate * 4;  // 16-bit stereo
      const sample = () => s.page.evaluate(() => {
        const node = FS.analyzePath('/data/examRecordFile.wav').object;
        return {at: performance.now(), bytes: gzStreamedFiles.stats.bytes, posted: gzStreamedFiles.stats.posted,
                writeBacks: gzStorage.synced, size: node ? node.usedBytes : 0,
                inMemory: node ? (node.contents ? node.contents.length : 0) + node.gzHead.length : 0};
      });
      await ins.tap(1, ins.recordToggle());
      const marks = [];
      for (let k = 0; k < 4; k++) {
        await sleep(10000);
        await ins.tap(1, ins.xian([12, 14, 16, 13][k]));
        marks.push(await sample());
      }
      await ins.tap(1, ins.recordToggle());
      await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                                   {timeout: 10000});
      for (let k = 1; k < marks.length; k++) {
        const seconds = (marks[k].at - marks[k - 1].at) / 1000;
        const sent = (marks[k].bytes - marks[k - 1].bytes) / seconds;
        const grown = (marks[k].size - marks[k - 1].size) / seconds;
        // What was sent is what the file grew by, plus its header's rewrites (every 2 s) and up to a
        // quarter second still waiting at either end.
        check(Math.abs(sent - grown) < 0.1 * kBytesPerSecond,
              `${k * 10}..${k * 10 + 10} s: ${sent.toFixed(0)} bytes a second sent to storage for a file growing ${grown.toFixed(0)}`);
        check(grown > 0.8 * kBytesPerSecond && grown < 1.2 * kBytesPerSecond,
              `${k * 10}..${k * 10 + 10} s: the recording grew ${grown.toFixed(0)} bytes a second, not about ${kBytesPerSecond}`);
        const messages = (marks[k].posted - marks[k - 1].posted) / seconds;
        check(messages < 12, `${messages.toFixed(1)} messages a second to the storage worker`);
        check(marks[k].writeBacks - marks[k - 1].writeBacks <= 1,
              `${marks[k].writeBacks - marks[k - 1].writeBacks} write-backs of the folder in memory in 10 s of recording`);
        check(marks[k].inMemory <= 65536, `${marks[k].inMemory} bytes of the recording are in memory`);
      }
      const [rec] = await storedRecordings(s.page);
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.declaredFrames === wav.x.length && wav.x.length > 39 * wav.rate,
            `the stored WAV is not whole (${wav && (wav.x.length / wav.rate).toFixed(1)} s)`);
      const plucks = A.onsets(wav.x, wav.rate);
      check(plucks.length === 4, 'the stored WAV does not hold the four plucks: onsets at ' +
            plucks.map((f) => (f / wav.rate).toFixed(2)).join(' '));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'downloads are named by the recording\'s date and time and the song taught',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
      await s.cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      // One recording while a demonstration of the first song plays, one with no lesson.
      await openFirstSong(s, ins);
      await ins.tap(1, ins.toPage(...kDemonstrate));
      await sleep(1500);
      await recordOnPage(s, ins, () => sleep(1500));
      await s.page.click('#recordings-close');
      await s.page.keyboard.press('Escape');
      await sleep(1500);
      await recordOnPage(s, ins, () => ins.tap(1, ins.xian(13)));
      const [plain, taught] = await storedRecordings(s.page);
      const rows = await s.page.$$('#recordings-list .rec');
      check(rows.length === 2, `the list shows ${rows.length} recordings`);
      const wanted = [];
      for (const [row, rec] of [[rows[0], plain], [rows[1], taught]]) {
        for (const kind of ['score', 'audio', 'transcription', 'midi']) {
          const button = await row.$('.rec-' + kind);
          check(button, `${rec.name} has no ${kind} button`);
          await button.click();
          await sleep(700);
        }
        wanted.push(rec);
      }
      await sleep(1500);
      const got = fs.readdirSync(downloads).filter((n) => !n.endsWith('.crdownload')).sort();
      const endings = ['.musicxml', '.wav', '-transcription.musicxml', '-performance.mid'];
      const transcription = (await readStored(s.page, `/data/recordings/${taught.name}/${taught.files.find((f) => f.endsWith('-transcription.musicxml'))}`)).toString();
      const song = (/<work-title>([^<]*)<\/work-title>/.exec(transcription) || [])[1];
      check(song && !song.startsWith('录音'), `the lesson's recording has no song in its transcription: ${song}`);
      const names = [...endings.map((e) => plain.name + e), ...endings.map((e) => `${taught.name} ${song}${e}`)].sort();
      check(JSON.stringify(got) === JSON.stringify(names), `downloaded ${got.join(', ')}, not ${names.join(', ')}`);
      const wav = readWav(fs.readFileSync(path.join(downloads, plain.name + '.wav')));
      check(wav && wav.declaredFrames === wav.x.length && A.onsets(wav.x, wav.rate).length === 1,
            'the downloaded WAV is not the recording');
      check(!got.some((n) => n.includes('examRecordFile')), 'a download is still named examRecordFile');
    },
  },
  {
    name: 'the screen is kept on while a recording runs and for a minute after the player last played',
    session: {viewport: kPhone, wakeLock: true},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const held = () => s.page.evaluate(() => gzWakeLock.held());
      check(!(await held()), 'the screen is kept on before anything was played');
      await ins.tap(1, ins.recordToggle());
      await sleep(65000);  // over a minute since the last touch
      check(await held(), 'the screen may sleep while a recording runs');
      await ins.tap(1, ins.recordToggle());
      await s.page.waitForFunction(() => gzRecordings.isOpen(), {timeout: 10000});
      await sleep(1000);
      check(await held(), 'the screen may sleep just after the player played');
      await sleep(62000);
      check(!(await held()), 'the screen is still kept on a minute after the last touch with nothing running');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'a recording that fills storage stops, keeps what landed as a whole WAV, and the list says storage is full',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const {usage} = await s.page.evaluate(() => navigator.storage.estimate());
      const kRoom = 3 * 1048576;  // about 16 s of sound
      await s.cdp.send('Storage.overrideQuotaForOrigin', {origin: s.origin, quotaSize: usage + kRoom});
      await ins.tap(1, ins.recordToggle());
      await sleep(800);
      await ins.tap(1, ins.xian(13));
      await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                                   {timeout: 60000});
      check(s.consoleLines.some((l) => l.includes('cannot grow (No space left on device)')),
            'the recording did not stop itself when storage was full');
      const [rec] = await storedRecordings(s.page);
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      check(wav && wav.declaredFrames === wav.x.length, 'the kept WAV\'s sizes do not match the sound that landed');
      check(wav.x.length > 4 * wav.rate, `the kept WAV lasts ${(wav.x.length / wav.rate).toFixed(1)} s`);
      const found = A.onsets(wav.x, wav.rate);
      check(found.length === 1, `${found.length} plucks in the kept WAV, not 1`);
      expectPitch(wav.x, wav.rate, found[0], xianMidi(13), 'the kept pluck');
      check(rec.score, 'the score was not kept beside the sound');
      await s.page.waitForFunction(() => document.getElementById('recordings-usage').textContent.includes('存储空间已满'),
                                   {timeout: 5000}).catch(() => {});
      const usageLine = await s.page.$eval('#recordings-usage', (e) => e.textContent);
      check(usageLine.includes('存储空间已满'), `the list does not say storage is full: "${usageLine}"`);
    },
  },
  {
    name: 'recordings an earlier build kept in IndexedDB move to disk whole at the next start',
    session: {viewport: kPhone},
    async run(s) {
      // Written as the earlier build's storage held them, from a page of the origin without the app.
      await s.page.goto(s.url + 'manifest.webmanifest');
      const folder = '/data/recordings/20250102-030405';
      const wavBytes = await s.page.evaluate((folder) => new Promise((resolve, reject) => {
        const frames = 48000, wav = new Uint8Array(44 + 4 * frames), v = new DataView(wav.buffer);
        [0x46464952, 36 + 4 * frames, 0x45564157, 0x20746d66, 16, 0x00020001, 48000, 192000, 0x00100004, 0x61746164,
         4 * frames].forEach((x, i) => v.setUint32(4 * i, x, true));
        for (let i = 0; i < frames; i++) {
          const x = Math.round(16000 * Math.sin(2 * Math.PI * 440 * i / 48000));
          v.setInt16(44 + 4 * i, x, true);
          v.setInt16(46 + 4 * i, x, true);
        }
        const text = (t) => new TextEncoder().encode(t);
        const now = new Date();
        const entries = {
          '/data/recordings': {timestamp: now, mode: 0o40777},
          [folder]: {timestamp: now, mode: 0o40777},
          [folder + '/examRecordFile.wav']: {timestamp: now, mode: 0o100666, contents: wav},
          [folder + '/MyNotation20250102030405.musicxml']: {timestamp: now, mode: 0o100666, contents: text('<score-partwise/>')},
          [folder + '/manifest.json']: {timestamp: now, mode: 0o100666, contents: text(JSON.stringify(
              {audio: 'examRecordFile.wav', score: 'MyNotation20250102030405.musicxml', duration: 1}))},
        };
        const open = indexedDB.open('/data', 21);
        open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
        open.onsuccess = () => {
          const t = open.result.transaction('FILE_DATA', 'readwrite');
          for (const [k, e] of Object.entries(entries)) t.objectStore('FILE_DATA').put(e, k);
          t.oncomplete = () => { open.result.close(); resolve(Array.from(wav)); };
          t.onerror = () => reject(t.error);
        };
        open.onerror = () => reject(open.error);
      }), folder);
      await browser.loadInstrument(s);
      await s.page.evaluate(() => gzStorage.flush());
      const [rec] = await storedRecordings(s.page);
      check(rec && `/data/recordings/${rec.name}` === folder && rec.audio && rec.score,
            'the earlier recording is not listed with its sound and score: ' + JSON.stringify(rec));
      const wav = await readStored(s.page, `${folder}/${rec.audio}`);
      check(wav.equals(Buffer.from(wavBytes)), 'the earlier recording\'s WAV changed on its way to disk');
      const state = await s.page.evaluate((folder) => new Promise((resolve) => {
        const open = indexedDB.open('/data');
        open.onsuccess = () => {
          const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
          keys.onsuccess = () => resolve({
            keys: keys.result.filter((k) => k.startsWith('/data/recordings') && /\.\w+$/.test(k)),  // files, not folders
            onDisk: gzStreamedFiles.isOnDisk(FS.lookupPath(folder + '/examRecordFile.wav').node)});
        };
      }), folder);
      check(state.onDisk, 'the earlier recording\'s WAV is still in memory');
      check(state.keys.length === 0, 'IndexedDB still holds ' + state.keys.join(', '));
      await browser.loadInstrument(s);
      check((await storedRecordings(s.page)).length === 1, 'the moved recording is not there after another reload');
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
      await sleep(2000);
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
    name: 'a lost WebGL context brings the board back',
    session: {viewport: kPhone},
    async run(s) {
      const before = await s.page.evaluate(() => Module.firstFrameAt);
      await s.page.evaluate(() => Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context').loseContext());
      await s.page.waitForFunction((t) => window.Module && Module.firstFrameAt && Module.firstFrameAt !== t && Module.gzAudioNode,
                                   {timeout: 60000, polling: 200}, before);
      await sleep(kOpeningMs);
      const ins = new Instrument(s, kPhone);
      const pic = await P.screenshot(s.page, kPhone);
      const wood = P.meanColour(pic, pageRect(ins, 700, 100, 200, 60));
      check(wood.r > 1.5 * wood.b && wood.r > 60, `the board is not drawn again: ${JSON.stringify(wood)}`);
      const {x, rate} = await record(ins, () => ins.tap(1, ins.xian(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'after the reload a pluck makes no sound');
    },
  },
  {
    name: 'Firefox plays a tap with no underrun',
    session: {viewport: kPhone, firefox: true, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s);
      await firefoxTap(s, kPhone, 568, 320);  // starts the sound and skips the opening
      await sleep(1500);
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
      await sleep(1500);
      const ins = new Instrument(s, kPhone);
      const {x, rate} = await record(ins, () => firefoxTap(s, kPhone, 800, designYOf(13)));
      const onsets = A.onsets(x, rate);
      check(onsets.length >= 1, 'Firefox offline: a tap makes no sound');
      expectPitch(x, rate, onsets[0], xianMidi(13), 'Firefox\'s offline pluck');
      await expectNoUnderrun(s, 'Firefox offline');
    },
  },
  // ---- timed practice ----
  {
    name: 'timed practice played by touches: each note judged as it is played, then the verdict',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s, 90000, '?log=all');
      await sleep(kOpeningMs);
      const ins = new Instrument(s, kPhone);
      const groups = await firstSongGroups(s.page);
      const notes = groups.reduce((n, g) => n + g.midis.length, 0);
      const kTimedLeadIn = 2.0, kPlayedGroups = 6, kWrongGroup = 3;  // group 4 is played on the string below
      const lines = (pattern, from) => s.consoleLines.slice(from).filter((l) => pattern.test(l));
      const waitForLine = async (pattern, from, ms) => {
        for (const end = Date.now() + ms; Date.now() < end; await sleep(5)) {
          if (lines(pattern, from).length) return true;
        }
        return false;
      };
      await openFirstSong(s, ins);
      const timed = (await pageTargets(s.page)).find((t) => t.picture.includes('white4'));
      check(timed, 'the lesson dialog shows no 跟奏 button');
      const from = s.consoleLines.length;
      await ins.tap(1, {x: timed.x + timed.width / 2, y: timed.y + timed.height / 2});
      check(await waitForLine(/timed practice of \d+ notes at 100%/, from, 5000), 'timed practice did not start');
      const startedAt = Date.now();
      await sleep(600);  // the first group's marks

      // The first group's marks show where the board lies; the groups played stay in view, so the
      // board stays. Each group is touched at its time on its strings, timed on the lesson's own
      // clock: the times the page logs for the touches so far.
      const area = pageRect(ins, kMarkArea.x, kMarkArea.y, kMarkArea.width, kMarkArea.height);
      const shown = P.findMarks(await P.screenshot(s.page, kPhone), area);
      const first = [...new Set(groups[0].midis.map(xianOf))].sort((a, b) => a - b);
      check(shown.length === first.length, `the first note time's strings ${first.join(' ')} show ${shown.length} marks`);
      const cssY = (designY) => designY * kPhone.height / 640;
      const yOf = (xian) => shown[0].y + cssY(designYOf(xian) - designYOf(first[0]));
      const offsets = [];  // the lesson clock's reading of each touch less its time since the start
      for (let g = 0; g < kPlayedGroups; g++) {
        const strings = [...new Set(groups[g].midis.map(xianOf))].map((i) => (g === kWrongGroup ? i + 1 : i));
        const ahead = offsets.length ? offsets.reduce((a, b) => a + b) / offsets.length : 0;
        const due = startedAt + (kTimedLeadIn + groups[g].time - ahead) * 1000;
        check(Date.now() < due - 5, `note time ${g + 1} could not be touched in time`);
        await sleep(due - Date.now());
        const before = s.consoleLines.length;
        const sentAt = (Date.now() - startedAt) / 1000;
        await ins.pressTogether(strings.map((i, k) => [k + 1, {x: ins.toPage(800, 0).x, y: yOf(i)}]));
        await sleep(30);
        await ins.liftAll();
        await waitForLine(/timed pluck of string/, before, 300);
        const heard = lines(/timed pluck of string \d+ at [0-9.]+ s/, before).map((l) => Number(/at ([0-9.]+) s/.exec(l)[1]));
        if (heard.length) offsets.push(heard[0] - sentAt);
      }
      const judged = lines(/timed pluck of string/, from);
      console.log('  ' + judged.map((l) => l.replace(/^.*timed pluck of /, '')).join('\n  '));
      const right = judged.filter((l) => / (on time|early|late) by /.test(l)).length;
      const onTime = judged.filter((l) => / on time by /.test(l)).length;
      const played = groups.slice(0, kPlayedGroups).reduce((n, g) => n + g.midis.length, 0);
      const wrongNotes = groups[kWrongGroup].midis.length;
      check(judged.length === played, `${judged.length} touches judged for the ${played} notes touched`);
      check(right === played - wrongNotes, `${right} notes judged right of ${played - wrongNotes} touched on their strings`);
      check(onTime * 2 >= right, `only ${onTime} of ${right} notes judged on time`);

      // The rest of the song goes by unplayed: missed, and then the verdict.
      const rest = groups[groups.length - 1].time - groups[kPlayedGroups].time;
      check(await waitForLine(/timed practice verdict/, from, (rest + 5) * 1000), 'no verdict at the end of the song');
      const [verdict] = lines(/timed practice verdict/, from);
      const figures = /score (\d+), (\d) stars, right (\d+) of (\d+), on time (\d+), missed (\d+), wrong (\d+)/.exec(verdict);
      check(figures, `the verdict reads: ${verdict}`);
      const [, score, , vRight, vNotes, vOnTime, vMissed, vWrong] = figures.map(Number);
      check(vNotes === notes && vRight === right && vOnTime === onTime && vWrong === wrongNotes &&
            vMissed === notes - played, `verdict: ${verdict} (touched ${played} of ${notes}, ${right} right, ${onTime} on time)`);
      check(score > 0 && score < 100, `score ${score}`);
      await sleep(500);
      const recordingsShown = () => s.page.evaluate(() => !document.getElementById('recordings-button').hidden);
      check(!(await recordingsShown()), 'the button to the recordings shows over the verdict');
      const ok = (await pageTargets(s.page)).find((t) => t.picture.includes('jieguo_ok'));
      check(ok, 'the verdict panel shows no button');
      await ins.tap(1, {x: ok.x + ok.width / 2, y: ok.y + ok.height / 2});
      await sleep(600);
      check(!(await pageTargets(s.page)).some((t) => t.picture.includes('jieguo_ok')), 'the verdict panel stayed after its button');
      check(await recordingsShown(), 'the button to the recordings is not back on the idle board');
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
];

// A second tab in the same browser (the same origin and storage), its console kept as a session's.
async function tabBeside(s) {
  const page = await s.browser.newPage();
  await page.setViewport(kPhone);
  const consoleErrors = [], consoleLines = [];
  page.on('console', (m) => {
    consoleLines.push(m.type() + ': ' + m.text());
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  return {browser: s.browser, page, cdp: await page.createCDPSession(), url: s.url, origin: s.origin, consoleErrors,
          consoleLines};
}

// A tap at a design point in Firefox (through WebDriver BiDi's touch pointer).
async function firefoxTap(s, viewport, x, y) {
  const ins = new Instrument(s, viewport);
  await firefox.tap(s.page, ins.toPage(x, y));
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

async function main() {
  const filter = process.argv[2] || '';
  let passed = 0, failed = 0;
  let shared = null;  // the phone-sized session the playing tests share
  for (const t of tests) {
    if (filter && !t.name.includes(filter)) continue;
    let s = null;
    try {
      if (t.session) {
        s = await browser.open(t.session);
        if (!t.session.noLoad) {  // else the test loads the page as it needs
          await browser.loadInstrument(s);
          await sleep(kOpeningMs);
        }
        await t.run(s);
      } else {
        if (!shared) {
          shared = await browser.open({viewport: kPhone});
          await browser.loadInstrument(shared);
          await sleep(kOpeningMs);
          shared.ins = new Instrument(shared, kPhone);
        }
        await t.run(shared, shared.ins);
        await sleep(1500);  // the last notes die away
      }
      console.log(`PASS ${t.name}`);
      passed++;
    } catch (e) {
      console.log(`FAIL ${t.name}: ${e.message}`);
      failed++;
    } finally {
      if (s) await s.close();
    }
  }
  if (shared) {
    if (shared.consoleErrors.length) {
      console.log('FAIL no console error while playing: ' + shared.consoleErrors.join(' | '));
      failed++;
    }
    await shared.close();
  }
  fs.rmSync(work, {recursive: true, force: true});
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
