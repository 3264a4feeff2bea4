// The game's service worker: it keeps one whole build of the game in the browser's cache and
// serves the page from there, so that the game starts and plays without a network.
//
// A build is named by the hash of its files. Installing a build fetches every file of it
// afresh (but the page, which the browser has just loaded) and checks each one against its
// hash, so a host caught half-way through publishing (a new page beside an old program) never
// yields a cache that mixes two builds: such an install fails and the build before it stays.
// A new build waits until the page, before the game has started, tells it to take over; a
// round that is being played is never swapped.
//
// What the game needs to start is kept on install (FILES); what it reads only later (LATER:
// the strong white's tables, the icons of the installed game) is kept when the page first
// asks for it, or when the page, its game started, tells the worker to keep the rest. Each
// is checked against its hash like the rest; one unchanged since the build before is taken
// from that build's cache rather than downloaded again.
//
// scripts/build-web.sh (tools/web/offline.mjs) writes the build's name and its files below.
const BUILD = '@BUILD@';
const FILES = /*@FILES@*/[];
const LATER = /*@LATER@*/[];
const CACHE = 'looptrail-' + BUILD;
const TYPES = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
  wasm: 'application/wasm',
  data: 'application/octet-stream',
  woff2: 'font/woff2',
  webmanifest: 'application/manifest+json',
  png: 'image/png',
};

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The file of the build a request asks for, or null: the page itself for the game's own
// address, whatever comes after the question mark.
function fileOf(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.substring(scope.pathname.length) || 'index.html';
  return FILES.some(([file]) => file === name) || LATER.some(([file]) => file === name) ? name : null;
}

const typeOf = (file) => TYPES[file.substring(file.lastIndexOf('.') + 1)] || 'application/octet-stream';

async function fetchChecked(cache, [file, hash]) {
  const response = await fetch(new Request(file, {cache: 'no-store'}));
  if (!response.ok) throw new Error(`${file}: ${response.status} from the server`);
  const body = await response.arrayBuffer();
  const found = hex(await crypto.subtle.digest('SHA-256', body));
  if (found !== hash) throw new Error(`${file} is not of build ${BUILD}: the host is still being updated`);
  await cache.put(file, new Response(body, {headers: {'content-type': typeOf(file)}}));
  return body;
}

// The page, as the browser has just loaded it for the tab that is installing the worker: taken
// from the browser's own cache under the address the tab opened, not downloaded a second time,
// when it is of this build. Otherwise (another build's page, or none kept) it is fetched afresh.
async function keepPage(cache, entry) {
  const [file, hash] = entry;
  const scope = new URL(self.registration.scope);
  for (const client of await self.clients.matchAll({type: 'window', includeUncontrolled: true})) {
    const url = new URL(client.url);
    url.hash = '';
    if (url.origin !== scope.origin || (url.pathname !== scope.pathname && url.pathname !== scope.pathname + file)) continue;
    try {
      const response = await fetch(new Request(url.href, {cache: 'force-cache'}));
      if (!response.ok) continue;
      const body = await response.arrayBuffer();
      if (hex(await crypto.subtle.digest('SHA-256', body)) !== hash) continue;
      await cache.put(file, new Response(body, {headers: {'content-type': typeOf(file)}}));
      return;
    } catch (e) {
    }
  }
  await fetchChecked(cache, entry);
}

// A file read later, fetched once however many ask for it at the same time.
const arriving = new Map();
async function fetchLater(cache, entry) {
  const [file] = entry;
  if (!arriving.has(file)) arriving.set(file, fetchChecked(cache, entry).finally(() => arriving.delete(file)));
  const body = await arriving.get(file);
  return new Response(body, {headers: {'content-type': typeOf(file)}});
}

// A file read later, the same in an earlier build's cache: kept from there.
async function carriedOver(cache, [file, hash]) {
  for (const name of await caches.keys()) {
    if (!name.startsWith('looptrail-') || name === CACHE) continue;
    const old = await (await caches.open(name)).match(file);
    if (!old) continue;
    const body = await old.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) !== hash) continue;
    await cache.put(file, new Response(body, {headers: {'content-type': typeOf(file)}}));
    return true;
  }
  return false;
}

// Every file read later that is not kept yet, one after another; one that cannot be had now
// is asked for again at the next launch.
let keeping = null;
function keepTheRest() {
  keeping = keeping || (async () => {
    const cache = await caches.open(CACHE);
    for (const entry of LATER) {
      if (await cache.match(entry[0])) continue;
      try {
        await fetchLater(cache, entry);
      } catch (e) {
        console.warn(`looptrail: ${entry[0]} is not kept yet: ${e.message}`);
      }
    }
  })().finally(() => { keeping = null; });
  return keeping;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map((entry) => (entry[0] === 'index.html' ? keepPage : fetchChecked)(cache, entry)));
      for (const entry of LATER) await carriedOver(cache, entry);
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

// The first build of all takes over at once (no game runs yet); a later one when the page
// says so, before its game starts.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  if (event.data === 'keep-the-rest') event.waitUntil(keepTheRest());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('looptrail-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const file = fileOf(event.request);
  if (file === null) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(file);
    if (kept) return kept;
    // A file read later: kept as it comes, when it is of this build. One of another build
    // (the host half-way through publishing) is refused rather than mixed with this one.
    const later = LATER.find(([name]) => name === file);
    if (!later) return fetch(event.request);
    try {
      return await fetchLater(cache, later);
    } catch (e) {
      return new Response(e.message, {status: 503, statusText: 'Not kept', headers: {'content-type': 'text/plain'}});
    }
  })());
});
