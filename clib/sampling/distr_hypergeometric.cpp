// The HyperGeometric members (code 708): k marked items in a sample of n drawn without
// replacement from N items of which K are marked. All read the two-sided table walked from the
// mode: the plain members build it in a scratch table on every call, the Multiple variants in
// the caller's CdfArray once per parameter set.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"

namespace {

constexpr int kTableFirst = 8;

struct Hyper {
  int N;
  int K;
  int n;
  // K + n may pass the int range.
  int lo() const { return static_cast<int>(std::max(0LL, static_cast<long long>(K) + n - N)); }
  int hi() const { return std::min(K, n); }
};

// Counts must be non-negative, and neither the marked items nor the sample may exceed the
// population (the ratios of the walk would turn negative).
bool params_ok(const Hyper &h) {
  return h.N >= 0 && h.K >= 0 && h.n >= 0 && h.K <= h.N && h.n <= h.N;
}

// v = (N, K, n)
double down_ratio(const double *v, int j) {
  return j * (j + v[0] - v[1] - v[2]) / ((v[1] - j + 1) * (v[2] - j + 1));
}

double up_ratio(const double *v, int j) {
  return (v[1] - j) * (v[2] - j) / ((j + 1.0) * (j + 1 + v[0] - v[1] - v[2]));
}

int prepare(double *array, const Hyper &h) {
  const double params[3] = {static_cast<double>(h.N), static_cast<double>(h.K),
                            static_cast<double>(h.n)};
  // The mode, with K·n in 64 bits.
  const long long mode = (static_cast<long long>(h.K) * h.n + h.K + h.n + 1) / (h.N + 2LL);
  const DistrTableLayout layout{kDistrHyperGeometric,   params, 3,          kTableFirst,
                                static_cast<int>(mode), h.hi(), down_ratio, up_ratio};
  return distr_table_prepare(array, layout);
}

int pdf(int k, const Hyper &h, double *array, double *pmf) {
  if (k < h.lo() || k > h.hi()) {
    *pmf = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  ZK_CALL(prepare(array, h));
  return distr_table_pdf(array, k, pmf);
}

int cdf(int k, const Hyper &h, double *array, double *value) {
  if (k < h.lo() || k > h.hi()) {
    *value = 0.0;
    return ZKERR_DIST_BAD_VALUE;
  }
  ZK_CALL(prepare(array, h));
  return distr_table_cdf(array, k, value);
}

// The inverse; `plain` flags a cut lower tail at p = 0 with 2353.
int inverse(double p, const Hyper &h, double *array, bool plain, int *k) {
  if (p == 1) {
    *k = h.hi();
    return 0;
  }
  ZK_CALL(prepare(array, h));
  ZK_CALL(distr_table_inverse(array, p, k));
  return plain && p == 0 && *k > h.lo() ? ZKERR_DIST_VALUE_TRUNCATED : 0;
}

}  // namespace

int distr_calc_pdf_hyper_geometric(int k, int N, int K, int n, double *pmf) {
  if (!pmf) return ZKERR_NULL_POINTER;
  const Hyper h{N, K, n};
  if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
  std::vector<double> scratch = distr_scratch_table();
  return pdf(k, h, scratch.data(), pmf);
}

extern "C" ZK_API int ZKcalcPdfHyperGeometric(int k, int N, int K, int n, double *pmf) {
  return zk_boundary([&] { return distr_calc_pdf_hyper_geometric(k, N, K, n, pmf); });
}

int distr_calc_cdf_hyper_geometric(int k, int N, int K, int n, double *cdf_out) {
  if (!cdf_out) return ZKERR_NULL_POINTER;
  const Hyper h{N, K, n};
  if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
  std::vector<double> scratch = distr_scratch_table();
  return cdf(k, h, scratch.data(), cdf_out);
}

extern "C" ZK_API int ZKcalcCdfHyperGeometric(int k, int N, int K, int n, double *cdf_out) {
  return zk_boundary([&] { return distr_calc_cdf_hyper_geometric(k, N, K, n, cdf_out); });
}

int distr_calc_cdf_inverse_hyper_geometric(double p, int N, int K, int n, int *k) {
  if (!k) return ZKERR_NULL_POINTER;
  const Hyper h{N, K, n};
  if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
  if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
  std::vector<double> scratch = distr_scratch_table();
  return inverse(p, h, scratch.data(), true, k);
}

extern "C" ZK_API int ZKcalcCdfInverseHyperGeometric(double p, int N, int K, int n, int *k) {
  return zk_boundary([&] { return distr_calc_cdf_inverse_hyper_geometric(p, N, K, n, k); });
}

extern "C" ZK_API int ZKcalcMultiplePdfHyperGeometric(int k, int N, int K, int n, double *array,
                                                      double *pmf) {
  return zk_boundary([&] {
    if (!array || !pmf) return ZKERR_NULL_POINTER;
    const Hyper h{N, K, n};
    if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
    return pdf(k, h, array, pmf);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfHyperGeometric(int k, int N, int K, int n, double *array,
                                                      double *cdf_out) {
  return zk_boundary([&] {
    if (!array || !cdf_out) return ZKERR_NULL_POINTER;
    const Hyper h{N, K, n};
    if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
    return cdf(k, h, array, cdf_out);
  });
}

extern "C" ZK_API int ZKcalcMultipleCdfInverseHyperGeometric(double p, int N, int K, int n,
                                                             double *array, int *k) {
  return zk_boundary([&] {
    if (!array || !k) return ZKERR_NULL_POINTER;
    const Hyper h{N, K, n};
    if (!params_ok(h)) return ZKERR_DIST_BAD_PARAMETERS;
    if (!(p >= 0 && p <= 1)) return ZKERR_DIST_BAD_PROBABILITY;
    return inverse(p, h, array, false, k);
  });
}
