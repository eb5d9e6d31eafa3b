// The direct adders: the add-cut routine without the statistics flag, followed by the count of
// the stored cut by its tag.
#include "mip/direct_cut_adders.h"

#include "mip/add_cut.h"
#include "mip/aggregated_row_cuts.h"
#include "mip/bnb_context.h"
#include "mip/cut_statistics.h"

int divbandb_add_column_cut(MipBnbContext *ctx, int max_cuts, int sense, double rhs, int nnz,
                            const int *cols, const double *coefs, int *cut_count, const char *tag,
                            CutStatistics *stats, double *row_residual) {
  const int rc = divbandb_add_cut(ctx, max_cuts, sense, ctx->settings.zero_tol, rhs, nnz, cols,
                                  coefs, cut_count, 0, row_residual, 0, tag);
  if (rc == 1) divbandb_count_row_cut(stats, tag);
  return rc;
}

int divbandb_add_cut_with_slacks(const AggregatedRowCall &call) {
  // The held cut's rewrite and store are those of the aggregation family's final cut.
  return divbandb_offer_held_cut(call) == 1 ? 1 : 0;
}
