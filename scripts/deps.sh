#!/usr/bin/env bash
# Installs the Debian packages Looptrail needs, once: packages already there are left alone.
# Usage: scripts/deps.sh build|play|test|web|bench
set -euo pipefail

common=(build-essential cmake pkg-config nlohmann-json3-dev libsdl2-dev libsdl2-ttf-dev libpng-dev
        zlib1g-dev fonts-dejavu-core)
# The web build: Debian's emscripten, binaryen's wasm-opt that shrinks the program once more
# after the link, the font tools that cut the web fonts, terser that shortens the page's
# script, and the system's Chromium for the browser tests (driven from Node; nothing downloads
# a browser).
web=(emscripten binaryen fonttools python3-fonttools python3-brotli node-terser chromium)
case "${1:-build}" in
  # xdg-open, which opens our pages and the feedback mail with the desktop's applications.
  play)  wanted=("${common[@]}" xdg-utils) ;;
  test)  wanted=("${common[@]}" libgtest-dev libgmock-dev libbenchmark-dev clang-14 libc++-14-dev libc++abi-14-dev
               libclang-rt-14-dev "${web[@]}") ;;
  # The web page's icons are drawn by a native tool on the SDL front end's canvas.
  web)   wanted=("${common[@]}" "${web[@]}") ;;
  # The benchmarks' window runs on a virtual X server (xvfb-run; xauth for its -a).
  bench) wanted=("${common[@]}" libbenchmark-dev libx11-dev xvfb xauth) ;;
  *)     wanted=("${common[@]}") ;;
esac
# Node and npm run the browser tests; a Node from elsewhere than Debian (with its own npm) does too.
if [ "${1:-build}" = test ] || [ "${1:-build}" = web ]; then
  command -v node >/dev/null && command -v npm >/dev/null || wanted+=(nodejs npm)
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Packages missing (${missing[*]}) and no sudo to install them" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
