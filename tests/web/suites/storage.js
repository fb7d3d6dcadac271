// What the page keeps in storage: settings across reloads, two tabs sharing one origin, a long
// recording streamed to disk, a full quota, and an earlier build's files moved.
'use strict';
const browser = require('../lib/browser');
const {Instrument, xianMidi, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const {kPhone, check, expectPitch} = require('../lib/common');
const {storedSetting, storedKey, chooseInHelp, raiseKeyInHelp, waitForBoard, changeScreen} = require('../lib/app');
const {readWav, storedRecordings, readStored, startRecordingOnPage, recordOnPage} = require('../lib/recordings');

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

module.exports = [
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
      await waitForBoard(s.page);
      // The app itself took the stored key: one more raise goes one past it.
      await raiseKeyInHelp(s, ins);
      check(await storedKey(s.page) === chosen + 1,
            `raising after the reload stored ${await storedKey(s.page)}, not ${chosen + 1}`);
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
      await waitForBoard(s.page);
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
      await changeScreen(s.page, () => s.page.keyboard.press('Escape'), 'btn_replay');  // back to the board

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
      await startRecordingOnPage(s, ins);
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
      await waitForBoard(second.page);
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
    name: 'a recording that fills storage stops, keeps what landed as a whole WAV, and the list says storage is full',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const {usage} = await s.page.evaluate(() => navigator.storage.estimate());
      const kRoom = 3 * 1048576;  // about 16 s of sound
      await s.cdp.send('Storage.overrideQuotaForOrigin', {origin: s.origin, quotaSize: usage + kRoom});
      await startRecordingOnPage(s, ins);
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
    name: 'the storage worker stopping mid-recording: the recording stops, keeps what landed, nothing hangs, and the page says so',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      await ins.tap(1, ins.recordToggle());
      await sleep(800);
      await ins.tap(1, ins.xian(13));
      await sleep(3000);
      const worker = s.page.workers().find((w) => /storage-worker\.js$/.test(w.url()));
      check(worker, 'no storage worker runs');
      // Gone as a crash takes it: no word to the page.
      await worker.evaluate(() => { setTimeout(() => close(), 0); });
      await sleep(1000);
      await ins.tap(1, ins.xian(16));  // played after it stopped: lost with what was on its way
      await s.page.waitForFunction(() => gzRecordings.isOpen() && document.querySelector('#recordings-list .rec'),
                                   {timeout: 40000});
      check(s.consoleLines.some((l) => l.includes('cannot grow (I/O error)')), 'the recording did not stop itself');
      const notice = await s.page.evaluate(() => (document.getElementById('gz-notice') || {}).innerText || '');
      check(/存储出错/.test(notice) && /Storage failed/.test(notice), 'the page does not say so in both languages: ' +
            JSON.stringify(notice));
      await s.page.click('#gz-notice');
      check(!(await s.page.$('#gz-notice')), 'a tap does not put the notice away');
      const flushed = await Promise.race([s.page.evaluate(() => gzStorage.flush().then(() => true)), sleep(5000)]);
      check(flushed === true, 'saving still waits for the stopped worker');
      const expectKept = async (when) => {
        const [rec] = await storedRecordings(s.page);
        check(rec && rec.score, `${when}: the recording or its score is not kept`);
        const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
        check(wav && wav.declaredFrames === wav.x.length, `${when}: the kept WAV's sizes do not match its sound`);
        check(wav.x.length > 2.5 * wav.rate, `${when}: the kept WAV lasts ${(wav.x.length / wav.rate).toFixed(1)} s`);
        const found = A.onsets(wav.x, wav.rate);
        check(found.length === 1, `${when}: ${found.length} plucks in the kept WAV, not the one before the worker stopped`);
        expectPitch(wav.x, wav.rate, found[0], xianMidi(13), `${when}: the kept pluck`);
      };
      await expectKept('at once');
      await s.page.reload({waitUntil: 'load'});
      await browser.loadInstrument(s);
      await expectKept('after a reload');
      s.consoleErrors.length = 0;  // the stopped worker's own
    },
  },
  {
    name: 'a storage worker that cannot start leaves recordings in IndexedDB, saved and kept across a reload',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await s.page.setRequestInterception(true);
      s.page.on('request', (r) => (/storage-worker\.js$/.test(r.url()) ? r.respond({status: 404, body: 'gone'}) : r.continue()));
      await browser.loadInstrument(s);
      await waitForBoard(s.page);
      check(!(await s.page.evaluate(() => gzStreamedFiles.available())), 'the disk is used without its worker');
      const ins = new Instrument(s, kPhone);
      await recordOnPage(s, ins, () => ins.tap(1, ins.xian(13)));
      const saved = await Promise.race([s.page.evaluate(() => gzStorage.flush().then(() => true)), sleep(5000)]);
      check(saved === true, 'saving hangs');
      await s.page.reload({waitUntil: 'load'});
      await browser.loadInstrument(s);
      const [rec] = await storedRecordings(s.page);
      check(rec && rec.score && rec.audio, 'the recording is not kept across a reload');
      const wav = readWav(await readStored(s.page, `/data/recordings/${rec.name}/${rec.audio}`));
      const found = A.onsets(wav.x, wav.rate);
      check(found.length === 1, `${found.length} plucks in the kept WAV`);
      s.consoleErrors.length = 0;  // the missing script's
    },
  },
];
