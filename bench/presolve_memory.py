#!/usr/bin/python3
"""Peak memory of the LP presolve as the model grows, on the arithmetic-mean model of GLPK's
examples (huge.mod): one row holding every error column, and 2^e - 1 rows Mean + E[z] = z, so
that the free column Mean meets every row. The model is written as a fixed MPS file here, then
solved by zk_lpsolve (the dual simplex) as a whole process with the presolve at its default and
with it off; each run's peak resident memory comes from the kernel's account of the child.

Prints per size the rows, the peak memory of both runs and the presolve's share (the difference),
then the growth exponents between successive sizes (log of the memory ratio over log of the size
ratio; 1 is linear, 2 quadratic) of the presolve's share and of the whole run with the presolve on
(the share is noise once the reduced model's solve needs less than the original's).

Run: bench/presolve_memory.py build/bench/zk_lpsolve [--exponents 11 12 13 14]
         [--time-limit SECONDS]
"""
import argparse
import math
import os
import resource
import subprocess
import sys
import tempfile


def write_mean_model(path, e):
    n = 2**e - 1
    with open(path, "w") as out:
        w = out.write
        w("NAME          MEAN%d\nROWS\n N  COST\n E  ZUM\n" % e)
        for z in range(1, n + 1):
            w(" E  V%-8d\n" % z)
        w("COLUMNS\n")
        w("    %-8s  %-8s  %12g\n" % ("MEAN", "COST", 0.0))
        for z in range(1, n + 1):
            w("    %-8s  %-8s  %12g\n" % ("MEAN", "V%d" % z, 1.0))
        for z in range(1, n + 1):
            w("    %-8s  %-8s  %12g   %-8s  %12g\n" % ("E%d" % z, "ZUM", 1.0, "V%d" % z, 1.0))
        w("RHS\n")
        for z in range(1, n + 1):
            w("    %-8s  %-8s  %12d\n" % ("RHS", "V%d" % z, z))
        w("BOUNDS\n FR %-8s  %-8s\n" % ("BND", "MEAN"))
        for z in range(1, n + 1):
            w(" FR %-8s  %-8s\n" % ("BND", "E%d" % z))
        w("ENDATA\n")
    return n + 1


def peak_kb(cmd, time_limit):
    """Peak resident memory (KB) of one run, and its exit code (None when it was stopped)."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        resource.setrlimit(resource.RLIMIT_CPU, (int(time_limit), int(time_limit) + 5))
        os.execv(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else None
    return usage.ru_maxrss, code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", help="path of zk_lpsolve")
    parser.add_argument("--exponents", type=int, nargs="+", default=[11, 12, 13, 14])
    parser.add_argument("--time-limit", type=float, default=300.0)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    print("%8s %12s %12s %12s %6s" % ("rows", "on KB", "off KB", "presolve KB", "exit"))
    shares = []
    with tempfile.TemporaryDirectory() as folder:
        for e in args.exponents:
            path = os.path.join(folder, "mean%d.mps" % e)
            rows = write_mean_model(path, e)
            on, code_on = peak_kb([program, path, "2"], args.time_limit)
            off, code_off = peak_kb([program, path, "2", "0"], args.time_limit)
            share = max(on - off, 1)
            shares.append((rows, share, on))
            print("%8d %12d %12d %12d %6s" % (rows, on, off, share, "%s/%s" % (code_on, code_off)))
            sys.stdout.flush()
            os.remove(path)
    print("growth exponents:            share   whole run")
    for (r0, m0, w0), (r1, m1, w1) in zip(shares, shares[1:]):
        size = math.log(r1 / r0)
        print("  %8d -> %8d rows: %6.2f %10.2f" % (r0, r1, math.log(m1 / m0) / size,
                                                   math.log(w1 / w0) / size))


if __name__ == "__main__":
    main()
