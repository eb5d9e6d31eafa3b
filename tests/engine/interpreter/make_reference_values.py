#!/usr/bin/python3
"""Writes reference_values.h: values of the engine's distribution functions computed
independently with SciPy (and, for the queueing formulas, from their textbook sums), for the
tests of the @function numeric library. Run it from this folder and commit the output:

    /usr/bin/python3 make_reference_values.py > reference_values.h  (the system Python, with
    python3-scipy)
"""
import math

from scipy import stats
from scipy.special import gammaln


def poisson_loss(lam, x):
    # E[max(X - x, 0)] = lam - x + E[max(x - X, 0)]
    below = sum((x - j) * stats.poisson.pmf(j, lam) for j in range(int(x) + 1))
    return lam - x + below


def erlang_b(a, s):
    return stats.poisson.pmf(s, a) / stats.poisson.cdf(s, a)


def erlang_c(a, s):
    b = erlang_b(a, s)
    return s * b / (s - a * (1 - b))


def machine_repair_mean(servers, sources, load):
    # State probabilities of the finite-source queue with per-source load load / sources.
    a = load / sources
    p = [1.0]
    for j in range(sources):
        p.append(p[-1] * (sources - j) * a / min(j + 1, servers))
    return sum(j * w for j, w in enumerate(p)) / sum(p)


# (routine, arguments, value, tolerance); the tolerances reflect the accuracy of each formula
# (the normal distribution function's approximation, single-precision steps, cut-offs).
ROWS = []


def row(name, args, value, tol):
    ROWS.append((name, args, value, tol))


for x in (-3.0, -1.0, 0.3, 1.96, 4.0):
    row("FNORMCDF", (x,), stats.norm.cdf(x), 1e-7)
for x in (0.5, 1.5, 3.0, 7.5, 10.0, 100.0, 1e5):
    row("FLOGGAM", (x,), gammaln(x), 1e-9 * max(1.0, abs(gammaln(x))))
for lam, x in ((2, 1), (10, 7), (10, 15), (50, 55), (0.3, 0), (4.5, 3)):
    row("FPOISSON", (lam, x), stats.poisson.cdf(x, lam), 1e-9)
    row("FPOISSONLOSS", (lam, x), poisson_loss(lam, x), 1e-8)
row("FPOISSON", (2, 1.5), stats.poisson.cdf(1, 2) + 0.5 * stats.poisson.pmf(2, 2), 1e-9)
for n, p, x in ((10, 0.3, 2), (50, 0.5, 20), (20, 0.1, 0), (30, 0.8, 25)):
    row("FBINOM", (n, p, x), stats.binom.cdf(x, n, p), 1e-7)
row("FBINOM", (10.5, 0.3, 2),
    0.5 * stats.binom.cdf(2, 11, 0.3) + 0.5 * stats.binom.cdf(2, 10, 0.3), 1e-7)
for pop, good, n, x in ((50, 10, 5, 1), (20, 7, 12, 4), (100, 30, 20, 8), (40, 25, 10, 3)):
    row("FHYPGEO", (pop, good, n, x), stats.hypergeom.cdf(x, pop, good, n), 1e-10)
for x, nu in ((1.5, 1), (-2.0, 3), (0.7, 4), (2.5, 10), (-0.4, 25)):
    row("FTDIST", (x, nu), stats.t.cdf(x, nu), 1e-7)
row("FTDIST", (1.0, 2.5), 0.5 * stats.t.cdf(1.0, 3) + 0.5 * stats.t.cdf(1.0, 2), 1e-7)
for nu, x in ((1, 2.0), (2, 2.0), (3, 2.5), (4, 5.0), (10, 12.0), (50, 60.0), (60, 55.0),
              (45, 50.0)):
    row("FCHISQ", (nu, x), stats.chi2.cdf(x, nu), 2e-7)
for n1, n2, x in ((1, 1, 1.0), (2, 5, 1.5), (3, 4, 2.0), (5, 7, 0.8), (3, 5, 2.5),
                  (7, 9, 1.2), (6, 8, 0.5), (40, 60, 1.3)):
    row("FFDIST", (n1, n2, x), stats.f.cdf(x, n1, n2), 1e-7)
for a, s in ((2, 3), (5, 8), (10, 12), (0.5, 1), (20, 15)):
    row("FERLLOSS", (a, s), erlang_b(a, s), 1e-10)
for a, s in ((2, 3), (5, 8), (10, 12), (0.5, 1), (3, 4)):
    row("FERLBUSY", (a, s), erlang_c(a, s), 1e-10)
for servers, sources, load in ((2, 10, 3.0), (3, 20, 4.0), (1, 5, 0.5), (4, 12, 5.0)):
    row("FFINSRC", (servers, sources, load), machine_repair_mean(servers, sources, load), 1e-9)
for p in (0.025, 0.1, 0.6, 0.9, 0.999):
    row("FNORMSINV", (p,), stats.norm.ppf(p), 1e-7)
for p, m in ((0.5, 2.0), (0.9, 0.5)):
    row("FEXPOINV", (p, m), stats.expon.ppf(p, scale=m), 1e-12)
for p, a, c, b in ((0.2, 1.0, 2.0, 5.0), (0.8, 1.0, 2.0, 5.0)):
    row("FTRIAINV", (p, a, c, b), stats.triang.ppf(p, (c - a) / (b - a), loc=a, scale=b - a),
        1e-12)
for x in (0.0, 1.0, -2.5):
    row("FNORMDENS", (x,), stats.norm.pdf(x), 2e-10)


def fmt(v):
    return repr(float(v))


print("// Made by make_reference_values.py (SciPy " + __import__("scipy").__version__ +
      "): do not edit.")
print("// Values of the distribution functions from an independent library: routine, arguments,")
print("// value, tolerance. FPOISSONLOSS is the linear loss output of FPOISSON.")
print("#ifndef TESTS_ENGINE_EXECUTOR_REFERENCE_VALUES_H")
print("#define TESTS_ENGINE_EXECUTOR_REFERENCE_VALUES_H")
print()
print("#include <vector>")
print()
print("struct ReferenceValue {")
print("  const char *routine;")
print("  std::vector<double> args;")
print("  double value;")
print("  double tolerance;")
print("};")
print()
print("inline const std::vector<ReferenceValue> kReferenceValues = {")
for name, args, value, tol in ROWS:
    print("    {\"%s\", {%s}, %s, %s}," % (name, ", ".join(fmt(a) for a in args), fmt(value),
                                          fmt(tol)))
print("};")
print()
print("#endif")
