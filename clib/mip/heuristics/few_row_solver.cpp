// The few-row root solver (see few_row_solver.h).
#include "mip/heuristics/few_row_solver.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/blocks/block_structure.h"
#include "mip/blocks/block_submodel.h"
#include "mip/blocks/row_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/candidate_check.h"
#include "mip/context/debug_solution.h"
#include "mip/context/search_stop.h"
#include "mip/heuristics/enumeration_search.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/small_solvers/one_row_solver.h"
#include "mip/small_solvers/small_rows_solver.h"
#include "mipdata/bblpdata_activity.h"
#include "model/query_model.h"
#include "model/solver_model.h"

namespace {

// Tries to settle a linear model at the root without branching. knapsolve_solve_root looks for
// independent blocks: with fewer than two the whole model goes to the one-row and small-rows
// solvers, otherwise BlockPath solves block after block and collects their values in one point. If
// every block is solved the point is offered as an incumbent; if not, the solved blocks are fixed
// in the context and the open ones are handed to the tree search. The verdict says whether the
// root is settled, while the return value carries errors separately.
constexpr int kSolverTypeEnumeration = 2;
constexpr int kOneRowRows = 4;
constexpr int kEnumerationRuns = 100;

// The factor is handed to both small solvers; it is 10 when the settings choose enumeration and 1
// otherwise.
int work_factor(const MipBnbContext *ctx) {
  return ctx->settings.solver_type == kSolverTypeEnumeration ? 10 : 1;
}

// Offers a point found for the whole model: only one that passes the candidate check settles the
// root, so that a point missed by rounding sends the model on to branch and bound instead of
// being read as infeasible.
int offer(MipBnbContext *ctx, const std::vector<double> &x, double objective, int *verdict) {
  if (!bandb_verdict_takes(bandb_search_verdict(ctx, x.data()))) {
    *verdict = kRootContinue;
    return 0;
  }
  int error = 0;
  // The objective passed in covers the column costs alone, so the model's constant is added here:
  // 40 with a constant of 2.5 is offered as 42.5.
  heuristic_offer_point(
      ctx, heuristic_point(x.data(), objective + ctx->lpdata.obj_constant, kFoundByFewRowSolver),
      &error);
  *verdict = kRootSettled;
  return error;
}

int solve_whole_model(MipBnbContext *ctx, int *verdict, double time_limit) {
  std::vector<double> rhs, lower, upper, costs;
  if (!knapsolve_residual_rhs_merged_bounds(ctx, &rhs, &lower, &upper, &costs)) {
    *verdict = 3;
    return ZKERR_OUT_OF_MEMORY;
  }
  const int f = work_factor(ctx);
  std::vector<double> x(ctx->lpdata.col_count, 0.0);
  double objective = 0;
  int status = -1;
  // With at most four rows the one-row solver gets the first try. Any result other than solved
  // falls through to the small-rows solver, which is also the only route for more rows.
  if (ctx->lpdata.row_count <= kOneRowRows) {
    if (const int rc =
            knapsolve_solve_one_row(ctx, rhs.data(), lower.data(), upper.data(), costs.data(),
                                    x.data(), &objective, f, &status, time_limit)) {
      *verdict = status;
      return rc;
    }
    if (status == kOneRowSolved) return offer(ctx, x, objective, verdict);
  }
  const int rc =
      knapsolve_solve_small_rows(ctx, lower.data(), upper.data(), rhs.data(), costs.data(),
                                 x.data(), &objective, f, &status, time_limit);
  // A programme that leaves no state proves the model infeasible: settled with nothing offered.
  *verdict = status == kSmallRowsInfeasible ? kRootSettled : status;
  // x holds a point to offer only when the status is solved and there was no error.
  if (rc == 0 && status == kSmallRowsSolved) return offer(ctx, x, objective, verdict);
  return rc;
}

// What one block holds.
struct BlockShape {
  // Each column is counted once as continuous, binary or general, so the three counts add up to
  // columns.
  int columns = 0, continuous = 0, binaries = 0, general = 0, rows = 0;
  // Sum of upper minus lower bound over the general integers; together with the binaries it
  // measures how large the block's search can be.
  double range_sum = 0;
  bool small_general = true;  // every general integer lies within [0, 100]
  int packing_rows = 0;
};

// The block path's working state.
class BlockPath {
 public:
  BlockPath(MipBnbContext *ctx, double time_limit) : ctx_(ctx), time_limit_(time_limit) {}
  int run(int blocks, const std::vector<int> &labels, int *verdict);

 private:
  MipBnbContext *ctx_;
  double time_limit_;
  // The first four describe the whole model and are filled by run. The block_ vectors have full
  // model length too, but are zero outside the block being solved.
  std::vector<double> rhs_, costs_, lower_, upper_, block_lower_, block_upper_, block_rhs_;
  // Block b owns columns_[begin_[b]] up to, but not including, columns_[begin_[b + 1]], and its
  // rows are laid out the same way. col_label_ keeps the labels as found, which count blocks from
  // 1.
  std::vector<int> begin_, columns_, row_begin_, rows_, col_label_;
  // One value per model column. Each solved block writes only its own columns, so the blocks'
  // results can be combined without conflict.
  std::vector<double> point_;
  int enumerations_ = 0;

  BlockShape shape_of(int b) const;
  bool submodel_fits(const BlockShape &s) const;
  int solve_block(int b, const BlockShape &s, int *result);
  int enumerate_block(int b, const BlockShape &s, int *result);
  void fix_block(int b);
  void build_open_blocks(int blocks, const std::vector<char> &solved) const;
};

// Bounds are read from lower_ and upper_, the copies made at the start of run, so a block's shape
// stays the same after fix_block has changed the context.
BlockShape BlockPath::shape_of(int b) const {
  const BbLpData &lp = ctx_->lpdata;
  BlockShape s;
  for (int q = begin_[b]; q < begin_[b + 1]; ++q) {
    const int j = columns_[q];
    s.columns += 1;
    if (bnb_int_index(ctx_, j) < 0) {
      s.continuous += 1;
    } else if (lower_[j] == 0 && upper_[j] == 1) {
      s.binaries += 1;
    } else {
      // Integer columns fixed by their bounds land here as well and add 0 to range_sum.
      s.general += 1;
      s.small_general = s.small_general && lower_[j] >= 0 && upper_[j] <= 100;
      s.range_sum += upper_[j] - lower_[j];
    }
  }
  s.rows = row_begin_[b + 1] - row_begin_[b];
  for (int q = row_begin_[b]; q < row_begin_[b + 1]; ++q) {
    // Without row classes every row counts as class 0.
    const int c = lp.row_class.empty() ? 0 : static_cast<unsigned char>(lp.row_class[rows_[q]]);
    if (c == kRowSetPacking || c == kRowSetPackingReversed) s.packing_rows += 1;
  }
  return s;
}

bool BlockPath::submodel_fits(const BlockShape &s) const {
  const int integers = s.binaries + s.general;
  // Three independent ways to be small. 12 binaries with one general integer pass the first test;
  // general integers of widths 4, 4 and 5 with 2 binaries sum to 15 and pass the third, however
  // many rows there are.
  const bool tiny = (s.general <= 1 && s.binaries <= 15) || (integers <= 5 && s.rows <= 5) ||
                    (s.small_general && s.range_sum + s.binaries <= 15);
  // Blocks with continuous columns take this route only when ctx_->orig_model is present.
  return tiny && s.continuous <= 1000 && (ctx_->orig_model || s.continuous == 0);
}

// The enumeration on one block, under bounds that fix every other column at 0 and with the rows
// outside the block at right-hand side 0. The context's bounds and row data are put back.
int BlockPath::enumerate_block(int b, const BlockShape &s, int *result) {
  MipBnbContext *ctx = ctx_;
  BbIpData &ip = ctx->ipdata;
  // Integer columns outside the block keep the range [0, 0], matching the zeros in block_lower_
  // and block_upper_. Both sets of bounds must agree, because the context holds integer bounds
  // twice.
  std::vector<int> int_lower(ip.int_col_count, 0), int_upper(ip.int_col_count, 0);
  for (int q = begin_[b]; q < begin_[b + 1]; ++q) {
    const int p = bnb_int_index(ctx, columns_[q]);
    if (p < 0) continue;
    int_lower[p] = ip.int_lower[p];
    int_upper[p] = ip.int_upper[p];
  }
  // The swap is its own inverse: the first call installs the block's bounds, the second puts the
  // context's back.
  auto swap_in = [&] {
    std::swap(ctx->node.col_lower, block_lower_);
    std::swap(ctx->node.col_upper, block_upper_);
    std::swap(ip.int_lower, int_lower);
    std::swap(ip.int_upper, int_upper);
  };
  // Row activities depend on the bounds, and the enumeration prunes by them, so they are
  // recomputed after each swap.
  auto recompute_rows = [&](const std::vector<double> &rhs) {
    for (int i = 0; i < ctx->lpdata.row_count; ++i)
      bblpdata_recompute_row(&ctx->lpdata, rhs.data(), ctx->node.col_lower.data(),
                             ctx->node.col_upper.data(), ip.int_map.data(), ip.int_lower.data(),
                             ip.int_upper.data(), i, nullptr);
  };
  swap_in();
  recompute_rows(block_rhs_);
  const double saved_limit = ctx->settings.timlim;
  const int saved_has_limit = ctx->settings.has_time_limit;
  // Larger blocks get a share of the presolve time, held between 1 and 10 s: 50 s of presolve asks
  // for 5 s, 200 s for 10 s.
  if (s.binaries > 15) {
    const double p = tstamp_seconds(ctx->stats.presolve_time);
    ctx->settings.timlim =
        bandb_time_budget(ctx, time_limit_, std::min(10.0, std::max(1.0, p / 10)));
    ctx->settings.has_time_limit = 1;
  }
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  // These are the smallest sizes knapsolve_enumerate accepts; with less it returns at once and
  // does no search.
  std::vector<int> iwork(n + m);
  std::vector<double> dwork(n + std::max(m, 2 * ip.int_col_count)), best(n, 0.0);
  int status = 0, found = 0;
  double objective = 0;
  // Runs in private mode and does not stop at the first leaf, so the best point for this block
  // comes back in best and nothing is offered as an incumbent for the whole model.
  int rc = knapsolve_enumerate(ctx, nullptr, nullptr, &status, iwork.data(), dwork.data(),
                               static_cast<int>(iwork.size()), static_cast<int>(dwork.size()), 0, 1,
                               &found, block_rhs_.data(), &objective, best.data());
  const bool budgeted = s.binaries > 15;
  // Limits, bounds and row data are restored before the return code is judged, so the error return
  // finds them restored too.
  ctx->settings.timlim = saved_limit;
  ctx->settings.has_time_limit = saved_has_limit;
  swap_in();
  recompute_rows(ctx->node.row_rhs);
  // Running out of the block's own short budget is no error for the caller; the block merely stays
  // open.
  if (rc == ZKERR_TIME_LIMIT && budgeted) rc = 0;
  *result = rc == 0 && status == 1 && found ? kBlockSolved : kBlockNothingLearned;
  // A search that ends without a leaf is reported as nothing learned, not as an infeasible block.
  if (*result == kBlockSolved)
    for (int q = begin_[b]; q < begin_[b + 1]; ++q) point_[columns_[q]] = best[columns_[q]];
  return rc;
}

// Solves block b; *result as the sub-model route reports it.
int BlockPath::solve_block(int b, const BlockShape &s, int *result) {
  *result = kBlockNothingLearned;
  const int n = ctx_->lpdata.col_count, m = ctx_->lpdata.row_count;
  // A block small enough for a sub-model is decided there, and the solvers below are not tried
  // after it.
  if (submodel_fits(s)) {
    std::vector<int> marks(m, 0), list(m);
    std::vector<double> buffer(n);
    return knapsolve_solve_block_submodel(
        ctx_, b, begin_.data(), columns_.data(), col_label_.data(), lower_.data(), upper_.data(),
        point_.data(), result, marks.data(), list.data(), buffer.data());
  }
  // Outside the block, columns are held at 0 and rows get right-hand side 0, so solvers written
  // for the whole model see only this block.
  block_lower_.assign(n, 0);
  block_upper_.assign(n, 0);
  block_rhs_.assign(m, 0);
  for (int q = begin_[b]; q < begin_[b + 1]; ++q) {
    block_lower_[columns_[q]] = lower_[columns_[q]];
    block_upper_[columns_[q]] = upper_[columns_[q]];
  }
  for (int q = row_begin_[b]; q < row_begin_[b + 1]; ++q) block_rhs_[rows_[q]] = rhs_[rows_[q]];
  const int f = work_factor(ctx_);
  std::vector<double> x(n, 0.0);
  double objective = 0;
  int status = -1;
  if (s.rows <= kOneRowRows) {
    ZK_CALL(knapsolve_solve_one_row(ctx_, block_rhs_.data(), block_lower_.data(),
                                    block_upper_.data(), costs_.data(), x.data(), &objective, f,
                                    &status, time_limit_));
  }
  if (status != kOneRowSolved)
    ZK_CALL(knapsolve_solve_small_rows(ctx_, block_lower_.data(), block_upper_.data(),
                                       block_rhs_.data(), costs_.data(), x.data(), &objective, f,
                                       &status, time_limit_));
  // One test serves both solvers: a one-row result is taken here only as long as kOneRowSolved and
  // kSmallRowsSolved have the same value.
  if (status == kSmallRowsSolved) {
    for (int q = begin_[b]; q < begin_[b + 1]; ++q) point_[columns_[q]] = x[columns_[q]];
    *result = kBlockSolved;
    return 0;
  }
  const int not_binary = s.columns - s.binaries;
  // Above 15 binaries, enumeration is tried only for purely binary blocks of at most 100 columns
  // where about half the rows are packing rows. 60 binaries in 30 rows qualify with 15 packing
  // rows but not with 14.
  const bool many_binaries =
      s.binaries > 15 && !(not_binary == 0 && s.binaries <= 100 && s.packing_rows >= s.rows / 2);
  // Returning here leaves *result at kBlockNothingLearned, so the block goes on to the tree
  // search.
  if (not_binary > 1 || many_binaries || enumerations_ > kEnumerationRuns) return 0;
  ++enumerations_;
  return enumerate_block(b, s, result);
}

// Fixes the columns of a solved block at its point, in the context (the row data told first)
// and in the working model.
void BlockPath::fix_block(int b) {
  MipBnbContext *ctx = ctx_;
  BbIpData &ip = ctx->ipdata;
  std::vector<int> cols;
  std::vector<double> values;
  for (int q = begin_[b]; q < begin_[b + 1]; ++q) {
    const int j = columns_[q];
    const int p = bnb_int_index(ctx, j);
    double v = point_[j];
    if (p >= 0) {
      // Rounding must precede the cast, which truncates: 2.9999999 would otherwise be fixed at 2
      // instead of 3.
      v = std::round(v);
      const int iv = static_cast<int>(v);
      // The row data needs the old bound as well as the new one, so it is told before the bound is
      // overwritten, and only when the value really changes.
      if (ip.int_lower[p] != iv) bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[p], iv);
      ip.int_lower[p] = iv;
      if (ip.int_upper[p] != iv) bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], iv);
      ip.int_upper[p] = iv;
    } else {
      if (ctx->node.col_lower[j] != v)
        bblpdata_lower_bound_changed(&ctx->lpdata, j, ctx->node.col_lower[j], v);
      if (ctx->node.col_upper[j] != v)
        bblpdata_upper_bound_changed(&ctx->lpdata, j, ctx->node.col_upper[j], v);
    }
    // Integer columns also have their entry in the node's bounds set here, in step with
    // ip.int_lower and ip.int_upper.
    ctx->node.col_lower[j] = ctx->node.col_upper[j] = v;
    point_[j] = v;
    cols.push_back(j);
    values.push_back(v);
  }
  const int count = static_cast<int>(cols.size());
  mipdebug_check_part_fixing(ctx, count, cols.data(), values.data(), costs_.data(),
                             "few-row block solver");
  bandb_modify_lower_bounds(ctx, count, cols.data(), values.data());
  bandb_modify_upper_bounds(ctx, count, cols.data(), values.data());
}

int BlockPath::run(int blocks, const std::vector<int> &labels, int *verdict) {
  MipBnbContext *ctx = ctx_;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  // Copies are taken because fix_block later changes the bounds in the context.
  lower_ = ctx->node.col_lower;
  upper_ = ctx->node.col_upper;
  if (!knapsolve_residual_rhs(ctx, &rhs_, lower_.data(), upper_.data(), &costs_)) {
    *verdict = 3;
    return ZKERR_OUT_OF_MEMORY;
  }
  // Labels hold the n columns first and the m rows after them.
  col_label_.assign(labels.begin(), labels.begin() + n);
  // Label b is counted in slot b, one past the block's own index, so that the running sum turns
  // counts into start positions. Column labels 1, 2, 1 give counts 0, 2, 1, then starts 0, 2, 3,
  // and columns_ becomes 0, 2, 1.
  begin_.assign(blocks + 1, 0);
  row_begin_.assign(blocks + 1, 0);
  for (int j = 0; j < n; ++j)
    if (labels[j] > 0) begin_[labels[j]] += 1;
  for (int i = 0; i < m; ++i)
    if (labels[n + i] > 0) row_begin_[labels[n + i]] += 1;
  for (int b = 0; b < blocks; ++b) {
    begin_[b + 1] += begin_[b];
    row_begin_[b + 1] += row_begin_[b];
  }
  columns_.assign(begin_[blocks], 0);
  rows_.assign(row_begin_[blocks], 0);
  // The write positions advance in separate copies, which leaves begin_ and row_begin_ intact as
  // block limits.
  std::vector<int> fill(begin_.begin(), begin_.end() - 1),
      row_fill(row_begin_.begin(), row_begin_.end() - 1);
  for (int j = 0; j < n; ++j)
    if (labels[j] > 0) columns_[fill[labels[j] - 1]++] = j;
  for (int i = 0; i < m; ++i)
    if (labels[n + i] > 0) rows_[row_fill[labels[n + i] - 1]++] = i;
  // Columns without a label belong to no block and keep this lower bound in the offered point.
  point_ = lower_;

  int rc = 0, unsolved = 0;
  bool infeasible = false;
  std::vector<char> solved(blocks, 0);
  for (int b = 0; b < blocks && rc == 0 && !infeasible; ++b) {
    const BlockShape s = shape_of(b);
    int result = kBlockNothingLearned;
    // A block of continuous columns alone is not tried and counts as unsolved, so the model then
    // continues to branch and bound.
    if (s.continuous < s.columns) rc = solve_block(b, s, &result);
    // One infeasible block makes the whole model infeasible, so the remaining blocks are skipped.
    if (result == kBlockInfeasible) infeasible = true;
    solved[b] = result == kBlockSolved;
    if (!solved[b]) ++unsolved;
    if (rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT) break;
  }
  // No solved block has been fixed yet at this point, so an error does not leave a partial fixing
  // behind.
  if (rc != 0) return rc;
  if (infeasible) {
    *verdict = kRootSettled;
    return 0;
  }
  if (unsolved == 0) {
    double objective = 0;
    for (int j = 0; j < n; ++j) objective += costs_[j] * point_[j];
    return offer(ctx, point_, objective, verdict);
  }
  // Fixing waits until all blocks have been tried, and is needed only when some stayed open.
  for (int b = 0; b < blocks; ++b)
    if (solved[b]) fix_block(b);
  *verdict = kRootContinue;
  build_open_blocks(blocks, solved);
  return 0;
}

// The blocks left open that hold an integer column become the blocks of the tree search (when
// there are two or more of them); without the memory for them the search takes the model whole.
void BlockPath::build_open_blocks(int blocks, const std::vector<char> &solved) const {
  std::vector<std::vector<int>> open;
  for (int b = 0; b < blocks; ++b) {
    if (solved[b]) continue;
    const BlockShape s = shape_of(b);
    // Blocks without integer columns offer nothing to branch on and are not passed to the tree
    // search as blocks.
    if (s.continuous == s.columns) continue;
    open.emplace_back(columns_.begin() + begin_[b], columns_.begin() + begin_[b + 1]);
  }
  knapsolve_build_block_structure(ctx_, open);
}

}  // namespace

int knapsolve_solve_root(MipBnbContext *ctx, int *verdict, double time_limit) {
  *verdict = kRootContinue;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  // Crossed bounds beyond the tolerance end the attempt with kRootContinue and no error, leaving
  // the model to the normal search.
  for (int j = 0; j < n; ++j)
    if (ctx->node.col_lower[j] > ctx->node.col_upper[j] + ctx->settings.feas_tol) return 0;
  if (!ctx->lpdata.row_matrix || ctx->lpdata.has_nonlinear) return 0;
  try {
    // Sizes are widened to size_t before doubling so that large models do not overflow int.
    std::vector<int> labels(2 * static_cast<size_t>(n) + m), scratch(2 * static_cast<size_t>(m));
    const int blocks =
        knapsolve_find_blocks(ctx, labels.data(), scratch.data(), static_cast<int>(scratch.size()),
                              ctx->node.col_lower.data(), ctx->node.col_upper.data(), nullptr);
    // A single block gains nothing from the block path, so the model is solved whole.
    if (blocks < 2) return solve_whole_model(ctx, verdict, time_limit);
    BlockPath path(ctx, time_limit);
    return path.run(blocks, labels, verdict);
  } catch (const std::bad_alloc &) {
    *verdict = 3;
    return ZKERR_OUT_OF_MEMORY;
  }
}

int knapsolve_few_row_run(const MipView &view, HeuristicCall &call) {
  int verdict = kRootContinue;
  const int rc = knapsolve_solve_root(view.records, &verdict, call.time_limit);
  // The result is 1 for any settled root, including one proved infeasible where no point was
  // offered. Every other verdict gives 0, and errors travel in the return value.
  call.result = verdict == kRootSettled ? 1 : 0;
  return rc;
}
