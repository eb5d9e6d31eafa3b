// The implication walk over the search's conflict graph (see context_implications.h).
#include "mip/context_implications.h"

#include "mip/int_tightening_records.h"

int bandb_walk_context_implications(MipBnbContext *ctx, int column, int *work, int node,
                                    double *lower, double *upper) {
  int count = 0;
  bandb_propagate_implications(ctx, ctx->conflict_graph, column, work, node, &count, lower, upper,
                               ImplicationOutputs{});
  return count;
}
