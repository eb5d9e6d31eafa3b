#!/usr/bin/env python3
"""Runs the public MIPLIB 3 files with their optimal points as the debug solution of the integer
solve (ZUNKA_MIP_DEBUG_SOLUTION) under the default settings and under groups of settings, and
prints every step the solve reports as removing the point: the file, the settings and the log's
line naming the step's origin, node and depth.

The points are the files of tests/fixtures/mps/miplib3_optima (first line "objective <value>",
then "<column index> <value>" for the columns away from 0; a large one gzipped). `points` makes such a file from the
solution file of the standalone cbc program (cbc FILE -solve -printingOptions all -solu OUT):
the integer columns take cbc's values rounded, the continuous ones are solved again with the
integers fixed (HiGHS through scipy), since cbc prints eight digits only.

A run is "ok" when nothing removed the point, "unchecked" when the solve could not check it
(the log's line says why), "REMOVED" with the line of the first removal.

Usage: mip_debug_points.py run <zk_mipcheck> <directory of unpacked .mps files>
           [--files a,b] [--settings name,name] [--seconds 60] [--jobs 2]
       (--settings also takes presolve-bits and tree-bits: one run per bit)
       mip_debug_points.py points <file.mps> <cbc solution file>  (the fixture on stdout)"""
import argparse
import gzip
import math
import os
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mip_settings_hunt import read_mps  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OPTIMA_DIR = os.path.join(HERE, "..", "tests", "fixtures", "mps", "miplib3_optima")

SETTINGS = {
    "default": [],
    "presolve-off": ["i303=0"],
    "presolve-all-bits": ["i303=%d" % 0x7FFFFFFE],
    "cuts-off": ["i314=0", "i315=0"],
    "top-cuts-high": ["i314=2147483647"],
    "cuts-all-bits": ["i314=2147483647", "i315=2147483647"],
    "heuristics-off": ["i319=0"],
    "heuristics-highest": ["i319=12"],
    "strong-branching-off": ["i324=0"],
    "strong-branching-high": ["i324=30", "i366=10"],
    # The node relaxations by the dual simplex, on costs of a wide span as well.
    "tree-dual": ["i328=2"],
    "tree-all-bits": ["i351=%d" % 0x7FFFFFFF],
    # The default cut levels with the set-packing groups of the row cuts.
    "row-cut-groups": ["i314=%d" % (22526 | 0x8000), "i315=%d" % (20478 | 0x8000)],
    # The default cut levels with the re-selection of the variable-bound links.
    "reselect-bounds": ["i314=%d" % (22526 | 0x100000), "i315=%d" % (20478 | 0x100000)],
    # The default cut levels with the FLOP cuts raised by the inflows' least flows.
    "flop-inflows": ["i314=%d" % (22526 | 0x200000), "i315=%d" % (20478 | 0x200000)],
    # The default cut levels with the knapsack covers stored in the pool at once.
    "direct-covers": ["i314=%d" % (22526 | 0x400000), "i315=%d" % (20478 | 0x400000)],
    # The default cut levels with the variable upper bounds that switch rows give with their
    # capacity.
    "switch-capacity": ["i314=%d" % (22526 | 0x800000)],
    # The default tree level (the root tightening on) with the root structure's links.
    "root-tightening-links": ["i351=%d" % (686 | 0x40000000)],
}

# Groups of one setting per bit, named in --settings like a setting: each presolve level bit that
# is off by default set on the default level, and each tree presolve (351) bit flipped from the
# default tree level.
DEFAULT_LEVEL = 1022
DEFAULT_TREE_LEVEL = 686
PRESOLVE_BITS = [0x1, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x40000, 0x80000,
                 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000, 0x4000000, 0x8000000,
                 0x10000000]
BIT_GROUPS = {
    "presolve-bits": {"presolve-bit-%x" % b: ["i303=%d" % (DEFAULT_LEVEL | b)]
                      for b in PRESOLVE_BITS},
    "tree-bits": {"tree-bit-%x" % (1 << k): ["i351=%d" % (DEFAULT_TREE_LEVEL ^ (1 << k))]
                  for k in range(31)},
}
for group in BIT_GROUPS.values():
    SETTINGS.update(group)


def read_fixture(name):
    path = os.path.join(OPTIMA_DIR, name + ".txt")
    if not os.path.exists(path):
        path += ".gz"
    if not os.path.exists(path):
        return None
    with (gzip.open(path, "rt") if path.endswith(".gz") else open(path)) as f:
        words = f.readline().split()
        values = {}
        for line in f:
            j, v = line.split()
            values[int(j)] = float(v)
    return float(words[1]), values


def slack_values(model, values):
    """The values of the slack columns the library's reader appends for range rows (one per
    row, named slk00000, ... in row order): an 'L' row, or an 'E' row of range at most 0, reads
    activity + slack = upper end; a 'G' row, or an 'E' row of positive range, activity - slack =
    lower end."""
    order = model["order"]
    row_lo, row_hi = model["rows"]
    activity = {}
    for j, name in enumerate(order):
        for row, a in model["entries"][name].items():
            activity[row] = activity.get(row, 0.0) + a * values.get(j, 0.0)
    slacks = []
    for row, sense, r in model["ranged"]:
        plus = sense == "L" or (sense == "E" and r <= 0)
        act = activity.get(row, 0.0)
        slacks.append(row_hi[row] - act if plus else act - row_lo[row])
    return slacks


def debug_file(mps, values, path):
    """The point as the solve reads it: "<index> <name> <value>" per column of the model."""
    model = read_mps(mps)
    columns = model["order"]
    with open(path, "w") as f:
        for j, name in enumerate(columns):
            f.write("%d %s %.17g\n" % (j, name, values.get(j, 0.0)))
        for k, v in enumerate(slack_values(model, values)):
            f.write("%d slk%05d %.17g\n" % (len(columns) + k, k, v))


def run_one(program, mps, point, setting, seconds):
    env = dict(os.environ)
    env["ZUNKA_MIP_DEBUG_SOLUTION"] = point
    env.pop("ZUNKA_MIP_DEBUG_STOP", None)
    # zk_mipcheck removes its solution file first: it gets a file of its own, never a device.
    solution = point + "." + setting + ".out"
    args = [program, mps, solution] + SETTINGS[setting] + ["d370=%g" % seconds]
    try:
        done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=seconds * 3)
    except subprocess.TimeoutExpired:
        return ["did not end in time"]
    lines = [l for l in done.stderr.splitlines() if "Debug solution" in l and " read:" not in l]
    if done.returncode != 0:
        lines.append("exit code %d" % done.returncode)
    return lines


def run(options):
    files = options.files.split(",") if options.files else sorted(
        f.split(".")[0] for f in os.listdir(OPTIMA_DIR) if ".txt" in f)
    named = options.settings.split(",") if options.settings else None
    settings = []
    for name in named or [n for n in SETTINGS if not any(n in g for g in BIT_GROUPS.values())]:
        settings += list(BIT_GROUPS[name]) if name in BIT_GROUPS else [name]
    work = []
    folder = tempfile.mkdtemp(prefix="mip_debug_points.")
    for name in files:
        mps = os.path.join(options.directory, name + ".mps")
        fixture = read_fixture(name)
        if fixture is None or not os.path.exists(mps):
            print("%-10s skipped: no point or no file" % name, flush=True)
            continue
        point = os.path.join(folder, name + ".sol")
        debug_file(mps, fixture[1], point)
        work += [(name, mps, point, s) for s in settings]
    lock = threading.Lock()
    found = [0]

    def worker():
        while True:
            with lock:
                if not work:
                    return
                name, mps, point, setting = work.pop(0)
            lines = run_one(options.program, mps, point, setting, options.seconds)
            removed = any("removed by" in l or "exit code" in l for l in lines)
            with lock:
                verdict = "REMOVED" if removed else ("unchecked" if lines else "ok")
                found[0] += 1 if removed else 0
                print("%-10s %-22s %s %s" % (name, setting, verdict, " | ".join(lines)), flush=True)

    threads = [threading.Thread(target=worker) for _ in range(options.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("%d runs removed their debug point" % found[0])


def points(mps, solution):
    """The fixture text of a cbc solution file, continuous columns solved again."""
    import numpy as np
    from scipy.optimize import linprog
    model = read_mps(mps)
    order = model["order"]
    index = {name: j for j, name in enumerate(order)}
    x = [0.0] * len(order)
    with open(solution) as f:
        head = f.readline()
        objective = float(head.split()[-1])
        for line in f:
            w = line.replace("**", "").split()
            if len(w) >= 3 and w[1] in index:
                x[index[w[1]]] = float(w[2])
    integer = model["integer"]
    for j, name in enumerate(order):
        if name in integer:
            x[j] = float(round(x[j]))
    if len(integer) < len(order):
        row_lo, row_hi = model["rows"]
        rows = list(row_lo)
        row_at = {r: i for i, r in enumerate(rows)}
        a = np.zeros((len(rows), len(order)))
        for j, name in enumerate(order):
            for r, v in model["entries"][name].items():
                if r in row_at:
                    a[row_at[r], j] = v
        lo = [model["lower"][n] for n in order]
        hi = [model["upper"][n] for n in order]
        for j, name in enumerate(order):
            if name in integer:
                lo[j] = hi[j] = x[j]
        cost = [model["entries"][n].get(model["obj_row"], 0.0) for n in order]
        rlo = np.array([row_lo[r] for r in rows])
        rhi = np.array([row_hi[r] for r in rows])
        a_ub = np.vstack([a[np.isfinite(rhi)], -a[np.isfinite(rlo)]])
        b_ub = np.concatenate([rhi[np.isfinite(rhi)], -rlo[np.isfinite(rlo)]])
        lp = linprog(cost, A_ub=a_ub, b_ub=b_ub, bounds=list(zip(lo, hi)), method="highs")
        if lp.status != 0:
            sys.exit("the integer part of the point has no continuous completion")
        x = list(lp.x)
        objective = lp.fun + model["constant"]
    print("objective %.8f" % objective)
    for j, v in enumerate(x):
        if v != 0:
            print("%d %.17g" % (j, v))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("program")
    r.add_argument("directory")
    r.add_argument("--files")
    r.add_argument("--settings")
    r.add_argument("--seconds", type=float, default=60)
    r.add_argument("--jobs", type=int, default=2)
    p = sub.add_parser("points")
    p.add_argument("mps")
    p.add_argument("solution")
    options = parser.parse_args()
    if options.command == "run":
        run(options)
    else:
        points(options.mps, options.solution)


if __name__ == "__main__":
    main()
