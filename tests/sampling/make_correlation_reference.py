#!/usr/bin/python3
"""Writes correlation_reference.inc: pairs of samples with their Pearson, Kendall tau-b and
Spearman coefficients from scipy.stats, one C++ initializer {x, y, pearson, kendall, spearman}
per pair. Run once from the repository root with Debian's python3-scipy; the output is committed:
    /usr/bin/python3 tests/sampling/make_correlation_reference.py \
        > tests/sampling/correlation_reference.inc

The samples come from a fixed seed; rounding some of them to whole numbers makes ties, which
tau-b and the average ranks treat apart from the plain coefficients.
"""
import numpy as np
from scipy import stats

rng = np.random.default_rng(20261218)
pairs = []
for size, rounding in ((12, None), (40, 0), (40, None), (200, 1)):
    x = rng.normal(0.0, 3.0, size)
    y = 0.6 * x + rng.normal(0.0, 2.0, size)
    if rounding is not None:
        x, y = np.round(x, rounding), np.round(y, rounding)
    pairs.append((x, y))
x = rng.exponential(1.0, 30)
pairs.append((x, -np.exp(x) + rng.normal(0.0, 0.5, 30)))


def values(v):
    return "{" + ", ".join(repr(float(a)) for a in v) + "}"


for x, y in pairs:
    print("{%s,\n %s,\n %r, %r, %r}," % (values(x), values(y), float(stats.pearsonr(x, y)[0]),
                                        float(stats.kendalltau(x, y, variant="b")[0]),
                                        float(stats.spearmanr(x, y)[0])))
