// The cuts of an aggregated row (see aggregated_row_cuts.h).
#include "mip/aggregated_row_cuts.h"

#include <algorithm>
#include <cmath>

#include "mip/add_cut.h"
#include "mip/bnb_context.h"
#include "mip/cut_slack_elimination.h"
#include "mip/cut_statistics.h"
#include "mip/flow_cover_cuts.h"
#include "mip/knapsack_flow_cover.h"
#include "mip/lifted_flow_cover.h"
#include "mip/rounding_bound_substitution.h"
#include "mip/row_cut_methods.h"
#include "mip/separation_workspace.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Row kinds of the row cut methods: an ordinary row, and a row over its slack columns, which
// is an equation (the mixed-integer roundings read it so).
constexpr int kRowKindOrdinary = 0;
constexpr int kRowKindWithSlacks = 1;

const double *relaxation_slacks(const MipBnbContext *ctx) {
  const LpSolution *sol = ctx->model ? ctx->model->lp_solution : nullptr;
  return sol ? sol->slacks : nullptr;
}

// The trials of one direction of the row, all offering to the call's candidate.
struct RowTrials {
  const AggregatedRowCall &call;
  const AggregatedRow &row;
  int n;

  int scratch_size() const { return call.buffers->work_room; }

  void row_methods(int direction, int count, const int *cols, double *coefs, double rhs,
                   int kind) const {
    MipBnbContext *ctx = call.ctx;
    divbandb_row_cut_methods(direction, coefs, call.x, relaxation_slacks(ctx), rhs, count, cols,
                             call.lower, call.ws->upper, call.buffers, call.cut_bits, call.sep_tol,
                             ctx->cuts.cut_small_tol, n, ctx, call.cut, kind, 0, -1, call.ws);
  }

  FlosPoint point() const {
    FlosPoint pt;
    pt.x = call.x;
    pt.slacks = relaxation_slacks(call.ctx);
    pt.min_score = call.sep_tol;
    pt.eps = call.ctx->cuts.cut_small_tol;
    return pt;
  }

  // The lifted flow cover offered to the candidate; 1 when it took a cut.
  int lifted_flow_cover(int direction) const {
    if (!(call.cut_bits & kCutBitFlowCovers) || call.dbl_room < row.nnz) return 0;
    int unused_count = 0;
    return divbandb_flow_cut(call.ctx, call.ws, point(), direction, row.nnz, row.cols, row.coefs,
                             row.rhs, call.room, &unused_count, call.cut, 1);
  }

  void knapsack_flow_cover(int direction) const {
    if (!(call.cut_bits & kCutBitFlowCovers) || call.dbl_room < 2 * row.nnz) return;
    divbandb_flos_flow_set(call.ctx, call.ws, point(), row.nnz, direction, row.rhs, row.cols,
                           row.coefs, call.cut);
  }

  // The row cut methods on a copy of the row with its tight bounds substituted (round 0, no
  // retry). The copy may gain one binary per column, and the substitution's positions take n
  // ints behind it.
  void substituted(int direction) const {
    if (scratch_size() < 3 * row.nnz) return;
    const int copy_room = row.nnz + n;
    if (call.int_room < copy_room + n || call.dbl_room < copy_room) return;
    int *cols = call.int_scratch;
    double *coefs = call.dbl_scratch;
    int count = 0;
    for (int k = 0; k < row.nnz; ++k) {
      if (!(std::fabs(row.coefs[k]) > call.ctx->settings.zero_tol)) continue;
      cols[count] = row.cols[k];
      coefs[count++] = row.coefs[k];
    }
    double rhs = row.rhs;
    if (divbandb_substitute_tight_bounds(call.ctx, call.ws, &count, direction, cols, coefs, &rhs,
                                         call.x, cols + copy_room, 0, 0) != kBoundsSubstituted ||
        count == 0)
      return;
    row_methods(direction, count, cols, coefs, rhs, kRowKindOrdinary);
  }

  void run(int direction, bool first_pass, int skip_first) const {
    const int kind = call.slack_mode ? kRowKindWithSlacks : kRowKindOrdinary;
    if (!skip_first) row_methods(direction, row.nnz, row.cols, row.coefs, row.rhs, kind);
    const int lifted = lifted_flow_cover(direction);
    if (first_pass && !lifted) knapsack_flow_cover(direction);
    substituted(direction);
  }
};

bool holds_cut(const AggregatedRowCall &call) {
  return call.cut->sense != 0 && call.cut->score > call.sep_tol;
}

// Rewrites the held cut over structural columns in the call's scratch and offers it to the pool.
int store_held_cut(const AggregatedRowCall &call, int n) {
  const CutCandidate &cut = *call.cut;
  const int room = std::max(n, cut.nnz);
  if (call.int_room < room + n || call.dbl_room < room + n) return kFinalCutNone;
  int *cols = call.int_scratch;
  double *coefs = call.dbl_scratch;
  std::copy(cut.cols, cut.cols + cut.nnz, cols);
  std::copy(cut.coefs, cut.coefs + cut.nnz, coefs);
  int nnz = cut.nnz;
  double rhs = cut.rhs;
  MipBnbContext *ctx = call.ctx;
  if (!divbandb_cut_eliminate_slacks(ctx, call.ws, &rhs, &nnz, cols, coefs, cols + room,
                                     coefs + room, cut.sense, call.x) ||
      nnz == 0)
    return kFinalCutNone;
  if (divbandb_add_cut(ctx, call.room, cut.sense, ctx->settings.zero_tol, rhs, nnz, cols, coefs,
                       call.round_cuts, 0, call.ws->row_rhs, 0, cut.tag) != 1)
    return kFinalCutNone;
  divbandb_count_row_cut(call.stats, cut.tag);
  return kFinalCutStored;
}

}  // namespace

int divbandb_aggregated_row_final_cut(const AggregatedRowCall &call, const AggregatedRow &row,
                                      int add, int skip_first) {
  const int n = call.ctx->lpdata.col_count;
  const RowTrials trials{call, row, n};
  if (2 * row.nnz < trials.scratch_size()) {
    trials.run(row.direction, true, skip_first);
    if (call.slack_mode) trials.run(-row.direction, false, skip_first);
  }
  if (!holds_cut(call)) return kFinalCutNone;
  if (!add) return kFinalCutHeld;
  return store_held_cut(call, n);
}
