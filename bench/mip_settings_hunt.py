#!/usr/bin/env python3
"""Solves public MIPLIB files under a matrix of settings with zk_mipcheck and flags every wrong
answer: an optimal status away from the published optimum, an incumbent better than the optimum,
a bound past it, a point that breaks a row, a bound or integrality of the file (read here, apart
from the library's reader), an objective that the point does not give, an infeasible or unbounded
verdict, or a crash.

Usage: mip_settings_hunt.py <zk_mipcheck> <directory of unpacked .mps files> [--files a,b]
       [--settings name,name] [--seconds 20] [--jobs 2] [--list]
Prints one line per run: file, setting, verdict (ok / WRONG: reason), status, objective, bound,
branches, seconds."""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mip_vs_cbc import OPTIMA  # noqa: E402

DEFAULT_PRELEVEL = 1022
# The presolve level bits off by default (0x2000000 is reserved).
PRESOLVE_BITS = [0x1, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000,
                 0x80000, 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000, 0x4000000, 0x8000000,
                 0x10000000]


def settings():
    """Name -> parameter arguments of zk_mipcheck."""
    table = {"default": [], "pre0": ["i303=0"]}
    for bit in PRESOLVE_BITS:
        table["pre+%x" % bit] = ["i303=%d" % (DEFAULT_PRELEVEL | bit)]
    every = DEFAULT_PRELEVEL
    for bit in PRESOLVE_BITS:
        every |= bit
    table["pre+all"] = ["i303=%d" % every]
    table.update({
        "sb0": ["i324=0"], "sb30": ["i324=30", "i366=10"],
        "heu0": ["i319=0"], "heu12": ["i319=12"],
        "cuts0": ["i314=0", "i315=0"], "cutsall": ["i314=2147483647", "i315=2147483647"],
        "treepre0": ["i351=0"], "treepreall": ["i351=2147483647"],
        "rule1": ["i331=1"], "rule2": ["i331=2"], "rule3": ["i331=3"],
        "dir1": ["i326=1"], "dir2": ["i326=2"], "dir3": ["i326=3"],
        "pc1": ["i349=1"], "pc2": ["i349=2"], "pc3": ["i349=3"], "pc4": ["i349=4"],
        "fp0": ["i375=0"], "fp2": ["i375=2"], "fp3": ["i375=3"],
        "enum0": ["i350=0"], "reorder1": ["i325=1"], "local10": ["i381=10"],
        "cutsheu1": ["i354=1"],
    })
    for rule in range(7):
        table["node%d" % rule] = ["i304=%d" % rule]
    return table


def read_mps(path):
    """Rows (name -> sense, rhs, range), the objective row, columns (name -> entries), bounds
    and the integer columns of a fixed or free MPS file of single-word names; `ranged` lists the
    rows with a range, in row order, with their sense and range."""
    senses, rhs, ranges, obj_row = {}, {}, {}, None
    entries, lower, upper, integer = {}, {}, {}, set()
    order = []
    section, in_int = None, False
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("*"):
                continue
            if not line[0].isspace():
                section = line.split()[0]
                continue
            w = line.split()
            if section == "ROWS":
                if w[0] == "N":
                    if obj_row is None:
                        obj_row = w[1]
                    continue
                senses[w[1]] = w[0]
            elif section == "COLUMNS":
                if "'MARKER'" in w:  # integer markers, and the set markers of SOS columns
                    if w[-1] in ("'INTORG'", "'INTEND'"):
                        in_int = w[-1] == "'INTORG'"
                    continue
                col = w[0]
                if col not in entries:
                    entries[col] = {}
                    order.append(col)
                    lower[col] = 0.0
                    upper[col] = math.inf
                    if in_int:
                        integer.add(col)
                for k in range(1, len(w) - 1, 2):
                    entries[col][w[k]] = entries[col].get(w[k], 0.0) + float(w[k + 1])
            elif section == "RHS":
                pairs = w[1:] if len(w) % 2 == 1 else w
                for k in range(0, len(pairs) - 1, 2):
                    rhs[pairs[k]] = float(pairs[k + 1])
            elif section == "RANGES":
                pairs = w[1:] if len(w) % 2 == 1 else w
                for k in range(0, len(pairs) - 1, 2):
                    ranges[pairs[k]] = float(pairs[k + 1])
            elif section == "BOUNDS":
                kind, col = w[0], w[2] if len(w) >= 3 else w[1]
                value = float(w[3]) if len(w) >= 4 else (float(w[2]) if len(w) == 3 and kind not in ("FR", "MI", "PL", "BV") else 0.0)
                if kind == "UP":
                    upper[col] = value
                    if value < 0 and lower[col] == 0:
                        lower[col] = -math.inf
                elif kind == "LO":
                    lower[col] = value
                elif kind == "FX":
                    lower[col] = upper[col] = value
                elif kind == "FR":
                    lower[col], upper[col] = -math.inf, math.inf
                elif kind == "MI":
                    lower[col] = -math.inf
                elif kind == "PL":
                    upper[col] = math.inf
                elif kind == "BV":
                    lower[col], upper[col] = 0.0, 1.0
                    integer.add(col)
                elif kind == "LI":
                    lower[col] = value
                    integer.add(col)
                elif kind == "UI":
                    upper[col] = value
                    integer.add(col)
    row_lo, row_hi = {}, {}
    for row, sense in senses.items():
        b = rhs.get(row, 0.0)
        r = ranges.get(row)
        lo, hi = {"E": (b, b), "L": (-math.inf, b), "G": (b, math.inf)}[sense]
        if r is not None:
            if sense == "L":
                lo = b - abs(r)
            elif sense == "G":
                hi = b + abs(r)
            elif r > 0:
                hi = b + r
            else:
                lo = b + r
        row_lo[row], row_hi[row] = lo, hi
    constant = -rhs.get(obj_row, 0.0)
    ranged = [(row, sense, ranges[row]) for row, sense in senses.items() if row in ranges]
    return dict(rows=(row_lo, row_hi), obj_row=obj_row, entries=entries, lower=lower,
                upper=upper, integer=integer, order=order, constant=constant, ranged=ranged)


def check_point(model, point, tol=1e-6):
    """The faults of a point against the file: a list of texts, empty when it holds."""
    faults = []
    row_lo, row_hi = model["rows"]
    activity = {row: 0.0 for row in row_lo}
    objective = model["constant"]
    missing = [c for c in model["order"] if c not in point]
    if missing:
        return ["no value for %d columns (%s...)" % (len(missing), missing[0])], None
    for col in model["order"]:
        x = point[col]
        lo, hi = model["lower"][col], model["upper"][col]
        if x < lo - tol * max(1.0, abs(lo)) or x > hi + tol * max(1.0, abs(hi)):
            faults.append("column %s = %.9g outside [%g, %g]" % (col, x, lo, hi))
        if col in model["integer"] and abs(x - round(x)) > tol:
            faults.append("integer column %s = %.9g" % (col, x))
        for row, a in model["entries"][col].items():
            if row == model["obj_row"]:
                objective += a * x
            elif row in activity:
                activity[row] += a * x
    for row, value in activity.items():
        lo, hi = row_lo[row], row_hi[row]
        if value < lo - tol * max(1.0, abs(lo)) or value > hi + tol * max(1.0, abs(hi)):
            faults.append("row %s activity %.12g outside [%g, %g]" % (row, value, lo, hi))
    return faults, objective


def read_point(path):
    point = {}
    with open(path) as f:
        for line in f:
            name, value = line.split()
            point[name] = float(value)
    return point


def judge(name, model, status, objective, bound, solution_path):
    """Verdict of one run: 'ok' or 'WRONG: ...'."""
    optimum = OPTIMA[name]
    slack = 1e-6 * max(1.0, abs(optimum)) + 1e-4
    # Published optima rounded to a few digits (egout, bell5, rout, danoint) get their rounding.
    slack += 0.5 * 10 ** -(len(repr(float(optimum)).split(".")[1]) if "." in repr(float(optimum)) else 0)
    reasons = []
    if status in (3, 4):
        reasons.append("verdict %d on a feasible file" % status)
    if status in (1, 5, 8):
        if status == 1 and abs(objective - optimum) > slack:
            reasons.append("optimal %.12g, published %.12g" % (objective, optimum))
        if objective < optimum - slack:
            reasons.append("incumbent %.12g better than the optimum" % objective)
        if not os.path.exists(solution_path):
            reasons.append("no point")
        else:
            faults, value = check_point(model, read_point(solution_path))
            reasons.extend(faults[:5])
            if len(faults) > 5:
                reasons.append("... %d faults" % len(faults))
            if value is not None and abs(value - objective) > 1e-6 * max(1.0, abs(objective)):
                reasons.append("point's objective %.12g, reported %.12g" % (value, objective))
    if math.isfinite(bound) and abs(bound) < 1e29 and bound > optimum + slack:
        reasons.append("bound %.12g past the optimum" % bound)
    return "ok" if not reasons else "WRONG: " + "; ".join(reasons)


def run(binary, mps, name, setting, args, seconds, lock, models):
    fd, solution = tempfile.mkstemp(prefix="hunt-", suffix=".sol")
    os.close(fd)
    start = time.time()
    try:
        proc = subprocess.run([binary, mps, solution, "d370=%g" % seconds] + args,
                              capture_output=True, text=True, timeout=seconds * 4 + 60,
                              env=dict(os.environ, OPENBLAS_NUM_THREADS="1"))
    except (OSError, subprocess.TimeoutExpired) as error:
        proc = subprocess.CompletedProcess(args, -1, "", "not run to its end: %s" % error)
    elapsed = time.time() - start
    line = proc.stdout.strip().splitlines()[-1] if proc.stdout.strip() else ""
    if proc.returncode != 0 or len(line.split()) != 5:
        verdict = "WRONG: exit %d %s" % (proc.returncode, proc.stderr.strip()[-200:])
        status = objective = bound = branches = "-"
    else:
        status, code, objective, bound, branches = line.split()
        with lock:
            if name not in models:
                models[name] = read_mps(mps)
        verdict = judge(name, models[name], int(status), float(objective), float(bound), solution)
    if os.path.exists(solution):
        os.remove(solution)
    with lock:
        print("%-8s %-12s %s | %s %s %s %s %.1fs" % (name, setting, verdict, status, objective,
                                                     bound, branches, elapsed), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("directory")
    parser.add_argument("--files", default=",".join(OPTIMA))
    parser.add_argument("--settings", default=None)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--list", action="store_true")
    options = parser.parse_args()
    table = settings()
    if options.list:
        for key, value in table.items():
            print(key, " ".join(value))
        return
    chosen = options.settings.split(",") if options.settings else list(table)
    work = [(f, s) for s in chosen for f in options.files.split(",")]
    lock, models = threading.Lock(), {}

    def worker():
        while True:
            with lock:
                if not work:
                    return
                name, setting = work.pop(0)
            run(options.binary, os.path.join(options.directory, name + ".mps"), name, setting,
                table[setting], options.seconds, lock, models)

    threads = [threading.Thread(target=worker) for _ in range(options.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


if __name__ == "__main__":
    main()
