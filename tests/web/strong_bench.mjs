// How long the strong white takes to answer a hint in the system's Chromium, its CPU slowed
// 4x (Chrome's own CPU throttling), on every shipped level: at every white turn of 6 rounds of
// a random white, a search that has thought of nothing before, with the level's table of
// answers worked out ahead, as the game asks it. Not a test: it prints figures, worst first.
//   bash scripts/build-web.sh && (cd tests/web && npm ci) && node tests/web/strong_bench.mjs [--slowdown 4]
import {existsSync, readdirSync} from 'node:fs';
import path from 'node:path';

import {call, gameStarted, openBrowser, phonePage, repo, webDir} from './harness.mjs';

const args = process.argv.slice(2);
const slowAt = args.indexOf('--slowdown');
const slowdown = slowAt >= 0 ? Number(args[slowAt + 1]) : 4;
if (!Number.isFinite(slowdown) || slowdown < 1 || slowdown > 20) {
  console.error('strong_bench: --slowdown must be a number from 1 to 20');
  process.exit(2);
}
if (!existsSync(path.join(webDir, 'index.html'))) {
  console.error('strong_bench: no web build; build it first: bash scripts/build-web.sh');
  process.exit(1);
}
const levels = readdirSync(path.join(repo, 'levels', 'data')).filter((f) => f.endsWith('.json')).sort();

const browser = await openBrowser();
try {
  const page = await phonePage(browser.browser);
  await page.goto(browser.url);
  await gameStarted(page);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
  const rows = [];
  for (const level of levels) {
    const answer = await call(page, {op: 'strong', level, rounds: 6, table: true});
    if (answer.error) throw new Error(answer.error);
    rows.push(answer);
  }
  rows.sort((a, b) => b.worstMs - a.worstMs);
  console.log(`Chromium headless, CPU slowed ${slowdown}x: a hint's answer with the level's table, ` +
              'over the white turns of 6 rounds of a random white');
  console.log(`  ${'level'.padEnd(8)} ${'positions'.padStart(9)} ${'worst ms'.padStart(10)} ${'mean ms'.padStart(10)}` +
              `  worst by turn 1 / 2 / 3 ms   worst at`);
  for (const r of rows) {
    console.log(`  ${r.level.padEnd(8)} ${String(r.positions).padStart(9)} ${r.worstMs.toFixed(2).padStart(10)} ` +
                `${r.meanMs.toFixed(2).padStart(10)}  ${r.worstByTurnMs.map((t) => t.toFixed(2)).join(' / ').padEnd(26)} ` +
                `${r.worstAt}`);
  }
} finally {
  await browser.close();
}
