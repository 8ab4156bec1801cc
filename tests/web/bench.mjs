// The browser build's figures, in Debian's headless Chromium against 127.0.0.1:
//   - the first download (every byte a first visit fetches until the splash shows,
//     as it travels: gzip where the server has the twin);
//   - navigation to the splash's first frame, a first visit and a return (median of 5);
//   - the frame rate at 1280 x 720 of the window benchmark's four scenes (the normal
//     field, the full-load field, the boss fight, the stage fight) with each renderer
//     (the game's own software renderer, SDL's on WebGL): the minimum, median and
//     maximum over the runs, each in a browser of its own, and the heap in use.
//
//   cmake --build build-web --target planet-idle-bench
//   node tests/web/bench.mjs [--site build-web/site] [--bench build-web/bench] [--seconds 5] [--runs 5]
//                            [--scenes 0,1,2,3] [--renderers software,gl] [--no-load]
// The heap over five minutes of the full-load field:
//   node tests/web/bench.mjs --no-load --scenes 1 --runs 1 --seconds 300
// Then the phone's table: the normal and the full-load field on a phone held sideways
// (915 x 412 CSS px) with each renderer, the processor slowed 1, 4 and 6 times
// (Emulation.setCPUThrottlingRate), at a pixel ratio of 1 and at the phone's 2.625 in
// each quality of the page (full: 2.625 canvas pixels a CSS pixel, balanced: 1.5,
// saver: 1); and the main thread's busy share while the field idles in the page as a
// phone's player meets it (after the intro and the tutorial, no finger down):
//   node tests/web/bench.mjs --no-load --runs 0 [--throttles 1,4,6] [--views ...] [--idle-seconds 10]
//                            [--no-phone] [--no-idle]
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { existsSync } from 'node:fs';

import * as t from './lib.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i < 0 ? fallback : process.argv[i + 1];
};
const site = resolve(arg('--site', join(source, 'build-web/site')));
const benchDir = resolve(arg('--bench', join(source, 'build-web/bench')));
const seconds = Number(arg('--seconds', '5'));
const runs = Math.max(1, Number(arg('--runs', '5')));
const scenes = arg('--scenes', '0,1,2,3').split(',').map(Number);
const renderers = arg('--renderers', process.env.PI_BENCH_RENDERERS || 'software,gl').split(',');
const load = !process.argv.includes('--no-load');
const throttles = arg('--throttles', '1,4,6').split(',').map(Number);
const phoneViews = arg('--views', 'ratio1,full,balanced,saver').split(',');
const idleSeconds = Number(arg('--idle-seconds', '10'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await t.startServer(site, 0, existsSync(benchDir) ? { '/bench': benchDir } : {});
const base = `http://127.0.0.1:${server.address().port}/`;

// first visits: a new profile each time
const firstFrames = [];
let download = 0;
let files = 0;
for (let i = 0; i < (load ? 5 : 0); ++i) {
  const browser = await t.launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  let bytes = 0, count = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; count++; });
  await page.goto(base + 'index.html');
  await t.waitFirstFrame(page);
  firstFrames.push(await page.evaluate(() => window.planetIdle.firstFrameAt));
  if (i === 0) {
    download = bytes;
    files = count;
  }
  // a return visit: the service worker and the caches answer
  if (i === 4) {
    await t.sleep(1500);
    const returns = [];
    for (let k = 0; k < 5; ++k) {
      await page.reload();
      await t.waitFirstFrame(page);
      returns.push(await page.evaluate(() => window.planetIdle.firstFrameAt));
    }
    console.log(`return visit, navigation to the first frame: median ${median(returns).toFixed(0)} ms (${returns.map((x) => x.toFixed(0)).join(', ')})`);
  }
  await t.closeBrowser(browser);
}
if (load) {
  console.log(`first download: ${(download / 1e6).toFixed(2)} MB in ${files} responses, compressed as sent`);
  console.log(`first visit, navigation to the first frame: median ${median(firstFrames).toFixed(0)} ms (${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);
}

const spread = (xs, digits) => `${Math.min(...xs).toFixed(digits)} / ${median(xs).toFixed(digits)} / ${Math.max(...xs).toFixed(digits)}`;
if (existsSync(join(benchDir, 'scene.html')) && runs > 0 && arg('--runs', '5') !== '0') {
  for (const scene of scenes) {
    for (const renderer of renderers) {
      const fps = [], work = [], p99 = [];
      let r = null;
      for (let run = 0; run < runs; ++run) {
        const browser = await t.launch();
        const page = await browser.newPage();
        await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
        await page.goto(`${base}bench/scene.html?scene=${scene}&seconds=${seconds}&renderer=${renderer}`);
        r = await t.until(page, () => window.sceneBench, null, { timeout: (seconds + 60) * 1000, what: 'the scene benchmark' });
        await t.closeBrowser(browser);
        if (r.error) break;
        fps.push(r.fps);
        work.push(r.median_ms);
        p99.push(r.p99_ms);
        if (runs === 1 || run === runs - 1) {
          // the heap of the last run: flat when nothing leaks
          r.heap = r.heap_mb.map((x) => x.toFixed(2)).join(' ');
        }
      }
      if (r.error) {
        console.log(`scene ${scene} (${renderer}): ${r.error}`);
        continue;
      }
      console.log(`${r.scene} at 1280x720, ${r.renderer}, ${fps.length} runs of ${seconds} s (min / median / max): ` +
        `${spread(fps, 1)} frames/s; a frame's work, median ${spread(work, 2)} ms, 99th percentile ${spread(p99, 2)} ms; ` +
        `heap every 10 s of the last run: ${r.heap} MB`);
    }
  }
} else if (!existsSync(join(benchDir, 'scene.html'))) {
  console.log('no scene benchmark (cmake --build build-web --target planet-idle-bench)');
}

// The phone's views: the device's pixel ratio and the canvas pixels a CSS pixel the
// page draws (the page's rule: full, balanced at most 1.5, saver 1).
const phone = { width: 915, height: 412, ratio: 2.625 };
const views = {
  ratio1: { dsf: 1, canvas: 1, name: 'ratio 1' },
  full: { dsf: phone.ratio, canvas: phone.ratio, name: 'x2.625 full', quality: 'full' },
  balanced: { dsf: phone.ratio, canvas: 1.5, name: 'x2.625 balanced', quality: 'balanced' },
  saver: { dsf: phone.ratio, canvas: 1, name: 'x2.625 saver', quality: 'saver' },
};
const phoneViewport = (v) => ({ width: phone.width, height: phone.height, deviceScaleFactor: v.dsf, isMobile: true, hasTouch: true, isLandscape: true });
const pad = (x, n) => String(x).padEnd(n);

if (!process.argv.includes('--no-phone') && existsSync(join(benchDir, 'scene.html'))) {
  console.log(`\nThe phone's table at ${phone.width}x${phone.height} CSS px, ${seconds} s a run: frames/s (a frame's work, median ms)`);
  console.log(pad('scene, renderer', 34) + throttles.map((k) => phoneViews.map((v) => pad(`x${k} ${views[v].name}`, 24)).join('')).join(''));
  for (const scene of scenes.filter((n) => n <= 1)) {
    for (const renderer of renderers) {
      let row = '', label = '';
      for (const k of throttles) {
        for (const v of phoneViews.map((n) => views[n])) {
          const browser = await t.launch({ width: phone.width, height: phone.height });
          const page = await browser.newPage();
          await page.setViewport(phoneViewport(v));
          const cdp = await page.createCDPSession();
          await cdp.send('Emulation.setCPUThrottlingRate', { rate: k });
          await page.goto(`${base}bench/scene.html?scene=${scene}&seconds=${seconds}&renderer=${renderer}&ratio=${v.canvas}`);
          const r = await t.until(page, () => window.sceneBench, null, { timeout: (seconds * 8 + 120) * 1000, what: 'the scene benchmark' });
          await t.closeBrowser(browser);
          if (r.error) {
            row += pad('error', 24);
            continue;
          }
          label = `${r.scene}, ${r.renderer.split(' ')[0]}`;
          row += pad(`${r.fps.toFixed(1)} (${r.median_ms.toFixed(1)})`, 24);
        }
      }
      console.log(pad(label, 34) + row);
    }
  }
}

// The main thread's share while the field idles, from the browser's own count of the
// time its tasks took (Performance.getMetrics: TaskDuration) over `idleSeconds`.
if (!process.argv.includes('--no-idle')) {
  console.log(`\nThe main thread's busy share while the field idles, the page at ${phone.width}x${phone.height} CSS px, ${idleSeconds} s, ` +
    "the page's own renderer choice unless named (the view shown at the end, after any step down)");
  for (const renderer of ['auto', ...renderers.filter((r) => r === 'gl')]) {
    for (const k of throttles.filter((x) => x <= 4)) {
      const cells = [];
      for (const v of phoneViews.map((n) => views[n])) {
        const browser = await t.launch({ width: phone.width, height: phone.height });
        try {
          const q = new URLSearchParams({ fresh: '1', ...(v.quality ? { quality: v.quality } : { quality: 'saver' }),
            ...(renderer === 'auto' ? {} : { renderer }) });
          const page = await t.openGame(browser, base, '?' + q, { viewport: phoneViewport(v), touch: true });
          await t.playIntoField(page);
          const cdp = await page.createCDPSession();
          await cdp.send('Performance.enable');
          await cdp.send('Emulation.setCPUThrottlingRate', { rate: k });
          await t.sleep(2000);
          const busy = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
          const a = await busy();
          const shownA = await t.inPage(page, () => window.planetIdle.module.piFrames.shown);
          await t.sleep(idleSeconds * 1000);
          const b = await busy();
          const shownB = await t.inPage(page, () => window.planetIdle.module.piFrames.shown);
          const shown = await t.inPage(page, () => `${window.planetIdle.view.shown} ${window.planetIdle.view.shownFps}`);
          const wall = b.Timestamp - a.Timestamp;
          cells.push(`${v.name}: ${(100 * (b.TaskDuration - a.TaskDuration) / wall).toFixed(0)} % at ${((shownB - shownA) / wall).toFixed(1)} frames/s (${shown})`);
        } finally {
          await t.closeBrowser(browser);
        }
      }
      console.log(`  ${renderer}, x${k}: ${cells.join('; ')}`);
    }
  }
}
server.close();
