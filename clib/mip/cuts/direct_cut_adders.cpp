// The direct adders: the add-cut routine without the statistics flag, followed by the count of
// the stored cut by its tag.
#include "mip/cuts/direct_cut_adders.h"

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/aggregated_row_cuts.h"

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
