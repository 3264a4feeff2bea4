// The browser the web tests and the benchmark drive: the system's Chromium (found on PATH, or
// named by LOOPTRAIL_CHROMIUM), headless, with a fresh profile, never a downloaded one.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {serve} from '../../tools/web/serve.mjs';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// The page the tests drive: the game with its test hook (window.looptrail.call), built by
// scripts/build-web.sh beside the page that ships, which has no hook.
export const webDir = path.join(repo, 'build', 'web-hooked');
export const shippedDir = path.join(repo, 'build', 'web');

export function findChromium() {
  const named = process.env.LOOPTRAIL_CHROMIUM;
  if (named) return named;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch (e) {
    }
  }
  return null;
}

// The system's Chromium, headless, on a fresh profile. close() ends it and removes the profile.
export async function launchChromium() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no Chromium on PATH (install it: bash scripts/deps.sh web)');
  const profile = mkdtempSync(path.join(tmpdir(), 'looptrail-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root; users never run it so.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({executablePath, headless: true, args, pipe: true, defaultViewport: null});
  } catch (e) {
    rmSync(profile, {recursive: true, force: true});
    throw e;
  }
  return {
    browser,
    async close() {
      await browser.close().catch(() => {});
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A host of a build on this machine only, that can be stopped (as if the network were gone)
// and started again on the same port, so the page keeps its origin. `requests` lists what
// reached it: {method, path, status, encoding, bytes} (the encoding it was sent in, null for as
// it is, and the bytes of its body as sent). `offer` is the encodings the host sends, best first
// (tools/web/serve.mjs: brotli, then gzip; ['gzip'] for a host that sends no brotli). `hold(paths)` keeps the answers for those paths
// waiting (a slow network) until `release()`; `asked` lists the paths asked for while held.
export async function startHost(dir, {offer} = {}) {
  let holding = null;
  const host = {
    requests: [],
    asked: [],
    server: null,
    port: 0,
    get url() { return `http://127.0.0.1:${host.port}/`; },
    hold(paths) {
      let release;
      holding = {paths: new Set(paths), released: new Promise((resolve) => { release = resolve; }), release};
    },
    release() {
      if (holding) holding.release();
      holding = null;
    },
    async start() {
      const hold = (p) => {
        if (!holding || !holding.paths.has(p)) return null;
        host.asked.push(p);
        return holding.released;
      };
      const {server, port} = await serve({dir, port: host.port, onRequest: (r) => host.requests.push(r), hold, offer});
      host.server = server;
      host.port = port;
    },
    async stop() {
      if (!host.server) return;
      const server = host.server;
      host.server = null;
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
  await host.start();
  return host;
}

// A served build and a browser on it. close() ends both and removes the profile.
export async function openBrowser({dir = webDir} = {}) {
  const host = await startHost(dir);
  let chromium;
  try {
    chromium = await launchChromium();
  } catch (e) {
    await host.stop();
    throw e;
  }
  return {
    browser: chromium.browser,
    url: host.url,
    host,
    async close() {
      await chromium.close();
      await host.stop();
    },
  };
}

// A page of a phone's size (a 390 x 844 portrait screen at 3 device pixels a pixel) with touch.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
  });
  return page;
}

// Waits for the game's hook; then every call goes through it.
export async function gameStarted(page, timeout = 60000) {
  await page.waitForFunction(() => window.looptrail && window.looptrail.call, {timeout});
}

export function call(page, request) {
  return page.evaluate((r) => window.looptrail.call(r), request);
}
