// The web build played in the system's Chromium at a phone's size, with touch: from the main
// menu into the first level, a round played to its result, the progress still there after a
// reload; a damaged save kept aside; two tabs on one save; a full storage; the same rounds as
// looptrail-sim, tap for tap; and the installed game: its manifest and icons, the first visit's
// size, a launch without a network, an update taken between rounds, the screen kept awake and a
// placement felt.
// Screenshots go to build/web-test/.
//   bash scripts/build-web.sh && (cd tests/web && npm ci) && node --test tests/web/
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {brotliDecompressSync, gunzipSync, inflateSync} from 'node:zlib';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {firstLoad, firstLoadBudget, gameFiles, gzipFirstLoadCeiling, laterFiles, offlineSet, writeCompressed,
        writeServiceWorker} from '../../tools/web/offline.mjs';
import {serve} from '../../tools/web/serve.mjs';
import {call, gameStarted, launchChromium, openBrowser, phonePage, repo, shippedDir, startHost, webDir} from './harness.mjs';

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

// A finger on a point of the logical screen (1080 across its shorter side, the longer one
// following the page's shape), through the page.
async function tap(page, [x, y]) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('game').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const [w, h] = (await call(page, {op: 'state'})).screenSize;
  const scale = Math.min(box.width / w, box.height / h);
  const left = box.left + (box.width - w * scale) / 2;
  const top = box.top + (box.height - h * scale) / 2;
  await page.touchscreen.tap(left + x * scale, top + y * scale);
}

// The pixels of a PNG's rows, RGBA or RGB, 8 bits a channel (what the browser's screenshots are).
function pngRows(bytes) {
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const channels = bytes[25] === 6 ? 4 : 3;
  const parts = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('ascii', at + 4, at + 8);
    if (type === 'IDAT') parts.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predictor) & 255;
    }
    rows.push({line, channels});
    previous = line;
  }
  return {width, height, rows};
}

function buttonCentre(state, name) {
  const b = state.screen.buttons.find((button) => button.name === name);
  assert.ok(b, `no live button "${name}" in scene "${state.scene}"`);
  return [b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2];
}

// White reads the tutorial on, and taps the free spots in turn until the round is decided;
// the computer plays black. Gives the state with the result; `shot` is taken while the lines run.
async function playRound(page, {shot = null} = {}) {
  let state;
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
      if (shot) await page.screenshot({path: shot});
      continue;
    }
    if (!running && state.spots.length > 0) await tap(page, state.spots[i % state.spots.length].at);
    await sleep(running ? 200 : 700);
  }
  assert.ok(running, 'the round never ran its lines');
  assert.ok(['white', 'black', 'draw'].includes(state.round.result), `no result: ${JSON.stringify(state.round)}`);
  return state;
}

// From the main menu into the first level.
async function enterFirstLevel(page) {
  let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                            s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
  await tap(page, buttonCentre(state, 'Start'));
  state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                        s.screen.buttons.some((b) => b.name === 'Level1' && b.interactable));
  await tap(page, buttonCentre(state, 'Level1'));
  return waitFor(page, 'the first level', (s) => s.scene === 'Lvl11' && s.round !== null);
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
                              s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
    await sleep(1500);  // the logo's cover fades out
    await page.screenshot({path: path.join(shots, 'menu.png')});
    await tap(page, buttonCentre(state, 'Start'));

    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                          s.screen.buttons.some((b) => b.name === 'Level1' && b.interactable));
    await sleep(800);
    await page.screenshot({path: path.join(shots, 'levels.png')});
    await tap(page, buttonCentre(state, 'Level1'));
    state = await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11' && s.round !== null);

    state = await playRound(page, {shot: path.join(shots, 'round.png')});
    const shares = state.round.shares;
    assert.ok(Math.abs(shares.white + shares.black - 1) < 0.01, `shares ${JSON.stringify(shares)}`);
    await sleep(2500);  // the result rings and the panel
    await page.screenshot({path: path.join(shots, 'result.png')});
    // A screen reader follows the round: the live region says the result with white's share,
    // and the canvas has a name.
    const said = await page.evaluate(() => document.getElementById('say').textContent);
    assert.match(said, /^(You win|Black wins|Draw|Level complete), \d+ %/, `the live region says "${said}" after the round`);
    assert.equal(await page.evaluate(() => document.getElementById('say').getAttribute('aria-live')), 'polite');
    assert.ok(await page.evaluate(() => document.getElementById('game').getAttribute('aria-label')), 'the canvas has no name');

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
                              s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));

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
                          s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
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
                              s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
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
                          s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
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
                              s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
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

  test('the game fills a 412 x 915 phone to every edge: no bar of the page shows', async () => {
    const page = await browser.browser.newPage();
    await page.emulate({
      viewport: {width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true},
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
    });
    await page.goto(browser.url);
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    // A page colour the game never draws: any of it on the screen would be a bar.
    await page.evaluate(() => { document.documentElement.style.background = document.body.style.background = '#ff00ff'; });
    const rect = await page.evaluate(() => {
      const r = document.getElementById('game').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    assert.deepEqual(rect, [0, 0, 412, 915]);
    assert.deepEqual(state.screenSize, [1080, 2399]);
    await sleep(1500);  // the logo's cover fades out
    await tap(page, buttonCentre(state, 'Start'));
    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls');
    await sleep(1500);
    for (const scene of ['the level menu', 'the main menu']) {
      const shot = pngRows(await page.screenshot({type: 'png'}));
      assert.equal(shot.width, 412);
      assert.equal(shot.height, 915);
      for (const y of [0, 1, shot.height - 2, shot.height - 1]) {
        const {line, channels} = shot.rows[y];
        for (let x = 0; x < shot.width; ++x) {
          const [r, g, b] = line.subarray(x * channels, x * channels + 3);
          assert.ok(!(r > 200 && g < 60 && b > 200), `${scene}: the page shows at ${x},${y}`);
        }
      }
      if (scene === 'the level menu') {
        await tap(page, buttonCentre(state, 'Back'));
        await waitFor(page, 'the main menu again', (s) => s.scene === 'Main');
        await sleep(1500);
      }
    }
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test('a dense phone screen is drawn at two device pixels a pixel, and a tap still lands where it is aimed', async () => {
    const page = await phonePage(browser.browser);  // 390 x 844 at 3 device pixels a pixel
    await page.goto(browser.url);
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start'));
    const drawn = await page.evaluate(() => {
      const c = document.getElementById('game');
      return [c.width, c.height, window.devicePixelRatio];
    });
    assert.deepEqual(drawn, [780, 1688, 3]);
    await sleep(1500);  // the logo's cover fades out
    await tap(page, buttonCentre(state, 'Start'));
    state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls');
    await page.close();
  });

  test('the back key leaves a level for the level menu', async () => {
    const page = await phonePage(browser.browser);
    await page.goto(browser.url);
    await gameStarted(page);
    let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                              s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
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

  test('keys alone: Tab to the start control and Enter, Tab to the first level and Enter', async () => {
    const page = await phonePage(browser.browser);
    await page.goto(browser.url);
    await gameStarted(page);
    await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                  s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
    // Tabs on until the focus holds the named control, then presses it with Enter.
    const tabTo = async (name) => {
      for (let i = 0; i < 64; ++i) {
        await page.keyboard.press('Tab');
        await sleep(50);
        if ((await call(page, {op: 'state'})).focus === name) break;
      }
      assert.equal((await call(page, {op: 'state'})).focus, name, `the focus never came to ${name}`);
      await page.keyboard.press('Enter');
    };
    await tabTo('Start');
    await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                  s.screen.buttons.some((b) => b.name === 'Level1' && b.interactable));
    await tabTo('Level1');
    assert.match(await page.evaluate(() => document.getElementById('say').textContent), /^1\b/,
                 'the live region names the control the keys reached');
    await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11');
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test("the system's reduced motion turns the game's switch on", async () => {
    const page = await phonePage(browser.browser);
    await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
    await page.goto(browser.url);
    await gameStarted(page);
    const state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main');
    assert.equal(state.prefs.ReduceMotion, 1);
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

// Challenges as looptrail-sim makes them (a round of a random white, its "challenge" code),
// played again in the browser from the code alone: the same shares.
const challenges = [
  {name: 'a challenge of one dot a side', level: 'lvl12.json', seed: 11},
  {name: 'a challenge of three dots a side', level: 'lvl215.json', seed: 5},
  {name: 'a challenge of a single-placement level', level: 'lvl322.json', seed: 4000000000},
];

describe('challenge codes in the browser and in looptrail-sim', () => {
  for (const challenge of challenges) {
    test(challenge.name, async () => {
      const levelFile = path.join(repo, 'levels', 'data', challenge.level);
      const round = sim([levelFile, '--seed', String(challenge.seed), '--auto-white', 'random']);
      assert.equal(typeof round.challenge, 'string', 'the runner made no challenge of its round');
      assert.ok(round.challenge.length <= 32, `${round.challenge} is longer than 32 characters`);
      const page = await phonePage(browser.browser);
      await page.goto(browser.url);
      await gameStarted(page);
      let state = await call(page, {op: 'challenge', code: round.challenge});
      assert.equal(state.error, undefined, state.error);
      while (!(state.round && state.round.result !== 'none') && state.time < 120) {
        state = await call(page, {op: 'advance', frames: 60});
      }
      state = await call(page, {op: 'advance', frames: 180});
      assert.equal(state.round.result, round.result);
      assert.ok(Math.abs(state.round.shares.white - round.shares.white) <= 0.001,
                `white share ${state.round.shares.white} in the browser, ${round.shares.white} in the runner`);
      assert.ok(Math.abs(state.round.shares.black - round.shares.black) <= 0.001,
                `black share ${state.round.shares.black} in the browser, ${round.shares.black} in the runner`);
      const last = round.challenge.at(-1) === 'A' ? 'B' : 'A';
      const refused = await call(page, {op: 'challenge', code: round.challenge.slice(0, -1) + last});
      assert.match(refused.error, /^challenge: /);
      await page.close();
    });
  }
});

// A link to the page with a code after it opens the code as the main menu shows; a bad one
// leaves the player at the menu.
describe('links that carry a code', () => {
  test('a challenge opens from its link, and a bad code stays at the main menu', async () => {
    const round = sim([path.join(repo, 'levels', 'data', 'lvl12.json'), '--seed', '11', '--auto-white', 'random']);
    const page = await phonePage(browser.browser);
    await page.goto(`${browser.url}#c=${round.challenge}`);
    await gameStarted(page);
    await waitFor(page, 'the challenge of the link', (s) => s.scene.startsWith('Code '));
    await page.close();
    const bad = await phonePage(browser.browser);
    await bad.goto(`${browser.url}#c=NOPE`);
    await gameStarted(bad);
    await waitFor(bad, 'the main menu', (s) => s.scene === 'Main');
    await sleep(1500);
    const state = await call(bad, {op: 'state'});
    assert.equal(state.scene, 'Main');
    await bad.close();
  });
});

describe('codes through the clipboard', () => {
  // "Enter a code" on the main menu: the browser's clipboard read where the page may read it,
  // a field to paste into where it may not; the challenge opens with the share to beat.
  const cases = [
    {name: 'read from the clipboard', clipboard: true},
    {name: 'pasted into the field the page asks with', clipboard: false},
  ];
  for (const c of cases) {
    test(`a challenge's code ${c.name} opens the challenge`, async () => {
      const round = sim([path.join(repo, 'levels', 'data', 'lvl12.json'), '--seed', '11', '--auto-white', 'random']);
      const page = await phonePage(browser.browser);
      await page.evaluateOnNewDocument((code, readable) => {
        const copied = window.copied = [];
        const clipboard = readable ? {readText: async () => code, writeText: async (t) => { copied.push(t); }} : undefined;
        Object.defineProperty(Navigator.prototype, 'clipboard', {get: () => clipboard, configurable: true});
      }, round.challenge, c.clipboard);
      let asked = null;
      page.on('dialog', async (d) => { asked = d.message(); await d.accept(round.challenge); });
      await page.goto(browser.url);
      await gameStarted(page);
      const menu = await waitFor(page, 'the main menu with its codes',
                                 (s) => s.scene === 'Main' && s.screen.buttons.some((b) => b.name === 'EnterCode'));
      await sleep(1500);  // the logo's cover has faded from over the menu
      await tap(page, buttonCentre(menu, 'EnterCode'));
      // The challenge's scene shows its share to beat once its first frame has run.
      await waitFor(page, 'the challenge', (s) => s.scene.startsWith('Code '));
      const opened = await waitFor(page, 'the share to beat', (s) => s.screen.texts.some((t) => /^Beat \d+ %$/.test(t.text)), 5000);
      assert.ok(opened.scene.startsWith('Code '), opened.scene);
      assert.equal(asked, c.clipboard ? null : 'Paste a level code or a challenge code');
      await page.close();
    });
  }
});

// A phone's page on which the browser's vibration and wake lock are recorded instead of felt
// (window.feel), and, when `installed`, the page shows in a window of its own as the
// installed game does (the display-mode query answers standalone).
async function feltPhonePage(browser, {installed, width = 390, height = 844}) {
  const page = await phonePage(browser);
  if (width !== 390 || height !== 844) {
    await page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  }
  await page.evaluateOnNewDocument((standalone) => {
    const feel = window.feel = {wakeLocks: 0, released: 0, vibrations: []};
    if (standalone) {
      const match = window.matchMedia.bind(window);
      window.matchMedia = (query) => (/display-mode:\s*standalone/.test(query)
        ? {matches: true, media: query, addEventListener() {}, removeEventListener() {}, addListener() {},
           removeListener() {}}
        : match(query));
    }
    Object.defineProperty(navigator, 'wakeLock', {value: {
      request: async (type) => {
        if (type !== 'screen') throw new TypeError('no such wake lock');
        ++feel.wakeLocks;
        const listeners = [];
        return {
          type,
          released: false,
          addEventListener(name, f) { if (name === 'release') listeners.push(f); },
          async release() { this.released = true; ++feel.released; listeners.forEach((f) => f()); },
        };
      },
    }});
    navigator.vibrate = (pattern) => { feel.vibrations.push(pattern); return true; };
  }, installed);
  return page;
}

const feel = (page) => page.evaluate(() => window.feel);
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});
const builds = (page) => page.evaluate(() => caches.keys());

// Whether the options' vibration switch can be switched; the options open and close again.
async function vibrationSwitch(page) {
  let state = await waitFor(page, 'the level menu', (s) => s.scene === 'MenuLvls' &&
                            s.screen.buttons.some((b) => b.name === 'Options'));
  await tap(page, buttonCentre(state, 'Options'));
  state = await waitFor(page, 'the options', (s) => s.screen.buttons.some((b) => b.name === 'VibrationButton'));
  const row = state.screen.buttons.find((b) => b.name === 'VibrationButton');
  await tap(page, buttonCentre(state, 'CloseOptions'));
  await sleep(600);
  return row.interactable;
}

function pngSize(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])), 'not a PNG');
  assert.equal(bytes.subarray(12, 16).toString('latin1'), 'IHDR');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// One GET as a plain client makes it, with `accept` as its Accept-Encoding (none when
// undefined): its status, headers and the body's bytes as they came, not decoded.
function getRaw(url, accept) {
  return new Promise((resolve, reject) => {
    const req = request(url, {headers: accept === undefined ? {} : {'accept-encoding': accept}}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end();
  });
}

describe('the host: each file as the browser accepts it', () => {
  // What a browser decodes each encoding with.
  const decoders = {br: brotliDecompressSync, gzip: gunzipSync};
  const types = {'.html': /^text\/html/, '.js': /^text\/javascript/, '.wasm': /^application\/wasm$/,
                 '.data': /^application\/octet-stream$/, '.webmanifest': /^application\/manifest\+json$/,
                 '.woff2': /^font\/woff2$/};
  const clients = [
    {name: 'a browser that takes brotli', accept: 'gzip, deflate, br, zstd', sends: 'br', figure: 'br'},
    {name: 'a client that takes only gzip', accept: 'gzip', sends: 'gzip', figure: 'gzip'},
    {name: 'a client that refuses brotli by weight', accept: 'br;q=0, gzip;q=0.5', sends: 'gzip', figure: 'gzip'},
    {name: 'a client that names no encoding', accept: undefined, sends: null},
    {name: 'a client that wants the files as they are', accept: 'identity', sends: null},
  ];
  for (const client of clients) {
    test(`${client.name}: every file of the first load comes ${client.sends || 'as it is'}, its length and type right` +
         (client.figure ? ', summing to the figure the build printed' : ''), async () => {
      const {server, port} = await serve({dir: shippedDir});
      try {
        const printed = firstLoad(shippedDir);
        let sum = 0;
        for (const f of printed.files) {
          const got = await getRaw(`http://127.0.0.1:${port}/${f.file === 'index.html' ? '' : f.file}`, client.accept);
          assert.equal(got.status, 200, f.file);
          const ext = path.extname(f.file);
          assert.match(got.headers['content-type'], types[ext], `${f.file}: its Content-Type`);
          assert.equal(got.headers['cache-control'], 'no-cache', f.file);
          assert.equal(Number(got.headers['content-length']), got.body.length, `${f.file}: its Content-Length`);
          const precompressed = ext === '.woff2' ? null : client.sends;
          assert.equal(got.headers['content-encoding'], precompressed || undefined, `${f.file}: its Content-Encoding`);
          assert.equal(got.headers['vary'], ext === '.woff2' ? undefined : 'Accept-Encoding', `${f.file}: its Vary`);
          const body = precompressed ? decoders[precompressed](got.body) : got.body;
          assert.ok(body.equals(readFileSync(path.join(shippedDir, f.file))), `${f.file}: not the file once decoded`);
          if (client.figure) assert.equal(got.body.length, f[client.figure], `${f.file}: not the size the build printed`);
          sum += got.body.length;
        }
        if (client.figure) assert.equal(sum, printed[client.figure]);
        if (client.figure === 'gzip') {
          assert.ok(sum <= gzipFirstLoadCeiling, `with gzip only the first load is ${sum} bytes, over its ceiling of ${gzipFirstLoadCeiling}`);
        }
      } finally {
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
      }
    });
  }

  test('a compressed copy older than its file is not sent: the file is, gzipped on the way', async () => {
    const dir = mkdtempSync(path.join(tmpdir(), 'looptrail-stale-'));
    const {server, port} = await serve({dir});
    try {
      writeFileSync(path.join(dir, 'looptrail.js'), 'the new build\n'.repeat(50));
      writeFileSync(path.join(dir, 'looptrail.js.br'), Buffer.from('the old build'));
      writeFileSync(path.join(dir, 'looptrail.js.gz'), Buffer.from('the old build'));
      const hourAgo = new Date(Date.now() - 3600 * 1000);
      for (const f of ['looptrail.js.br', 'looptrail.js.gz']) utimesSync(path.join(dir, f), hourAgo, hourAgo);
      const got = await getRaw(`http://127.0.0.1:${port}/looptrail.js`, 'gzip, br');
      assert.equal(got.headers['content-encoding'], 'gzip');
      assert.equal(gunzipSync(got.body).toString(), 'the new build\n'.repeat(50));
    } finally {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      rmSync(dir, {recursive: true, force: true});
    }
  });
});

describe('the installed game', () => {
  // The build on a host of its own, in a copy that a test may publish again.
  let dir;
  let host;
  let chromium;
  before(async () => {
    dir = mkdtempSync(path.join(tmpdir(), 'looptrail-host-'));
    // Its times kept, so that the compressed copies are no older than their files.
    cpSync(webDir, dir, {recursive: true, preserveTimestamps: true});
    host = await startHost(dir);
    chromium = await launchChromium();
  });
  after(async () => {
    if (chromium) await chromium.close();
    if (host) await host.stop();
    if (dir) rmSync(dir, {recursive: true, force: true});
  });
  // Each phone is a browser profile of its own: nothing kept from another test.
  const phone = () => chromium.browser.createBrowserContext();

  test('the manifest and its icons are valid and served', async () => {
    const get = async (file) => {
      const r = await fetch(host.url + file);
      assert.equal(r.status, 200, `${file}: ${r.status}`);
      return {type: r.headers.get('content-type'), body: Buffer.from(await r.arrayBuffer())};
    };
    assert.match((await get('')).body.toString(), /<link rel="manifest" href="manifest.webmanifest">/);
    const served = await get('manifest.webmanifest');
    assert.equal(served.type, 'application/manifest+json');
    const manifest = JSON.parse(served.body.toString());
    assert.equal(manifest.name, 'Looptrail');
    assert.equal(manifest.short_name, 'Looptrail');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    assert.equal(new URL(manifest.start_url, host.url).href, host.url);
    // The board's colour, behind the splash and in the system bars.
    assert.equal(manifest.theme_color, '#56788c');
    assert.equal(manifest.background_color, '#56788c');
    const icons = [];
    for (const icon of manifest.icons) {
      const file = await get(icon.src);
      assert.equal(file.type, 'image/png', icon.src);
      assert.equal(icon.type, 'image/png', icon.src);
      assert.equal(pngSize(file.body), icon.sizes, `${icon.src} is not of the size the manifest says`);
      icons.push(`${icon.sizes} ${icon.purpose}`);
    }
    assert.deepEqual(icons.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
  });

  test('the shipped files name no folder of the machine that built them', () => {
    for (const build of [shippedDir, webDir]) {
      for (const file of ['looptrail.js', 'sw.js', 'index.html']) {
        const text = readFileSync(path.join(build, file), 'utf8');
        assert.ok(!text.includes(repo), `${path.join(build, file)} names the folder it was built in (${repo})`);
      }
    }
  });

  test('Chromium finds the game installable', async () => {
    // Chromium's own profile (a private window can install nothing).
    const page = await phonePage(chromium.browser);
    await page.goto(host.url);
    await gameStarted(page);
    await controlled(page);
    const cdp = await page.createCDPSession();
    let errors;
    for (const end = Date.now() + 20000; Date.now() < end; await sleep(250)) {
      ({installabilityErrors: errors} = await cdp.send('Page.getInstallabilityErrors'));
      if (errors.length === 0) break;
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  // Everything the worker keeps of the build in `build`, once it has it all.
  const keptAll = (page, build = dir) => page.waitForFunction((count) => caches.keys().then(async (names) => {
    if (names.length !== 1) return false;
    return (await (await caches.open(names[0])).keys()).length === count;
  }), {timeout: 60000, polling: 250}, gameFiles(build).length);
  const later = (build = dir) => laterFiles(build).map((f) => `/${f}`);

  // Tabs on until the page's live region names the control the keys reached as `spoken` says.
  const tabToSpoken = async (page, spoken) => {
    const heard = new Set();
    for (let i = 0; i < 200; ++i) {
      await page.keyboard.press('Tab');
      await sleep(100);
      const said = await page.evaluate(() => document.getElementById('say').textContent);
      if (spoken.test(said)) return;
      heard.add(said);
    }
    assert.fail(`the keys never reached a control that says ${spoken} (heard: ${[...heard].join(' | ')})`);
  };

  // The first load as a host that sends brotli sends it (what nearly every phone's browser
  // takes over HTTPS) is held to the budget; as one that sends only gzip does, to its ceiling.
  // Either way it is the sum the build printed, and the worker keeps the same game.
  const hosts = [
    {name: 'from a host that sends brotli', offer: ['br', 'gzip'], encoding: 'br', limit: firstLoadBudget, of: 'the budget'},
    {name: 'from a host that sends only gzip', offer: ['gzip'], encoding: 'gzip', limit: gzipFirstLoadCeiling,
     of: 'the ceiling with gzip only'},
  ];
  for (const kind of hosts) test(`the page that ships, ${kind.name}: its first load brings a main menu that plays, the sum the build printed, within ${kind.of}; the rest follows, each file once`, async (t) => {
    // The page a player downloads, without the test hook: the main menu is played with keys,
    // as a screen reader's user does, and heard in the page's live region.
    const shipped = await startHost(shippedDir, {offer: kind.offer});
    const printed = firstLoad(shippedDir);
    const context = await phone();
    const page = await phonePage(context);
    // What is read only later does not come at all for now: the main menu shows without it.
    shipped.hold(later(shippedDir));
    try {
      await page.goto(shipped.url);
      await page.waitForFunction(() => window.looptrail && window.looptrail.firstFrame !== null, {timeout: 60000});
      await controlled(page);
      assert.match(JSON.stringify(await call(page, {op: 'state'})), /no test hook/, 'the page that ships has a test hook');
      await tabToSpoken(page, /^Start\b/);
      const first = shipped.requests.reduce((sum, r) => sum + r.bytes, 0);
      const firstPaths = new Set(shipped.requests.map((r) => r.path));
      t.diagnostic(`first load: ${(first / 1000).toFixed(1)} KB in ${shipped.requests.length} requests: ` +
                   shipped.requests.map((r) => `${r.path} ${(r.bytes / 1000).toFixed(1)} ${r.encoding || 'as it is'}`).join(', '));
      t.diagnostic(`asked for meanwhile, held: ${shipped.asked.join(', ')}`);
      // Each text and program file came compressed as the host sends it (the bytes counted are
      // those sent, not those the browser decoded), the fonts as they are.
      for (const r of shipped.requests) {
        assert.equal(r.encoding, r.path.endsWith('.woff2') ? null : kind.encoding, `${r.path}: sent ${r.encoding || 'as it is'}`);
      }
      assert.equal(first, printed[kind.encoding], `the first load downloaded ${first} bytes; the build printed ${printed[kind.encoding]}`);
      assert.ok(first <= kind.limit, `the first load downloaded ${first} bytes, over ${kind.of} of ${kind.limit}`);
      for (const file of ['/', '/looptrail.wasm', '/looptrail.js', '/looptrail.data', '/sw.js']) {
        assert.ok(firstPaths.has(file), file);
      }
      assert.ok(shipped.asked.includes('/looptrail-strong.data'), 'the strong tables were not asked for once the game showed');
      // Start opens the level menu, and its first level opens at its tutorial, all from what
      // came: the tutorial's Continue is heard. (Each press is given its time: a Tab right after
      // Enter, while the screen is still changing, moves the focus on over the old screen.)
      await page.keyboard.press('Enter');
      await sleep(3000);
      await tabToSpoken(page, /^1\b/);
      await page.keyboard.press('Enter');
      await sleep(3000);
      await tabToSpoken(page, /^Continue\b/);
      const more = shipped.requests.filter((r) => !firstPaths.has(r.path)).map((r) => r.path);
      assert.deepEqual(more, [], 'the level menu or the first level downloaded more');
    } finally {
      shipped.release();
    }
    // Then the worker keeps the rest, and the page has the tables.
    try {
      await keptAll(page, shippedDir);
      await page.waitForFunction(() => window.looptrail.laterArrived === true, {timeout: 60000});
      const all = shipped.requests.reduce((sum, r) => sum + r.bytes, 0);
      t.diagnostic(`offline set: ${(all / 1000).toFixed(1)} KB in ${shipped.requests.length} requests`);
      assert.equal(all, offlineSet(shippedDir)[kind.encoding], 'the offline set is not the sum the build printed');
      // Each file comes once; the page too, which the worker takes from the browser's cache.
      const seen = new Map();
      for (const r of shipped.requests) {
        const file = r.path === '/' ? '/index.html' : r.path;
        seen.set(file, (seen.get(file) || 0) + 1);
      }
      for (const [file, n] of seen) assert.equal(n, 1, `${file} was downloaded ${n} times`);
      for (const file of later(shippedDir)) assert.ok(seen.has(file), `${file} was never kept`);
    } finally {
      await context.close();
      await shipped.stop();
    }
  });

  test('a round started before the strong tables came plays on, and they come once the network does', async () => {
    const context = await phone();
    const page = await phonePage(context);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    host.hold(['/looptrail-strong.data']);
    try {
      await page.goto(host.url);
      await gameStarted(page);
      await controlled(page);
      await enterFirstLevel(page);
      const state = await playRound(page);
      assert.equal(state.scene, 'Lvl11');
      assert.equal(await page.evaluate(() => window.looptrail.laterArrived), false, 'the tables came while held');
    } finally {
      host.release();
    }
    await page.waitForFunction(() => window.looptrail.laterArrived === true, {timeout: 60000});
    const strong = await call(page, {op: 'strong', level: 'lvl19.json', rounds: 1, table: true});
    assert.equal(strong.error, undefined, JSON.stringify(strong));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('after the first visit has kept everything, the game plays without a network, its tables too', async () => {
    const context = await phone();
    try {
      let page = await phonePage(context);
      await page.goto(host.url);
      await gameStarted(page);
      await controlled(page);
      await keptAll(page);
      await page.close();
      await host.stop();
      page = await phonePage(context);
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(host.url);
      await gameStarted(page);
      await enterFirstLevel(page);
      await playRound(page);
      await page.waitForFunction(() => window.looptrail.laterArrived === true, {timeout: 60000});
      const strong = await call(page, {op: 'strong', level: 'lvl19.json', rounds: 1, table: true});
      assert.equal(strong.error, undefined, JSON.stringify(strong));
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      if (!host.server) await host.start();
      await context.close();
    }
  });

  test('a second launch starts and plays from the cache with the server stopped, the progress kept', async () => {
    const context = await phone();
    try {
      let page = await phonePage(context);
      await page.goto(host.url);
      await gameStarted(page);
      await controlled(page);
      await enterFirstLevel(page);
      const played = await playRound(page);
      await keptAll(page);
      await page.close();

      // Launched again with the host there: nothing but the worker's look for a newer build
      // goes out.
      host.requests.length = 0;
      page = await phonePage(context);
      await page.goto(host.url);
      await gameStarted(page);
      let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main');
      await sleep(500);
      assert.ok(host.requests.length > 0, 'the worker did not look for a newer build');
      assert.deepEqual([...new Set(host.requests.map((r) => `${r.method} ${r.path}`))], ['GET /sw.js']);
      await page.close();

      // And without a network at all.
      await host.stop();
      page = await phonePage(context);
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(host.url);
      await gameStarted(page);
      state = await waitFor(page, 'the main menu without a network', (s) => s.scene === 'Main');
      assert.deepEqual(state.prefs, played.prefs);
      await enterFirstLevel(page);
      state = await playRound(page);
      assert.equal(state.prefs.RoundT, played.prefs.RoundT + 1);
      assert.deepEqual(errors, []);
      await page.close();
    } finally {
      if (!host.server) await host.start();
      await context.close();
    }
  });

  test('an update is taken at the first launch after it is published, never during a round', async () => {
    const context = await phone();
    const page = readFileSync(path.join(dir, 'index.html'), 'utf8');
    const publish = (mark) => {
      writeFileSync(path.join(dir, 'index.html'), page.replace('</html>', `<!-- ${mark} -->\n</html>`));
      return writeServiceWorker(dir);
    };
    const buildOf = (tab) => tab.evaluate(() => (document.documentElement.outerHTML.match(/<!-- (\w+) -->/) || [])[1]);
    try {
      const first = await phonePage(context);
      await first.goto(host.url);
      await gameStarted(first);
      await controlled(first);
      const [before] = await builds(first);
      await enterFirstLevel(first);
      await first.evaluate(() => { window.sameRound = true; });

      // Published while a round is played, and found by the worker's look for it: it waits.
      const second = publish('second');
      await first.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await first.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null),
                                  {timeout: 60000});
      let state = await playRound(first);
      assert.ok(await first.evaluate(() => window.sameRound === true), 'the round\'s page was reloaded');
      assert.equal(state.scene, 'Lvl11');
      assert.ok((await first.evaluate(() => fetch('index.html').then((r) => r.text()))).includes('</html>'));
      assert.equal(await first.evaluate(() => fetch('index.html').then((r) => r.text()).then((t) => t.includes('second'))),
                   false, 'the round\'s page was served a file of the new build');

      // The next launch plays the new build, and only it is kept; the round on the first page
      // goes on undisturbed.
      const next = await phonePage(context);
      await next.goto(host.url);
      await next.waitForFunction(() => document.documentElement.outerHTML.includes('<!-- second -->'), {timeout: 60000});
      await gameStarted(next);
      assert.deepEqual(await builds(next), [`looptrail-${second}`]);
      assert.notEqual(before, `looptrail-${second}`);
      assert.ok(await first.evaluate(() => window.sameRound === true));
      state = await call(first, {op: 'state'});
      assert.equal(state.scene, 'Lvl11');
      await next.close();

      // A host caught half-way through publishing (the worker's list is of a page not there
      // yet) is no build at all: the launch plays the last whole one.
      // (The page with its compressed copies, as the host would send it.)
      publish('third');
      writeFileSync(path.join(dir, 'index.html'), page.replace('</html>', '<!-- half -->\n</html>'));
      writeCompressed(dir);
      const half = await phonePage(context);
      await half.goto(host.url);
      await gameStarted(half);
      await waitFor(half, 'the main menu', (s) => s.scene === 'Main');
      assert.equal(await buildOf(half), 'second');
      assert.deepEqual(await builds(half), [`looptrail-${second}`]);
      await half.close();

      // Published whole, it is taken at the next launch.
      const third = publish('third');
      const whole = await phonePage(context);
      await whole.goto(host.url);
      await whole.waitForFunction(() => document.documentElement.outerHTML.includes('<!-- third -->'), {timeout: 60000});
      await gameStarted(whole);
      assert.deepEqual(await builds(whole), [`looptrail-${third}`]);
      await whole.close();
      await first.close();
    } finally {
      writeFileSync(path.join(dir, 'index.html'), page);
      writeServiceWorker(dir);
      await context.close();
    }
  });

  test('on a phone the installed game keeps the screen awake in a round and a placement is felt', async () => {
    const context = await phone();
    try {
      const page = await feltPhonePage(context, {installed: true, width: 412, height: 915});
      await page.goto(host.url);
      await gameStarted(page);
      let state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                                s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
      await sleep(1500);
      await page.screenshot({path: path.join(shots, 'installed-menu.png')});
      await tap(page, buttonCentre(state, 'Start'));
      assert.equal(await vibrationSwitch(page), true, 'the vibration switch is dead on the installed game');
      assert.equal((await feel(page)).wakeLocks, 0, 'the menu asked to keep the screen on');
      state = await call(page, {op: 'state'});
      await tap(page, buttonCentre(state, 'Level1'));
      await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11' && s.round !== null);
      assert.equal((await feel(page)).wakeLocks, 1, 'the round did not ask to keep the screen on');
      await playRound(page, {shot: path.join(shots, 'installed-round.png')});
      const felt = await feel(page);
      assert.ok(felt.vibrations.includes(15), `no vibration on a placement: ${JSON.stringify(felt.vibrations)}`);
      assert.equal(felt.released, 0, 'the screen was let go during the round');
      await page.keyboard.press('Escape');
      await waitFor(page, 'the level menu again', (s) => s.scene === 'MenuLvls');
      assert.equal((await feel(page)).released, 1, 'the screen was kept on after the level');
      await page.close();
    } finally {
      await context.close();
    }
  });

  test('in a browser tab the game neither vibrates nor holds the screen, and the switch is dead', async () => {
    const context = await phone();
    try {
      const page = await feltPhonePage(context, {installed: false});
      await page.goto(host.url);
      await gameStarted(page);
      const state = await waitFor(page, 'the main menu', (s) => s.scene === 'Main' &&
                                  s.screen.buttons.some((b) => b.name === 'Start' && !b.inactive));
      await tap(page, buttonCentre(state, 'Start'));
      assert.equal(await vibrationSwitch(page), false);
      const level = await call(page, {op: 'state'});
      await tap(page, buttonCentre(level, 'Level1'));
      await waitFor(page, 'the first level', (s) => s.scene === 'Lvl11' && s.round !== null);
      await playRound(page);
      assert.deepEqual(await feel(page), {wakeLocks: 0, released: 0, vibrations: []});
      await page.close();
    } finally {
      await context.close();
    }
  });
});
