#!/usr/bin/python3
"""The generated model families solved by our integer solve (zk_mipsolve), beside another build
of it (--before) and the standalone Cbc program (--cbc), each as a whole process timed by its
processor time, up to --jobs files at a time. The families are the MPS files of a folder, written
by the random-model generator of the MIP tests:

    ZK_RANDOM_MIP_FAMILIES=<folder> [ZK_RANDOM_MIP_FAMILY_SCALES=800,1600,2500]
        [ZK_RANDOM_MIP_FAMILY_MODELS=3] build/tests/mip_tests \\
        --gtest_filter=RandomMipFamilies.WritesTheGeneratedFamilies

A file counts as solved by a program that ends with a verdict within the limit: optimal,
infeasible or unbounded. Files whose optimal objectives differ between programs that both call
them optimal are listed as DIFFERENT (a wrong answer of one of them). Prints one line per file
(verdict, objective and processor seconds of each program, the seconds and objective of our first
incumbent), then per family (the file name up to "-s") and over all files: the files each program
solved and the geometric mean of the time ratios over the files both solved.

Run: bench/mip_families.py build/bench/zk_mipsolve <folder> [--time-limit 10] [--jobs N]
         [--before OTHER_ZK_MIPSOLVE] [--cbc]
"""
import argparse
import concurrent.futures
import os
import tempfile

from mip_vs_cbc import cbc_solution_objective, geometric_mean, maximises, number, timed

# zk_mipsolve's statuses that are verdicts: optimal, infeasible, unbounded.
VERDICTS = {1: "opt", 3: "inf", 4: "unb"}


class Outcome:
    def __init__(self, verdict, objective, seconds, first=None):
        self.verdict, self.objective, self.seconds, self.first = verdict, objective, seconds, first


def ours(program, path, limit):
    seconds, text = timed([program, path, str(limit)], limit)
    out = text.split()
    if len(out) < 3:
        return Outcome(None, None, seconds)
    first = (float(out[10]), float(out[11])) if len(out) >= 12 and float(out[11]) >= 0 else None
    verdict = VERDICTS.get(int(out[0])) if int(out[1]) == 0 else None
    return Outcome(verdict, float(out[2]) if verdict == "opt" else None, seconds, first)


def cbc(path, limit):
    """Cbc's verdict, objective (from its solution file: the log's can be wrong at large values)
    and processor seconds."""
    sense = ["-maximize"] if maximises(path) else []
    with tempfile.TemporaryDirectory() as folder:
        solution = os.path.join(folder, "solution")
        seconds, text = timed(["cbc", path, "-threads", "0", "-seconds", str(limit)] + sense +
                              ["-solve", "-solution", solution], limit)
        objective = cbc_solution_objective(solution)
    if "Result - Optimal solution found" in text:
        return Outcome("opt", objective, seconds)
    if "Result - Problem proven infeasible" in text:
        return Outcome("inf", None, seconds)
    if "Result - Problem proven unbounded" in text:
        return Outcome("unb", None, seconds)
    return Outcome(None, None, seconds)


def same(a, b):
    if a.verdict != b.verdict:
        return a.verdict is None or b.verdict is None
    if a.verdict != "opt" or a.objective is None or b.objective is None:
        return True
    return abs(a.objective - b.objective) <= 1e-6 * max(1.0, abs(a.objective)) + 1e-4


def cell(run):
    return f"{run.verdict or 'no':>4} {number(run.objective, 13)} {run.seconds:7.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipsolve")
    parser.add_argument("folder", help="folder of the family files (.mps)")
    parser.add_argument("--time-limit", type=float, default=10.0)
    parser.add_argument("--jobs", type=int, default=4, help="files solved at the same time")
    parser.add_argument("--before", help="another build of zk_mipsolve to run beside ours")
    parser.add_argument("--cbc", action="store_true", help="run the standalone Cbc program too")
    args = parser.parse_args()
    names = sorted(n[:-4] for n in os.listdir(args.folder) if n.endswith(".mps"))
    programs = (["before"] if args.before else []) + ["ours"] + (["cbc"] if args.cbc else [])

    def solve(name):
        path = os.path.join(args.folder, name + ".mps")
        runs = {}
        if args.before:
            runs["before"] = ours(args.before, path, args.time_limit)
        runs["ours"] = ours(args.program, path, args.time_limit)
        if args.cbc:
            runs["cbc"] = cbc(path, args.time_limit)
        return runs

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        all_runs = list(pool.map(solve, names))
    print(f"{'file':<28} " + "  ".join(f"{p + ':':<7}{'st':>4} {'objective':>13} {'s':>7}"
                                        for p in programs) + f"  {'first':>6} {'at':>13}")
    families = {}
    for name, runs in zip(names, all_runs):
        first = runs["ours"].first
        tail = f"  {first[1]:6.2f} {first[0]:13.6g}" if first else f"  {'-':>6} {'-':>13}"
        flags = [f"DIFFERENT({a}/{b})" for a in programs for b in programs
                 if a < b and not same(runs[a], runs[b])]
        print(f"{name:<28} " + "  ".join(f"{'':<7}{cell(runs[p])}" for p in programs) + tail +
              (" " + " ".join(flags) if flags else ""))
        families.setdefault(name.split("-s")[0], []).append(runs)
    families["all"] = [runs for group in families.values() for runs in group]
    pairs = [(p, q) for p, q in (("ours", "before"), ("ours", "cbc"), ("before", "cbc"))
             if p in programs and q in programs]
    print(f"{'family':<28} {'files':>5} " + " ".join(f"{p:>7}" for p in programs) +
          "".join(f" {p + '/' + q:>12}" for p, q in pairs))
    for family, group in families.items():
        line = f"{family:<28} {len(group):>5} "
        line += " ".join(f"{sum(r[p].verdict is not None for r in group):>7}" for p in programs)
        for p, q in pairs:
            ratios = [max(r[p].seconds, 0.01) / max(r[q].seconds, 0.01) for r in group
                      if r[p].verdict and r[q].verdict]
            line += f" {geometric_mean(ratios):>12.2f}" if ratios else f" {'-':>12}"
        print(line)


if __name__ == "__main__":
    main()
