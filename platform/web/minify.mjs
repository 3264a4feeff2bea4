// Shortens the page's script (the emscripten runtime with the game's library) by renaming its
// names and folding its code, as the optimiser does the program's: a phone downloads it before
// the first frame. `Module`, which the page sets before the script runs, keeps its name.
//   node minify.mjs looptrail.js          (with Debian's terser among Node's modules)
import {createRequire} from 'node:module';
import {readFileSync, renameSync, writeFileSync} from 'node:fs';

const require = createRequire(import.meta.url);
const file = process.argv[2];
try {
  const {minify} = require('terser');
  const result = await minify(readFileSync(file, 'utf8'), {
    ecma: 2017,
    mangle: {toplevel: true, reserved: ['Module']},
    compress: {passes: 2, toplevel: true},
    format: {comments: false},
  });
  writeFileSync(`${file}.part`, result.code);
  renameSync(`${file}.part`, file);
} catch (e) {
  console.error(`minify: ${file}: ${e.message}`);
  process.exit(1);
}
