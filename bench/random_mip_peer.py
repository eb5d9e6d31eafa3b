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
Prints "optimal <objective>", "infeasible" or "unbounded"."""
import sys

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


def main():
    model = read(sys.argv[1])
    c, a, r_lo, r_up, lo, up, integral = formulate(model)
    result = solve(c, a, r_lo, r_up, lo, up, integral)
    if result.status == 0:
        print("optimal %.17g" % (model[0] * result.fun))
        return
    # Infeasible, or unsure: a feasible MIP of rational data whose relaxation is unbounded is
    # unbounded itself, so the verdict follows from a search for any point.
    anything = solve(np.zeros_like(c), a, r_lo, r_up, lo, up, integral)
    print("unbounded" if anything.status == 0 else "infeasible")


if __name__ == "__main__":
    main()
