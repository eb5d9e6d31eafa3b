#!/usr/bin/python3
"""Generation time and peak memory of a model as it grows, beside glpsol on the same model in
MathProg. The transport model has m sources and n = m sinks, a supply row per source and a demand
row per sink, so its constraint matrix holds 2 m n nonzeros; costs and bounds are computed in the
model (a CALC section here, computed parameters in MathProg). The mean model (--model mean) is
the arithmetic mean of 1..n of GLPK's examples at 2^e rows: n rows Mean + E(z) = z and one row
summing the E, so that one free column meets every row. Our runner generates the model with
STATS; glpsol generates it with --check. Neither solves it, unless --solve is given: then ours
solves it with GO and glpsol with its default method.

Each run is one whole process; its time is the wall clock and its peak resident memory the
kernel's account of the child. The engine's work memory is raised first (SET MXMEMB and FREEZE in
the run folder, which the next start reads), since the default does not hold the largest model.
Prints per size the nonzeros, our time and memory, glpsol's time
and memory, then the growth exponent of each between successive sizes (log of the ratio over log
of the size ratio): 1 is linear, 2 quadratic.

Run: bench/transport_generation.py build/runner/runtarpo [--nonzeros 1e4 1e5 1e6]
         [--model transport|mean] [--exponents 13 16 20] [--solve]
         [--glpsol glpsol] [--work-memory MB] [--time-limit SECONDS]
"""
import argparse
import math
import os
import resource
import subprocess
import sys
import tempfile
import time

TARPO_MODEL = """SET TERSEO 2
MODEL:
SETS:
SOURCES / 1..{m} /: CAPACITY;
SINKS / 1..{n} /: DEMAND;
ROUTES(SOURCES, SINKS): COST, VOLUME;
ENDSETS
CALC:
@FOR(SOURCES(I): CAPACITY(I) = {supply});
@FOR(SINKS(J): DEMAND(J) = {demand});
@FOR(ROUTES(I, J): COST(I, J) = @MOD(7 * I + 13 * J, 20) + 1);
ENDCALC
MIN = @SUM(ROUTES: COST * VOLUME);
@FOR(SOURCES(I): @SUM(SINKS(J): VOLUME(I, J)) <= CAPACITY(I));
@FOR(SINKS(J): @SUM(SOURCES(I): VOLUME(I, J)) >= DEMAND(J));
END
{command}
QUIT
"""

MEAN_TARPO_MODEL = """SET TERSEO 2
MODEL:
SETS:
Z / 1..{n} /: E;
ENDSETS
[ZUM] @SUM(Z(I): E(I)) = 0;
@FOR(Z(I): MEAN + E(I) = I);
@FREE(MEAN);
@FOR(Z(I): @FREE(E(I)));
END
{command}
QUIT
"""

MEAN_MATHPROG_MODEL = """param n := {n};
set Z := 1..n;
var Mean;
var E{{z in Z}};
s.t. V{{z in Z}}: Mean + E[z] = z;
s.t. ZUM: sum{{z in Z}} E[z] = 0;
end;
"""

MATHPROG_MODEL = """set I := 1..{m};
set J := 1..{n};
param a{{i in I}} := {supply};
param b{{j in J}} := {demand};
param c{{i in I, j in J}} := (7 * i + 13 * j) mod 20 + 1;
var x{{i in I, j in J}} >= 0;
minimize cost: sum{{i in I, j in J}} c[i,j] * x[i,j];
s.t. supply{{i in I}}: sum{{j in J}} x[i,j] <= a[i];
s.t. demand{{j in J}}: sum{{i in I}} x[i,j] >= b[j];
end;
"""


def run(cmd, cwd, time_limit):
    """Wall seconds, peak resident memory (KB) and exit code (None when stopped) of one run."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.chdir(cwd)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        resource.setrlimit(resource.RLIMIT_CPU, (int(time_limit), int(time_limit) + 5))
        os.execvp(cmd[0], cmd)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else None
    return seconds, usage.ru_maxrss, code


def exponent(a, b, size_a, size_b):
    if a <= 0 or b <= 0:
        return float("nan")
    return math.log(b / a) / math.log(size_b / size_a)


def sizes_of(args):
    """Per size the model texts of both sides and the matrix's nonzeros."""
    command = "GO" if args.solve else "STATS"
    if args.model == "mean":
        for e in args.exponents:
            n = 2**e - 1
            yield {"tarpo": MEAN_TARPO_MODEL.format(n=n, command=command),
                   "mathprog": MEAN_MATHPROG_MODEL.format(n=n), "nonzeros": 3 * n}
        return
    for target in args.nonzeros:
        m = n = max(2, round(math.sqrt(target / 2)))
        sizes = {"m": m, "n": n, "supply": 10 * n, "demand": 10 * m, "command": command}
        yield {"tarpo": TARPO_MODEL.format(**sizes), "mathprog": MATHPROG_MODEL.format(**sizes),
               "nonzeros": 2 * m * n}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runner")
    parser.add_argument("--nonzeros", type=float, nargs="+", default=[1e4, 1e5, 1e6])
    parser.add_argument("--model", choices=["transport", "mean"], default="transport")
    parser.add_argument("--exponents", type=int, nargs="+", default=[13, 16, 20])
    parser.add_argument("--solve", action="store_true")
    parser.add_argument("--glpsol", default="glpsol")
    parser.add_argument("--work-memory", type=int, default=2048)
    parser.add_argument("--time-limit", type=float, default=600)
    args = parser.parse_args()
    runner = os.path.abspath(args.runner)
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        freeze = os.path.join(folder, "freeze.tsx")
        with open(freeze, "w") as f:
            f.write("SET MXMEMB %d\nFREEZE\nQUIT\n" % args.work_memory)
        run([runner, freeze], folder, args.time_limit)
        for size in sizes_of(args):
            script = os.path.join(folder, "model.tsx")
            with open(script, "w") as f:
                f.write(size["tarpo"])
            mathprog = os.path.join(folder, "model.mod")
            with open(mathprog, "w") as f:
                f.write(size["mathprog"])
            ours = run([runner, script], folder, args.time_limit)
            glpsol = [args.glpsol, "-m", mathprog] + ([] if args.solve else ["--check"])
            theirs = run(glpsol, folder, args.time_limit)
            rows.append((size["nonzeros"], ours, theirs))
    print("%10s %10s %10s %6s %10s %10s %6s" %
          ("nonzeros", "ours s", "ours MB", "rc", "glpsol s", "glpsol MB", "rc"))
    for nz, (s, kb, rc), (gs, gkb, grc) in rows:
        print("%10d %10.2f %10.1f %6s %10.2f %10.1f %6s" %
              (nz, s, kb / 1024, rc, gs, gkb / 1024, grc))
    print("growth exponents (time ours, memory ours, time glpsol, memory glpsol):")
    for (nz_a, a, ga), (nz_b, b, gb) in zip(rows, rows[1:]):
        print("%10d -> %-10d %6.2f %6.2f %6.2f %6.2f" %
              (nz_a, nz_b, exponent(a[0], b[0], nz_a, nz_b), exponent(a[1], b[1], nz_a, nz_b),
               exponent(ga[0], gb[0], nz_a, nz_b), exponent(ga[1], gb[1], nz_a, nz_b)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
