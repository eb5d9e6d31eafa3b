#!/usr/bin/python3
"""The netlib LPs by our barrier without crossover (zk_barsolve) beside the standalone Clp
program's barrier (`clp FILE -crossover off -barrier`) and HiGHS's interior point
(`scipy.optimize.linprog(method="highs-ipm")`), each with its default presolve, as a user runs
them: per model the interior-point iterations, the CPU seconds and the seconds per iteration.

Ours and Clp's are whole processes (CPU time of the child, reading included); HiGHS's is the
CPU time of the linprog call in a child python (the MPS file is read by the small reader below
before the clock starts). The machine may be loaded: compare iterations first, time second.
No OpenMP variable is set, as a user's environment has none.

With --before OTHER_ZK_BARSOLVE an earlier build of ours runs beside, in the same pass, for a
table before and after a change; --presolve 0 turns our presolve off (the peers keep theirs).

Run (the system python, where Debian installs python3-scipy):
  bench/barrier_vs_peers.py build/bench/zk_barsolve [--before OLD] [--presolve 0]
                            [--data ../shared/data/netlib] [--only a,b]
"""
import argparse
import gzip
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def read_mps(path):
    """(c, A_ub, b_ub, A_eq, b_eq, bounds) of a fixed or free MPS file with names free of
    blanks, in the form linprog takes; ranges and the netlib bound types are honoured."""
    from scipy.sparse import coo_matrix

    rows, kinds, objective = {}, [], None
    columns, entries, rhs, ranges, bounds = {}, [], {}, {}, {}
    section = None
    with open(path, encoding="ascii", errors="replace") as text:
        for line in text:
            if not line.strip() or line.startswith("*"):
                continue
            if not line[0].isspace():
                section = line.split()[0]
                continue
            f = line.split()
            if section == "ROWS":
                if f[0] == "N":
                    objective = objective or f[1]
                    if objective != f[1]:
                        continue
                    rows[f[1]] = -1
                else:
                    rows[f[1]] = len(kinds)
                    kinds.append(f[0])
            elif section == "COLUMNS":
                if "'MARKER'" in f:
                    continue
                j = columns.setdefault(f[0], len(columns))
                for name, value in zip(f[1::2], f[2::2]):
                    if name in rows:
                        entries.append((rows[name], j, float(value)))
            elif section in ("RHS", "RANGES"):
                pairs = f[1:] if len(f) % 2 else f
                target = rhs if section == "RHS" else ranges
                for name, value in zip(pairs[0::2], pairs[1::2]):
                    if rows.get(name, -1) >= 0:
                        target[rows[name]] = float(value)
            elif section == "BOUNDS":
                kind, j = f[0], columns[f[2]]
                value = float(f[3]) if len(f) > 3 else 0.0
                low, up = bounds.get(j, (0.0, None))
                if kind == "UP":
                    up = value
                    if value < 0 and low == 0.0:
                        low = None
                elif kind == "LO":
                    low = value
                elif kind == "FX":
                    low = up = value
                elif kind == "FR":
                    low = up = None
                elif kind == "MI":
                    low = None
                elif kind == "PL":
                    up = None
                elif kind == "BV":
                    low, up = 0.0, 1.0
                bounds[j] = (low, up)
    n = len(columns)
    c = [0.0] * n
    ub_rows, ub_rhs, eq_rows, eq_rhs = [], [], [], []
    for i, kind in enumerate(kinds):
        b = rhs.get(i, 0.0)
        r = ranges.get(i)
        if kind == "E" and r is None:
            eq_rows.append((i, 1.0))
            eq_rhs.append(b)
            continue
        low, up = (None, b) if kind == "L" else (b, None) if kind == "G" else (b, b)
        if r is not None:
            if kind == "L":
                low = b - abs(r)
            elif kind == "G":
                up = b + abs(r)
            else:
                low, up = (b, b + r) if r > 0 else (b + r, b)
        if up is not None:
            ub_rows.append((i, 1.0))
            ub_rhs.append(up)
        if low is not None:
            ub_rows.append((i, -1.0))
            ub_rhs.append(-low)

    def block(selected):
        where = {}
        for k, (i, sign) in enumerate(selected):
            where.setdefault(i, []).append((k, sign))
        r, cidx, v = [], [], []
        for i, j, value in entries:
            if i < 0:
                continue
            for k, sign in where.get(i, []):
                r.append(k)
                cidx.append(j)
                v.append(sign * value)
        return coo_matrix((v, (r, cidx)), shape=(len(selected), n)).tocsr()

    a_ub, a_eq = block(ub_rows), block(eq_rows)
    for i, j, value in entries:
        if i < 0:
            c[j] = value
    box = [bounds.get(j, (0.0, None)) for j in range(n)]
    return c, a_ub, ub_rhs, a_eq, eq_rhs, box


def highs_child(path):
    """Runs in a child python: prints "<status> <iterations> <cpu seconds> <objective>"."""
    from scipy.optimize import linprog

    c, a_ub, b_ub, a_eq, b_eq, box = read_mps(path)
    start = time.process_time()
    res = linprog(
        c,
        A_ub=a_ub if a_ub.shape[0] else None,
        b_ub=b_ub or None,
        A_eq=a_eq if a_eq.shape[0] else None,
        b_eq=b_eq or None,
        bounds=box,
        method="highs-ipm",
    )
    print(res.status, res.nit, time.process_time() - start, res.fun)


def child_cpu(command, timeout):
    """(stdout, CPU seconds of the child) or (None, seconds) after a timeout."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
        out = done.stdout
    except subprocess.TimeoutExpired:
        out = None
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return out, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def run_ours(solver, path, timeout, presolve):
    command = [solver, path, "0"] + ([presolve] if presolve is not None else [])
    out, cpu = child_cpu(command, timeout)
    fields = out.split() if out else []
    if len(fields) != 5:
        return None
    return int(fields[4]), cpu, float(fields[2]), int(fields[0])


def run_clp(path, timeout):
    out, cpu = child_cpu(["clp", path, "-crossover", "off", "-barrier"], timeout)
    if out is None:
        return None
    iterations = 0
    objective = None
    for line in out.splitlines():
        barrier = re.match(r"^(\d+) Primal .* Complementarity", line)
        if barrier:
            iterations = int(barrier.group(1))
        final = re.match(r"^Optimal objective\s+([-+0-9.eE]+)", line)
        if final:
            objective = float(final.group(1))
    return iterations, cpu, objective


def run_highs(path, timeout):
    command = [sys.executable, os.path.abspath(__file__), "--highs-child", path]
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    fields = done.stdout.split()
    if len(fields) != 4:
        return None
    return int(fields[1]), float(fields[2]), float(fields[3])


def unpack(folder, into, only):
    files = {}
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".mps.gz"):
            continue
        name = entry[: -len(".mps.gz")]
        if only and name not in only:
            continue
        plain = os.path.join(into, name + ".mps")
        with gzip.open(os.path.join(folder, entry), "rb") as source, open(plain, "wb") as target:
            shutil.copyfileobj(source, target)
        files[name] = plain
    return files


def cell(result):
    if result is None:
        return f"{'-':>11} {'-':>8} {'-':>8}"
    iterations, cpu = result[0], result[1]
    per = 1000.0 * cpu / max(iterations, 1)
    return f"{iterations:>11} {cpu:>8.3f} {per:>8.2f}"


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--highs-child":
        highs_child(sys.argv[2])
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("solver", help="path of zk_barsolve")
    parser.add_argument("--data", default=os.path.join(here, "..", "..", "shared", "data", "netlib"))
    parser.add_argument("--only", default="", help="comma-separated model names")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds per solve")
    parser.add_argument("--before", help="an earlier zk_barsolve to run beside ours")
    parser.add_argument("--presolve", help="our presolve level (default: the library's)")
    args = parser.parse_args()
    for variable in ("OMP_NUM_THREADS", "OMP_THREAD_LIMIT", "OMP_WAIT_POLICY"):
        os.environ.pop(variable, None)
    only = set(filter(None, args.only.split(",")))
    keys = (["before"] if args.before else []) + ["ours", "clp", "highs"]
    headers = " | ".join(f"{key + ' iter':>11} {'cpu s':>8} {'ms/iter':>8}" for key in keys)
    print(f"{'model':<10} | {headers} | ours/highs iter")
    totals = {key: [0, 0.0] for key in keys}
    worst = 0.0
    with tempfile.TemporaryDirectory() as scratch:
        for name, path in unpack(args.data, scratch, only).items():
            results = {}
            if args.before:
                results["before"] = run_ours(args.before, path, args.timeout, args.presolve)
            results["ours"] = run_ours(args.solver, path, args.timeout, args.presolve)
            results["clp"] = run_clp(path, args.timeout)
            results["highs"] = run_highs(path, args.timeout)
            for key, result in results.items():
                if result is not None:
                    totals[key][0] += result[0]
                    totals[key][1] += result[1]
            ratio = "-"
            if results["ours"] and results["highs"] and results["highs"][0] > 0:
                value = results["ours"][0] / results["highs"][0]
                worst = max(worst, value)
                ratio = f"{value:.2f}"
            cells = " | ".join(cell(results[key]) for key in keys)
            print(f"{name:<10} | {cells} | {ratio:>6}", flush=True)
    cells = " | ".join(cell(totals[key]) for key in keys)
    print(f"{'total':<10} | {cells} | worst {worst:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
