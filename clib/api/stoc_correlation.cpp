// The exports that load the target correlation of a model's stochastic parameters and hand out
// a parameter's sampler; the work is the model's stochastic data.
#include "model/stoc_correlation.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "stochastic/spex.h"
#include "zunka.h"

extern "C" ZK_API int ZKloadCorrelationMatrix(SolverModel *model, int nDim, int CorrelType,
                                              int TargetQCnonzeros, const int *TargetQCvarndx1,
                                              const int *TargetQCvarndx2,
                                              const double *TargetQCcoef) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return spex_load_correlation(model, nDim, CorrelType, TargetQCnonzeros, TargetQCvarndx1,
                                 TargetQCvarndx2, TargetQCcoef);
  });
}

extern "C" ZK_API Sampler *ZKgetStocParSample(SolverModel *model, int stocPar, int row, int col,
                                              int *error) {
  return zk_boundary(error, [&]() -> Sampler * {
    if (!model_is_valid(model)) {
      if (error) *error = ZKERR_INFO_NOT_AVAILABLE;
      return nullptr;
    }
    return spex_find_stoc_par_sampler(model, stocPar, row, col, error);
  });
}
