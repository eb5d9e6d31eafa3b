// The refresh of the MIP presolve's working copy that the set packing and clique passes run
// before they read the row classes: removed columns leave the matrix, every row is classified
// anew under the current bounds, and each equation of class 26 is multiplied by -1 so that it
// becomes class 6. The passes then find class-6 structure in one orientation only.
#ifndef MIP_GUB_REFRESH_H
#define MIP_GUB_REFRESH_H

#include "mipdata/mip_presolve_context.h"

// Refreshes the context's BbLpData:
// 1. when a removed column (negative status) still holds entries in the column-wise copy, that
//    copy is compacted once (removed columns, entries of deleted rows and zero entries go) and
//    the row-wise copy is rebuilt as its transpose;
// 2. the rows are classified under the context's bounds and right-hand sides, with the feasibility
//    tolerance of `settings` (null: the defaults) and its zero tolerance for the equality tests;
//    `col_work` (one int per column) is the classification's per-column scratch;
// 3. unless a row was proved infeasible, each class-26 row is negated (its nonzero entries and
//    its right-hand side), becomes class 6 and is flagged stale; the column-wise copy is then
//    rebuilt from the row-wise one.
// *status receives ~i for the first row i proved infeasible (nothing is negated then), else 0.
// Returns 0, or the code of a failed classification or rebuild (ZKERR_OUT_OF_MEMORY when a copy
// found no room).
int mipgub_refresh_lp_data(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                           int *col_work, int *status);

#endif
