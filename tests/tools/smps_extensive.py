#!/usr/bin/python3
"""Solves an SMPS file set (core, TIME, STOCH) as its extensive form, independently of the
library, and prints the values the library's stochastic solves must reproduce.

Usage: smps_extensive.py CORE TIME STOCH

The extensive form holds one copy of each stage's columns and rows per node of the scenario
tree; a row of a node refers to the copies of its ancestors for the columns of earlier stages,
and the objective weighs each node's costs by the node's probability. Printed, one per line:
"EVOBJ v" (the stochastic optimum), "WS v" (the probability-weighted scenario optima), "EVPI v"
(their difference), "EVMU v" (the expected objective of the average model's first-stage
decisions, or "infeasible"), and "SCENARIO k v" for each scenario. Needs the system Python 3
with SciPy's milp (HiGHS).

Read as the library reads them: names are compared exactly; TIME files in the implicit form
(the first column and row of each period) or the explicit form (ROWS and COLUMNS sections);
STOCH files with INDEP DISCRETE, BLOCKS DISCRETE and SCENARIOS sections with REPLACE, ADD or
MULTIPLY; explicit scenario probabilities are scaled per branching so that each node's
children sum to their parent's probability.
"""
import itertools
import sys

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, milp

INF = float("inf")


def data_lines(path):
    with open(path) as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            if not line.strip() or line.startswith("*"):
                continue
            yield line, line.split()


class Core:
    def __init__(self, path):
        self.rows, self.row_type, self.cols = [], {}, []
        self.obj, self.cost, self.coef, self.rhs = None, {}, {}, {}
        self.lower, self.upper, self.integer = {}, {}, set()
        self.rhs_name, self.bound_name = None, None
        section, in_int = None, False
        for line, f in data_lines(path):
            if not line[0].isspace():
                section = f[0]
                continue
            if section == "ROWS":
                if f[0] == "N":
                    self.obj = self.obj or f[1]
                else:
                    self.rows.append(f[1])
                    self.row_type[f[1]] = f[0]
            elif section == "COLUMNS":
                if len(f) > 2 and f[1] == "'MARKER'":
                    in_int = f[2] == "'INTORG'"
                    continue
                col = f[0]
                if col not in self.cost:
                    self.cols.append(col)
                    self.cost[col] = 0.0
                    if in_int:
                        self.integer.add(col)
                for name, value in zip(f[1::2], f[2::2]):
                    if name == self.obj:
                        self.cost[col] = float(value)
                    elif name in self.row_type:
                        self.coef[(name, col)] = float(value)
            elif section == "RHS":
                self.rhs_name = self.rhs_name or f[0]
                for name, value in zip(f[1::2], f[2::2]):
                    if name in self.row_type:
                        self.rhs[name] = float(value)
            elif section == "BOUNDS":
                self.bound_name = self.bound_name or f[1]
                kind, col = f[0], f[2]
                value = float(f[3]) if len(f) > 3 else 0.0
                if kind in ("UP", "UI"):
                    self.upper[col] = value
                elif kind in ("LO", "LI"):
                    self.lower[col] = value
                elif kind == "FX":
                    self.lower[col] = self.upper[col] = value
                elif kind == "FR":
                    self.lower[col], self.upper[col] = -INF, INF
                elif kind == "MI":
                    self.lower[col] = -INF
                elif kind == "BV":
                    self.lower[col], self.upper[col] = 0.0, 1.0
                    self.integer.add(col)
                if kind in ("UI", "LI"):
                    self.integer.add(col)
        self.rhs_name = self.rhs_name or "RHS"
        for col in self.integer:
            self.upper.setdefault(col, INF)

    def value(self, pos):
        kind, a, b = pos
        if kind == "rhs":
            return self.rhs.get(a, 0.0)
        if kind == "obj":
            return self.cost[a]
        if kind == "coef":
            return self.coef.get((a, b), 0.0)
        if kind == "up":
            return self.upper.get(a, INF)
        return self.lower.get(a, 0.0)


def read_time(path, core):
    periods, explicit, section = [], False, None
    row_stage, col_stage = {}, {}
    firsts = []
    for line, f in data_lines(path):
        if not line[0].isspace():
            section = f[0]
            if section == "PERIODS":
                explicit = len(f) > 1 and f[1].startswith("EXPLICIT")
            continue
        if section == "PERIODS":
            periods.append(f[0] if explicit else f[2])
            if not explicit:
                row = 0 if f[1] == core.obj else core.rows.index(f[1])
                firsts.append((core.cols.index(f[0]), row))
        elif section == "ROWS":
            row_stage[f[0]] = periods.index(f[1])
        elif section in ("COLUMNS", "COLS"):
            col_stage[f[0]] = periods.index(f[1])
    if not explicit:
        for t, (c0, r0) in enumerate(firsts):
            c1, r1 = firsts[t + 1] if t + 1 < len(firsts) else (len(core.cols), len(core.rows))
            col_stage.update({c: t for c in core.cols[c0:c1]})
            row_stage.update({r: t for r in core.rows[r0:r1]})
    return periods, row_stage, col_stage


def position(f, core):
    """The position of an entry line and the index of its value field."""
    if f[0] == core.rhs_name:
        return ("rhs", f[1], None), 2
    if f[1] == core.obj:
        return ("obj", f[0], None), 2
    if f[0] in ("UP", "LO", "FX"):
        return (f[0].lower(), f[2], None), 3
    return ("coef", f[1], f[0]), 2


def modify_rule(f):
    return {"ADD": 1, "MULTIPLY": 2}.get(f[2] if len(f) > 2 else "", 0)


class Stoch:
    """Events (INDEP, BLOCKS) as lists of outcomes per stage, or explicit scenarios."""

    def __init__(self, path, core, periods):
        self.events = []  # (stage, [(prob, [(pos, value, rule)])])
        self.scenarios = []  # (name, parent, stage, prob, [(pos, value, rule)])
        section, rule, indep_pos = None, 0, None
        for line, f in data_lines(path):
            if not line[0].isspace() and f[0] not in ("BL", "SC"):
                section, rule, indep_pos = f[0], modify_rule(f), None
                continue
            if section == "INDEP":
                # Consecutive lines of one position are the outcomes of one parameter.
                pos, v = position(f, core)
                prob = float(f[v + 2]) if len(f) > v + 2 else float(f[v + 1])
                if pos != indep_pos:
                    self.events.append((self.stage_of(pos, core), [], pos))
                    indep_pos = pos
                self.events[-1][1].append((prob, [(pos, float(f[v]), rule)]))
            elif section == "BLOCKS":
                if f[0] == "BL":
                    if not self.events or self.events[-1][2] != f[1]:
                        self.events.append((periods.index(f[2]), [], f[1]))
                    self.events[-1][1].append((float(f[3]), []))
                else:
                    pos, v = position(f, core)
                    self.events[-1][1][-1][1].append((pos, float(f[v]), rule))
                    if v == 2 and len(f) >= 5:
                        kind, _, col = pos
                        second = ("rhs", f[3], None) if kind == "rhs" else ("coef", f[3], col)
                        self.events[-1][1][-1][1].append((second, float(f[4]), rule))
            elif section == "SCENARIOS":
                if f[0] == "SC":
                    self.scenarios.append((f[1], f[2], periods.index(f[4]), float(f[3]), []))
                else:
                    pos, v = position(f, core)
                    entries = self.scenarios[-1][4]
                    entries.append((pos, float(f[v]), rule))
                    if len(f) > v + 2:
                        kind, a, b = pos
                        name = f[v + 1]
                        second = {"rhs": ("rhs", name, None), "obj": ("obj", name, None),
                                  "coef": ("coef", name, b)}.get(kind, (kind, name, None))
                        entries.append((second, float(f[v + 2]), rule))

    @staticmethod
    def stage_of(pos, core):
        kind, a, _ = pos
        return Stoch.row_stage[a] if kind in ("rhs", "coef") else Stoch.col_stage[a]


def apply(values, core, entries):
    for pos, value, rule in entries:
        base = values.get(pos, core.value(pos))
        values[pos] = value if rule == 0 else base + value if rule == 1 else base * value


def explicit_paths(stoch, core, stages):
    """Scenario k owns its nodes from its branching stage on and shares the earlier ones with
    its parent (a scenario from ROOT with scenario 0). A node holds its parent scenario's values
    at its stage changed by its own entries, an added or multiplied value taken on the core's."""
    names = [s[0] for s in stoch.scenarios]
    parent = [names.index(s[1]) if s[1] != "ROOT" else None for s in stoch.scenarios]
    owner, node_values = [], {}

    def values_of(o, t):
        if (o, t) not in node_values:
            values = dict(values_of(parent[o], t)) if parent[o] is not None else {}
            own = [e for e in stoch.scenarios[o][4] if Stoch.stage_of(e[0], core) == t]
            for pos, value, rule in own:
                base = core.value(pos)
                values[pos] = value if rule == 0 else base + value if rule == 1 else base * value
            node_values[(o, t)] = values
        return node_values[(o, t)]

    for k, (_, _, branch, _, _) in enumerate(stoch.scenarios):
        before = owner[parent[k]] if parent[k] is not None else owner[0] if k > 0 else None
        owner.append([k if t >= branch or before is None else before[t] for t in range(stages)])
    total = sum(s[3] for s in stoch.scenarios)
    return [[s[3] / total, [(t, owner[k][t]) for t in range(stages)],
             [values_of(owner[k][t], t) for t in range(stages)]]
            for k, s in enumerate(stoch.scenarios)]


def scenario_paths(stoch, core, stages):
    """Per scenario: probability, the node key of each stage, the values of each stage's node."""
    if stoch.scenarios:
        return explicit_paths(stoch, core, stages)
    result = []
    outcome_sets = [range(len(e[1])) for e in stoch.events]
    for choice in itertools.product(*outcome_sets):
        p, keys, values = 1.0, [], [dict() for _ in range(stages)]
        for e, c in zip(stoch.events, choice):
            p *= e[1][c][0]
            stage_entries = e[1][c][1]
            for entry in stage_entries:
                apply(values[Stoch.stage_of(entry[0], core)], core, [entry])
        for t in range(stages):
            keys.append((t, tuple(c for e, c in zip(stoch.events, choice) if e[0] <= t)))
        result.append([p, keys, values])
    return result


def solve(core, row_stage, col_stage, paths, fixed=None):
    """The extensive form over `paths`; returns its optimum or None when infeasible."""
    stages = max(col_stage.values()) + 1
    nodes = {}
    for p, keys, _ in paths:
        for key in keys:
            nodes[key] = nodes.get(key, 0.0) + p
    col_index = {}
    for key in nodes:
        for c in core.cols:
            if col_stage[c] == key[0]:
                col_index[(key, c)] = len(col_index)
    n = len(col_index)
    cost, lo, up, integ = np.zeros(n), np.zeros(n), np.zeros(n), np.zeros(n)
    rows_a, rows_lo, rows_up = [], [], []
    done = set()
    for p, keys, values in paths:
        for t in range(stages):
            key = keys[t]
            merged = {}
            for s in range(t + 1):
                merged.update(values[s])
            v = lambda pos: merged.get(pos, core.value(pos))  # noqa: E731
            if key not in done:
                for c in core.cols:
                    if col_stage[c] != t:
                        continue
                    j = col_index[(key, c)]
                    cost[j] += nodes[key] * v(("obj", c, None))
                    lo[j], up[j] = v(("lo", c, None)), v(("up", c, None))
                    if ("fx", c, None) in merged:
                        lo[j] = up[j] = merged[("fx", c, None)]
                    integ[j] = c in core.integer
                    if fixed is not None and t == 0:
                        lo[j] = up[j] = fixed[c]
                for r in core.rows:
                    if row_stage[r] != t:
                        continue
                    row = np.zeros(n)
                    for c in core.cols:
                        if col_stage[c] <= t:
                            a = v(("coef", r, c))
                            if a:
                                row[col_index[(keys[col_stage[c]], c)]] += a
                    b = v(("rhs", r, None))
                    kind = core.row_type[r]
                    rows_a.append(row)
                    rows_lo.append(b if kind in ("G", "E") else -INF)
                    rows_up.append(b if kind in ("L", "E") else INF)
                done.add(key)
    res = milp(cost, constraints=LinearConstraint(np.array(rows_a), rows_lo, rows_up),
               bounds=Bounds(lo, up), integrality=integ)
    if res.status != 0:
        return None, None
    first = {c: res.x[col_index[(paths[0][1][0], c)]] for c in core.cols if col_stage[c] == 0}
    return res.fun, first


def main(core_path, time_path, stoch_path):
    core = Core(core_path)
    periods, row_stage, col_stage = read_time(time_path, core)
    Stoch.row_stage, Stoch.col_stage = row_stage, col_stage
    stoch = Stoch(stoch_path, core, periods)
    paths = scenario_paths(stoch, core, len(periods))
    evobj, _ = solve(core, row_stage, col_stage, paths)
    optima = []
    for p, keys, values in paths:
        alone = [[1.0, [(t, "alone") for t in range(len(periods))], values]]
        optima.append(solve(core, row_stage, col_stage, alone)[0])
    ws = sum(p * o for (p, _, _), o in zip(paths, optima))
    # The average model: every stochastic position at its expected value.
    average = [dict() for _ in periods]
    for p, _, values in paths:
        for t, stage_values in enumerate(values):
            for pos, value in stage_values.items():
                average[t][pos] = average[t].get(pos, 0.0) + p * value
    for t in range(len(periods)):
        for pos in average[t]:
            missing = sum(p for p, _, values in paths if pos not in values[t])
            average[t][pos] += missing * core.value(pos)
    mean = [[1.0, [(t, "mean") for t in range(len(periods))], average]]
    _, first = solve(core, row_stage, col_stage, mean)
    eev = solve(core, row_stage, col_stage, paths, fixed=first)[0] if first else None
    print("EVOBJ %.17g" % evobj)
    print("WS %.17g" % ws)
    print("EVPI %.17g" % (evobj - ws))
    print("EVMU infeasible" if eev is None else "EVMU %.17g" % (eev - evobj))
    for k, o in enumerate(optima):
        print("SCENARIO %d %.17g" % (k, o))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
