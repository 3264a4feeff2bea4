// The web build's first visit, start-up and frame cost in the system's Chromium, against a bare
// page that only clears its canvas each frame. Not a test: it prints figures. The first visit
// and the start-up are of the page that ships (build/web/); the frames are played through the
// test hook, in the same game built with it (build/web-hooked/).
//   bash scripts/build-web.sh && (cd tests/web && npm ci) && node tests/web/bench.mjs [--loads 5]
// First visit: what a phone that never saw the game downloads (the bytes the host sent,
// compressed as sent) and the time to its first frame, the service worker's keeping of the
// game included; from a host that sends brotli, and again from one that sends only gzip. Cached start-up: a later launch, played from the worker's cache, with the
// host there (only the look for a newer build goes out) and with no host at all.
// Start-up: from the start of the navigation to the end of the first animation frame drawn.
// Frame cost: the page's own work in each animation frame (the game's step and its drawing
// calls) during a round whose lines are running, and the spacing of the animation frames;
// and the processor time of all of Chromium's processes (the page's, the GPU's, the
// browser's) over the same seconds, against the bare page's.
import {execFileSync} from 'node:child_process';
import {copyFileSync, existsSync, readdirSync, readFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {call, openBrowser, phonePage, repo, shippedDir, startHost, webDir} from './harness.mjs';
import {gameFiles, laterFiles} from '../../tools/web/offline.mjs';

const args = process.argv.slice(2);
const loadsAt = args.indexOf('--loads');
const loads = loadsAt >= 0 ? Number(args[loadsAt + 1]) : 5;
if (!Number.isInteger(loads) || loads < 1 || loads > 50) {
  console.error('bench: --loads must be a whole number from 1 to 50');
  process.exit(2);
}
if (!existsSync(path.join(webDir, 'index.html')) || !existsSync(path.join(shippedDir, 'index.html'))) {
  console.error('bench: no web build; build it first: bash scripts/build-web.sh');
  process.exit(1);
}
// The bare page beside the page with the hook, not among the files that ship.
copyFileSync(path.join(repo, 'tests', 'web', 'bare.html'), path.join(webDir, 'bare.html'));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (values, q) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length === 0 ? NaN : v[Math.min(v.length - 1, Math.floor(q * v.length))];
};
const ms = (x) => `${x.toFixed(2)} ms`;

function simTaps(level, seed) {
  const sim = ['tests', 'release', 'debug'].map((b) => path.join(repo, 'build', b, 'looptrail-sim')).find(existsSync);
  if (!sim) throw new Error('looptrail-sim is not built (cmake --build --preset release --target looptrail-sim)');
  const report = JSON.parse(execFileSync(sim, [path.join(repo, 'levels', 'data', level), '--seed', String(seed),
                                                '--auto-white', 'first'], {encoding: 'utf8'}));
  return report.placements.filter((p) => p.slot.startsWith('White')).map((p) => {
    const [x, y] = p.position.replace(/[()]/g, '').split(',').map(Number);
    return [p.time, x, y];
  });
}

async function firstFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.looptrail && window.looptrail.firstFrame !== null, {timeout: 60000});
  return page.evaluate(() => window.looptrail.firstFrame);
}

// Each load on a phone of its own, that never saw the game: times, and the bytes of the first:
// its first load (the files read later held back until the game shows) and then all that the
// worker keeps.
async function firstVisits(browser) {
  const times = [];
  let bytes = 0;
  let kept = 0;
  const sum = () => browser.host.requests.reduce((total, r) => total + r.bytes, 0);
  for (let i = 0; i < loads; ++i) {
    const context = await browser.browser.createBrowserContext();
    const page = await phonePage(context);
    browser.host.requests.length = 0;
    if (i === 0) browser.host.hold(laterFiles(shippedDir).map((f) => `/${f}`));
    try {
      times.push(await firstFrame(page, browser.url));
      // The worker has kept what the game starts with once the page is its.
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});
      if (i === 0) bytes = sum();
    } finally {
      browser.host.release();
    }
    if (i === 0) {
      await page.waitForFunction((count) => caches.keys().then(async (names) => names.length === 1 &&
                                   (await (await caches.open(names[0])).keys()).length === count),
                                 {timeout: 60000, polling: 250}, gameFiles(shippedDir).length);
      kept = sum();
    }
    await context.close();
  }
  return {times, bytes, kept};
}

// Launches of a phone that has played the game before, from the worker's cache.
async function cachedLaunches(browser, {offline}) {
  const context = await browser.browser.createBrowserContext();
  const first = await phonePage(context);
  await firstFrame(first, browser.url);
  await first.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});
  await first.close();
  if (offline) await browser.host.stop();
  const times = [];
  try {
    for (let i = 0; i < loads; ++i) {
      const page = await phonePage(context);
      times.push(await firstFrame(page, browser.url));
      await page.close();
    }
  } finally {
    if (offline) await browser.host.start();
    await context.close();
  }
  return times;
}

async function startUp(browser, url) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await phonePage(browser.browser);
    times.push(await firstFrame(page, url));
    await page.close();
  }
  return times;
}

// The processor time, in ms, that Chromium and every process under it have used so far
// (Linux's /proc: user and system time of each, in clock ticks).
const tick = 1000 / 100;  // USER_HZ, 100 on Linux
function chromiumCpu(rootPid) {
  const children = new Map();
  const times = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]);
    times.set(Number(name), (Number(fields[11]) + Number(fields[12])) * tick);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  let total = 0;
  const todo = [rootPid];
  while (todo.length > 0) {
    const pid = todo.pop();
    total += times.get(pid) || 0;
    todo.push(...(children.get(pid) || []));
  }
  return total;
}

// Frame costs and spacing over `seconds` of animation frames, and all of Chromium's
// processor time a second of them.
async function frames(page, seconds) {
  await page.evaluate(() => window.looptrail.takeFrameCosts());
  const pid = browser.browser.process()?.pid;
  const cpuBefore = pid ? chromiumCpu(pid) : NaN;
  const wallBefore = performance.now();
  await sleep(seconds * 1000);
  const taken = await page.evaluate(() => window.looptrail.takeFrameCosts());
  const cpu = pid ? (chromiumCpu(pid) - cpuBefore) / ((performance.now() - wallBefore) / 1000) : NaN;
  const costs = taken.map((f) => f[1]);
  const gaps = taken.slice(1).map((f, i) => f[0] - taken[i][0]);
  return {costs, gaps, cpu};
}

function line(name, {costs, gaps, cpu}, bare) {
  const against = bare && Number.isFinite(bare.cpu) && bare.cpu > 0 ? ` (${(cpu / bare.cpu).toFixed(2)}x the bare page)` : '';
  console.log(`  ${name.padEnd(32)} cost median ${ms(quantile(costs, 0.5))}, p95 ${ms(quantile(costs, 0.95))}; ` +
              `frames every ${ms(quantile(gaps, 0.5))} (p95 ${ms(quantile(gaps, 0.95))}), ${costs.length} frames; ` +
              `all of Chromium ${ms(cpu)} of processor a second${against}`);
}

// The browser and the page with the hook; the page that ships on a host of its own.
const browser = await openBrowser();
const shippedHost = await startHost(shippedDir);
const shipped = {browser: browser.browser, host: shippedHost, url: shippedHost.url};
const gzipHost = await startHost(shippedDir, {offer: ['gzip']});
const gzipOnly = {browser: browser.browser, host: gzipHost, url: gzipHost.url};
try {
  console.log(`Chromium headless, ${loads} loads each, a 390 x 844 phone screen at 3 device pixels a pixel, ${os.cpus().length} processors`);
  const first = await firstVisits(shipped);
  const firstGzip = await firstVisits(gzipOnly);
  const cached = await cachedLaunches(shipped, {offline: false});
  const offline = await cachedLaunches(shipped, {offline: true});
  const bare = await startUp(browser, browser.url + 'bare.html');
  console.log(`First visit: ${(first.bytes / 1000).toFixed(1)} KB downloaded before the main menu (as a host that sends ` +
              `brotli sent it), ${(first.kept / 1000).toFixed(1)} KB once the worker has kept everything; from a host ` +
              `that sends only gzip ${(firstGzip.bytes / 1000).toFixed(1)} KB and ${(firstGzip.kept / 1000).toFixed(1)} KB`);
  const row = (name, times) => console.log(`  ${name.padEnd(44)} median ${ms(quantile(times, 0.5))}, max ${ms(Math.max(...times))}`);
  console.log('Start-up to the first frame:');
  row('the game, first visit (kept by the worker)', first.times);
  row('the same from a host that sends only gzip', firstGzip.times);
  row('the game, a later launch from the cache', cached);
  row('the game, a later launch with no host at all', offline);
  row('the bare canvas page', bare);

  console.log('Frames:');
  const barePage = await phonePage(browser.browser);
  await barePage.goto(browser.url + 'bare.html');
  await barePage.waitForFunction(() => window.looptrail.firstFrame !== null);
  const bareFrames = await frames(barePage, 3);
  line('the bare canvas page', bareFrames);
  await barePage.close();

  const page = await phonePage(browser.browser);
  await page.goto(browser.url);
  await page.waitForFunction(() => window.looptrail && window.looptrail.call);
  await sleep(4000);
  line('the main menu (30 a second)', await frames(page, 3), bareFrames);
  // A round of three dots a side, replayed one step an animation frame, from its running lines.
  const taps = simTaps('lvl13.json', 5);
  let state = await call(page, {op: 'replay', level: 'lvl13.json', seed: 5, taps});
  if (state.error) throw new Error(state.error);
  const until = Date.now() + 60000;
  while (state.frameRate !== 60 && Date.now() < until) {
    await sleep(100);
    state = await call(page, {op: 'state'});
  }
  if (state.frameRate !== 60) throw new Error('the round never ran its lines');
  line('a running round (lvl13, 60 a second)', await frames(page, 3), bareFrames);
  await page.close();
} finally {
  await shippedHost.stop();
  await gzipHost.stop();
  await browser.close();
}
