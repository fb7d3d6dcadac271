// The browser tests of the web build: the page in headless Chromium (started and ended here), driven
// through the DevTools Protocol with touches as a phone sends them, its output recorded and analysed.
// The tests are grouped by area in suites/, each a list of {name, session, run}; a test without a
// session plays on one phone-sized page its suite's sessionless tests share.
// Ends with "N passed, N failed". Usage: node run.js [--suite NAME]... [name filter]
// (every suite in turn without --suite; ctest runs each suite as a test of its own).
'use strict';
const fs = require('fs');
const browser = require('./lib/browser');
const webkit = require('./lib/webkit');
const {Instrument, sleep} = require('./lib/instrument');
const {kPhone, work} = require('./lib/common');
const {waitForBoard} = require('./lib/app');

const kSuites = ['playing', 'lessons', 'recording', 'storage', 'serving', 'layout', 'tuner', 'firefox', 'webkit'];

function parseArguments(argv) {
  const suites = [];
  let filter = '';
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--suite') {
      const name = argv[++i];
      if (!kSuites.includes(name)) throw new Error(`no suite "${name}": the suites are ${kSuites.join(', ')}`);
      suites.push(name);
    } else if (!filter) {
      filter = argv[i];
    } else {
      throw new Error(`one name filter only, not "${filter}" and "${argv[i]}"`);
    }
  }
  return {suites: suites.length ? suites : kSuites, filter};
}

async function main() {
  let chosen;
  try {
    chosen = parseArguments(process.argv.slice(2));
  } catch (e) {
    console.error(e.message + '\nusage: node run.js [--suite NAME]... [name filter]');
    process.exit(2);
  }
  const tests = chosen.suites.flatMap((name) => require(`./suites/${name}`))
                    .filter((t) => !chosen.filter || t.name.includes(chosen.filter));
  const lastShared = tests.map((t) => !t.session).lastIndexOf(true);
  let passed = 0, failed = 0;
  let shared = null;  // the phone-sized session the playing tests share
  const closeShared = async () => {
    if (shared.consoleErrors.length) {
      console.log('FAIL no console error while playing: ' + shared.consoleErrors.join(' | '));
      failed++;
    }
    await shared.close();
    shared = null;
  };
  for (const [k, t] of tests.entries()) {
    if (t.session && t.session.webkit && !webkit.available()) {
      console.log(`SKIP ${t.name}: no WebKitWebDriver (install webkit2gtk-driver; scripts/web.sh does)`);
      continue;
    }
    let s = null;
    const started = Date.now();
    try {
      if (t.session) {
        s = await browser.open(t.session);
        if (!t.session.noLoad) {  // else the test loads the page as it needs
          await browser.loadInstrument(s);
          await waitForBoard(s.page);
        }
        await t.run(s);
      } else {
        if (!shared) {
          shared = await browser.open({viewport: kPhone});
          await browser.loadInstrument(shared);
          await waitForBoard(shared.page);
          shared.ins = new Instrument(shared, kPhone);
        }
        await t.run(shared, shared.ins);
        await sleep(1500);  // the last notes die away
      }
      console.log(`PASS ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      passed++;
    } catch (e) {
      console.log(`FAIL ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${e.message}`);
      failed++;
    } finally {
      if (s) await s.close();
      if (shared && k === lastShared) await closeShared();
    }
  }
  fs.rmSync(work, {recursive: true, force: true});
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
