#!/usr/bin/env python3
"""The global benchmark set: every model file of tests/fixtures/global/ (listed with its published
optimum in optima.tsv there, or the status an infeasible or unbounded model must end with) solved
by ZKsolveGOP with default settings, one thread and a time limit per model (60 s by default), one
model at a time in a process of its own.

For each model the table gives the code ZKsolveGOP returned, the GOP status, objective, best bound
(ZK_DINFO_GOP_BESTBOUND), boxes (1660), iterations (1661) and time, and what the load's
linearization added (rows, columns, integer columns) with the objective that ZKsolveMIP reaches on
a model that became linear. The summary counts the models proved (status 1 at the published
optimum; status 3 for an infeasible model, 4 for an unbounded one) and the wrong answers: a status
1 with an objective worse than the optimum by more than OPTTOL, a bound above the optimum, a
solution or an infeasibility claimed for an unbounded model, a solution claimed for an infeasible
one, or infeasibility or unboundedness claimed for a model with an optimum. Wrong answers must be
0; there is no global peer installed, so the check is against the published optima, not a time
comparison. A library without ZKsolveGOP is reported as such.

Usage: bench/global_set.py --library build/clib/libzunka64_6_1.so [--time 60] [--folder DIR]
"""

import argparse
import ctypes
import multiprocessing
import os
import sys
import time

ZK_IINFO_GOP_STATUS = 1655
ZK_DINFO_GOP_OBJ = 1650
ZK_DINFO_GOP_BESTBOUND = 1654
ZK_IINFO_GOP_BOX = 1660
ZK_IINFO_GOP_BBITER = 1661
ZK_DINFO_MIP_OBJ = 1301
ZK_DPARAM_GOP_TIMLIM = 426
ZK_IPARAM_IPM_NUM_THREADS = 168
ZK_STATUS_OPTIMAL = 1
ZK_STATUS_INFEASIBLE = 3
ZK_STATUS_UNBOUNDED = 4
OPTTOL = 1e-6
# What optima.tsv may give instead of a number, and the status such a model must end with.
STATUS_ANSWERS = {"infeasible": ZK_STATUS_INFEASIBLE, "unbounded": ZK_STATUS_UNBOUNDED}


def published_optima(folder):
    """(file, optimum) pairs; the optimum is a number or one of STATUS_ANSWERS."""
    optima = []
    with open(os.path.join(folder, "optima.tsv"), encoding="utf-8") as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                name, value = line.rstrip("\n").split("\t")[:2]
                value = value.strip()
                optima.append((name, value if value in STATUS_ANSWERS else float(value)))
    return optima


def verdict(row, optimum):
    """(proved, wrong) for the answer of one model."""
    status = row["status"]
    if optimum in STATUS_ANSWERS:
        expected = STATUS_ANSWERS[optimum]
        claims_solution = status == ZK_STATUS_OPTIMAL
        claims_other = status in STATUS_ANSWERS.values() and status != expected
        return status == expected, claims_solution or claims_other
    tolerance = OPTTOL * max(1.0, abs(optimum))
    proved = status == ZK_STATUS_OPTIMAL and abs(row["objective"] - optimum) <= tolerance
    wrong = (status == ZK_STATUS_OPTIMAL and row["objective"] > optimum + tolerance) or \
        row["bound"] > optimum + tolerance or status in STATUS_ANSWERS.values()
    return proved, wrong


def load(lib, path):
    error = ctypes.c_int(0)
    env = ctypes.c_void_p(lib.ZKcreateEnv(ctypes.byref(error), None))
    model = ctypes.c_void_p(lib.ZKcreateModel(env, ctypes.byref(error)))
    rc = lib.ZKreadMPIFile(model, path.encode())
    return env, model, rc


def info_int(lib, model, code):
    value = ctypes.c_int(0)
    lib.ZKgetInfo(model, code, ctypes.byref(value))
    return value.value


def info_double(lib, model, code):
    value = ctypes.c_double(0)
    lib.ZKgetInfo(model, code, ctypes.byref(value))
    return value.value


def solve_one(library, path, seconds, queue):
    os.environ["OMP_NUM_THREADS"] = "1"
    lib = ctypes.CDLL(library)
    lib.ZKcreateEnv.restype = ctypes.c_void_p
    lib.ZKcreateModel.restype = ctypes.c_void_p
    lib.ZKcreateModel.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    for name in ("ZKreadMPIFile", "ZKgetInfo", "ZKsetModelDouParameter",
                 "ZKsetModelIntParameter", "ZKsolveMIP", "ZKgetLinearizationCounts"):
        getattr(lib, name).argtypes = None
    row = {}
    _, model, rc = load(lib, path)
    if rc != 0:
        queue.put({"error": "read %d" % rc})
        return
    added = [ctypes.c_int(0) for _ in range(3)]
    lib.ZKgetLinearizationCounts(model, *[ctypes.byref(a) for a in added])
    row["added"] = [a.value for a in added]
    if hasattr(lib, "ZKsolveGOP"):
        lib.ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, ctypes.c_double(seconds))
        lib.ZKsetModelIntParameter(model, ZK_IPARAM_IPM_NUM_THREADS, 1)
        status = ctypes.c_int(0)
        start = time.monotonic()
        row["gop_rc"] = lib.ZKsolveGOP(model, ctypes.byref(status))
        row["time"] = time.monotonic() - start
        row["status"] = info_int(lib, model, ZK_IINFO_GOP_STATUS)
        row["objective"] = info_double(lib, model, ZK_DINFO_GOP_OBJ)
        row["bound"] = info_double(lib, model, ZK_DINFO_GOP_BESTBOUND)
        row["boxes"] = info_int(lib, model, ZK_IINFO_GOP_BOX)
        row["iterations"] = info_int(lib, model, ZK_IINFO_GOP_BBITER)
    _, linear, _ = load(lib, path)
    status = ctypes.c_int(0)
    if sum(row["added"]) > 0 and lib.ZKsolveMIP(linear, ctypes.byref(status)) == 0:
        row["mip_status"] = status.value
        row["mip_objective"] = info_double(lib, linear, ZK_DINFO_MIP_OBJ)
    queue.put(row)


def run(library, path, seconds):
    queue = multiprocessing.Queue()
    worker = multiprocessing.Process(target=solve_one, args=(library, path, seconds, queue))
    worker.start()
    worker.join(seconds + 60)
    if worker.is_alive():
        worker.kill()
        return {"error": "no answer in %g s" % (seconds + 60)}
    return queue.get() if not queue.empty() else {"error": "exit %s" % worker.exitcode}


def number(value):
    return "%.8g" % value if isinstance(value, float) else str(value)


def format_optimum(value):
    return value if isinstance(value, str) else number(value)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", required=True)
    parser.add_argument("--time", type=float, default=60.0)
    parser.add_argument("--folder", default=os.path.join(os.path.dirname(__file__), "..", "tests",
                                                         "fixtures", "global"))
    args = parser.parse_args()
    library = os.path.abspath(args.library)
    columns = ["model", "optimum", "code", "GOPstatus", "objective", "bound", "boxes",
               "iterations", "time", "verdict", "added r/c/i", "MILP objective"]
    print("\t".join(columns))
    proved = wrong = 0
    optima = published_optima(args.folder)
    for name, optimum in optima:
        row = run(library, os.path.join(args.folder, name), args.time)
        if "error" in row:
            print("\t".join([name, format_optimum(optimum), row["error"]]))
            continue
        gop = ["absent (no ZKsolveGOP)", "", "", "", "", "", "", ""]
        if "status" in row:
            is_proved, is_wrong = verdict(row, optimum)
            gop = [str(row["gop_rc"]), str(row["status"]), number(row["objective"]),
                   number(row["bound"]), str(row["boxes"]), str(row["iterations"]),
                   "%.2f" % row["time"], "WRONG" if is_wrong else "proved" if is_proved else ""]
            proved += is_proved
            wrong += is_wrong
        mip = number(row["mip_objective"]) if row.get("mip_status") == ZK_STATUS_OPTIMAL else ""
        print("\t".join([name, format_optimum(optimum)] + gop +
                        ["/".join(map(str, row["added"])), mip]))
    print("proved %d of %d, wrong answers %d" % (proved, len(optima), wrong))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
