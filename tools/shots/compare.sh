#!/usr/bin/env bash
# Shoots the same moments with two looptrail programs (an older build and this one) and
# compares them picture by picture: at most 0.5 % of the pixels may differ by more than 8
# levels in any channel.
#
#   tools/shots/compare.sh OLD_LOOPTRAIL NEW_LOOPTRAIL [OUTDIR] [--size WxH]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_LOOPTRAIL NEW_LOOPTRAIL [OUTDIR] [--size WxH]" >&2
  exit 2
fi
old="$1"
new="$2"
shift 2
out="${1:-$(mktemp -d)}"
[ $# -gt 0 ] && shift
here="$(dirname "$0")"
diff_tool="$(dirname "$new")/looptrail-shotdiff"
bash "$here/moments.sh" "$old" "$out/before" "$@"
bash "$here/moments.sh" "$new" "$out/after" "$@"
before=("$out"/before/*.png)
after=()
for f in "${before[@]}"; do after+=("$out/after/$(basename "$f")"); done
"$diff_tool" "${before[@]}" "${after[@]}"
