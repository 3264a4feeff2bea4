#!/usr/bin/env bash
# Writes the golden record anew from a build, for a change to what rounds come to or to
# what the screen shows that is meant: the rounds (tests/golden/rounds.jsonl) and the twelve
# reference frames (tests/golden/frames/). Commit them with a message that says why they
# changed.
#
#   bash tools/golden/regenerate.sh build/tests
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here="$(cd "$(dirname "$0")" && pwd)"
golden="$(cd "$here/../.." && pwd)/tests/golden"
mkdir -p "$golden/frames"
"$1/looptrail-golden" write "$golden/rounds.jsonl"
rm -f "$golden"/frames/*.png
bash "$here/frames.sh" "$1/looptrail" "$golden/frames"
git -C "$golden" status --short -- .
