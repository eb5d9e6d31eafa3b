// ZKcalcObjFunc: a model's objective value at a point the caller gives, computed by the
// evaluator every solver shares (nlp_eval.h).
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "zunka.h"

extern "C" ZK_API int ZKcalcObjFunc(SolverModel *model, const double *x, double *value) {
  return zk_boundary([&]() -> int {
    if (value) *value = 0.0;
    if (!model_is_valid(model) || !x || !value) return ZKERR_NULL_POINTER;
    *value = nlpeval_objective(model, x, nullptr);
    return 0;
  });
}
