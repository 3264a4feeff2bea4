#!/usr/bin/env bash
# The strong white of looptrail-sim (--auto-white best) against the level tool's: every
# shipped level played with seeds 1 to 200 by the headless runner, its win rate set beside
# the strong win rate of `looptrail-levels balance` (build/balance.json, from
# scripts/balance.sh). They are the same player; a level where they differ by more than a
# point is named and the check fails. The runner plays the balance's rounds as they are
# played: it taps as soon as its turn comes (--think 0), and on a turn-based level it first
# taps once while the spots show, hurrying the reveal as the balance's eager white does. A
# round's result can turn on the frame its lines start in (the lines meet on the physics
# clock, 50 steps a second, while they move every frame), so both must start them in the
# same frame for the figures to be the same.
#   bash scripts/balance.sh && bash scripts/strong_check.sh [SEEDS (default 200)]
# PRESET names the build to play with (release).
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-200}"
[[ "$seeds" =~ ^[0-9]+$ && "$seeds" -ge 1 ]] || { echo "usage: scripts/strong_check.sh [SEEDS]" >&2; exit 2; }
jobs="${JOBS:-$(nproc)}"
balance=build/balance.json
[ -f "$balance" ] || { echo "strong_check: no $balance: run bash scripts/balance.sh first" >&2; exit 1; }
preset="${PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$jobs" --target looptrail-sim
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# A copy: a build while the check runs leaves it alone.
cp "./build/$preset/looptrail-sim" "$out/looptrail-sim"
sim="$out/looptrail-sim"
# One file per round, holding the level file and the result.
mkdir "$out/rounds"
for file in levels/data/*.json; do
  for seed in $(seq 1 "$seeds"); do echo "$file $seed"; done
done | xargs -P "$jobs" -n 2 sh -c \
  'hurry=""; grep -q "\"kind\": \"turn-based\"" "$2" && hurry="--tap 0:0,0"
   "$0" "$2" --seed "$3" --auto-white best --think 0 $hurry --set tutos=1 --set tutot=1 --ads none \
     | python3 -c "import json, sys; print(sys.argv[1], json.load(sys.stdin)[\"result\"])" "$2" \
     > "$1/$(basename "$2")-$3.txt"' "$sim" "$out/rounds" 2>/dev/null || true
cat "$out"/rounds/*.txt > "$out/results.txt"
python3 - "$balance" "$out/results.txt" "$seeds" <<'PY'
import json, os, sys
balance = {os.path.basename(l["file"]): l for l in json.load(open(sys.argv[1]))["levels"]}
wins, rounds, broken = {}, {}, 0
for line in open(sys.argv[2]):
    if len(line.split()) != 2:  # a round whose runner gave no report
        broken += 1
        continue
    file, result = line.split()
    name = os.path.basename(file)
    rounds[name] = rounds.get(name, 0) + 1
    wins[name] = wins.get(name, 0) + (result == "white")
worst, failed = 0.0, []
print(f"{'level':10} {'sim':>7} {'balance':>8} {'diff':>6}")
for name in sorted(rounds):
    sim = 100.0 * wins[name] / rounds[name]
    tool = balance[name]["strong"]["win"] if name in balance else float("nan")
    diff = sim - tool
    worst = max(worst, abs(diff))
    print(f"{name:10} {sim:7.1f} {tool:8.1f} {diff:+6.1f}")
    if not abs(diff) <= 1.0 or rounds[name] != int(sys.argv[3]):
        failed.append(name)
print(f"largest difference {worst:.1f} points over {sys.argv[3]} seeds")
if broken:
    print(f"{broken} rounds gave no report")
    failed.append("rounds without a report")
if failed:
    print("more than a point apart: " + ", ".join(failed))
    sys.exit(1)
PY
