#!/usr/bin/env bash
# Builds Looptrail and opens the game. Extra arguments go to the game
# (for example --fullscreen, or --prefs my-save.json for another save).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target looptrail looptrail-sim
exec ./build/release/looptrail "$@"
