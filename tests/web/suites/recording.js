// Recordings made on the page: their files in /data and what they hold, the microphone, the question
// before leaving the board, downloads, and the screen kept on.
'use strict';
const fs = require('fs');
const path = require('path');
const browser = require('../lib/browser');
const {Instrument, xianMidi, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const P = require('../lib/picture');
const {kPhone, work, check, until, expectPitch} = require('../lib/common');
const {kMoreButton, kSongListButton, kDemonstrate, pageRect, luma, openFirstSong, waitForBoard,
       changeScreen, tapTo} = require('../lib/app');
const {readWav, xmllintErrors, scorePitches, storedRecordings, readStored, startRecordingOnPage, recordOnPage} = require('../lib/recordings');

const kWakeMs = 8000;  // the screen kept on after the last touch, in the wake-lock test

module.exports = [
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
      await waitForBoard(s.page);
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
      await startRecordingOnPage(s, ins);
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
      await waitForBoard(s.page);
      const ins = new Instrument(s, kPhone);
      const logged = (text) => s.consoleLines.filter((l) => l.includes(text)).length;
      // Paper of the alert, right of its buttons, where the board's red lies otherwise.
      const alertShown = async () =>
        luma(P.meanColour(await P.screenshot(s.page, kPhone), pageRect(ins, 730, 300, 30, 30))) > 170;
      await startRecordingOnPage(s, ins);
      await ins.tap(1, ins.xian(13));
      await sleep(500);

      await ins.tap(1, ins.toPage(100, 580));  // 视频
      await until(() => logged('asking before leaving for the video page') > 0);
      check(logged('asking before leaving for the video page') === 1, '视频 while recording did not ask');
      check(await until(alertShown), 'the alert is not on the screen');
      await ins.tap(1, ins.toPage(568, 441));  // 继续录音
      check(await until(async () => !(await alertShown())), '继续录音 left the alert on the screen');
      check(logged('****interrupt record') === 0 && logged('****stop record') === 0, '继续录音 ended the recording');

      await tapTo(ins, ins.toPage(...kMoreButton), 'btn_song');
      await ins.tap(1, ins.toPage(...kSongListButton));
      await until(() => logged('asking before leaving for the song list') > 0);
      check(logged('asking before leaving for the song list') === 1, '曲库 while recording did not ask');
      check(await until(alertShown), 'the alert is not on the screen before leaving for the song list');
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
      // The board, whether the demonstration is still on (Escape ends it) or over.
      await changeScreen(s.page, () => s.page.keyboard.press('Escape'), 'btn_replay', {hides: 'btn_jieshu', before: null});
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
      const complete = () => fs.readdirSync(downloads).filter((n) => !n.endsWith('.crdownload')).sort();
      await until(() => complete().length >= 8 && complete().length === fs.readdirSync(downloads).length, 10000);
      const got = complete();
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
    // The page's minute after the last touch, shortened to kWakeMs here.
    name: 'the screen is kept on while a recording runs and for a minute after the player last played',
    session: {viewport: kPhone, wakeLock: true, wakeLockMs: kWakeMs},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const held = () => s.page.evaluate(() => gzWakeLock.held());
      check(!(await held()), 'the screen is kept on before anything was played');
      await ins.tap(1, ins.recordToggle());
      await sleep(kWakeMs + 3000);  // well past the time after the last touch
      check(await held(), 'the screen may sleep while a recording runs');
      const lastTouch = Date.now();
      await ins.tap(1, ins.recordToggle());
      await s.page.waitForFunction(() => gzRecordings.isOpen(), {timeout: 10000});
      await sleep(1000);
      check(await held(), 'the screen may sleep just after the player played');
      await s.page.waitForFunction(() => !gzWakeLock.held(), {timeout: kWakeMs + 5000, polling: 100}).catch(() => {});
      const after = Date.now() - lastTouch;
      check(!(await held()), 'the screen is still kept on well after the last touch with nothing running');
      check(after > kWakeMs - 100, `the screen was let go ${after} ms after the last touch, before ${kWakeMs} ms`);
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'the app\'s notices show over the list of recordings',
    async run(s, ins) {
      await recordOnPage(s, ins, () => ins.tap(1, ins.xian(13)));
      // The "saved" notice came just before the list opened; one shown while it is open shows too.
      const shown = () => s.page.evaluate(() => {
        const line = document.getElementById('page-toast');
        const r = line.getBoundingClientRect();
        const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
        return {text: line.innerText, onTop: !!top && line.contains(top)};
      });
      const saved = await shown();
      check(/录音已保存到/.test(saved.text), 'the saved notice is not over the list: ' + JSON.stringify(saved.text));
      await s.page.evaluate(() => Module.ccall('gz_web_toast', null, ['string'], ['练习完成']));
      const later = await shown();
      check(/练习完成/.test(later.text), 'a notice while the list is open is not shown: ' + JSON.stringify(later.text));
      await s.page.evaluate(() => { document.getElementById('page-toast').style.pointerEvents = 'auto'; });
      check((await shown()).onTop, 'the notice is under the list');
      await s.page.evaluate(() => { document.getElementById('page-toast').style.pointerEvents = ''; });
      await s.page.evaluate(() => gzRecordings.close());
    },
  },
];
