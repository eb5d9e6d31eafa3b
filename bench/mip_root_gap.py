#!/usr/bin/python3
"""The share of the root gap closed by the cut rounds, ours beside the standalone Cbc program's:
(root bound after cuts - LP) / (optimum - LP) per file, then the mean and the median over the
files. Both solves stop after their root: ours (zk_mipcheck with its log on) is stopped once its
progress lines show an open node or more branches than the root's first line, and its root bound
is the best bound of the last progress line before them (the final bound of a solve that ended
without branching further); Cbc runs with -maxNodes 0 (and -maximize for a file whose OBJSENSE
asks for a maximum) and its root bound is the final bound of that solve likewise (see
cbc_root_bound). The time limit (--seconds) is that of a whole solve, since the root's cut time
is a share of it. The LP is the optimum of Cbc's solve of the relaxation of the file as read
(-initialSolve); the optimum is the published one (mip_vs_cbc.OPTIMA and the table below), else
that of a whole Cbc solve of the file (--solve-seconds), which must end optimal with a point that
holds in the file and scipy's HiGHS proves no better one, else HiGHS's (see verified_optimum; the
reason is printed under the table). Both are read from the first line of the solution file Cbc
writes, in full precision: its log gives the continuous objective with six significant digits
(3.49335e+12 for 3493353906763.4, a gap of its own on a file whose root gap is 1e3), and on files
with large values the "Objective value" of its log can differ from the solution it found
(153187401 for a point of 403297307.5).

A file is shown but left out of the means and medians of every column alike when its gap is
within the objectives' tolerance ("tiny gap") or when a column's bound lies past the optimum
("... BOUND PASSES THE OPTIMUM"); the count of such files is printed under the table.

With --lattice every root bound (ours, the one before and Cbc's alike) is first rounded to the
objective's lattice where the objective is integral: a bound 0.16 below an integral optimum
closes the whole gap of a file whose LP lies 0.17 below it, whichever solver reports it.

With --cuts each file also prints the cuts found per family: ours from the cut report of the
solve's log, Cbc's from its lines "<generator> was tried N times and created M cuts".

Root bounds hardly depend on the machine's load (only the cut time limit, a share of the solve's
time, does), so two builds are compared by running the script twice, or in one table with
--before, which runs a second zk_mipcheck beside ours.

Run: bench/mip_root_gap.py build/bench/zk_mipcheck [--data FOLDER] [--files a,b] [--jobs N]
         [--seconds S] [--before OTHER_ZK_MIPCHECK] [--cuts] [--solve-seconds S] [--lattice]
         [--param i<id>=<value> ...]
--data takes a folder of .mps or .mps.gz files (default: the public MIPLIB 3 files)."""
import argparse
import concurrent.futures
import gzip
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mip_settings_hunt import read_mps  # noqa: E402
from mip_vs_cbc import (OPTIMA, SINGLE_THREAD, cbc_solution_objective, matches,  # noqa: E402
                        maximises)

HERE = os.path.dirname(os.path.abspath(__file__))
# The shared data folder sits beside the repository (or beside the folder of its work trees).
DEFAULT_DATA = next((d for d in (os.path.join(HERE, *[".."] * up, "shared", "data", "miplib3")
                                 for up in (2, 3)) if os.path.isdir(d)), None)
# The published optima of the public files that mip_vs_cbc.py does not time.
MORE_OPTIMA = {
    "blend2": 7.598985, "10teams": 924, "cap6000": -2451377, "fixnet6": 3983, "pp08a": 7350,
    "modglob": 20740508.086, "gesa2_o": 25779856.372, "misc06": 12850.860737,
    "rentacar": 30356760.984,
}
TIME_LIMIT, PRINT_LEVEL = 370, 320


def finite(text):
    try:
        value = float(text)
    except ValueError:
        return None
    return value if abs(value) < 1e29 else None


def our_root(program, path, seconds, params, with_cuts):
    """Root bound and the cut report's counts (family -> cuts) of one of our solves. The solve
    runs with its log on; the root bound is the best bound of the last progress line
    "<branches> <nodes> <relaxations> <best bound> ..." that shows no open node and no more
    branches than the first progress line, and the solve is stopped at the first line with
    either: the tree has begun. A dive from the root branches without leaving open nodes, and a
    search that ends shows no open node on its last line, so open nodes alone do not tell the
    root from the tree; the root's own lines may count branches made before it (rentacar's show
    3), so the count is read against the first line's, and branches of a heuristic's sub-MIP
    at the root are the root's (see RootReader). A solve that ends with no more branches than
    that gives its final bound."""
    with tempfile.TemporaryDirectory() as folder:
        command = [program, path, os.path.join(folder, "point"), "d%d=%g" % (TIME_LIMIT, seconds),
                   "i%d=3" % PRINT_LEVEL] + params
        env = dict(SINGLE_THREAD, ZK_MIPCHECK_LOG="1")
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, env=env)
        timer = threading.Timer(5 * seconds + 60, process.kill)
        timer.start()
        cuts, reader = {}, RootReader()
        for line in process.stderr:
            if reader.feed(line):
                process.kill()
                break
            found = re.match(r"\s*(\w+) cuts added\s*:(\d+)( \(basis\))?", line)
            if found and with_cuts:
                family = found.group(1) + (" basis" if found.group(3) else "")
                cuts[family] = cuts.get(family, 0) + int(found.group(2))
        out = process.stdout.read().split()
        process.wait()
        timer.cancel()
    bound = reader.bound
    if not reader.in_tree and len(out) >= 5 and finite(out[3]) is not None and \
            out[4].isdigit() and int(out[4]) <= (reader.root_branches or 0):
        bound = finite(out[3])
    return bound, cuts


class RootReader:
    r"""Reads our solve's progress lines "<branches> <nodes> <relaxations> <best bound> ..." up
    to the first line of the tree: one with open nodes or with more branches than the root has
    made. The root's count starts at the first line's. A line whose tag ends in "-)" ("(*-)",
    "(-)", "(*H-)") comes from a heuristic's sub-MIP (a search on behalf of the running one, its
    bound the parent's): its open nodes are the sub-MIP's and its branches, counted into the
    solve's, were made inside the node the heuristic ran at, so at the root they raise the
    root's count instead of starting the tree (the fixing driver's sub-MIP on Knapsack-s1600-2
    found the optimum at 189 branches of its own, with the restart's root closed after it).
    Lines without open nodes that show more branches just after a sub-MIP's line wait for what
    follows them: a cut report makes them a later root call's, and their bound the root's (see
    the examples).

    >>> reader = RootReader()
    >>> [reader.feed(line) for line in (
    ...     "        0      0        2  -1.361117e+04  -1.361000e+04 8.6e-05  0.02  (*SRH) ",
    ...     "      189     21      285  -1.361116e+04  -1.361100e+04 1.2e-05  0.01  (*-) ",
    ...     "      189      0      291  -1.361100e+04  -1.361100e+04 0.0e+00  0.03  0.00 ")]
    [False, False, False]
    >>> reader.bound, reader.root_branches
    (-13611.0, 189)
    >>> reader.feed("      190      0      295  -1.361100e+04  -1.361100e+04 0.0e+00  0.04  0.00 ")
    True
    >>> reader.bound, reader.root_branches
    (-13611.0, 189)
    >>> reader = RootReader()
    >>> [reader.feed(line) for line in (
    ...     "        3      0       12   2.0e+01   3.0e+01 5e-01  0.01  (*SRH) ",
    ...     "        3      2       14   2.1e+01   3.0e+01 5e-01  0.02  0.00 ")]
    [False, True]
    >>> reader.bound, reader.in_tree
    (20.0, True)

    The root runs its cut rounds again after the heuristics' sub-MIPs when they improved the
    incumbent; those sub-MIPs count branches they do not print (mod011's second root call shows
    325 after the last marked line's 200). Lines without open nodes after a marked line, with
    more branches than the root's, are held: a cut report after them shows them a root call's,
    another line first (open nodes, or more branches) the tree's, which then began at the
    first of them.

    >>> reader = RootReader()
    >>> [reader.feed(line) for line in (
    ...     "        0      0       26  -5.658861e+07  -5.23e+07 7.6e-02  0.81  0.75 ",
    ...     " Flow cuts added            :155",
    ...     "      200     19      508  -5.658859e+07  -5.44e+07 3.8e-02  14.69  14.60 (-) ",
    ...     "      325      0      922  -5.644244e+07  -5.44e+07 3.6e-02  40.35  0.99 ",
    ...     "      325      0      924  -5.583595e+07  -5.44e+07 2.5e-02  40.87  1.50 ",
    ...     " Flow cuts added            :116",
    ...     "      380      1     1224  -5.583566e+07  -5.45e+07 2.3e-02  53.02  (*H) ")]
    [False, False, False, False, False, False, True]
    >>> reader.bound, reader.root_branches
    (-55835950.0, 325)
    >>> reader = RootReader()
    >>> [reader.feed(line) for line in (
    ...     "        0      0       26   1.0e+01   2.0e+01 5e-01  0.01  0.00 ",
    ...     "        2      3       30   1.0e+01   2.0e+01 5e-01  0.01  (*-) ",
    ...     "        4      0       40   1.5e+01   2.0e+01 2e-01  0.02  (*T) ",
    ...     "        9      0       60   1.6e+01   2.0e+01 2e-01  0.03  0.00 ")]
    [False, False, False, True]
    >>> reader.bound, reader.in_tree
    (10.0, True)

    A restart solves the root's reduced model again as a sub-MIP in place of the tree; that
    sub-MIP's root writes its cut report but no progress line, and its first line comes from
    its tree (mod008's "1 0 136 ... 304.2421" follows one branch; its root ended at 303.5866).
    A cut pass at such a node writes a report too, so a line that does not follow a sub-MIP's
    is never held: the restart's lines stay the tree's.

    >>> reader = RootReader()
    >>> [reader.feed(line) for line in (
    ...     "        0      0       33   2.983616e+02   3.08e+02 3.1e-02  0.01  0.00 ",
    ...     " Lift cuts added            :17",
    ...     " Lift cuts added            :7",
    ...     "        1      0      136   3.042421e+02   3.07e+02 9.0e-03  0.06  (*SRH) ",
    ...     " Lift cuts added            :4",
    ...     "        7      0      261   3.070000e+02   3.07e+02 0.0e+00  0.11  0.06 ")]
    [False, False, False, True, True, True]
    >>> reader.bound, reader.root_branches
    (298.3616, 0)
    """

    def __init__(self):
        self.bound, self.in_tree, self.root_branches = None, False, None
        # The bound and branches of lines without open nodes after a sub-MIP's line with more
        # branches than the root's, held until a cut report shows them a root call's or a
        # later line the tree's; whether the last progress line was a sub-MIP's.
        self.held, self.after_marked = None, False

    def feed(self, line):
        """Takes one log line; True once the tree has begun."""
        if re.match(r"\s*\w+ cuts added\s*:", line):
            if self.held is not None and not self.in_tree:
                self.bound, self.root_branches = self.held
                self.held = None
            return self.in_tree
        progress = re.match(r"\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S+)", line)
        if self.in_tree or not progress or finite(progress.group(4)) is None:
            return self.in_tree
        branches = int(progress.group(1))
        marked = re.search(r"\(\S*-\)", line) is not None
        if self.root_branches is None:
            self.root_branches = branches
        after_marked, self.after_marked = self.after_marked, marked
        if marked:
            self.root_branches = max(self.root_branches, branches)
            return False
        bound, open_nodes = finite(progress.group(4)), int(progress.group(2))
        if self.held is not None:
            if open_nodes == 0 and branches == self.held[1]:
                self.held = (bound, branches)
                return False
        elif after_marked and open_nodes == 0 and branches > self.root_branches:
            self.held = (bound, branches)
            return False
        if self.held is not None or branches > self.root_branches or open_nodes > 0:
            self.in_tree = True
            return True
        self.bound = bound
        return False


def cbc_log(path, arguments, seconds, action="-solve", solution=None):
    """Cbc's log of the action on the file, and the solution file written after it."""
    if maximises(path):
        arguments = ["-maximize"] + arguments
    after = ["-solution", solution] if solution else []
    done = subprocess.run(["cbc", path, "-threads", "0", "-seconds", str(seconds)] + arguments +
                          [action] + after, capture_output=True, text=True, env=SINGLE_THREAD,
                          timeout=5 * seconds + 60)
    return done.stdout


def cbc_objective(path, arguments, seconds, action):
    """The log of a Cbc run and the objective of the solution it wrote (None unless optimal)."""
    with tempfile.TemporaryDirectory() as folder:
        solution = os.path.join(folder, "solution")
        text = cbc_log(path, arguments, seconds, action, solution)
        return text, cbc_solution_objective(solution)


def cbc_root_bound(text, proven, maximise):
    r"""Cbc's root bound from the log of its root-only solve (-maxNodes 0) and the objective of
    the solution file it wrote (None unless optimal). A root that proved its point optimal has
    the optimum as its bound: the line "Cuts at root node changed objective from A to B" then
    shows the relaxation cut off by that point's objective less the cutoff increment, a value
    that can lie past the optimum (Knapsack: 6818 for 6823) or short of it. A root stopped by the
    node limit prints its bound in the file's sense with three decimals ("Lower bound:" or
    "Upper bound:"); the root line, in its minimising form with six significant digits
    (6.42501e+07 on a gap of 0.7), is the last resort. None when the log has neither.

    >>> cbc_root_bound("Cuts at root node changed objective from -6823.21 to -6818\n"
    ...                "Result - Optimal solution found\n", 6823.0, True)
    6823.0
    >>> cbc_root_bound("Cuts at root node changed objective from -8745.67 to -8745\n"
    ...                "Result - Stopped on node limit\nUpper bound:    8745.000\n", None, True)
    8745.0
    >>> cbc_root_bound("Cuts at root node changed objective from 3.90458e+07 to 3.90458e+07\n"
    ...                "Result - Stopped on node limit\nLower bound:   39045841.000\n", None,
    ...                False)
    39045841.0
    >>> cbc_root_bound("Cuts at root node changed objective from -4.2 to -3.5\n"
    ...                "Cuts at root node changed objective from -4.2 to -3.25\n", None, True)
    3.25
    >>> cbc_root_bound("Result - Problem proven infeasible\n", None, False) is None
    True
    """
    if proven is not None and "Result - Optimal solution found" in text:
        return proven
    stopped = re.search(r"^(?:Lower|Upper) bound:\s+(\S+)", text, re.M)
    if stopped:
        return finite(stopped.group(1))
    roots = re.findall(r"Cuts at root node changed objective from \S+ to (\S+)", text)
    root = finite(roots[-1]) if roots else None
    return -root if root is not None and maximise else root


def cbc_root(path, seconds):
    """LP, root bound after cuts and cuts per generator of Cbc's root (the LP when its log shows
    no root bound)."""
    text, proven = cbc_objective(path, ["-maxNodes", "0"], seconds, "-solve")
    lp = cbc_objective(path, [], seconds, "-initialSolve")[1]
    cuts = {name: int(count) for name, count in
            re.findall(r"^(\w+) was tried \d+ times and created (\d+) cuts", text, re.M)}
    root = cbc_root_bound(text, proven, maximises(path))
    return lp, root if root is not None else lp, cuts


def cbc_point(solution, model):
    """The point of a Cbc solution file ("<index> <name> <value> <reduced cost>" per column
    away from 0, a line of a broken bound marked "**"), every column of the model given."""
    point = dict.fromkeys(model["order"], 0.0)
    with open(solution) as f:
        next(f)
        for line in f:
            words = line.replace("**", "").split()
            if len(words) >= 3 and words[1] in point:
                point[words[1]] = float(words[2])
    return point


# The relative rounding of a value of Cbc's solution file, which prints eight significant digits.
PRINTED = 5e-8


def point_fault(model, point):
    """The first bound, integrality or row the point breaks, or None, and its objective. A value
    is known to within PRINTED of itself, so a row is broken only when its activity misses its
    range by more than 1e-6 of its end and PRINTED of the sum of |a x| over its entries: the
    printed points of the free-column files (columns near 1e9) miss rows by 1 to 16 otherwise.

    >>> model = dict(order=["x", "y"], lower={"x": 0, "y": 0}, upper={"x": 1e10, "y": 1},
    ...              integer={"x", "y"}, obj_row="obj", constant=0.0,
    ...              entries={"x": {"obj": 1, "r": 1}, "y": {"obj": 2, "r": -1e9}},
    ...              rows=({"r": -float("inf")}, {"r": 3}))
    >>> point_fault(model, {"x": 1000000004, "y": 1})
    (None, 1000000006.0)
    >>> point_fault(model, {"x": 4, "y": 0})[0]
    'row r activity 4 outside [-inf, 3]'
    >>> point_fault(model, {"x": 0.5, "y": 0})[0]
    'integer column x = 0.5'
    """
    row_lo, row_hi = model["rows"]
    activity, size = dict.fromkeys(row_lo, 0.0), dict.fromkeys(row_lo, 0.0)
    objective = model["constant"]
    for col in model["order"]:
        x, slack = point[col], 1e-6 + PRINTED * abs(point[col])
        if not model["lower"][col] - slack <= x <= model["upper"][col] + slack:
            return "column %s = %.9g outside its bounds" % (col, x), None
        if col in model["integer"] and abs(x - round(x)) > slack:
            return "integer column %s = %.9g" % (col, x), None
        for row, a in model["entries"][col].items():
            if row == model["obj_row"]:
                objective += a * x
            elif row in activity:
                activity[row] += a * x
                size[row] += abs(a * x)
    for row, value in activity.items():
        lo, hi = row_lo[row], row_hi[row]
        slack = PRINTED * size[row]
        if value < lo - slack - 1e-6 * max(1.0, abs(lo)) or \
                value > hi + slack + 1e-6 * max(1.0, abs(hi)):
            return "row %s activity %.12g outside [%g, %g]" % (row, value, lo, hi), None
    return None, objective


def highs_optimum(model, maximise, seconds):
    """Optimum of scipy's HiGHS on the model with its point, or None unless it proved one."""
    import numpy as np
    from scipy.optimize import Bounds, LinearConstraint, milp
    from scipy.sparse import coo_matrix
    order, (row_lo, row_hi) = model["order"], model["rows"]
    row_at = {row: i for i, row in enumerate(row_lo)}
    entries = [(row_at[row], j, a) for j, name in enumerate(order)
               for row, a in model["entries"][name].items() if row in row_at]
    rows, cols, values = zip(*entries) if entries else ((), (), ())
    matrix = coo_matrix((values, (rows, cols)), shape=(len(row_at), len(order))).tocsr()
    cost = np.array([model["entries"][name].get(model["obj_row"], 0.0) for name in order])
    found = milp(-cost if maximise else cost,
                 constraints=[LinearConstraint(matrix, [row_lo[r] for r in row_at],
                                               [row_hi[r] for r in row_at])],
                 bounds=Bounds([model["lower"][n] for n in order],
                               [model["upper"][n] for n in order]),
                 integrality=[1 if name in model["integer"] else 0 for name in order],
                 options={"time_limit": seconds})
    if found.status != 0:
        return None
    return dict(zip(order, found.x))


def verified_optimum(path, seconds):
    """Optimum of a file with no published one and, when it does not come from Cbc, why: Cbc's
    whole solve when it ends optimal with a point that holds in the file and scipy's HiGHS proves
    no better one, else the optimum of HiGHS when its point holds; None when neither gives one.
    Both checks have caught Cbc: it called a point that breaks a row optimal on a family file, 7
    below the optimum HiGHS and ours agree on, and on three others (Blocks-s800-1,
    Blocks-s1600-0, Binary-s2500-2) it called a point that holds optimal, 3 or 4 short of the
    optimum of HiGHS's point and ours, which made our root bound there look short of closing."""
    with tempfile.TemporaryDirectory() as folder:
        solution = os.path.join(folder, "solution")
        text = cbc_log(path, [], seconds, "-solve", solution)
        objective = cbc_solution_objective(solution)
        if objective is None or "Result - Optimal solution found" not in text:
            return None, None
        model = read_mps(path)
        fault = point_fault(model, cbc_point(solution, model))[0]
    maximise = maximises(path)
    point = highs_optimum(model, maximise, seconds)
    fault_of_highs, optimum = point_fault(model, point) if point else ("no point", None)
    if fault is None:
        if fault_of_highs or not beats(optimum, objective, maximise):
            return objective, None
        return optimum, "Cbc called %.12g optimal; HiGHS's point holds at %.12g" % (objective,
                                                                                    optimum)
    reason = "Cbc's optimal point has " + fault
    if fault_of_highs:
        return None, reason + "; HiGHS proved no point that holds"
    return optimum, reason + "; the optimum is HiGHS's"


def beats(value, other, maximise):
    """Whether an objective value is better than another in the file's sense by more than the
    objectives' tolerance (1e-6 of their size).

    >>> beats(2023, 2020, True), beats(2020, 2023, True), beats(-3996, -3992, False)
    (True, False, True)
    >>> beats(100.00000001, 100, True)
    False
    """
    margin = 1e-6 * max(1.0, abs(value), abs(other))
    return value > other + margin if maximise else value < other - margin


def closed(root, lp, optimum):
    """The share of the gap closed, None when it is undefined (no gap or a missing value)."""
    if root is None or not has_gap(lp, optimum):
        return None
    return (root - lp) / (optimum - lp)


def has_gap(lp, optimum):
    return lp is not None and optimum is not None and \
        abs(optimum - lp) > 1e-9 * max(1.0, abs(optimum))


def passes(bound, lp, optimum):
    """Whether a bound lies past the optimum, on the side away from the LP (the file's sense: a
    maximisation's LP lies above its optimum), by more than the objectives' tolerance."""
    if bound is None or optimum is None:
        return False
    return (bound - optimum) * (lp - optimum if lp is not None else -1) < 0 and \
        not matches(bound, optimum)


def left_out_because(lp, optimum, bounds):
    """Why a file's shares are left out of the means of every column, or None: "tiny gap" when
    the LP and the optimum are equal to the tolerance objectives are compared with (1e-6 of the
    optimum and 1e-4; the gap of 0.7 on 6.4e7 of a general-integer file lies within the LP
    solves' own tolerances, so its share measures those, not the cuts), "<LABEL> BOUND PASSES
    THE OPTIMUM" when a column's bound lies past the optimum.

    >>> left_out_because(-64250141.3, -64250142, {"ours": -64250142, "cbc": -64250142})
    'tiny gap'
    >>> left_out_because(6823.21, 6823, {"ours": 6823, "cbc": 6818})
    'CBC BOUND PASSES THE OPTIMUM'
    >>> left_out_because(-4647.9, -4029, {"ours": -4029, "cbc": -4033}) is None
    True
    >>> left_out_because(-4647.9, -4036, {"ours": -4029, "cbc": -4033})
    'OUR BOUND PASSES THE OPTIMUM'
    >>> left_out_because(2577.67, 2578, {"ours": 2578, "cbc": None}) is None
    True
    >>> left_out_because(8828, None, {"ours": 8826.5, "cbc": 8828}) is None
    True
    >>> left_out_because(403297307.5000002, 403297307.5, {"ours": 403297307.5}) is None
    True
    """
    if has_gap(lp, optimum) and matches(lp, optimum):
        return "tiny gap"
    for label, bound in bounds.items():
        if passes(bound, lp, optimum):
            return ("OUR" if label == "ours" else label.upper()) + " BOUND PASSES THE OPTIMUM"
    return None


def objective_lattice(model):
    """The step g and the constant c of an objective whose every value at an integer point is
    c + k g (every column with a cost integer, every cost a whole number: g their greatest
    common divisor), or None.

    >>> model = dict(order=["x", "y"], integer={"x", "y"}, obj_row="obj", constant=0.5,
    ...              entries={"x": {"obj": 4, "r": 1}, "y": {"obj": -6}})
    >>> objective_lattice(model)
    (2, 0.5)
    >>> model["integer"] = {"x"}
    >>> objective_lattice(model) is None
    True
    """
    step = 0
    for col in model["order"]:
        cost = model["entries"][col].get(model["obj_row"], 0.0)
        if cost == 0:
            continue
        if col not in model["integer"] or cost != int(cost):
            return None
        step = math.gcd(step, abs(int(cost)))
    return (step, model["constant"]) if step else None


def on_lattice(bound, lattice, lp, optimum):
    """A root bound raised (lowered for a maximisation: the LP lies above its optimum) to the
    next value of the objective's lattice, which every integer point's objective lies on; the
    bound itself without a lattice or a gap.

    >>> on_lattice(-13611.16, (1, 0.0), -13611.167, -13611)
    -13611.0
    >>> on_lattice(6823.2, (1, 0.0), 6823.21, 6823)
    6823.0
    >>> on_lattice(7.0000001, (2, 1.0), 5.5, 9)
    7.0
    """
    if bound is None or lattice is None or not has_gap(lp, optimum):
        return bound
    step, constant = lattice
    k = (bound - constant) / step
    k = math.ceil(k - 1e-6) if optimum > lp else math.floor(k + 1e-6)
    return constant + k * step


def unpack(source, folder):
    name = os.path.basename(source)
    if not name.endswith(".gz"):
        return source
    path = os.path.join(folder, name[:-3])
    with gzip.open(source, "rb") as f_in, open(path, "wb") as f_out:
        f_out.write(f_in.read())
    return path


def one_file(args, folder, name, source):
    path = unpack(source, folder)
    lp, cbc_bound, cbc_cuts = cbc_root(path, args.seconds)
    optimum, reason = {**OPTIMA, **MORE_OPTIMA}.get(name), None
    if optimum is None:
        optimum, reason = verified_optimum(path, args.solve_seconds)
    ours = our_root(args.program, path, args.seconds, args.param, args.cuts)
    before = our_root(args.before, path, args.seconds, args.param, args.cuts) \
        if args.before else None
    if args.lattice:
        lattice = objective_lattice(read_mps(path))
        cbc_bound = on_lattice(cbc_bound, lattice, lp, optimum)
        ours = (on_lattice(ours[0], lattice, lp, optimum), ours[1])
        if before:
            before = (on_lattice(before[0], lattice, lp, optimum), before[1])
    return lp, optimum, reason, cbc_bound, cbc_cuts, ours, before


def number(value, width=14):
    return f"{'-':>{width}}" if value is None else f"{value:>{width}.9g}"


def share(value):
    return f"{'-':>6}" if value is None else f"{value:6.3f}"


def summary(label, values):
    values = [v for v in values if v is not None]
    if not values:
        return f"{label}: -"
    return (f"{label}: mean {statistics.mean(values):.3f}, median {statistics.median(values):.3f}"
            f" over {len(values)} files")


def names_in(args):
    files = {}
    for entry in sorted(os.listdir(args.data)):
        for suffix in (".mps.gz", ".mps"):
            if entry.endswith(suffix):
                files.setdefault(entry[:-len(suffix)], os.path.join(args.data, entry))
    if args.files:
        wanted = args.files.split(",")
        files = {n: p for n, p in files.items() if n in wanted}
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipcheck")
    parser.add_argument("--data", default=DEFAULT_DATA, required=DEFAULT_DATA is None)
    parser.add_argument("--files", help="comma-separated names (default: every file)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=60.0, help="time limit of a solve")
    parser.add_argument("--solve-seconds", type=float, default=300.0,
                        help="time limit of Cbc's solve for an optimum not published")
    parser.add_argument("--before", help="another zk_mipcheck to run beside ours")
    parser.add_argument("--cuts", action="store_true", help="cuts per family, ours and Cbc's")
    parser.add_argument("--lattice", action="store_true",
                        help="every root bound rounded to the objective's lattice (an integral "
                             "objective: every column with a cost integer, every cost whole)")
    parser.add_argument("--param", action="append", default=[],
                        help="a parameter of our solves, as zk_mipcheck takes it")
    args = parser.parse_args()
    files = names_in(args)
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            runs = list(pool.map(lambda item: one_file(args, folder, *item), files.items()))
    print(f"{'file':<12} {'LP':>14} {'optimum':>14} " +
          (f"{'before root':>14} {'closed':>6} " if args.before else "") +
          f"{'ours root':>14} {'closed':>6} {'cbc root':>14} {'closed':>6}")
    shares = {"before": [], "ours": [], "cbc": []}
    left_out, reasons = {}, []
    for name, (lp, optimum, reason, cbc_bound, cbc_cuts, ours, before) in zip(files, runs):
        bounds = dict(([("before", before[0])] if before else []) +
                      [("ours", ours[0]), ("cbc", cbc_bound)])
        mark = left_out_because(lp, optimum, bounds)
        if mark:
            left_out[mark] = left_out.get(mark, 0) + 1
        if reason:
            reasons.append(f"{name}: {reason}")
        line = f"{name:<12} {number(lp)} {number(optimum)} "
        for label, bound in bounds.items():
            value = closed(bound, lp, optimum)
            shares[label].append(None if mark else value)
            line += f"{number(bound)} {share(value)} "
        print(line.rstrip() + (f"  {mark}" if mark else ""))
        if args.cuts:
            print(f"{'':<12} ours: " + ", ".join(f"{k} {v}" for k, v in ours[1].items()))
            print(f"{'':<12} cbc:  " + ", ".join(f"{k} {v}" for k, v in cbc_cuts.items()))
    if args.before:
        print(summary("before", shares["before"]))
    print(summary("ours", shares["ours"]))
    print(summary("cbc", shares["cbc"]))
    print(f"left out of every mean and median: {sum(left_out.values())} files" +
          "".join(f", {count} {mark}" for mark, count in sorted(left_out.items())))
    for reason in reasons:
        print(reason)

if __name__ == "__main__":
    main()
