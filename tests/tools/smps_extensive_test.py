#!/usr/bin/python3
"""Checks smps_extensive.py on the SMPS sets of the test fixtures against their known values.

Usage: smps_extensive_test.py FIXTURE_DIR
"""
import os
import subprocess
import sys

# set: (EVOBJ, WS, EVPI)
KNOWN = {
    "app0110": (44.666666666666667, 13, 31.666666666666667),
    "smps/KandW3R": (2613, 2556.18, 56.82),
    "smps/app0110R": (42, 11.666666666666667, 30.333333333333333),
    "smps/bug": (0.5, 0.5, 0),
    "smps/farmer": (-108390, -115405.5556, 7015.5556),
    "smps/newsvendor": (-155, -260, 105),
}


def values(base):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "smps_extensive.py")
    out = subprocess.run([sys.executable, script, base + ".cor", base + ".time", base + ".stoch"],
                         check=True, capture_output=True, text=True).stdout
    return {line.split()[0]: line.split()[1] for line in out.splitlines()}


def main(fixtures):
    failed = 0
    for name, expected in KNOWN.items():
        got = values(os.path.join(fixtures, "stochastic", name))
        for key, want in zip(("EVOBJ", "WS", "EVPI"), expected):
            have = float(got[key])
            if abs(have - want) > 1e-4 * max(1.0, abs(want)):
                print("%s %s: %s, expected %s" % (name, key, have, want))
                failed += 1
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main(sys.argv[1])
