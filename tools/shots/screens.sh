#!/usr/bin/env bash
# Shoots every screen of the game at the phone, tablet and window sizes, in both languages:
#
#   tools/shots/screens.sh ./build/tests/looptrail OUTDIR [SIZE...]
#
# SIZE defaults to 412x915 1080x2400 1536x2048 1920x1080. Each size and language goes to
# OUTDIR/SIZE-LANG/: the main menu, the level menu, its options, the achievements, the first
# level under its tutorial, the second level's introduction of junctions, its pause panel,
# a round's result panel, the next-level cover, and the house card after a completion; the
# codes: the daily round with its date, its share text, the challenge of a round, a friend's
# challenge with the share to beat and both shares at its end.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 LOOPTRAIL OUTDIR [SIZE...]" >&2
  exit 2
fi
game="$1"
out="$2"
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(412x915 1080x2400 1536x2048 1920x1080)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for size in "${sizes[@]}"; do
  for lang in en tr; do
    d="$out/$size-$lang"
    mkdir -p "$d"
    "$game" --offscreen --size "$size" --lang "$lang" --seed 3 --until 25 \
      --shot 3:"$d/01-main.png" --press 3.5:Start --shot 8:"$d/02-level-menu.png" \
      --press 8.5:Options --shot 9.5:"$d/03-options.png" --back 10 --press 11.8:Achievements \
      --shot 12.8:"$d/04-achievements.png" --back 13.2 --press 14.8:Level1 --shot 21:"$d/05-first-level.png" \
      --back 21.5 --shot 21.8:"$d/06-leaving.png" >/dev/null
    "$game" --offscreen --size "$size" --lang "$lang" --seed 3 --set Lvl11=3 --until 40 \
      --press 1:Start --press 7:Level2 --shot 11.5:"$d/07-junction-card.png" --press 12:MechanicCard.Close \
      --press 13:Pause --shot 13.6:"$d/08-pause.png" --press 14:Resume \
      --tap 15:540,960 --shot 22:"$d/09-round.png" >/dev/null
    # The daily of a fixed day, white's dots put with the keys (Tab past the pause control to
    # the first free spot, Enter), then its card, the result panel and the round's challenge.
    [ "$lang" = tr ] && state=1 || state=2
    keys=()
    for t in 6 8 10; do keys+=(--key "$t:tab" --key "$t.2:tab" --key "$t.4:enter"); done
    "$game" --offscreen --size "$size" --lang "$lang" --set LangState="$state" --seed 3 --today 2027-01-03 --until 17 \
      --press 3.5:Daily --shot 5:"$d/10-daily-round.png" "${keys[@]}" --shot 14.5:"$d/11-daily-share.png" \
      --press 14.8:CodeClose --shot 15.4:"$d/12-challenge-control.png" --press 15.6:ChallengeFriend \
      --shot 16.2:"$d/13-challenge-code.png" >/dev/null
    # That round as a friend's challenge, pasted into "Enter a code", played the same way.
    code="$("$(dirname "$game")/looptrail-sim" --daily 2027-01-03 --auto-white best |
      python3 -c 'import json, sys; print(json.load(sys.stdin)["challenge"])')"
    "$game" --offscreen --size "$size" --lang "$lang" --set LangState="$state" --seed 3 --clipboard "$code" --until 15 \
      --press 3.5:EnterCode --shot 5:"$d/14-challenge-beat.png" "${keys[@]}" --shot 14.5:"$d/15-challenge-end.png" >/dev/null
  done
done
echo "$out: ${#sizes[@]} sizes, 2 languages"
