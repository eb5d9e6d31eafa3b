// The remaining problem of a node (see remaining_problem.h).
#include "mip/heuristics/remaining_problem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "dispatch/basis_install.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/heuristic_family.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Decides whether a node's subtree is small enough to be solved at once, and solves it. One pass
// over the columns gives the counts, the tests on them run from cheap to costly, and the solve
// goes through the heuristic family with the basis saved before and reloaded after. The counts
// must belong to the current node, because the singleton test reads the same bounds again.
constexpr int kSubtreeLevel = 1;

int entries_of(const SparseMatrix *cols, int j) {
  return cols ? cols->start[j + 1] - cols->start[j] : 0;
}

// A negative index encodes its row as -row - 1, so -1 is row 0 and -4 is row 3.
int row_of(int index) {
  return index < 0 ? -index - 1 : index;
}

// Whether the free columns are all singletons: no free continuous or general column of several
// rows, and no two singleton columns in one row.
bool all_singletons(const MipBnbContext *ctx, const RemainingCounts &c) {
  if (c.continuous > 0 || c.general > 0) return false;
  // A single singleton column has no other to share a row with, so the scan and its allocation are
  // skipped.
  if (c.singleton_cols < 2) return true;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const SolverModel *model = ctx->model;
  std::vector<char> used(static_cast<size_t>(ctx->lpdata.row_count), 0);
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const int p = bnb_int_index(ctx, j);
    // The difference is taken in long long because bounds near both ends of int would overflow it.
    // Integer columns of range 1 do not count as free here.
    const bool free =
        p < 0 ? model->lower[j] < model->upper[j]
              : static_cast<long long>(ctx->ipdata.int_upper[p]) - ctx->ipdata.int_lower[p] > 1;
    // Without a matrix entries_of gives 0, so this test also keeps cols from being dereferenced
    // when null.
    if (!free || entries_of(cols, j) != 1) continue;
    const int r = row_of(cols->index[cols->start[j]]);
    if (r >= ctx->lpdata.row_count) continue;
    if (used[r]) return false;
    used[r] = 1;
  }
  return true;
}

// The most range-one columns a subtree may hold after `runs` subtree solves.
int range_one_limit(int runs) {
  if (runs < 3) return 10;
  if (runs < 10) return 9;
  if (runs < 100) return 8;
  if (runs < 1000) return 7;
  // No count is at most -1, so after 1000 runs no further subtree is wanted.
  return -1;
}

}  // namespace

RemainingCounts bandb_remaining_counts(const MipBnbContext *ctx) {
  RemainingCounts c;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const SolverModel *model = ctx->model;
  const BbIpData &ip = ctx->ipdata;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const int p = bnb_int_index(ctx, j);
    const int entries = entries_of(cols, j);
    if (p < 0) {
      if (model->lower[j] >= model->upper[j]) continue;
      // Exactly one entry makes a singleton; every other number, zero included, goes to the second
      // counter.
      ++(entries == 1 ? c.singleton_cols : c.continuous);
      continue;
    }
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (range == 0) {
      // The integer bounds are those of the node, while col_lower and col_upper still show the
      // range before branching.
      if (ctx->node.col_upper[j] - ctx->node.col_lower[j] == 1) ++c.near_fixed;
    } else if (range == 1) {
      ++c.range_one;
    } else {
      ++(entries == 1 ? c.singleton_cols : c.general);
    }
  }
  return c;
}

bool bandb_subtree_near_bound(const MipBnbContext *ctx, double objective) {
  const double lambda = std::min(ctx->settings.half_const, 0.001);
  const double bb = ctx->bounds.best_bound, cf = ctx->incumbent.incumbent_obj;
  // With lambda 0.001, bound 100 and incumbent 200 the limit is 99.9 + 0.2 = 100.1: an objective
  // of 100.05 passes, 100.2 does not.
  const double cg = (1 - lambda) * bb + lambda * cf;
  return cg > objective;
}

bool bandb_subtree_wanted(const MipBnbContext *ctx, const RemainingCounts &c, double objective,
                          int depth, int runs) {
  const int mode = ctx->settings.enum_heu_mode;
  if ((mode != 2 && mode != 4) || ctx->lpdata.has_nonlinear) return false;
  const int b = c.range_one;
  // This leaves 4 up to the limit for the number of runs, so 4 to 7 after 500 runs.
  if (c.general != 0 || b >= 11 || b > range_one_limit(runs) || b <= 3) return false;
  // From 11 near-fixed columns on, b no longer matters. Below that their double must exceed b: for
  // b = 8, four are refused (8 <= 8) and five pass.
  if (c.near_fixed <= 1 || (c.near_fixed <= 10 && 2 * c.near_fixed <= b)) return false;
  if (!bandb_subtree_near_bound(ctx, objective)) return false;
  const int continuous_cols = ctx->lpdata.col_count - ctx->ipdata.int_col_count;
  if (continuous_cols >= 100 && b <= 4 && depth >= 10) return false;
  // Last, since it may allocate and walk all columns again.
  return !all_singletons(ctx, c);
}

int bandb_solve_subtree(MipBnbContext *ctx, int *settled) {
  *settled = 0;
  SolverModel *model = ctx->model;
  // The basis covers the rows and the cut rows lent to the model; it is loaded again only onto
  // the same rows.
  const int rows = lpsolution_row_count(model);
  std::vector<int> col_status(static_cast<size_t>(model->num_cols));
  std::vector<int> row_status(static_cast<size_t>(rows) + 1);
  const bool with_basis =
      !ctx->lpdata.has_nonlinear && query_basis_with_cut_rows(model, col_status.data(), row_status.data()) == 0;
  HeuristicCall call;
  call.mode = kSubtreeLevel;
  const int rc = heuristic_run(ctx, HeuristicId::kSwitchedSubmip, MipCallPlace::kTreeSearch, call);
  const int outcome = call.result;
  // The reload stands before every return below, so an error or interrupt also leaves the node its
  // basis.
  if (with_basis && lpsolution_row_count(model) == rows)
    load_install_basis(model, col_status.data(), row_status.data());
  if (rc == ZKERR_USER_INTERRUPT || rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_BRANCH_LIMIT)
    return rc;
  // *settled is still 0 here, which sends the node to ordinary branching.
  if (rc != 0) return 0;
  if (outcome == 2) return ZKERR_USER_INTERRUPT;
  *settled = outcome == 0 ? 1 : 0;
  return 0;
}
