#!/usr/bin/python3
"""The public MIPLIB files solved by our integer solve (zk_mipsolve: ZKreadMPSFile and ZKsolveMIP
with default parameters and the time limit) and by the standalone Cbc program (`cbc`, Debian
package coinor-cbc, one thread, the same time limit), each as a whole process timed by its
processor time (user and system, so that other load on the machine does not count), up to
--jobs files at a time. An instance counts as solved when the program reports it optimal with the
published optimum (relative difference below 1e-6). Prints one line per instance (status,
objective, best bound, nodes and time of each program, and the size each search worked on: our
presolved rows, columns and nonzeros with the presolve's seconds, Cbc's preprocessed model as its
log reports it), the processor seconds at which each program found its first incumbent and that
incumbent's gap to the published optimum (ours from the MIP callback, Cbc's from its first log
line "Integer solution of X found by ... (Y seconds)"), our incumbents' gaps to the optimum at 1,
2 and 10 processor seconds (from the MIP callback; "-" before the first, and at 2 s from a build
that does not report it), our share of the search's time spent in primal heuristics, the
objective of the first relaxation and the root's bound after its cuts (ours from the log, Cbc's
from its lines "Continuous objective value is A" and "Cuts at root node changed objective from A
to B"), then the instances each program solved and the geometric mean of the time ratios ours /
Cbc's over the instances both solved. Cbc's last column, "tree", is its nodes less those of its
"complete fathoming" (see below). With --before, a second build of zk_mipsolve (or a script that
runs it with other arguments, e.g. `exec zk_mipsolve "$1" "$2" 0 0` for the solve without cuts)
runs beside ours and its columns come first (without sizes when that build does not print them).

Cbc's node count is not our branch count: once few integer columns are left free, Cbc enumerates
the rest inside its LP engine, each node a bound change and a dual simplex re-solve without cuts,
propagation or a branching choice, and counts those nodes among its own (97-99 % of them on pk1,
mas74, mas76, noswot and bell5 at 20 s). A comparison of nodes per second says which of its two
counts it uses.

Our solve runs with its default settings (MIP presolve, root and tree cuts, the rounding of
relaxations); Cbc uses all of its own. The ratio is that of whole runs, so for the smallest files
it is mostly start-up.

With --stats our solve also prints its statistics (`zk_mipsolve --stats`: one row per presolve
pass and per component of the search that ran, with calls, exclusive seconds, found and used,
and the sums of the rows against the solve's wall seconds), shown per file after the table.

Run: bench/mip_vs_cbc.py build/bench/zk_mipsolve [--time-limit SECONDS] [--data FOLDER]
         [--jobs N] [--before OTHER_ZK_MIPSOLVE] [--stats]
"""
import argparse
import concurrent.futures
import gzip
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

# Published optima (shared/data/README.md).
OPTIMA = {
    "p0033": 3089,
    "lseu": 1120,
    "flugpl": 1201500,
    "egout": 568.101,
    "stein27": 18,
    "enigma": 0,
    "bell5": 8966406.49,
    "mod008": 307,
    "vpm1": 20,
    "gt2": 21166,
    "pk1": 11,
    "mas74": 11801.1857,
    "mas76": 40005.054142,
    "stein45": 30,
    "noswot": -43,
    "harp2": -73899798,
    "misc07": 2810,
    "rout": 1077.56,
    "danoint": 65.67,
    "qiu": -132.873137,
    "arki001": 7580813.0459,
    "air05": 26374,
    "air04": 56137,
    "mod011": -54558535,
    "nw04": 16862,
    "blend2": 7.598985,
    "10teams": 924,
    "cap6000": -2451377,
    "fixnet6": 3983,
    "pp08a": 7350,
    "modglob": 20740508.086,
    "gesa2_o": 25779856.372,
    "misc06": 12850.860737,
    "rentacar": 30356760.984,
}
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(HERE, "..", "tests", "fixtures", "mps", "miplib3")


def matches(value, optimum):
    return value is not None and abs(value - optimum) <= 1e-6 * max(1.0, abs(optimum)) + 1e-4


# One thread each: Cbc's linear algebra would otherwise start a thread per core.
SINGLE_THREAD = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")


class Run:
    """One program on one file: processor seconds, whether it reported optimality, objective,
    best bound and nodes (None when not reported)."""

    def __init__(self, seconds, done=False, objective=None, bound=None, nodes=None, size=None,
                 presolve=None, first=None, heuristic=None, relaxation=None, root=None,
                 by_one=None, by_ten=None, tree_nodes=None, stats=None, by_two=None):
        self.seconds, self.done, self.objective = seconds, done, objective
        self.bound, self.nodes = bound, nodes
        self.tree_nodes = tree_nodes  # Cbc: its nodes less those of its complete fathoming
        self.size, self.presolve = size, presolve  # (rows, columns, nonzeros) searched, seconds
        self.first = first  # (objective, processor seconds) of the first incumbent, or None
        self.heuristic = heuristic  # seconds of the search spent in primal heuristics
        self.relaxation, self.root = relaxation, root  # first relaxation, root bound after cuts
        self.by_one, self.by_ten = by_one, by_ten  # incumbents at 1 and 10 processor seconds
        self.by_two = by_two  # and at 2 processor seconds
        self.stats = stats  # the lines of the statistics table, or None


def timed(command, limit):
    """Runs `command` and returns its processor seconds and output. Cbc's limit counts processor
    time and ours the wall clock, so on a loaded machine a run may take several times its limit;
    only a run far past it is killed."""
    with tempfile.TemporaryFile("w+") as out:
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL,
                                   env=SINGLE_THREAD)
        timer = threading.Timer(5 * limit + 60, process.kill)
        timer.start()
        _, _, usage = os.wait4(process.pid, 0)
        timer.cancel()
        out.seek(0)
        return usage.ru_utime + usage.ru_stime, out.read()


def finite(text):
    value = float(text)
    return value if math.isfinite(value) else None


def run_ours(program, path, limit, stats=False):
    seconds, text = timed([program] + (["--stats"] if stats else []) + [path, str(limit)], limit)
    lines = text.splitlines()
    out = lines[0].split() if lines else []
    if len(out) < 5:
        return Run(seconds)
    status, error = int(out[0]), int(out[1])
    size = tuple(int(v) for v in out[6:9]) if len(out) >= 10 else None
    presolve = float(out[9]) if len(out) >= 10 else None
    first = (float(out[10]), float(out[11])) if len(out) >= 12 and float(out[11]) >= 0 else None
    heuristic = float(out[12]) if len(out) >= 13 else None
    relaxation, root = (finite(out[13]), finite(out[14])) if len(out) >= 15 else (None, None)
    by_one, by_ten = (finite(out[15]), finite(out[16])) if len(out) >= 17 else (None, None)
    # The 2-s incumbent comes last: older builds print the line without it.
    by_two = finite(out[17]) if len(out) >= 18 else None
    return Run(seconds, status == 1 and error == 0, float(out[2]), float(out[3]), int(out[4]), size,
               presolve, first, heuristic, relaxation, root, by_one, by_ten,
               stats=lines[1:] if stats else None, by_two=by_two)


def maximises(path):
    """Whether the file's OBJSENSE section (active, not commented) asks for a maximum. The
    standalone Cbc program reads past that section and minimises, so such a file is handed to it
    with -maximize."""
    with open(path) as f:
        head = [line.split() for _, line in zip(range(60), f)]
    for k, words in enumerate(head):
        if words and words[0] == "OBJSENSE":
            sense = words[1:] or (head[k + 1] if k + 1 < len(head) else [])
            return bool(sense) and sense[0].upper() in ("MAX", "MAXIMIZE")
        if words and words[0] == "ROWS":
            break
    return False


def cbc_solution_objective(path):
    """The objective of the solution file Cbc wrote (-solution), in the file's sense and in full
    precision, from its first line "Optimal - objective value X"; None when the file is missing
    or the solution is not optimal. The "Objective value" of Cbc's log can differ from it on a
    file with large values (153187401 for a point of 403297307.5)."""
    try:
        with open(path) as f:
            found = re.match(r"Optimal - objective value (\S+)", f.readline())
    except OSError:
        return None
    return finite(found.group(1)) if found else None


def run_cbc(path, limit):
    seconds, text = timed(["cbc", path, "-threads", "0", "-seconds", str(limit), "-solve"], limit)
    found = re.search(r"Objective value:\s+(\S+)", text)
    bound = re.search(r"Lower bound:\s+(\S+)", text)
    nodes = re.search(r"Enumerated nodes:\s+(\d+)", text)
    fathomed = re.search(r"complete fathoming \d+ times, (\d+) nodes", text)
    size = re.search(r"processed model has (\d+) rows, (\d+) columns .*? and (\d+) elements", text)
    first = re.search(r"Integer solution of (\S+) found .*?\(([\d.]+) seconds\)", text)
    relaxation = re.search(r"Continuous objective value is (\S+)", text)
    root = re.search(r"Cuts at root node changed objective from \S+ to (\S+)", text)
    root = root or relaxation
    return Run(seconds, "Result - Optimal solution found" in text,
               float(found.group(1)) if found else None, float(bound.group(1)) if bound else None,
               int(nodes.group(1)) if nodes else None,
               tuple(int(v) for v in size.groups()) if size else None,
               first=(float(first.group(1)), float(first.group(2))) if first else None,
               relaxation=float(relaxation.group(1)) if relaxation else None,
               root=float(root.group(1)) if root else None,
               tree_nodes=int(nodes.group(1)) - (int(fathomed.group(1)) if fathomed else 0)
               if nodes else None)


def solved(run, name):
    return run.done and matches(run.objective, OPTIMA[name])


def number(value, width, digits=6):
    return f"{'-':>{width}}" if value is None else f"{value:>{width}.{digits}g}"


def size_columns(run, with_presolve):
    rows, cols, nz = run.size if run.size else (None, None, None)
    text = f" {number(rows, 6, 6)} {number(cols, 6, 6)} {number(nz, 7, 7)}"
    return text + (f" {number(run.presolve, 5, 3)}" if with_presolve else "")


def first_columns(run, name):
    """Seconds to the first incumbent and its gap to the published optimum in per cent."""
    if run.first is None:
        return f" {'-':>6} {'-':>7}"
    optimum = OPTIMA[name]
    gap = 100 * abs(run.first[0] - optimum) / max(1.0, abs(optimum))
    return f" {run.first[1]:6.2f} {gap:7.3g}"


def gap_columns(run, name):
    """Our incumbents' gaps to the published optimum in per cent at 1, 2 and 10 seconds."""
    optimum = OPTIMA[name]
    gaps = [None if v is None else 100 * abs(v - optimum) / max(1.0, abs(optimum))
            for v in (run.by_one, run.by_two, run.by_ten)]
    return "".join(f" {number(g, 7, 3)}" for g in gaps)


def columns(run, name, with_presolve=True):
    heuristic = ""
    if with_presolve:
        heuristic = gap_columns(run, name)
        share = None if run.heuristic is None else 100 * run.heuristic / max(run.seconds, 0.01)
        heuristic += f" {number(share, 5, 3)}"
    return (f"{'opt' if solved(run, name) else 'no':>4} {number(run.objective, 13)} "
            f"{number(run.bound, 13)} {number(run.nodes, 8, 8)} {run.seconds:7.2f}"
            + size_columns(run, with_presolve) + first_columns(run, name) + heuristic
            + f" {number(run.relaxation, 13)} {number(run.root, 13)}"
            + ("" if with_presolve else f" {number(run.tree_nodes, 8, 8)}"))


def solve_file(args, folder, name):
    source = os.path.join(args.data, name + ".mps.gz")
    path = os.path.join(folder, name + ".mps")
    with gzip.open(source, "rb") as f_in, open(path, "wb") as f_out:
        f_out.write(f_in.read())
    before = run_ours(args.before, path, args.time_limit) if args.before else None
    return (before, run_ours(args.program, path, args.time_limit, args.stats),
            run_cbc(path, args.time_limit))


def geometric_mean(ratios):
    return math.exp(sum(math.log(r) for r in ratios) / len(ratios))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipsolve")
    parser.add_argument("--time-limit", type=float, default=60.0)
    parser.add_argument("--data", default=DEFAULT_DATA)
    parser.add_argument("--jobs", type=int, default=4, help="files solved at the same time")
    parser.add_argument("--before", help="another build of zk_mipsolve to run beside ours")
    parser.add_argument("--stats", action="store_true",
                        help="print our solve's statistics table per file")
    args = parser.parse_args()
    if shutil.which("cbc") is None:
        sys.exit("cbc not found (Debian package coinor-cbc)")
    names = [n for n in sorted(OPTIMA) if os.path.exists(os.path.join(args.data, n + ".mps.gz"))]
    head = (f"{'st':>4} {'objective':>13} {'bound':>13} {'nodes':>8} {'s':>7} {'rows':>6} "
            f"{'cols':>6} {'nz':>7}")
    first = f"{'first':>6} {'gap%':>7}"
    bounds = f"{'relaxation':>13} {'root':>13}"
    ours = f"{head} {'pre':>5} {first} {'gap1s':>7} {'gap2s':>7} {'gap10s':>7} {'heu%':>5} {bounds}"
    print(f"{'instance':<10} " + (f"before: {ours}  " if args.before else "") +
          f"ours: {ours}  cbc: {head} {first} {bounds} {'tree':>8} {'ratio':>7}")
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            runs = list(pool.map(lambda n: solve_file(args, folder, n), names))
    ratios, before_ratios = [], []
    counts = {"before": 0, "ours": 0, "cbc": 0}
    for name, (before, ours, cbc) in zip(names, runs):
        counts["ours"] += solved(ours, name)
        counts["cbc"] += solved(cbc, name)
        ratio = ""
        if solved(ours, name) and solved(cbc, name):
            ratios.append(ours.seconds / cbc.seconds)
            ratio = f"{ratios[-1]:7.2f}"
        line = f"{name:<10} "
        if before:
            counts["before"] += solved(before, name)
            if solved(before, name) and solved(cbc, name):
                before_ratios.append(before.seconds / cbc.seconds)
            line += f"        {columns(before, name)}  "
        print(line + f"      {columns(ours, name)}       {columns(cbc, name, False)} {ratio:>7}")
    print(f"solved: ours {counts['ours']}, cbc {counts['cbc']}" +
          (f", before {counts['before']}" if args.before else "") +
          f" of {len(names)} (time limit {args.time_limit:g} s)")
    if ratios:
        print(f"geometric mean of time ratios ours / cbc over {len(ratios)} instances: "
              f"{geometric_mean(ratios):.2f}")
    if before_ratios:
        print(f"geometric mean of time ratios before / cbc over {len(before_ratios)} instances: "
              f"{geometric_mean(before_ratios):.2f}")
    if args.stats:
        for name, (_, ours, _) in zip(names, runs):
            print(f"\nstatistics of {name}:")
            print("\n".join(ours.stats or ["(none)"]))


if __name__ == "__main__":
    main()
