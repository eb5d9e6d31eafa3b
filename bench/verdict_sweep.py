#!/usr/bin/python3
"""A differential sweep of verdicts: seeded small LPs and MIPs (feasible, infeasible and unbounded;
free, fixed, boxed and one-sided columns; 'L', 'G' and 'E' rows), some with a planted verdict and
some random, solved by every route of our optimizer and the integer solve (zk_verdicts), by the
standalone Clp program and by HiGHS (scipy.optimize.linprog / milp). The truth of a model is
settled by certificates computed here on the model's data with HiGHS as the LP solver: a
phase-one LP whose positive optimum comes with Farkas multipliers that pass the interval check
(infeasible), or a feasible point with a ray of the recession LP that keeps every finite bound and
side and improves the objective (unbounded); otherwise the LP has an optimum, HiGHS's. A planted
verdict must agree with the certificates.

Run (the system python, where Debian installs python3-scipy): bench/verdict_sweep.py build/bench/zk_verdicts [--count 300] [--seed 1]
Prints a table of answers per solver against the truth and the models where ours disagree;
exits 1 when any of ours is wrong.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, linprog, milp

INF = float("inf")
TOL = 1e-7


def generate(rng, kind, integer):
    """A model as (A, types, rhs, cost, lower, upper, integer flags, planted verdict or None)."""
    m, n = rng.randint(1, 6), rng.randint(2, 7)
    x0 = [rng.randint(-3, 3) for _ in range(n)]
    lower, upper, cost = [], [], []
    for j in range(n):
        col = rng.randint(0, 1) if kind == "optimal" else rng.randint(0, 4)
        below, above = x0[j] - rng.randint(0, 3), x0[j] + rng.randint(0, 3)
        lower.append([below, x0[j], below, -INF, -INF][col])
        upper.append([above, x0[j], INF, above, INF][col])
        cost.append(rng.randint(-5, 5))
    ray = None
    if kind == "unbounded":
        ray = rng.randrange(n)
        upper[ray] = INF
        lower[ray] = min(lower[ray], x0[ray]) if lower[ray] > -INF else -INF
        cost[ray] = -rng.randint(1, 5)
    types = [rng.choice("LGE") for _ in range(m)]
    A = [[rng.randint(-4, 4) if rng.randint(0, 2) else 0 for _ in range(n)] for _ in range(m)]
    if ray is not None:
        for i in range(m):
            v = A[i][ray]
            A[i][ray] = 0 if types[i] == "E" else (-abs(v) if types[i] == "L" else abs(v))
    if kind == "infeasible":
        row = [rng.randint(-4, 4) for _ in range(n)]
        row[rng.randrange(n)] = 1
        A += [row, list(row)]
        types += ["L", "G"]
    rhs = []
    for i, row in enumerate(A):
        act = sum(a * x for a, x in zip(row, x0))
        last_two = kind == "infeasible" and i >= len(A) - 2
        if last_two:
            rhs.append(act if types[i] == "L" else act + rng.randint(1, 3))
        else:
            rhs.append({"L": act + rng.randint(0, 3), "G": act - rng.randint(0, 3), "E": act}[types[i]])
    planted = None if kind == "random" else kind
    if kind == "random":
        # No planted point: the rows' sides are random, and so is the verdict.
        rhs = [rng.randint(-6, 6) for _ in A]
    return dict(A=np.array(A, dtype=float), types=types, rhs=np.array(rhs, dtype=float),
                cost=np.array(cost, dtype=float), lower=np.array(lower, dtype=float),
                upper=np.array(upper, dtype=float), integer=[integer] * n, planted=planted)


def card(code, first, second="", value=None):
    """One line of a fixed-format MPS file: the fields at columns 2, 5, 15 and 25."""
    line = f" {code:<2} {first:<8}  {second:<8}"
    return (line + (f"  {value:>12g}" if value is not None else "")).rstrip()


def write_mps(model, path):
    A, n = model["A"], len(model["cost"])
    lines = ["NAME          SWEEP", "ROWS", card("N", "OBJ")]
    lines += [card(t, f"R{i}") for i, t in enumerate(model["types"])]
    lines.append("COLUMNS")
    in_int = False
    for j in range(n):
        if model["integer"][j] and not in_int:
            lines.append("    MARKER                 'MARKER'                 'INTORG'")
            in_int = True
        lines.append(card("", f"C{j}", "OBJ", model["cost"][j]))
        lines += [card("", f"C{j}", f"R{i}", A[i, j]) for i in range(A.shape[0]) if A[i, j] != 0]
    if in_int:
        lines.append("    MARKER                 'MARKER'                 'INTEND'")
    lines.append("RHS")
    lines += [card("", "RHS", f"R{i}", b) for i, b in enumerate(model["rhs"]) if b != 0]
    lines.append("BOUNDS")
    for j in range(n):
        lo, up = model["lower"][j], model["upper"][j]
        if lo == up:
            lines.append(card("FX", "BND", f"C{j}", lo))
            continue
        if lo == -INF and up == INF:
            lines.append(card("FR", "BND", f"C{j}"))
            continue
        if lo == -INF:
            lines.append(card("MI", "BND", f"C{j}"))
        elif lo != 0:
            lines.append(card("LO", "BND", f"C{j}", lo))
        if up != INF:
            lines.append(card("UP", "BND", f"C{j}", up))
        elif model["integer"][j]:
            lines.append(card("PL", "BND", f"C{j}"))
    lines.append("ENDATA")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def row_bounds(model):
    lo = np.array([b if t in "GE" else -INF for t, b in zip(model["types"], model["rhs"])])
    up = np.array([b if t in "LE" else INF for t, b in zip(model["types"], model["rhs"])])
    return lo, up


def interval(c, lower, upper):
    """The range of sum c_j v_j over lower <= v <= upper."""
    low = np.where(c > 0, c * np.where(c > 0, lower, 0), c * np.where(c < 0, upper, 0))
    high = np.where(c > 0, c * np.where(c > 0, upper, 0), c * np.where(c < 0, lower, 0))
    low = np.where(c == 0, 0, low)
    high = np.where(c == 0, 0, high)
    return np.nansum(low), np.nansum(high)


def farkas_holds(model, y):
    """y'A x = y'r: the ranges of (A'y)'x over the columns and y'r over the rows lie apart."""
    lo, up = row_bounds(model)
    col_low, col_high = interval(model["A"].T @ y, model["lower"], model["upper"])
    row_low, row_high = interval(y, lo, up)
    gap = TOL * (1 + np.abs(y).sum() * (1 + np.abs(model["rhs"]).max(initial=0)))
    return col_low - row_high > gap or row_low - col_high > gap


def phase_one(model):
    """min sum p + q s.t. lo <= A x + p - q <= up: (optimum, x, row multipliers)."""
    A, (m, n) = model["A"], model["A"].shape
    lo, up = row_bounds(model)
    big = np.hstack([A, np.eye(m), -np.eye(m)])
    c = np.concatenate([np.zeros(n), np.ones(2 * m)])
    bounds = list(zip(model["lower"], model["upper"])) + [(0, None)] * (2 * m)
    bounds = [(None if l == -INF else l, None if u == INF else u) for l, u in bounds]
    res = linprog(c, A_ub=np.vstack([big, -big]), b_ub=np.concatenate([np.where(up < INF, up, 1e30),
                  np.where(lo > -INF, -lo, 1e30)]), bounds=bounds, method="highs")
    marg = res.ineqlin.marginals
    return res.fun, res.x[:n], marg[:m] - marg[m:]


def recession(model):
    A, n = model["A"], len(model["cost"])
    lo, up = row_bounds(model)
    rows = [(A[i], 0.0) for i in range(len(lo)) if up[i] < INF] + \
           [(-A[i], 0.0) for i in range(len(lo)) if lo[i] > -INF]
    bounds = [(0 if l > -INF else -1, 0 if u < INF else 1) for l, u in zip(model["lower"], model["upper"])]
    res = linprog(model["cost"], A_ub=np.array([r for r, _ in rows]) if rows else None,
                  b_ub=np.zeros(len(rows)) if rows else None, bounds=bounds, method="highs")
    return res.fun, res.x


def truth_of(model):
    """'infeasible', 'unbounded' or ('optimal', objective), by certificates; None when none holds."""
    if np.any(model["lower"] > model["upper"]):
        return "infeasible"
    value, x, y = phase_one(model)
    if value > 1e-7:
        return "infeasible" if farkas_holds(model, y) else None
    slope, d = recession(model)
    if slope < -1e-9:
        return "unbounded"
    bounds = [(None if l == -INF else l, None if u == INF else u)
              for l, u in zip(model["lower"], model["upper"])]
    lo, up = row_bounds(model)
    res = linprog(model["cost"], A_ub=np.vstack([model["A"], -model["A"]]),
                  b_ub=np.concatenate([np.where(up < INF, up, 1e30), np.where(lo > -INF, -lo, 1e30)]),
                  bounds=bounds, method="highs")
    return ("optimal", res.fun) if res.status == 0 else None


def highs_answer(model, mip):
    cons = LinearConstraint(model["A"], *row_bounds(model))
    bounds = Bounds(model["lower"], model["upper"])
    if mip:
        res = milp(model["cost"], constraints=cons, bounds=bounds, integrality=np.ones(len(model["cost"])))
    else:
        res = milp(model["cost"], constraints=cons, bounds=bounds)
    return {0: ("optimal", res.fun), 2: "infeasible", 3: "unbounded"}.get(res.status, "other")


def clp_answer(path):
    out = subprocess.run(["clp", path, "-solve"], capture_output=True, text=True).stdout
    if re.search(r"^Optimal objective", out, re.M):
        return ("optimal", float(re.search(r"Optimal objective\s+(\S+)", out).group(1)))
    if "Primal infeasible" in out or "PrimalInfeasible" in out:
        return "infeasible"
    if "Dual infeasible" in out or "DualInfeasible" in out:
        return "unbounded"
    return "other"


OUR_STATUS = {2: "optimal", 1: "optimal", 3: "infeasible", 4: "unbounded"}
MIP_STATUS = {1: "optimal", 3: "infeasible", 4: "unbounded"}


def ours(solver, path):
    answers = {}
    for line in subprocess.run([solver, path], capture_output=True, text=True).stdout.splitlines():
        route, status, rc, objective = line.split()
        table = MIP_STATUS if route == "mip" else OUR_STATUS
        verdict = table.get(int(status), f"status {status} error {rc}")
        answers[route] = ("optimal", float(objective)) if verdict == "optimal" else verdict
    return answers


def agrees(answer, truth):
    if isinstance(truth, tuple):
        return isinstance(answer, tuple) and abs(answer[1] - truth[1]) <= 1e-6 * (1 + abs(truth[1]))
    return answer == truth


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("solver", help="path of zk_verdicts")
    parser.add_argument("--count", type=int, default=300, help="models (default 300)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    kinds = ["optimal", "infeasible", "unbounded", "random"]
    tally, wrong = {}, []
    with tempfile.TemporaryDirectory() as folder:
        for k in range(args.count):
            kind, mip = kinds[k % 4], (k // 4) % 2 == 1
            model = generate(rng, kind, mip)
            path = os.path.join(folder, f"m{k}.mps")
            write_mps(model, path)
            truth = truth_of(model)
            if truth is None:
                continue
            if model["planted"] and (truth if isinstance(truth, str) else "optimal") != model["planted"]:
                print(f"model {k}: planted {model['planted']} but the certificates say {truth}")
            answers = {f"ours {r}": a for r, a in ours(args.solver, path).items()}
            answers["clp"] = clp_answer(path)
            answers["highs lp"] = highs_answer(model, False)
            if mip:
                answers["highs mip"] = highs_answer(model, True)
            for solver, answer in answers.items():
                integer = solver in ("ours mip", "highs mip")
                # The integer answers are compared where the relaxation settles them: an infeasible
                # relaxation makes the MIP infeasible, an unbounded planted one unbounded.
                if integer and not (truth == "infeasible" or model["planted"] == "unbounded"):
                    continue
                good = agrees(answer, truth)
                t = tally.setdefault(solver, [0, 0])
                t[0] += 1
                t[1] += 0 if good else 1
                if not good and solver.startswith("ours"):
                    wrong.append(f"model {k} (seed {args.seed}, {kind}{', MIP' if mip else ''}): {solver} "
                                 f"answered {answer}, the certificates say {truth}")
    print(f"{'solver':<18}{'models':>8}{'wrong':>8}")
    for solver, (count, bad) in sorted(tally.items()):
        print(f"{solver:<18}{count:>8}{bad:>8}")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
