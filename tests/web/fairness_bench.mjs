// How long the check of a player's level takes in the system's Chromium, run as the level
// editor runs it: in a slice of each frame the game steps, on the page's one thread, a shipped
// level taken as a player's (no table of answers, every other shipped board to be no
// near-copy of). Not a test: it prints the whole time (target: 30 s for a level of two dots a
// side), the longest slice, and the page's longest frame while the check ran (target: under
// 50 ms), from the spacing of the animation frames and the browser's long tasks.
// The page is built with the check in its test hook, beside the shipped one:
//   emcmake cmake --preset web -B build/web-fairness-build -DLOOPTRAIL_WEB_FAIRNESS_HOOK=ON \
//       -DLOOPTRAIL_WEB_DIR="$PWD/build/web-fairness"
//   cmake --build build/web-fairness-build -j4 && cp -r build/web/icons build/web-fairness/ \
//       && node tools/web/offline.mjs build/web-fairness
//   node tests/web/fairness_bench.mjs [--level lvl19.json] [--slice 26] [--seeds 400]
import {existsSync} from 'node:fs';
import path from 'node:path';

import {call, gameStarted, openBrowser, phonePage, repo} from './harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const level = option('--level', 'lvl19.json');
const sliceMs = Number(option('--slice', '26'));
const seeds = Number(option('--seeds', '400'));
// --idle S: the same frames measured for S seconds with no check, the floor of this machine.
const idle = Number(option('--idle', '0'));
if (!/^[a-z0-9_-]+\.json$/.test(level) || !Number.isInteger(sliceMs) || sliceMs < 1 || sliceMs > 1000 ||
    !Number.isInteger(seeds) || seeds < 1 || seeds > 2000) {
  console.error('fairness_bench: --level FILE.json, --slice 1..1000 (ms), --seeds 1..2000');
  process.exit(2);
}
const dir = path.join(repo, 'build', 'web-fairness');
if (!existsSync(path.join(dir, 'index.html'))) {
  console.error('fairness_bench: no build in build/web-fairness; build it first (see the top of this file)');
  process.exit(1);
}

const browser = await openBrowser({dir});
try {
  const page = await phonePage(browser.browser);
  await page.goto(browser.url);
  await gameStarted(page);
  // The page's frames from now on: the spacing of its animation frames and its long tasks.
  await page.evaluate(() => {
    window.fairnessFrames = {longest: 0, count: 0, longTasks: 0, longestTask: 0, measuring: true};
    // The clock when each animation frame's callbacks run, not the frame's own timestamp: a
    // headless page stamps its frames at 60 a second however long the last one took.
    let last = performance.now();
    const tick = () => {
      const f = window.fairnessFrames;
      if (!f.measuring) return;
      const t = performance.now();
      if (f.reset === undefined || last >= f.reset) f.longest = Math.max(f.longest, t - last);
      f.count += 1;
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        window.fairnessFrames.longTasks += 1;
        window.fairnessFrames.longestTask = Math.max(window.fairnessFrames.longestTask, e.duration);
      }
    }).observe({type: 'longtask'});
  });
  // The game's own start settles first (its sounds are made in the first frames).
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const reset = () => page.evaluate(() => {
    Object.assign(window.fairnessFrames, {longest: 0, count: 0, longTasks: 0, longestTask: 0, reset: performance.now()});
  });
  if (idle > 0) {
    await reset();
    await new Promise((resolve) => setTimeout(resolve, idle * 1000));
    const f = await page.evaluate(() => window.fairnessFrames);
    console.log(`no check, ${idle} s: longest frame ${f.longest.toFixed(1)} ms over ${f.count} frames; ` +
                `long tasks ${f.longTasks}, the longest ${f.longestTask.toFixed(1)} ms`);
  } else {
    const started = await call(page, {op: 'fairness', level, sliceMs, seeds});
    if (started.error) throw new Error(started.error);
    // The frames of the check alone: not the test call that read the shipped levels for it.
    await reset();
    let state = started;
    while (!state.done) {
      await new Promise((resolve) => setTimeout(resolve, 500));
      state = await call(page, {op: 'fairnessState'});
      if (state.error) throw new Error(state.error);
    }
    const frames = await page.evaluate(() => {
      window.fairnessFrames.measuring = false;
      return window.fairnessFrames;
    });
    console.log(`Chromium headless: the check of ${level} as a player's level, in slices of ${sliceMs} ms of the game's frames`);
    console.log(`  whole check        ${state.seconds.toFixed(1)} s   (target 30 s for two dots a side)`);
    console.log(`  rounds played      ${state.rounds} (end states ${state.endStates}, strong seeds ${state.strong.rounds})`);
    console.log(`  slices             ${state.slices}, the longest ${state.longestSliceMs.toFixed(1)} ms`);
    console.log(`  longest frame      ${frames.longest.toFixed(1)} ms between animation frames over ${frames.count} frames` +
                `   (target under 50 ms)`);
    console.log(`  long tasks         ${frames.longTasks}, the longest ${frames.longestTask.toFixed(1)} ms`);
    console.log(`  strong white       wins ${(state.strong.win * 100).toFixed(1)} %, draws ${(state.strong.draw * 100).toFixed(1)} %`);
    console.log(`  random white       wins ${(state.random.win * 100).toFixed(1)} %, draws ${(state.random.draw * 100).toFixed(1)} %`);
    console.log(`  nearest board      ${state.nearest.key} at ${state.nearest.distance.toFixed(3)}; shareable: ${state.shareable}`);
    console.log('  phases (seconds, steps, the longest step):');
    for (const p of state.phases) {
      if (p.steps > 0) console.log(`    ${p.phase.padEnd(12)} ${p.seconds.toFixed(2).padStart(7)} s ${String(p.steps).padStart(6)} ${p.longestMs.toFixed(1).padStart(6)} ms`);
    }
    for (const m of state.misses) console.log(`  misses bar ${m.bar}: ${m.line}`);
    for (const p of state.problems) console.log(`  problem: ${p}`);
  }
} finally {
  await browser.close();
}
