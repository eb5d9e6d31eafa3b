#!/usr/bin/python3
"""Answers a random MIP of the long differential run (tests/mip/random_mip_solve_test.cpp) with
scipy's HiGHS (scipy.optimize.milp), for the models too large to enumerate.

Usage: random_mip_peer.py <model file>
The file: "sense n m"; the costs, lower and upper bounds (1e30 is infinite); the column types
(C, I, B); one line per row: type (L, G, E, N), right-hand side, n coefficients; "sc k" and k
lines "col lower upper" of semicontinuous columns; "sets s" and s lines "type members...".
Semicontinuous columns and sets become binaries and rows here: x <= u z and x >= l z for a
semicontinuous x; for a set, one binary per member (SOS1, at most one on) or per pair of
neighbours (SOS2, exactly one window), each member held at 0 outside its windows.
Prints "optimal <objective>", "infeasible" or "unbounded". When Cbc is on the path it answers the
same formulation too, and a verdict or objective the two do not share prints "unsure" instead:
HiGHS of scipy 1.10 called a point of 14 optimal on an 8-column maximisation with a point of 27.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, milp

INF = 1e30


def read(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    sense, n, m = (int(v) for v in lines[0])
    costs, lower, upper = (np.array([float(v) for v in lines[k]]) for k in (1, 2, 3))
    types = lines[4][0] if len(lines[4]) else ""
    rows = [(r[0], float(r[1]), [float(v) for v in r[2:]]) for r in lines[5:5 + m]]
    at = 5 + m
    k = int(lines[at][1])
    semicont = [(int(r[0]), float(r[1]), float(r[2])) for r in lines[at + 1:at + 1 + k]]
    at += 1 + k
    s = int(lines[at][1])
    sets = [(int(r[0]), [int(v) for v in r[1:]]) for r in lines[at + 1:at + 1 + s]]
    return sense, n, costs, lower, upper, types, rows, semicont, sets


def formulate(model):
    """The MIP with binaries for the semicontinuous columns and the sets: (c, A rows, row
    lower, row upper, lower, upper, integrality)."""
    sense, n, costs, lower, upper, types, rows, semicont, sets = model
    c = list(sense * costs)
    lo = [(-np.inf if v <= -INF else v) for v in lower]
    up = [(np.inf if v >= INF else v) for v in upper]
    integral = [1 if (types and types[j] != "C") else 0 for j in range(n)]
    a_rows, r_lo, r_up = [], [], []
    for kind, rhs, coefs in rows:
        if kind == "N":
            continue
        a_rows.append(dict((j, v) for j, v in enumerate(coefs) if v != 0))
        r_lo.append(rhs if kind in "GE" else -np.inf)
        r_up.append(rhs if kind in "LE" else np.inf)

    def binary():
        c.append(0.0)
        lo.append(0.0)
        up.append(1.0)
        integral.append(1)
        return len(c) - 1

    for col, l, u in semicont:
        z = binary()
        lo[col] = 0.0
        a_rows += [{col: 1.0, z: -u}, {col: 1.0, z: -l}]
        r_lo += [-np.inf, 0.0]
        r_up += [0.0, np.inf]
    for kind, members in sets:
        windows = len(members) - kind + 1
        zs = [binary() for _ in range(windows)]
        a_rows.append(dict((z, 1.0) for z in zs))
        r_lo.append(-np.inf if kind == 1 else 1.0)
        r_up.append(1.0)
        for i, col in enumerate(members):
            covering = [zs[w] for w in range(windows) if w <= i < w + kind]
            row = {col: 1.0}
            for z in covering:
                row[z] = -up[col]
            a_rows.append(row)
            r_lo.append(-np.inf)
            r_up.append(0.0)
    a = np.zeros((len(a_rows), len(c)))
    for i, row in enumerate(a_rows):
        for j, v in row.items():
            a[i, j] = v
    return np.array(c), a, np.array(r_lo), np.array(r_up), np.array(lo), np.array(up), np.array(integral)


def solve(c, a, r_lo, r_up, lo, up, integral):
    constraints = [LinearConstraint(a, r_lo, r_up)] if len(a) else []
    return milp(c, constraints=constraints, bounds=Bounds(lo, up), integrality=integral)


def mps_number(v):
    return "%.17g" % v


def write_mps(path, c, a, r_lo, r_up, lo, up, integral):
    """The formulation as an MPS file (minimisation), every bound written out, in the columns of
    the fixed format, which Cbc reads without doubt about the layout."""
    lines = ["NAME          PEER", "ROWS", " N  OBJ"]
    senses = []
    for i in range(len(a)):
        sense = "E" if r_lo[i] == r_up[i] else ("L" if np.isinf(r_lo[i]) else "G")
        senses.append(sense)
        lines.append(" %s  R%07d" % (sense, i))
    lines.append("COLUMNS")
    marked = False
    for j in range(len(c)):
        if bool(integral[j]) != marked:
            marked = bool(integral[j])
            lines.append("    M%07d  'MARKER'                 '%s'" %
                         (j, "INTORG" if marked else "INTEND"))
        lines.append("    X%07d  OBJ       %s" % (j, mps_number(c[j])))
        lines += ["    X%07d  R%07d  %s" % (j, i, mps_number(a[i, j]))
                  for i in range(len(a)) if a[i, j]]
    if marked:
        lines.append("    MEND      'MARKER'                 'INTEND'")
    lines.append("RHS")
    for i, sense in enumerate(senses):
        rhs = r_up[i] if sense == "L" else r_lo[i]
        lines.append("    RHS       R%07d  %s" % (i, mps_number(rhs)))
    lines.append("BOUNDS")
    for j in range(len(c)):
        if np.isinf(lo[j]) and np.isinf(up[j]):
            lines.append(" FR BND       X%07d" % j)
            continue
        lines.append(" MI BND       X%07d" % j if np.isinf(lo[j]) else
                     " LO BND       X%07d  %s" % (j, mps_number(lo[j])))
        lines.append(" PL BND       X%07d" % j if np.isinf(up[j]) else
                     " UP BND       X%07d  %s" % (j, mps_number(up[j])))
    lines.append("ENDATA")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def cbc_objective(c, a, r_lo, r_up, lo, up, integral):
    """Cbc's optimum of the formulation (minimisation), or None when it proves none."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "peer.mps")
        write_mps(path, c, a, r_lo, r_up, lo, up, integral)
        out = subprocess.run(["cbc", path, "-solve"], capture_output=True, text=True).stdout
    found = re.search(r"Result - Optimal solution found.*?Objective value:\s+(\S+)", out, re.S)
    return float(found.group(1)) if found else None


def verdict(c, a, r_lo, r_up, lo, up, integral, optimum):
    """The verdict line from the optimum of a solver (None: no optimum)."""
    if optimum is not None:
        return "optimal", optimum
    # Infeasible, or unsure: a feasible MIP of rational data whose relaxation is unbounded is
    # unbounded itself, so the verdict follows from a search for any point.
    anything = solve(np.zeros_like(c), a, r_lo, r_up, lo, up, integral)
    return ("unbounded" if anything.status == 0 else "infeasible"), None


def main():
    model = read(sys.argv[1])
    formulation = formulate(model)
    result = solve(*formulation)
    answer = verdict(*formulation, result.fun if result.status == 0 else None)
    if shutil.which("cbc"):
        second = verdict(*formulation, cbc_objective(*formulation))
        same = answer[0] == second[0] and (
            answer[1] is None or abs(answer[1] - second[1]) <= 1e-6 * (1 + abs(answer[1])))
        if not same:
            print("unsure")
            return
    print("optimal %.17g" % (model[0] * answer[1]) if answer[0] == "optimal" else answer[0])


if __name__ == "__main__":
    main()
