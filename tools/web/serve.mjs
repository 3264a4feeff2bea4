// Serves the web build (build/web/) over HTTP, compressed, for a phone on the same network or
// for the browser tests. Only files inside the folder are served. A phone reaching it by the
// machine's address over plain HTTP plays, but without the service worker (a browser runs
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

// Starts serving `dir`; resolves to {server, port} once it listens. `onRequest`, when given,
// hears of every request when it is answered: its method, path, status and the bytes of its
// body as sent (compressed where it was). `hold`, when given, may give a promise for a path:
// its answer waits for it (a slow network, for the tests).
export function serve({dir, host = '127.0.0.1', port = 0, quiet = true, onRequest = null, hold = null}) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://page');
      let bytes = 0;
      if (onRequest) {
        res.on('finish', () => onRequest({method: req.method, path: url.pathname, status: res.statusCode, bytes}));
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
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && !compressed.has(type);
      if (gzip) headers['content-encoding'] = 'gzip';
      else headers['content-length'] = stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      const stream = createReadStream(file);
      const body = gzip ? stream.pipe(zlib.createGzip({level: 9})) : stream;
      body.on('data', (chunk) => { bytes += chunk.length; });
      body.pipe(res);
      if (!quiet) console.log(`${req.method} ${url.pathname}`);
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
