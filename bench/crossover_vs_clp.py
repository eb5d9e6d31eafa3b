#!/usr/bin/env python3
"""The netlib LPs by our barrier with crossover (zk_barsolve: ZKoptimize by the barrier) against
the standalone Clp program's barrier with crossover (`clp FILE -presolve off -barrier`, presolve
off as our barrier route has none): per model the barrier iterations and the crossover's simplex
pivots of both, and whether ours reached the published optimum.

Clp's pivots are read from its log: each simplex leg after the barrier counts up from 0 in lines
"N  Obj ..."; the crossover's pivots are the sum of each leg's last count. Our pivots are the
simplex iterations of the solve (ZK_IINFO_SIM_ITER), the barrier's its ZK_IINFO_BAR_ITER.

Run: bench/crossover_vs_clp.py build/bench/zk_barsolve [--data ../shared/data/netlib] [--generated]
The folder holds name.mps or name.mps.gz files; the published optimum of each is read from the
table of the README.md beside the folder (rows "| name | rows | columns | optimum |"), and a model
without one is only compared for pivots. With --generated, multicommodity flow LPs of our own
making follow (a grid network whose arcs the commodities share, integer data with many ties: an
interior optimum far from a vertex, as in the larger netlib models); ours must reach Clp's
objective on them, and so must it on the random sparse LPs of the scaling benchmark
(lp_scaling_vs_clp.py) that come after them. Exits 1 when one of ours missed its optimum.
"""
import argparse
import gzip
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

from lp_scaling_vs_clp import write_random

# Relative gap to the published optimum that counts as reaching it.
OPTIMUM_TOLERANCE = 1e-6


def published_optima(folder):
    """The optimal objective per model name from the data folder's README table."""
    readme = os.path.join(os.path.dirname(os.path.abspath(folder)), "README.md")
    optima = {}
    if not os.path.exists(readme):
        return optima
    row = re.compile(r"^\|\s*([A-Za-z0-9_.-]+)\s*\|\s*\d+\s*\|\s*\d+\s*\|\s*([-+0-9.eE]+)\s*\|\s*$")
    with open(readme, encoding="utf-8") as text:
        for line in text:
            match = row.match(line)
            if match:
                optima[match.group(1).lower()] = float(match.group(2))
    return optima


def unpack(folder, into):
    """Plain MPS files of the folder's models, by name."""
    files = {}
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if entry.endswith(".mps.gz"):
            name = entry[: -len(".mps.gz")]
            plain = os.path.join(into, name + ".mps")
            with gzip.open(path, "rb") as source, open(plain, "wb") as target:
                shutil.copyfileobj(source, target)
            files[name] = plain
        elif entry.endswith(".mps"):
            files[entry[: -len(".mps")]] = path
    return files


# Multicommodity flow LPs: (grid side, commodities).
GENERATED_SIZES = [(10, 12), (14, 20), (20, 30)]
# Rows of the random sparse LPs of the scaling benchmark (lp_scaling_vs_clp.py) that follow.
RANDOM_SIZES = [500, 2000]


def write_multicommodity(path, side, commodities, seed):
    """A grid of side x side nodes with arcs both ways between neighbours, each of small
    integer capacity shared by the commodities and small integer cost; each commodity ships a
    few units from one node to another. Fixed-format MPS."""
    rnd = random.Random(seed)
    nodes = [(a, b) for a in range(side) for b in range(side)]
    arcs = [
        (u, (u[0] + da, u[1] + db))
        for u in nodes
        for da, db in ((1, 0), (0, 1), (-1, 0), (0, -1))
        if 0 <= u[0] + da < side and 0 <= u[1] + db < side
    ]
    demands = []
    for _ in range(commodities):
        source, sink = rnd.sample(nodes, 2)
        demands.append((source, sink, rnd.randint(1, 4)))
    capacity = [rnd.randint(3, 8) for _ in arcs]
    cost = [rnd.randint(1, 3) for _ in arcs]

    def node_row(k, v):
        return f"N{k * side * side + v[0] * side + v[1]}"

    def line(first, second, value):
        return f"    {first:<8}  {second:<8}  {value:>12}\n"

    with open(path, "w", encoding="ascii") as out:
        out.write("NAME          MCF\nROWS\n N  COST\n")
        for k in range(commodities):
            for v in nodes:
                out.write(f" E  {node_row(k, v)}\n")
        for e in range(len(arcs)):
            out.write(f" L  C{e}\n")
        out.write("COLUMNS\n")
        for k in range(commodities):
            for e, (u, v) in enumerate(arcs):
                name = f"F{k * len(arcs) + e}"
                out.write(line(name, "COST", cost[e]))
                out.write(line(name, node_row(k, u), 1))
                out.write(line(name, node_row(k, v), -1))
                out.write(line(name, f"C{e}", 1))
        out.write("RHS\n")
        for k, (source, sink, units) in enumerate(demands):
            out.write(line("RHS", node_row(k, source), units))
            out.write(line("RHS", node_row(k, sink), -units))
        for e in range(len(arcs)):
            out.write(line("RHS", f"C{e}", capacity[e]))
        out.write("ENDATA\n")


def run_ours(solver, path, timeout):
    """(status, error, objective, pivots, barrier iterations), or None when it did not finish."""
    try:
        done = subprocess.run([solver, path, "1", "0"], capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    fields = done.stdout.split()
    if len(fields) != 5:
        return None
    return int(fields[0]), int(fields[1]), float(fields[2]), int(fields[3]), int(fields[4])


def run_clp(path, timeout):
    """(objective, pivots, barrier iterations) of Clp's barrier with crossover, or None."""
    try:
        done = subprocess.run(
            ["clp", path, "-presolve", "off", "-barrier"],
            capture_output=True,
            text=True,
            timeout=timeout,
        )
    except subprocess.TimeoutExpired:
        return None
    barrier_iterations = 0
    pivots, leg_count, objective = 0, 0, None
    after_barrier = False
    for line in done.stdout.splitlines():
        barrier = re.match(r"^(\d+) Primal .* Complementarity", line)
        if barrier:
            barrier_iterations = int(barrier.group(1))
            continue
        if not after_barrier:
            after_barrier = line.startswith("At end primal/dual")
            continue
        count = re.match(r"^(\d+)\s+Obj\s", line)
        if count:
            value = int(count.group(1))
            if value == 0:
                pivots += leg_count
            leg_count = value
        final = re.match(r"^Optimal objective\s+([-+0-9.eE]+)", line)
        if final:
            objective = float(final.group(1))
    pivots += leg_count
    if objective is None:
        return None
    return objective, pivots, barrier_iterations


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("solver", help="path of zk_barsolve")
    parser.add_argument(
        "--data",
        default=os.path.join(here, "..", "..", "shared", "data", "netlib"),
        help="folder of netlib MPS files (default: the shared test data)",
    )
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds per solve")
    parser.add_argument("--generated", action="store_true", help="add multicommodity flow LPs")
    args = parser.parse_args()

    optima = published_optima(args.data)
    missed = []
    totals = [0, 0, 0, 0]
    with tempfile.TemporaryDirectory() as scratch:
        files = unpack(args.data, scratch)
        for side, commodities in GENERATED_SIZES if args.generated else []:
            name = f"mcf{side}x{commodities}"
            files[name] = os.path.join(scratch, name + ".mps")
            write_multicommodity(files[name], side, commodities, seed=side)
        for rows in RANDOM_SIZES if args.generated else []:
            name = f"rand{rows}"
            files[name] = os.path.join(scratch, name + ".mps")
            write_random(files[name], rows, random.Random(rows))
        print(f"{'model':<12}{'ours bar':>9}{'ours piv':>9}{'clp bar':>9}{'clp piv':>9}  optimum")
        for name, path in files.items():
            ours = run_ours(args.solver, path, args.timeout)
            theirs = run_clp(path, args.timeout)
            optimum = optima.get(name.lower())
            if optimum is None and name.startswith(("mcf", "rand")) and theirs:
                optimum = theirs[0]
            if ours is None:
                verdict = "did not finish"
            elif ours[1] != 0 or ours[0] not in (1, 2):
                verdict = f"failed (status {ours[0]}, error {ours[1]})"
            elif optimum is None:
                verdict = "no published value"
            elif abs(ours[2] - optimum) <= OPTIMUM_TOLERANCE * max(1.0, abs(optimum)):
                verdict = "reached"
            else:
                verdict = f"missed ({ours[2]:.10g} against {optimum:.10g})"
            if verdict not in ("reached", "no published value"):
                missed.append(name)
            ours_bar, ours_piv = (str(ours[4]), str(ours[3])) if ours else ("-", "-")
            clp_bar, clp_piv = (str(theirs[2]), str(theirs[1])) if theirs else ("-", "-")
            if ours and theirs:
                for k, v in enumerate((ours[4], ours[3], theirs[2], theirs[1])):
                    totals[k] += v
            print(f"{name:<12}{ours_bar:>9}{ours_piv:>9}{clp_bar:>9}{clp_piv:>9}  {verdict}")
    print(f"{'total':<12}{totals[0]:>9}{totals[1]:>9}{totals[2]:>9}{totals[3]:>9}")
    print(f"{len(files) - len(missed)} of {len(files)} models reached their optimum by the barrier")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
