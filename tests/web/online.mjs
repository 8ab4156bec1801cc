// The browser's game on a games server: a test double of the server's API in this
// process (kept in memory) that also passes every other request on to the site's
// server, so the page is served from the same origin as the API, as the real server
// serves it. Two browsers with profiles of their own are two devices.
import { createServer, request as httpRequest } from 'node:http';
import { randomBytes } from 'node:crypto';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

// The API the online games service speaks, in memory; `site` is the site's address.
export function startGamesDouble(site) {
  const players = new Map();  // id -> { name, tokens: Set, code }
  const boards = new Map();   // board -> Map(id -> { score, order })
  const saves = new Map();    // name -> { version, playedMs, description, data }
  let order = 0;
  const json = (res, status, body) => {
    res.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));
  };
  const caller = (req) => {
    const auth = req.headers.authorization || '';
    if (!auth.startsWith('Bearer ')) return null;
    for (const [id, p] of players) if (p.tokens.has(auth.slice(7))) return id;
    return null;
  };
  const newToken = () => randomBytes(32).toString('base64url');
  const ranked = (board) => [...(boards.get(board) || new Map()).entries()]
    .sort((a, b) => (b[1].score - a[1].score) || (a[1].order - b[1].order))
    .map(([id, b], i) => ({ rank: i + 1, player: id, name: players.get(id).name, score: b.score, time: 1700000000 }));
  const api = (req, res, body) => {
    const url = new URL(req.url, 'http://x');
    const path = url.pathname;
    const me = caller(req);
    let m;
    if (req.method === 'GET' && path === '/v1/health') return json(res, 200, { ok: true, db: 'sqlite' });
    if (req.method === 'POST' && path === '/v1/register') {
      const id = 'p' + randomBytes(8).toString('hex');
      const p = { name: (body && typeof body.name === 'string' && body.name) || '플레이어', tokens: new Set([newToken()]), code: '' };
      players.set(id, p);
      return json(res, 201, { player: id, token: [...p.tokens][0], name: p.name });
    }
    if (req.method === 'POST' && path === '/v1/transfer/claim') {
      for (const [id, p] of players) {
        if (p.code && body && body.code === p.code) {
          p.code = '';
          const token = newToken();
          p.tokens.add(token);
          return json(res, 200, { player: id, token, name: p.name });
        }
      }
      return json(res, 404, { error: 'no such code' });
    }
    if (!me) return json(res, 401, { error: 'bad token' });
    if (req.method === 'GET' && path === '/v1/me') return json(res, 200, { player: me, name: players.get(me).name });
    if (req.method === 'POST' && path === '/v1/transfer') {
      let code = '';
      for (const b of randomBytes(8)) code += CODE_ALPHABET[b % CODE_ALPHABET.length];
      players.get(me).code = code;
      return json(res, 200, { code, expiresIn: 600 });
    }
    if ((m = path.match(/^\/v1\/boards\/(leaderboard_bosses|leaderboard_stage)\/scores$/)) && req.method === 'POST') {
      if (!boards.has(m[1])) boards.set(m[1], new Map());
      const b = boards.get(m[1]);
      const raised = !b.has(me) || body.score > b.get(me).score;
      if (raised) b.set(me, { score: body.score, order: ++order });
      return json(res, 200, { best: b.get(me).score, raised });
    }
    if ((m = path.match(/^\/v1\/boards\/(leaderboard_bosses|leaderboard_stage)(\/around)?$/)) && req.method === 'GET') {
      const all = ranked(m[1]);
      if (!m[2]) return json(res, 200, { entries: all.slice(0, 100) });
      const at = all.findIndex((e) => e.player === me);
      return json(res, 200, { entries: at < 0 ? [] : all.slice(Math.max(0, at - 5), at + 5), you: at < 0 ? null : { rank: at + 1, score: all[at].score } });
    }
    if ((m = path.match(/^\/v1\/saves\/([A-Za-z0-9_-]{1,64})$/))) {
      if (m[1] !== me) return json(res, 403, { error: 'not yours' });
      const held = saves.get(me);
      if (req.method === 'GET') return held ? json(res, 200, held) : json(res, 404, { error: 'never written' });
      if (req.method === 'PUT') {
        const current = held ? held.version : 0;
        if (!body || body.baseVersion !== current) return json(res, 409, held);
        const s = { version: current + 1, playedMs: body.playedMs, description: body.description, data: body.data };
        saves.set(me, s);
        return json(res, 200, { version: s.version });
      }
    }
    return json(res, 404, { error: 'no such request' });
  };
  const server = createServer((req, res) => {
    if (!req.url.startsWith('/v1/')) {
      // the site, from its own server
      const target = new URL(req.url, site);
      const up = httpRequest(target, { method: req.method, headers: req.headers }, (r) => {
        res.writeHead(r.statusCode, r.headers);
        r.pipe(res);
      });
      up.on('error', () => res.writeHead(502).end());
      req.pipe(up);
      return;
    }
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      let body = null;
      if (chunks.length) {
        try {
          body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch {
          return json(res, 400, { error: 'bad json' });
        }
      }
      api(req, res, body);
    });
  });
  server.saves = saves;
  server.players = players;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The real games server (planet-idle-server) on a free port of 127.0.0.1, with SQLite
// in a folder of its own, serving the site at the same origin.
export function startRealServer(binary, site) {
  const data = mkdtempSync(join(tmpdir(), 'pi-web-server-'));
  const child = spawn(binary, ['--listen', '127.0.0.1:0', '--data', data, '--site', site], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the games server did not say where it listens')), 60000);
    child.on('exit', (code) => reject(new Error(`the games server ended (${code}) before it listened`)));
    child.stdout.on('data', (d) => {
      out += d.toString();
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      resolve({
        url: m[1] + '/',
        close: () => {
          child.kill('SIGTERM');
          rmSync(data, { recursive: true, force: true });
        },
      });
    });
  });
}

export function onlineTests(t, check, serverBinary, site) {
  const tests = {};

  // Device A plays, saves to the cloud and shows a code; device B, a browser profile
  // of its own, types the code and loads A's record. `counts` reads the server's
  // players and saves where the test can (the double), else null.
  const transfer = async (served, counts) => {
    const a = await t.launch();
    const b = await t.launch();
    try {
      // device A plays, earns gold and keeps its record in the cloud
      const pageA = await t.openGame(a, served);
      await t.playIntoField(pageA);
      await t.press(pageA, 'fireButton');
      await t.sleep(4000);
      await t.release(pageA);
      const gold = Number(await t.waitRead(pageA, 'record.gold', (g) => Number(g) > 0, 15000));
      if (counts) check(counts.players() === 1, `A made ${counts.players()} players on the server`);
      await t.tap(pageA, 'settingButton');
      await t.waitRead(pageA, 'active(settingPanel)', true);
      await t.tap(pageA, 'settingPanel/saveButton');
      await t.waitRead(pageA, 'active(savePanel)', true);
      await t.tap(pageA, 'savePanel/confirmButton');
      // the game says it is saved once the server has it
      await t.waitRead(pageA, 'active(panelList[0])', true, 20000);
      if (counts) check(counts.saves() === 1, 'the cloud save of A did not reach the server');
      await t.tap(pageA, 'panelList[0]/okButton');
      await t.waitRead(pageA, 'active(panelList[0])', false);
      const saved = Number(await t.read(pageA, 'record.gold'));
      // A shows a code
      await t.waitRead(pageA, 'active(settingPanel/accountButton)', true);
      await t.tap(pageA, 'settingPanel/accountButton');
      await t.waitRead(pageA, 'active(accountPanel)', true);
      await t.tap(pageA, 'accountPanel/showCodeButton');
      const code = await t.waitRead(pageA, 'text(accountPanel/codeText)', (c) => typeof c === 'string' && c.length === 9, 15000);
      // device B, a profile of its own, types it
      const pageB = await t.openGame(b, served);
      await t.playIntoField(pageB);
      check(Number(await t.read(pageB, 'record.gold')) < saved, 'B started with the gold of A');
      await t.tap(pageB, 'settingButton');
      await t.waitRead(pageB, 'active(settingPanel)', true);
      await t.tap(pageB, 'settingPanel/accountButton');
      await t.waitRead(pageB, 'active(accountPanel)', true);
      for (const c of code.replace('-', '')) {
        await t.tap(pageB, `accountPanel/key${c}`);
        await t.sleep(60);
      }
      await t.waitRead(pageB, 'text(accountPanel/fieldText)', code, 5000);
      await t.tap(pageB, 'accountPanel/claimButton');
      // signed in as A's player, B is asked before its record is replaced
      await t.waitRead(pageB, 'active(loadPanel)', true, 15000);
      await t.tap(pageB, 'loadPanel/confirmButton');
      const loaded = Number(await t.waitRead(pageB, 'record.gold', (g) => Number(g) === saved, 20000));
      check(loaded === saved && saved >= gold, `B loaded ${loaded} gold where A saved ${saved}`);
      if (counts) check(counts.players() === 2, 'the code made a player of its own');
    } finally {
      await t.closeBrowser(a);
      await t.closeBrowser(b);
    }
  };

  tests['a-save-moves-to-a-second-profile-by-a-transfer-code'] = async ({ base }) => {
    const double = await startGamesDouble(base);
    try {
      await transfer(`http://127.0.0.1:${double.address().port}/`,
        { players: () => double.players.size, saves: () => double.saves.size });
    } finally {
      double.close();
    }
  };

  // The same on the real games server, which serves the page itself.
  tests['a-save-moves-to-a-second-profile-on-the-games-server'] = async () => {
    check(existsSync(serverBinary), `no games server at ${serverBinary}`);
    const server = await startRealServer(serverBinary, site);
    try {
      await transfer(server.url, null);
    } finally {
      server.close();
    }
  };

  // On a phone held sideways every key and button of the account panel takes a
  // thumb (48 CSS px each way) and every line of it reads (12 CSS px).
  tests['the-account-panel-fits-a-thumb-on-a-phone'] = async ({ base }) => {
    const double = await startGamesDouble(base);
    const served = `http://127.0.0.1:${double.address().port}/`;
    const browser = await t.launch({ width: t.landscapePhone.width, height: t.landscapePhone.height });
    try {
      const page = await t.openGame(browser, served, '?fresh=1', { viewport: t.landscapePhone, touch: true });
      await t.playIntoField(page);
      await t.tap(page, 'settingButton');
      await t.waitRead(page, 'active(settingPanel)', true);
      await t.tap(page, 'settingPanel/accountButton');
      await t.waitRead(page, 'active(accountPanel)', true);
      await t.tap(page, 'accountPanel/showCodeButton');
      await t.waitRead(page, 'text(accountPanel/codeText)', (c) => typeof c === 'string' && c.length === 9, 15000);
      // the panel slides to its place: measured once it stays put
      const report = () => t.inPage(page, () => JSON.parse(window.planetIdle.module.ccall('pi_touch_report', 'string', [], [])));
      let r = await report();
      for (let start = Date.now(); ;) {
        await t.sleep(300);
        const next = await report();
        if (JSON.stringify(next.targets) === JSON.stringify(r.targets)) break;
        r = next;
        check(Date.now() - start < 20000, 'the account panel never came to rest');
      }
      const ours = r.targets.filter((c) => c.name.includes('/accountPanel/'));
      check(ours.length === 32 + 4, `the account panel has ${ours.length} controls a touch reaches`);
      const small = ours.filter((c) => c.across < 47.4 || c.down < 47.4).map((c) => `${c.name} ${c.across.toFixed(1)} x ${c.down.toFixed(1)}`);
      check(small.length === 0, `controls a thumb cannot be sure of: ${small.join(', ')}`);
      const tiny = r.labels.filter((l) => l.name.includes('/accountPanel/') && l.size < 11.95).map((l) => `${l.name} ${l.size.toFixed(1)}`);
      check(tiny.length === 0, `labels too small to read: ${tiny.join(', ')}`);
    } finally {
      await t.closeBrowser(browser);
      double.close();
    }
  };

  return tests;
}
