// What the player sees: the board as the native program draws it, the back key, the button to the
// recordings, and every touch target on every screen at two phone sizes.
'use strict';
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const browser = require('../lib/browser');
const {Instrument, sleep} = require('../lib/instrument');
const {kPhone, kSmallPhone, work, hostBuild, check} = require('../lib/common');
const {kMoreButton, kHelpButton, kSongListButton, kPractise, storedSetting, openFirstSong, waitForBoard,
       changeScreen, tapTo, pageTargets, targetProblems} = require('../lib/app');

const designWidth = (page) => page.evaluate(() => Module.ccall('gz_web_design_width', 'number', [], []));


// Walks the screens a player meets, from the board, checking the targets on each: the board, the
// more pop-up, the song list and its dialog, help pages 1 (and scrolled), 2 and 3, a lesson, the
// list of recordings. Design points follow the design area's width (wider when laid out for the shape).
async function everyScreensTargets(s, viewport) {
  const ins = new Instrument(s, viewport);
  const dw = await designWidth(s.page);
  const at = (x, y) => ({x: x * viewport.width / dw, y: y * viewport.height / 640});
  const centreOf = async (picture) => {
    const t = (await pageTargets(s.page)).find((x) => x.picture.includes(picture));
    check(t, `no target shows ${picture}`);
    return {x: t.x + t.width / 2, y: t.y + t.height / 2};
  };
  const problems = [];
  const look = async (where) => problems.push(...targetProblems(await pageTargets(s.page), viewport, where));
  await look('the board');
  const escape = () => changeScreen(s.page, () => s.page.keyboard.press('Escape'), 'btn_replay');  // to the board
  await tapTo(ins, at(...kMoreButton), 'btn_song');
  await look('the more pop-up');
  await tapTo(ins, at(...kSongListButton), 'black_iphone');
  await look('the song list');
  await tapTo(ins, at(dw / 2, 180), 'white1');
  await look('the lesson dialog');
  await tapTo(ins, await centreOf('white3'), 'black_iphone');  // cancel
  await escape();
  await tapTo(ins, at(...kMoreButton), 'btn_helpinfo');
  await tapTo(ins, at(...kHelpButton), 'help_shengdiao');
  await look('help page 1');
  await ins.press(1, at(60, 560));
  for (let i = 1; i <= 12; i++) {
    await ins.move(1, at(60, 560 - 30 * i));
    await sleep(30);
  }
  await ins.lift(1);
  await changeScreen(s.page, () => {}, 'help_next', {before: null});  // the scroll come to rest
  await look('help page 1 scrolled');
  await tapTo(ins, await centreOf('help_next'), 'help_next');
  await look('help page 2');
  await ins.tap(1, await centreOf('help_next'));  // page 3 has page 2's targets: no change to wait for
  await sleep(1500);
  await look('help page 3');
  await escape();
  await tapTo(ins, at(...kMoreButton), 'btn_song');
  await tapTo(ins, at(...kSongListButton), 'black_iphone');
  await tapTo(ins, at(dw / 2, 180), 'white1');
  await tapTo(ins, await centreOf('white2'), 'btn_jieshu');  // practice
  await look('a practice lesson');
  await tapTo(ins, await centreOf('btn_jieshu'), 'btn_replay', {hides: 'btn_jieshu'});  // its stop tab
  await s.page.click('#recordings-button');
  await s.page.waitForFunction(() => gzRecordings.isOpen(), {timeout: 10000});
  await look('the list of recordings');
  await s.page.evaluate(() => gzRecordings.close());
  return problems;
}

module.exports = [
  {
    name: 'the page loads with no console error and shows the board as the native program does',
    session: {viewport: {width: 1136, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true}},
    async run(s) {
      const native = path.join(work, 'native.png');
      execFileSync(path.join(__dirname, '..', 'native-board.sh'),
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
        await waitForBoard(s.page);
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
    // The button sits in the board's top-left corner, where the song list's and the help pages'
    // back buttons and a lesson's stop tab are.
    name: 'the button to the list of recordings is shown over the idle board only',
    session: {viewport: kPhone},
    async run(s) {
      const ins = new Instrument(s, kPhone);
      const shown = () => s.page.evaluate(() => !document.getElementById('recordings-button').hidden);
      const expectShown = async (want, where) => {
        await s.page.waitForFunction((want) => !document.getElementById('recordings-button').hidden === want,
                                     {timeout: 5000, polling: 50}, want).catch(() => {});
        check(await shown() === want, `the button is ${want ? 'hidden' : 'shown'} ${where}`);
      };
      await expectShown(true, 'on the board');
      await tapTo(ins, ins.toPage(...kMoreButton), 'btn_helpinfo');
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
      await tapTo(ins, ins.toPage(...kMoreButton), 'btn_helpinfo');
      await tapTo(ins, ins.toPage(...kHelpButton), 'help_shengdiao');
      await ins.tap(1, ins.toPage(568, 140));  // 原比例, on the stretched page
      const wide = 640 * kSmallPhone.width / kSmallPhone.height;
      await s.page.waitForFunction((wide) => Math.abs(Module.ccall('gz_web_design_width', 'number', [], []) - wide) < 0.5,
                                   {timeout: 5000, polling: 50}, wide).catch(() => {});
      check(Math.abs(await designWidth(s.page) - wide) < 0.5, `the design area is ${await designWidth(s.page)} wide`);
      await s.page.evaluate(() => gzStorage.flush());
      check(await storedSetting(s.page, 'screenFit') === 1, 'the choice is not in the settings file');
      await changeScreen(s.page, () => s.page.keyboard.press('Escape'), 'btn_replay');
      await browser.loadInstrument(s);
      await waitForBoard(s.page);
      check(Math.abs(await designWidth(s.page) - wide) < 0.5, 'after a reload the page is stretched again');
      const problems = await everyScreensTargets(s, kSmallPhone);
      check(problems.length === 0, problems.join('; '));
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
  {
    // The host's words reach the page's fonts: the fonts are cut from every folder the page links,
    // measured here on the subsets the page downloads.
    name: 'the video page\'s notice is the page\'s own, and every character the host can say is in the page\'s fonts',
    session: {viewport: kPhone},
    async run(s) {
      await browser.loadInstrument(s, 90000, '?log=all');
      await waitForBoard(s.page);
      const ins = new Instrument(s, kPhone);
      const toasts = () => s.consoleLines.filter((l) => l.includes('toast: '));
      const before = toasts().length;
      await ins.tap(1, ins.toPage(100, 580));  // 视频
      for (const end = Date.now() + 5000; toasts().length === before && Date.now() < end;) await sleep(100);
      const line = toasts()[before] || '';
      const toast = line.slice(line.indexOf('toast: ') + 7).trim();
      check(toast === '网页版暂不提供视频课程', `视频 said "${toast}", not the page's own words`);

      const site = process.env.GZ_WEB_SITE || path.join(browser.repo, 'build-web/site');
      const sources = [];
      for (const folder of ['host', 'web']) {
        for (const name of fs.readdirSync(path.join(browser.repo, folder))) {
          if (/\.(cpp|h)$/.test(name)) sources.push(path.join(browser.repo, folder, name));
        }
      }
      const list = path.join(work, 'host-texts.txt');
      fs.writeFileSync(list, sources.join('\n') + '\n');
      try {
        execFileSync('/usr/bin/python3', [path.join(browser.repo, 'web/check-glyphs.py'), list,
                                          path.join(site, 'fonts/arial.ttf'), path.join(site, 'fonts/ch_kaisu.ttf')],
                     {stdio: ['ignore', 'pipe', 'pipe']});
      } catch (e) {
        throw new Error('the page\'s fonts lack characters the host shows:\n' + e.stderr.toString());
      }
      check(s.consoleErrors.length === 0, 'console errors: ' + s.consoleErrors.join(' | '));
    },
  },
];
