#!/usr/bin/env python3
"""Runs runtarpo once and compares what it printed with an expected output file.

The run takes place in a fresh empty folder and without the caller's TARPO... environment
variables (so no start-up command file or configuration file of the caller's takes part). Before the comparison, only what truly varies from run to run is
masked, in the output and in the expected file alike: clock times, build dates, and the folders
named with --mask (the case folder, the run folder).

Usage: e2e_check.py --runner RUNTARPO --expected FILE [--exit CODE] [--stderr TEXT]
                    [--stdin FILE] [--mask DIR=NAME ...] [--update] [-- ARGUMENT ...]
--stderr TEXT requires TEXT on the standard error; without it the standard error must be empty.
--stdin FILE hands the file's bytes to the runner through a pipe (a pipe, not the file itself: a
read from a pipe takes the bytes away, so a reader that looks ahead shows).
--update writes the (masked) output as the new expected file instead of comparing.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile

MONTH = r"(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
VARYING = [
    (re.compile(MONTH + r" [ 0-9]\d \d{4}"), "<DATE>"),
    (re.compile(r"\b\d{1,2}:\d{2}:\d{2}\b"), "<TIME>"),
]


def mask(text, folders):
    for folder, name in folders:
        text = text.replace(folder, name)
    for pattern, name in VARYING:
        text = pattern.sub(name, text)
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--exit", type=int, default=0)
    parser.add_argument("--stderr", default=None)
    parser.add_argument("--stdin", default=None)
    parser.add_argument("--mask", action="append", default=[])
    parser.add_argument("--update", action="store_true")
    parser.add_argument("arguments", nargs="*")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="tarpo_e2e_") as folder:
        environment = {k: v for k, v in os.environ.items() if not k.startswith("TARPO")}
        piped = None
        if options.stdin is not None:
            with open(options.stdin, "rb") as stdin_file:
                piped = stdin_file.read()
        run = subprocess.run([options.runner] + options.arguments, cwd=folder, env=environment,
                             input=piped, capture_output=True, timeout=120)
        folders = [tuple(item.split("=", 1)) for item in options.mask]
        folders.append((folder, "<RUN>"))
        output = mask(run.stdout.decode("latin-1"), folders)
        errors = run.stderr.decode("latin-1")

    if options.update:
        with open(options.expected, "w", encoding="latin-1", newline="") as out:
            out.write(output)
        return 0

    with open(options.expected, encoding="latin-1", newline="") as expected_file:
        expected = mask(expected_file.read(), folders)
    failures = []
    if run.returncode != options.exit:
        failures.append(f"exit status {run.returncode}, expected {options.exit}")
    if options.stderr is None and errors:
        failures.append(f"unexpected standard error: {errors!r}")
    if options.stderr is not None and options.stderr not in errors:
        failures.append(f"standard error {errors!r} lacks {options.stderr!r}")
    if output != expected:
        diff = difflib.unified_diff(expected.splitlines(True), output.splitlines(True),
                                    "expected", "runtarpo")
        failures.append("output differs:\n" + "".join(diff))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
