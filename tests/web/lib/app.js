// The app's screens as the tests reach them: design points of its buttons, the settings it stores,
// and the ways through help and the song list.
'use strict';
const P = require('./picture');
const {check} = require('./common');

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
  await tapTo(ins, ins.toPage(...kMoreButton), 'btn_helpinfo');
  await tapTo(ins, ins.toPage(...kHelpButton), 'help_shengdiao');
  const settings = () => s.page.evaluate(() => {
    try {
      return FS.readFile('/data/UserDefault.xml', {encoding: 'utf8'});
    } catch (e) {
      return null;
    }
  });
  for (const [x, y] of choices) {
    const before = await settings();
    await ins.tap(1, ins.toPage(x, y));
    await s.page.waitForFunction((before) => {  // the app stores each choice as it is made
      try {
        return FS.readFile('/data/UserDefault.xml', {encoding: 'utf8'}) !== before;
      } catch (e) {
        return false;
      }
    }, {timeout: 10000, polling: 50}, before).catch(() => {
      throw new Error(`the choice at (${x}, ${y}) was not stored`);
    });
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

// A design rectangle in CSS pixels.
function pageRect(ins, x, y, width, height) {
  const a = ins.toPage(x, y), b = ins.toPage(x + width, y + height);
  return {x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y};
}

const luma = ({r, g, b}) => 0.3 * r + 0.59 * g + 0.11 * b;

// From the board: "more", the song list (checked on the screen: the first row's dark bar on the
// light page) and the first song's row, which opens the lesson dialog.
async function openFirstSong(s, ins) {
  await tapTo(ins, ins.toPage(...kMoreButton), 'btn_song');
  await tapTo(ins, ins.toPage(...kSongListButton), 'black_iphone');
  const pic = await P.screenshot(s.page, ins.viewport);
  const row = luma(P.meanColour(pic, pageRect(ins, 340, 174, 120, 12)));
  const page = luma(P.meanColour(pic, pageRect(ins, 80, 380, 60, 60)));
  check(row < 90 && page > 170, `the song list is not on the screen (row ${row.toFixed(0)}, page ${page.toFixed(0)})`);
  await tapTo(ins, ins.toPage(...kFirstSongRow), 'white1');  // the lesson dialog's buttons
}

// The app's touch targets now, as the page reports them (JSON: the running scene's, in CSS px).
const targetsText = (page) => page.evaluate(() => Module.ccall('gz_web_touch_targets', 'string', [], []));

// Does `act`, then waits until the app's screen has changed (unless `before` is null) to one with a
// target whose picture's name holds `shows` (and none holding `hides`), and its targets have stayed
// where they are for a quarter second: a screen that is still sliding in is not yet there to tap.
async function changeScreen(page, act, shows, {hides = null, timeoutMs = 10000, before} = {}) {
  if (before === undefined) before = await targetsText(page);
  await act();
  const token = Math.random();
  try {
    await page.waitForFunction((shows, hides, before, token) => {
      const now = Module.ccall('gz_web_touch_targets', 'string', [], []);
      let w = window.gzScreenWatch;
      if (!w || w.token !== token) w = window.gzScreenWatch = {token, last: null, since: 0, changed: before === null};
      if (now !== w.last) {
        w.last = now;
        w.since = performance.now();
      }
      if (now !== before) w.changed = true;
      return w.changed && now.includes(shows) && !(hides && now.includes(hides)) && performance.now() - w.since >= 250;
    }, {timeout: timeoutMs, polling: 50}, shows, hides, before, token);
  } catch (e) {
    const now = JSON.parse(await targetsText(page)).map((t) => t.picture.split('/').pop()).join(' ');
    throw new Error(`no screen showing ${shows}${hides ? ` without ${hides}` : ''} came within ${timeoutMs} ms: ` +
                    `the targets are ${now}`);
  }
}
// A tap at a CSS point that leads to another screen (see changeScreen).
const tapTo = (ins, p, shows, options) => changeScreen(ins.page, () => ins.tap(1, p), shows, options);

// Waits until what the page plays is silent: the worklet's output, a fifth of a second at a time.
async function waitForSilence(page, timeoutMs = 10000) {
  for (const t0 = Date.now(); ;) {
    const peak = await page.evaluate(() => new Promise((resolve) => {
      const port = Module.gzAudioNode.port;
      port.onmessage = (e) => {
        if (e.data.recorded) resolve(e.data.recorded.reduce((m, v) => Math.max(m, Math.abs(v)), 0));
      };
      port.postMessage({record: 1});
      setTimeout(() => port.postMessage({record: false}), 200);
      setTimeout(() => resolve(Infinity), 3000);  // the worklet does not run
    }));
    if (peak < 1e-4) return;
    check(Date.now() - t0 < timeoutMs, `the page still sounds after ${timeoutMs} ms (peak ${peak})`);
  }
}

// Waits for the board after the opening (the button to the list of recordings shows over the idle
// board only) and for the opening's sound to have died away, so that what a test hears is its own.
async function waitForBoard(page, timeoutMs = 20000) {
  await page.waitForFunction(() => !document.getElementById('recordings-button').hidden,
                             {timeout: timeoutMs, polling: 100});
  await waitForSilence(page);
}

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

// Quanta the worklet played as silence (the ring empty) since the page started.
function underruns(s) {
  return s.page.evaluate(() => new Int32Array(Module.wasmMemory.buffer, Module.gzAudioRing, 4)[2]);
}

// Every quantum the worklet played since the page started (past the first `since`) held sound from the ring.
async function expectNoUnderrun(s, what, since = 0) {
  const silent = (await underruns(s)) - since;
  check(silent === 0, `${what}: ${silent} quanta of 128 frames played as silence (ring underruns)`);
}

module.exports = {underruns, expectNoUnderrun, pageTargets, targetProblems, kMoreButton, kHelpButton, kRaiseKey, kNextPage, storedSetting, storedKey, chooseInHelp, raiseKeyInHelp,
                  kSongListButton, kFirstSongRow, kDemonstrate, kPractise, kLessonLeadIn, pageRect, luma, openFirstSong,
                  targetsText, changeScreen, tapTo, waitForSilence, waitForBoard};
