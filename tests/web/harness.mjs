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
export const webDir = path.join(repo, 'build', 'web');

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

// A served build and a browser on it. close() ends both and removes the profile.
export async function openBrowser({dir = webDir} = {}) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no Chromium on PATH (install it: bash scripts/deps.sh web)');
  const {server, port} = await serve({dir});
  const profile = mkdtempSync(path.join(tmpdir(), 'looptrail-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root; users never run it so.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({executablePath, headless: true, args, pipe: true, defaultViewport: null});
  } catch (e) {
    server.close();
    rmSync(profile, {recursive: true, force: true});
    throw e;
  }
  return {
    browser,
    url: `http://127.0.0.1:${port}/`,
    async close() {
      await browser.close().catch(() => {});
      server.close();
      rmSync(profile, {recursive: true, force: true});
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
