// Two read-only looks at a model the way the MIP presolve sees it: the column bounds that bound
// propagation over the rows implies, and the groups of columns with coinciding (or proportional)
// coefficients.
#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "presolve/bb_tighten.h"
#include "model/duplicate_columns.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/solver_model.h"
#include "presolve/bbipdata.h"
#include "presolve/bblpdata.h"
#include "zunka.h"

namespace {

// Rounds of both tightening passes after the first, while the integer pass changes bounds.
constexpr int kMaxExtraRounds = 10;
constexpr double kDuplicateTol = 1e-10;

// Both records, released however the query ends.
struct BoundsRecords {
  BbLpData lp;
  BbIpData ip;
  ~BoundsRecords() {
    bbipdata_free(&ip);
    bblpdata_free(&lp);
  }
};

const int *or_null(const std::vector<int> &v) {
  return v.empty() ? nullptr : v.data();
}

int best_bounds(SolverModel *model, double *lower, double *upper) {
  const double zero_tol = model->lp_params->lp_aij_zerotol;
  const double feas_tol = model->lp_params->solver_feastol;
  const double int_tol = model->mip_params->mip_inttol;
  BoundsRecords r;
  ZK_CALL(bblpdata_create(model, 1, 1, &r.lp, 0, 0, 0, zero_tol, 0, 0));
  int not_integral = 0;
  ZK_CALL(bbipdata_create(model, &r.lp, 0, 0, 0, int_tol, 1e-9, &r.ip, 0, &not_integral));
  const int n = r.lp.col_count, m = r.lp.row_count;
  std::vector<double> work(2 * static_cast<size_t>(n) + m);
  const int *int_map = or_null(r.ip.int_map);
  int *int_lower = r.ip.int_lower.empty() ? nullptr : r.ip.int_lower.data();
  int *int_upper = r.ip.int_upper.empty() ? nullptr : r.ip.int_upper.data();
  if (!bblpdata_reset_rows_model(&r.lp, model, work.data(), 0, int_map, int_lower, int_upper))
    return ZKERR_INTERNAL_ERROR;
  std::vector<double> &lo = r.lp.lower, &up = r.lp.upper;
  const BbObjectiveLimits no_objective{0, -1e30, 1e30};
  for (int round = 0; round <= kMaxExtraRounds; ++round) {
    int count = 0, fixed = 0;
    if (bblpdata_tighten_bounds(&r.lp, lo.data(), up.data(), r.lp.rhs.data(), no_objective, int_map,
                                int_lower, int_upper, feas_tol, zero_tol, nullptr, nullptr, 0,
                                &count) < 0)
      break;
    if (r.ip.int_col_count == 0) break;
    if (bblpdata_tighten_int_bounds(&r.lp, BbIntTarget{model, 1, 0}, r.ip.int_col_count, int_tol,
                                    no_objective, r.ip.int_col_list.data(), int_map, int_lower,
                                    int_upper, r.lp.rhs.data(), lo.data(), up.data(), work.data(),
                                    nullptr, nullptr, &fixed) != 1)
      break;
  }
  if (upper) std::copy(up.begin(), up.begin() + n, upper);
  if (lower) std::copy(lo.begin(), lo.begin() + n, lower);
  return 0;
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
