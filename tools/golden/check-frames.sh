#!/usr/bin/env bash
# The test command's comparison of the twelve reference frames (tests/golden/frames/) with
# the same moments shot by this build: at most 0.5 % of a frame's pixels may differ by more
# than 8 levels in any channel. Names every frame that drifted.
#
#   tools/golden/check-frames.sh BUILD_DIR/looptrail BUILD_DIR/looptrail-shotdiff OUTDIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 LOOPTRAIL LOOPTRAIL_SHOTDIFF OUTDIR" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
record="$(cd "$here/../.." && pwd)/tests/golden/frames"
rm -rf "$3"
bash "$here/frames.sh" "$1" "$3" >/dev/null
expected=("$record"/*.png)
shot=()
for f in "${expected[@]}"; do shot+=("$3/$(basename "$f")"); done
if ! "$2" "${expected[@]}" "${shot[@]}"; then
  echo "the frames above drifted from tests/golden/frames/ (this build's are in $3);" \
       "if the change is meant: bash tools/golden/regenerate.sh BUILD_DIR" >&2
  exit 1
fi
