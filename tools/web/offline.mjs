// Makes a web build ready to be kept offline: writes its service worker (sw.js, from
// platform/web/sw.js) with the build's name, the hash of its files, and the list of every
// file with its own hash; writes each text and program file compressed beside itself
// (FILE.br, brotli at quality 11, and FILE.gz, gzip at level 9) for a host to send as they are;
// and tells what a browser downloads before the game shows its main menu (the first load) and
// all that the worker keeps (the offline set), as a host that sends brotli sends them and as
// one that sends only gzip does.
//   node tools/web/offline.mjs [DIR] [--quiet]   (DIR defaults to build/web; --quiet: the worker
//                                                 only, no figures)
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, readdirSync, renameSync, rmSync, statSync, utimesSync, writeFileSync} from 'node:fs';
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

// Writes sw.js, and the page without its comments, and then every file compressed beside
// itself (writeCompressed); gives the build's name.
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
  writeCompressed(dir);
  return build;
}

// The encodings written beside each file a host compresses, with their suffixes: brotli for a
// browser that accepts it (every current one, over HTTPS), gzip for one that does not or a host
// that sends no brotli.
export const encodings = [
  {name: 'br', suffix: '.br', compress: (bytes) => zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
   decompress: (bytes) => zlib.brotliDecompressSync(bytes)},
  {name: 'gzip', suffix: '.gz', compress: (bytes) => zlib.gzipSync(bytes, {level: 9}),
   decompress: (bytes) => zlib.gunzipSync(bytes)},
];
const isCompressed = (f) => compressed.has(path.extname(f));

// The files of the build a host compresses: every file of the game and the worker, but the
// fonts and pictures, which are compressed already.
export function compressibleFiles(dir) {
  return ['sw.js', ...gameFiles(dir)].filter((f) => !isCompressed(f));
}

// Writes FILE.br and FILE.gz beside each file a host compresses, but where the copy there
// already decodes to the file (then only dated as new as the file, which tools/web/serve.mjs
// asks of a copy it sends); removes those left beside a file no longer there.
export function writeCompressed(dir) {
  for (const f of compressibleFiles(dir)) {
    const file = path.join(dir, f);
    const bytes = readFileSync(file);
    const changed = statSync(file).mtimeMs;
    for (const {suffix, compress, decompress} of encodings) {
      const out = file + suffix;
      let same = false;
      try {
        same = existsSync(out) && decompress(readFileSync(out)).equals(bytes);
      } catch (e) {
        // Not a compressed file at all: written afresh.
      }
      if (same) {
        if (statSync(out).mtimeMs < changed) utimesSync(out, new Date(), new Date());
        continue;
      }
      writeFileSync(`${out}.part`, compress(bytes));
      renameSync(`${out}.part`, out);
    }
  }
  const leftOver = (sub) => {
    for (const entry of readdirSync(path.join(dir, sub), {withFileTypes: true})) {
      const rel = path.join(sub, entry.name);
      if (entry.isDirectory()) {
        leftOver(rel);
      } else if (encodings.some(({suffix}) => entry.name.endsWith(suffix)) &&
                 !existsSync(path.join(dir, rel.substring(0, rel.lastIndexOf('.'))))) {
        rmSync(path.join(dir, rel));
      }
    }
  };
  leftOver('.');
}

// What a browser downloads of a file: as the host sends it, in each encoding (br, gzip) the
// build wrote beside it, or as it is for the fonts and pictures.
function sent(dir, f, shown = f) {
  const file = path.join(dir, f);
  const size = statSync(file).size;
  const of = {file: shown, size};
  for (const {name, suffix} of encodings) {
    if (isCompressed(f)) {
      of[name] = size;
    } else if (existsSync(file + suffix)) {
      of[name] = statSync(file + suffix).size;
    } else {
      throw new Error(`${file + suffix}: missing from the build (tools/web/offline.mjs writes it)`);
    }
  }
  return of;
}
const summed = (files) => {
  const totals = {files};
  for (const {name} of encodings) totals[name] = files.reduce((sum, f) => sum + f[name], 0);
  return totals;
};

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

// The first load's budget, as a host that sends brotli sends it (what the browser tests' host
// does, and nearly every phone's browser over HTTPS takes). The game's own additions to come
// (new screens in the program) are to fit within it too.
export const firstLoadBudget = 400 * 1000;
// As a host that sends only gzip sends it, the first load is over the budget: 458.8 KB on
// 2027-01-03, when the level editor, its fairness check, its wide layout and its challenge and
// the codes' screens had come into the program (brotli sends the same files in 368.8 KB); 459.8 KB
// with the remade levels and the daily's dates the same day. So
// that it cannot grow unseen either, it is held to this ceiling, to be lowered as the program
// shrinks; the browser test checks both.
export const gzipFirstLoadCeiling = 460 * 1000;

const kb = (n) => `${(n / 1000).toFixed(1)} KB`;

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const options = process.argv.slice(2);
  const quiet = options.includes('--quiet');
  const dir = options.find((a) => a !== '--quiet') || path.join(here, '..', '..', 'build', 'web');
  try {
    const build = writeServiceWorker(dir);
    if (quiet) process.exit(0);
    const first = firstLoad(dir);
    const kept = offlineSet(dir);
    const list = (files) => {
      console.log(`  ${''.padEnd(28)} ${'brotli'.padStart(9)} ${'gzip only'.padStart(10)}   as built`);
      for (const f of files) {
        console.log(`  ${f.file.padEnd(28)} ${kb(f.br).padStart(9)} ${kb(f.gzip).padStart(10)}   ${kb(f.size)}`);
      }
    };
    console.log(`Build ${build}. The first load, before the main menu, downloads ${kb(first.br)} from a host that` +
                ` sends brotli (budget ${kb(firstLoadBudget)}), ${kb(first.gzip)} from one that sends only gzip` +
                ` (held to ${kb(gzipFirstLoadCeiling)}):`);
    list(first.files);
    const starting = new Set(first.files.map((f) => f.file));
    console.log(`The offline set, all that the worker keeps, is ${kb(kept.br)} (${kb(kept.gzip)} with gzip only);` +
                ' after the first load it adds:');
    list(kept.files.filter((f) => !starting.has(f.file)));
    // The build is still a build to try; the browser test fails on it.
    if (first.br > firstLoadBudget) {
      console.error(`offline: warning: the first load is ${kb(first.br)} with brotli, over the budget of ${kb(firstLoadBudget)}`);
    }
    if (first.gzip > gzipFirstLoadCeiling) {
      console.error(`offline: warning: the first load is ${kb(first.gzip)} with gzip only, over its ceiling of` +
                    ` ${kb(gzipFirstLoadCeiling)}`);
    }
  } catch (e) {
    console.error(`offline: ${e.message}`);
    process.exit(1);
  }
}
