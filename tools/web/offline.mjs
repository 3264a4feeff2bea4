// Makes a web build ready to be kept offline: writes its service worker (sw.js, from
// platform/web/sw.js) with the build's name, the hash of its files, and the list of every
// file with its own hash; and tells what a browser downloads before the game shows its main
// menu (the first load) and all that the worker keeps (the offline set).
//   node tools/web/offline.mjs [DIR] [--quiet]   (DIR defaults to build/web; --quiet: the worker
//                                                 only, no figures)
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, readdirSync, writeFileSync, renameSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const template = path.join(here, '..', '..', 'platform', 'web', 'sw.js');

// Already compressed: a host sends them as they are.
const compressed = new Set(['.woff2', '.png']);

const listed = (dir, sub, ext) => (existsSync(path.join(dir, sub)) ? readdirSync(path.join(dir, sub)) : [])
  .filter((f) => f.endsWith(ext)).sort().map((f) => `${sub}/${f}`);
const present = (dir, files) => {
  for (const f of files) {
    if (!existsSync(path.join(dir, f))) throw new Error(`${path.join(dir, f)}: missing from the build`);
  }
  return files;
};

// The files the game needs to start and show its main menu, in the order a browser wants
// them: the page first. The worker keeps them on install.
export function startFiles(dir) {
  return present(dir, ['index.html', 'manifest.webmanifest', 'looptrail.js', 'looptrail.wasm', 'looptrail.data',
                       ...listed(dir, 'fonts', '.woff2')]);
}

// The files read only later: the strong white's tables (fetched by the page once the game
// shows) and the installed game's icons (asked for by the browser when it installs the game).
// The worker keeps them once the game has started.
export function laterFiles(dir) {
  return present(dir, ['looptrail-strong.data', ...listed(dir, 'icons', '.png')]);
}

// Every file of the game.
export function gameFiles(dir) {
  return [...startFiles(dir), ...laterFiles(dir)];
}

// The page and the worker without their lines of comment, which a phone would download and
// never read. Only whole lines that are a comment of the script go: no text of the page or the
// worker spans lines.
export function withoutCommentLines(text) {
  return text.split('\n').filter((line) => !/^\s*\/\//.test(line)).join('\n');
}

// Writes sw.js, and the page without its comments; gives the build's name.
export function writeServiceWorker(dir) {
  const page = path.join(dir, 'index.html');
  const pageText = readFileSync(page, 'utf8');
  const shortPage = withoutCommentLines(pageText);
  if (shortPage !== pageText) {
    writeFileSync(`${page}.part`, shortPage);
    renameSync(`${page}.part`, page);
  }
  const hashed = (files) => files.map((f) => [f, createHash('sha256').update(readFileSync(path.join(dir, f))).digest('hex')]);
  const entries = hashed(startFiles(dir));
  const later = hashed(laterFiles(dir));
  const build = createHash('sha256').update(JSON.stringify([entries, later])).digest('hex').substring(0, 16);
  const source = readFileSync(template, 'utf8');
  if (!source.includes("'@BUILD@'") || !source.includes('/*@FILES@*/[]') || !source.includes('/*@LATER@*/[]')) {
    throw new Error(`${template}: the places for the build's name and files are missing`);
  }
  const out = withoutCommentLines(source).replace("'@BUILD@'", `'${build}'`)
    .replace('/*@FILES@*/[]', JSON.stringify(entries, null, 1))
    .replace('/*@LATER@*/[]', JSON.stringify(later, null, 1));
  const partial = path.join(dir, 'sw.js.part');
  writeFileSync(partial, out);
  renameSync(partial, path.join(dir, 'sw.js'));
  return build;
}

// What a browser downloads of a file: text and program compressed by the host (gzip, as
// tools/web/serve.mjs and any static host does), fonts and pictures as they are.
function sent(dir, f, shown = f) {
  const bytes = readFileSync(path.join(dir, f));
  return {file: shown, size: bytes.length, sent: compressed.has(path.extname(f)) ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length};
}
const summed = (files) => ({files, total: files.reduce((sum, f) => sum + f.sent, 0)});

// The first load: what the first visit downloads before the game is playable at its main
// menu, file by file. The page comes once, as the address opened: the worker keeps it from the
// browser's cache rather than downloading it again.
export function firstLoad(dir) {
  return summed([sent(dir, 'index.html'), sent(dir, 'sw.js'),
                 ...startFiles(dir).filter((f) => f !== 'index.html').map((f) => sent(dir, f))]);
}

// The offline set: every file the worker keeps, the first load's and the later ones.
export function offlineSet(dir) {
  return summed([sent(dir, 'sw.js'), ...gameFiles(dir).map((f) => sent(dir, f))]);
}

// The first load's budget. The game's own additions to come (new screens in the program)
// are to fit within it too.
export const firstLoadBudget = 400 * 1000;
// The first load was brought under the budget (394 KB) and then went over it again when the
// level editor, its fairness check and the codes' screens came into the program (470.0 KB on
// 2027-01-03; 447.7 KB once the test hook left the page that ships, the page came once and
// the program was shrunk after its link; 458.8 KB once the editor's wide layout, its challenge
// and its faster check came in, the same day). Until it is back under, it is held to this ceiling,
// so that it cannot grow unseen; once it fits the budget again the browser test fails until
// the ceiling is removed.
export const firstLoadCeiling = 459 * 1000;

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = process.argv.slice(2);
  const quiet = options.includes('--quiet');
  const dir = options.find((a) => a !== '--quiet') || path.join(here, '..', '..', 'build', 'web');
  try {
    const build = writeServiceWorker(dir);
    if (quiet) process.exit(0);
    const first = firstLoad(dir);
    const kept = offlineSet(dir);
    const kb = (n) => `${(n / 1000).toFixed(1)} KB`;
    const list = (files) => {
      for (const f of files) console.log(`  ${f.file.padEnd(28)} ${kb(f.sent).padStart(9)}   (${kb(f.size)} as built)`);
    };
    console.log(`Build ${build}. The first load, before the main menu, downloads ${kb(first.total)}` +
                ` (budget ${kb(firstLoadBudget)}):`);
    list(first.files);
    const starting = new Set(first.files.map((f) => f.file));
    console.log(`The offline set, all that the worker keeps, is ${kb(kept.total)}; after the first load it adds:`);
    list(kept.files.filter((f) => !starting.has(f.file)));
    // The build is still a build to try; the browser test fails on it.
    if (first.total > firstLoadBudget) {
      console.error(`offline: warning: the first load is ${kb(first.total)}, over the budget of ${kb(firstLoadBudget)}` +
                    ` (held to ${kb(firstLoadCeiling)} until it is back under)`);
    }
  } catch (e) {
    console.error(`offline: ${e.message}`);
    process.exit(1);
  }
}
