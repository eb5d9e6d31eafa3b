// Guarded reads of the branch-and-bound data that the branching routines share: an index past
// an array the set-up did not size reads as 0 (no flags, no class, no pseudo-cost yet).
#ifndef MIP_BRANCH_DATA_H
#define MIP_BRANCH_DATA_H

#include "mip/context/bnb_context.h"

inline int col_flags(const MipBnbContext *ctx, int j) {
  const auto &f = ctx->lpdata.col_flags;
  return j < static_cast<int>(f.size()) ? f[j] : 0;
}

inline int row_flags(const MipBnbContext *ctx, int i) {
  const auto &f = ctx->lpdata.row_flags;
  return i < static_cast<int>(f.size()) ? f[i] : 0;
}

inline int col_class(const MipBnbContext *ctx, int j) {
  const auto &c = ctx->lpdata.col_class;
  return j < static_cast<int>(c.size()) ? c[j] : 0;
}

// The pseudo-costs of integer k: up in int_obj_cost, down in its copy.
inline float pscost_up(const MipBnbContext *ctx, int k) {
  const auto &v = ctx->ipdata.int_obj_cost;
  return k < static_cast<int>(v.size()) ? v[k] : 0.0f;
}

inline float pscost_down(const MipBnbContext *ctx, int k) {
  const auto &v = ctx->ipdata.int_obj_cost_copy;
  return k < static_cast<int>(v.size()) ? v[k] : 0.0f;
}

#endif
