#!/usr/bin/env python3
"""Picks the spots of a one-dot level for a board of paths and junctions, so that the level
passes the bars of one dot a side (docs/level-set.md): every first choice of the computer
leaves white a reply that does not lose, the strong reply depends on where the computer went
(no key spot), the strong white wins 60 to 95 % with few draws, and a white tapping at random
does far worse.

The board is a level file whose spots are ignored but for the blocked ones: its paths,
`pathft`, junctions, stars and blocked spots stay. Probe spots are laid along every path a dot's lines can take (pathft[0] plain,
pathft[1] "trfloor", pathft[2] "secfloor"), every round of two of them is played once with
`looptrail-levels replies`, and sets of spots are drawn from the probes and judged from those
rounds alone (a round depends on the two dots, not on the spots left on the board):

    python3 tools/levels/one_dot.py BOARD.json --out build/one-dot --spots 7 --keep 3

Each level written keeps the board's key and fields, with its spots and the computer's list;
check it, balance it and look at it before it replaces a shipped level.
"""
import argparse
import itertools
import json
import math
import os
import random
import subprocess
import sys
import tempfile

TOOL = "./build/release/tools/levels/looptrail-levels"
JOBS = 4


def sample_smooth(points, spacing):
    n = len(points)
    out = []
    for i in range(n):
        p0, p1, p2, p3 = points[(i - 1) % n], points[i], points[(i + 1) % n], points[(i + 2) % n]
        steps = max(1, int(math.ceil(math.hypot(p2[0] - p1[0], p2[1] - p1[1]) / spacing)))
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t

            def axis(a0, a1, a2, a3):
                return 0.5 * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 + (-a0 + 3 * a1 - 3 * a2 + a3) * t3)

            out.append((axis(p0[0], p1[0], p2[0], p3[0]), axis(p0[1], p1[1], p2[1], p3[1])))
    return out


def sample_segments(points, spacing):
    n = len(points)
    out = []
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        steps = max(1, int(math.ceil(math.hypot(b[0] - a[0], b[1] - a[1]) / spacing)))
        for s in range(steps):
            t = s / steps
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def curve(path):
    pts = path["points"]
    return sample_smooth(pts, 0.02) if path.get("smooth") else sample_segments(pts, 0.02)


def along(samples, step):
    """Points of a closed curve about `step` apart along it."""
    out, run = [samples[0]], 0.0
    for a, b in zip(samples, samples[1:] + samples[:1]):
        run += math.hypot(b[0] - a[0], b[1] - a[1])
        if run >= step:
            out.append(b)
            run = 0.0
    return out


def blocked(board):
    """The board's blocked spots: they stay where they are, and no dot goes on them."""
    return [s for s in board.get("spots", []) if s.get("tag") == "NonPlable"]


def probes(board, step, clear, on_shared=False):
    ft = board["pathft"]
    tags = []
    for i, tag in ((0, "Respawn"), (1, "trfloor"), (2, "secfloor")):
        if all(ft[i] != ft[j] for j in range(i)):
            tags.append((ft[i], tag))
    marks = [j["pos"] for j in board.get("junctions", [])] + [s["pos"] for s in board.get("stars", [])]
    marks += [s["pos"] for s in blocked(board)]
    paths = {p["name"]: p for p in board["paths"]}
    curves = {n: curve(p) for n, p in paths.items()}
    out = []
    for name, tag in tags:
        for p in along(curves[name], step):
            # A spot where two paths run together would not show which one its lines take.
            shared = any(min(math.hypot(p[0] - q[0], p[1] - q[1]) for q in c) < 0.3 for n, c in curves.items() if n != name)
            # Two probes at one place would take each other's taps.
            apart = all(math.hypot(p[0] - q["pos"][0], p[1] - q["pos"][1]) >= 0.25 for q in out)
            if apart and (on_shared or not shared) and all(math.hypot(p[0] - q[0], p[1] - q[1]) >= clear for q in marks):
                out.append({"name": "P%d" % len(out), "pos": [round(p[0], 3), round(p[1], 3)], "tag": tag, "path": name})
    return out


def play(board, spots):
    level = json.loads(json.dumps(board))
    # Probes stand closer than a finger's tap area: a small one keeps each tap on its own spot.
    level["spots"] = [dict({k: v for k, v in s.items() if k != "path" and not (k == "tag" and v == "Respawn")}, size=[0.2, 0.2])
                      for s in spots]
    level["spots"] += blocked(board)
    level["candidates"] = [s["name"] for s in spots]
    level["blRand"] = len(spots)
    with tempfile.TemporaryDirectory() as work:
        f = os.path.join(work, "probe.json")
        json.dump(level, open(f, "w"))
        r = subprocess.run([TOOL, "replies", f, "--jobs", str(JOBS)], capture_output=True, text=True)
        if r.returncode != 0:
            sys.exit("looptrail-levels replies: " + r.stderr.strip())
    rounds = {}
    for line in r.stdout.splitlines()[1:]:
        _, b, _, w, result, margin = line.split("\t")
        rounds[(b, w)] = (result, float(margin))
    return rounds


def judge(order, drawn, rounds, args):
    """The one-dot figures of a set of spots in file order, the computer drawing `drawn`."""
    best, wins, draws = [], 0, 0
    rnd_win = rnd_draw = 0.0
    for b in drawn:
        replies = [w for w in order if w != b]
        pick, value = None, -1
        for w in replies:
            result, margin = rounds[(b, w)]
            v = {"white": 2, "draw": 1, "black": 0}[result]
            if v > value:
                pick, value = w, v
            if v == 2:
                break
        if value == 0:
            return None
        result, margin = rounds[(b, pick)]
        if value == 2 and margin < args.margin:
            return None
        if value == 1 and abs(margin) > 0.004:
            return None
        wins += value == 2
        draws += value == 1
        best.append(pick)
        rnd_win += sum(rounds[(b, w)][0] == "white" for w in replies) / len(replies)
        rnd_draw += sum(rounds[(b, w)][0] == "draw" for w in replies) / len(replies)
    n = len(drawn)
    common = max(set(best), key=best.count)
    return {"strong": wins / n, "draws": draws / n, "random": rnd_win / n, "randomDraw": rnd_draw / n,
            "off": sum(r != common for r in best), "replies": best}


def passes(f, args):
    return (f is not None and args.strong[0] <= f["strong"] <= args.strong[1] and f["draws"] <= args.max_draws
            and f["random"] <= f["strong"] - args.gap_random and f["randomDraw"] < 0.37 and f["off"] >= args.off
            and args.random[0] <= f["random"] <= args.random[1])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("board")
    ap.add_argument("--out", required=True)
    ap.add_argument("--spots", type=int, default=7, help="spots on the level")
    ap.add_argument("--white-only", type=int, default=0, help="of them, spots the computer never takes")
    ap.add_argument("--step", type=float, default=0.35, help="probe spots this far apart along the paths")
    ap.add_argument("--gap", type=float, default=0.75, help="the least distance between two spots")
    ap.add_argument("--clear", type=float, default=0.5, help="the least distance from a junction or star")
    ap.add_argument("--margin", type=float, default=0.03, help="the least share margin of a strong win")
    ap.add_argument("--strong", type=float, nargs=2, default=[0.75, 0.92])
    ap.add_argument("--random", type=float, nargs=2, default=[0.0, 1.0])
    ap.add_argument("--max-draws", type=float, default=0.15)
    ap.add_argument("--gap-random", type=float, default=0.33)
    ap.add_argument("--off", type=int, default=2, help="first choices answered otherwise than the commonest reply")
    ap.add_argument("--min-per-path", type=int, default=1, help="spots on each path with probes")
    ap.add_argument("--on-shared", action="store_true", help="spots also where two paths run together")
    ap.add_argument("--fixed", default="", help="probe names every set keeps (comma-separated)")
    ap.add_argument("--tries", type=int, default=200000)
    ap.add_argument("--keep", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--target", type=float, default=0.85, help="the strong win rate to aim at")
    args = ap.parse_args()
    board = json.load(open(args.board))
    ps = probes(board, args.step, args.clear, args.on_shared)
    if len(ps) > 64:
        sys.exit("%d probe spots, more than a level holds: a longer --step" % len(ps))
    print("%d probe spots; playing %d rounds" % (len(ps), len(ps) * (len(ps) - 1)), file=sys.stderr)
    rounds = play(board, ps)
    by_name = {p["name"]: p for p in ps}
    paths = sorted({p["path"] for p in ps})
    fixed = [f for f in args.fixed.split(",") if f]
    rng = random.Random(args.seed)
    found = []
    seen = set()
    for _ in range(args.tries):
        chosen = list(fixed)
        pool = [p["name"] for p in ps]
        rng.shuffle(pool)
        for name in pool:
            if len(chosen) == args.spots:
                break
            if name in chosen:
                continue
            a = by_name[name]["pos"]
            if all(math.hypot(a[0] - by_name[c]["pos"][0], a[1] - by_name[c]["pos"][1]) >= args.gap for c in chosen):
                chosen.append(name)
        if len(chosen) < args.spots:
            continue
        if any(sum(by_name[c]["path"] == p for c in chosen) < args.min_per_path for p in paths):
            continue
        key = tuple(sorted(chosen))
        if key in seen:
            continue
        seen.add(key)
        order = list(chosen)
        rng.shuffle(order)
        drawn = order[:len(order) - args.white_only]
        f = judge(order, drawn, rounds, args)
        if not passes(f, args):
            continue
        f["order"], f["drawn"] = order, drawn
        found.append(f)
        print("found: strong %.2f draws %.2f random %.2f/%.2f off %d: %s" % (
            f["strong"], f["draws"], f["random"], f["randomDraw"], f["off"], " ".join(order)), file=sys.stderr)
        if len(found) >= args.keep * 20:
            break
    found.sort(key=lambda f: abs(f["strong"] - args.target) - 0.01 * f["off"])
    os.makedirs(args.out, exist_ok=True)
    for i, f in enumerate(found[:args.keep]):
        level = json.loads(json.dumps(board))
        names = {}
        spots = []
        counts = {}
        taken = {s["name"] for s in blocked(board)}
        for name in f["order"]:
            p = by_name[name]
            prefix = {"Respawn": "R", "trfloor": "T", "secfloor": "S"}[p["tag"]]
            while True:
                counts[prefix] = counts.get(prefix, 0) + 1
                if "%s%d" % (prefix, counts[prefix]) not in taken:
                    break
            names[name] = "%s%d" % (prefix, counts[prefix])
            s = {"name": names[name], "pos": p["pos"]}
            if p["tag"] != "Respawn":
                s["tag"] = p["tag"]
            spots.append(s)
        level["spots"] = blocked(board) + spots
        level["candidates"] = [names[n] for n in f["drawn"]]
        level["blRand"] = len(f["drawn"])
        out = os.path.join(args.out, "%s-%d.json" % (board["key"].lower(), i))
        json.dump(level, open(out, "w"), ensure_ascii=False)
        print("%s: strong %.1f %%, draws %.1f %%, random %.1f %% (draws %.1f %%), replies off the commonest %d: %s" % (
            out, 100 * f["strong"], 100 * f["draws"], 100 * f["random"], 100 * f["randomDraw"], f["off"],
            " ".join(names[r] for r in f["replies"])))
    return 0 if found else 1


if __name__ == "__main__":
    sys.exit(main())
