// What the browser tests share: the site server, Debian's Chromium through
// puppeteer-core (never a downloaded browser), and the game's page as a player and a
// test see it: taps at the places objects are drawn, values read as the scenario
// language reads them, PNG frames compared with a tolerant measure.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { startServer } from '../../web/tools/serve.mjs';

export { startServer };

// Chromium from PATH (Debian's /usr/bin/chromium); $CHROMIUM names another.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('Chromium is not installed (Debian: apt-get install chromium)');
}

// A browser with a profile of its own; `profile` keeps one across launches.
export async function launch({ profile, width = 1280, height = 720 } = {}) {
  const dir = profile || mkdtempSync(join(tmpdir(), 'pi-chromium-'));
  const args = ['--headless=new', ...(process.env.PI_KEEP_GPU ? [] : ['--disable-gpu']), '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // the rule a page meets in Chrome: sound waits for the player's first gesture
    // ("user-gesture-required" holds back only frames of other sites, not the page)
    '--disable-default-apps', '--mute-audio', '--autoplay-policy=document-user-activation-required',
    // containers often give /dev/shm a few megabytes only
    '--disable-dev-shm-usage',
    `--user-data-dir=${dir}`, `--window-size=${width},${height}`];
  // more switches for experiments (PI_CHROMIUM_FLAGS="--a --b")
  if (process.env.PI_CHROMIUM_FLAGS) args.push(...process.env.PI_CHROMIUM_FLAGS.split(/\s+/).filter(Boolean));
  // the sandbox needs a user namespace that root does not get
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, defaultViewport: null,
    ignoreDefaultArgs: ['--enable-automation'], protocolTimeout: 120000,
  });
  browser.profileDir = dir;
  browser.ownProfile = !profile;
  return browser;
}

export async function closeBrowser(browser) {
  try {
    await browser.close();
  } catch { /* already gone */ }
  if (browser.ownProfile) rmSync(browser.profileDir, { recursive: true, force: true });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs `fn(arg)` in the page's main world and resolves to its (JSON) value, as the
// player's page would: without a user gesture. (Puppeteer's own evaluate runs with one,
// which grants the page what only a player's tap may: sound, full screen.)
export async function inPage(page, fn, arg) {
  if (!page.quiet) page.quiet = await page.createCDPSession();
  const r = await page.quiet.send('Runtime.evaluate', {
    expression: `(${fn.toString()})(${arg === undefined ? '' : JSON.stringify(arg)})`,
    returnByValue: true, awaitPromise: true, userGesture: false,
  });
  if (r.exceptionDetails) {
    const d = r.exceptionDetails;
    throw new Error((d.exception && d.exception.description) || d.text);
  }
  return r.result.value;
}

// Polls `fn` in the page until it returns something truthy.
export async function until(page, fn, arg, { timeout = 30000, what = 'a condition' } = {}) {
  const start = Date.now();
  for (;;) {
    const v = await inPage(page, fn, arg).catch(() => undefined);
    if (v) return v;
    if (Date.now() - start > timeout) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(50);
  }
}

// The game's page, watched: console lines and page errors are kept for messages.
export async function openGame(browser, base, query = '', { viewport, touch, before } = {}) {
  const page = await browser.newPage();
  if (before) await page.evaluateOnNewDocument(before);
  await page.setViewport(viewport || { width: 1280, height: 720 });
  page.lines = [];
  // the browser's own warnings (a deprecated call, a refused autoplay) besides
  page.warnings = [];
  page.on('console', (m) => {
    page.lines.push(m.text());
    if (m.type() === 'warn' || m.type() === 'warning') page.warnings.push(m.text());
  });
  page.on('pageerror', (e) => page.lines.push('page error: ' + e.message));
  page.touch = !!touch;
  if (touch) await page.setUserAgent(phoneUserAgent);
  await page.goto(base + 'index.html' + query);
  await waitFirstFrame(page);
  return page;
}

export async function waitFirstFrame(page, timeout = 30000) {
  await until(page, () => window.planetIdle && window.planetIdle.firstFrameAt, null, { timeout, what: 'the first frame' });
}

// A value as the scenario language shows it: numbers, true/false, texts.
export async function read(page, lhs) {
  const shown = await inPage(page, (l) => window.planetIdle.read(l), lhs);
  if (shown === 'missing') return undefined;
  try {
    return JSON.parse(shown);
  } catch {
    return shown;
  }
}

export async function waitRead(page, lhs, want, timeout = 30000) {
  const start = Date.now();
  let seen;
  for (;;) {
    seen = await read(page, lhs).catch(() => undefined);
    if (typeof want === 'function' ? want(seen) : seen === want) return seen;
    if (Date.now() - start > timeout) throw new Error(`${lhs}: waited ${timeout} ms for ${want}, seen ${seen}`);
    await sleep(30);
  }
}

// Where a live object is drawn, in page pixels (the canvas fills the page).
export async function locate(page, name) {
  const box = await inPage(page, (n) => window.planetIdle.locate(n), name);
  if (!box) throw new Error(`${name} is not on the screen`);
  return { x: box.x + box.w / 2, y: box.y + box.h / 2, box };
}

// A player's tap on the object: the mouse, or a finger on a touch profile.
export async function tap(page, name) {
  const { x, y } = await locate(page, name);
  if (page.touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y, { delay: 40 });
}

// A phone held sideways, as the browser emulates one: touch input, a mobile view and
// a phone's user agent.
export const landscapePhone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
export const phoneUserAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0.0.0 Mobile Safari/537.36';

// A player's tap on an element of the page around the game (a menu, a dialog's button),
// through the input protocol like any tap.
export async function tapOn(page, selector) {
  const box = await until(page, (sel) => {
    const e = document.querySelector(sel);
    if (!e || e.hidden || e.closest('[hidden]')) return null;
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
  }, selector, { timeout: 15000, what: `${selector} on the screen` });
  if (page.touch) await page.touchscreen.tap(box.x, box.y);
  else await page.mouse.click(box.x, box.y, { delay: 40 });
}

export async function press(page, name) {
  const { x, y } = await locate(page, name);
  if (page.touch) await page.touchscreen.touchStart(x, y);
  else {
    await page.mouse.move(x, y);
    await page.mouse.down();
  }
}

export async function release(page) {
  if (page.touch) await page.touchscreen.touchEnd();
  else await page.mouse.up();
}

// From a fresh start to play in the field: the three intro pages and the four
// tutorial pages, each a real tap where it is drawn (from intro page `fromPage` on,
// when the test has turned the first ones itself).
export async function playIntoField(page, { fromPage = 0 } = {}) {
  for (let i = fromPage; i < 3; ++i) {
    await waitRead(page, `active(introPages[${i}])`, true);
    await sleep(150);
    await tap(page, `introPages[${i}]`);
  }
  await waitRead(page, 'scene', 'Game', 15000);
  for (let i = 0; i < 4; ++i) {
    await waitRead(page, `active(tutorials[${i}])`, true);
    await sleep(100);
    await tap(page, 'tutorial');
  }
  await waitRead(page, 'active(tutorial)', false);
}

// Runs a scenario in the page; resolves to { exit, text, shots }.
// `viewport` is the window's size unless given; `query` adds to the address.
export async function runScenario(browser, base, script,
  { seed = 1, fresh = true, timeout = 240000, viewport, query = '' } = {}) {
  const page = await browser.newPage();
  // the window's size, so that frames compare with the desktop's
  await page.setViewport(viewport || { width: 1280, height: 720 });
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('page error: ' + e.message));
  const q = `?script=${encodeURIComponent(script)}&seed=${seed}${fresh ? '&fresh=1' : ''}${query}`;
  await page.goto(base + 'index.html' + q);
  await until(page, () => window.planetIdle && window.planetIdle.scenarioDone, null, { timeout, what: `the end of ${script}` });
  const text = await page.$eval('#scenario-result', (e) => e.textContent);
  const shots = await page.evaluate(() => window.planetIdleShots);
  const m = /^exit (\d+)/.exec(text);
  return { page, exit: m ? Number(m[1]) : -1, text, shots };
}

// --- PNG ---------------------------------------------------------------------------

// RGB(A) pixels of a PNG (8-bit truecolour, any filter), as { width, height, channels, px }.
export function decodePng(bytes) {
  const sig = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!sig.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < bytes.length) {
    const len = bytes.readUInt32BE(pos);
    const type = bytes.toString('latin1', pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const colour = body[9];
      if (body[8] !== 8 || (colour !== 2 && colour !== 6)) throw new Error('unsupported PNG kind');
      channels = colour === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, px };
}

export function pngFromDataUrl(url) {
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

export function pngFromFile(path) {
  return decodePng(readFileSync(path));
}

// How alike two pictures look: both brought to a 160 x 90 grid of cell averages
// (small shifts, text hinting and edge smoothing wash out), then the mean absolute
// difference of the cells (0..255) and the share of cells that differ by more than 24.
export function compareImages(a, b, cols = 160, rows = 90) {
  const cells = (img) => {
    const out = new Float64Array(cols * rows * 3);
    const count = new Float64Array(cols * rows);
    for (let y = 0; y < img.height; ++y) {
      const cy = Math.min(rows - 1, Math.floor((y * rows) / img.height));
      for (let x = 0; x < img.width; ++x) {
        const cx = Math.min(cols - 1, Math.floor((x * cols) / img.width));
        const i = (y * img.width + x) * img.channels;
        const k = cy * cols + cx;
        for (let c = 0; c < 3; ++c) out[k * 3 + c] += img.px[i + c];
        count[k]++;
      }
    }
    for (let k = 0; k < cols * rows; ++k) for (let c = 0; c < 3; ++c) out[k * 3 + c] /= Math.max(1, count[k]);
    return out;
  };
  const ca = cells(a), cb = cells(b);
  let sum = 0, far = 0;
  for (let k = 0; k < cols * rows; ++k) {
    let d = 0;
    for (let c = 0; c < 3; ++c) d += Math.abs(ca[k * 3 + c] - cb[k * 3 + c]);
    d /= 3;
    sum += d;
    if (d > 24) far++;
  }
  return { meanDiff: sum / (cols * rows), farShare: far / (cols * rows) };
}
