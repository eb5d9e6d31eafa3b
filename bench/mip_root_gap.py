#!/usr/bin/python3
"""The share of the root gap closed by the cut rounds, ours beside the standalone Cbc program's:
(root bound after cuts - LP) / (optimum - LP) per file, then the mean and the median over the
files. Both solves stop after their root: ours (zk_mipcheck with its log on) is stopped once its
progress lines show an open node or more branches than the root's first line, and its root bound
is the best bound of the last progress line before them (the final bound of a solve that ended
without branching further); Cbc runs with -maxNodes 0 (and -maximize for a file whose OBJSENSE
asks for a maximum) and its root bound is the last value of its line "Cuts at root node changed
objective from A to B" (its continuous objective when no cut ran). The time limit (--seconds)
is that of a whole solve, since the root's cut time is a share of it. The LP is the optimum of
Cbc's solve of the relaxation of the file as read (-initialSolve); the optimum is the published
one (mip_vs_cbc.OPTIMA and the table below), else that of a whole Cbc solve of the file
(--solve-seconds), which must end optimal. Both are read from the first line of the solution
file Cbc writes, in full precision: its log gives the continuous objective with six significant
digits (3.49335e+12 for 3493353906763.4, a gap of its own on a file whose root gap is 1e3), and
on files with large values the "Objective value" of its log can differ from the solution it
found (153187401 for a point of 403297307.5).

With --cuts each file also prints the cuts found per family: ours from the cut report of the
solve's log, Cbc's from its lines "<generator> was tried N times and created M cuts".

Root bounds hardly depend on the machine's load (only the cut time limit, a share of the solve's
time, does), so two builds are compared by running the script twice, or in one table with
--before, which runs a second zk_mipcheck beside ours.

Run: bench/mip_root_gap.py build/bench/zk_mipcheck [--data FOLDER] [--files a,b] [--jobs N]
         [--seconds S] [--before OTHER_ZK_MIPCHECK] [--cuts] [--solve-seconds S]
         [--param i<id>=<value> ...]
--data takes a folder of .mps or .mps.gz files (default: the public MIPLIB 3 files)."""
import argparse
import concurrent.futures
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mip_vs_cbc import (OPTIMA, SINGLE_THREAD, cbc_solution_objective, matches,  # noqa: E402
                        maximises)

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared data folder sits beside the repository (or beside the folder of its work trees).
DEFAULT_DATA = next((d for d in (os.path.join(HERE, *[".."] * up, "shared", "data", "miplib3")
                                 for up in (2, 3)) if os.path.isdir(d)), None)
# The published optima of the public files that mip_vs_cbc.py does not time.
MORE_OPTIMA = {
    "blend2": 7.598985, "10teams": 924, "cap6000": -2451377, "fixnet6": 3983, "pp08a": 7350,
    "modglob": 20740508.086, "gesa2_o": 25779856.372, "misc06": 12850.860737,
    "rentacar": 30356760.984,
}
TIME_LIMIT, PRINT_LEVEL = 370, 320


def finite(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if abs(value) < 1e29 else None


def our_root(program, path, seconds, params, with_cuts):
    """Root bound and the cut report's counts (family -> cuts) of one of our solves. The solve
    runs with its log on; the root bound is the best bound of the last progress line
    "<branches> <nodes> <relaxations> <best bound> ..." that shows no open node and no more
    branches than the first progress line, and the solve is stopped at the first line with
    either: the tree has begun. A dive from the root branches without leaving open nodes, and a
    search that ends shows no open node on its last line, so open nodes alone do not tell the
    root from the tree; the root's own lines may count branches made before it (rentacar's show
    3), so the count is read against the first line's. A solve that ends with no more branches
    than that gives its final bound."""
    with tempfile.TemporaryDirectory() as folder:
        command = [program, path, os.path.join(folder, "point"), "d%d=%g" % (TIME_LIMIT, seconds),
                   "i%d=3" % PRINT_LEVEL] + params
        env = dict(SINGLE_THREAD, ZK_MIPCHECK_LOG="1")
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, env=env)
        timer = threading.Timer(5 * seconds + 60, process.kill)
        timer.start()
        bound, cuts, in_tree, root_branches = None, {}, False, None
        for line in process.stderr:
            progress = re.match(r"\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S+)", line)
            if progress and finite(progress.group(4)) is not None:
                branches = int(progress.group(1))
                if root_branches is None:
                    root_branches = branches
                if branches > root_branches or int(progress.group(2)) > 0:
                    in_tree = True
                    process.kill()
                    break
                bound = finite(progress.group(4))
            found = re.match(r"\s*(\w+) cuts added\s*:(\d+)( \(basis\))?", line)
            if found and with_cuts:
                family = found.group(1) + (" basis" if found.group(3) else "")
                cuts[family] = cuts.get(family, 0) + int(found.group(2))
        out = process.stdout.read().split()
        process.wait()
        timer.cancel()
    if not in_tree and len(out) >= 5 and finite(out[3]) is not None and \
            out[4].isdigit() and int(out[4]) <= (root_branches or 0):
        bound = finite(out[3])
    return bound, cuts


def cbc_log(path, arguments, seconds, action="-solve", solution=None):
    """Cbc's log of the action on the file, and the solution file written after it."""
    if maximises(path):
        arguments = ["-maximize"] + arguments
    after = ["-solution", solution] if solution else []
    done = subprocess.run(["cbc", path, "-threads", "0", "-seconds", str(seconds)] + arguments +
                          [action] + after, capture_output=True, text=True, env=SINGLE_THREAD,
                          timeout=5 * seconds + 60)
    return done.stdout


def cbc_objective(path, arguments, seconds, action):
    """The log of a Cbc run and the objective of the solution it wrote (None unless optimal)."""
    with tempfile.TemporaryDirectory() as folder:
        solution = os.path.join(folder, "solution")
        text = cbc_log(path, arguments, seconds, action, solution)
        return text, cbc_solution_objective(solution)


def cbc_root(path, seconds):
    """LP, root bound after cuts and cuts per generator of Cbc's root. For a maximisation Cbc
    prints its root line in its minimising form, whose sign is turned back here; the line has
    six significant digits."""
    text = cbc_log(path, ["-maxNodes", "0"], seconds)
    lp = cbc_objective(path, [], seconds, "-initialSolve")[1]
    roots = re.findall(r"Cuts at root node changed objective from \S+ to (\S+)", text)
    cuts = {name: int(count) for name, count in
            re.findall(r"^(\w+) was tried \d+ times and created (\d+) cuts", text, re.M)}
    root = finite(roots[-1]) if roots else None
    if root is not None and maximises(path):
        root = -root
    return lp, root if roots else lp, cuts


def cbc_optimum(path, seconds):
    text, objective = cbc_objective(path, [], seconds, "-solve")
    return objective if "Result - Optimal solution found" in text else None


def closed(root, lp, optimum):
    """The share of the gap closed, None when it is undefined (no gap or a missing value)."""
    if root is None or lp is None or optimum is None:
        return None
    gap = optimum - lp
    if abs(gap) <= 1e-9 * max(1.0, abs(optimum)):
        return None
    return (root - lp) / gap


def unpack(source, folder):
    name = os.path.basename(source)
    if not name.endswith(".gz"):
        return source
    path = os.path.join(folder, name[:-3])
    with gzip.open(source, "rb") as f_in, open(path, "wb") as f_out:
        f_out.write(f_in.read())
    return path


def one_file(args, folder, name, source):
    path = unpack(source, folder)
    lp, cbc_bound, cbc_cuts = cbc_root(path, args.seconds)
    optimum = {**OPTIMA, **MORE_OPTIMA}.get(name)
    if optimum is None:
        optimum = cbc_optimum(path, args.solve_seconds)
    ours = our_root(args.program, path, args.seconds, args.param, args.cuts)
    before = our_root(args.before, path, args.seconds, args.param, args.cuts) \
        if args.before else None
    return lp, optimum, cbc_bound, cbc_cuts, ours, before


def number(value, width=14):
    return f"{'-':>{width}}" if value is None else f"{value:>{width}.9g}"


def share(value):
    return f"{'-':>6}" if value is None else f"{value:6.3f}"


def summary(label, values):
    values = [v for v in values if v is not None]
    if not values:
        return f"{label}: -"
    return (f"{label}: mean {statistics.mean(values):.3f}, median {statistics.median(values):.3f}"
            f" over {len(values)} files")


def names_in(args):
    files = {}
    for entry in sorted(os.listdir(args.data)):
        for suffix in (".mps.gz", ".mps"):
            if entry.endswith(suffix):
                files.setdefault(entry[:-len(suffix)], os.path.join(args.data, entry))
    if args.files:
        wanted = args.files.split(",")
        files = {n: p for n, p in files.items() if n in wanted}
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipcheck")
    parser.add_argument("--data", default=DEFAULT_DATA, required=DEFAULT_DATA is None)
    parser.add_argument("--files", help="comma-separated names (default: every file)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=60.0, help="time limit of a solve")
    parser.add_argument("--solve-seconds", type=float, default=300.0,
                        help="time limit of Cbc's solve for an optimum not published")
    parser.add_argument("--before", help="another zk_mipcheck to run beside ours")
    parser.add_argument("--cuts", action="store_true", help="cuts per family, ours and Cbc's")
    parser.add_argument("--param", action="append", default=[],
                        help="a parameter of our solves, as zk_mipcheck takes it")
    args = parser.parse_args()
    files = names_in(args)
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            runs = list(pool.map(lambda item: one_file(args, folder, *item), files.items()))
    print(f"{'file':<12} {'LP':>14} {'optimum':>14} " +
          (f"{'before root':>14} {'closed':>6} " if args.before else "") +
          f"{'ours root':>14} {'closed':>6} {'cbc root':>14} {'closed':>6}")
    shares = {"before": [], "ours": [], "cbc": []}
    for name, (lp, optimum, cbc_bound, cbc_cuts, ours, before) in zip(files, runs):
        line = f"{name:<12} {number(lp)} {number(optimum)} "
        if before:
            shares["before"].append(closed(before[0], lp, optimum))
            line += f"{number(before[0])} {share(shares['before'][-1])} "
        shares["ours"].append(closed(ours[0], lp, optimum))
        shares["cbc"].append(closed(cbc_bound, lp, optimum))
        # A bound passes the optimum when it lies beyond it, on the side away from the LP (the
        # file's sense: a maximisation's LP lies above its optimum).
        beyond = (ours[0] - optimum) * (lp - optimum if lp is not None else -1) < 0 \
            if ours[0] is not None and optimum is not None else False
        wrong = beyond and not matches(ours[0], optimum)
        print(line + f"{number(ours[0])} {share(shares['ours'][-1])} {number(cbc_bound)} "
              f"{share(shares['cbc'][-1])}" + ("  OUR BOUND PASSES THE OPTIMUM" if wrong else ""))
        if args.cuts:
            print(f"{'':<12} ours: " + ", ".join(f"{k} {v}" for k, v in ours[1].items()))
            print(f"{'':<12} cbc:  " + ", ".join(f"{k} {v}" for k, v in cbc_cuts.items()))
    if args.before:
        print(summary("before", shares["before"]))
    print(summary("ours", shares["ours"]))
    print(summary("cbc", shares["cbc"]))


if __name__ == "__main__":
    main()
