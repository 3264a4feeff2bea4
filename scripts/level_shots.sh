#!/usr/bin/env bash
# One picture per shipped level, offscreen, at its first placement: the computer's first dot
# down (on a single-placement level black's three), the stage introductions closed, the
# first level's guide shown as a new player meets it. Look at every one: the whole shape on
# screen, nothing drawn over anything else.
#   bash scripts/level_shots.sh [OUT_DIR (default build/level-shots)] [SECONDS (default 9)]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/level-shots}"
at="${2:-9}"
game=./build/tests/looptrail
[[ -x "$game" ]] || { echo "build the tests preset first (cmake --build --preset tests)" >&2; exit 2; }
mkdir -p "$out"
n=0
while read -r key; do
    [[ -z "$key" || "$key" == \#* ]] && continue
    file="levels/data/${key,,}.json"
    SDL_VIDEODRIVER=dummy "$game" --screenshot "$out/$(printf '%02d' $((n + 1)))-$key.png" --at "$at" \
        --set tutos=1 --set tutot=1 --level "$file"
    n=$((n + 1))
done < levels/data/menu-order.txt
echo "wrote $n pictures to $out"
