#!/usr/bin/python3
"""The netlib LPs by our dual simplex with our default presolve (zk_lpsolve) beside the
standalone Clp program's dual simplex with its default presolve (`clp FILE -dualsimplex`):
per model the simplex iterations and the best CPU seconds of a few runs.

Every run is a whole process (CPU time of the child, reading included), side by side in one
pass, with OPENBLAS_NUM_THREADS=1 for all, so that CPU time measures the solve and not the
spinning of BLAS worker threads. The machine may be loaded: compare iterations first, time second.
Goals: our total time at most Clp's, and within 1.2 times Clp's on every model above 0.2 s.

With --before OTHER_ZK_LPSOLVE an earlier build of ours runs beside, in the same pass, for a
table before and after a change.

Run: bench/dual_presolve_vs_clp.py build/bench/zk_lpsolve [--before OLD] [--runs 3]
                                   [--data ../shared/data/netlib] [--only a,b]
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile

from barrier_vs_peers import unpack

# Clp's time on a model above which its ratio counts toward the per-model goal.
LARGE_SECONDS = 0.2


def child_cpu(command, timeout):
    """(stdout, CPU seconds of the child); stdout is None after a timeout."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        out = subprocess.run(command, capture_output=True, text=True, timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        out = None
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return out, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def run_ours(solver, path, timeout):
    """(iterations, CPU seconds, objective) or None when the run did not end optimal."""
    out, cpu = child_cpu([solver, path, "2", "-1", "iterations"], timeout)
    fields = out.split() if out else []
    if len(fields) != 4 or fields[0] != "2":
        return None
    return int(fields[3]), cpu, float(fields[2])


def run_clp(path, timeout):
    out, cpu = child_cpu(["clp", path, "-dualsimplex", "-quit"], timeout)
    found = re.search(r"Optimal objective\s+(\S+) - (\d+) iterations", out or "")
    if not found:
        return None
    return int(found.group(2)), cpu, float(found.group(1))


def best_of(results):
    """The first run's iterations and objective with the least CPU time of all runs."""
    if any(result is None for result in results):
        return None
    return results[0][0], min(result[1] for result in results), results[0][2]


def cell(result, clp):
    if result is None:
        return f"{'failed':>22}"
    ratio = f"{result[1] / clp[1]:.2f}" if clp and clp[1] > 0 else "-"
    return f"{result[0]:>7} {result[1]:>8.3f} {ratio:>5}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("solver", help="path of zk_lpsolve")
    parser.add_argument("--data", default=os.path.join(here, "..", "..", "shared", "data", "netlib"))
    parser.add_argument("--only", default="", help="comma-separated model names")
    parser.add_argument("--runs", type=int, default=3, help="runs per model and program")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds per solve")
    parser.add_argument("--before", help="an earlier zk_lpsolve to run beside ours")
    args = parser.parse_args()
    os.environ["OPENBLAS_NUM_THREADS"] = "1"
    only = set(filter(None, args.only.split(",")))
    keys = (["before"] if args.before else []) + ["ours", "clp"]
    solvers = {"before": args.before, "ours": args.solver}
    headers = " | ".join(f"{key + ' iter':>11} {'cpu s':>8} {'ratio':>5}" for key in keys)
    print(f"{'model':<10} | {headers}")
    totals = {key: [0, 0.0] for key in keys}
    large = {key: 0.0 for key in keys}
    worst = {key: 0.0 for key in keys}
    with tempfile.TemporaryDirectory() as scratch:
        for name, path in unpack(args.data, scratch, only).items():
            runs = {key: [] for key in keys}
            for _ in range(args.runs):
                for key in keys:
                    if key == "clp":
                        runs[key].append(run_clp(path, args.timeout))
                    else:
                        runs[key].append(run_ours(solvers[key], path, args.timeout))
            results = {key: best_of(runs[key]) for key in keys}
            clp = results["clp"]
            for key, result in results.items():
                if result is None:
                    continue
                totals[key][0] += result[0]
                totals[key][1] += result[1]
                if clp and clp[1] > LARGE_SECONDS:
                    large[key] += result[1]
                    worst[key] = max(worst[key], result[1] / clp[1])
            cells = " | ".join(cell(results[key], clp) for key in keys)
            print(f"{name:<10} | {cells}", flush=True)
    clp_total = totals["clp"]
    cells = " | ".join(cell(totals[key], clp_total) for key in keys)
    print(f"{'total':<10} | {cells}")
    cells = " | ".join(f"{'':>7} {large[key]:>8.3f} {large[key] / large['clp']:>5.2f}"
                       if large["clp"] > 0 else "-" for key in keys)
    print(f"{'clp>0.2s':<10} | {cells}")
    print("worst ratio on models above 0.2 s: " +
          ", ".join(f"{key} {worst[key]:.2f}" for key in keys if key != "clp"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
