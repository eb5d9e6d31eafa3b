// The aggregation of bound rows: a row sum c_k x_k <= d s with a zero right-hand side, c, d > 0
// and every column at least 0 bounds s from below by the x_k. In a row r of s that a binary B
// switches,
//
//   sum a_j z_j + a_B B <= 0 with every a_j > 0, every z_j >= 0 with lb 0, and a_B < 0,
//
// B = 0 forces s and every z_j to 0, and through the bound row every x_k as well; when B = 1
// leaves r slack at any point (sum a_j ub(z_j) <= -a_B), r says nothing else. So the x_k of r
// can leave it, their largest contribution sum a_k ub(x_k) going to B's coefficient: B = 0 still
// forces s to 0 and the x_k with it, and B = 1 still leaves r slack. The points of the model stay
// the same, so nothing is recorded.
//
// A row r that B = 1 does not leave slack is left whole: taking the x_k out of it would allow
// s = ub(s) with the x_k at their upper bounds, which r forbade.
#ifndef PRESOLVE_MIP_BOUND_ROW_AGGREGATION_H
#define PRESOLVE_MIP_BOUND_ROW_AGGREGATION_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// One sweep over the rows; `marks` is per-column scratch, all zero between calls. Rows it
// changes are marked stale. Returns 1 when a row changed, else 0.
int mippre_aggregate_bound_rows(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, std::vector<uint8_t> *marks);

#endif
