/*
 * Reads row classes, row flags and the last LP slacks; a negative row index turns huge in the
 * size_t cast and so yields 0 like one past the end.
 */
#include "mip/analysis/context_rows.h"

#include <cstddef>

#include "mip/context/bnb_context.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

int mip_row_class(const MipBnbContext *ctx, int r) {
  const auto &classes = ctx->lpdata.row_class;
  // Through unsigned char, a class above 127 stays positive.
  return static_cast<size_t>(r) < classes.size() ? static_cast<unsigned char>(classes[r]) : 0;
}

int mip_row_flags(const MipBnbContext *ctx, int r) {
  const auto &flags = ctx->lpdata.row_flags;
  return static_cast<size_t>(r) < flags.size() ? flags[r] : 0;
}

const double *mip_relaxation_slacks(const MipBnbContext *ctx) {
  const LpSolution *sol = ctx->model ? ctx->model->lp_solution : nullptr;
  return sol ? sol->slacks : nullptr;
}
