#!/usr/bin/env bash
# Shoots the twelve reference frames of the golden record with a given looptrail program:
# the menus in both languages, the options and how-to-play panels, the achievements screen, a
# round's lines running, the round-over and level-complete panels, the house card, the first
# level's tutorial and a stage introduction.
#
#   tools/golden/frames.sh LOOPTRAIL OUTDIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LOOPTRAIL OUTDIR" >&2; exit 2; }
game="$1" out="$2"
mkdir -p "$out"
levels="$(cd "$(dirname "$0")/../../levels/data" && pwd)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LOOPTRAIL_LEVELS="${LOOPTRAIL_LEVELS:-$levels}"
pids=()

"$game" --offscreen --seed 3 --until 20 \
  --shot 3:"$out/01-main-en.png" --press 3.5:Start --shot 8:"$out/02-level-menu-en.png" \
  --press 8.5:Options --press 9.2:InfoButton --shot 10:"$out/03-how-to-play-en.png" --press 10.5:CloseInfo \
  --press 11:CloseOptions --press 12:Achievements --shot 13:"$out/04-achievements-en.png" --back 13.5 \
  --press 14.5:Level1 --shot 18.5:"$out/05-first-tutorial-en.png" >/dev/null &
pids+=($!)

"$game" --offscreen --seed 3 --until 10 --lang tr --set LangState=1 \
  --shot 3:"$out/06-main-tr.png" --press 3.5:Start --shot 8:"$out/07-level-menu-tr.png" \
  --press 8.5:Options --shot 9.5:"$out/08-options-tr.png" >/dev/null &
pids+=($!)

# "Two gates" won twice from the level menu (as the offscreen tests win it): the level-complete
# panel, then the house card.
"$game" --offscreen --seed 1 --until 31 --set Lvl111=3 --press 1:Start --press 6:Level12 \
  --tap 9.5:124,808 --tap 11:920,738 --press 19:Again --tap 21.03:654,1387 --tap 22.53:389,545 \
  --shot 29.3:"$out/09-level-complete.png" --shot 30.6:"$out/10-house-card.png" >/dev/null &
pids+=($!)

round=(--level "$levels/lvl117.json" --seed 5 --tap 1.6:1.99,1.15 --tap 3.1:0,-2.3 --tap 4.6:-1.99,1.15)
"$game" --screenshot "$out/11-stage-tutorial.png" --at 2.2 --level "$levels/lvl117.json" --seed 5 &
pids+=($!)
"$game" --screenshot "$out/12-round-over.png" --at 9 --set tutot=1 "${round[@]}" &
pids+=($!)
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" = 0 ] || { echo "$0: a shot failed" >&2; exit 1; }
echo "$out: 12 frames"
