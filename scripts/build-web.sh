#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, manifest.webmanifest, sw.js,
# looptrail.js, looptrail.wasm, looptrail.data with the level files, fonts/, icons/), with
# Debian's emscripten; the icons with a native build of looptrail-icons.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web
# Debian's emscripten finds its JavaScript parser among Debian's Node modules, which a Node
# installed from elsewhere does not search by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
# The installed game's icons, drawn from the logo by the game's own canvas (a native build
# of that one tool).
cmake --preset web-icons >/dev/null
cmake --build --preset web-icons -j"$jobs" --target looptrail-icons
SDL_VIDEODRIVER=dummy build/web-icons/looptrail-icons build/web/icons
# The service worker names the build by its files' hashes; then the size of the first visit,
# the sum of what a browser downloads, file by file.
node tools/web/offline.mjs build/web
