// The web build played in the system's Chromium at a phone's size, with touch: from the main
// menu into the first level, a round played to its result, the progress still there after a
// reload; a damaged save kept aside; two tabs on one save; a full storage; and the same rounds as looptrail-sim, tap for tap.
// Screenshots go to build/web-test/.
//   bash scripts/build-web.sh && (cd tests/web && npm ci) && node --test tests/web/
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {call, gameStarted, openBrowser, phonePage, repo} from './harness.mjs';

const shots = path.join(repo, 'build', 'web-test');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until the hook's state passes `check`; gives that state.
async function waitFor(page, what, check, timeout = 60000) {
  const end = Date.now() + timeout;
  let state;
  while (Date.now() < end) {
    state = await call(page, {op: 'state'});
    if (check(state)) return state;
    await sleep(100);
  }
  assert.fail(`${what}: not reached in ${timeout / 1000} s (scene "${state && state.scene}")`);
}

// A finger on a point of the logical 1080 x 1920 screen, through the letterbox of the page.
async function tap(page, [x, y]) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('game').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const scale = Math.min(box.width / 1080, box.height / 1920);
  const left = box.left + (box.width - 1080 * scale) / 2;
  const top = box.top + (box.height - 1920 * scale) / 2;
  await page.touchscreen.tap(left + x * scale, top + y * scale);
}

function buttonCentre(state, name) {
  const b = state.screen.buttons.find((button) => button.name === name);
  assert.ok(b, `no live button "${name}" in scene "${state.scene}"`);
  return [b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2];
}

function findSim() {
  const named = process.env.LOOPTRAIL_SIM;
  if (named) return named;
  for (const build of ['tests', 'release', 'debug']) {
    const file = path.join(repo, 'build', build, 'looptrail-sim');
    if (existsSync(file)) return file;
  }
  return null;
}

function sim(args) {
  const simulator = findSim();
  assert.ok(simulator, 'looptrail-sim is not built (cmake --build --preset tests)');
  try {
    return JSON.parse(execFileSync(simulator, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']}));
  } catch (e) {
    if (e.stdout) return JSON.parse(e.stdout);
    throw e;
  }
}

let browser;
before(async () => {
  mkdirSync(shots, {recursive: true});
  browser = await openBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

describe('the web game on a phone', () => {
  test('from the main menu into the first level, a round to its result, the progress kept after a reload',
       async () => {
    const page = await phonePage(browser.browser);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(browser.url);
    await gameStarted(page);

    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    await sleep(1500);  // the logo's cover fades out
    await page.screenshot({path: path.join(shots, 'menu.png')});
    await tap(page, buttonCentre(state, 'Start'));

    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                          s.screen.buttons.some((b) => b.name === 'Level1' && b.interactable));
    await sleep(800);
    await page.screenshot({path: path.join(shots, 'levels.png')});
    await tap(page, buttonCentre(state, 'Level1'));
    state = await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11' && s.round !== null);

    // White reads the tutorial on, and taps the free spots in turn until the round is decided;
    // the computer plays black.
    let running = false;
    for (let i = 0, end = Date.now() + 120000; Date.now() < end; ++i) {
      state = await call(page, {op: 'state'});
      if (state.round && state.round.result !== 'none') break;
      if (state.screen.buttons.some((b) => b.name === 'Continue' && b.interactable)) {
        await tap(page, buttonCentre(state, 'Continue'));
        await sleep(700);
        continue;
      }
      if (state.frameRate === 60 && !running) {
        running = true;
        await sleep(1200);  // the lines are well on their way
        await page.screenshot({path: path.join(shots, 'round.png')});
        continue;
      }
      if (!running && state.spots.length > 0) await tap(page, state.spots[i % state.spots.length].at);
      await sleep(running ? 200 : 700);
    }
    assert.ok(running, 'the round never ran its lines');
    assert.ok(['white', 'black', 'draw'].includes(state.round.result), `no result: ${JSON.stringify(state.round)}`);
    const shares = state.round.shares;
    assert.ok(Math.abs(shares.white + shares.black - 1) < 0.01, `shares ${JSON.stringify(shares)}`);
    await sleep(2500);  // the result rings and the panel
    await page.screenshot({path: path.join(shots, 'result.png')});

    state = await call(page, {op: 'state'});
    assert.ok(state.prefs.RoundT >= 1, `the round is not counted in the store: ${JSON.stringify(state.prefs)}`);
    const stored = await page.evaluate(() => localStorage.getItem('looptrail:prefs.json'));
    assert.ok(stored && stored.includes('"RoundT"'), 'the save is not in the browser\'s storage');

    await page.reload();
    await gameStarted(page);
    const again = await waitFor(page, 'the main menu after the reload', (s) => s.scene === 'Main');
    assert.deepEqual(again.prefs, state.prefs);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a damaged save is kept aside under another key and the game starts from defaults', async () => {
    const page = await phonePage(browser.browser);
    await page.goto(browser.url);
    await gameStarted(page);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('looptrail:prefs.json', '{"version": 1, "ints": {"Lvl11": 4');
    });
    await page.reload();
    await gameStarted(page);
    const state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main');
    assert.deepEqual(state.prefs, {});
    const kept = await page.evaluate(() => ({
      save: localStorage.getItem('looptrail:prefs.json'),
      aside: localStorage.getItem('looptrail:prefs.json.corrupt-1'),
    }));
    assert.equal(kept.save, null);
    assert.equal(kept.aside, '{"version": 1, "ints": {"Lvl11": 4');
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test('two tabs on one save: each takes in what the other stores, and no write drops it', async () => {
    const first = await phonePage(browser.browser);
    await first.goto(browser.url);
    await gameStarted(first);
    await first.evaluate(() => localStorage.clear());
    await first.reload();
    await gameStarted(first);
    const second = await phonePage(browser.browser);
    await second.goto(browser.url);
    await gameStarted(second);
    let state = await waitFor(second, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));

    // A third writer completes the first level; the second tab hears of it only when it writes.
    await second.evaluate(() => localStorage.setItem('looptrail:prefs.json', JSON.stringify(
        {version: 1, ints: {Lvl11: 3, Compl: 1, RoundT: 4, tutos: 1}, floats: {}})));
    await first.bringToFront();  // a hidden tab is paused
    await waitFor(first, 'the first tab following the save', (s) => s.prefs.Lvl11 === 3 && s.prefs.Compl === 1);

    // Each tab writes: into the level menu, which stores the language and the page.
    await second.bringToFront();
    await tap(second, buttonCentre(state, 'Start'));
    await waitFor(second, 'the level menu', (s) => s.scene === 'MenuLvls');
    await sleep(300);
    const afterSecond = JSON.parse(await second.evaluate(() => localStorage.getItem('looptrail:prefs.json')));
    assert.equal(afterSecond.ints.Lvl11, 3, `the second tab's write dropped the completion: ${JSON.stringify(afterSecond)}`);
    await first.bringToFront();
    state = await waitFor(first, 'the main menu', (s) => s.scene === 'Main' &&
                          s.screen.buttons.some((b) => b.name === 'Start'));
    await tap(first, buttonCentre(state, 'Start'));
    await waitFor(first, 'the level menu', (s) => s.scene === 'MenuLvls');
    await sleep(500);

    const stored = JSON.parse(await first.evaluate(() => localStorage.getItem('looptrail:prefs.json')));
    for (const [key, value] of Object.entries({Lvl11: 3, Compl: 1, RoundT: 4, tutos: 1, Multi: 0})) {
      assert.equal(stored.ints[key], value, `"${key}" in ${JSON.stringify(stored)}`);
    }
    const secondState = await call(second, {op: 'state'});
    assert.equal(secondState.prefs.Lvl11, 3, 'the second tab lost the completion');
    await first.evaluate(() => localStorage.clear());
    await first.close();
    await second.close();
  });

  test('a damaged save too large to keep a copy of gives way to the good state; 3 damaged copies stay', async () => {
    const page = await phonePage(browser.browser);
    const messages = [];
    page.on('console', (m) => messages.push(m.text()));
    await page.goto(browser.url);
    await gameStarted(page);
    // 3 million characters: the browser has no room for a second copy.
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('looptrail:prefs.json', '{"version": 1, "ints": ' + 'x'.repeat(3000000));
    });
    await page.reload();
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    await tap(page, buttonCentre(state, 'Start'));
    await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls');
    await sleep(500);
    const saved = await page.evaluate(() => localStorage.getItem('looptrail:prefs.json'));
    assert.ok(saved.length < 10000, 'the damaged save is still there');
    assert.equal(JSON.parse(saved).ints.Multi, 0);
    assert.ok(messages.some((m) => m.includes('nor kept aside')), 'nothing said that the copy could not be kept');

    // Five damaged copies from before, and one more damaged save: the 3 newest stay.
    await page.evaluate(() => {
      localStorage.clear();
      for (let n = 1; n <= 5; ++n) localStorage.setItem('looptrail:prefs.json.corrupt-' + n, 'old ' + n);
      localStorage.setItem('looptrail:prefs.json', 'not a save');
    });
    await page.reload();
    await gameStarted(page);
    await waitFor(page, 'the main menu', (s) => s.scene === 'Main');
    const copies = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.includes('.corrupt-')).sort());
    assert.deepEqual(copies, ['looptrail:prefs.json.corrupt-4', 'looptrail:prefs.json.corrupt-5',
                              'looptrail:prefs.json.corrupt-6']);
    assert.equal(await page.evaluate(() => localStorage.getItem('looptrail:prefs.json.corrupt-6')), 'not a save');

    // A full storage: the player is told, at the top of the screen, in the game's words.
    await page.evaluate(() => {
      localStorage.clear();
      let fits = 0;
      for (let step = 1 << 22; step >= 1; step >>= 1) {
        try {
          localStorage.setItem('filler', 'x'.repeat(fits + step));
          fits += step;
        } catch (e) {
        }
      }
      localStorage.setItem('filler', 'x'.repeat(fits));
    });
    await page.reload();
    await gameStarted(page);
    state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                          s.screen.buttons.some((b) => b.name === 'Start'));
    await tap(page, buttonCentre(state, 'Start'));
    state = await waitFor(page, 'the banner', (s) => s.screen.texts.some((t) => t.text === 'no space left'));
    assert.ok(state.screen.texts.some((t) => t.text === 'Progress could not be saved:'));
    await sleep(400);
    await page.screenshot({path: path.join(shots, 'save-banner.png')});
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test('a screen left at rest draws nothing, and a touch draws again', async () => {
    const page = await phonePage(browser.browser);
    await page.goto(browser.url);
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    await tap(page, buttonCentre(state, 'Start'));
    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls');
    // The menu fades in and its next-to-play mark beats for 3.6 s; then nothing moves.
    const opened = state.time;
    const rest = await waitFor(page, 'the level menu at rest', (s) => s.time > opened + 4.5);
    await sleep(1500);
    const later = await call(page, {op: 'state'});
    assert.ok(later.frame > rest.frame + 20, `the game stopped stepping: ${rest.frame} -> ${later.frame}`);
    assert.equal(later.framesDrawn, rest.framesDrawn, 'frames were drawn while the menu was at rest');

    await tap(page, buttonCentre(later, 'TabMore'));
    await sleep(800);
    const moved = await call(page, {op: 'state'});
    assert.ok(moved.framesDrawn > later.framesDrawn, 'the page turn was not drawn');
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test('the back key leaves a level for the level menu', async () => {
    const page = await phonePage(browser.browser);
    await page.goto(browser.url);
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    await tap(page, buttonCentre(state, 'Start'));
    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                          s.screen.buttons.some((b) => b.name === 'Level1' && b.interactable));
    await tap(page, buttonCentre(state, 'Level1'));
    await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11');
    await sleep(500);
    await page.keyboard.press('Escape');
    await waitFor(page, 'the level menu again', (s) => s.scene === 'MenuLvls');
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

// Rounds as looptrail-sim plays them: white's taps come from a run of the runner with an
// automatic white player, then both play the same taps on the same seed.
const rounds = [
  {name: 'the first level, one dot a side', level: 'lvl11.json', seed: 3},
  {name: 'three dots a side', level: 'lvl13.json', seed: 5},
  {name: 'a single-placement level', level: 'lvl21.json', seed: 2},
];

describe('the same game in the browser and in looptrail-sim', () => {
  for (const round of rounds) {
    test(round.name, async () => {
      const levelFile = path.join(repo, 'levels', 'data', round.level);
      const auto = sim([levelFile, '--seed', String(round.seed), '--auto-white', 'first']);
      const taps = auto.placements.filter((p) => p.slot.startsWith('White')).map((p) => {
        const [x, y] = p.position.replace(/[()]/g, '').split(',').map(Number);
        return [p.time, x, y];
      });
      assert.ok(taps.length > 0, 'the runner placed no white dot');
      const expected = sim([levelFile, '--seed', String(round.seed),
                            ...taps.flatMap(([t, x, y]) => ['--tap', `${t}:${x},${y}`])]);
      assert.notEqual(expected.result, 'none');

      const page = await phonePage(browser.browser);
      await page.goto(browser.url);
      await gameStarted(page);
      let state = await call(page, {op: 'replay', level: round.level, seed: round.seed, taps});
      assert.equal(state.error, undefined, state.error);
      while (!(state.round && state.round.result !== 'none') && state.time < 120) {
        state = await call(page, {op: 'advance', frames: 60});
      }
      assert.equal(state.round.result, expected.result);
      assert.ok(Math.abs(state.round.shares.white - expected.shares.white) <= 0.001,
                `white share ${state.round.shares.white} in the browser, ${expected.shares.white} in the runner`);
      assert.ok(Math.abs(state.round.shares.black - expected.shares.black) <= 0.001,
                `black share ${state.round.shares.black} in the browser, ${expected.shares.black} in the runner`);
      await page.close();
    });
  }
});
