#!/usr/bin/python3
"""Strong branching's share of our integer solves: each file is solved by zk_mipcheck with its log
on, and the share is the seconds of the strong-branching children (the log's line "Strong
branching children : <count>, <iterations> simplex iter, <seconds> seconds", the wall time of
their evaluations) over the solve's seconds ("Total time(seconds) used in BB : <seconds>"). Beside
it: the branches, the children, their simplex iterations, those per child, and the share of the
solve's simplex iterations that the children took. With --before another build's zk_mipcheck
solves the same files and its row comes first.

A share is a ratio of wall times taken in one run, so the machine's load changes it less than
either time; still, compare two builds in one invocation and repeat a close result. The counts
(branches, children, iterations) repeat from run to run whenever the solve ends before its limit.

Run: bench/mip_sb_share.py build/bench/zk_mipcheck [--files fixnet6,modglob,pp08a,10teams]
         [--data FOLDER] [--seconds 60] [--jobs 2] [--before OTHER_ZK_MIPCHECK]
         [--param i<id>=<value> ...]
--data takes a folder of .mps or .mps.gz files (default: the public MIPLIB 3 files)."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mip_root_gap import DEFAULT_DATA, names_in, unpack  # noqa: E402
from mip_vs_cbc import SINGLE_THREAD  # noqa: E402

TIME_LIMIT = 370   # ZK_DPARAM_MIP_TIMLIM
PRINT_LEVEL = 320  # ZK_IPARAM_MIP_PRINTLEVEL
DEFAULT_FILES = "fixnet6,modglob,pp08a,10teams"


def solve(program, source, seconds, params):
    """The log's facts of one solve: a dict of branches, children, iterations (all and the
    children's), seconds (the solve's and the children's) and whether it was solved to
    optimality."""
    with tempfile.TemporaryDirectory() as folder:
        path = unpack(source, folder)
        command = [program, path, os.path.join(folder, "point"), "d%d=%g" % (TIME_LIMIT, seconds),
                   "i%d=3" % PRINT_LEVEL] + params
        env = dict(SINGLE_THREAD, ZK_MIPCHECK_LOG="1")
        run = subprocess.run(command, capture_output=True, text=True, env=env,
                             timeout=5 * seconds + 60)
    log = run.stdout + run.stderr
    facts = {"solved": "Solved the MIP to optimality" in log, "children": 0, "child_iters": 0,
             "child_seconds": 0.0}
    for key, pattern in (("branches", r"Number of Branch's solved\s*:\s*(\S+)"),
                         ("iters", r"Number of simplex iter\s*:\s*(\S+)"),
                         ("seconds", r"Total time\(seconds\) used in BB\s*:\s*(\S+)")):
        found = re.search(pattern, log)
        facts[key] = float(found.group(1)) if found else None
    found = re.search(r"Strong branching children\s*:\s*(\d+),\s*(\S+) simplex iter,\s*(\S+) "
                      r"seconds", log)
    if found:
        facts["children"] = int(found.group(1))
        facts["child_iters"] = float(found.group(2))
        facts["child_seconds"] = float(found.group(3))
    return facts


def ratio(part, whole):
    return part / whole if whole else None


def row(label, name, f):
    share = ratio(f["child_seconds"], f["seconds"])
    iter_share = ratio(f["child_iters"], f["iters"])
    per_child = ratio(f["child_iters"], f["children"])

    def text(value, layout):
        return format(value, layout) if value is not None else "-"
    return (f"{name:<10} {label:<7} {'opt' if f['solved'] else 'limit':<6} "
            f"{text(f['branches'], '>9.0f')} {text(f['seconds'], '>8.2f')} "
            f"{f['children']:>8} {text(per_child, '>9.1f')} {f['child_seconds']:>8.2f} "
            f"{text(share, '>7.3f')} {text(iter_share, '>8.3f')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="path of zk_mipcheck (or a script that runs it)")
    parser.add_argument("--files", default=DEFAULT_FILES, help="comma-separated names")
    parser.add_argument("--data", default=DEFAULT_DATA, required=DEFAULT_DATA is None)
    parser.add_argument("--seconds", type=float, default=60.0, help="time limit of a solve")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--before", help="another zk_mipcheck to run beside ours")
    parser.add_argument("--param", action="append", default=[],
                        help="a parameter of both builds' solves, as zk_mipcheck takes it")
    args = parser.parse_args()
    names = args.files.split(",")
    sources = names_in(args)
    missing = [name for name in names if name not in sources]
    if missing:
        parser.error("not in " + args.data + ": " + ", ".join(missing))
    builds = ([("before", args.before)] if args.before else []) + [("ours", args.program)]
    tasks = [(name, label, program) for name in names for label, program in builds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(
            lambda t: solve(t[2], sources[t[0]], args.seconds, args.param), tasks))
    print(f"{'file':<10} {'build':<7} {'status':<6} {'branches':>9} {'seconds':>8} "
          f"{'children':>8} {'it/child':>9} {'sb s':>8} {'share':>7} {'it share':>8}")
    for (name, label, _), facts in zip(tasks, results):
        print(row(label, name, facts))


if __name__ == "__main__":
    main()
