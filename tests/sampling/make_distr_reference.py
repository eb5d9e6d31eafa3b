#!/usr/bin/python3
"""Writes the reference table of the distribution functions from scipy.stats.

Run from the repository root with Debian's python3-scipy:
    /usr/bin/python3 tests/sampling/make_distr_reference.py 2>/dev/null \
        > tests/fixtures/sampling/distr_reference.tsv

One row a value: member, function (pdf, cdf, inv), three parameters (unused ones 0), the point
or probability, the expected value and the tolerance allowed, |got - expected| <= rel*|expected|
+ abs. Points lie where the library does not truncate (density above 1e-13, inside the fixed
limits). Tolerances follow the library's own approximations: closed forms 1e-12 relative; the
Cauchy members' pi of 13 digits; Acklam's inverse normal (relative error about 1.2e-9 in z).
"""
import math
import sys

from scipy import stats

rows = []


def add(member, func, params, x, want, rel=1e-12, abs_=0.0):
    p = list(params) + [0.0] * (3 - len(params))
    if func == "cdf":
        abs_ = max(abs_, 2e-16)  # distribution values near 1 or formed as 0.5 + 0.5 erf
    rows.append((member, func, *p, x, float(want), rel, abs_))


def location_scale(member, dist, params, zs, ps, inv_rel=1e-12, cdf_abs=0.0):
    loc, scale = params
    d = dist(loc=loc, scale=scale)
    for z in zs:
        x = loc + scale * z
        add(member, "pdf", params, x, d.pdf(x))
        add(member, "cdf", params, x, d.cdf(x), abs_=cdf_abs)
    for p in ps:
        add(member, "inv", params, p, d.ppf(p), rel=inv_rel, abs_=1e-15 * scale)


PS = [1e-12, 1e-6, 0.001, 0.01, 0.02425, 0.3, 0.5, 0.9, 0.97575, 0.999, 1 - 1e-9]
MID_PS = [0.01, 0.1, 0.3, 0.5, 0.75, 0.9, 0.99]

for params in [(0.0, 1.0), (3.0, 2.0)]:
    mean, sd = params
    d = stats.norm(loc=mean, scale=sd)
    for z in [-8.0, -5.0, -2.0, -0.5, 0.0, 1.0, 3.0, 6.0, 8.1]:
        x = mean + sd * z
        add("normal", "pdf", params, x, d.pdf(x), rel=2e-13)
        add("normal", "cdf", params, x, d.cdf(x))
    for p in PS:
        z = stats.norm.ppf(p)
        add("normal", "inv", params, p, d.ppf(p), rel=0, abs_=1.5e-9 * sd * (abs(z) + 1))

for params in [(0.0, 1.0), (1.0, 0.5)]:
    mu, sigma = params
    d = stats.lognorm(s=sigma, scale=math.exp(mu))
    for z in [-8.0, -4.0, -1.0, 0.0, 0.5, 2.0, 5.0, 8.1]:
        x = math.exp(mu + sigma * z)
        add("lognormal", "pdf", params, x, d.pdf(x), rel=2e-13)
        add("lognormal", "cdf", params, x, d.cdf(x))
    for p in PS:
        z = stats.norm.ppf(p)
        add("lognormal", "inv", params, p, d.ppf(p), rel=1.5e-9 * sigma * (abs(z) + 1), abs_=0)

for params in [(0.0, 1.0), (3.0, 2.0)]:
    location_scale("cauchy", stats.cauchy, params, [-1e6, -100.0, -3.0, -0.5, 0.0, 1.0, 50.0, 1e7],
                   MID_PS, inv_rel=1e-10, cdf_abs=2e-13)  # pi of 13 digits: 0.5 * 2.5e-13
for params in [(0.0, 1.0), (2.0, 3.0)]:
    location_scale("gumbel", stats.gumbel_r, params, [-3.6, -2.0, -0.5, 0.0, 1.0, 5.0, 20.0, 34.0], PS)
for params in [(0.0, 1.0), (-1.0, 0.5)]:
    location_scale("laplace", stats.laplace, params, [-35.0, -10.0, -1.0, 0.0, 0.5, 3.0, 35.0], PS)
for params in [(0.0, 1.0), (5.0, 2.0)]:
    location_scale("logistic", stats.logistic, params, [-34.0, -10.0, -1.0, 0.0, 2.0, 30.0], PS)

for params in [(1.0, 2.0), (3.0, 0.5)]:
    scale, shape = params
    d = stats.pareto(b=shape, scale=scale)
    for x in [scale, 1.5 * scale, 10 * scale, 1000 * scale]:
        add("pareto", "pdf", params, x, d.pdf(x))
        add("pareto", "cdf", params, x, d.cdf(x))
    for p in PS[:-1]:
        add("pareto", "inv", params, p, d.ppf(p), rel=1e-11)

for params in [(0.0, 2.0, 1.0), (0.0, 1.0, 1.0), (-1.0, 5.0, 0.0)]:
    low, high, mode = params
    d = stats.triang(c=(mode - low) / (high - low), loc=low, scale=high - low)
    for t in [0.05, 0.2, 0.5, 0.7, 0.95]:
        x = low + t * (high - low)
        add("triangular", "pdf", params, x, d.pdf(x))
        add("triangular", "cdf", params, x, d.cdf(x))
    for p in MID_PS:
        add("triangular", "inv", params, p, d.ppf(p))

for params in [(0.0, 4.0), (-2.0, 3.0)]:
    low, high = params
    d = stats.uniform(loc=low, scale=high - low)
    for t in [0.0, 0.25, 0.5, 0.99]:
        x = low + t * (high - low)
        add("uniform", "pdf", params, x, d.pdf(x))
        add("uniform", "cdf", params, x, d.cdf(x))
    for p in [0.0] + MID_PS + [1.0]:
        add("uniform", "inv", params, p, d.ppf(p))

for params in [(1.0, 1.0), (2.0, 3.0), (1.5, 0.5)]:
    scale, shape = params
    d = stats.weibull_min(c=shape, scale=scale)
    for x in [0.01, 0.5, 1.0, 2.0, 5.0]:
        add("weibull", "pdf", params, x, d.pdf(x))
        add("weibull", "cdf", params, x, d.cdf(x))
    for p in PS:
        add("weibull", "inv", params, p, d.ppf(p), rel=1e-11)

for params in [(0.5,), (0.1,), (1.0,)]:
    q = params[0]
    d = stats.geom(q, loc=-1)
    for k in [0, 1, 2, 5, 20]:
        add("geometric", "pdf", params, k, d.pmf(k))
        add("geometric", "cdf", params, k, d.cdf(k))
    if q < 1:
        # Between the jumps, where the library's floor rule and scipy's quantile agree.
        for k in [0, 1, 3, 10]:
            p = (d.cdf(k - 1) + d.cdf(k)) / 2
            add("geometric", "inv", params, p, d.ppf(p), rel=0, abs_=0)

for params in [(0.5,), (0.9,)]:
    q = params[0]
    d = stats.logser(q)
    for k in [1, 2, 5, 10, 30]:
        add("logarithmic", "pdf", params, k, d.pmf(k))
        add("logarithmic", "cdf", params, k, d.cdf(k))
    for k in [1, 2, 3, 9, 24]:
        p = (d.cdf(k - 1) + d.cdf(k)) / 2
        add("logarithmic", "inv", params, p, d.ppf(p), rel=0, abs_=0)

# The members built on ln Γ by the family's Stirling evaluation (absolute error about 2e-11)
# carry that error into every value: 1e-9 relative covers it for the shapes below. Points are
# the quantiles of TAIL_PS, where the densities stay far above the truncation threshold.
TAIL_PS = [1e-6, 0.001, 0.01, 0.2, 0.5, 0.8, 0.99, 0.999, 1 - 1e-6]
STIRLING_REL = 1e-9


def continuous(member, d, params, ps=TAIL_PS, rel=STIRLING_REL, inv_rel=STIRLING_REL, inv_abs=0.0):
    for p in ps:
        x = float(d.ppf(p))
        density = float(d.pdf(x))
        if density < 1e-12 or not math.isfinite(density):
            continue
        add(member, "pdf", params, x, density, rel=rel)
        add(member, "cdf", params, x, d.cdf(x), rel=rel, abs_=1e-15)
        # The root search stops once |F(x) - p| <= 1e-17·(|x| + 1), and cannot resolve points
        # closer to 0 than 1e-17; the relative error of F moves x by rel·min(p, 1 - p)/density.
        tail = min(p, 1 - p)
        abs_ = (2e-17 * (abs(x) + 1) + 2 * rel * tail) / density + 1e-16 + inv_abs
        add(member, "inv", params, p, x, rel=inv_rel, abs_=abs_)


# Gamma(scale, shape): integer shapes up to 12 take exact factorials; tiny and huge shapes are
# where the series and the continued fraction run longest (beyond a shape of about 1e5 SciPy
# 1.10's own incomplete gamma function drifts: at 1e6 it is off by 7e-6 relative).
for params in [(2.0, 1.0), (1.0, 10.0), (0.5, 0.5), (3.0, 2.5), (1.0, 0.05), (1.0, 1e4),
               (1e-3, 1e5), (1e7, 3.0)]:
    scale, shape = params
    continuous("gamma", stats.gamma(a=shape, scale=scale), params)
for params in [(1.0,), (2.0,), (7.0,), (300.0,)]:
    continuous("chisquare", stats.chi2(params[0]), params)
for params in [(1.0,), (0.01,), (250.0,)]:
    continuous("exponential", stats.expon(scale=1 / params[0]), params)

# Beta(alpha, beta): the edges are exact 0 and 1; extreme shapes make the series long.
for params in [(2.0, 3.0), (0.5, 0.5), (1.0, 1.0), (0.05, 0.05), (0.5, 500.0), (300.0, 2.0),
               (1000.0, 1000.0), (1e4, 0.7)]:
    alpha, beta = params
    # The Newton iteration stops once its step is below about 1e-7 (the square root of its
    # accuracy 10^-14), so the inverse is good to about that much in x.
    continuous("beta", stats.beta(alpha, beta), params, inv_abs=1e-7)
for params in [(5.0, 5.0), (1.0, 1.0), (2.0, 7.0), (30.0, 0.5), (1000.0, 1000.0), (0.3, 4.0)]:
    d1, d2 = params
    continuous("fdist", stats.f(d1, d2), params, ps=[p for p in TAIL_PS if 1e-6 < p < 1 - 1e-6])
for params in [(1.0,), (2.5,), (10.0,), (0.4,), (1e5,)]:
    # The lower tail: x + s cancels for x far below 0 unless formed as ν/(s - x).
    continuous("studentst", stats.t(params[0]), params, ps=TAIL_PS + [1e-9])


def discrete(member, d, params, ks, rel=1e-12, abs_=1e-14):
    for k in ks:
        add(member, "pdf", params, k, d.pmf(k), rel=rel, abs_=abs_)
        add(member, "cdf", params, k, d.cdf(k), rel=rel, abs_=abs_)
    for k in ks:
        below = d.cdf(k - 1)
        at = d.cdf(k)
        if at - below > 1e-9:
            add(member, "inv", params, (below + at) / 2, k, rel=0, abs_=0)


for params in [(10.0, 0.3), (1.0, 0.5), (1000.0, 0.5), (10000.0, 0.001), (50.0, 0.999)]:
    n, q = params
    d = stats.binom(int(n), q)
    lo, hi = d.ppf(1e-6), d.ppf(1 - 1e-6)
    discrete("binomial", d, params, sorted({int(v) for v in [lo, d.median(), hi, (lo + d.median()) // 2]}))
for params in [(5.0, 0.5), (1.0, 0.3), (0.2, 0.6), (1000.0, 0.999), (3.5, 0.01)]:
    r, q = params
    d = stats.nbinom(r, q)
    ks = sorted({int(d.ppf(p)) for p in [1e-6, 0.01, 0.3, 0.5, 0.9, 0.999, 1 - 1e-6]})
    discrete("negbinomial", d, params, ks, rel=STIRLING_REL, abs_=1e-15)
for params in [(10.0, 4.0, 3.0), (10.0, 8.0, 5.0), (1000.0, 300.0, 200.0), (100000.0, 50000.0, 50000.0),
               (20.0, 20.0, 7.0)]:
    N, K, n = params
    d = stats.hypergeom(M=int(N), n=int(K), N=int(n))
    ks = sorted({int(d.ppf(p)) for p in [1e-6, 0.01, 0.3, 0.5, 0.9, 0.999, 1 - 1e-6]})
    discrete("hypergeometric", d, params, ks)
# SciPy forms the Poisson mass from logarithms, which lose about λ·ln(λ) ulps (at λ = 1e6 its
# mass is off by 7e-10 relative); the tolerance follows. The sweep leaves out the masses beyond
# its 1e-15 cut, which near a tail whose ratio j/λ is about 1 - 8/sqrt(λ) sum to about
# 1e-15·sqrt(λ)/8.
for params in [(4.0,), (0.01,), (0.7,), (100.0,), (1e4,)]:
    lam = params[0]
    d = stats.poisson(lam)
    ks = sorted({int(d.ppf(p)) for p in [1e-6, 0.01, 0.3, 0.5, 0.9, 0.999, 1 - 1e-6]})
    discrete("poisson", d, params, ks, rel=max(1e-12, 4e-16 * lam * math.log(lam)),
             abs_=max(1e-14, 3e-16 * math.sqrt(lam)))

out = sys.stdout
out.write("# member\tfunction\tparam1\tparam2\tparam3\tpoint\texpected\trel\tabs\n")
for r in rows:
    out.write("\t".join([r[0], r[1]] + [repr(float(v)) for v in r[2:]]) + "\n")
