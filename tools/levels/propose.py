#!/usr/bin/env python3
"""Proposes variants of a level and keeps those that pass the level check and every bar of
`looptrail-levels balance` a level is held to on its own.

A variant is the level's board under a linear map (turned, stretched, sheared: a ring becomes
an oval, a square a rhombus; every spot stays on its path, every junction on its stem), with
some spots moved to other points of their paths, and the computer's list shuffled and drawn
from more or fewer of its leading spots (with --lead-share, headed on a share of the variants by
the spots a good white takes, so that the computer often takes them and white has to answer
where it went). Variants are written in batches beside a menu order of their own, checked,
balanced, and those that pass are copied to OUT with their figures (those outside the strong
and random ranges asked for to OUT/outside).

    python3 tools/levels/propose.py levels/data/lvl12.json --out build/proposals --tries 64
    python3 tools/levels/propose.py levels/data/lvl117.json --out build/proposals --keep-board \
        --draws 3 5 --lead-share 0.6 --strong 84 95 --random 30 50 --jobs 6

The copies keep the level's key; pick one by eye, copy it over the level's file, and run the
level check, `advise` and the balance again (docs/level-set.md).
"""
import argparse
import json
import math
import os
import random
import re
import shutil
import subprocess
import sys

TOOL = "./build/release/tools/levels/looptrail-levels"


def linear(rng, stretch):
    a, b = rng.uniform(0, 2 * math.pi), rng.uniform(0, 2 * math.pi)
    sx, sy = rng.uniform(1 - stretch, 1 + stretch), rng.uniform(1 - stretch, 1 + stretch)
    ca, sa, cb, sb = math.cos(a), math.sin(a), math.cos(b), math.sin(b)
    # R(a) . diag(sx, sy) . R(b)
    m = [[cb * sx, -sb * sx], [sb * sy, cb * sy]]
    return [[ca * m[0][0] - sa * m[1][0], ca * m[0][1] - sa * m[1][1]],
            [sa * m[0][0] + ca * m[1][0], sa * m[0][1] + ca * m[1][1]]]


def apply(m, p):
    x, y = p[0], p[1]
    q = [round(m[0][0] * x + m[0][1] * y, 3), round(m[1][0] * x + m[1][1] * y, 3)]
    return q + list(p[2:])


def mapped(level, m):
    out = json.loads(json.dumps(level))
    for path in out["paths"]:
        path["points"] = [apply(m, p) for p in path["points"]]
    for s in out["spots"]:
        s["pos"] = apply(m, s["pos"])
    for j in out.get("junctions", []):
        j["pos"] = apply(m, j["pos"])
        for h in j.get("heads", []):
            if "pos" in h:
                h["pos"] = apply(m, h["pos"])
    for s in out.get("stars", []):
        s["pos"] = apply(m, s["pos"])
    for h in out.get("heads", []) or []:
        if h and "pos" in h:
            h["pos"] = apply(m, h["pos"])
    if "starPositions" in out:
        out["starPositions"] = [apply(m, p) for p in out["starPositions"]]
    return out


def path_of(level, spot):
    best, name = 1e9, None
    for path in level["paths"]:
        for p in path["points"]:
            d = math.hypot(p[0] - spot["pos"][0], p[1] - spot["pos"][1])
            if d < best:
                best, name = d, path["name"]
    return name


def clear(level, spot, p, gap):
    """True when a spot at p keeps `gap` from every other spot, junction and star."""
    marks = [s["pos"] for s in level["spots"] if s is not spot]
    marks += [j["pos"] for j in level.get("junctions", [])]
    marks += [s["pos"] for s in level.get("stars", [])]
    return all(math.hypot(p[0] - q[0], p[1] - q[1]) >= gap for q in marks)


def moved(level, rng, share, gap):
    out = json.loads(json.dumps(level))
    paths = {p["name"]: p for p in out["paths"]}
    for s in out["spots"]:
        if rng.random() >= share:
            continue
        path = paths[path_of(out, s)]
        for _ in range(24):
            p = rng.choice(path["points"])
            if clear(out, s, p, gap):
                s["pos"] = [p[0], p[1]] + list(s["pos"][2:])
                break
    return out


def tag_for(level, path):
    """The tag a spot on this path takes, or None when no dot's lines run it."""
    ft = level["pathft"]
    if path == ft[0]:
        return "Respawn"
    if path == ft[1]:
        return "trfloor"
    if path == ft[2]:
        return "secfloor"
    return None


def added_or_dropped(level, rng, gap, add, drop):
    out = json.loads(json.dumps(level))
    if out["kind"] != "turn-based":
        return out
    for _ in range(add):
        path = rng.choice(out["paths"])
        tag = tag_for(out, path["name"])
        if tag is None:
            continue
        for _ in range(24):
            p = rng.choice(path["points"])
            taken = {s["name"] for s in out["spots"]}
            name = next("N%d" % i for i in range(1, 100) if "N%d" % i not in taken)
            spot = {"name": name, "pos": [p[0], p[1]]}
            if clear(out, spot, p, gap):
                if tag != "Respawn":
                    spot["tag"] = tag
                out["spots"].append(spot)
                out["candidates"].append(spot["name"])
                break
    need = {1: 2, 2: 4, 3: 6}[out["turns"]] + 1
    for _ in range(drop):
        takeable = [s for s in out["spots"] if s.get("tag") != "NonPlable"]
        if len(takeable) <= need:
            break
        victim = rng.choice(takeable)
        out["spots"].remove(victim)
        out["candidates"] = [c for c in out["candidates"] if c != victim["name"]]
    return out


def shuffled(level, rng, draws=None, lead=None):
    """The computer's list in another order. With `lead` (the spots a good white takes, best
    first), a few of them head the list, so the computer often takes what white wants and
    white has to answer where it went."""
    out = json.loads(json.dumps(level))
    if out["kind"] != "turn-based":
        return out
    rng.shuffle(out["candidates"])
    lead = [c for c in (lead or []) if c in out["candidates"]]
    if lead:
        head = lead[:rng.randint(min(2, len(lead)), len(lead))]
        rng.shuffle(head)
        out["candidates"] = head + [c for c in out["candidates"] if c not in head]
    n = len(out["candidates"])
    low, high = {1: 6, 2: 3, 3: 3}[out["turns"]], n
    if draws:
        low, high = draws
    out["blRand"] = rng.randint(min(low, n), min(high, n))
    return out


def variant(level, rng, args):
    if args.keep_board:
        v = json.loads(json.dumps(level))
    else:
        v = mapped(level, linear(rng, args.stretch))
        v = moved(v, rng, args.move, args.gap)
    v = added_or_dropped(v, rng, args.gap, rng.randint(0, args.add), rng.randint(0, args.drop))
    return shuffled(v, rng, args.draws, args.lead if rng.random() < args.lead_share else None)


def level_text(level):
    """A level file as the shipped ones are laid out: a field a line, a path or spot a line."""
    lines = []
    for k, v in level.items():
        if isinstance(v, list) and v and isinstance(v[0], dict):
            items = ",\n".join("    " + json.dumps(i, ensure_ascii=False) for i in v)
            lines.append('  "%s": [\n%s\n  ]' % (k, items))
        else:
            lines.append('  "%s": %s' % (k, json.dumps(v, ensure_ascii=False)))
    return "{\n" + ",\n".join(lines) + "\n}\n"


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("level")
    ap.add_argument("--out", required=True)
    ap.add_argument("--tries", type=int, default=64)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--stretch", type=float, default=0.22, help="how far a variant is stretched (0.22: up to 22 %%)")
    ap.add_argument("--move", type=float, default=0.4, help="the share of spots moved along their paths")
    ap.add_argument("--gap", type=float, default=0.6, help="the least distance of a moved spot from other marks")
    ap.add_argument("--add", type=int, default=0, help="up to this many spots added on the paths")
    ap.add_argument("--drop", type=int, default=0, help="up to this many spots taken away")
    ap.add_argument("--keep-board", action="store_true",
                    help="keep the board as it is (paths and spots): only the computer's list and its draws change")
    ap.add_argument("--draws", type=int, nargs=2, metavar=("LOW", "HIGH"),
                    help="the computer draws from LOW to HIGH of its leading spots (a few keep the end states cheap)")
    ap.add_argument("--strong", type=float, nargs=2, metavar=("LOW", "HIGH"), default=[60.0, 95.0],
                    help="the strong white's win rate to aim at (a pack's mean): variants that pass every bar "
                    "outside LOW to HIGH %% go to OUT/outside")
    ap.add_argument("--random", type=float, nargs=2, metavar=("LOW", "HIGH"), default=[0.0, 100.0],
                    help="the random white's expectation to aim at, in %% (a stage's levels are held to their "
                    "neighbours'): passing variants outside it go to OUT/outside too")
    ap.add_argument("--lead", nargs="*", metavar="SPOT",
                    help="spots that head the computer's list on a share of the variants (default with --lead-share: "
                    "the best fixed order of the level's balance in levels/balance.json)")
    ap.add_argument("--lead-share", type=float, default=0.0, help="the share of variants whose list --lead heads")
    ap.add_argument("--verbose", action="store_true", help="say why each variant failed")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--batch", type=int, default=48, help="variants balanced at a time (72 at most)")
    ap.add_argument("--keep", type=int, default=4, help="stop once this many pass")
    args = ap.parse_args()
    level = json.load(open(args.level))
    if args.lead_share > 0 and not args.lead:
        try:
            shipped = json.load(open("levels/balance.json"))
            args.lead = next(l["fixedOrder"]["order"] for l in shipped["levels"] if l["key"] == level["key"])
        except (OSError, StopIteration, KeyError):
            args.lead = []
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    work = os.path.join(args.out, "work")
    kept = 0
    tried = 0
    while tried < args.tries and kept < args.keep:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        keys = []
        for i in range(min(args.batch, args.tries - tried)):
            v = variant(level, rng, args)
            key = "%sv%d" % (level["key"], tried + i)
            v["key"] = key
            v["scene"] = key
            v.pop("tutorial", None)  # the copy puts it back
            keys.append(key)
            if args.verbose:
                print("  %s: draws from %s of %s, list %s" % (key, v.get("blRand"), len(v.get("candidates", [])),
                                                             " ".join(v.get("candidates", []))), file=sys.stderr)
            json.dump(v, open(os.path.join(work, key.lower() + ".json"), "w"))
        tried += len(keys)
        open(os.path.join(work, "menu-order.txt"), "w").write("\n".join(keys) + "\n")
        files = [os.path.join(work, k.lower() + ".json") for k in keys]
        check = run([TOOL, "check", "--jobs", str(args.jobs)] + files)
        bad = set()
        for line in check.stderr.splitlines():
            m = re.match(r"(.*?\.json): ", line)
            if m:
                bad.add(os.path.abspath(m.group(1)))
        good = [f for f in files if os.path.abspath(f) not in bad]
        if not good:
            continue
        report = os.path.join(work, "balance.json")
        run([TOOL, "balance", "--jobs", str(args.jobs), "--json", report] + good)
        result = json.load(open(report))
        misses = {}
        for f in result["summary"]["failures"]:
            k = f.split(":", 1)[0]
            if "near-duplicate" in f or "opens its stage" in f or "carries the tutorial" in f:
                continue
            misses.setdefault(k, []).append(f)
        if args.verbose:
            for k, why in sorted(misses.items()):
                for w in why:
                    print("  " + w, file=sys.stderr)
        for l in result["levels"]:
            if l["key"] in misses:
                continue
            outside = not (args.strong[0] <= l["strong"]["win"] <= args.strong[1]
                           and args.random[0] <= 100 * l["random"]["win"] <= args.random[1])
            if outside and args.verbose:
                print("  %s: strong %.1f, random %.1f, outside the range asked" % (
                    l["key"], l["strong"]["win"], 100 * l["random"]["win"]), file=sys.stderr)
            src = os.path.join(work, l["key"].lower() + ".json")
            v = json.load(open(src))
            v["key"], v["scene"] = level["key"], level.get("scene", level["key"])
            if "tutorial" in level:
                v["tutorial"] = level["tutorial"]
            name = "%s-%s.json" % (level["key"].lower(), l["key"][len(level["key"]):])
            folder = os.path.join(args.out, "outside") if outside else args.out
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, name), "w").write(level_text(v))
            json.dump(l, open(os.path.join(folder, name + ".balance"), "w"), indent=1)
            if outside:
                continue
            print("%s: strong %.1f, random %.1f, fixed %.1f, replies %s, gap %.0f px, circle %s" % (
                name, l["strong"]["win"], 100 * l["random"]["win"], 100 * l["fixedOrder"]["win"],
                str(len(l["oneDot"]["blackChoices"])) + " choices" if "oneDot" in l else "-",
                l["board"]["spotGap"], l["board"]["circle"]))
            kept += 1
        print("%s: %d tried, %d passed" % (level["key"], tried, kept), file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    return 0 if kept else 1


if __name__ == "__main__":
    sys.exit(main())
