// The browser build's figures, in Debian's headless Chromium against 127.0.0.1:
//   - the first download (every byte a first visit fetches until the splash shows,
//     as it travels: gzip where the server has the twin);
//   - navigation to the splash's first frame, a first visit and a return (median of 5);
//   - the full-load planet field's frame rate at 1280 x 720 with WebGL and with SDL's
//     software renderer.
//
//   cmake --build build-web --target planet-idle-bench
//   node tests/web/bench.mjs [--site build-web/site] [--bench build-web/bench] [--seconds 10]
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
const seconds = Number(arg('--seconds', '10'));

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await t.startServer(site, 0, existsSync(benchDir) ? { '/bench': benchDir } : {});
const base = `http://127.0.0.1:${server.address().port}/`;

// first visits: a new profile each time
const firstFrames = [];
let download = 0;
let files = 0;
for (let i = 0; i < 5; ++i) {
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
console.log(`first download: ${(download / 1e6).toFixed(2)} MB in ${files} responses, compressed as sent`);
console.log(`first visit, navigation to the first frame: median ${median(firstFrames).toFixed(0)} ms (${firstFrames.map((x) => x.toFixed(0)).join(', ')})`);

if (existsSync(join(benchDir, 'field.html'))) {
  for (const renderer of (process.env.PI_BENCH_RENDERERS || 'webgl,software').split(',')) {
    const browser = await t.launch();
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.goto(`${base}bench/field.html?seconds=${seconds}&renderer=${renderer}`);
    const r = await t.until(page, () => window.fieldBench, null, { timeout: (seconds + 60) * 1000, what: 'the field benchmark' });
    if (r.error) console.log(`full-load field (${renderer}): ${r.error}`);
    else console.log(`full-load field at 1280x720, ${r.renderer}: ${r.fps.toFixed(1)} frames/s over ${r.frames} frames; ` +
      `a frame's work median ${r.median_ms.toFixed(2)} ms, 99th percentile ${r.p99_ms.toFixed(2)} ms; ` +
      `heap in use every 10 s: ${r.heap_mb.map((x) => x.toFixed(2)).join(' ')} MB`);
    await t.closeBrowser(browser);
  }
} else {
  console.log('no field benchmark (cmake --build build-web --target planet-idle-bench)');
}
server.close();
