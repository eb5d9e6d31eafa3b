// How far apart two of the three correlation matrices of a model's stochastic parameters are:
// the target loaded for the model, the Pearson correlation of the samplers' points and that of
// their correlation-induced points.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/linalg_containers.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/stoc_correlation.h"
#include "sampling/correlation.h"
#include "sampling/sampler.h"

namespace {

// The pairs compared (the selector): target against sample, target against induced, induced
// against sample correlation.
constexpr int kTargetSample = 2306;
constexpr int kTargetInduced = 2307;
constexpr int kInducedSample = 2308;

struct Matrix {
  SparseMatrix *m = nullptr;
  ~Matrix() { lmatrix_free(&m); }
};

// The samplers of the model's stochastic parameters, in parameter order.
int model_samplers(SolverModel *model, std::vector<Sampler *> &out) {
  int count = 0;
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_SPARS, &count));
  // Without parameters there is nothing to compare.
  if (count <= 0) return ZKERR_INFO_NOT_AVAILABLE;
  try {
    out.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int k = 0; k < count; ++k) {
    int error = 0;
    out[k] = spex_get_stoc_par_sample(model, k, &error);
    if (!out[k]) return error ? error : ZKERR_INFO_NOT_AVAILABLE;
  }
  return 0;
}

// The Pearson correlation of the points (flag 0) or induced points (flag 1) into a new matrix
// with nonzero capacity `capacity`.
int pearson(Sampler **samplers, int n, int flag, int capacity, Matrix &out) {
  out.m = lmatrix_create(n, n, capacity);
  if (!out.m) return ZKERR_OUT_OF_MEMORY;
  return samp_corr_pearson(samplers, n, flag, out.m);
}

}  // namespace

extern "C" ZK_API int ZKsampGetCorrDiff(SolverModel *model, Sampler **samplers, int n, int type,
                                        double *norm1, double *rootsum, double *maxabs) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    std::vector<Sampler *> own;
    if (!samplers) {
      ZK_CALL(model_samplers(model, own));
      samplers = own.data();
      n = static_cast<int>(own.size());
    }
    if (n <= 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
    if (!samplers[0]) return ZKERR_NULL_POINTER;
    int storage = -1;
    if (samplers[0]->env) ZK_CALL(env_get_int_param(samplers[0]->env, 703, &storage));
    if (!model->stoc_data) return ZKERR_STOC_NOT_LOADED;
    const TripletMatrix *target = spex_target_correlation(model);
    if (!target) return ZKERR_INFO_NOT_AVAILABLE;
    // Each sampler stands for one parameter of the target.
    if (target->dimension != n) return ZKERR_PARAMETER_OUT_OF_RANGE;

    const int capacity = storage != 0 ? storage : 2 * n + 100;
    Matrix sample, induced, goal;
    ZK_CALL(pearson(samplers, n, 0, capacity, sample));
    ZK_CALL(pearson(samplers, n, 1, capacity, induced));
    ZK_CALL(samp_corr_of_triplets(n, storage, 0.0, target->num_entries, target->rows, target->cols,
                                  target->values, &goal.m));
    const SparseMatrix *a = nullptr, *b = nullptr;
    switch (type) {
      case kTargetSample:
        a = goal.m, b = sample.m;
        break;
      case kTargetInduced:
        a = goal.m, b = induced.m;
        break;
      case kInducedSample:
        a = induced.m, b = sample.m;
        break;
      default:
        return ZKERR_ERROR_IN_INPUT;
    }
    double largest_column = -1.0, sum = 0.0, largest = -1.0;
    for (int j = 0; j < n; ++j) {
      double column = 0.0;
      for (int i = 0; i < n; ++i) {
        const double d = std::fabs(samp_corr_element(a, i, j) - samp_corr_element(b, i, j));
        column += d;
        sum += d;
        largest = std::max(largest, d);
      }
      largest_column = std::max(largest_column, column);
    }
    if (norm1) *norm1 = largest_column;
    if (rootsum) *rootsum = std::sqrt(sum);
    if (maxabs) *maxabs = largest;
    return 0;
  });
}
