// The cuts of an aggregated row (see aggregated_row_cuts.h).
#include "mip/cuts/aggregated_row_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_slack_elimination.h"
#include "mip/cuts/flow_cover_cuts.h"
#include "mip/cuts/knapsack_flow_cover.h"
#include "mip/cuts/lifted_flow_cover.h"
#include "mip/cuts/rounding_bound_substitution.h"
#include "mip/cuts/row_cut_methods.h"
#include "mipdata/bb_records.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Row kinds of the row cut methods: an ordinary row, and a row over its slack columns, which
// is an equation (the mixed-integer roundings read it so).
constexpr int kRowKindOrdinary = 0;
constexpr int kRowKindWithSlacks = 1;

// The trials of one direction of the row, all offering to the call's candidate.
struct RowTrials {
  const AggregatedRowCall &call;
  const AggregatedRow &row;
  int n;

  int scratch_size() const { return call.buffers->work_room; }

  void row_methods(int direction, int count, const int *cols, double *coefs, double rhs,
                   int kind) const {
    MipBnbContext *ctx = call.ctx;
    divbandb_row_cut_methods(direction, coefs, call.x, mip_relaxation_slacks(ctx), rhs, count, cols,
                             call.lower, call.ws->upper, call.buffers, call.cut_bits, call.sep_tol,
                             ctx->cuts.cut_small_tol, n, ctx, call.cut, kind, 0, -1, call.ws);
  }

  FlosPoint point() const {
    FlosPoint pt;
    pt.x = call.x;
    pt.slacks = mip_relaxation_slacks(call.ctx);
    pt.min_score = call.sep_tol;
    pt.eps = call.ctx->cuts.cut_small_tol;
    pt.col_gub = divbandb_gub_groups(call.ctx, call.cut_bits);
    pt.bound_rows = true;  // as the row and flow cover driver gives them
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

}  // namespace

int divbandb_offer_held_cut(const AggregatedRowCall &call) {
  MipBnbContext *ctx = call.ctx;
  const CutCandidate &cut = *call.cut;
  const int n = ctx->lpdata.col_count;
  const int room = std::max(n, cut.nnz);
  if (call.int_room < room + n || call.dbl_room < room + n) return 0;
  int *cols = call.int_scratch;
  double *coefs = call.dbl_scratch;
  std::copy(cut.cols, cut.cols + cut.nnz, cols);
  std::copy(cut.coefs, cut.coefs + cut.nnz, coefs);
  int nnz = cut.nnz;
  double rhs = cut.rhs;
  const int sense = cut.sense < 0 ? kSenseGreater : kSenseLess;
  if (!divbandb_cut_eliminate_slacks(ctx, call.ws, &rhs, &nnz, cols, coefs, cols + room,
                                     coefs + room, sense, call.x) ||
      nnz == 0)
    return 0;
  const int rc = divbandb_add_cut(ctx, call.room, sense, ctx->settings.zero_tol, rhs, nnz, cols,
                                  coefs, call.round_cuts, 0, call.ws->row_rhs, 0, cut.tag);
  if (rc == 1) divbandb_count_row_cut(call.stats, cut.tag);
  return rc;
}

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
  return divbandb_offer_held_cut(call) == 1 ? kFinalCutStored : kFinalCutNone;
}

namespace {

// The substituted row is not offered when the point violates it by more than this many
// bound_round_tol (|rhs| + 1).
constexpr double kSubstitutedViolationFactor = 100;

bool is_inequality_row(const MipBnbContext *ctx, int r) {
  if (r < 0 || r >= static_cast<int>(ctx->lpdata.row_sense.size())) return false;
  const int sense = ctx->lpdata.row_sense[r];
  return sense == kSenseLess || sense == kSenseGreater;
}

// Appends the slack columns of the list's inequality rows; false when the scratch gate or the
// row's room leaves no place for the next one.
bool append_slack_columns(const AggregatedRowCall &call, AggregatedRow *row,
                          const AggregationRows &rows, int *count) {
  const MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count;
  for (int t = 0; t < rows.count; ++t) {
    const int r = rows.rows[t];
    if (!is_inequality_row(ctx, r) || !(std::fabs(rows.lam[r]) > ctx->settings.zero_tol)) continue;
    if (!(2 * (*count + 1) < call.buffers->work_room) || *count >= row->capacity) return false;
    row->cols[*count] = n + r;
    row->coefs[(*count)++] = rows.lam[r];
  }
  return true;
}

// By how much the point lies inside the row read in direction d over its structural columns.
double room_at_point(const AggregatedRowCall &call, int d, int count, const int *cols,
                     const double *coefs, double rhs) {
  const int n = call.ctx->lpdata.col_count;
  const double s = d < 0 ? -1.0 : 1.0;
  double room = s * rhs;
  for (int k = 0; k < count; ++k)
    if (cols[k] < n) room -= s * coefs[k] * call.x[cols[k]];
  return room;
}

// Rounds 0 and 1 of the bound substitution on copies of the row's non-zero entries, each
// offered to the row cut methods unless the point violates it clearly.
void substitution_trials(const AggregatedRowCall &call, const RowTrials &trials,
                         const AggregatedRow &row, int count) {
  const int n = call.ctx->lpdata.col_count;
  const int copy_room = count + n;
  if (call.int_room < count + copy_room + n || call.dbl_room < count + copy_room) return;
  int *base_cols = call.int_scratch, *cols = base_cols + count, *positions = cols + copy_room;
  double *base_coefs = call.dbl_scratch, *coefs = base_coefs + count;
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    if (row.coefs[k] == 0) continue;
    base_cols[kept] = row.cols[k];
    base_coefs[kept++] = row.coefs[k];
  }
  const double tol = kSubstitutedViolationFactor * call.ctx->cuts.bound_round_tol;
  for (int round = 0; round < 2; ++round) {
    std::copy(base_cols, base_cols + kept, cols);
    std::copy(base_coefs, base_coefs + kept, coefs);
    int sub_count = kept;
    double rhs = row.rhs;
    if (divbandb_substitute_tight_bounds(call.ctx, call.ws, &sub_count, row.direction, cols, coefs,
                                         &rhs, call.x, positions, round, 0) != kBoundsSubstituted ||
        sub_count == 0)
      continue;
    if (room_at_point(call, row.direction, sub_count, cols, coefs, rhs) <
        -tol * (std::fabs(rhs) + 1))
      continue;
    trials.row_methods(row.direction, sub_count, cols, coefs, rhs, kRowKindOrdinary);
  }
}

// The lifted flow cover storing its cut itself, counted by its tag.
void stored_flow_cover(const AggregatedRowCall &call, const RowTrials &trials, int d, int count,
                       const AggregatedRow &row) {
  if (!(call.cut_bits & kCutBitFlowCovers) || call.dbl_room < count) return;
  if (divbandb_flow_cut(call.ctx, call.ws, trials.point(), d, count, row.cols, row.coefs, row.rhs,
                        call.room, call.round_cuts, nullptr, 1) == 1)
    divbandb_count_row_cut(call.stats, "FLOW");
}

}  // namespace

int divbandb_try_aggregated_row_cuts(const AggregatedRowCall &call, AggregatedRow *row,
                                     const AggregationRows &rows, int attempt, int trial) {
  MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count;
  for (int k = 0; k < row->nnz; ++k)
    if (std::fabs(row->coefs[k]) <= ctx->settings.zero_tol) row->coefs[k] = 0;
  int count = row->nnz;
  if (call.slack_mode && !append_slack_columns(call, row, rows, &count)) return 0;
  const int work_room = call.buffers->work_room;
  if (2 * count >= work_room) return 0;
  const RowTrials trials{call, *row, n};
  const int kind = call.slack_mode ? kRowKindWithSlacks : kRowKindOrdinary;
  const bool slacks_appended = count > row->nnz;
  const int d = row->direction;
  if (attempt > 0) {
    trials.row_methods(d, count, row->cols, row->coefs, row->rhs, kind);
    if (trial) stored_flow_cover(call, trials, d, count, *row);
    if (slacks_appended) {
      trials.row_methods(-d, count, row->cols, row->coefs, row->rhs, kRowKindWithSlacks);
      stored_flow_cover(call, trials, -d, count, *row);
    }
  }
  if (4 * count > work_room || !trial) return 0;
  substitution_trials(call, trials, *row, count);
  return 1;
}

namespace {

constexpr int kRowLinkMaxColumns = 2;

struct BoundingLiteral {
  int column = -1;
  bool complement = false;
};

// The column behind a variable bound link code (1-based, n + k + 1 the complement of column k).
BoundingLiteral bounding_literal(int code, int n) {
  if (code <= 0 || code > 2 * n) return {};
  const int k = code - 1;
  return {k < n ? k : k - n, k >= n};
}

// Adds c to the coefficient of structural column j, appending it when it is not in the row;
// false when it was eliminated or the row has no room.
bool add_to_column(AggregatedRow *row, int *posmap, int j, double c) {
  if (posmap[j] >= 0) {
    row->coefs[posmap[j]] += c;
    return true;
  }
  if (posmap[j] != kAggregationAbsent || row->nnz >= row->capacity) return false;
  posmap[j] = row->nnz;
  row->cols[row->nnz] = j;
  row->coefs[row->nnz++] = c;
  return true;
}

struct VboundSubstitution {
  const AggregatedRowCall &call;
  AggregatedRow *row;
  double sign;
  int *posmap;
  int need_integral;
  int n;

  const SeparationWorkspace &ws() const { return *call.ws; }

  bool usable_binary(int y) const {
    if (ws().lower[y] == ws().upper[y] || ws().lower[y] != 0) return false;
    if (!need_integral) return true;
    double whole = 0;
    const double frac = std::fabs(std::modf(call.x[y], &whole));
    const double tol = call.ctx->cuts.cut_small_tol;
    return frac <= tol || frac >= 1 - tol;
  }

  // The term a * factor * literal replaces a x_j.
  bool move_onto(const BoundingLiteral &lit, double amount) {
    if (!lit.complement) return add_to_column(row, posmap, lit.column, amount);
    if (!add_to_column(row, posmap, lit.column, -amount)) return false;
    row->rhs -= amount;
    return true;
  }

  bool by_variable_bound(int j, double a, bool upper_side, int code) {
    const BoundingLiteral lit = bounding_literal(code, n);
    if (lit.column < 0) return false;
    const double y = lit.complement ? 1 - call.x[lit.column] : call.x[lit.column];
    const double tol = call.ctx->cuts.bound_round_tol;
    double factor = 0;
    if (upper_side) {
      const bool scaled = (ws().col_marks[j] & kColMarkScaledBound) && ws().vub_coef[j] != 0;
      factor = scaled ? ws().vub_coef[j] : sepwork_vub_capacity(ws(), j);
      if (call.x[j] > factor * y + tol || y < tol) return false;
      if (!scaled && ws().upper[lit.column] > 1) return false;
    } else {
      factor = sepwork_vlb_coef(ws(), j);
      if (factor == 0 || y * factor - tol > call.x[j]) return false;
    }
    if (!usable_binary(lit.column)) return false;
    return move_onto(lit, a * factor);
  }

  // x_j bounded through row r, S x_j + v x_k (sense) R over its unfixed columns, from the side
  // the coefficient needs.
  bool by_row(int j, double a, bool upper_side, int r) {
    const SparseMatrix *rm = call.ctx->lpdata.row_matrix;
    if (!rm || r < 0 || r >= rm->num_vectors) return false;
    int k = -1, found = 0;
    double S = 0, v = 0;
    for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
      const int c = lmatrix_plain_index(rm->index[p]);
      if (ws().lower[c] == ws().upper[c]) continue;
      if (++found > kRowLinkMaxColumns) return false;
      if (c == j) {
        S = rm->value[p];
      } else {
        k = c;
        v = rm->value[p];
      }
    }
    if (found != kRowLinkMaxColumns || S == 0 || k < 0) return false;
    const int sense = call.ctx->lpdata.row_sense[r];
    const bool bounds_above = sense == kSenseEqual || (sense == kSenseLess) == (S > 0);
    const bool bounds_below = sense == kSenseEqual || (sense == kSenseGreater) == (S > 0);
    if (upper_side ? !bounds_above : !bounds_below) return false;
    if (posmap[k] < 0 && posmap[k] != kAggregationAbsent) return false;
    if (!add_to_column(row, posmap, k, -a * v / S)) return false;
    row->rhs -= a * ws().row_rhs[r] / S;
    return true;
  }

  bool substitute(int pos) {
    const int j = row->cols[pos];
    const double a = row->coefs[pos];
    if (j >= n || posmap[j] < 0 || ws().lower[j] == ws().upper[j] ||
        bnb_int_index(call.ctx, j) >= 0 || !(std::fabs(a) > call.ctx->settings.zero_tol))
      return false;
    const bool upper_side = sign * a < 0;
    const int code = upper_side ? ws().vub_link[j] : ws().vlb_link[j];
    if (code == 0) return false;
    const bool done =
        code > 0 ? by_variable_bound(j, a, upper_side, code) : by_row(j, a, upper_side, ~code);
    if (!done) return false;
    row->coefs[pos] = 0;
    posmap[j] = ~posmap[j];
    return true;
  }
};

}  // namespace

int divbandb_substitute_valid_vbounds(const AggregatedRowCall &call, AggregatedRow *row,
                                      double sign, int *posmap, int need_integral) {
  VboundSubstitution sub{call, row, sign, posmap, need_integral, call.ctx->lpdata.col_count};
  int replaced = 0;
  for (int pos = 0; pos < row->nnz; ++pos) replaced += sub.substitute(pos);
  return replaced;
}
