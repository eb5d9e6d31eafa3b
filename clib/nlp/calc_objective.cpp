// ZKcalcObjFunc: a model's objective value at a point the caller gives, computed by the
// evaluator every solver shares (nlp_eval.h).
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "zunka.h"

extern "C" ZK_API int ZKcalcObjFunc(SolverModel *model, const double *x, double *value) {
  if (value) *value = 0.0;
  if (!model || !x || !value) return ZKERR_NULL_POINTER;
  *value = nlpeval_objective(model, x, nullptr);
  return 0;
}
