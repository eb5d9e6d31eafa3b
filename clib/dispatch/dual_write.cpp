// ZKwriteDualZUNKAFile and ZKwriteDualMPSFile: the explicit dual of a model (dual_model.h)
// written by the .ztx or the MPS writer. The caller chooses the sense the file states; where it
// differs from the dual's own, the objective (costs and constant) is negated together with the
// sense, so that the file holds the same problem.
#include <vector>

#include "core/error_path.h"
#include "dispatch/dual_model.h"
#include "io/lpwrite.h"
#include "io/mpswrite.h"
#include "model/handle_check.h"
#include "model/model_solutions.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

int state_sense(SolverModel *dual, int sense) {
  if (dual->obj_sense == sense) return 0;
  int n = 0;
  ZK_CALL(query_dimensions(dual, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr));
  std::vector<int> cols(static_cast<size_t>(n));
  std::vector<double> costs(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    cols[static_cast<size_t>(j)] = j;
    costs[static_cast<size_t>(j)] = -dual->obj_coef[j];
  }
  if (n > 0) ZK_CALL(modify_objective(dual, n, cols.data(), costs.data()));
  ZK_CALL(modify_objective_constant(dual, -dual->obj_const));
  dual->obj_sense = sense;
  return 0;
}

// Builds the dual in a model of the same environment, writes it with `write` and deletes it.
template <class Write>
int write_dual(SolverModel *model, const char *path, int sense, Write write) {
  if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
  if (model->status == kModelStatusNoData) return ZKERR_INFO_NOT_AVAILABLE;
  if (sense != 1 && sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  int rc = 0;
  SolverModel *dual = model_create(model->env, &rc);
  if (!dual) return rc;
  rc = model_build_dual(model, dual);
  if (rc == 0) rc = state_sense(dual, sense);
  if (rc == 0) rc = write(dual);
  int deleted = model_delete(&dual);
  return rc != 0 ? rc : deleted;
}

}  // namespace

extern "C" ZK_API int ZKwriteDualZUNKAFile(SolverModel *model, const char *path, int sense) {
  return zk_boundary([&]() -> int {
    return write_dual(model, path, sense,
                      [path](SolverModel *dual) { return lpwrite_model_file(dual, path); });
  });
}

extern "C" ZK_API int ZKwriteDualMPSFile(SolverModel *model, const char *path, int format,
                                         int sense) {
  return zk_boundary([&]() -> int {
    return write_dual(model, path, sense, [path, format](SolverModel *dual) {
      return mpswrite_model_file(dual, path, format != 0 ? 1 : 0);
    });
  });
}
