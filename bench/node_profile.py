#!/usr/bin/python3
"""Where the time of a search's node relaxations goes: our integer solve (zk_mipcheck, default
settings) runs each given MIP file up to a fixed number of branches (ZK_IPARAM_MIP_BRANCH_LIMIT,
so that two builds do the same work whatever the load on the machine) under `perf record` with
call stacks, and every sample is put in one share by the frames of its stack:

  engine factorization     under the engine's factorization of a basis
                           (ClpSimplex::internalFactorize)
  engine pricing           under the engine's iteration loops, not factorizing, the pivot rule's
                           choice of the leaving (dual) or entering (primal) variable and its
                           weights' arithmetic, outside the solves with the basis
  engine ratio test        the other side's choice: the pivot row of the tableau (the matrix
                           product) and the ratio test over it
  engine solves, updates   the rest of the iteration loops: the solves with the basis (the
                           weights' included), the factorization's update and the updates of the
                           values and duals
  engine status checks     the engine's checks of its state between and after the iterations: the
                           values and duals computed anew from a factorization, the infeasibilities
                           summed, the bounds changed back (its factorizations not included)
  engine tear-down         the end of a run: the work arrays' results unscaled and released
  engine set-up            the rest of an engine run: the work arrays set up, the matrix scaled,
                           perturbation, the first values and duals, the sanity checks
  solution check           the check of each relaxation's point on the model (lp_check_solution)
  our relaxation overhead  the rest of a relaxation solve (dispatch_solve) outside the engine's
                           run: the sync of the record, the basis install, the read-back

and the rest by the frames inside the innermost tree search (bandb_tree_search: in a sub-MIP's
tree when the sample lies there), the first that matches:

  cut rounds at nodes      the cut round loop at a node (the tree pass, the root-node rounds)
  quick cuts at nodes      the quick cuts of the other nodes
  branching                the branching decision and strong branching outside its solves
  propagation              bound propagation, implied bounds and fixings at nodes
  heuristics at nodes      the heuristics the tree search runs
  node store and the rest  node selection, the node store, bound changes, bookkeeping
  outside the tree search  the root, the set-up and whatever runs before the tree

Prints one table per file: the share of each in per cent of all samples and in microseconds per
branch (from the process's processor seconds). With --before another build's zk_mipcheck runs
the same files and its columns come first.

Needs perf (linux-perf) and a kernel that lets it sample user stacks (perf_event_paranoid <= 2).

Run: bench/node_profile.py build/bench/zk_mipcheck <folder of .mps files> [--files mas76,stein45]
         [--branches 5000] [--before OTHER_ZK_MIPCHECK] [--frequency 1000]
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

SHARES = ["engine factorization", "engine pricing", "engine ratio test",
          "engine solves, updates", "engine status checks", "engine tear-down", "engine set-up",
          "solution check", "our relaxation overhead", "cut rounds at nodes",
          "quick cuts at nodes", "branching", "propagation", "heuristics at nodes",
          "node store and the rest", "outside the tree search"]

FACTORIZATION = ("ClpSimplex::internalFactorize",)
ITERATIONS = ("ClpSimplexDual::whileIterating", "ClpSimplexPrimal::whileIterating")
# Inside the iteration loops: the solves with the basis and the factorization's update first (a
# pivot rule's weights are updated through them), then the pivot rules, then the ratio tests.
BASIS_SOLVES = ("CoinFactorization::", "ClpFactorization::", "CoinAbcTypeFactorization::")
PRICING = ("ClpDualRowSteepest::", "ClpDualRowDantzig::", "ClpPrimalColumnSteepest::",
           "ClpPrimalColumnDantzig::", "ClpSimplexDual::dualRow", "ClpSimplexPrimal::primalColumn")
RATIO_TEST = ("ClpSimplexDual::dualColumn", "ClpSimplexPrimal::primalRow", "ClpPackedMatrix::",
              "ClpMatrixBase::", "ClpSimplex::transposeTimes", "ClpSimplexDual::checkPossible")
STATUS_CHECKS = ("ClpSimplexDual::statusOfProblemInDual", "ClpSimplexPrimal::statusOfProblemInPrimal",
                 "ClpSimplexPrimal::statusOfProblem")
TEAR_DOWN = ("ClpSimplex::finish", "ClpSimplexDual::finishSolve", "ClpSimplex::deleteRim",
             "ClpSimplex::restoreData", "ClpDataSave::~")
ENGINE_RUN = ("ClpSimplex::dual", "ClpSimplex::primal", "ClpSimplexDual::dual",
              "ClpSimplexPrimal::primal")
SOLUTION_CHECK = ("lp_check_solution",)
RELAXATION = ("dispatch_solve",)
TREE_SEARCH = "bandb_tree_search"
# The node work of the tree, in the order tested; a sample in none of them is the tree's own.
NODE_WORK = [("divbandb_cut_round_loop",), ("divbandb_node_quick_cuts",), ("branching_run",),
             ("propagator_run",), ("heuristic_run",)]


def share_of(frames):
    """The share of one sample from its stack's function names (innermost first)."""
    def has(names):
        return any(f.startswith(names) for f in frames)
    if has(FACTORIZATION):
        return 0
    if has(ITERATIONS):
        inside = frames[:next(k for k, f in enumerate(frames) if f.startswith(ITERATIONS))]
        if any(f.startswith(BASIS_SOLVES) for f in inside):
            return 3
        if any(f.startswith(PRICING) for f in inside):
            return 1
        if any(f.startswith(RATIO_TEST) for f in inside):
            return 2
        return 3
    if has(ENGINE_RUN):
        return 4 if has(STATUS_CHECKS) else 5 if has(TEAR_DOWN) else 6
    if has(SOLUTION_CHECK):
        return 7
    if has(RELAXATION):
        return 8
    tree = next((k for k, f in enumerate(frames) if f.startswith(TREE_SEARCH)), None)
    if tree is None:
        return len(SHARES) - 1
    inside = frames[:tree]
    for k, names in enumerate(NODE_WORK):
        if any(f.startswith(names) for f in inside):
            return 9 + k
    return len(SHARES) - 2


def samples(data):
    """The stacks of a perf.data file, each a list of function names, innermost first."""
    text = subprocess.run(["perf", "script", "-i", data, "-F", "ip,sym"], capture_output=True,
                          text=True, check=True).stdout
    for block in text.split("\n\n"):
        frames = []
        for line in block.strip().splitlines():
            parts = line.split(None, 1)
            if len(parts) == 2:
                frames.append(parts[1])
        if frames:
            yield frames


def profile(program, mps, branches, frequency, folder):
    """Runs one file under perf; returns (shares in samples, processor seconds, branches)."""
    data = os.path.join(folder, "perf.data")
    solution = os.path.join(folder, "solution.txt")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    # 32 KB of stack per sample: with less, the deep stacks of the cut rounds lose the tree
    # search's frame and would count as work outside the tree.
    out = subprocess.run(["perf", "record", "-q", "-F", str(frequency), "--call-graph",
                          "dwarf,32768", "-o", data, program, mps, solution,
                          "i341=%d" % branches], capture_output=True, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    fields = out.split()
    done = int(fields[4]) if len(fields) >= 5 else branches
    counts = [0] * len(SHARES)
    for frames in samples(data):
        counts[share_of(frames)] += 1
    os.remove(data)
    return counts, seconds, done


def report(name, runs):
    print(f"\n{name}: " + ", ".join(f"{label} {branches} branches in {seconds:.2f} s"
                                    for label, (_, seconds, branches) in runs))
    head = "| share |" + "".join(f" {label} % | {label} us/branch |" for label, _ in runs)
    print(head)
    print("|---|" + "---:|---:|" * len(runs))
    for k, share in enumerate(SHARES):
        row = f"| {share} |"
        for _, (counts, seconds, branches) in runs:
            total = max(1, sum(counts))
            per_branch = 1e6 * seconds * counts[k] / total / max(1, branches)
            row += f" {100 * counts[k] / total:.1f} | {per_branch:.0f} |"
        print(row)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="path of zk_mipcheck")
    parser.add_argument("folder", help="folder of unpacked .mps files")
    parser.add_argument("--files", default="mas76,stein45")
    parser.add_argument("--branches", type=int, default=5000)
    parser.add_argument("--before", help="another build's zk_mipcheck, run first")
    parser.add_argument("--frequency", type=int, default=1000)
    options = parser.parse_args()
    programs = [("before", options.before)] if options.before else []
    programs.append(("ours", options.program))
    with tempfile.TemporaryDirectory() as folder:
        for name in options.files.split(","):
            mps = os.path.join(options.folder, name + ".mps")
            if not os.path.exists(mps):
                print(f"{name}: no file {mps}", file=sys.stderr)
                continue
            runs = [(label, profile(program, mps, options.branches, options.frequency, folder))
                    for label, program in programs]
            report(name, runs)


if __name__ == "__main__":
    main()
