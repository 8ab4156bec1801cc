// The browser tests: the real page of the site in Debian's Chromium, headless.
//
//   node tests/web/run.mjs --site build-web/site [--desktop build/planet-idle] [NAME...]
//
// With no names every test runs; each gets a browser and a profile of its own, so
// CTest may run them side by side. Exit status 0 when all passed.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { execFileSync } from 'node:child_process';
import { connect as netConnect, createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

import * as t from './lib.mjs';
import { onlineTests } from './online.mjs';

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
const gamesServer = option('--games-server', join(source, 'build/planet-idle-server'));
const shotsDir = option('--shots', '');
const wanted = process.argv.slice(2);
// (--list prints the names, one a line)

function check(ok, message) {
  if (!ok) throw new Error(message);
}

// Tests, by name. Each gets { base } (the site's address) and returns when it passed.
const tests = {};

tests['intro-to-field'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    // browsers hold sound back until the player has touched the page (headless
    // Chromium does not, so its audio starts held back here as a phone's would)
    const page = await t.openGame(browser, base, '', {
      before: () => {
        const Real = window.AudioContext;
        window.AudioContext = class extends Real {
          constructor(...a) {
            super(...a);
            this.suspend();
          }
        };
      },
    });
    await t.until(page, () => !!window.planetIdle.module.piAudio, null, { what: 'the game\'s sound' });
    // the sound's context is made at the first tap, not before
    check(await t.inPage(page, () => !window.planetIdle.module.piAudio.context), 'the sound has a context before the first tap');
    await t.playIntoField(page);
    await t.until(page, () => {
      const a = window.planetIdle.module.piAudio;
      return a.context && a.context.state === 'running';
    }, null, { timeout: 5000, what: 'the music after the first tap' });
    check((await t.read(page, 'record.tutorial')) === 4, 'the tutorial was not counted as taken');
    check((await t.read(page, 'record.NowStage')) === 'Game', 'the record is not in the field');
  } finally {
    await t.closeBrowser(browser);
  }
};

// What the browser grants only at a player's gesture, as the player meets it: the
// sound (the audio context's state) and, on a phone, full screen. The taps are real
// input (the DevTools input protocol) and the page is read without a gesture, so
// nothing but the taps can grant them; the browser's autoplay rule is in force. The
// sound's context is 'none' until the first tap makes it.
const soundAndScreen = (page) => t.inPage(page, () => {
  const m = window.planetIdle.module;
  const audio = m && m.piAudio && m.piAudio.context;
  return { sound: audio ? audio.state : 'none', full: document.fullscreenElement === document.documentElement };
});

async function waitGrants(page, want, what) {
  let seen;
  const start = Date.now();
  for (;;) {
    seen = await soundAndScreen(page);
    if (seen.sound === want.sound && seen.full === want.full) return;
    if (Date.now() - start > 10000) throw new Error(`${what}: sound ${seen.sound}, full screen ${seen.full}`);
    await t.sleep(50);
  }
}

const gestureCases = [
  { name: 'a phone', viewport: t.landscapePhone, touch: true, full: true },
  {
    // a browser may refuse at the first tap (a prompt already showing, a busy window):
    // a later tap asks again
    name: 'a phone that refuses full screen at the first tap', viewport: t.landscapePhone, touch: true, full: true,
    refuseFirst: true,
    before: () => {
      const real = Element.prototype.requestFullscreen;
      window.refuseFullscreen = true;
      Element.prototype.requestFullscreen = function (...a) {
        if (window.refuseFullscreen) return Promise.reject(new TypeError('refused for the test'));
        return real.apply(this, a);
      };
    },
  },
  // a desktop's click starts the sound and leaves the window as it is
  { name: 'a desktop with a mouse', viewport: { width: 1280, height: 720 }, touch: false, full: false },
];

tests['the-first-tap-starts-the-sound-and-full-screen'] = async ({ base }) => {
  for (const c of gestureCases) {
    const browser = await t.launch({ width: c.viewport.width, height: c.viewport.height });
    try {
      const page = await t.openGame(browser, base, '', { viewport: c.viewport, touch: c.touch, before: c.before });
      await t.until(page, () => !!window.planetIdle.module.piAudio, null, { what: `${c.name}: the game's sound` });
      await t.waitRead(page, 'active(introPages[0])', true);
      // no sound before the first tap: the context is made at the tap itself
      await waitGrants(page, { sound: 'none', full: false }, `${c.name}, before any tap`);
      await t.tap(page, 'introPages[0]');
      await waitGrants(page, { sound: 'running', full: c.full && !c.refuseFirst }, `${c.name}, after the first tap`);
      if (c.refuseFirst) {
        await t.inPage(page, () => { window.refuseFullscreen = false; });
        await t.waitRead(page, 'active(introPages[1])', true);
        await t.tap(page, 'introPages[1]');
        await waitGrants(page, { sound: 'running', full: true }, `${c.name}, after the second tap`);
      }
      // the sound plays on through the intro, the tutorial and held fire
      await t.playIntoField(page, { fromPage: c.refuseFirst ? 2 : 1 });
      await holdFire(page, 1500);
      await waitGrants(page, { sound: 'running', full: c.full }, `${c.name}, in the field`);
    } finally {
      await t.closeBrowser(browser);
    }
  }
};

// The game's sound plays on the browser's audio thread: after a real tap the audio
// worklet's node exists, the context runs, and the worklet receives samples that are
// not all silence while the intro's sound plays and fire sounds. No script processor
// (the deprecated node that mixes on the page's main thread) is ever made, and the
// console has no warning about the sound. A page served cross-origin isolated hands
// the samples over through a shared ring; any other page posts them in blocks.
const soundCases = [
  { name: 'a plain host', headers: {}, ring: false },
  {
    name: 'a cross-origin isolated host', ring: true,
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
  },
];

tests['the-sound-plays-on-an-audio-worklet'] = async () => {
  for (const c of soundCases) await soundOnAWorklet(c);
};

async function soundOnAWorklet(c) {
  const server = await t.startServer(site, 0, {}, { headers: c.headers });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await t.launch({ width: t.landscapePhone.width, height: t.landscapePhone.height });
  try {
    const page = await t.openGame(browser, base, '', {
      viewport: t.landscapePhone, touch: true,
      before: () => {
        window.scriptProcessors = 0;
        const real = AudioContext.prototype.createScriptProcessor;
        AudioContext.prototype.createScriptProcessor = function (...a) {
          window.scriptProcessors += 1;
          return real.apply(this, a);
        };
      },
    });
    const heard = () => t.inPage(page, async () => {
      const a = window.planetIdle.module.piAudio;
      const stats = a && a.node ? await a.stats() : null;
      return {
        state: a && a.context ? a.context.state : 'none',
        worklet: !!(a && a.node && a.node instanceof AudioWorkletNode),
        stats,
      };
    });
    await t.waitRead(page, 'active(introPages[0])', true);
    await t.tap(page, 'introPages[0]');
    let seen;
    const start = Date.now();
    for (;;) {
      seen = await heard();
      if (seen.state === 'running' && seen.worklet && seen.stats && seen.stats.received > 0 && seen.stats.peak > 0.01) break;
      if (Date.now() - start > 15000) throw new Error(`${c.name}: no sound reached the worklet after the first tap: ${JSON.stringify(seen)}`);
      await t.sleep(100);
    }
    // it plays on into the field, and what it played is what the game mixed
    await t.playIntoField(page, { fromPage: 1 });
    await holdFire(page, 1500);
    const later = await heard();
    check(later.state === 'running' && later.worklet, `${c.name}: the sound stopped in the field: ${JSON.stringify(later)}`);
    check(later.stats.played > seen.stats.played && later.stats.received > seen.stats.received,
      `${c.name}: the worklet played nothing more in the field: ${JSON.stringify(seen.stats)} then ${JSON.stringify(later.stats)}`);
    check(later.stats.ring === c.ring, `${c.name}: the samples came ${later.stats.ring ? 'through a shared ring' : 'in posted blocks'}`);
    check((await t.inPage(page, () => window.scriptProcessors)) === 0, `${c.name}: a script processor was made`);
    const warned = page.warnings.filter((l) => /ScriptProcessor|Audio/i.test(l));
    check(warned.length === 0, `${c.name}: the console warns about the sound: ${warned.join(' | ')}`);
  } finally {
    await t.closeBrowser(browser);
    server.close();
  }
}

// The splash (the title and the loading bar, HTML and CSS) is painted before the game
// arrives: while the server holds back the game's code, or its script, the page has
// had its first contentful paint and shows the title. Once the game comes it is
// compiled as it streams in (the server's type for it is right), and its start
// runs in steps with the browser's turn between them (each step's mark comes in a call
// of its own), so no one task holds the page through all of it.
const splashCases = [
  { name: 'the game\'s code held back', held: /\/planet-idle\.wasm$/ },
  { name: 'the game\'s script held back', held: /\/planet-idle\.js$/ },
];
const kStartSteps = ['canvas', 'game', 'scene', 'pictures', 'frames'];

tests['the-splash-paints-before-the-game-and-the-start-yields'] = async ({ base, server }) => {
  for (const c of splashCases) {
    const browser = await t.launch();
    const hold = server.hold(c.held);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.evaluateOnNewDocument(() => {
        // a step that runs in the same call as the one before finds that step's
        // microtask still waiting: only a return to the browser runs it
        window.startMarks = [];
        let waiting = false;
        const mark = performance.mark.bind(performance);
        performance.mark = (name, ...rest) => {
          if (String(name).startsWith('planet-idle:start:')) {
            window.startMarks.push({ step: name.slice(18), afterTurn: !waiting });
            waiting = true;
            queueMicrotask(() => { waiting = false; });
          }
          return mark(name, ...rest);
        };
        // the game's code is compiled as it streams in
        window.streamed = 0;
        const compile = WebAssembly.compileStreaming;
        WebAssembly.compileStreaming = (...a) => {
          window.streamed += 1;
          return compile.apply(WebAssembly, a);
        };
        window.longTasks = [];
        new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longTasks.push(Math.round(e.duration)); })
          .observe({ type: 'longtask', buffered: true });
      });
      page.goto(base + 'index.html').catch(() => {});
      await hold.asked;
      await t.until(page, () => performance.getEntriesByType('paint').some((e) => e.name === 'first-contentful-paint'), null,
        { timeout: 15000, what: `${c.name}: a first contentful paint` });
      const splash = await t.inPage(page, () => {
        const title = document.querySelector('#loading .title');
        const bar = document.querySelector('#loading .bar');
        const r = title.getBoundingClientRect();
        return {
          shown: !document.getElementById('loading').hidden, title: title.textContent,
          box: { x: r.x, y: r.y, w: r.width, h: r.height }, bar: bar.getBoundingClientRect().width,
          started: !!(window.planetIdle && window.planetIdle.firstFrameAt),
        };
      });
      check(splash.shown && splash.title === '플래닛 아이들' && splash.bar > 0 && splash.box.w > 0,
        `${c.name}: the splash is not shown: ${JSON.stringify(splash)}`);
      check(!splash.started, `${c.name}: the game started while it was held back`);
      // the title is on the screen, light on black
      const shot = t.decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
      let light = 0;
      for (let y = Math.floor(splash.box.y); y < splash.box.y + splash.box.h; ++y) {
        for (let x = Math.floor(splash.box.x); x < splash.box.x + splash.box.w; ++x) {
          const i = (y * shot.width + x) * shot.channels;
          if (shot.px[i] > 160 && shot.px[i + 1] > 160 && shot.px[i + 2] > 160) light++;
        }
      }
      check(light > 50, `${c.name}: the title is not drawn on the screen (${light} light pixels)`);
      hold.release();
      await t.waitFirstFrame(page, 60000);
      const marks = await t.inPage(page, () => window.startMarks);
      check(JSON.stringify(marks.map((m) => m.step)) === JSON.stringify(kStartSteps),
        `${c.name}: the start's steps were ${JSON.stringify(marks)}`);
      for (let i = 1; i < marks.length; ++i) {
        check(marks[i].afterTurn,
          `${c.name}: the start did not give the browser its turn between ${marks[i - 1].step} and ${marks[i].step}`);
      }
      check((await t.inPage(page, () => window.streamed)) === 1, `${c.name}: the game's code was not compiled as it streamed in`);
      const whole = (await t.inPage(page, () => window.planetIdle.log)).filter((l) => /compiled whole/.test(l));
      check(whole.length === 0, `${c.name}: ${whole.join(' | ')}`);
      if (process.env.PI_TEST_VERBOSE) console.log(`${c.name}: long tasks up to the first frame (ms):`, await t.inPage(page, () => window.longTasks));
    } finally {
      hold.release();
      await t.closeBrowser(browser);
    }
  }
};

// Every text file and the game's code have a brotli twin beside the gzip one, each
// the file itself once unpacked, and the server sends the smallest the browser
// takes: brotli, else gzip, else the file as it is; the game's code always as
// application/wasm (what a streaming compile needs).
const encodingCases = [
  { takes: 'gzip, deflate, br', sends: 'br', unpack: (b) => brotliDecompressSync(b) },
  { takes: 'gzip, deflate', sends: 'gzip', unpack: (b) => gunzipSync(b) },
  { takes: '', sends: undefined, unpack: (b) => b },
];

function fetchRaw(url, acceptEncoding) {
  return new Promise((ok, fail) => {
    httpGet(url, { headers: acceptEncoding ? { 'Accept-Encoding': acceptEncoding } : {} }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', fail);
    }).on('error', fail);
  });
}

tests['the-site-has-brotli-twins-and-the-server-sends-them'] = async ({ base }) => {
  const build = readdirSync(join(site, 'v'))[0];
  const files = ['index.html', 'sw.js', `v/${build}/planet-idle.wasm`, `v/${build}/planet-idle.js`, `v/${build}/shell.js`,
    `v/${build}/audio-worklet.js`, `v/${build}/fonts/NanumGothic.ttf`];
  for (const f of files) {
    const raw = readFileSync(join(site, f));
    check(existsSync(join(site, f + '.br')), `${f} has no brotli twin`);
    check(brotliDecompressSync(readFileSync(join(site, f + '.br'))).equals(raw), `${f}.br is not ${f}`);
    for (const c of encodingCases) {
      const r = await fetchRaw(base + f, c.takes);
      check(r.headers['content-encoding'] === c.sends, `${f} for "${c.takes}": sent as ${r.headers['content-encoding']}`);
      check(c.unpack(r.body).equals(raw), `${f} for "${c.takes}": what came is not the file`);
      if (f.endsWith('.wasm')) check(r.headers['content-type'] === 'application/wasm', `${f}: sent as ${r.headers['content-type']}`);
    }
  }
  const wasm = statSync(join(site, `v/${build}/planet-idle.wasm.br`)).size;
  const gz = statSync(join(site, `v/${build}/planet-idle.wasm.gz`)).size;
  check(wasm < gz, `the wasm's brotli twin (${wasm} bytes) is not smaller than its gzip twin (${gz})`);
  if (process.env.PI_TEST_VERBOSE) console.log(`wasm: ${gz} bytes with gzip, ${wasm} with brotli`);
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

// The same files under another build name in `sites`/new, as a rebuild would bring;
// resolves to { old, fresh, dir }.
function newBuildSite(sites) {
  const old = readdirSync(join(site, 'v'))[0];
  const fresh = 'b' + old.slice(1).split('').reverse().join('');
  cpSync(site, join(sites, 'new'), { recursive: true });
  renameSync(join(sites, 'new', 'v', old), join(sites, 'new', 'v', fresh));
  for (const f of ['index.html', 'sw.js']) {
    const path = join(sites, 'new', f);
    writeFileSync(path, readFileSync(path, 'utf8').split(old).join(fresh));
    // the compressed twins would still be the old build's page
    rmSync(path + '.gz', { force: true });
    rmSync(path + '.br', { force: true });
  }
  return { old, fresh, dir: join(sites, 'new') };
}

// Waits until this build's worker controls the page and holds the build in its cache.
async function waitWorker(page, build) {
  await t.until(page, () => !!navigator.serviceWorker.controller, null, { what: 'the first worker' }).catch(async () => {
    await page.reload();
    await t.until(page, () => !!navigator.serviceWorker.controller, null, { what: 'the first worker' });
  });
  await t.until(page, async (b) => (await caches.keys()).includes('planet-idle-' + b), build, { what: 'the build\'s cache' });
}

// A new build's worker takes over from the old one: its cache holds only its own
// build, the old cache is gone, and the next offline start is the new build whole.
tests['a-new-build-replaces-the-old-cache'] = async ({ base, server }) => {
  const sites = mkdtempSync(join(tmpdir(), 'pi-builds-'));
  const browser = await t.launch();
  try {
    const { old, fresh, dir } = newBuildSite(sites);
    const page = await t.openGame(browser, base);
    await waitWorker(page, old);
    server.setSite(dir);
    await page.reload();
    await t.waitFirstFrame(page);
    check((await page.evaluate(() => window.PLANET_IDLE_BUILD)) === 'v/' + fresh, 'the reload did not bring the new build');
    // the page of the new build brings its worker at once: it controls the page and
    // holds only its own build, with no one asking the browser to look for it
    await t.until(page, async (b) => {
      const keys = (await caches.keys()).filter((k) => k.startsWith('planet-idle-'));
      const worker = navigator.serviceWorker.controller;
      return keys.length === 1 && keys[0] === 'planet-idle-' + b && worker && worker.scriptURL.endsWith('build=' + b);
    }, fresh, { timeout: 20000, what: 'the new build\'s worker alone, with only its cache' });
    await page.setOfflineMode(true);
    await page.reload();
    await t.waitFirstFrame(page);
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('/v/')));
    check(loaded.length > 0 && loaded.every((n) => n.includes('/v/' + fresh + '/')), 'an offline start mixed builds: ' + loaded.join(' '));
  } finally {
    server.setSite(site);
    await t.closeBrowser(browser);
    rmSync(sites, { recursive: true, force: true });
  }
};

// A new build while an old tab of the game is open: the new worker waits (the old
// page's files would go from under it), the old tab offers the new version, and the
// worker takes over when its player agrees, with a tap, or once the old tab is closed.
const onlyWorkerOf = async (page, build) => t.until(page, async (b) => {
  const worker = navigator.serviceWorker.controller;
  const keys = (await caches.keys()).filter((k) => k.startsWith('planet-idle-'));
  return worker && worker.scriptURL.endsWith('build=' + b) && keys.length === 1 && keys[0] === 'planet-idle-' + b;
}, build, { what: 'the new build\'s worker alone, with only its cache' });

const newVersionCases = [
  {
    name: 'the player agrees',
    // the page reloads into the new build, under the new worker
    end: async ({ first, fresh }) => {
      await t.tapOn(first, '#update-reload');
      await t.until(first, (b) => window.PLANET_IDLE_BUILD === b && window.planetIdle && window.planetIdle.firstFrameAt, 'v/' + fresh,
        { what: 'the old tab reloaded into the new build' });
      await onlyWorkerOf(first, fresh);
      check(await t.inPage(first, () => document.getElementById('update').hidden), 'the new build offers itself again');
    },
  },
  {
    name: 'the old tab is closed',
    // the tab of the new build lets the worker take over
    end: async ({ first, second, fresh }) => {
      await first.close();
      await onlyWorkerOf(second, fresh);
    },
  },
];

tests['a-new-build-waits-for-the-player-of-an-old-tab'] = async ({ base, server }) => {
  for (const c of newVersionCases) {
    const sites = mkdtempSync(join(tmpdir(), 'pi-builds-'));
    const browser = await t.launch();
    try {
      const { old, fresh, dir } = newBuildSite(sites);
      const first = await t.openGame(browser, base);
      await waitWorker(first, old);
      server.setSite(dir);
      // a second tab brings the new build; the first tab plays on
      const second = await browser.newPage();
      await second.goto(base + 'index.html');
      await t.until(second, () => !document.getElementById('other-tab').hidden, null, { what: `${c.name}: the other-tab notice` });
      check((await t.inPage(second, () => window.PLANET_IDLE_BUILD)) === 'v/' + fresh, `${c.name}: the second tab did not bring the new build`);
      await t.until(second, async (b) => {
        const r = await navigator.serviceWorker.getRegistration();
        return r && r.waiting && r.waiting.scriptURL.endsWith('build=' + b);
      }, fresh, { what: `${c.name}: the new build's worker waiting` });
      await first.bringToFront();
      await t.until(first, () => !document.getElementById('update').hidden, null, { what: `${c.name}: the offer of the new version in the old tab` });
      check(/새 버전이 준비되었습니다/.test(await t.inPage(first, () => document.getElementById('update').textContent)),
        `${c.name}: the offer does not say a new version is ready`);
      const before = await t.inPage(first, () => navigator.serviceWorker.controller.scriptURL);
      check(before.endsWith('build=' + old), `${c.name}: the old tab is controlled by ${before} before its player agreed`);
      check(await t.inPage(first, async (b) => (await caches.keys()).includes('planet-idle-' + b), old),
        `${c.name}: the old build's cache went before its player agreed`);
      await c.end({ first, second, fresh });
    } finally {
      server.setSite(site);
      await t.closeBrowser(browser);
      rmSync(sites, { recursive: true, force: true });
    }
  }
};

// A network that takes the connection and never answers (a captive portal, a dead
// proxy): once the worker holds the build, the game starts from its cache.
tests['a-network-that-never-answers-does-not-stop-the-start'] = async ({ base }) => {
  const target = new URL(base);
  const open = new Set();
  let silent = false;
  // the site behind a front that passes connections on, or holds them unanswered
  const front = createNetServer((socket) => {
    open.add(socket);
    socket.on('close', () => open.delete(socket));
    socket.on('error', () => {});
    if (silent) return;
    const back = netConnect(Number(target.port), target.hostname);
    back.on('error', () => socket.destroy());
    socket.pipe(back).pipe(socket);
  });
  await new Promise((ok) => front.listen(0, '127.0.0.1', ok));
  const browser = await t.launch();
  try {
    const address = `http://127.0.0.1:${front.address().port}/`;
    const page = await t.openGame(browser, address);
    await waitWorker(page, readdirSync(join(site, 'v'))[0]);
    // from now on every connection, old or new, is taken and never answered
    silent = true;
    for (const s of open) s.destroy();
    open.clear();
    await t.inPage(page, () => { window.planetIdleBefore = true; });
    // the page itself must come (a bound far above the cache's second)
    await page.reload({ waitUntil: 'domcontentloaded', timeout: 60000 });
    check(!(await t.inPage(page, () => window.planetIdleBefore)), 'the page shown is the one from before the reload');
    await t.waitFirstFrame(page, 60000);
    if (process.env.PI_TEST_VERBOSE) console.log('first frame after a silent network:', await t.inPage(page, () => Math.round(window.planetIdle.firstFrameAt)), 'ms');
    await t.waitRead(page, 'frame', (f) => f > 120, 30000);
    check(open.size > 0, 'the start never asked the network, so the test saw no silent network');
  } finally {
    await t.closeBrowser(browser);
    for (const s of open) s.destroy();
    front.close();
  }
};

// An import through the menu asks first, with both records' main figures; the record
// it replaces is kept as a file the player exports again, across a reload. The
// play-again screen's export gives the record as play left it.
tests['an-import-asks-first-and-keeps-the-record-it-replaces'] = async ({ base }) => {
  const browser = await t.launch();
  const downloads = mkdtempSync(join(tmpdir(), 'pi-dl-'));
  try {
    const page = await t.openGame(browser, base);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const exported = async (item, name) => {
      const file = join(downloads, name);
      rmSync(file, { force: true });
      await t.tapOn(page, '#menu');
      await t.tapOn(page, item);
      for (let i = 0; i < 200 && !existsSync(file); ++i) await t.sleep(100);
      check(existsSync(file), `${item}: no ${name} was downloaded`);
      // the download is whole once its size holds
      let size = -1;
      while (size !== readFileSync(file).length) {
        size = readFileSync(file).length;
        await t.sleep(200);
      }
      const keep = join(downloads, `kept-${Date.now()}-${name}`);
      writeFileSync(keep, readFileSync(file));
      return keep;
    };
    const gold = async () => String(await t.read(page, 'record.gold'));
    const importAsked = async (file) => {
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 15000 }), (async () => {
        await t.tapOn(page, '#menu');
        await t.tapOn(page, '#import');
      })()]);
      await chooser.accept([file]);
      await t.until(page, () => !document.getElementById('import-ask').hidden, null, { what: 'the question before the import' });
      return t.inPage(page, () => ({
        now: document.querySelector('#ask-now [data-figure=gold]').textContent,
        file: document.querySelector('#ask-file [data-figure=gold]').textContent,
      }));
    };
    const shownGold = (n) => '골드 ' + BigInt(n).toLocaleString('ko-KR');
    // a taken record brings the field in anew, as a cloud load does, a few frames later
    const taken = async (want) => {
      await t.waitRead(page, 'record.gold', (g) => String(g) === want, 15000);
      const at = Number(await t.read(page, 'frame'));
      await t.waitRead(page, 'frame', (f) => Number(f) > at + 120, 15000);
      await t.waitRead(page, 'scene', 'Game', 15000);
    };

    await t.playIntoField(page);
    await holdFire(page, 3000);
    await t.waitRead(page, 'record.gold', (g) => Number(g) > 0, 15000);
    const older = await exported('#export', 'planet-idle-save.dat');
    const olderGold = await gold();
    await holdFire(page, 4000);
    await t.waitRead(page, 'record.gold', (g) => Number(g) > Number(olderGold), 15000);

    // the question shows both records; no keeps the record in play
    let asked = await importAsked(older);
    let newer = await gold();
    check(asked.now === shownGold(newer) && asked.file === shownGold(olderGold),
      `the question shows "${asked.now}" and "${asked.file}" for records of ${newer} and ${olderGold} gold`);
    await t.tapOn(page, '#ask-no');
    await t.until(page, () => document.getElementById('import-ask').hidden, null, { what: 'the question to close' });
    await t.waitRead(page, 'record.gold', (g) => Number(g) >= Number(newer), 5000);
    check(await t.inPage(page, () => document.getElementById('export-replaced').hidden), 'a declined import kept a record');

    // yes takes the file's record, and the record in play is kept
    asked = await importAsked(older);
    newer = await gold();
    await t.tapOn(page, '#ask-yes');
    await taken(olderGold);
    await t.inPage(page, () => window.planetIdle.persist());
    await page.reload();
    await t.waitFirstFrame(page);
    await t.waitRead(page, 'scene', 'Game', 15000);
    const replaced = await exported('#export-replaced', 'planet-idle-save-before-import.dat');
    // the kept file brings the replaced record back
    asked = await importAsked(replaced);
    check(asked.file === shownGold(newer), `the kept file holds "${asked.file}", the replaced record had ${newer} gold`);
    await t.tapOn(page, '#ask-yes');
    await taken(newer);

    // the play-again screen's export is the record play left
    const left = await gold();
    await page.goBack();
    await t.waitRead(page, 'active(exitPanel)', true, 5000);
    await t.tap(page, 'exitPanel/exitButton');
    await t.until(page, () => !document.getElementById('ended').hidden, null, { what: 'the play-again screen' });
    const ended = await exported('#export', 'planet-idle-save.dat');
    await t.tapOn(page, '#again');
    await t.waitRead(page, 'scene', 'Game', 15000);
    asked = await importAsked(ended);
    check(asked.file === shownGold(left), `the play-again screen's export holds "${asked.file}", play left ${left} gold`);
    await t.tapOn(page, '#ask-no');
  } finally {
    await t.closeBrowser(browser);
    rmSync(downloads, { recursive: true, force: true });
  }
};

// A phone plays by taps sideways, its canvas at the device's pixels when the player
// asks for the full quality; turned upright it goes on with the picture turned to fill
// the screen, and no hint to turn it covers the game. A desktop window taller than
// wide (a mouse, no phone to turn the picture for) shows the game letterboxed and the
// hint.
tests['a-phone-plays-with-taps-sideways-and-upright'] = async ({ base }) => {
  const browser = await t.launch({ width: 844, height: 390 });
  try {
    const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
    const page = await t.openGame(browser, base, '?quality=full', { viewport: phone, touch: true });
    // at once: a machine too slow for them steps down from the device's pixels later
    const dpr = await page.evaluate(() => [window.devicePixelRatio, document.getElementById('canvas').width]);
    check(dpr[0] === 3 && dpr[1] === 844 * 3, `the canvas is ${dpr[1]} pixels wide at ratio ${dpr[0]}`);
    await t.playIntoField(page);
    check(await page.$eval('#rotate', (e) => e.hidden), 'the portrait hint shows in landscape');
    await t.sleep(1500);
    if (shotsDir) await page.screenshot({ path: join(shotsDir, 'phone-field.png') });
    await page.setViewport({ ...phone, width: 390, height: 844, isLandscape: false });
    await t.until(page, () => window.planetIdle.view.turned, null, { what: 'the page turned upright' });
    check(await page.$eval('#rotate', (e) => e.hidden), 'the portrait hint covers the turned game');
    // the game goes on, turned: the fire button lies in the upright screen's bottom left
    await t.waitRead(page, 'active(fireButton)', true);
    const box = (await t.locate(page, 'fireButton')).box;
    check(box.w > 10 && box.x >= -1 && box.x + box.w < 390 / 2 && box.y > 844 / 2 && box.y + box.h <= 844 + 1,
      `upright, the fire button is drawn at ${JSON.stringify(box)}`);
    await t.sleep(500);
    if (shotsDir) await page.screenshot({ path: join(shotsDir, 'phone-portrait.png') });
    // one playing tab: the phone's page goes first
    await page.close();
    const desk = await t.openGame(browser, base, '', { viewport: { width: 390, height: 844 } });
    await t.until(desk, () => !document.getElementById('rotate').hidden, null, { what: 'the portrait hint on a tall desktop window' });
    check(!(await t.inPage(desk, () => window.planetIdle.view.turned)), 'a desktop window is turned');
    await t.waitRead(desk, 'active(fireButton)', true, 20000);
    const deskBox = (await t.locate(desk, 'fireButton')).box;
    check(deskBox.w > 10 && deskBox.x + deskBox.w <= 390 + 1 && deskBox.y + deskBox.h < 844 / 2 + 120,
      `the field is not letterboxed into the tall window: the fire button at ${JSON.stringify(deskBox)}`);
  } finally {
    await t.closeBrowser(browser);
  }
};

// Two scripts with a reload of the page between them: the record and the cloud copy
// live in the browser's storage, not in the page.
tests['a-save-and-a-cloud-copy-survive-a-reload'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const first = await t.runScenario(browser, base, 'test-scripts/save_before_reload.txt');
    check(first.exit === 0, first.text);
    await first.page.close();
    const second = await t.runScenario(browser, base, 'test-scripts/save_after_reload.txt', { fresh: false });
    check(second.exit === 0, second.text);
  } finally {
    await t.closeBrowser(browser);
  }
};

// A second tab of the game waits, so two tabs never overwrite each other's saves;
// it may take over once the first is gone.
tests['a-second-tab-does-not-play'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const first = await t.openGame(browser, base);
    const second = await browser.newPage();
    await second.goto(base + 'index.html');
    await t.until(second, () => !document.getElementById('other-tab').hidden, null, { what: 'the other-tab notice' });
    check(!(await second.evaluate(() => window.planetIdle.ready)), 'the second tab started the game');
    // the first tab plays on once it is in front again
    await first.bringToFront();
    const frame = await t.read(first, 'frame');
    await t.waitRead(first, 'frame', (f) => f > frame + 30);
    await first.close();
    await second.click('#retry');
    await t.waitFirstFrame(second);
  } finally {
    await t.closeBrowser(browser);
  }
};

// The page's own texts (the ⋮ menu, its dialogs, the other-tab screen) speak the
// player's language: English when the address asks for it or the player chose it in
// the game's options, Korean otherwise, word for word as they always read.
const HANGUL = /[\u1100-\u11ff\u3130-\u318f\uac00-\ud7af]/;
// What the player sees of the page outside the canvas: its visible text, its title,
// and the names a screen reader gives the visible controls.
const pageWords = (page) => t.inPage(page, () => {
  const shown = (e) => !e.closest('[hidden]') && e.getClientRects().length > 0;
  const labels = [...document.querySelectorAll('[aria-label]')].filter(shown).map((e) => e.getAttribute('aria-label'));
  const menu = [...document.querySelectorAll('#menu-panel button, #menu-panel .view-row span')].filter(shown).map((e) => e.textContent);
  const ask = document.getElementById('import-ask');
  return {
    all: [document.body.innerText, document.title, ...labels].join('\n'),
    title: document.title,
    lang: document.documentElement.lang,
    menu,
    ask: shown(ask) ? ask.innerText.split('\n').map((l) => l.trim()).filter(Boolean) : [],
  };
});
// Opens the question before an import with the record in play as the file.
const askAboutImport = async (page) => {
  await t.inPage(page, () => {
    const m = window.planetIdle.module;
    m.ccall('pi_export_saved_game', 'number', ['string'], ['/tmp/as-file.dat']);
    window.planetIdle.importFile(m.FS.readFile('/tmp/as-file.dat'));
  });
  await t.until(page, () => !document.getElementById('import-ask').hidden, null, { what: 'the question before the import' });
};
const pageTexts = {
  ko: {
    title: '플래닛 아이들 - Planet Idle',
    menu: ['저장 파일 내보내기', '저장 파일 가져오기', '화질', '최고', '균형', '절약', '초당 프레임', '60', '30'],
    ask: ['가져온 기록이 지금 기록을 대신합니다. 지금 기록은 메뉴(⋮)에서 다시 내보낼 수 있도록 보관됩니다.',
      '지금 기록', '골드', '보석', '가죽', '차원이동', '클리어한 스테이지', '보스 처치', '가져올 파일', '골드', '보석', '가죽', '차원이동',
      '클리어한 스테이지', '보스 처치', '취소', '가져오기'],
    otherTab: '플래닛 아이들\n이미 다른 탭에서 게임이 열려 있습니다.\n기록이 서로 덮어쓰이지 않도록 한 곳에서만 플레이할 수 있습니다.\n여기서 플레이하기',
  },
  en: {
    title: 'Planet Idle',
    menu: ['Export the saved game', 'Import a saved game', 'Quality', 'Best', 'Balanced', 'Saver', 'Frames per second', '60', '30'],
    ask: ['The imported record replaces the current one. The current record is kept so that it can be exported again from the menu (⋮).',
      'Current record', 'Gold', 'Stones', 'Leather', 'Warp', 'Stages cleared', 'Bosses', 'File to import', 'Gold', 'Stones', 'Leather',
      'Warp', 'Stages cleared', 'Bosses', 'Cancel', 'Import'],
    otherTab: 'Planet Idle\nThe game is already open in another tab.\n'
      + 'It can be played in one place at a time, so that one record does not overwrite the other.\nPlay here',
  },
};
// the figures' rows without their numbers
const askWords = (lines) => lines.map((l) => l.replace(/ [\d,]+$/, ''));
async function expectPageIn(page, lang, what) {
  const want = pageTexts[lang];
  await t.tapOn(page, '#menu');
  let seen = await pageWords(page);
  check(seen.lang === lang && seen.title === want.title, `${what}: the page is "${seen.lang}" titled "${seen.title}"`);
  check(seen.menu.join('|') === want.menu.join('|'), `${what}: the menu reads ${JSON.stringify(seen.menu)}`);
  if (lang === 'en') check(!HANGUL.test(seen.all), `${what}: Korean is left in the page with the menu open:\n${seen.all}`);
  await t.tapOn(page, '#menu');
  await askAboutImport(page);
  seen = await pageWords(page);
  check(askWords(seen.ask).join('|') === want.ask.join('|'), `${what}: the question reads ${JSON.stringify(seen.ask)}`);
  if (lang === 'en') check(!HANGUL.test(seen.all), `${what}: Korean is left in the page with the question open:\n${seen.all}`);
  await t.tapOn(page, '#ask-no');
  await t.until(page, () => document.getElementById('import-ask').hidden, null, { what: `${what}: the question to close` });
}

tests['the-page-speaks-the-players-language'] = async ({ base }) => {
  for (const [query, lang] of [['', 'ko'], ['?lang=en', 'en']]) {
    const what = `index.html${query}`;
    const browser = await t.launch();
    try {
      const page = await t.openGame(browser, base, query);
      await expectPageIn(page, lang, what);
      // a second tab of the same address says so in the same language
      const second = await browser.newPage();
      await second.goto(base + 'index.html' + query);
      await t.until(second, () => !document.getElementById('other-tab').hidden, null, { what: `${what}: the other-tab notice` });
      const other = await t.inPage(second, () => document.getElementById('other-tab').innerText.trim());
      check(other === pageTexts[lang].otherTab, `${what}: the other-tab notice reads "${other}"`);
      if (lang === 'en') check(!HANGUL.test((await pageWords(second)).all), `${what}: Korean is left on the other-tab screen`);
    } finally {
      await t.closeBrowser(browser);
    }
  }
};

// English chosen in the game's options turns the page's own texts too, and back.
tests['the-games-language-choice-turns-the-page'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await t.openGame(browser, base);
    await t.playIntoField(page);
    const choose = async (button) => {
      await t.tap(page, 'settingButton');
      await t.waitRead(page, 'active(settingPanel)', true, 10000);
      await t.tap(page, 'settingPanel/optionsButton');
      await t.waitRead(page, 'active(optionsPanel)', true, 10000);
      await t.tap(page, `optionsPanel/${button}`);
      await t.tap(page, 'optionsPanel/closeButton');
      await t.tap(page, 'settingPanel/closeButton');
      await t.waitRead(page, 'active(settingPanel)', false, 10000);
    };
    await choose('langOff');
    await expectPageIn(page, 'en', 'English chosen in the options');
    // the page's next start speaks it from its first screen, before the game runs
    await page.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => {
      window.loadingWords = [...document.querySelectorAll('#loading > div')].map((e) => e.textContent).join('|');
    }));
    await t.inPage(page, () => window.planetIdle.persist());
    await page.reload();
    await t.waitFirstFrame(page);
    const loading = await t.inPage(page, () => window.loadingWords);
    check(loading === 'Planet Idle||Loading…', `the next start's loading screen reads "${loading}"`);
    await t.waitRead(page, 'scene', 'Game', 15000);
    await choose('langOn');
    await expectPageIn(page, 'ko', 'Korean chosen again');
  } finally {
    await t.closeBrowser(browser);
  }
};

// The playing tab's lock follows the page the player looks at. A page put away in the
// back/forward cache lets the game go, so the next address in this tab plays; when it
// comes back it takes the game again: it plays on where nothing was saved meanwhile,
// and where another page of the game saved, it starts again from that store rather
// than write its old record over it.
async function backTo(page, url) {
  const cdp = await page.createCDPSession();
  try {
    const h = await cdp.send('Page.getNavigationHistory');
    const entry = h.entries.slice(0, h.currentIndex).reverse().find((e) => e.url === url);
    check(entry, `no history entry for ${url}`);
    await cdp.send('Page.navigateToHistoryEntry', { entryId: entry.id });
  } finally {
    await cdp.detach().catch(() => {});
  }
}

async function waitCameBack(page, what) {
  await t.until(page, () => window.planetIdleCameBack === true, null, { what: `${what}: the page from the back/forward cache` });
}

async function secondTabWaits(browser, base, what) {
  const second = await browser.newPage();
  try {
    await second.goto(base + 'index.html');
    await t.until(second, () => !document.getElementById('other-tab').hidden, null, { what: `${what}: the other-tab notice in a second tab` });
    check(!(await t.inPage(second, () => window.planetIdle.ready)), `${what}: a second tab started the game`);
  } finally {
    await second.close();
  }
}

tests['a-page-in-the-back-forward-cache-lets-the-game-go'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    // every page of the game notes when it is shown again from the cache
    const page = await t.openGame(browser, base, '', {
      before: () => window.addEventListener('pageshow', (e) => { if (e.persisted) window.planetIdleCameBack = true; }),
    });
    // once the worker controls the page, as after a player's first visit
    await t.until(page, () => !!navigator.serviceWorker.controller, null, { what: 'the worker' }).catch(async () => {
      await page.reload();
      await t.until(page, () => !!navigator.serviceWorker.controller, null, { what: 'a controlled page' });
    });
    await t.playIntoField(page);
    const home = page.url();

    // away to another page of the site: the lock is free while the game sleeps
    await page.goto(base + 'test-scripts/save_after_reload.txt');
    const held = await t.inPage(page, async () => (await navigator.locks.query()).held.map((l) => l.name));
    check(!held.includes('planet-idle-game'), 'a page in the back/forward cache holds the game');
    await backTo(page, home);
    await waitCameBack(page, 'nothing saved meanwhile');
    const frame = Number(await t.read(page, 'frame'));
    await t.waitRead(page, 'frame', (f) => Number(f) > frame + 30, 15000);
    check((await t.read(page, 'record.tutorial')) === 4, 'the page came back without its record');
    await secondTabWaits(browser, base, 'after the way back');

    // while the page sleeps another tab plays and saves: the page that comes back
    // starts again from that store
    const left = Number(await t.read(page, 'record.gold'));
    await page.goto(base + 'test-scripts/save_after_reload.txt');
    const other = await t.openGame(browser, base);
    await t.waitRead(other, 'scene', 'Game', 15000);
    await holdFire(other, 4000);
    await t.waitRead(other, 'record.gold', (g) => Number(g) > left, 15000);
    await t.inPage(other, () => window.planetIdle.persist());
    const saved = Number(await t.read(other, 'record.gold'));
    await other.close();
    await page.bringToFront();
    await backTo(page, home);
    await t.until(page, () => !window.planetIdleCameBack && window.planetIdle.firstFrameAt, null,
      { what: 'the page that came back to start again from the other tab\'s store' });
    const gold = Number(await t.waitRead(page, 'record.gold', (g) => Number(g) > 0, 15000));
    check(gold >= saved, `the page that came back shows ${gold} gold where the other tab saved ${saved}`);

    // a fresh start in the same tab plays at once, and the page that comes back
    // after it plays from the fresh store
    await page.goto(base + 'index.html?fresh=1');
    await t.waitFirstFrame(page);
    check(await t.inPage(page, () => document.getElementById('other-tab').hidden), 'a fresh start in the same tab was told another tab plays');
    await t.waitRead(page, 'active(introPages[0])', true);
    await t.inPage(page, () => window.planetIdle.persist());
    await backTo(page, home);
    // the page that comes back starts again: a new document, from the store
    await t.until(page, () => !window.planetIdleCameBack && location.search === '' && window.planetIdle.firstFrameAt, null,
      { what: 'the page that came back to start again from the fresh store' });
    await t.waitRead(page, 'scene', (s) => s === 'Splash' || s === 'Game', 15000);
    check(await t.inPage(page, () => document.getElementById('other-tab').hidden), 'the page that came back was told another tab plays');
    check((await t.read(page, 'record.tutorial')) === 0, 'the page that came back played on with its old record over the fresh one');
    await secondTabWaits(browser, base, 'after the fresh start and back');
  } finally {
    await t.closeBrowser(browser);
  }
};

// Storage the browser refuses (private browsing, a full disk): the game plays, says
// so once, and does not pretend.
tests['refused-storage-plays-and-says-so-once'] = async ({ base }) => {
  const browser = await t.launch();
  try {
    const page = await browser.newPage();
    page.lines = [];
    page.on('console', (m) => page.lines.push(m.text()));
    await page.evaluateOnNewDocument(() => {
      const refuse = () => { throw new DOMException('refused for the test', 'SecurityError'); };
      Object.defineProperty(window, 'indexedDB', { value: { open: refuse, deleteDatabase: refuse } });
    });
    await page.goto(base + 'index.html');
    await t.waitFirstFrame(page);
    await t.until(page, () => !document.getElementById('notice').hidden, null, { what: 'the storage notice' });
    const text = await page.$eval('#notice', (e) => e.textContent);
    check(/저장할 수 없습니다/.test(text), `the notice says "${text}"`);
    await t.playIntoField(page);
    const told = page.lines.filter((l) => l.startsWith('storage: ') && !l.includes('persistent')).length;
    check(told === 1, `the refusal was logged ${told} times`);
  } finally {
    await t.closeBrowser(browser);
  }
};

// The saved-game file goes out as a download and comes back in through the same
// bounded reader as a cloud copy; a file that is not one changes nothing.
tests['export-and-import-of-the-saved-game-file'] = async ({ base }) => {
  const browser = await t.launch();
  const downloads = mkdtempSync(join(tmpdir(), 'pi-dl-'));
  try {
    const page = await t.openGame(browser, base);
    await t.playIntoField(page);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#menu');
    await page.click('#export');
    const file = join(downloads, 'planet-idle-save.dat');
    await t.until(page, () => true, null).then(async () => {
      for (let i = 0; i < 100 && !existsSync(file); ++i) await t.sleep(100);
    });
    check(existsSync(file), 'no saved-game file was downloaded');
    const bytes = [...readFileSync(file)];
    const gold = await t.read(page, 'record.gold');
    const bad = [
      [],
      [0x50, 0x49, 0x53, 0x47, 1, 0, 28, 0],  // a header cut short
      bytes.slice(0, bytes.length - 3),         // the file cut short
      bytes.map((b, i) => (i === 40 ? b ^ 0xff : b)),  // one byte changed
      Array.from({ length: 5000 }, (_, i) => (i * 7919) & 255),
    ];
    for (const b of bad) {
      const why = await page.evaluate((x) => window.planetIdle.importFile(new Uint8Array(x)), b);
      check(why !== '', `a bad file of ${b.length} bytes was taken`);
      check((await t.read(page, 'record.gold')) === gold, 'a bad file changed the record');
    }
    // the good file brings its record back over a changed one
    await page.evaluate(() => window.planetIdle.module.ccall('pi_read', 'string', ['string'], ['scene']));
    // the page asks first: the player's tap agrees
    const taken = page.evaluate((x) => window.planetIdle.importFile(new Uint8Array(x)), bytes);
    await t.tapOn(page, '#ask-yes');
    const why = await taken;
    check(why === '', `the exported file was refused: ${why}`);
    await t.waitRead(page, 'scene', 'Game', 10000);
    check((await t.read(page, 'record.gold')) === gold, 'the imported record is not the exported one');
  } finally {
    await t.closeBrowser(browser);
    rmSync(downloads, { recursive: true, force: true });
  }
};

// The same frame in the page and in the desktop window (SDL's offscreen driver): the
// same script, seed and record, drawn by the same code on two renderers.
tests['the-field-looks-as-in-the-desktop-window'] = async ({ base }) => {
  check(existsSync(desktop), `no desktop build at ${desktop}`);
  const browser = await t.launch();
  const work = mkdtempSync(join(tmpdir(), 'pi-shot-'));
  try {
    const r = await t.runScenario(browser, base, 'test-scripts/field_screenshot.txt');
    check(r.exit === 0 && r.shots.field, `the page's run: ${r.text}`);
    execFileSync(desktop, ['--script', join(here, 'scripts/field_screenshot.txt'), '--data-dir', join(work, 'data'), '--seed', '1'],
      { cwd: work, env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe' });
    const web = t.pngFromDataUrl(r.shots.field);
    const win = t.pngFromFile(join(work, 'field.png'));
    check(web.width === win.width && web.height === win.height, `sizes ${web.width}x${web.height} and ${win.width}x${win.height}`);
    const d = t.compareImages(web, win);
    if (process.env.PI_TEST_VERBOSE) console.log('field difference', d);
    if (shotsDir) writeFileSync(join(shotsDir, 'field-web.png'), Buffer.from(r.shots.field.split(',')[1], 'base64'));
    check(d.meanDiff < 6 && d.farShare < 0.02, `the frames differ: mean ${d.meanDiff.toFixed(2)}, ${(d.farShare * 100).toFixed(2)} % of cells far apart`);
  } finally {
    await t.closeBrowser(browser);
    rmSync(work, { recursive: true, force: true });
  }
};

// What a player sees with each renderer (?renderer=software|gl, and auto) at a pixel
// ratio of 2: the game draws at the canvas's device pixels, so texts are as sharp as
// the screen allows, and the page shows the very frame the game drew (colours in
// their order, nothing stretched or cut). Where WebGL runs on the CPU, as in this
// headless browser, auto takes the game's own renderer.
tests['each-renderer-shows-its-frame-at-the-pixel-ratio'] = async ({ base }) => {
  for (const renderer of ['software', 'gl', 'auto']) {
    const browser = await t.launch({ width: 960, height: 540 });
    try {
      const r = await t.runScenario(browser, base, 'test-scripts/field_screenshot.txt',
        { viewport: { width: 960, height: 540, deviceScaleFactor: 2 }, query: `&renderer=${renderer}` });
      check(r.exit === 0 && r.shots.field, `${renderer}: the page's run: ${r.text}`);
      const chosen = r.page.lines.find((l) => l.includes('the canvas is drawn by')) || '';
      const want = renderer === 'gl' || (renderer === 'auto' && process.env.PI_KEEP_GPU) ? /opengles|webgl/i : /software/;
      check(want.test(chosen), `${renderer}: ${chosen || 'no renderer named in the log'}`);
      const drawn = t.pngFromDataUrl(r.shots.field);
      check(drawn.width === 1920 && drawn.height === 1080, `${renderer}: the game drew ${drawn.width}x${drawn.height} for a canvas of 1920x1080`);
      await r.page.$eval('#scenario-result', (e) => { e.hidden = true; e.style.display = 'none'; });
      const seen = t.decodePng(Buffer.from(await r.page.screenshot({ type: 'png' })));
      check(seen.width === 1920 && seen.height === 1080, `${renderer}: the page shows ${seen.width}x${seen.height}`);
      const d = t.compareImages(seen, drawn);
      if (process.env.PI_TEST_VERBOSE) console.log(renderer, chosen, 'shown against drawn', d);
      check(d.meanDiff < 2 && d.farShare < 0.005,
        `${renderer}: the page does not show the frame drawn: mean ${d.meanDiff.toFixed(2)}, ${(d.farShare * 100).toFixed(2)} % of cells far apart`);
    } finally {
      await t.closeBrowser(browser);
    }
  }
};

// Scenes are whole from their first frame in the page too, on each renderer: the
// canvas keeps the last frame (the loading card) until the new scene's pictures and
// texts are ready, so no frame the page shows while the wardrobe or the boss
// dungeon is entered lacks any of them (the page counts such frames).
tests['scenes-enter-whole-on-each-renderer'] = async ({ base }) => {
  for (const renderer of ['software', 'gl']) {
    const browser = await t.launch();
    try {
      // a loaded machine may take long to paint a scene's pictures: the test holds
      // frames back as long as it takes, so that none is shown lacking by the cap
      const page = await t.openGame(browser, base, `?renderer=${renderer}&hold=120000`);
      await t.playIntoField(page);
      const frames = () => page.evaluate(() => ({ ...(window.planetIdle.module.piFrames || { shown: 0, lacking: 0 }) }));
      const enter = async (button, scene) => {
        const before = await frames();
        await t.tap(page, button);
        await t.waitRead(page, 'scene', scene, 15000);
        // a second of the scene on the screen
        const at = (await frames()).shown;
        await t.until(page, (n) => window.planetIdle.module.piFrames.shown >= n + 60, at, { what: `${scene}'s frames` });
        const after = await frames();
        check(after.lacking === before.lacking,
          `${renderer}: entering ${scene}, ${after.lacking - before.lacking} frames shown lacked pictures or texts (the last ${after.lastLacking})`);
      };
      await enter('wardrobeButton', 'Avata');
      await enter('backButton', 'Game');
      await enter('bossRoom', 'Boss');
    } finally {
      await t.closeBrowser(browser);
    }
  }
};

// What a thumb meets on a phone held sideways (844 x 390): every control a touch
// reaches on the field, in its panels and dialogs and in the boss dungeon takes
// touches across at least 48 x 48 CSS px through its centre (the engine's own hit
// test, as the page's input meets it), and so does the page's ⋮ menu; a real tap
// just beside a small icon's picture opens what the icon opens. Every label is at
// least 12 CSS px but those of `kCrowded`, whose places hold no larger letters (the
// marks' tags under 50-unit badges, two lines in a bottom-row button or in the
// dimension line, the aura cards' four lines); they are listed with PI_TEST_VERBOSE
// and must stay above 8.
const kLeastTarget = 48;
const kLeastLabel = 12;
const kCrowded = [/\/buffMarks\[\d\]\/label$/, /\/AdsTexts\[\d\]$/, /\/dimensionButton\/dimText$/,
  /\/auraCard\d\/(oneLineText|twoLineText|texts)\[\d\]$/];
const touchReport = (page) => t.inPage(page, () => {
  const m = window.planetIdle.module;
  return { ...JSON.parse(m.ccall('pi_touch_report', 'string', [], [])), frame: m.piFrames ? m.piFrames.shown : 0 };
});

tests['touch-targets-fit-a-thumb-on-a-phone'] = async ({ base }) => {
  const browser = await t.launch({ width: t.landscapePhone.width, height: t.landscapePhone.height });
  try {
    const page = await t.openGame(browser, base, '?fresh=1', { viewport: t.landscapePhone, touch: true });
    await t.playIntoField(page);
    const small = [];
    const labels = new Map();
    const measure = async (screen, want) => {
      await t.waitRead(page, `active(${want})`, true, 10000);
      // a panel slides to its place: the controls are measured once they stay put
      // over a few frames shown
      let r = await touchReport(page);
      for (let rest = r, start = Date.now(); ;) {
        check(Date.now() - start < 20000, `${screen}: the controls never came to rest`);
        await t.sleep(100);
        r = await touchReport(page);
        if (JSON.stringify(r.targets) !== JSON.stringify(rest.targets)) rest = r;
        else if (r.frame - rest.frame >= 3) break;
      }
      check(r.targets.length > 0, `${screen}: no control a touch reaches`);
      for (const c of r.targets) {
        if (c.across < kLeastTarget - 0.6 || c.down < kLeastTarget - 0.6)
          small.push(`${screen}: ${c.name} takes touches ${c.across.toFixed(1)} x ${c.down.toFixed(1)} CSS px`);
      }
      for (const l of r.labels) if (!labels.has(l.name)) labels.set(l.name, { ...l, screen });
      return r;
    };
    // the field, then each panel and dialog, opened and closed by taps where they are drawn
    const field = await measure('the field', 'fireButton');
    for (const want of ['reinforceButton', 'auraButton', 'achievementButton', 'settingButton', 'storyButton', 'dimensionButton'])
      check(field.targets.some((c) => c.name.endsWith('/' + want)), `the field: ${want} is not among the controls`);
    const panels = [
      ['reinforceButton', 'reinforcePanel', 'reinforcePanel/closeButton'],
      ['auraButton', 'auraPanel', 'auraPanel/closeButton'],
      ['achievementButton', 'achievementPanel', 'achievementPanel/closeButton'],
      ['dimensionButton', 'dimentinPanel', 'dimentinPanel/closeButton'],
      ['settingButton', 'settingPanel', 'settingPanel/closeButton'],
      ['storyButton', 'storyPanel', 'storyPanel/closeButton'],
      ['helpButton', 'helpPanel', 'helpPanel/closeButton'],
    ];
    for (const [open, panel, close] of panels) {
      await t.tap(page, open);
      await measure(panel, panel);
      await t.tap(page, close);
      await t.waitRead(page, `active(${panel})`, false, 10000);
    }
    // the panels the settings open
    for (const [open, panel] of [['statisticsButton', 'statisticsPanel'], ['optionsButton', 'optionsPanel']]) {
      await t.tap(page, 'settingButton');
      await t.waitRead(page, 'active(settingPanel)', true, 10000);
      await t.tap(page, `settingPanel/${open}`);
      await measure(panel, panel);
      await t.tap(page, `${panel}/closeButton`);
      await t.tap(page, 'settingPanel/closeButton');
      await t.waitRead(page, 'active(settingPanel)', false, 10000);
    }
    await page.goBack();
    await measure('exitPanel', 'exitPanel');
    await t.tap(page, 'cancelButton');
    await t.waitRead(page, 'active(exitPanel)', false, 10000);
    // the page's own menu
    const menu = await t.inPage(page, () => {
      const m = document.getElementById('menu');
      const r = m.getBoundingClientRect();
      return { w: r.width, h: r.height, opacity: Number(getComputedStyle(m).opacity), shown: !m.hidden };
    });
    check(menu.shown, 'the ⋮ menu is not shown');
    if (menu.w < kLeastTarget || menu.h < kLeastTarget) small.push(`the page: ⋮ is ${menu.w} x ${menu.h} CSS px`);
    if (menu.opacity < 0.8) small.push(`the page: ⋮ is faint (opacity ${menu.opacity})`);
    check(small.length === 0, `controls a thumb cannot be sure of:\n  ${small.join('\n  ')}`);
    // a finger landing just left of the settings icon's picture, and just below it
    const icon = (await t.locate(page, 'settingButton')).box;
    for (const [x, y] of [[icon.x - 4, icon.y + icon.h / 2], [icon.x + icon.w / 2, icon.y + icon.h + 4]]) {
      await page.touchscreen.tap(x, y);
      await t.waitRead(page, 'active(settingPanel)', true, 5000);
      await t.tap(page, 'settingPanel/closeButton');
      await t.waitRead(page, 'active(settingPanel)', false, 5000);
    }
    // the boss dungeon, whose only controls are the way home and the fire button
    await t.tap(page, 'bossRoom');
    await t.waitRead(page, 'scene', 'Boss', 20000);
    await measure('the boss dungeon', 'homebutton');
    check(small.length === 0, `controls a thumb cannot be sure of:\n  ${small.join('\n  ')}`);
    const under = [...labels.values()].filter((l) => l.size < kLeastLabel).sort((a, b) => a.size - b.size);
    if (process.env.PI_TEST_VERBOSE) {
      console.log(`${labels.size} labels, ${under.length} under ${kLeastLabel} CSS px:`);
      for (const l of under) console.log(`  ${l.size.toFixed(1)}  ${l.screen}: ${l.name} ${JSON.stringify(l.text)}`);
    }
    const tiny = under.filter((l) => l.size < 8 || (l.size < kLeastLabel - 0.05 && !kCrowded.some((r) => r.test(l.name))));
    check(tiny.length === 0, `labels too small to read: ${tiny.map((l) => `${l.name} ${l.size.toFixed(1)}`).join(', ')}`);
  } finally {
    await t.closeBrowser(browser);
  }
};

// A phone at its own pixel ratio (915 x 412 at 2.625), sideways or upright.
const phoneAt = (width, height) => ({ width, height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: width > height });

// The canvas's pixels, its box on the page, and the page's view setting as it stands.
const canvasNow = (page) => t.inPage(page, () => {
  const c = document.getElementById('canvas');
  const r = c.getBoundingClientRect();
  let kept = null;
  try { kept = JSON.parse(localStorage.getItem('planet-idle-view')); } catch (e) { /* none */ }
  const pressed = (attr) => [...document.querySelectorAll(`#menu-panel [data-${attr}]`)]
    .filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset[attr]);
  return { w: c.width, h: c.height, box: [r.left, r.top, r.width, r.height], kept, quality: pressed('quality'), fps: pressed('fps'),
    note: document.getElementById('view-note') ? document.getElementById('view-note').textContent : '' };
});

// The canvas drawn at `ratio` canvas pixels a CSS pixel of a `css` box, as SDL sizes it.
async function waitCanvas(page, css, ratio, what) {
  const want = { w: Math.floor(css.width * ratio), h: Math.floor(css.height * ratio) };
  const start = Date.now();
  for (;;) {
    const c = await canvasNow(page);
    if (Math.abs(c.w - want.w) <= 1 && Math.abs(c.h - want.h) <= 1) return c;
    if (Date.now() - start > 15000) throw new Error(`${what}: the canvas has ${c.w} x ${c.h} pixels, not ${want.w} x ${want.h}`);
    await t.sleep(50);
  }
}

// How many frames the page showed over about `ms` milliseconds, and the time it took.
async function framesWithin(page, ms) {
  return t.inPage(page, async (span) => {
    const f = () => window.planetIdle.module.piFrames.shown;
    const from = f();
    const start = performance.now();
    await new Promise((r) => setTimeout(r, span));
    return { frames: f() - from, ms: performance.now() - start };
  }, ms);
}

// The player's picture quality and frame rate, on a phone at its pixel ratio: balanced
// (1.5 canvas pixels a CSS pixel) unless chosen otherwise, saver and full as chosen in
// the ⋮ menu by taps or in the address, 30 frames a second held to the cap, each kept
// across a reload; frames that do not fit their time (a processor slowed 20 times) step
// the quality down on their own, without changing the player's choice, and never back
// up on their own; the player's next choice counts again.
tests['the-player-chooses-the-picture-quality-and-rate'] = async ({ base }) => {
  const css = { width: 915, height: 412 };
  const browser = await t.launch(css);
  try {
    const page = await t.openGame(browser, base, '', { viewport: phoneAt(css.width, css.height), touch: true });
    let c = await waitCanvas(page, css, 1.5, 'a phone by default');
    check(c.box.join() === '0,0,915,412', `the canvas covers ${c.box.join(', ')} of the page`);
    await t.tapOn(page, '#menu');
    check((await canvasNow(page)).quality.join() === 'balanced', 'the menu does not show balanced as chosen');
    await t.tapOn(page, '#menu-panel [data-quality=saver]');
    await waitCanvas(page, css, 1, 'saver');
    await t.tapOn(page, '#menu-panel [data-fps="30"]');
    // saver frames are cheap: the cap is what holds them back
    const seen = await framesWithin(page, 3000);
    check(seen.frames <= seen.ms / (1000 / 30 - 4) + 2, `${seen.frames} frames shown in ${seen.ms.toFixed(0)} ms at 30 frames a second`);
    await page.reload();
    await t.waitFirstFrame(page);
    c = await waitCanvas(page, css, 1, 'saver after a reload');
    check(c.quality.join() === 'saver' && c.fps.join() === '30', `after a reload the menu shows ${c.quality} and ${c.fps}`);
    const again = await framesWithin(page, 3000);
    check(again.frames <= again.ms / (1000 / 30 - 4) + 2, `after a reload, ${again.frames} frames shown in ${again.ms.toFixed(0)} ms at 30 frames a second`);

    // the address chooses too, and the choice stays without it
    await page.goto(base + 'index.html?quality=full&fps=60');
    await t.waitFirstFrame(page);
    await waitCanvas(page, css, 2.625, 'full from the address');
    await page.goto(base + 'index.html');
    await t.waitFirstFrame(page);
    c = await waitCanvas(page, css, 2.625, 'full after the address');
    check(c.kept && c.kept.quality === 'full' && c.kept.fps === 60, `the page keeps ${JSON.stringify(c.kept)}`);

    // a processor far too slow for the device's pixels: the page steps down
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 20 });
    let stepped;
    for (const start = Date.now(); ;) {
      stepped = await canvasNow(page);
      if (stepped.w < Math.floor(css.width * 2.625) - 1) break;
      check(Date.now() - start < 120000, 'frames that do not fit never stepped the quality down');
      await t.sleep(200);
    }
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    check(stepped.kept.quality === 'full' && stepped.quality.join() === 'full', `a step down changed the player's choice: ${JSON.stringify(stepped)}`);
    check(/자동으로 낮췄습니다/.test(stepped.note), `the menu does not say the page stepped down: "${stepped.note}"`);
    // a fast processor again: the page stays where it stepped to
    const at = await t.inPage(page, () => window.planetIdle.module.piFrames.shown);
    await t.until(page, (n) => window.planetIdle.module.piFrames.shown > n + 180, at, { timeout: 60000, what: '180 frames more' });
    c = await canvasNow(page);
    check(c.w <= stepped.w && c.h <= stepped.h, `the page stepped up on its own to ${c.w} x ${c.h} from ${stepped.w} x ${stepped.h}`);
    // the player's choice counts again
    await t.tapOn(page, '#menu');
    await t.tapOn(page, '#menu-panel [data-quality=full]');
    await waitCanvas(page, css, 2.625, 'full chosen again');
  } finally {
    await t.closeBrowser(browser);
  }
};

// PNG pixels turned back a quarter anticlockwise: a screenshot of the upright page as
// the canvas's own landscape picture.
function turnedBack(img) {
  const { width, height, channels, px } = img;
  const out = Buffer.alloc(width * height * channels);
  // the page's (x, y) shows the canvas's (y, width - 1 - x)
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const from = (y * width + x) * channels;
      const to = ((width - 1 - x) * height + y) * channels;
      px.copy(out, to, from, from + channels);
    }
  }
  return { width: height, height: width, channels, px: out };
}

// An upright phone (412 x 915, its rotation locked) plays: the landscape picture,
// turned a quarter clockwise, fills the screen, with no "turn your phone" strip over
// it, and taps through the input protocol land on the controls drawn under them.
tests['an-upright-phone-plays-the-turned-picture'] = async ({ base }) => {
  const css = { width: 412, height: 915 };
  const browser = await t.launch(css);
  try {
    const page = await t.openGame(browser, base, '', { viewport: phoneAt(css.width, css.height), touch: true });
    // the canvas keeps its landscape size, at balanced quality
    await waitCanvas(page, { width: 915, height: 412 }, 1.5, 'the upright phone');
    await t.playIntoField(page);
    const c = await canvasNow(page);
    check(c.box.join() === '0,0,412,915', `the canvas covers ${c.box.join(', ')} of the upright page`);
    check(await t.inPage(page, () => document.getElementById('rotate').hidden), 'the "turn your phone" strip covers the game');
    // the picture on the screen is the canvas's own, turned
    await t.inPage(page, () => window.planetIdle.module._pi_set_paused(1));
    await t.sleep(300);
    const drawn = t.pngFromDataUrl(await t.inPage(page, () => document.getElementById('canvas').toDataURL('image/png')));
    await t.inPage(page, () => { document.getElementById('menu').style.visibility = 'hidden'; });
    const seen = t.decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
    await t.inPage(page, () => { document.getElementById('menu').style.visibility = ''; });
    check(seen.width === 1082 || seen.width === 1081, `the screenshot is ${seen.width} x ${seen.height}`);
    const d = t.compareImages(turnedBack(seen), drawn);
    if (process.env.PI_TEST_VERBOSE) console.log('the upright screen against the canvas turned back', d);
    check(d.meanDiff < 4 && d.farShare < 0.01,
      `the screen does not show the canvas turned to fill it: mean ${d.meanDiff.toFixed(2)}, ${(d.farShare * 100).toFixed(2)} % of cells far apart`);
    await t.inPage(page, () => window.planetIdle.module._pi_set_paused(0));
    // a tap where the settings icon shows on the upright screen opens its panel: the
    // icon's place in the canvas, turned a quarter clockwise onto the screen
    const icon = await t.inPage(page, () => window.planetIdle.locateOnCanvas('settingButton'));
    const x = css.width - (icon.y + icon.h / 2), y = icon.x + icon.w / 2;
    await page.touchscreen.tap(x, y);
    await t.waitRead(page, 'active(settingPanel)', true, 5000);
    await t.tap(page, 'settingPanel/closeButton');
    await t.waitRead(page, 'active(settingPanel)', false, 5000);
    // the page's ⋮ menu is turned with the picture: a tap on it opens it
    await t.tapOn(page, '#menu');
    await t.until(page, () => !document.getElementById('menu-panel').hidden, null, { what: 'the menu opened upright' });
    await t.tapOn(page, '#menu');
    // what a finger meets is measured across the whole turned screen
    const report = await touchReport(page);
    const gear = report.targets.find((c) => c.name.endsWith('/settingButton'));
    check(gear && gear.across >= 40 && gear.down >= 40, `upright, the settings icon takes touches ${gear ? `${gear.across} x ${gear.down}` : 'nowhere'}`);
    // held fire pays, as it does sideways
    const before = Number(await t.read(page, 'record.gold'));
    await holdFire(page, 4000);
    await t.waitRead(page, 'record.gold', (g) => Number(g) > before, 15000);
  } finally {
    await t.closeBrowser(browser);
  }
};

// Scripts of scenarios/ in the page, at the fixed frame step, seed 1, fresh storage:
// they must end as they do headless (exit 0).
async function scenarioTest(base, name) {
  const browser = await t.launch();
  try {
    const r = await t.runScenario(browser, base, `scenarios/${name}.txt`);
    check(r.exit === 0, `${name}: ${r.text.trim()}\n${r.page.lines.slice(-15).join('\n')}`);
  } finally {
    await t.closeBrowser(browser);
  }
}
for (const f of readdirSync(join(source, 'scenarios')).filter((f) => f.endsWith('.txt')).sort()) {
  const n = f.slice(0, -4);
  tests[`scenario:${n}`] = ({ base }) => scenarioTest(base, n);
}

// the game on a games server (tests/web/online.mjs)
Object.assign(tests, onlineTests(t, check, gamesServer, site));

// --- main ----------------------------------------------------------------------------

if (wanted[0] === '--list') {
  console.log(Object.keys(tests).join('\n'));
  process.exit(0);
}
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
    await tests[n]({ base, server });
    console.log(`ok   ${n} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${n}: ${e.stack || e}`);
  }
}
server.close();
process.exit(failed ? 1 : 0);
