#!/usr/bin/env bash
# Builds Looptrail and runs every test: first with g++ and libstdc++, then with clang 14 and
# libc++ 14 (the compiler of the web build), both with warnings as errors; then the core tests,
# a short soak of every level and a minute of fuzzing with clang 14 under the address and
# undefined-behaviour sanitizers (scripts/fuzz.sh is the long run; the checks that replay every
# shipped level run in the first two builds only); then builds the web game
# and plays it in the system's Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs="$(nproc)"

cmake --preset tests
cmake --build --preset tests -j"$jobs"
ctest --preset tests -j"$jobs"

cmake --preset tests-clang
cmake --build --preset tests-clang -j"$jobs"
ctest --preset tests-clang -j"$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

# The web build, played in the system's Chromium at a phone's size (tests/web/): the same
# rounds as the headless runner built above, tap for tap.
bash scripts/build-web.sh
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
LOOPTRAIL_SIM=build/tests/looptrail-sim node --test tests/web/browser.test.mjs
