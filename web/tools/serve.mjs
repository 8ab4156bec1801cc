// A static server for the site on 127.0.0.1: files as they are, or their brotli twin
// (FILE.br) or gzip twin (FILE.gz) when the browser takes that encoding; a build's own folder (v/BUILD/) may be kept
// for good, the page and the service worker are asked for afresh.
//
//   node serve.mjs SITE_DIR [PORT] [--mount /PREFIX=DIR]...   (PORT 0: any free port)
// prints "serving http://127.0.0.1:PORT/" once it listens.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.ttf': 'font/ttf', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8', '.dat': 'application/octet-stream',
};

// The returned server's setSite(DIR) serves another site from then on (a new build).
// `headers` go with every file (a test's cross-origin isolation).
export function startServer(root, port = 0, mounts = {}, { headers: always = {} } = {}) {
  const roots = [['/', resolve(root)], ...Object.entries(mounts).map(([p, d]) => [p.replace(/\/?$/, '/'), resolve(d)])];
  roots.sort((a, b) => b[0].length - a[0].length);
  const siteEntry = roots.find(([p]) => p === '/');
  const holds = [];
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const held = holds.find((h) => h.pattern.test(path));
    if (held) {
      held.asked();
      await held.released;
    }
    const [prefix, dir] = roots.find(([p]) => path.startsWith(p));
    let file = normalize(join(dir, path.slice(prefix.length)));
    // nothing outside the served folders
    if (file !== dir && !file.startsWith(dir + sep)) {
      res.writeHead(403).end();
      return;
    }
    let st = null;
    try {
      st = statSync(file);
      if (st.isDirectory()) {
        file = join(file, 'index.html');
        st = statSync(file);
      }
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const headers = {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': path.startsWith('/v/') ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Vary': 'Accept-Encoding',
      ...always,
    };
    let body = file;
    // the brotli twin where the browser takes it (smaller), else the gzip twin
    const takes = req.headers['accept-encoding'] || '';
    for (const [word, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!new RegExp(`\\b${word}\\b`).test(takes)) continue;
      try {
        st = statSync(file + suffix);
        body = file + suffix;
        headers['Content-Encoding'] = word;
        break;
      } catch { /* no twin of this kind */ }
    }
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    createReadStream(body).pipe(res);
  });
  server.setSite = (dir) => {
    siteEntry[1] = resolve(dir);
  };
  // Holds back the answers to paths matching `pattern` (a test's slow network) until
  // release(); `asked` resolves once such a request came.
  server.hold = (pattern) => {
    const h = { pattern };
    h.asked_ = new Promise((ok) => { h.asked = ok; });
    h.released = new Promise((ok) => { h.release = ok; });
    holds.push(h);
    return {
      asked: h.asked_,
      release: () => {
        const at = holds.indexOf(h);
        if (at >= 0) holds.splice(at, 1);
        h.release();
      },
    };
  };
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const mounts = {};
  const plain = [];
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--mount') {
      const [p, d] = args[++i].split('=');
      mounts[p] = d;
    } else {
      plain.push(args[i]);
    }
  }
  const server = await startServer(plain[0] || '.', Number(plain[1] || 8080), mounts);
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
