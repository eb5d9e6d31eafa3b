#!/usr/bin/python3
"""The processor time the library burns beyond its work: four small runs, each as a whole process
in the environment a user has (no OpenBLAS or OpenMP variable set) and again with
OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1, timed by the processor time of the process and its
threads (user and system) and by the wall clock, the best of --repeat runs of each, the two
environments taking turns. A pool whose threads spin between calls shows as processor time
far above the one-thread run's; a pool held to too few threads for large work, as wall time above
it.

The runs:
  nlp       Hock and Schittkowski's problem 71 through the command runner (SET MULTIS 1, GO)
  mip       MIPLIB 3 p0033 by zk_mipsolve (ZKreadMPSFile, ZKsolveMIP)
  barrier   a netlib LP by zk_barsolve (ZKoptimize by the barrier, no crossover)
  sampling  correlation induction over 40 normal samplers by zk_samplerun

Prints per run the processor and wall seconds of each environment and their ratios; a run passes
when its processor ratio is at most 1.3 and its wall time at most that of one thread (within
--wall-slack seconds, as the wall clock of a shared machine wavers).

Run: bench/threads_cpu.py build [--repeat N] [--lp NAME] [--data FOLDER] [--wall-slack S]
"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

HS71 = """SET TERSEO 2
SET MULTIS 1
MODEL:
MIN = X1*X4*(X1 + X2 + X3) + X3;
X1*X2*X3*X4 >= 25;
X1^2 + X2^2 + X3^2 + X4^2 = 40;
@BND(1, X1, 5); @BND(1, X2, 5); @BND(1, X3, 5); @BND(1, X4, 5);
INIT: X1 = 1; X2 = 5; X3 = 5; X4 = 1; ENDINIT
END
GO
QUIT
"""

THREAD_VARIABLES = ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "GOTO_NUM_THREADS",
                    "OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "OPENBLAS_THREAD_TIMEOUT")


def environments():
    clean = {k: v for k, v in os.environ.items() if k not in THREAD_VARIABLES}
    one = dict(clean, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    return clean, one


def timed(command, env):
    """Processor seconds (user + system of the process and its threads), wall seconds, output."""
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime, wall, proc.returncode, out.decode(errors="replace")


def unpack(gz_path, folder):
    target = os.path.join(folder, os.path.basename(gz_path)[:-3])
    with gzip.open(gz_path, "rb") as src, open(target, "wb") as dst:
        shutil.copyfileobj(src, dst)
    return target


def runs(build, data, lp, folder):
    script = os.path.join(folder, "hs71.tsx")
    with open(script, "w") as f:
        f.write(HS71)
    return [
        ("nlp", [os.path.join(build, "runner", "runtarpo"), script]),
        ("mip", [os.path.join(build, "bench", "zk_mipsolve"),
                 unpack(os.path.join(data, "miplib3", "p0033.mps.gz"), folder)]),
        ("barrier", [os.path.join(build, "bench", "zk_barsolve"),
                     unpack(os.path.join(data, "netlib", lp + ".mps.gz"), folder), "0"]),
        ("sampling", [os.path.join(build, "bench", "zk_samplerun")]),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--lp", default="ganges", help="the netlib LP of the barrier run")
    parser.add_argument("--data", default=os.path.join(here, "..", "tests", "fixtures", "mps"))
    parser.add_argument("--wall-slack", type=float, default=0.01)
    args = parser.parse_args()
    clean, one = environments()
    failed = 0
    print(f"{'run':10} {'cpu':>8} {'cpu 1T':>8} {'ratio':>6} {'wall':>8} {'wall 1T':>8} "
          f"{'ratio':>6}  verdict")
    with tempfile.TemporaryDirectory() as folder:
        for name, command in runs(args.build, args.data, args.lp, folder):
            best = {"clean": [1e9, 1e9], "one": [1e9, 1e9]}
            for _ in range(args.repeat):
                for label, env in (("clean", clean), ("one", one)):
                    cpu, wall, rc, out = timed(command, env)
                    if rc != 0:
                        print(f"{name}: exit {rc}\n{out[-2000:]}", file=sys.stderr)
                        return 1
                    best[label] = [min(best[label][0], cpu), min(best[label][1], wall)]
            (cpu, wall), (cpu1, wall1) = best["clean"], best["one"]
            cpu_ratio = cpu / max(cpu1, 1e-3)
            ok = cpu_ratio <= 1.3 and wall <= wall1 + args.wall_slack
            failed += not ok
            print(f"{name:10} {cpu:8.3f} {cpu1:8.3f} {cpu_ratio:6.2f} {wall:8.3f} {wall1:8.3f} "
                  f"{wall / max(wall1, 1e-3):6.2f}  {'ok' if ok else 'FAIL'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
