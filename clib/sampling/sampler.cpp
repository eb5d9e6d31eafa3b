// Sampler objects: creation, parameters, the attached generator and user distribution, the
// discrete table and access to the points.
#include "sampling/sampler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"

namespace {

// A range test on the numeric codes: a distribution given a code between these two is accepted as
// one with a table.
bool takes_table(int code) {
  return code >= kDistrBinomial && code <= kDistrHyperGeometric;
}

// Without points it returns before writing anything, unlike point_array. out needs room for
// num_points values; n and out may each be null.
int copy_points(const Sampler *sampler, const std::vector<double> &points, int *n, double *out) {
  if (points.empty() || sampler->num_points <= 0) return ZKERR_INFO_NOT_AVAILABLE;
  if (n) *n = sampler->num_points;
  if (out) std::copy(points.begin(), points.begin() + sampler->num_points, out);
  return 0;
}

// Hands out the sampler's own storage: *out stays valid until the vector reallocates or the
// sampler is deleted, and the caller must not free it. The count is written first, so it is set
// even when no points are available, and a null out turns the call into a plain count query.
int point_array(Sampler *sampler, std::vector<double> &points, int *n, double **out) {
  if (n) *n = sampler->num_points;
  if (!out) return 0;
  if (points.empty() || sampler->num_points <= 0) return ZKERR_INFO_NOT_AVAILABLE;
  *out = points.data();
  return 0;
}

}  // namespace

Sampler *sampler_create(SolverEnv *env, int code) {
  auto *sampler = new (std::nothrow) Sampler{};
  if (!sampler) return nullptr;
  sampler->distribution = code;
  // The slots start at kSamplerUnset so that a parameter never given can be told from one that
  // was. The distribution code is stored unchecked; sampler_load_table tests it later.
  std::fill(sampler->params, sampler->params + kSamplerParams, kSamplerUnset);
  sampler->param_capacity = kSamplerParams;
  sampler->mean = sampler->sd = sampler->skewness = sampler->kurtosis = kSamplerUnset;
  sampler->sample_median = kSamplerUnset;
  sampler->largest_magnitude = 1.0;
  sampler->correlation_scale = 1.0;
  sampler->distribution_median = kSamplerUnset;
  sampler->default_table_size = kSamplerDefaultTableSize;
  sampler->env = env;
  return sampler;
}

void sampler_delete(Sampler **sampler) {
  // The address of the handle must not be null here, but the handle itself may be, which
  // rg_dispose relies on for a generator without a sampler.
  delete *sampler;
  *sampler = nullptr;
}

int sampler_set_param(Sampler *sampler, int index, double value) {
  if (index < 0 || index >= sampler->param_capacity) return ZKERR_INDEX_OUT_OF_RANGE;
  sampler->params[index] = value;
  // A high-water mark, not a count: setting index 2 first makes it at least 3 while slots 0 and 1
  // still hold kSamplerUnset.
  sampler->params_set = std::max(sampler->params_set, index + 1);
  return 0;
}

extern "C" ZK_API Sampler *ZKsampCreate(SolverEnv *env, int code, int *error) {
  return zk_boundary(error, [&]() -> Sampler * {
    Sampler *sampler = sampler_create(env, code);
    if (error) *error = sampler ? 0 : ZKERR_OUT_OF_MEMORY;
    return sampler;
  });
}

extern "C" ZK_API int ZKsampDelete(Sampler **sampler) {
  return zk_boundary([&] {
    if (sampler) sampler_delete(sampler);
    return 0;
  });
}

// Tests the handle alone, whatever parameters, table or generator the sampler has.
extern "C" ZK_API int ZKsampDoTest(Sampler *sampler) {
  return sampler ? 0 : ZKERR_NULL_POINTER;
}

extern "C" ZK_API int ZKsampSetDistrParam(Sampler *sampler, int index, double value) {
  if (!sampler) return ZKERR_NULL_POINTER;
  return sampler_set_param(sampler, index, value);
}

// A slot that was never set reads back as kSamplerUnset with return code 0.
extern "C" ZK_API int ZKsampGetDistrParam(Sampler *sampler, int index, double *value) {
  if (!sampler || !value) return ZKERR_NULL_POINTER;
  if (index < 0 || index >= sampler->param_capacity) return ZKERR_INDEX_OUT_OF_RANGE;
  *value = sampler->params[index];
  return 0;
}

extern "C" ZK_API int ZKsampSetRG(Sampler *sampler, RandomGenerator *rg) {
  if (!sampler || !rg) return ZKERR_NULL_POINTER;
  // The pointer is kept, not a copy of the stream: the generator must outlive its use here, and
  // reseeding it elsewhere changes what this sampler draws from.
  sampler->rg = rg;
  return 0;
}

extern "C" ZK_API int ZKsampSetUserDistr(Sampler *sampler, SamplerUserDistr callback,
                                         void *user_data) {
  // A null callback is refused, so one already set can be replaced here but not removed; user_data
  // may be null.
  if (!sampler || !callback) return ZKERR_NULL_POINTER;
  sampler->user_distr = callback;
  sampler->user_data = user_data;
  return 0;
}

// A count of 0 or less only sizes the table (to the default size): with arrays given, the
// caller's arrays have no known length, so nothing is read from them.
int sampler_load_table(Sampler *sampler, int n, const double *probabilities, const double *values) {
  if (n <= 0) {
    if (probabilities) return ZKERR_INDEX_OUT_OF_RANGE;
    n = sampler->default_table_size;
  }
  if (!takes_table(sampler->distribution)) return ZKERR_DIST_BAD_TYPE;
  sampler->probabilities.resize(n);
  sampler->table_size = n;
  if (values) sampler->values.resize(n);
  // One array holds a header of kCdfSlotParams slots followed by the n cumulative sums, and
  // kCdfSlotFirst records where the sums begin. assign clears old contents, so a load without
  // probabilities leaves the sums at 0.
  sampler->cdf_table.assign(static_cast<size_t>(n) + kCdfSlotParams, 0.0);
  sampler->cdf_length = n + kCdfSlotParams;
  double *table = sampler->cdf_table.data();
  table[kCdfSlotCode] = sampler->distribution;
  table[kCdfSlotCapacity] = n + kCdfSlotParams;
  table[kCdfSlotLowest] = 0;
  table[kCdfSlotHighest] = n - 1;
  table[kCdfSlotFirst] = kCdfSlotParams;
  if (!probabilities) return 0;
  std::copy(probabilities, probabilities + n, sampler->probabilities.begin());
  if (values) std::copy(values, values + n, sampler->values.begin());
  sampler->values_sorted = 0;
  // Probabilities 0.2, 0.3, 0.5 store the running sums 0.2, 0.5, 1.0 behind the header; nothing is
  // rescaled.
  double total = 0;
  for (int k = 0; k < n; ++k) {
    total += probabilities[k];
    table[kCdfSlotParams + k] = total;
  }
  // The table is already in place when this code is returned: a sum of 0.9995 passes and stays as
  // the last entry, while a sum of 0.99 is reported but remains loaded.
  return std::fabs(total - 1.0) > 1e-3 ? ZKERR_STOC_BAD_CDF : 0;
}

extern "C" ZK_API int ZKsampLoadDiscretePdfTable(Sampler *sampler, int n,
                                                 const double *probabilities,
                                                 const double *values) {
  return zk_boundary([&] {
    if (!sampler) return ZKERR_NULL_POINTER;
    return sampler_load_table(sampler, n, probabilities, values);
  });
}

extern "C" ZK_API int ZKsampGetDiscretePdfTable(Sampler *sampler, int *n, double *probabilities,
                                                double *values) {
  if (!sampler) return ZKERR_NULL_POINTER;
  if (!takes_table(sampler->distribution)) return ZKERR_DIST_BAD_TYPE;
  // Written before the arrays are looked at, so a first call with null arrays gives the size to
  // allocate.
  if (n) *n = sampler->table_size;
  if (values) {
    if (sampler->values.empty()) return ZKERR_INFO_NOT_AVAILABLE;
    std::copy(sampler->values.begin(), sampler->values.end(), values);
  }
  if (probabilities) {
    if (sampler->probabilities.empty()) return ZKERR_INFO_NOT_AVAILABLE;
    std::copy(sampler->probabilities.begin(), sampler->probabilities.end(), probabilities);
  }
  return 0;
}

extern "C" ZK_API int ZKsampGetPointsPtr(Sampler *sampler, int *n, double **points) {
  if (!sampler) return ZKERR_NULL_POINTER;
  return point_array(sampler, sampler->points, n, points);
}

// The induced points share num_points with the plain ones, so a filled vector of either kind must
// hold at least that many values.
extern "C" ZK_API int ZKsampGetCIPointsPtr(Sampler *sampler, int *n, double **points) {
  if (!sampler) return ZKERR_NULL_POINTER;
  return point_array(sampler, sampler->induced_points, n, points);
}

extern "C" ZK_API int ZKsampGetPoints(Sampler *sampler, int *n, double *points) {
  if (!sampler) return ZKERR_NULL_POINTER;
  return copy_points(sampler, sampler->points, n, points);
}

extern "C" ZK_API int ZKsampGetCIPoints(Sampler *sampler, int *n, double *points) {
  if (!sampler) return ZKERR_NULL_POINTER;
  return copy_points(sampler, sampler->induced_points, n, points);
}
