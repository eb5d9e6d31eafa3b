#!/usr/bin/python3
"""Every MPS file of the public LP and MIP sets taken through the engine as a user would: read with
RMPS (fixed layout) or FRMPS (free layout, for files whose fields do not keep to the fixed
columns), turned into model text, compiled, generated and solved with GO by the command-line
runner, one process per file with a time limit. The objective the runner reports is compared with
the published optimum of the data folder's README.

Prints one line per file (file, the rows with the objective and the columns of the generated
model as the runner counts them, our objective, the published one, the relative error, the time
of the whole run and the verdict) and a count of the verdicts.

Verdicts: "ok" the optimum (relative error at most --tolerance, or within the rounding of a value
published with fewer digits); "WRONG" a solution reported as optimal with another value; "limit"
the time limit ended the solve (for a MIP: our branch and bound did not finish), with the best
value found so far when there is one; "FAILED" no solution (the runner's messages follow the
line). An optimum reached with a message other than 179 (names patched) is marked with the
message numbers.

Run: bench/model_files_through_engine.py build/runner/runtarpo [--time-limit SECONDS]
     [--data FOLDER] [--only NAME ...] [--free] [--verbose]
"""
import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(HERE, "..", "..", "shared", "data")
SETS = ("netlib", "miplib3")

# Columns that hold no data in the fixed layout (zero-based): between the fields.
FIXED_GAPS = (0, 3, 12, 13, 22, 23, 36, 37, 38, 47, 48)
# Messages a good run may show: names patched to fit the modelling language (179), and the
# time limit (90) of a run that ends there.
EXPECTED_MESSAGES = (179, 90)
# The columns of the two number fields (zero-based, end excluded).
NUMBER_FIELDS = ((24, 36), (49, 61))


def published_optima(readme):
    """file name -> (optimal objective, its rounding), from the README's tables (the column
    headed "optimal")."""
    optima = {}
    column = None
    with open(readme, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|"):
                column = None
            elif column is None:
                heads = [c.lower() for c in cells]
                column = next((i for i, h in enumerate(heads) if h.startswith("optimal")), None)
            elif column < len(cells) and not set(cells[0]) <= set("-: "):
                try:
                    optima[cells[0]] = (float(cells[column]), precision(cells[column]))
                except ValueError:
                    pass
    return optima


def precision(text):
    """Half a unit of the last digit a published value gives (its own rounding)."""
    mantissa, _, exponent = text.lower().partition("e")
    decimals = len(mantissa.partition(".")[2])
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def is_fixed_layout(text):
    """True when every data line keeps its fields in the fixed columns, numbers ending in the
    last column of their field as the fixed layout reads them."""
    for line in text.splitlines():
        if not line.startswith(" ") or not line.strip():
            continue
        line = line.rstrip()
        if any(i < len(line) and line[i] != " " for i in FIXED_GAPS):
            return False
        if any(line[a:b].strip() and line[b - 1] == " " for a, b in NUMBER_FIELDS if len(line) > a):
            return False
    return True


def field(pattern, text):
    found = re.search(pattern, text, re.MULTILINE)
    return found.group(1) if found else None


def run_file(runner, folder, name, text, limit, free):
    path = os.path.join(folder, name + ".mps")
    with open(path, "w", encoding="latin-1") as f:
        f.write(text)
    command = "RMPS" if is_fixed_layout(text) and not free else "FRMPS"
    script = os.path.join(folder, name + ".tsx")
    with open(script, "w", encoding="latin-1") as f:
        f.write(f"SET PRECIS 12\nSET TIMLIM {int(limit)}\nSET IPTOLR 1e-9\n"
                f"{command} {path}\nGO\nQUIT\n")
    start = time.monotonic()
    try:
        run = subprocess.run([runner, script], capture_output=True, text=True,
                             timeout=limit * 2 + 60, cwd=folder)
        out = run.stdout + run.stderr
    except subprocess.TimeoutExpired as e:
        out = (e.stdout or b"").decode("latin-1", "replace") + "\n(killed at the time limit)"
    seconds = time.monotonic() - start
    value = field(r"^\s*Objective value:\s+(\S+)", out)
    return {
        "command": command,
        "rows": field(r"^\s*Total constraints:\s+(\d+)", out),
        "cols": field(r"^\s*Total variables:\s+(\d+)", out),
        "objective": float(value) if value else None,
        "optimal": re.search(r"(Global|Local) optimal solution found", out) is not None,
        "limit": re.search(r"limit", out, re.IGNORECASE) is not None,
        "messages": sorted({int(m) for m in re.findall(r"\[Error Code:\s*(\d+)\]", out)}),
        "seconds": seconds,
        "out": out,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("runner", help="path of the command-line runner (build/runner/runtarpo)")
    parser.add_argument("--time-limit", type=float, default=120.0)
    parser.add_argument("--tolerance", type=float, default=1e-6)
    parser.add_argument("--data", default=DEFAULT_DATA)
    parser.add_argument("--only", nargs="*", help="file names to run (default: all)")
    parser.add_argument("--free", action="store_true",
                        help="read every file with FRMPS (names must hold no blanks)")
    parser.add_argument("--verbose", action="store_true", help="print the runner's output")
    args = parser.parse_args()
    runner = os.path.abspath(args.runner)
    optima = published_optima(os.path.join(args.data, "README.md"))
    print(f"{'file':<16} {'cmd':<5} {'rows':>6} {'cols':>6} {'ours':>20} {'published':>20} "
          f"{'rel.err':>9} {'time s':>8}  verdict")
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        for collection in SETS:
            files = sorted(f for f in os.listdir(os.path.join(args.data, collection))
                           if f.endswith(".mps.gz") or f.endswith(".mps"))
            for file_name in files:
                name = file_name.split(".")[0]
                if args.only and name not in args.only:
                    continue
                opener = gzip.open if file_name.endswith(".gz") else open
                with opener(os.path.join(args.data, collection, file_name), "rt",
                            encoding="latin-1") as f:
                    text = f.read()
                r = run_file(runner, folder, name, text, args.time_limit, args.free)
                published, rounding = optima.get(name, (None, 0.0))
                error = None
                if r["objective"] is not None and published is not None:
                    scale = max(1.0, abs(published))
                    error = abs(r["objective"] - published) / scale
                    # A value published with few digits is met within its own rounding.
                    tolerance = max(args.tolerance, rounding / scale)
                if error is not None and error <= tolerance and r["optimal"]:
                    verdict = "ok"
                elif r["optimal"]:
                    verdict = "WRONG"
                elif r["limit"]:
                    verdict = "limit"
                else:
                    verdict = "FAILED"
                # Messages other than the one on patched names (and the time limit's) tell of
                # something the run did not expect.
                unexpected = [m for m in r["messages"] if m not in EXPECTED_MESSAGES]
                if verdict == "ok" and unexpected:
                    verdict = "ok, but messages " + " ".join(str(m) for m in unexpected)
                counts[verdict] = counts.get(verdict, 0) + 1
                ours = f"{r['objective']:.12g}" if r["objective"] is not None else "-"
                pub = f"{published:.12g}" if published is not None else "?"
                err = f"{error:9.2e}" if error is not None else f"{'-':>9}"
                print(f"{collection + '/' + name:<16} {r['command']:<5} {r['rows'] or '-':>6} "
                      f"{r['cols'] or '-':>6} {ours:>20} {pub:>20} {err} {r['seconds']:8.1f}  "
                      f"{verdict}", flush=True)
                if args.verbose or verdict in ("WRONG", "FAILED"):
                    lines = [l for l in r["out"].splitlines() if l.strip()]
                    print("    | " + "\n    | ".join(lines[-15:]), flush=True)
    total = sum(counts.values())
    print(f"{total} files: " + ", ".join(f"{counts[k]} {k}" for k in sorted(counts)))
    return 0 if counts.get("ok", 0) == total else 1


if __name__ == "__main__":
    sys.exit(main())
