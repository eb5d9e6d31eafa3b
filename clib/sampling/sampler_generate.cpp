// Sample generation: inverse-transform draws whose uniforms are spread by the variance-control
// method (plain Monte Carlo, Latin hypercube, antithetic pairs, or both).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "sampling/distr_codes.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"

namespace {

enum VarianceControl : int {
  kPlainMonteCarlo = 0,
  kLatinHypercube = 1,
  kAntithetic = 2,
  kLatinHypercubeAntithetic = 3,
};

bool uses_strata(int method) {
  return method != kPlainMonteCarlo && method != kAntithetic;
}

bool uses_pairs(int method) {
  return method == kAntithetic || method == kLatinHypercubeAntithetic;
}

// Draws point i at uniform u and keeps the largest magnitude up to date.
int draw_point(Sampler *sampler, int i, double u) {
  double x = 0.0;
  const int rc = sampler_eval(sampler, kDistrFunctionInverse, u, &x);
  if (rc != 0) return rc;
  sampler->points[i] = x;
  double magnitude = std::fabs(x);
  if (sampler->distribution == kDistrDiscreteTable) {
    const auto index = static_cast<size_t>(x);
    if (sampler->values.empty() || index >= sampler->values.size()) return 0;
    magnitude = std::fabs(sampler->values[index]);
  }
  sampler->largest_magnitude = std::max(sampler->largest_magnitude, magnitude);
  return 0;
}

}  // namespace

int sampler_generate(Sampler *sampler, int method, int n) {
  if (!sampler->rg) return ZKERR_RANDOM_GENERATOR_NOT_SET;
  if (sampler->rg->last_seed <= 0) return ZKERR_RANDOM_SEED_NOT_SET;
  if (n < 0) return ZKERR_INDEX_OUT_OF_RANGE;
  sampler->points.resize(n);
  sampler->stat_flags = 0;
  sampler->num_points = n;
  sampler->variance_control = method;
  if (n == 0) return 0;
  RandomGenerator *rg = sampler->rg;
  std::vector<int> perm;
  if (uses_strata(method)) {
    perm.resize(n);
    rg_random_permutation(rg, n, perm.data());
  }
  // The uniform of point i from its own offset inside [0, 1) or its stratum.
  auto spread = [&](int i, double offset) {
    return perm.empty() ? offset : (perm[i] - 1 + offset) / n;
  };
  const int step = uses_pairs(method) ? 2 : 1;
  for (int i = 0; i < n; i += step) {
    const double u = rg_next_uniform(rg);
    ZK_CALL(draw_point(sampler, i, spread(i, u)));
    if (step == 2 && i + 1 < n) ZK_CALL(draw_point(sampler, i + 1, spread(i + 1, 1.0 - u)));
  }
  return 0;
}

extern "C" ZK_API int ZKsampGenerate(Sampler *sampler, int method, int n) {
  return zk_boundary([&] {
    if (!sampler) return ZKERR_NULL_POINTER;
    return sampler_generate(sampler, method, n);
  });
}
