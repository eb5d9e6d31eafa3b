// ZKsolveMIP, ZKwriteWithSetsAndSC and ZKgetRoundMIPsolution: the integer solve, the writing of
// the model as that solve sees it and the rounding of a point to a MIP solution; ZKbnbSolve, the
// solve that writes its solution file, and the K-best and next-best solves. All are handed the
// row and column changes of this layer.
#include "api/model_edits.h"
#include "core/error_path.h"
#include "io/mpswrite.h"
#include "mip/context/problem_copy.h"
#include "mip/context/sets_rewrite.h"
#include "mip/entry/kbest_solutions.h"
#include "mip/entry/mip_solve.h"
#include "mip/relaxation/fixed_resolve.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

const MipModelEdits kMipEdits = {api_add_variables, modify_add_rows, api_delete_variables,
                                 api_delete_constraints, api_solve_mip};

// The rewriting is made in a copy, so that the caller's model is only read; a model without sets
// or semicontinuous columns is written as it is.
int write_with_sets_and_sc(SolverModel *model, const char *path, int format) {
  if (model->num_sets <= 0 && model->num_semicont <= 0)
    return mpswrite_model_file(model, path, format);
  MipProblemCopy copy;
  ZK_CALL(copy.open(model, model->num_rows));
  ZK_CALL(bnbsolve_insert_sets_sc(copy.get(), nullptr, kMipEdits));
  return mpswrite_model_file(copy.get(), path, format);
}

// The two K-best exports share one body.
int kbest_solutions(SolverModel *model, const char *file_base, KBestCallback callback,
                    void *user_data, int k) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return bnbsolve_kbest_solutions(model, file_base, callback, user_data, k, kMipEdits);
  });
}

}  // namespace

int api_solve_mip(SolverModel *model, int *status) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return bnbsolve_solve_mip(model, status, kMipEdits);
}

extern "C" ZK_API int ZKsolveMIP(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int { return api_solve_mip(model, status); });
}

extern "C" ZK_API int ZKwriteWithSetsAndSC(SolverModel *model, const char *path, int format) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    return write_with_sets_and_sc(model, path, format);
  });
}

extern "C" ZK_API int ZKgetRoundMIPsolution(SolverModel *model, double *x, void *reserved,
                                            double *objective, double *violation, int *status,
                                            int resolve) {
  (void)reserved;
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return bnbsolve_round_mip_solution(model, x, objective, violation, status, resolve, kMipEdits);
  });
}

extern "C" ZK_API int ZKbnbSolve(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    return bnbsolve_solve_and_write(model, path, kMipEdits);
  });
}

extern "C" ZK_API int ZKgetKBestMIPSols(SolverModel *model, const char *file_base,
                                        KBestCallback callback, void *user_data, int k) {
  return kbest_solutions(model, file_base, callback, user_data, k);
}

extern "C" ZK_API int ZKsolveNextBestMIPsols(SolverModel *model, const char *file_base,
                                             KBestCallback callback, void *user_data, int k) {
  return kbest_solutions(model, file_base, callback, user_data, k);
}

extern "C" ZK_API int ZKgetNextBestMIPSol(SolverModel *model, int *status) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return bnbsolve_next_best_solution(model, status, kMipEdits);
  });
}
