// Serves the web build (build/web/) over HTTP, compressed, for a phone on the same network or
// for the browser tests. Only files inside the folder are served. Each text or program file is
// sent as the build compressed it beside itself (scripts/build-web.sh writes FILE.br and
// FILE.gz), as a host that keeps pre-compressed files does: brotli to a browser that accepts
// it, else gzip, else the file as it is; fonts and pictures as they are. A phone reaching it by
// the machine's address over plain HTTP plays, but without the service worker (a browser runs
// one only for https or for the machine itself): see the README for publishing.
//   node tools/web/serve.mjs [--port 8080] [--host 0.0.0.0] [--dir build/web]
import {createServer} from 'node:http';
import {createReadStream, promises as fs} from 'node:fs';
import {networkInterfaces} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.woff2': 'font/woff2',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// Already compressed: sent as they are.
const compressed = new Set(['font/woff2', 'image/png']);

// The encodings a host may send, best first, with the suffix of the file the build wrote for each.
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The weight a request's Accept-Encoding gives `coding` (0: refused), by its own entry or
// else by `*`, else `unlisted`.
export function acceptedWeight(header, coding, unlisted = 0) {
  let star = null;
  for (const part of String(header).split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';').map((p) => p.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith('q='));
    const weight = q ? Number(q.substring(2)) : 1;
    const w = Number.isFinite(weight) ? Math.min(Math.max(weight, 0), 1) : 0;
    if (name === coding) return w;
    if (name === '*') star = w;
  }
  return star !== null ? star : unlisted;
}

// The encoding to send a file in: of those `offered` (best first), the one the request weighs
// highest, the first on a tie; null for the file as it is, when the request has no
// Accept-Encoding, accepts none of those offered, or weighs the file as it is (`identity`,
// when it names it) above them.
export function chosenEncoding(header, offered) {
  if (header === undefined) return null;
  let best = null;
  let bestWeight = 0;
  for (const coding of offered) {
    const w = acceptedWeight(header, coding);
    if (w > bestWeight) [best, bestWeight] = [coding, w];
  }
  return best !== null && bestWeight >= acceptedWeight(header, 'identity') ? best : null;
}

// The file the build compressed beside `file` for each encoding, when it is there and not older
// than the file: one left from an earlier build (the program linked again, and the copies not
// written again since) is not sent. The file system's times are coarse, so a copy left behind
// by a file written within the same few milliseconds is not told apart: the build writes the
// copies last (tools/web/offline.mjs).
async function compressedBeside(file, stat) {
  const found = new Map();
  for (const [coding, suffix] of encodings) {
    const s = await fs.stat(file + suffix).catch(() => null);
    if (s && s.isFile() && s.mtimeMs >= stat.mtimeMs) found.set(coding, {file: file + suffix, size: s.size});
  }
  return found;
}

// Starts serving `dir`; resolves to {server, port} once it listens. `onRequest`, when given,
// hears of every request when it is answered: its method, path, status, the encoding it was
// sent in (null: as it is) and the bytes of its body as sent (compressed where it was).
// `hold`, when given, may give a promise for a path: its answer waits for it (a slow network,
// for the tests). `offer` is the encodings sent, best first (['gzip'] serves as a host that
// sends no brotli).
export function serve({dir, host = '127.0.0.1', port = 0, quiet = true, onRequest = null, hold = null,
                       offer = encodings.map(([coding]) => coding)}) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://page');
      let bytes = 0;
      let sentAs = null;
      if (onRequest) {
        res.on('finish', () => onRequest({method: req.method, path: url.pathname, status: res.statusCode, encoding: sentAs, bytes}));
      }
      const held = hold && hold(url.pathname);
      if (held) await held;
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = path.resolve(root, '.' + rel);
      if (file !== root && !file.startsWith(root + path.sep)) {
        res.writeHead(403).end();
        return;
      }
      const stat = await fs.stat(file).catch(() => null);
      if (!stat || !stat.isFile()) {
        res.writeHead(404, {'content-type': 'text/plain'}).end('not found\n');
        return;
      }
      const type = types[path.extname(file)] || 'application/octet-stream';
      const headers = {'content-type': type, 'cache-control': 'no-cache'};
      let body = {file, size: stat.size};
      let gzipNow = false;
      if (!compressed.has(type)) {
        headers['vary'] = 'Accept-Encoding';
        const beside = await compressedBeside(file, stat);
        const accept = req.headers['accept-encoding'];
        sentAs = chosenEncoding(accept, offer.filter((coding) => beside.has(coding)));
        if (sentAs !== null) {
          body = beside.get(sentAs);
        } else if (offer.includes('gzip') && chosenEncoding(accept, ['gzip'])) {
          // No gzip beside it (a build tools/web/offline.mjs did not finish, or a file changed
          // since): compressed on the way, with no length known beforehand.
          sentAs = 'gzip';
          gzipNow = true;
        }
        if (sentAs !== null) headers['content-encoding'] = sentAs;
      }
      if (!gzipNow) headers['content-length'] = body.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      const stream = createReadStream(body.file);
      const sending = gzipNow ? stream.pipe(zlib.createGzip({level: 9})) : stream;
      sending.on('data', (chunk) => { bytes += chunk.length; });
      sending.pipe(res);
      if (!quiet) console.log(`${req.method} ${url.pathname}${sentAs ? ` (${sentAs})` : ''}`);
    } catch (e) {
      res.writeHead(500).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve({server, port: server.address().port}));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const here = path.dirname(fileURLToPath(import.meta.url));
  const dir = option('--dir', path.join(here, '..', '..', 'build', 'web'));
  const host = option('--host', '0.0.0.0');
  const port = Number(option('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve: --port must be a whole number from 0 to 65535');
    process.exit(2);
  }
  fs.stat(path.join(dir, 'index.html')).then(() => serve({dir, host, port, quiet: false}), () => {
    console.error(`serve: no web build in ${dir}; build it first: bash scripts/build-web.sh`);
    process.exit(1);
  }).then((s) => {
    if (!s) return;
    console.log(`Looptrail is served on port ${s.port}. Open one of these on a phone on the same network:`);
    for (const list of Object.values(networkInterfaces())) {
      for (const a of list || []) {
        if (a.family === 'IPv4' && !a.internal) console.log(`  http://${a.address}:${s.port}/`);
      }
    }
    console.log(`  or http://localhost:${s.port}/ on this machine. Ctrl+C stops.`);
  }).catch((e) => {
    console.error(`serve: ${e.message}`);
    process.exit(1);
  });
}
