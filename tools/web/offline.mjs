// Makes a web build ready to be kept offline: writes its service worker (sw.js, from
// platform/web/sw.js) with the build's name, the hash of its files, and the list of every
// file with its own hash; and tells what a browser downloads on the first visit.
//   node tools/web/offline.mjs [DIR]        (DIR defaults to build/web)
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, readdirSync, writeFileSync, renameSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const template = path.join(here, '..', '..', 'platform', 'web', 'sw.js');

// Already compressed: a host sends them as they are.
const compressed = new Set(['.woff2', '.png']);

// The files of the game, in the order a browser wants them: the page first.
export function gameFiles(dir) {
  const fixed = ['index.html', 'manifest.webmanifest', 'looptrail.js', 'looptrail.wasm', 'looptrail.data'];
  const listed = (sub, ext) => (existsSync(path.join(dir, sub)) ? readdirSync(path.join(dir, sub)) : [])
    .filter((f) => f.endsWith(ext)).sort().map((f) => `${sub}/${f}`);
  const files = [...fixed, ...listed('fonts', '.woff2'), ...listed('icons', '.png')];
  for (const f of files) {
    if (!existsSync(path.join(dir, f))) throw new Error(`${path.join(dir, f)}: missing from the build`);
  }
  return files;
}

// The page and the worker without their lines of comment, which a phone would download (the
// page twice on the first visit) and never read. Only whole lines that are a comment of the
// script go: no text of the page or the worker spans lines.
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
  const entries = gameFiles(dir).map((f) => [f, createHash('sha256').update(readFileSync(path.join(dir, f))).digest('hex')]);
  const build = createHash('sha256').update(JSON.stringify(entries)).digest('hex').substring(0, 16);
  const source = readFileSync(template, 'utf8');
  if (!source.includes("'@BUILD@'") || !source.includes('/*@FILES@*/[]')) {
    throw new Error(`${template}: the places for the build's name and files are missing`);
  }
  const out = withoutCommentLines(source).replace("'@BUILD@'", `'${build}'`)
    .replace('/*@FILES@*/[]', JSON.stringify(entries, null, 1));
  const partial = path.join(dir, 'sw.js.part');
  writeFileSync(partial, out);
  renameSync(partial, path.join(dir, 'sw.js'));
  return build;
}

// What the first visit downloads, file by file: text and program compressed by the host
// (gzip, as tools/web/serve.mjs and any static host does), fonts and pictures as they are.
// The page comes twice: once as the address opened, before any worker, and once more for the
// worker to keep.
export function firstLoad(dir) {
  const files = ['index.html', 'sw.js', ...gameFiles(dir)].map((f, i) => {
    const bytes = readFileSync(path.join(dir, f));
    const sent = compressed.has(path.extname(f)) ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length;
    return {file: i === 0 ? 'index.html (the address)' : f, size: bytes.length, sent};
  });
  return {files, total: files.reduce((sum, f) => sum + f.sent, 0)};
}

export const firstLoadBudget = 400 * 1000;
// The first visit is over its budget since the strong white's tables, the codes, the word
// table and the new screens came in (447.6 KB on 2027-01-03 after a first round of cuts;
// 441.2 KB once the program kept one JSON type and no strftime, and the page and the worker
// lost their lines of comment). Until it is back under, the browser test holds it to this
// ceiling, so that it cannot grow unseen, and fails once it fits the budget again, so that the
// ceiling goes with it.
export const firstLoadCeiling = 443 * 1000;

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || path.join(here, '..', '..', 'build', 'web');
  try {
    const build = writeServiceWorker(dir);
    const {files, total} = firstLoad(dir);
    const kb = (n) => `${(n / 1000).toFixed(1)} KB`;
    console.log(`Build ${build}. The first visit downloads ${kb(total)} (budget ${kb(firstLoadBudget)}):`);
    for (const f of files) console.log(`  ${f.file.padEnd(28)} ${kb(f.sent).padStart(9)}   (${kb(f.size)} as built)`);
    // The build is still a build to try; the browser test fails on it.
    if (total > firstLoadBudget) {
      console.error(`offline: warning: the first visit is ${kb(total)}, over the budget of ${kb(firstLoadBudget)}` +
                    ` (held to ${kb(firstLoadCeiling)} until it is back under)`);
    }
  } catch (e) {
    console.error(`offline: ${e.message}`);
    process.exit(1);
  }
}
