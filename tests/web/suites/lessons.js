// Lessons from the song list: a demonstration's onsets on the song's note times, practice's marks,
// and the packaged database read when no working copy can be made.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const browser = require('../lib/browser');
const {Instrument, xianMidi, designYOf, sleep} = require('../lib/instrument');
const A = require('../lib/analyse');
const P = require('../lib/picture');
const {kPhone, work, check, expectPitch} = require('../lib/common');
const {kDemonstrate, kPractise, kLessonLeadIn, pageRect, openFirstSong, pageTargets, waitForBoard} = require('../lib/app');

const kOnsetToleranceMs = 8;  // a demonstrated onset from its time: the 5 ms analysis windows and 3 ms
// Where the practice marks lie: the strings' right parts (design units), clear of the side menu.
const kMarkArea = {x: 560, y: 0, width: 440, height: 640};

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

module.exports = [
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
    name: 'on the lesson\'s strip 50 % and the metronome: a bar of clicks, every gap twice as long, a click on each beat',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const groups = await firstSongGroups(s.page);
      const bytes = await s.page.evaluate(() => Array.from(FS.readFile('/res/zh-Hans.lproj/zither.sqlite')));
      const db = path.join(work, 'strip.sqlite');
      fs.writeFileSync(db, Buffer.from(bytes));
      const query = (sql) => JSON.parse(execFileSync('sqlite3', ['-json', db, sql]).toString() || '[]');
      const [first] = query('select song from song order by _id limit 1');
      const [bar] = query(`select beats, unit from bar where song = ${Number(first.song)} order by number limit 1`);
      const [note] = query(`select tempo from note where song = ${Number(first.song)} order by id limit 1`);
      check(bar && note, 'the shipped database holds no bars or tempo for the first song');
      const beat = 2 * 60 / note.tempo * 4 / bar.unit;  // seconds of a counted beat at 50 %
      await openFirstSong(s, ins);
      await ins.tap(1, ins.toPage(...kDemonstrate));
      await sleep(1500);
      // The strip's buttons along the top, left of the scroll strip: tempo, metronome, loop.
      const buttons = (await pageTargets(s.page))
                          .filter((t) => t.y < kPhone.height * 0.15 && t.x > kPhone.width * 0.6 && t.x < kPhone.width * 0.95)
                          .sort((a, b) => a.x - b.x);
      check(buttons.length === 3, `the strip shows ${buttons.length} buttons, not tempo, metronome and loop`);
      const middle = (t) => ({x: t.x + t.width / 2, y: t.y + t.height / 2});
      const length = 2 * groups[groups.length - 1].time;
      await ins.startRecording(kLessonLeadIn + bar.beats * beat + length + 3);
      const recordingFrom = Date.now();
      await ins.tap(1, middle(buttons[0]));  // 75 %
      await sleep(300);
      await ins.tap(1, middle(buttons[0]));  // 50 %: the lesson again, a bar of clicks first
      await sleep((kLessonLeadIn + bar.beats * beat + length / 2) * 1000);
      await ins.tap(1, middle(buttons[1]));  // halfway: the metronome on
      const metronomeAt = (Date.now() - recordingFrom) / 1000;
      await sleep((length / 2 + 2) * 1000);
      const {samples, rate} = await ins.stopRecording();
      const found = A.attacks(A.mono(samples), rate).map((at) => at / rate);
      const seconds = found.map((t) => t.toFixed(3)).join(' ');
      const near = (t) => found.some((f) => Math.abs(f - t) * 1000 <= kOnsetToleranceMs);
      // The song from its first note: the first onset from which every note time, doubled, has one.
      const start = found.find((f) => groups.every((g) => near(f + 2 * g.time)));
      check(start !== undefined, `the song's ${groups.length} note times do not lie twice as far apart: ${seconds}`);
      // One bar of clicks before it, a beat apart.
      const counted = found.filter((f) => f < start - 1e-3 && f > start - (bar.beats + 0.5) * beat);
      check(counted.length === bar.beats, `${counted.length} clicks in the bar before the first note: ${seconds}`);
      counted.forEach((f, k) => check(Math.abs(start - (bar.beats - k) * beat - f) * 1000 <= kOnsetToleranceMs,
                                      `count-in click ${k + 1} at ${f.toFixed(3)} s, not ${(start - (bar.beats - k) * beat).toFixed(3)}`));
      // With the metronome on, a sound on every beat from the next one; before it, only the notes'.
      let clicked = 0;
      for (let t = start; t < start + length; t += beat) {
        if (t < metronomeAt + 0.5) continue;
        check(near(t), `no click on the beat at ${t.toFixed(3)} s, the metronome on since ${metronomeAt.toFixed(3)} s: ${seconds}`);
        ++clicked;
      }
      check(clicked >= 4, `only ${clicked} beats after the metronome was switched on`);
      const songOnsets = groups.map((g) => start + 2 * g.time);
      const extra = found.filter((f) => f > start + 1e-3 && f < metronomeAt - 0.1 &&
                                        !songOnsets.some((t) => Math.abs(f - t) * 1000 <= kOnsetToleranceMs));
      check(extra.length === 0, `sounds between the notes before the metronome was on: ${extra.map((t) => t.toFixed(3))}`);
      console.log(`  at 50 %: ${groups.length} note times twice as far apart after ${bar.beats} clicks ${beat.toFixed(3)} s ` +
                  `apart; ${clicked} beats clicked once the metronome was on`);
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    name: 'timed practice played by touches: each note judged as it is played, then the verdict',
    session: {viewport: kPhone, noLoad: true},
    async run(s) {
      await browser.loadInstrument(s, 90000, '?log=all');
      await waitForBoard(s.page);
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
