/*
 * Adapts library functions of differing signatures to the single MemberFunction shape and finds
 * them by name. Each adapter takes the library function as a template argument or calls it by
 * name, so no state is kept and the adapter itself fits in a plain function pointer. A call goes
 * from find_member to a row of kMembers, then through the adapter, which unpacks the parameter
 * array in order and passes on the library's return code. Discrete points and quantiles are
 * converted between double and int on the way.
 */
#include "tests/sampling/distr_members.h"

#include <climits>

#include "zunka.h"

namespace {

// Reads only v[0], so a caller may leave the rest of a longer parameter array at any value.
template <int (*F)(double, double, double *)>
int one(const double *v, double x, double *r) {
  return F(x, v[0], r);
}

template <int (*F)(double, double, double, double *)>
int two(const double *v, double x, double *r) {
  return F(x, v[0], v[1], r);
}

template <int (*F)(double, double, double, double, double *)>
int three(const double *v, double x, double *r) {
  // Parameters keep their array order: {0, 2, 1} at x = 0.5 becomes F(0.5, 0, 2, 1, r).
  return F(x, v[0], v[1], v[2], r);
}

template <int (*F)(int, double, double *)>
int discrete_point(const double *v, double x, double *r) {
  // The cast drops the fraction toward zero, so 3.0 gives 3 but 2.7 gives 2; x must lie within the
  // range of int.
  return F(static_cast<int>(x), v[0], r);
}

template <int (*F)(double, double, int *)>
int discrete_inverse(const double *v, double p, double *r) {
  // INT_MIN marks "nothing written". If F leaves k alone, *r keeps the caller's value instead of
  // receiving a made-up quantile, and the code is still returned.
  int k = INT_MIN;
  const int code = F(p, v[0], &k);
  if (k != INT_MIN) *r = k;
  return code;
}

template <int (*F)(int, double, double, double *)>
int discrete_point2(const double *v, double x, double *r) {
  return F(static_cast<int>(x), v[0], v[1], r);
}

template <int (*F)(double, double, double, int *)>
int discrete_inverse2(const double *v, double p, double *r) {
  int k = INT_MIN;
  const int code = F(p, v[0], v[1], &k);
  if (k != INT_MIN) *r = k;
  return code;
}

// Binomial(n, q): the trial count is an int.
template <int (*F)(int, int, double, double *)>
int binomial_point(const double *v, double x, double *r) {
  return F(static_cast<int>(x), static_cast<int>(v[0]), v[1], r);
}

// discrete_inverse2 can't serve here, because its template parameter expects a double where this
// library function takes the int count.
int binomial_inverse(const double *v, double p, double *r) {
  int k = INT_MIN;
  const int code = ZKcalcCdfInverseBinomial(p, static_cast<int>(v[0]), v[1], &k);
  if (k != INT_MIN) *r = k;
  return code;
}

// HyperGeometric(N, K, n): three int counts.
template <int (*F)(int, int, int, int, double *)>
int hyper_point(const double *v, double x, double *r) {
  // With v = {50, 10, 5} and x = 2 this calls F(2, 50, 10, 5, r); every count is truncated to int
  // just as the point is.
  return F(static_cast<int>(x), static_cast<int>(v[0]), static_cast<int>(v[1]),
           static_cast<int>(v[2]), r);
}

int hyper_inverse(const double *v, double p, double *r) {
  int k = INT_MIN;
  const int code = ZKcalcCdfInverseHyperGeometric(p, static_cast<int>(v[0]), static_cast<int>(v[1]),
                                                  static_cast<int>(v[2]), &k);
  if (k != INT_MIN) *r = k;
  return code;
}

// Column order is density, distribution, inverse. In the continuous rows all three share one type,
// so the compiler accepts them swapped; a wrong parameter count, however, fails to compile. The
// last column is true exactly for the rows whose points are ints.
const Member kMembers[] = {
    {"normal", two<ZKcalcPdfNormal>, two<ZKcalcCdfNormal>, two<ZKcalcCdfInverseNormal>, false},
    {"lognormal", two<ZKcalcPdfLogNormal>, two<ZKcalcCdfLogNormal>, two<ZKcalcCdfInverseLogNormal>,
     false},
    {"cauchy", two<ZKcalcPdfCauchy>, two<ZKcalcCdfCauchy>, two<ZKcalcCdfInverseCauchy>, false},
    {"gumbel", two<ZKcalcPdfGumbel>, two<ZKcalcCdfGumbel>, two<ZKcalcCdfInverseGumbel>, false},
    {"laplace", two<ZKcalcPdfLaplace>, two<ZKcalcCdfLaplace>, two<ZKcalcCdfInverseLaplace>, false},
    {"logistic", two<ZKcalcPdfLogistic>, two<ZKcalcCdfLogistic>, two<ZKcalcCdfInverseLogistic>,
     false},
    {"pareto", two<ZKcalcPdfPareto>, two<ZKcalcCdfPareto>, two<ZKcalcCdfInversePareto>, false},
    {"triangular", three<ZKcalcPdfTriangular>, three<ZKcalcCdfTriangular>,
     three<ZKcalcCdfInverseTriangular>, false},
    {"uniform", two<ZKcalcPdfUniform>, two<ZKcalcCdfUniform>, two<ZKcalcCdfInverseUniform>, false},
    {"weibull", two<ZKcalcPdfWeibull>, two<ZKcalcCdfWeibull>, two<ZKcalcCdfInverseWeibull>, false},
    {"geometric", discrete_point<ZKcalcPdfGeometric>, discrete_point<ZKcalcCdfGeometric>,
     discrete_inverse<ZKcalcCdfInverseGeometric>, true},
    {"logarithmic", discrete_point<ZKcalcPdfLogarithmic>, discrete_point<ZKcalcCdfLogarithmic>,
     discrete_inverse<ZKcalcCdfInverseLogarithmic>, true},
    {"gamma", two<ZKcalcPdfGamma>, two<ZKcalcCdfGamma>, two<ZKcalcCdfInverseGamma>, false},
    {"chisquare", one<ZKcalcPdfChiSquare>, one<ZKcalcCdfChiSquare>, one<ZKcalcCdfInverseChiSquare>,
     false},
    {"exponential", one<ZKcalcPdfExponential>, one<ZKcalcCdfExponential>,
     one<ZKcalcCdfInverseExponential>, false},
    {"beta", two<ZKcalcPdfBeta>, two<ZKcalcCdfBeta>, two<ZKcalcCdfInverseBeta>, false},
    {"fdist", two<ZKcalcPdfFDist>, two<ZKcalcCdfFDist>, two<ZKcalcCdfInverseFDist>, false},
    {"studentst", one<ZKcalcPdfStudentsT>, one<ZKcalcCdfStudentsT>, one<ZKcalcCdfInverseStudentsT>,
     false},
    {"binomial", binomial_point<ZKcalcPdfBinomial>, binomial_point<ZKcalcCdfBinomial>,
     binomial_inverse, true},
    {"negbinomial", discrete_point2<ZKcalcPdfNegativeBinomial>,
     discrete_point2<ZKcalcCdfNegativeBinomial>,
     discrete_inverse2<ZKcalcCdfInverseNegativeBinomial>, true},
    {"hypergeometric", hyper_point<ZKcalcPdfHyperGeometric>, hyper_point<ZKcalcCdfHyperGeometric>,
     hyper_inverse, true},
    {"poisson", discrete_point<ZKcalcPdfPoisson>, discrete_point<ZKcalcCdfPoisson>,
     discrete_inverse<ZKcalcCdfInversePoisson>, true},
};

}  // namespace

// Compares names exactly, including case, and returns the first match. The pointer refers to the
// static table, so it stays valid and must not be freed.
const Member *find_member(const std::string &name) {
  for (const Member &m : kMembers)
    if (name == m.name) return &m;
  return nullptr;
}
