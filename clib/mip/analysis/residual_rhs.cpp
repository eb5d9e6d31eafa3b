// Right-hand sides less the fixed columns' terms.
#include "mip/analysis/residual_rhs.h"

#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "model/query_model.h"

// Takes the terms of fixed columns over to the right-hand sides, so that each row is left to limit
// its open columns alone. The merged form first tightens the model's bounds by those of the
// search, the copying form fills a plain array, and both end in the routine here. Success is 1,
// the reverse of query_lp_data, and after a failure rhs and costs have already been overwritten.
int knapsolve_residual_rhs(MipBnbContext *ctx, std::vector<double> *rhs, const double *lower,
                           const double *upper, std::vector<double> *costs) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count, m = lp.row_count;
  rhs->assign(m, 0);
  costs->assign(n, 0);
  if (query_lp_data(ctx->model, nullptr, nullptr, costs->data(), rhs->data(), nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr))
    return 0;
  for (int j = 0; j < n; ++j) {
    // Crossed bounds count as fixed too, at the lower one. With 3x + y <= 10 and x fixed at 2, the
    // right-hand side becomes 10 - 3 * 2 = 4.
    if (lower[j] < upper[j] || lower[j] == 0) continue;
    const BbColumnEntries e = bblpdata_column_entries(&lp, j);
    for (int k = 0; k < e.count; ++k)
      (*rhs)[lmatrix_plain_index(e.rows[k])] -= e.values[k] * lower[j];
  }
  return 1;
}

int knapsolve_residual_rhs_merged_bounds(MipBnbContext *ctx, std::vector<double> *rhs,
                                         std::vector<double> *lower, std::vector<double> *upper,
                                         std::vector<double> *costs) {
  const int n = ctx->lpdata.col_count;
  lower->assign(n, 0);
  upper->assign(n, 0);
  if (query_lp_data(ctx->model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, lower->data(), upper->data()))
    return 0;
  for (int j = 0; j < n; ++j) {
    (*lower)[j] = std::max((*lower)[j], ctx->node.col_lower[j]);
    (*upper)[j] = std::min((*upper)[j], ctx->node.col_upper[j]);
  }
  return knapsolve_residual_rhs(ctx, rhs, lower->data(), upper->data(), costs);
}

int divbandb_residual_rhs(MipBnbContext *ctx, double *dst, const double *lower,
                          const double *upper) {
  // The costs are read along with the rest and dropped; dst needs room for row_count values.
  std::vector<double> rhs, costs;
  if (!knapsolve_residual_rhs(ctx, &rhs, lower, upper, &costs)) return 0;
  std::copy(rhs.begin(), rhs.end(), dst);
  return 1;
}
