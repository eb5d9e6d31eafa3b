#!/usr/bin/python3
"""The public MIPLIB files solved by our integer solve (zk_mipsolve: ZKreadMPSFile and ZKsolveMIP
with default parameters and the time limit) and by the standalone Cbc program (`cbc`, Debian
package coinor-cbc, one thread, the same time limit), each as a whole process timed by its
processor time (user and system, so that other load on the machine does not count). An instance counts as solved when the program reports it optimal with the published
optimum (relative difference below 1e-6). Prints one line per instance, then the instances each
program solved and the geometric mean of the time ratios ours / Cbc's over the instances both
solved.

Our solve runs without cuts, primal heuristics and MIP presolve, which come later; Cbc uses all
of its own. The ratio is that of whole runs, so for the smallest files it is mostly start-up.

Run: bench/mip_vs_cbc.py build/bench/zk_mipsolve [--time-limit SECONDS] [--data FOLDER]
"""
import argparse
import gzip
import math
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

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
}
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(HERE, "..", "tests", "fixtures", "mps", "miplib3")


def matches(value, optimum):
    return value is not None and abs(value - optimum) <= 1e-6 * max(1.0, abs(optimum)) + 1e-4


# One thread each: Cbc's linear algebra would otherwise start a thread per core.
SINGLE_THREAD = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")


def child_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_ours(program, path, limit):
    start = child_seconds()
    try:
        out = subprocess.run([program, path, str(limit)], capture_output=True, text=True,
                             timeout=limit + 30, env=SINGLE_THREAD).stdout.split()
    except subprocess.TimeoutExpired:
        return child_seconds() - start, False, None
    seconds = child_seconds() - start
    if len(out) < 3:
        return seconds, False, None
    status, error, objective = int(out[0]), int(out[1]), float(out[2])
    return seconds, status == 1 and error == 0, objective


def run_cbc(path, limit):
    start = child_seconds()
    try:
        text = subprocess.run(["cbc", path, "sec", str(limit), "threads", "1", "solve", "quit"],
                              capture_output=True, text=True, timeout=limit + 30,
                              env=SINGLE_THREAD).stdout
    except subprocess.TimeoutExpired:
        return child_seconds() - start, False, None
    seconds = child_seconds() - start
    found = re.search(r"Objective value:\s+(\S+)", text)
    objective = float(found.group(1)) if found else None
    return seconds, "Result - Optimal solution found" in text, objective


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipsolve")
    parser.add_argument("--time-limit", type=float, default=60.0)
    parser.add_argument("--data", default=DEFAULT_DATA)
    args = parser.parse_args()
    if shutil.which("cbc") is None:
        sys.exit("cbc not found (Debian package coinor-cbc)")
    ratios = []
    solved_ours = solved_cbc = 0
    print(f"{'instance':<10} {'ours s':>8} {'ok':>3} {'cbc s':>8} {'ok':>3} {'ratio':>8}")
    with tempfile.TemporaryDirectory() as folder:
        for name in sorted(OPTIMA):
            source = os.path.join(args.data, name + ".mps.gz")
            if not os.path.exists(source):
                continue
            path = os.path.join(folder, name + ".mps")
            with gzip.open(source, "rb") as f_in, open(path, "wb") as f_out:
                f_out.write(f_in.read())
            ours_s, ours_done, ours_obj = run_ours(args.program, path, args.time_limit)
            cbc_s, cbc_done, cbc_obj = run_cbc(path, args.time_limit)
            ours_ok = ours_done and matches(ours_obj, OPTIMA[name])
            cbc_ok = cbc_done and matches(cbc_obj, OPTIMA[name])
            solved_ours += ours_ok
            solved_cbc += cbc_ok
            ratio = ""
            if ours_ok and cbc_ok:
                ratios.append(ours_s / cbc_s)
                ratio = f"{ratios[-1]:8.2f}"
            print(f"{name:<10} {ours_s:8.2f} {'yes' if ours_ok else 'no':>3} {cbc_s:8.2f} "
                  f"{'yes' if cbc_ok else 'no':>3} {ratio:>8}", flush=True)
    print(f"solved: ours {solved_ours}, cbc {solved_cbc} (time limit {args.time_limit:g} s)")
    if ratios:
        mean = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
        print(f"geometric mean of time ratios ours / cbc over {len(ratios)} instances: {mean:.2f}")


if __name__ == "__main__":
    main()
