#!/usr/bin/env bash
# Shoots the same moments of the game with a given looptrail program, for comparing the
# drawing before and after a change (tools/shots/compare.sh does both and compares).
#
#   tools/shots/moments.sh ./build/release/looptrail OUTDIR [--size WxH]
#
# The moments: the logo, the main menu, the level menu and its options, a level's start and
# the cover that leaves it; a turn-based round of three dots a side (lvl117) waiting for
# white, its lines running, its result; a single-placement round (lvl123) running; a replay
# turned and mirrored (lvl12).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 LOOPTRAIL OUTDIR [--size WxH]" >&2
  exit 2
fi
game="$1"
out="$2"
shift 2
mkdir -p "$out"
levels="$(cd "$(dirname "$0")/../../levels/data" && pwd)"
# LOOPTRAIL_SHOTS_IN_WINDOW=1 draws them in a window instead (a display is needed then).
if [ "${LOOPTRAIL_SHOTS_IN_WINDOW:-}" = 1 ]; then export SDL_AUDIODRIVER=dummy; else export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy; fi

"$game" --offscreen "$@" --seed 3 --until 17 \
  --shot 0.5:"$out/01-logo.png" --shot 3:"$out/02-main.png" --press 3.5:Start \
  --shot 8:"$out/03-level-menu.png" --press 8.5:Options --shot 9.5:"$out/04-options.png" --back 10 \
  --press 11:Level1 --shot 15:"$out/05-level-start.png" --back 15.5 --shot 15.6:"$out/06-leaving.png" \
  --report "$out/run.json" >/dev/null

# The stage introductions seen, so that the rounds themselves are on the screen.
round=(--level "$levels/lvl117.json" --seed 5 --set tutot=1 --tap 1.6:1.99,1.15 --tap 3.1:0,-2.3 --tap 4.6:-1.99,1.15)
"$game" --screenshot "$out/07-placement-wait.png" --at 2.2 "${round[@]}" "$@"
"$game" --screenshot "$out/08-lines-running.png" --at 6.2 "${round[@]}" "$@"
"$game" --screenshot "$out/09-result.png" --at 9 "${round[@]}" "$@"
"$game" --screenshot "$out/10-single-placement.png" --at 5 --level "$levels/lvl123.json" --seed 3 \
  --tap 2.7:-1.35,-1.86 --tap 3.2:1.35,1.86 "$@"
"$game" --screenshot "$out/11-replay-turned.png" --at 3 --level "$levels/lvl12.json" --seed 5 --set Lvl12=1 \
  --set tutos=1 "$@"
echo "$out: 11 moments"
