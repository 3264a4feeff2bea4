#!/usr/bin/env bash
# The long balance run of the shipped levels: builds the level tool and plays every level
# of the menu order against the computer, 200 seeds for a random and a strong white, on
# every core (or as many as JOBS says). The table goes to the terminal, the figures to
# build/balance.json.
#   bash scripts/balance.sh [SEEDS (default 200)]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-200}"
[[ "$seeds" =~ ^[0-9]+$ && "$seeds" -ge 1 ]] || { echo "usage: scripts/balance.sh [SEEDS]" >&2; exit 2; }
jobs="${JOBS:-$(nproc)}"
bash scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target looptrail-levels
./build/release/tools/levels/looptrail-levels check levels/data/*.json
exec ./build/release/tools/levels/looptrail-levels balance levels/data/*.json --seeds "$seeds" --jobs "$jobs" \
    --json build/balance.json
