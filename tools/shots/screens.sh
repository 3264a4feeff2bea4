#!/usr/bin/env bash
# Shoots every screen of the game at the phone, tablet and window sizes, in both languages:
#
#   tools/shots/screens.sh ./build/tests/looptrail OUTDIR [SIZE...]
#
# SIZE defaults to 412x915 1080x2400 1536x2048 1920x1080. Each size and language goes to
# OUTDIR/SIZE-LANG/:
#   01 the main menu, 02 the level menu, 03 its options, 04 how to play, 05 the achievements,
#   06 the "more" page, 07 the first level under its tutorial, 08 the cover back to the level
#   menu, 09 the cover on the way to the main menu (its lines running);
#   10 the junctions' card (the second level), 11 the pause panel, 12 a round's lines running;
#   13 the round-over panel after a first win and 13b its review, 14 the level-complete panel and 15 the house card after it ("Two gates" won twice), 16 the
#   cover on to the next level;
#   17 the upper floor's card and 18 the stars' after it (the fifth level), 19 the crossed
#   spots' card, 20 the single placement's card;
#   the codes: 21 the daily round with its date, 22 its share text, 23 the challenge control on
#   the result panel, 24 the challenge's code, 25 a friend's challenge with the share to beat,
#   26 both shares at its end.
# A Turkish player is shown as one who chose the language ("LangState" 1).
# SHOTS_SET="KEY=VALUE ..." sets those saved values in every run (LargerText=1: the larger text).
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

# A point of the board given on the 1080 x 1920 design screen, moved to the logical screen of
# this size (1080 across the shorter side, the longer one by the aspect, the design column
# drawn at the scale that fits it, centred): "X,Y" for --tap.
at() {
  awk -v size="$1" -v x="$2" -v y="$3" 'BEGIN {
    split(size, s, "x"); w = s[1]; h = s[2];
    if (h >= w) { a = h / w; if (a > 22 / 9) a = 22 / 9; lw = 1080; lh = int(1080 * a + 0.5) }
    else { a = w / h; if (a > 16 / 9) a = 16 / 9; lw = int(1080 * a + 0.5); lh = 1080 }
    k = lw / 1080; if (lh / 1920 < k) k = lh / 1920; if (k > 1) k = 1;
    printf "%d,%d", lw / 2 + (x - 540) * k, lh / 2 + (y - 960) * k }'
}

pids=()
for size in "${sizes[@]}"; do
  for lang in en tr; do
    d="$out/$size-$lang"
    mkdir -p "$d"
    extra=()
    for kv in ${SHOTS_SET:-}; do extra+=(--set "$kv"); done
    common=(--offscreen --size "$size" --lang "$lang" --seed 3 "${extra[@]}")
    [ "$lang" = tr ] && common+=(--set LangState=1)
    (
      "$game" "${common[@]}" --until 26 \
        --shot 3:"$d/01-main.png" --press 3.5:Start --shot 8:"$d/02-level-menu.png" \
        --press 8.5:Options --shot 9.5:"$d/03-options.png" --press 9.8:InfoButton --shot 10.5:"$d/04-how-to-play.png" \
        --press 10.8:CloseInfo --press 11.6:CloseOptions --press 12.4:Achievements --shot 13.2:"$d/05-achievements.png" \
        --back 13.5 --press 14.2:TabMore --shot 15:"$d/06-more.png" --press 15.3:Tab1 \
        --press 16.2:Level1 --shot 22:"$d/07-first-level.png" --back 22.5 --shot 22.8:"$d/08-to-level-menu.png" \
        --back 25 --shot 25.9:"$d/09-to-main-menu.png" >/dev/null
      "$game" "${common[@]}" --set Lvl11=3 --until 32 \
        --press 1:Start --press 7:Level2 --shot 11.5:"$d/10-junction-card.png" --press 12:MechanicCard.Close \
        --press 13:Pause --shot 13.6:"$d/11-pause.png" --press 14:Resume \
        --key 15:tab --key 15.2:tab --key 15.4:enter --shot 17:"$d/12-round.png" >/dev/null
      # "Two gates" won twice from the level menu: the level-complete panel, the house card, the way on.
      # (Seed 1, as the offscreen tests win it: the second round's view is turned.)
      "$game" "${common[@]}" --seed 1 --set Lvl111=3 --until 36 --press 1:Start --press 6:Level12 \
        --tap 9.5:"$(at "$size" 124 808)" --tap 11:"$(at "$size" 920 738)" --shot 18.5:"$d/13-round-over.png" --press 18.55:ReviewButton --shot 18.95:"$d/13b-review.png" --press 19:Again \
        --tap 21.03:"$(at "$size" 654 1387)" --tap 22.53:"$(at "$size" 389 545)" \
        --shot 29.3:"$d/14-level-complete.png" --shot 30.6:"$d/15-house-card.png" --press 33.5:Close \
        --press 34.4:Next --shot 35.5:"$d/16-next-level.png" >/dev/null
      "$game" "${common[@]}" --set Lvl14=3 --until 14 --press 1:Start --press 6:Level5 \
        --shot 11:"$d/17-upper-card.png" --press 11.5:MechanicCard.Close --shot 13.5:"$d/18-stars-card.png" >/dev/null
      "$game" "${common[@]}" --set Lvl16=3 --until 12 --press 1:Start --press 6:Level7 \
        --shot 11:"$d/19-crossed-card.png" >/dev/null
      "$game" "${common[@]}" --set Lvl122=3 --until 13 --press 1:Start --wheel 5.5:"$(at "$size" 540 1000)":-8 \
        --press 7:Level23 --shot 12:"$d/20-single-card.png" >/dev/null
      # The daily of a fixed day, white's dots put with the keys (Tab past the pause control to
      # the first free spot, Enter), then its card, the result panel and the round's challenge.
      [ "$lang" = tr ] && state=1 || state=2
      keys=()
      for t in 6 8 10; do keys+=(--key "$t:tab" --key "$t.2:tab" --key "$t.4:enter"); done
      "$game" --offscreen --size "$size" --lang "$lang" "${extra[@]}" --set LangState="$state" --seed 3 --today 2027-01-03 --until 17 \
        --press 3.5:Daily --shot 5:"$d/21-daily-round.png" "${keys[@]}" --shot 14.5:"$d/22-daily-share.png" \
        --press 14.8:CodeClose --shot 15.4:"$d/23-challenge-control.png" --press 15.6:ChallengeFriend \
        --shot 16.2:"$d/24-challenge-code.png" >/dev/null
      # That round as a friend's challenge, pasted into "Enter a code", played the same way.
      code="$("$(dirname "$game")/looptrail-sim" --daily 2027-01-03 --auto-white best |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["challenge"])')"
      "$game" --offscreen --size "$size" --lang "$lang" "${extra[@]}" --set LangState="$state" --seed 3 --clipboard "$code" --until 15 \
        --press 3.5:EnterCode --shot 5:"$d/25-challenge-beat.png" "${keys[@]}" --shot 14.5:"$d/26-challenge-end.png" >/dev/null
    ) &
    pids+=($!)
    # Four sizes and languages at a time.
    if [ ${#pids[@]} -ge 4 ]; then
      for p in "${pids[@]}"; do wait "$p"; done
      pids=()
    fi
  done
done
for p in "${pids[@]}"; do wait "$p"; done
echo "$out: ${#sizes[@]} sizes, 2 languages"
