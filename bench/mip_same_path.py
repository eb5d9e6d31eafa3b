#!/usr/bin/python3
"""Whether two builds search the same way: both zk_mipcheck programs run each MIP file of a folder
to the same branch count (ZK_IPARAM_MIP_BRANCH_LIMIT, default settings otherwise) and must print
the same output line and write the same solution file. A change meant to leave the search as it
was (a cheaper way to the same numbers) must leave no file that differs. The processor seconds of
both runs are printed beside the verdict, but one run of each says little about speed.

Run: bench/mip_same_path.py BEFORE_ZK_MIPCHECK AFTER_ZK_MIPCHECK FOLDER [--branches 3000]
         [--files a,b,c] [--jobs 2] [--param i351=1 ...]
Exits 1 when some file differs.
"""
import argparse
import concurrent.futures
import filecmp
import os
import subprocess
import sys
import tempfile


def run(program, mps, out, args):
    """Runs one build on one file; returns (output line, processor seconds of the child)."""
    proc = subprocess.Popen([program, mps, out] + args, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    text = proc.stdout.read().strip()
    proc.stdout.close()
    _, _, usage = os.wait4(proc.pid, 0)
    return text, usage.ru_utime + usage.ru_stime


def compare(before, after, mps, branches, extra, scratch):
    name = os.path.basename(mps)[:-4]
    args = ["i341=%d" % branches] + extra
    out_b = os.path.join(scratch, name + ".before.sol")
    out_a = os.path.join(scratch, name + ".after.sol")
    line_b, sec_b = run(before, mps, out_b, args)
    line_a, sec_a = run(after, mps, out_a, args)
    have_b, have_a = os.path.exists(out_b), os.path.exists(out_a)
    same = line_a == line_b and have_a == have_b and (
        not have_a or filecmp.cmp(out_b, out_a, shallow=False))
    for path in (out_b, out_a):
        if os.path.exists(path):
            os.remove(path)
    return name, same, line_b, line_a, sec_b, sec_a


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("folder", help="folder of unpacked .mps files")
    ap.add_argument("--branches", type=int, default=3000)
    ap.add_argument("--files", help="comma-separated names without .mps (default: every file)")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--param", action="append", default=[],
                    help="a further zk_mipcheck parameter, as i351=1 or d370=60")
    a = ap.parse_args()
    names = a.files.split(",") if a.files else sorted(
        f[:-4] for f in os.listdir(a.folder) if f.endswith(".mps"))
    files = [os.path.join(a.folder, n + ".mps") for n in names]
    differ = 0
    with tempfile.TemporaryDirectory(prefix="same_path_") as scratch, \
            concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        jobs = [pool.submit(compare, a.before, a.after, f, a.branches, a.param, scratch)
                for f in files]
        print("| file | same | before line | after line | before s | after s |")
        print("|---|---|---|---|---:|---:|")
        for job in jobs:
            name, same, line_b, line_a, sec_b, sec_a = job.result()
            differ += 0 if same else 1
            shown_a = "=" if line_a == line_b else line_a
            print("| %s | %s | %s | %s | %.2f | %.2f |" % (name, "yes" if same else "NO", line_b,
                                                           shown_a, sec_b, sec_a), flush=True)
    print("%d of %d files differ" % (differ, len(files)))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
