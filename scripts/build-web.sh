#!/usr/bin/env bash
# Builds the game for the browser into build/web/ (index.html, looptrail.js, looptrail.wasm,
# looptrail.data with the level files, fonts/), with Debian's emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web
# Debian's emscripten finds its JavaScript parser among Debian's Node modules, which a Node
# installed from elsewhere does not search by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
emcmake cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
echo "Built build/web/: $(du -ch build/web/looptrail.wasm build/web/looptrail.js build/web/looptrail.data \
  build/web/index.html build/web/fonts/*.woff2 | tail -1 | cut -f1) in all;" \
  "$(cat build/web/looptrail.wasm build/web/looptrail.js build/web/looptrail.data build/web/index.html \
  | gzip -9 | wc -c | awk '{printf "%.0f KB", $1 / 1000}') compressed, with fonts of" \
  "$(cat build/web/fonts/*.woff2 | wc -c | awk '{printf "%.0f KB", $1 / 1000}')"
