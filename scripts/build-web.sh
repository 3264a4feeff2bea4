#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, manifest.webmanifest, sw.js,
# looptrail.js, looptrail.wasm, looptrail.data with the level files, fonts/, icons/, and the
# .br and .gz copies of the text and program files), with
# Debian's emscripten; the icons with a native build of looptrail-icons. Then the same page
# with the browser tests' hook into build/web-hooked/ (the preset web-hooked), which the
# browser tests and benchmarks drive; build/web/ is the page that ships.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web
# Debian's emscripten finds its JavaScript parser among Debian's Node modules, which a Node
# installed from elsewhere does not search by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6
for preset in web web-hooked; do
  emcmake cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done
# The installed game's icons, drawn from the logo by the game's own canvas (a native build
# of that one tool).
cmake --preset web-icons >/dev/null
cmake --build --preset web-icons -j"$jobs" --target looptrail-icons
for dir in build/web build/web-hooked; do
  SDL_VIDEODRIVER=dummy build/web-icons/looptrail-icons "$dir/icons"
done
# The service worker names the build by its files' hashes, and each text and program file is
# written compressed beside itself (FILE.br, brotli at quality 11; FILE.gz, gzip at level 9) for
# a host to send as it is; then the size of the first visit, the sum of what a browser
# downloads, file by file, from a host that sends brotli and from one that sends only gzip: of
# the page that ships.
node tools/web/offline.mjs build/web-hooked --quiet
node tools/web/offline.mjs build/web
