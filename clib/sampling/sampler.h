// The Sampler record: one univariate distribution (a code with parameters, a discrete table or
// a user callback), its last sample and the statistics cached for it.
#ifndef SAMPLING_SAMPLER_H
#define SAMPLING_SAMPLER_H

#include <vector>

#include "zunka.h"

constexpr int kSamplerParams = 5;
constexpr int kSamplerDefaultTableSize = 5000;
constexpr double kSamplerUnset = 1e30;

// Bits of Sampler::stat_flags.
constexpr int kStatMeanSd = 1;
constexpr int kStatSkewness = 2;
constexpr int kStatKurtosis = 4;
constexpr int kStatMedian = 8;

struct Sampler {
  int distribution;
  double params[kSamplerParams];
  int params_set;
  int param_capacity;
  int variance_control;
  std::vector<double> points;
  std::vector<double> induced_points;
  int num_points;
  double mean, sd, skewness, kurtosis, sample_median;
  double largest_magnitude;
  double correlation_scale;
  double distribution_median;
  int stat_flags;
  int default_table_size;
  int next_point;
  RandomGenerator *rg;  // not owned
  SolverEnv *env;
  void *user_data;
  SamplerUserDistr user_distr;
  std::vector<double> probabilities;
  std::vector<double> values;
  int table_size;
  int values_sorted;
  std::vector<double> cdf_table;  // a CdfArray: header and running sums
  int cdf_length;
};

// The work behind the sampler exports, for the library's own callers; each takes a sampler the
// caller has checked and answers as its export does in zunka.h.
//
// A new sampler of distribution `code` with no parameter set, or NULL when memory runs out.
Sampler *sampler_create(SolverEnv *env, int code);
// Frees *sampler (NULL allowed) and sets *sampler to NULL.
void sampler_delete(Sampler **sampler);
// Sets parameter `index`: 0, or 2012 outside the sampler's parameter slots.
int sampler_set_param(Sampler *sampler, int index, double value);
// The work of ZKsampLoadDiscretePdfTable and ZKsampGenerate (same arguments and codes).
int sampler_load_table(Sampler *sampler, int n, const double *probabilities, const double *values);
int sampler_generate(Sampler *sampler, int method, int n);
// Function `function` (1 density, 2 distribution value, 3 inverse, 4 density derivative) of the
// sampler's distribution at x into *result (not NULL; 0 until a member writes it). Exceptions of
// the members and of a user callback pass to the caller, which runs inside an export's
// boundary.
int sampler_eval(Sampler *sampler, int function, double x, double *result);

#endif
