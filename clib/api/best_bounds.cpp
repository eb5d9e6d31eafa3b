// Two read-only looks at a model the way the MIP presolve sees it: the column bounds that bound
// propagation over the rows implies, and the groups of columns with coinciding (or proportional)
// coefficients.
#include <vector>

#include "core/error_path.h"
#include "mip/context/mip_params.h"
#include "mipdata/implied_bounds.h"
#include "model/duplicate_columns.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kDuplicateTol = 1e-10;

int best_bounds(SolverModel *model, double *lower, double *upper) {
  const ImpliedBoundsTols tols{model->lp_params->lp_aij_zerotol, model->lp_params->solver_feastol,
                               model->mip_params->mip_inttol};
  return presolve_implied_bounds(model, tols, lower, upper);
}

int duplicate_columns(SolverModel *model, int proportional, int *group_count, int *group_starts,
                      int *group_columns) {
  if (!model->cols_sorted) ZK_CALL(load_sort_columns(model));
  const int n = model->num_cols, m = model->num_rows;
  std::vector<int> work(static_cast<size_t>(lmatrix_duplicate_work_size(m, n)) + 1);
  std::vector<int> link(static_cast<size_t>(n) + 1);
  if (lmatrix_model_duplicate_columns(model, m, work.data(), link.data(), nullptr,
                                      proportional ? 1 : 0, kDuplicateTol) <= 0)
    return 0;
  int count = 0, written = 0;
  group_starts[0] = 0;
  for (int j = 0; j < n; ++j) {
    // A head links to its next member; a lone column links to its own complement.
    if (link[j] >= 0 || link[j] == -(j + 1) || model->col_len[j] == 0) continue;
    group_columns[written++] = j;
    for (int next = -link[j] - 1;; next = link[next] - 1) {
      group_columns[written++] = next;
      if (link[next] == 0) break;
    }
    group_starts[++count] = written;
  }
  *group_count = count;
  return 0;
}

}  // namespace

extern "C" ZK_API int ZKgetBestBounds(SolverModel *model, double *lower, double *upper) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (!lower && !upper) return 0;
    return best_bounds(model, lower, upper);
  });
}

extern "C" ZK_API int ZKgetDuplicateColumns(SolverModel *model, int proportional, int *group_count,
                                            int *group_starts, int *group_columns) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !group_count || !group_starts || !group_columns)
      return ZKERR_NULL_POINTER;
    *group_count = 0;
    return duplicate_columns(model, proportional, group_count, group_starts, group_columns);
  });
}
