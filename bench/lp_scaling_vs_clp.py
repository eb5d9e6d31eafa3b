#!/usr/bin/python3
"""Large LPs of growing size solved by our library (zk_lpsolve: ZKreadMPSFile and ZKoptimize with
the dual simplex, presolve off and otherwise default parameters) and by the standalone Clp
program (`clp`, Debian package coinor-clp, presolve off, dual simplex), each as a whole process:
wall-clock time (read around the process), user and system CPU time (the kernel's account of
the finished process, in microseconds, less the launcher's own share) and peak resident memory
(from /usr/bin/time -v, which launches the run). A pair that takes less than a minute is run
again (fifteen times under half a second, five times under three seconds, else three times),
alternating the two programs, and each program's median times are reported: start-up costs of
milliseconds are measured rather than rounded away, and the scatter of a shared machine's
timings is damped. Prints one line per model with both wall-clock
times and their ratio ours / Clp's, the ratios of the user times and of the CPU times (user and
system), both system times, both peaks
and their ratio, and whether the optimal objectives agree, between two lines with the machine's
load averages. The system time is shown apart because the two processes' heaps differ: glibc
maps a block above its mapping threshold afresh, and that threshold rises to the size of the
largest mapped block the process has freed, so the engine's factorization, which frees and
allocates its arrays anew at every refactorization, is served from the heap in one process and
from fresh pages in the other, whose faults are system time.

Before the first run the page cache drops both programs' files and their shared libraries
(settle_page_cache), so that the resident sizes of both count their libraries alike.

Two families, generated here with a fixed seed and written as fixed-column MPS files:
- transport: S sources and D destinations (S + D rows); each source ships to a few random
  destinations and to the destination of its own index, costs are random integers; supplies and
  demands come from a random flow on those arcs, so the problem is feasible.
- random: m rows over 1.5 m columns in [0, 10] with three entries per column in random rows,
  integers in [-100, 100]; rows of types L, G and E with right-hand sides from a random integer
  point x0 in the box (so it is feasible) and random integer costs in [-100, 100] (bounded by the
  box).
  Three entries per column (4.5 per row), not five, because of what a random sparsity pattern
  does to the factors of the bases: at the optimum about 64 % of the rows are tight and as many
  columns basic; on the tight rows a basic column has 3.5 entries when columns have five, and
  peeling the singletons off that square part leaves a kernel of 55 % of the rows, with no
  structure an ordering could exploit, so the factors fill, the solves turn dense and the
  iterations grow faster than the rows (both programs alike; dual iterations and CPU seconds:
  2,000 rows 4,247 and 0.5 s, 5,000 rows 13,685 and 4.5 s, 10,000 rows 38,064 and 28 s, 20,000
  rows 128,000 to 237,000 and five to ten minutes, 30,000 rows unfinished after two and a half
  hours). With three entries a basic column has 2.2 entries on the tight rows and the kernel is
  9 % of the rows: 10,000 rows take 7,951 iterations and 0.33 s, 100,000 rows 79,615 and 24 s,
  the iterations staying at four fifths of the rows (with four entries: a kernel of 44 %, 18,211
  iterations and 7.8 s at 10,000 rows). Degeneracy plays no part (under 1 % of the basic
  variables at a bound in either), and the equality rows, the box, the slacks and the ratio of
  columns to rows are kept as they were.
Every number of both families is an integer, so that both programs solve the same LP: Clp's MPS
reader does not round decimal numbers correctly (0.90625 comes out one unit in the last place
above it, and so do a third of the values of 4-digit decimals), and on the random family such
differences alone change the dual's pivots and its iteration count by several per cent either
way.

- complete: a transport LP of S sources and S destinations with an arc between every pair
  (2 S rows, S^2 columns): few rows and many columns, so that the work around the engine (the
  read, the copy into the engine, the solution's way back and its checks) weighs most.

Run: bench/lp_scaling_vs_clp.py build-rel/bench/zk_lpsolve [--large] [--huge]
                                  [--rows N [N ...]] [--families NAME [NAME ...]]
                                  [--timeout SECONDS] [--blas-threads N] [--presolve LEVEL]
                                  [--profile]
The default sizes take a few minutes; --large adds the transport LP of 200,000 rows and the random
LP of 100,000, --huge the random LP of 200,000 rows (about two minutes a run); a run is given up
after 30 minutes unless --timeout says otherwise. Both programs load the same OpenBLAS (Clp's own
dependencies bring it) and both run with the same OPENBLAS_NUM_THREADS, one thread unless
--blas-threads says otherwise (0: OpenBLAS's own default, a thread per core). Our solves hold
OpenBLAS to one thread whatever the setting; Clp's LAPACK calls otherwise start a thread per core,
which on a loaded machine makes its wall-clock time many times longer, and the pool OpenBLAS starts
when it loads costs either process about 1 MB. --presolve runs ours with that LP presolve level
instead (126 is the default a user gets). --rows replaces the sizes by the given row counts for
each of the families --families names (transport and random by default: a complete transport LP of
10,000 rows has 25 million columns). --profile follows the table with a profile of one run of each
program on the complete transport LP of 1,000 rows (250,000 columns), taken by `perf record` with
call graphs: the CPU seconds in the read, the copy into the engine, the engine's runs, the way back
(solution, checks) and the rest of the process.
"""
import argparse
import collections
import os
import random
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

DEFAULT_SIZES = [("transport", 2000), ("transport", 20000), ("transport", 60000), ("random", 10000),
                 ("random", 30000), ("complete", 1000)]
FAMILIES = ["transport", "random", "complete"]
ROWS_FAMILIES = ["transport", "random"]
LARGE_SIZES = [("transport", 200000), ("random", 100000)]
HUGE_SIZES = [("random", 200000)]
TRANSPORT_ARCS = 8  # random destinations per source, besides its own
RANDOM_ENTRIES = 3  # entries per column of a random LP (see the docstring)
SEED = 20261218
# Whole-process times on a shared machine scatter by ten per cent and more, so pairs are run
# again, alternating the programs, and their median times are compared: a pair faster than
# BRIEF_RUN seconds BRIEF_REPEATS times, one faster than SHORT_RUN SHORT_REPEATS times, one
# faster than LONG_RUN LONG_REPEATS times.
BRIEF_RUN, BRIEF_REPEATS = 0.5, 15
SHORT_RUN, SHORT_REPEATS = 3.0, 5
LONG_RUN, LONG_REPEATS = 60.0, 3


class MpsWriter:
    """A fixed-column MPS file written column by column."""

    def __init__(self, path, name):
        self.out = open(path, "w")
        self.out.write(f"NAME          {name}\n")

    def rows(self, types):
        self.out.write("ROWS\n N  OBJ\n")
        self.out.write("".join(f" {t}  R{i:07d}\n" for i, t in enumerate(types)))
        self.out.write("COLUMNS\n")

    def column(self, j, cost, entries):
        name = f"C{j:07d}"
        lines = [f"    {name:<8}  OBJ       {cost:>12.6g}\n"] if cost else []
        lines += [f"    {name:<8}  R{i:07d}  {v:>12.8g}\n" for i, v in entries]
        self.out.write("".join(lines))

    def rhs(self, values):
        self.out.write("RHS\n")
        self.out.write("".join(f"    RHS       R{i:07d}  {v:>12.8g}\n"
                               for i, v in enumerate(values) if v))

    def upper_bounds(self, bounds):
        self.out.write("BOUNDS\n")
        self.out.write("".join(f" UP BND       C{j:07d}  {u:>12.8g}\n" for j, u in bounds))

    def close(self):
        self.out.write("ENDATA\n")
        self.out.close()


def write_transport(path, rows, rng):
    sources = rows // 4
    dests = rows - sources
    supply = [0.0] * sources
    demand = [0.0] * dests
    mps = MpsWriter(path, "TRANSP")
    # Rows: sources ship at most their supply (L), destinations receive their demand (G).
    mps.rows(["L"] * sources + ["G"] * dests)
    j = 0
    for s in range(sources):
        targets = {s % dests} | {rng.randrange(dests) for _ in range(TRANSPORT_ARCS)}
        for d in sorted(targets):
            flow = rng.randint(0, 20)
            supply[s] += flow
            demand[d] += flow
            mps.column(j, rng.randint(1, 100), [(s, 1.0), (sources + d, 1.0)])
            j += 1
    mps.rhs([round(v * 1.2 + 1) for v in supply] + demand)
    mps.close()


def write_complete(path, rows, rng):
    sources = rows // 2
    dests = rows - sources
    supply = [rng.randint(50, 150) for _ in range(sources)]
    # Nine tenths of the supply is demanded, spread evenly, so that the problem is feasible.
    demand = [sum(supply) * 9 // (10 * dests)] * dests
    mps = MpsWriter(path, "COMPLETE")
    mps.rows(["L"] * sources + ["G"] * dests)
    for s in range(sources):
        for d in range(dests):
            mps.column(s * dests + d, rng.randint(1, 100), [(s, 1.0), (sources + d, 1.0)])
    mps.rhs(supply + demand)
    mps.close()


def nonzero(rng, bound):
    """A random integer in [-bound, bound] other than 0."""
    value = rng.randint(-bound, bound - 1)
    return value if value < 0 else value + 1


def write_random(path, rows, rng):
    cols = rows * 3 // 2
    upper = 10
    # Integers throughout, so that the row activities at x0 and the right-hand sides are exact.
    x0 = [rng.randint(0, upper) for _ in range(cols)]
    activity = [0] * rows
    types = [rng.choice("LGE") for _ in range(rows)]
    mps = MpsWriter(path, "RANDLP")
    mps.rows(types)
    for j in range(cols):
        entries = [(i, nonzero(rng, 100)) for i in sorted(rng.sample(range(rows), RANDOM_ENTRIES))]
        for i, v in entries:
            activity[i] += v * x0[j]
        mps.column(j, nonzero(rng, 100), entries)
    slack = [rng.randint(1, 100) for _ in range(rows)]
    rhs = [a + d if t == "L" else a - d if t == "G" else a
           for t, a, d in zip(types, activity, slack)]
    mps.rhs(rhs)
    mps.upper_bounds([(j, upper) for j in range(cols)])
    mps.close()


WRITERS = {"transport": write_transport, "random": write_random, "complete": write_complete}


Run = collections.namedtuple("Run", "seconds user system peak_kb stdout")
CpuTimes = collections.namedtuple("CpuTimes", "user system")
# The CPU seconds /usr/bin/time spends itself around a run (its start, fork and wait), measured
# once by launcher_cpu() and taken off every run's times.
LAUNCHER = CpuTimes(0.0, 0.0)


def children_cpu():
    """User and system CPU seconds of all the finished child processes so far."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return CpuTimes(usage.ru_utime, usage.ru_stime)


def reaped_cpu(command):
    """The CPU times of one run of `command` with its output discarded."""
    before = children_cpu()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = children_cpu()
    return CpuTimes(after.user - before.user, after.system - before.system)


def launcher_cpu(runs=21):
    """The CPU times /usr/bin/time -v adds to what it runs: the medians of `true` with and
    without it, runs alternating, the difference."""
    true = shutil.which("true")
    bare, launched = [], []
    for _ in range(runs):
        bare.append(reaped_cpu([true]))
        launched.append(reaped_cpu(["/usr/bin/time", "-v", true]))
    def extra(field):
        return max(statistics.median(getattr(r, field) for r in launched) -
                   statistics.median(getattr(r, field) for r in bare), 0.0)
    return CpuTimes(extra("user"), extra("system"))


def timed(command, timeout, env=None):
    """Runs `command` under /usr/bin/time -v; returns a Run, or None.

    The peak comes from /usr/bin/time's report: a process started by this script directly would
    count this script's own resident size, which the kernel carries over into a child's peak.
    The CPU times do not: /usr/bin/time prints hundredths of a second, a grain of ten per cent on
    a run of a tenth of a second, so they are the kernel's account of the finished processes, in
    microseconds, less the launcher's own (LAUNCHER). Their sum is exact; the kernel splits it
    into user and system time by the timer ticks that fell in each, so on a run of a few
    hundredths of a second the user-time ratio scatters and the CPU-time ratio is the one to
    read. The run is a process group of its own: at
    the timeout the whole group ends, the solver with /usr/bin/time, so that it cannot go on
    loading the machine under the next runs."""
    cpu_before = children_cpu()
    started = time.perf_counter()
    with subprocess.Popen(["/usr/bin/time", "-v"] + command, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, env=env,
                          start_new_session=True) as run:
        try:
            stdout, stderr = run.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            run.communicate()
            return None
    seconds = time.perf_counter() - started
    cpu_after = children_cpu()
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", stderr)
    if not peak:
        return None
    user = max(cpu_after.user - cpu_before.user - LAUNCHER.user, 0.0)
    system = max(cpu_after.system - cpu_before.system - LAUNCHER.system, 0.0)
    return Run(seconds, user, system, int(peak.group(1)), stdout)


def program_files(program):
    """The program's file and the shared libraries it loads (as ldd lists them)."""
    listed = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    libraries = [line.split("=>")[1].split()[0] for line in listed.splitlines()
                 if "=>" in line and line.split("=>")[1].strip().startswith("/")]
    return [os.path.realpath(f) for f in [program] + libraries]


def settle_page_cache(programs):
    """Drops the programs' files from the page cache, so that both load them the same way.

    How many pages of a shared library a process maps, and so counts in its resident size,
    depends on how the file came into the page cache: a library just written by the linker
    counts up to 1 MB more than the same file read from disk, and the system's libraries are in
    whatever state their last readers left. Dropped, every file is read back by the runs that
    follow, by the same page faults for both programs."""
    for program in programs:
        for path in program_files(program):
            try:
                descriptor = os.open(path, os.O_RDONLY)
            except OSError:
                continue
            os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
            os.close(descriptor)


def load_line(when):
    """The machine's load averages (1, 5 and 15 minutes) and its cores, as a line of the output."""
    one, five, fifteen = os.getloadavg()
    return f"load {when}: {one:.1f} {five:.1f} {fifteen:.1f} on {os.cpu_count()} cores"


def blas_env(threads):
    """The environment with OPENBLAS_NUM_THREADS set to `threads` (0: as it is)."""
    if not threads:
        return None
    env = dict(os.environ)
    env["OPENBLAS_NUM_THREADS"] = str(threads)
    return env


def our_command(solver, path, presolve):
    return [solver, path, "2", str(presolve)]


def clp_command(path):
    return ["clp", path, "-presolve", "off", "-dualsimplex"]


def ours(solver, path, timeout, presolve, blas_threads):
    run = timed(our_command(solver, path, presolve), timeout, blas_env(blas_threads))
    if not run:
        return None, None
    fields = run.stdout.split()
    objective = float(fields[2]) if len(fields) == 3 and fields[0] == "2" else None
    return run, objective


def clps(path, timeout, blas_threads):
    run = timed(clp_command(path), timeout, blas_env(blas_threads))
    if not run:
        return None, None
    found = re.search(r"Optimal objective\s+(\S+)", run.stdout)
    return run, float(found.group(1)) if found else None


def measured_pair(args, path):
    """Both programs on one file: (Run, objective) for ours and for Clp, the Run None when the
    program gave no answer. Short runs are repeated; the Run holds the median of each time and
    the highest peak."""
    runs = {"ours": [], "clp": []}
    objectives = {}
    for turn in range(BRIEF_REPEATS):
        mine, objectives["ours"] = ours(args.solver, path, args.timeout, args.presolve,
                                        args.blas_threads)
        theirs, objectives["clp"] = clps(path, args.timeout, args.blas_threads)
        if not mine or not theirs:
            return (mine, None), (theirs, None)
        runs["ours"].append(mine)
        runs["clp"].append(theirs)
        faster = min(mine.seconds, theirs.seconds)
        repeats = (BRIEF_REPEATS if faster < BRIEF_RUN else SHORT_REPEATS if faster < SHORT_RUN
                   else LONG_REPEATS if faster < LONG_RUN else 1)
        if turn + 1 >= repeats:
            break
    def summary(name):
        done = runs[name]
        return Run(statistics.median(r.seconds for r in done),
                   statistics.median(r.user for r in done),
                   statistics.median(r.system for r in done), max(r.peak_kb for r in done), "")
    return (summary("ours"), objectives["ours"]), (summary("clp"), objectives["clp"])


PROFILE_ROWS = 1000
# The profile's phases: each is the CPU time of the samples whose call stack holds one of its
# functions (as `perf report --children` counts them); "engine" is the same engine calls in both
# programs, the simplex runs and the bound tightening before the dual (Clp's driver calls it
# outside its dual as our adapter does: counted as ours alone, it made our engine look 5 % dearer
# than the driver's on the complete LP with the same instructions in both runs), and what a
# program's solve call spends besides them and the copy into the engine is the way back.
ENGINE_CALLS = ["ClpSimplex::dual", "ClpSimplex::primal", "ClpSimplex::tightenPrimalBounds"]
OUR_PHASES = {"read": ["ZKreadMPSFile"], "solve": ["ZKoptimize"],
              "copy into engine": ["simplex_build_work", "simplex_sync_engine"],
              "engine": ENGINE_CALLS}
CLP_PHASES = {"read": ["ClpSimplex::readMps"], "solve": ["ClpSimplex::initialSolve"],
              "copy into engine": [], "engine": ENGINE_CALLS}


# The bytes of each sample's stack perf copies for unwinding: its largest. With 16 KB the stacks
# of many samples in our MPS read were cut short above the reader's frames (from a tenth to half
# of the read's samples on the complete transport LP, run by run), so that they counted as the
# rest of the process.
STACK_COPY_BYTES = 65528


def profile_shares(command, env):
    """Runs `command` once under perf; returns ({function: share of the samples}, CPU seconds)."""
    with tempfile.NamedTemporaryFile(suffix=".perf") as data:
        subprocess.run(["perf", "record", "-q", "-F", "1000", "--call-graph",
                        f"dwarf,{STACK_COPY_BYTES}", "-o", data.name, "--"] + command,
                       stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=True)
        report = subprocess.run(["perf", "report", "-i", data.name, "--children", "--stdio",
                                 "--sort", "symbol", "-g", "none"], capture_output=True,
                                text=True).stdout
    count = re.search(r"Event count \(approx\.\): (\d+)", report)
    seconds = int(count.group(1)) * 1e-9 if count else 0.0
    shares = {}
    for line in report.splitlines():
        found = re.match(r"\s*([\d.]+)%\s+[\d.]+%\s+\[.\]\s+(\S+)", line)
        if found:
            shares.setdefault(found.group(2), float(found.group(1)) / 100.0)
    return shares, seconds


def phase_seconds(shares, seconds, phases):
    """The profile table's row of one program: seconds per phase."""
    def part(names):
        return seconds * sum(shares.get(name, 0.0) for name in names)
    read, solve = part(phases["read"]), part(phases["solve"])
    copy_in, engine = part(phases["copy into engine"]), part(phases["engine"])
    return [read, copy_in, engine, max(solve - copy_in - engine, 0.0),
            max(seconds - read - solve, 0.0), seconds]


def print_profile(args, folder):
    if not shutil.which("perf"):
        print("no profile: perf is not installed")
        return
    rows = PROFILE_ROWS
    path = os.path.join(folder, f"complete{rows}.mps")
    write_complete(path, rows, random.Random(SEED + rows))
    env = blas_env(args.blas_threads)
    print(f"\nprofile of one run on the complete transport LP of {rows} rows (CPU seconds)")
    print(f"{'program':<8} {'read':>8} {'copy in':>8} {'engine':>8} {'back':>8} {'rest':>8} "
          f"{'total':>8}")
    for name, command, phases in [
            ("ours", our_command(args.solver, path, args.presolve), OUR_PHASES),
            ("clp", clp_command(path), CLP_PHASES)]:
        cells = phase_seconds(*profile_shares(command, env), phases)
        print(f"{name:<8} " + " ".join(f"{cell:>8.3f}" for cell in cells), flush=True)
    os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("solver", help="path of zk_lpsolve")
    parser.add_argument("--large", action="store_true",
                        help="add the transport LP of 200,000 rows and the random LP of 100,000")
    parser.add_argument("--huge", action="store_true",
                        help="add the random LP of 200,000 rows")
    parser.add_argument("--timeout", type=float, default=1800.0, help="seconds per run")
    parser.add_argument("--blas-threads", type=int, default=1,
                        help="OPENBLAS_NUM_THREADS of both programs (default 1; 0 leaves "
                             "OpenBLAS's own default, a thread per core)")
    parser.add_argument("--presolve", type=int, default=0,
                        help="our LP presolve level (default 0, off, as Clp's)")
    parser.add_argument("--rows", type=int, nargs="+",
                        help="row counts to run for each family, in place of the preset sizes")
    parser.add_argument("--families", nargs="+", choices=FAMILIES, default=ROWS_FAMILIES,
                        help="the families --rows runs (default transport and random)")
    parser.add_argument("--profile", action="store_true",
                        help="profile one run of each program on the complete transport LP")
    args = parser.parse_args()
    if not shutil.which("clp"):
        sys.exit("the standalone clp program is not installed (coinor-clp)")
    if args.rows:
        sizes = [(family, rows) for family in args.families for rows in args.rows]
    else:
        sizes = (DEFAULT_SIZES + (LARGE_SIZES if args.large else []) +
                 (HUGE_SIZES if args.huge else []))
    settle_page_cache([args.solver, shutil.which("clp")])
    global LAUNCHER
    LAUNCHER = launcher_cpu()
    # Whole-process times on a shared machine follow its load: the ratios are read with it.
    print(load_line("before"))
    print(f"launcher's own CPU time taken off each run: {LAUNCHER.user * 1e3:.2f} ms user, "
          f"{LAUNCHER.system * 1e3:.2f} ms system")
    print(f"{'family':<10} {'rows':>7} {'ours s':>8} {'clp s':>8} {'time':>6} {'user':>6} "
          f"{'cpu':>6} {'ours sys':>8} {'clp sys':>8} {'ours MB':>8} {'clp MB':>8} "
          f"{'memory':>6}  objectives")
    with tempfile.TemporaryDirectory() as folder:
        for family, rows in sizes:
            path = os.path.join(folder, f"{family}{rows}.mps")
            rng = random.Random(SEED + rows)
            WRITERS[family](path, rows, rng)
            (mine, my_objective), (theirs, their_objective) = measured_pair(args, path)
            os.remove(path)
            if not mine or not theirs:
                answered = (f"ours {mine.seconds:.1f} s {mine.peak_kb / 1024:.1f} MB, " if mine else
                            f"clp {theirs.seconds:.1f} s {theirs.peak_kb / 1024:.1f} MB, "
                            if theirs else "")
                print(f"{family:<10} {rows:>7}  {answered}"
                      f"{'ours' if not mine else 'clp'} gave no answer within {args.timeout:g} s",
                      flush=True)
                continue
            agree = (my_objective is not None and their_objective is not None and
                     abs(my_objective - their_objective) <= 1e-6 * max(1.0, abs(their_objective)))
            verdict = "agree" if agree else f"DIFFER ({my_objective} / {their_objective})"
            print(f"{family:<10} {rows:>7} {mine.seconds:>8.3f} {theirs.seconds:>8.3f} "
                  f"{mine.seconds / theirs.seconds:>6.2f} {mine.user / theirs.user:>6.2f} "
                  f"{(mine.user + mine.system) / (theirs.user + theirs.system):>6.2f} "
                  f"{mine.system:>8.3f} {theirs.system:>8.3f} {mine.peak_kb / 1024:>8.1f} "
                  f"{theirs.peak_kb / 1024:>8.1f} {mine.peak_kb / theirs.peak_kb:>6.2f}  {verdict}",
                  flush=True)
        if args.profile:
            print_profile(args, folder)
    print(load_line("after"))


if __name__ == "__main__":
    main()
