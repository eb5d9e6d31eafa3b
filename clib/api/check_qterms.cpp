// The export that classifies the quadratic forms of chosen rows; the work is the sampling
// layer's quadratic-term check.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "sampling/checkq.h"
#include "zunka.h"

extern "C" ZK_API int ZKcheckQterms(SolverModel *model, int n, const int *rows, int *codes) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return checkq_terms(model, n, rows, codes);
  });
}
