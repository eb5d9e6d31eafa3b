// The aggregation of a binary's variable upper bounds: rows x_k <= u_k P (u_k = ub(x_k),
// lb(x_k) >= 0) of one binary P become the single row sum x_k - (sum u_k) P <= 0. At P = 0 both
// forms force every x_k to 0; at P = 1 the bounds of the x_k imply both. The model gets fewer
// rows and a weaker relaxation, so the variable-bound pass aggregates only on request.
//
// The list is first filtered as the bounds' spread asks: with the largest bound V above 50
// times the smallest and the sum below 1e8, a list of more than 19 entries of which fewer than
// (|L| - 1) / 2 are small (50 u < V) loses the small ones; otherwise more than two entries of
// bound about 1 are kept alone. Aggregation then needs P in more rows than the list's,
// V <= 50 U or more than 20 entries, and |L| S below 1e5. The columns a filter dropped stay
// marked for the rest of the pass.
#ifndef PRESOLVE_MIP_VUB_AGGREGATION_H
#define PRESOLVE_MIP_VUB_AGGREGATION_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// The presolve level bit that turns the aggregation on (off by default).
constexpr int kMipLevelBoundAggregation = 0x40000;

// A variable upper bound row of P: x <= upper P.
struct MipVubEntry {
  int row;
  int col;
  double upper;
};

// Writes v as column j's coefficient in row i, in both copies (an entry both already hold, not a
// free slot).
void mippre_set_row_entry(BbLpData *lp, int i, int j, double v);

// Aggregates the rows of `list` (in P's column order) into the first one, deleting the others;
// the used row joins `row_done`, filtered columns get `col_marks`. The column-wise copy holds the
// moved entries until the caller rebuilds the row-wise copy from it. Returns 1 when it
// aggregated, else 0.
int mippre_aggregate_variable_upper_bounds(MipPresolveContext *ctx, PresolveCounters *counters,
                                           int P, std::vector<MipVubEntry> *list,
                                           std::vector<uint8_t> *row_done,
                                           std::vector<uint8_t> *col_marks);

#endif
