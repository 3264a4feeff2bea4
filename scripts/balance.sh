#!/usr/bin/env bash
# The balance run of the shipped levels: builds the level tool, checks every level of the
# menu order and measures every bar (`looptrail-levels balance`, see docs/levels.md) with 200
# seeds for the strong white, on every core (or as many as JOBS says). The table goes to the
# terminal and build/balance.txt, the results to levels/balance.json (committed: the tests
# check that they belong to the level files and the strong white's code, and meet the bars),
# and the table into docs/level-set.md.
#   bash scripts/balance.sh [SEEDS (default 200)]
# REUSE=1 keeps the results of levels/balance.json for the levels unchanged since it (same
# file, same strong white) and plays only the others. RECORD_MISSES=1 writes the bars the set
# misses to levels/balance-misses.txt, the known misses the tests accept: only for a set that
# is being remade, and said so in the commit.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds="${1:-200}"
[[ "$seeds" =~ ^[0-9]+$ && "$seeds" -ge 1 ]] || { echo "usage: scripts/balance.sh [SEEDS]" >&2; exit 2; }
jobs="${JOBS:-$(nproc)}"
bash scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target looptrail-levels
./build/release/tools/levels/looptrail-levels check levels/data/*.json
mkdir -p build
reuse=()
[[ "${REUSE:-0}" == 1 && -f levels/balance.json ]] && reuse=(--reuse levels/balance.json)
status=0
./build/release/tools/levels/looptrail-levels balance levels/data/*.json --seeds "$seeds" --jobs "$jobs" \
    --json build/balance.json "${reuse[@]}" > build/balance.txt || status=$?
cat build/balance.txt
cp build/balance.json levels/balance.json
python3 - <<'PY'
import json, re
doc = open("docs/level-set.md").read()
table = open("build/balance.txt").read()
table = "\n".join(l for l in table.splitlines() if not l.startswith("played "))
block = "<!-- balance table -->\n```\n" + table + "\n```\n<!-- end of the balance table -->"
doc = re.sub(r"<!-- balance table -->.*?<!-- end of the balance table -->", lambda m: block, doc, flags=re.S)
open("docs/level-set.md", "w").write(doc)
if __import__("os").environ.get("RECORD_MISSES") == "1":
    misses = json.load(open("levels/balance.json"))["summary"]["failures"]
    open("levels/balance-misses.txt", "w").write(
        "# The bars the shipped set is known to miss while it is being remade (scripts/balance.sh).\n"
        + "".join(m + "\n" for m in misses))
PY
exit "$status"
