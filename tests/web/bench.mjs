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
if (existsSync(join(benchDir, 'scene.html'))) {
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
} else {
  console.log('no scene benchmark (cmake --build build-web --target planet-idle-bench)');
}
server.close();
