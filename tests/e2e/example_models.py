#!/usr/bin/env python3
"""Checks that each example script NAME.tsx holds, from its MODEL: line to its END line, exactly
the text of the model file NAME.tpo beside it, so that the script and the model file that the
graphical program opens cannot drift apart.

Usage: example_models.py EXAMPLES_FOLDER NAME ...
"""
import os
import sys


def model_section(script):
    lines = script.splitlines(True)
    start = lines.index("MODEL:\n")
    end = lines.index("END\n", start)
    return "".join(lines[start:end + 1])


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    failures = 0
    for name in names:
        with open(os.path.join(folder, name + ".tsx"), encoding="latin-1") as script_file:
            script = script_file.read()
        with open(os.path.join(folder, name + ".tpo"), encoding="latin-1") as model_file:
            model = model_file.read()
        if model_section(script) != model:
            print(f"{name}.tsx does not hold the model of {name}.tpo")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
