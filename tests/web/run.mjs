// The browser tests: the real page of the site in Debian's Chromium, headless.
//
//   node tests/web/run.mjs --site build-web/site [--desktop build/planet-idle] [NAME...]
//
// With no names every test runs; each gets a browser and a profile of its own, so
// CTest may run them side by side. Exit status 0 when all passed.
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import * as t from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i < 0) return fallback;
  const v = process.argv[i + 1];
  process.argv.splice(i, 2);
  return v;
}
const site = resolve(option('--site', join(source, 'build-web/site')));
const desktop = option('--desktop', join(source, 'build/planet-idle'));
const shotsDir = option('--shots', '');
const wanted = process.argv.slice(2);

function check(ok, message) {
  if (!ok) throw new Error(message);
}

// Tests, by name. Each gets { base } (the site's address) and returns when it passed.
const tests = {};

tests['intro-to-field'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await t.openGame(browser, base);
    await t.playIntoField(page);
    check((await t.read(page, 'record.tutorial')) === 4, 'the tutorial was not counted as taken');
    check((await t.read(page, 'record.NowStage')) === 'Game', 'the record is not in the field');
  } finally {
    await t.closeBrowser(browser);
  }
};

// Holding the fire control shoots as fast as the game allows; destroyed planets pay.
async function holdFire(page, ms) {
  await t.press(page, 'fireButton');
  await t.sleep(ms);
  await t.release(page);
}

tests['fire-pays-gold-and-a-reload-keeps-it'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await t.openGame(browser, base);
    await t.playIntoField(page);
    const before = Number(await t.read(page, 'record.gold'));
    await holdFire(page, 6000);
    const gold = await t.waitRead(page, 'record.gold', (g) => Number(g) > before, 15000);
    // the files reach the browser's storage after the frame that saved them
    await page.evaluate(() => window.planetIdle.persist());
    const kept = Number(await t.read(page, 'record.gold'));
    await page.reload();
    await t.waitFirstFrame(page);
    const after = Number(await t.waitRead(page, 'record.gold', (g) => Number(g) > 0, 10000));
    check(after >= kept && kept >= Number(gold), `a reload gave ${after} gold where ${kept} was saved`);
  } finally {
    await t.closeBrowser(browser);
  }
};

// Firing saves the record over and over; the browser is killed at a random moment,
// and the next start must find a whole store every time, with at least what was
// saved a second before the kill.
tests['a-kill-during-saves-leaves-a-readable-store'] = async ({ base }) => {
  const profile = mkdtempSync(join(tmpdir(), 'pi-kill-'));
  try {
    let saved = 0;
    for (let round = 0; round < 6; ++round) {
      const browser = await t.launch({ profile });
      const page = await t.openGame(browser, base);
      if (round === 0) await t.playIntoField(page);
      else await t.waitRead(page, 'scene', 'Game', 15000);
      const bad = page.lines.filter((l) => /moved aside|\.bad|no readable copy|damaged/.test(l));
      check(bad.length === 0, `round ${round}: the store did not load whole: ${bad.join(' | ')}`);
      const gold = Number(await t.read(page, 'record.gold'));
      if (process.env.PI_TEST_VERBOSE) console.log(`round ${round}: ${gold} gold, ${saved} saved before the kill`);
      check(gold >= saved, `round ${round}: ${gold} gold after a kill, where ${saved} had been saved a second before it`);
      await t.press(page, 'fireButton');
      await t.sleep(4000);
      saved = Number(await t.read(page, 'record.gold'));
      await t.sleep(1000 + Math.floor(Math.random() * 1500));
      // no goodbye: the browser process dies mid-frame
      browser.process().kill('SIGKILL');
      await t.sleep(200);
    }
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
};

tests['the-back-gesture-opens-the-exit-dialog'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await t.openGame(browser, base);
    await t.playIntoField(page);
    await page.goBack();
    await t.waitRead(page, 'active(exitPanel)', true, 5000);
    check(page.url().includes('index.html'), 'back left the page');
    // the exit dialog's confirm ends play with the record saved, and the page stays
    await t.tap(page, 'exitPanel/exitButton');
    await t.until(page, () => !document.getElementById('ended').hidden, null, { what: 'the play-again screen' });
    await page.click('#again');
    await t.waitRead(page, 'scene', (s) => s === 'Splash' || s === 'Game', 10000);
  } finally {
    await t.closeBrowser(browser);
  }
};

tests['offline-start-after-one-visit'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await t.openGame(browser, base);
    // the service worker holds this build once it controls the page
    await t.until(page, async () => {
      const r = await navigator.serviceWorker.ready;
      return !!r.active && !!navigator.serviceWorker.controller;
    }, null, { timeout: 30000, what: 'the service worker' }).catch(async () => {
      await page.reload();
      await t.until(page, () => !!navigator.serviceWorker.controller, null, { what: 'a controlled page' });
    });
    await page.setOfflineMode(true);
    await page.reload();
    await t.waitFirstFrame(page);
    // the game runs: its frames go on and the start leads on past the splash
    await t.waitRead(page, 'frame', (f) => f > 120, 15000);
    check(page.lines.every((l) => !/cannot|failed to/i.test(l)), 'the offline start complained: ' + page.lines.join(' | '));
  } finally {
    await t.closeBrowser(browser);
  }
};

tests['a-phone-plays-with-taps-and-portrait-shows-the-hint'] = async ({ base }) => {
  const browser = await t.launch({ width: 844, height: 390 });
  try {
    const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
    const page = await t.openGame(browser, base, '', { viewport: phone, touch: true });
    await t.playIntoField(page);
    const dpr = await page.evaluate(() => [window.devicePixelRatio, document.getElementById('canvas').width]);
    check(dpr[0] === 3 && dpr[1] === 844 * 3, `the canvas is ${dpr[1]} pixels wide at ratio ${dpr[0]}`);
    check(await page.$eval('#rotate', (e) => e.hidden), 'the portrait hint shows in landscape');
    await t.sleep(1500);
    if (shotsDir) await page.screenshot({ path: join(shotsDir, 'phone-field.png') });
    await page.setViewport({ ...phone, width: 390, height: 844, isLandscape: false });
    await t.until(page, () => !document.getElementById('rotate').hidden, null, { what: 'the portrait hint' });
    // the game goes on, letterboxed
    const box = (await t.locate(page, 'fireButton')).box;
    check(box.w > 10 && box.x + box.w <= 390 + 1, 'the field is not letterboxed into the portrait screen');
    await t.sleep(500);
    if (shotsDir) await page.screenshot({ path: join(shotsDir, 'phone-portrait.png') });
  } finally {
    await t.closeBrowser(browser);
  }
};

// --- main ----------------------------------------------------------------------------

const names = wanted.length ? wanted : Object.keys(tests);
for (const n of names) if (!tests[n]) { console.error(`no test named ${n}`); process.exit(2); }
if (!existsSync(join(site, 'index.html'))) { console.error(`no site in ${site} (run ./scripts/web.sh --no-serve)`); process.exit(2); }
if (shotsDir) mkdirSync(shotsDir, { recursive: true });
const server = await t.startServer(site, 0, { '/scenarios': join(source, 'scenarios'), '/test-scripts': join(here, 'scripts') });
const base = `http://127.0.0.1:${server.address().port}/`;
let failed = 0;
for (const n of names) {
  const start = Date.now();
  try {
    await tests[n]({ base });
    console.log(`ok   ${n} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${n}: ${e.stack || e}`);
  }
}
server.close();
process.exit(failed ? 1 : 0);
