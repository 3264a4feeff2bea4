#!/usr/bin/env bash
# The long run of the checks the test command runs briefly: fuzzes the level loader (with the
# first seconds of every level it builds), the save reader and the level code reader, soaks
# every shipped level, and lets the monkey play the whole game (four minutes of random taps, drags, wheels and back
# presses a run, one run per soak seed, from seed 100 on, past the test command's 24), all
# built with the address and undefined-behaviour sanitizers.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET (default 1800)] [SEEDS (default 500)]
# The monkey alone, for as many runs as one likes:
#   build/sanitize/looptrail-monkey build/sanitize/looptrail --runs 300 --first-seed 100 --seconds 240
# New inputs the fuzzers find are kept in build/sanitize/fuzz-corpus; a crash leaves its input
# as crash-* in the current folder, to be replayed with the same program and that file.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-1800}"
seeds="${2:-500}"
[[ "$seconds" =~ ^[0-9]+$ && "$seeds" =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [SEEDS]" >&2; exit 2; }
bash scripts/deps.sh test
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)" --target looptrail-fuzz-level looptrail-fuzz-prefs looptrail-fuzz-level-code looptrail-soak \
  looptrail looptrail-monkey
build=build/sanitize
flags=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -max_total_time="$seconds")
"$build/tests/fuzz/looptrail-fuzz-level" "${flags[@]}" -dict=tests/fuzz/level.dict "$build/fuzz-corpus/level" levels/data \
    tests/fuzz/level_seeds
"$build/tests/fuzz/looptrail-fuzz-prefs" "${flags[@]}" "$build/fuzz-corpus/prefs" tests/fuzz/prefs_seeds
"$build/tests/fuzz/looptrail-fuzz-level-code" "${flags[@]}" "$build/fuzz-corpus/level-code" tests/fuzz/level_code_seeds
"$build/looptrail-soak" --seeds "$seeds"
"$build/looptrail-monkey" "$build/looptrail" --runs "$seeds" --first-seed 100 --seconds 240
