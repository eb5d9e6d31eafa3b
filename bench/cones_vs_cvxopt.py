#!/usr/bin/python3
"""Second-order cone programs solved by our barrier (zk_conesolve, ZKoptimize method 3 on an
MPS file with cone sections) and by cvxopt's cone solver (Debian package python3-cvxopt) on the
same data; only the solves are timed. Prints each size's times and objectives and the ratio of
our time to cvxopt's.

The programs: k blocks (t_b, u_b) of one quadratic cone t_b >= |u_b| each, u_b of d entries,
equality rows F u = g over all the u (F sparse and random, g = F u0 for a random u0, so the
rows can be met), and the objective sum t_b + c_b'u_b with |c_b| < 1, so it is bounded below.

Run: bench/cones_vs_cvxopt.py build/bench/zk_conesolve
"""
import os
import random
import subprocess
import sys
import tempfile
import time

from cvxopt import matrix, solvers, spmatrix

SIZES = [(50, 5, 60), (200, 5, 250), (400, 5, 500)]  # blocks, cone size - 1, rows
ENTRIES_PER_ROW = 6


def instance(blocks, d, rows, seed):
    rng = random.Random(seed)
    n_u = blocks * d
    f = []  # (row, u index, value)
    for i in range(rows):
        for j in rng.sample(range(n_u), ENTRIES_PER_ROW):
            f.append((i, j, rng.uniform(-1.0, 1.0)))
    u0 = [rng.uniform(-1.0, 1.0) for _ in range(n_u)]
    g = [0.0] * rows
    for i, j, v in f:
        g[i] += v * u0[j]
    c = []
    for _ in range(blocks):
        cb = [rng.uniform(-1.0, 1.0) for _ in range(d)]
        norm = sum(x * x for x in cb) ** 0.5
        c.extend(x * 0.9 / norm for x in cb)
    return f, g, c


def column_name(b, k):  # k = 0 for t_b, 1..d for u_b
    return "x%d_%d" % (b, k)


def write_mps(path, blocks, d, rows, f, g, c):
    by_column = {}
    for i, j, v in f:
        by_column.setdefault(j, []).append((i, v))
    lines = ["NAME          SOCP", "ROWS", " N  obj"]
    lines += [" E  r%d" % i for i in range(rows)]
    lines.append("COLUMNS")
    for b in range(blocks):
        lines.append("    %s obj 1" % column_name(b, 0))
        for k in range(d):
            j = b * d + k
            lines.append("    %s obj %.17g" % (column_name(b, k + 1), c[j]))
            for i, v in by_column.get(j, []):
                lines.append("    %s r%d %.17g" % (column_name(b, k + 1), i, v))
    lines.append("RHS")
    lines += ["    rhs r%d %.17g" % (i, g[i]) for i in range(rows) if g[i] != 0.0]
    lines.append("BOUNDS")
    for b in range(blocks):
        for k in range(1, d + 1):
            lines.append(" FR BOUND %s" % column_name(b, k))
    for b in range(blocks):
        lines.append("CSECTION cone%d 0.0 QUAD" % b)
        lines += ["    %s" % column_name(b, k) for k in range(d + 1)]
    lines.append("ENDATA")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def solve_cvxopt(blocks, d, rows, f, g, c):
    n = blocks * (d + 1)
    cost = [0.0] * n
    for b in range(blocks):
        cost[b * (d + 1)] = 1.0
        for k in range(d):
            cost[b * (d + 1) + 1 + k] = c[b * d + k]
    a = spmatrix([v for _, _, v in f], [i for i, _, _ in f],
                 [(j // d) * (d + 1) + 1 + j % d for _, j, _ in f], (rows, n))
    gq, hq = [], []
    for b in range(blocks):
        first = b * (d + 1)
        gq.append(spmatrix(-1.0, range(d + 1), range(first, first + d + 1), (d + 1, n)))
        hq.append(matrix(0.0, (d + 1, 1)))
    solvers.options["show_progress"] = False
    start = time.perf_counter()
    result = solvers.socp(matrix(cost), Gq=gq, hq=hq, A=a, b=matrix(g))
    seconds = time.perf_counter() - start
    return result["status"], result["primal objective"], seconds


def solve_ours(program, path):
    done = subprocess.run([program, path], capture_output=True, text=True)
    status, error, objective, seconds = done.stdout.split()
    return int(status), int(error), float(objective), float(seconds)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: cones_vs_cvxopt.py <path of zk_conesolve>")
    program = sys.argv[1]
    total_ours = total_theirs = 0.0
    with tempfile.TemporaryDirectory() as folder:
        for blocks, d, rows in SIZES:
            f, g, c = instance(blocks, d, rows, seed=blocks)
            path = os.path.join(folder, "socp.mps")
            write_mps(path, blocks, d, rows, f, g, c)
            status, error, ours, ours_s = solve_ours(program, path)
            theirs_status, theirs, theirs_s = solve_cvxopt(blocks, d, rows, f, g, c)
            total_ours += ours_s
            total_theirs += theirs_s
            print("%5d cones of %d, %5d rows: ours %.4f s (status %d, error %d, objective %.9g),"
                  " cvxopt %.4f s (%s, objective %.9g), ratio %.3f"
                  % (blocks, d + 1, rows, ours_s, status, error, ours, theirs_s, theirs_status,
                     theirs, ours_s / theirs_s))
    print("Ratio ours / cvxopt over all sizes: %.3f" % (total_ours / total_theirs))


if __name__ == "__main__":
    main()
