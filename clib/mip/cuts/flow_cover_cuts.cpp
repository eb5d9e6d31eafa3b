// The row and flow cover cut driver (see flow_cover_cuts.h).
#include "mip/cuts/flow_cover_cuts.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/knapsack_flow_cover.h"
#include "mip/cuts/lifted_flow_cover.h"
#include "mip/cuts/rounding_bound_substitution.h"
#include "mip/cuts/row_cut_methods.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// A slack coefficient above this is scaled to 1 before the slack is eliminated.
constexpr double kSlackScaleLimit = 100;
// Column flag of BbLpData: the column takes integral values although it is not integer.
constexpr int kColIntegerLike = 0x8;

// Model rows of these classes (binary knapsacks and the odd-binary rows) get no flow covers.
bool flow_covers_skip_class(const MipBnbContext *ctx, int row) {
  // Rows without a model index, or past the end of the class table, are not skipped and so do get
  // flow covers.
  if (row < 0 || row >= static_cast<int>(ctx->lpdata.row_class.size())) return false;
  switch (static_cast<unsigned char>(ctx->lpdata.row_class[row])) {
    case kRowBinaryKnapsack:
    case kRowOddBinaryForcing:
    case kRowOddBinary:
    case kRowOddBinaryForcingReversed:
      return true;
    default:
      return false;
  }
}

const double *row_slacks(const MipBnbContext *ctx) {
  const LpSolution *sol = ctx->model ? ctx->model->lp_solution : nullptr;
  return sol ? sol->slacks : nullptr;
}

// Rebuilds the counts from scratch. A slack entry counts as free and never as integer.
void recount_candidate(MipBnbContext *ctx, SeparationWorkspace *ws, CutCandidate *cand,
                       const double *x) {
  const int n = ctx->lpdata.col_count;
  cand->free_count = cand->int_count = cand->binary_count = cand->active_int_count = 0;
  for (int k = 0; k < cand->nnz; ++k) {
    const int j = cand->cols[k];
    if (j >= n) {
      ++cand->free_count;
      continue;
    }
    if (ws->lower[j] != ws->upper[j]) ++cand->free_count;
    const bool integer =
        bnb_int_index(ctx, j) >= 0 || (j < static_cast<int>(ctx->lpdata.col_flags.size()) &&
                                       (ctx->lpdata.col_flags[j] & kColIntegerLike));
    if (!integer) continue;
    ++cand->int_count;
    // The width of the range decides, so an integer column with bounds [3, 4] counts as well.
    if (ws->upper[j] - ws->lower[j] == 1) ++cand->binary_count;
    // The value is rounded to the nearest integer first: with a tolerance below 1, 0.4 becomes 0
    // and is not active, while 0.6 becomes 1 and is.
    if (static_cast<int>(std::fabs(x[j]) + 0.5) > ctx->settings.inttol) ++cand->active_int_count;
  }
}

// The flow covers of one pass, step 5.
struct FlowCoverPass {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const FlosPoint &pt;
  int max_cuts;
  int *cut_count;
  CutCandidate *cand;

  int flow(int d, int count, const int *cols, const double *coefs, double rhs) {
    return divbandb_flow_cut(ctx, ws, pt, d, count, cols, coefs, rhs, max_cuts, cut_count, cand, 1);
  }

  // With the slack appended only "FLOW" is tried. Otherwise the flow set version serves as a
  // fallback for when "FLOW" finds nothing, while the substituted row is tried whether or not it
  // did.
  void run(const FlowCoverRow &row, int d, int slack_added) {
    const int count = row.nnz + slack_added;
    const bool found = flow(d, count, row.cols, row.coefs, row.rhs) == 1;
    if (slack_added) return;
    if (!found) divbandb_flos_flow_set(ctx, ws, pt, row.nnz, d, row.rhs, row.cols, row.coefs, cand);
    if (row.nnz < kFlowCoverCopyRoom) substituted(row, d);
  }

  // "FLOW" once more on the row with its tight variable lower bounds substituted; the row's
  // entries are restored from a copy of at most kFlowCoverCopyRoom - 1 entries.
  void substituted(const FlowCoverRow &row, int d) {
    // These arrays have a fixed size; the length test in run() is what keeps the copies within
    // them.
    int saved_cols[kFlowCoverCopyRoom];
    double saved_coefs[kFlowCoverCopyRoom];
    std::copy(row.cols, row.cols + row.nnz, saved_cols);
    std::copy(row.coefs, row.coefs + row.nnz, saved_coefs);
    int count = row.nnz;
    double rhs = row.rhs;
    if (divbandb_substitute_tight_vlb(ctx, ws, &count, d, row.cols, row.coefs, &rhs, pt.x) ==
        kBoundsSubstituted)
      flow(d, count, row.cols, row.coefs, rhs);
    // The substitution works in place on the caller's row, which the opposite direction reads
    // next, so the entries are put back whatever it returned. The right-hand side was changed only
    // in a local copy.
    std::copy(saved_cols, saved_cols + row.nnz, row.cols);
    std::copy(saved_coefs, saved_coefs + row.nnz, row.coefs);
  }
};

// Steps 8 to 12: strengthening, the add and the count.
int insert_candidate(MipBnbContext *ctx, const FlowCoverRow &row, int max_cuts, int *cut_count,
                     const double *x, SeparationWorkspace *ws, double min_score,
                     CutStatistics *stats, CutCandidate *cand) {
  // Sense 0 means that no candidate is held, which is also how divbandb_flow_cover_drop_slack
  // withdraws one.
  if (cand->sense == 0 || !(cand->score > min_score)) return 0;
  const double *slacks = row_slacks(ctx);
  // A second strengthening runs only if the first one reported success, as it starts from the
  // coefficients the first one left.
  for (int pass = 0; pass < 2; ++pass)
    if (!cutgen_strengthen_cut(cand->nnz, cand->coefs, x, slacks, nullptr, &cand->rhs, cand->cols,
                               cand->sense, ctx->cuts.cut_small_tol, cand->tag, ctx, ws, 1))
      break;
  const int stored =
      divbandb_add_cut(ctx, max_cuts, cand->sense, ctx->settings.zero_tol, cand->rhs, cand->nnz,
                       cand->cols, cand->coefs, cut_count, 0, ws->row_rhs, 0, cand->tag) == 1;
  if (stored) divbandb_count_row_cut(stats, cand->tag);
  // The row is marked used even when the add stored nothing; only the statistics depend on a
  // stored cut.
  if (row.row >= 0) ws->row_used[row.row] = 1;
  return stored;
}

}  // namespace

// Replaces the slack s in the candidate by its row. From a x + sign s = row_rhs follows s = sign
// (row_rhs - a x), so with v = coefficient times sign the cut loses v a on the left and v row_rhs
// on the right. For the cut x1 + 2 s <= 5 and the row 3 x1 + x2 + s = 4 this gives -5 x1 - 2 x2 <=
// -3. A candidate without the slack stays as it is.
void divbandb_flow_cover_drop_slack(MipBnbContext *ctx, SeparationWorkspace *ws, CutCandidate *cand,
                                    int slack_col, double sign, int nnz, const int *row_cols,
                                    const double *row_coefs, double row_rhs, const double *x) {
  int at = -1;
  for (int k = 0; k < cand->nnz && at < 0; ++k)
    if (cand->cols[k] == slack_col) at = k;
  if (at < 0) return;
  double v = cand->coefs[at];
  for (int k = at + 1; k < cand->nnz; ++k) {
    cand->cols[k - 1] = cand->cols[k];
    cand->coefs[k - 1] = cand->coefs[k];
  }
  --cand->nnz;
  const double zero_tol = ctx->settings.zero_tol;
  const int n = ctx->lpdata.col_count;
  if (std::fabs(v) > zero_tol) {
    // Dividing the whole cut by a positive number keeps its sense and limits the multiplier of the
    // row: a slack coefficient of 250 becomes 1. The slack's entry has already left the arrays, so
    // v is scaled separately.
    if (std::fabs(v) > kSlackScaleLimit) {
      const double scale = std::fabs(v);
      cand->rhs /= scale;
      for (int k = 0; k < cand->nnz; ++k) cand->coefs[k] /= scale;
      v /= scale;
    }
    v *= sign;
    cand->rhs -= row_rhs * v;
    // The marks hold position + 1, with 0 for a column not in the cut. They let each row entry
    // find its partner directly and must be back at 0 before leaving, also when the candidate is
    // given up.
    for (int k = 0; k < cand->nnz; ++k)
      if (cand->cols[k] < n) ws->col_scratch[cand->cols[k]] = k + 1;
    bool complete = true;
    for (int k = 0; k < nnz; ++k) {
      const int j = row_cols[k];
      if (j >= n) continue;
      if (ws->col_scratch[j] > 0) {
        cand->coefs[ws->col_scratch[j] - 1] -= row_coefs[k] * v;
      } else if (cand->capacity > cand->nnz) {
        cand->cols[cand->nnz] = j;
        cand->coefs[cand->nnz++] = -row_coefs[k] * v;
        // Marking the appended column makes a repeated entry of the row merge into it instead of
        // being appended twice.
        ws->col_scratch[j] = cand->nnz;
      } else {
        complete = false;
      }
    }
    for (int k = 0; k < cand->nnz; ++k)
      if (cand->cols[k] < n) ws->col_scratch[cand->cols[k]] = 0;
    // A row term that found no room would leave a different inequality, so the whole candidate is
    // withdrawn. Sense 0 keeps insert_candidate from adding it.
    if (!complete) {
      cand->sense = 0;
      cand->score = 0;
      cand->nnz = 0;
      return;
    }
  }
  // The substitution can cancel coefficients, so entries within zero_tol are squeezed out while
  // keeping the order of the rest.
  int kept = 0;
  for (int k = 0; k < cand->nnz; ++k) {
    if (!(std::fabs(cand->coefs[k]) > zero_tol)) continue;
    cand->cols[kept] = cand->cols[k];
    cand->coefs[kept++] = cand->coefs[k];
  }
  cand->nnz = kept;
  recount_candidate(ctx, ws, cand, x);
}

int divbandb_flow_cover_cuts(MipBnbContext *ctx, const FlowCoverRow &row, int max_cuts,
                             int *cut_count, double *x, SeparationWorkspace *ws, double *lower,
                             RowCutBuffers *buffers, double min_score, CutStatistics *stats,
                             int cut_level, int use_slack, CutCandidate *cand, int insert) {
  // Without `insert` the caller's candidate keeps its content and score on entry, and the call
  // ends with 0 before anything from the candidate is strengthened or added.
  if (insert) cand->score = 0, cand->sense = 0, cand->nnz = 0;
  const int n = ctx->lpdata.col_count;
  const bool model_row = row.row >= 0;
  const bool equation = model_row && ctx->lpdata.row_sense[row.row] == kSenseEqual;
  const bool greater = model_row && ctx->lpdata.row_sense[row.row] == kSenseGreater;
  const double *slacks = row_slacks(ctx);
  FlosPoint pt;
  pt.x = x;
  pt.slacks = slacks;
  pt.min_score = min_score;
  pt.eps = ctx->cuts.cut_small_tol;
  pt.col_gub = divbandb_gub_groups(ctx, cut_level);
  // The lifted flow cover gets its bound-binary arrays: a flow whose only link is a two-column
  // row x - u y <= 0 (no direct link, as when the column has no finite bound of its own) is
  // switched by y; without them every such flow of a lot-sizing row has no binary.
  pt.bound_rows = true;
  FlowCoverPass covers{ctx, ws, pt, max_cuts, cut_count, cand};
  const bool flow_covers = (cut_level & kCutBitFlowCovers) && !flow_covers_skip_class(ctx, row.row);
  int slack_added = 0, d = row.direction;
  // Pass 0 reads the row in its own direction and pass 1 in the opposite one. An equation takes
  // both passes as it stands; an inequality reaches the second only as an equation completed by
  // its slack.
  for (int p = 0; p < 2; ++p) {
    const int count = row.nnz + slack_added;
    const int found =
        divbandb_row_cut_methods(d, row.coefs, x, slacks, row.rhs, count, row.cols, lower,
                                 ws->upper, buffers, cut_level, min_score, ctx->cuts.cut_small_tol,
                                 n, ctx, cand, p == 1 ? 1 : 0, equation && p == 0 ? 1 : 0, -1, ws);
    // The row is passed with its own nnz entries, without the appended slack, since that is the
    // form the slack is solved from.
    if (found && slack_added)
      divbandb_flow_cover_drop_slack(ctx, ws, cand, n + row.row, greater ? -1.0 : 1.0, row.nnz,
                                     row.cols, row.coefs, row.rhs, x);
    if (flow_covers) covers.run(row, d, slack_added);
    if (p == 0 && !equation) {
      // The reversed reading is tried only for a model row that is tight at the point, where the
      // slack it brings in is about 0.
      const bool tight = d > 0 && model_row && slacks &&
                         std::fabs(slacks[row.row]) <= ctx->cuts.bound_round_tol && use_slack;
      if (!tight) break;
      // The slack goes just behind the row's entries, so row.cols and row.coefs need room for nnz
      // + 1. row.nnz itself does not change, and the caller's row keeps its length. A >= row takes
      // -1, as a x - s = rhs.
      row.cols[row.nnz] = n + row.row;
      row.coefs[row.nnz] = greater ? -1.0 : 1.0;
      slack_added = 1;
    }
    d = -d;
  }
  if (!insert) return 0;
  return insert_candidate(ctx, row, max_cuts, cut_count, x, ws, min_score, stats, cand);
}
