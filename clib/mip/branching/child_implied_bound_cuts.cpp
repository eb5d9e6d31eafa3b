// Implied-bound cuts at a strong-branching child (see child_implied_bound_cuts.h).
#include "mip/branching/child_implied_bound_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kSlackAway = 0.001;  // the pair cut's row must not be tight
constexpr double kRoomTol = 0.001;    // room a cover must leave
constexpr double kNearUpper = 0.99;
constexpr double kOpenValue = 0.001;  // a linked column above it is on
constexpr int kLongestGreedyRow = 49;
constexpr double kFiniteBound = 1e28;
const char *const kTag = "IBOU";

const double *child_point(const MipBnbContext *ctx) {
  const LpSolution *sol = ctx->model ? ctx->model->lp_solution : nullptr;
  return sol ? sol->x : nullptr;
}

double global_lower(const MipBnbContext *ctx, int j) {
  return ctx->node.col_lower[j];
}
double global_upper(const MipBnbContext *ctx, int j) {
  return ctx->node.col_upper[j];
}

// Whether the model lets one step of an integer column stand for a better point: linear, with
// no semi-continuous column the search has not turned into rows.
bool steps_are_plain(const MipBnbContext *ctx) {
  const SolverModel *m = ctx->model;
  return !ctx->lpdata.has_nonlinear && (m->num_semicont == 0 || m->sc_loading);
}

// The switching literal of column o: its pure on/off link (no ratio), with its value at x.
struct LinkLiteral {
  int column = -1;  // -1: none
  bool complement = false;
  double value = 0;
};

LinkLiteral link_literal(const MipBnbContext *ctx, int o, const double *x) {
  const BnbBranchState &br = ctx->branch;
  if (br.col_partner.empty() || br.col_partner[o] == 0) return {};
  if (!br.col_partner_coef.empty() && br.col_partner_coef[o] != 0) return {};
  const int n = ctx->lpdata.col_count, lit = std::abs(br.col_partner[o]) - 1;
  LinkLiteral l;
  l.complement = lit >= n;
  l.column = l.complement ? lit - n : lit;
  l.value = l.complement ? 1 - x[l.column] : x[l.column];
  return l;
}

bool is_continuous(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) < 0;
}

bool at_upper(const MipBnbContext *ctx, int o, double xo) {
  const double u = global_upper(ctx, o);
  return u < kFiniteBound && xo >= kNearUpper * u - kRoomTol;
}

// ---- the cover cuts of one flagged row ------------------------------------------------------

// The cover of one row: its columns (marked in ctx->work.col_mark) and weights in the caller's
// arrays [0, size), the room c left beside it, h = sum t x and g = sum t u over it.
class RowCover {
 public:
  RowCover(MipBnbContext *ctx, const double *x, int b, int r, double *coefs, int *cols)
      : ctx_(ctx), x_(x), b_(b), r_(r), coefs_(coefs), cols_(cols) {}
  ~RowCover() {
    for (int k = 0; k < size_; ++k) ctx_->work.col_mark[cols_[k]] = 0;
  }

  // Reads the row as sum t x <= c and starts the cover (with b at its upper bound when
  // at_upper). False when the row gives no cut.
  bool start(bool with_b) {
    const BbLpData &lp = ctx_->lpdata;
    const int s = lp.row_sense[r_];
    if (s == kSenseFree || (lp.row_flags[r_] & kRowCoefChanged)) return false;
    const double rhs = ctx_->node.row_rhs[r_];
    e_ = s < 0 || (s == kSenseEqual && rhs < 0) ? -1 : 1;
    c_ = e_ * rhs;
    const double f = e_ * coef_of(b_);
    if (!(f > 0)) return false;
    if (!with_b) return true;
    const double ub = global_upper(ctx_, b_);
    if (!(c_ > ub * f + kRoomTol)) return false;
    add(b_, f);
    return true;
  }

  // The pass over the row: columns at their upper bound join the cover; m measures the largest
  // linked continuous column that is on. False when the row gives no cut.
  bool first_pass() {
    const SparseMatrix *rows = ctx_->lpdata.row_matrix;
    for (int p = rows->start[r_]; p < rows->start[r_ + 1]; ++p) {
      const int o = lmatrix_plain_index(rows->index[p]);
      const double t = e_ * rows->value[p], xo = x_[o], uo = global_upper(ctx_, o);
      if (t < 0 || global_lower(ctx_, o) < 0) return false;
      if (o == b_) continue;
      if (at_upper(ctx_, o, xo)) {
        if (c_ - uo * t < kRoomTol) return false;
        add(o, t);
        continue;
      }
      const LinkLiteral l = link_literal(ctx_, o, x_);
      if (l.column >= 0 && is_continuous(ctx_, o) && xo > kOpenValue &&
          0.1 * uo > l.value * uo - xo)
        m_ = std::max(m_, uo * t);
    }
    return m_ > 0;
  }

  // Grows the cover greedily by the column nearest its upper bound among those at least half
  // way there, until a linked column already gives a violated cut or none fits the room.
  void extend() {
    const SparseMatrix *rows = ctx_->lpdata.row_matrix;
    for (;;) {
      int best = -1;
      double best_ratio = -1, best_t = 0;
      for (int p = rows->start[r_]; p < rows->start[r_ + 1]; ++p) {
        const int o = lmatrix_plain_index(rows->index[p]);
        if (o == b_ || in_cover(o)) continue;
        const double t = e_ * rows->value[p], xo = x_[o], uo = global_upper(ctx_, o);
        if (violation_of(o, t) > kIbouCoverViolation) return;
        if (!(uo > 0) || uo >= kFiniteBound || uo > 2 * xo || !(c_ - t * uo > kRoomTol)) continue;
        if (xo / uo > best_ratio) best = o, best_ratio = xo / uo, best_t = t;
      }
      if (best < 0) return;
      add(best, best_t);
    }
  }

  // The cuts of the row's linked continuous columns outside the cover. Returns the cuts added;
  // *stop is set when the work arrays no longer fit.
  int add_cuts(bool *stop) {
    if (!(threshold() < m_) || !(c_ > kRoomTol)) return 0;
    const SparseMatrix *rows = ctx_->lpdata.row_matrix;
    int added = 0;
    for (int p = rows->start[r_]; p < rows->start[r_ + 1]; ++p) {
      const int k = lmatrix_plain_index(rows->index[p]);
      if (k == b_ || in_cover(k)) continue;
      const double t = e_ * rows->value[p];
      if (!(violation_of(k, t) > kIbouCoverViolation)) continue;
      const LinkLiteral l = link_literal(ctx_, k, x_);
      if (!is_literal_column(l.column) || in_cover(l.column)) continue;
      cols_[size_] = k, coefs_[size_] = t;
      cols_[size_ + 1] = l.column, coefs_[size_ + 1] = l.complement ? c_ : -c_;
      const double rhs = l.complement ? c_ + g_ : g_;
      int cut_count = 0;
      if (divbandb_add_cut(ctx_, 1, 1, ctx_->settings.zero_tol, rhs, size_ + 2, cols_, coefs_,
                           &cut_count, 0, nullptr, 0, kTag) != 1)
        break;
      ++added;
      if (!bandb_work_arrays_fit(ctx_)) {
        *stop = true;
        break;
      }
    }
    return added;
  }

  double room() const { return c_; }

 private:
  double threshold() const { return c_ + kRoomTol; }
  bool in_cover(int o) const { return ctx_->work.col_mark[o] != 0; }

  // The violation at x of the cut a linked continuous column o (weight t) would give; 0 when o
  // gives none.
  double violation_of(int o, double t) const {
    const double xo = x_[o], uo = global_upper(ctx_, o);
    if (!is_continuous(ctx_, o) || !(xo > kOpenValue) || !(threshold() < uo * t)) return 0;
    const LinkLiteral l = link_literal(ctx_, o, x_);
    if (l.column < 0) return 0;
    return xo * t - g_ + h_ - l.value * c_;
  }

  bool is_literal_column(int y) const {
    return y >= 0 && bnb_int_index(ctx_, y) >= 0 && global_lower(ctx_, y) == 0 &&
           global_upper(ctx_, y) == 1;
  }

  double coef_of(int j) const {
    const SparseMatrix *rows = ctx_->lpdata.row_matrix;
    for (int p = rows->start[r_]; p < rows->start[r_ + 1]; ++p)
      if (lmatrix_plain_index(rows->index[p]) == j) return rows->value[p];
    return 0;
  }

  void add(int o, double t) {
    const double uo = global_upper(ctx_, o);
    ctx_->work.col_mark[o] = 1;
    cols_[size_] = o, coefs_[size_] = t, ++size_;
    h_ += t * x_[o], g_ += t * uo, c_ -= t * uo;
  }

  MipBnbContext *ctx_;
  const double *x_;
  int b_, r_;
  double *coefs_;
  int *cols_;
  int size_ = 0;
  double e_ = 1, c_ = 0, h_ = 0, g_ = 0, m_ = 0;
};

// ---- the pair cut ---------------------------------------------------------------------------

// The ratio f of row r read as x_k <= f x_j (right-hand side 0), 0 when it does not read so.
double pair_ratio(const MipBnbContext *ctx, int r, int j, int *k) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rows = lp.row_matrix;
  const int s = lp.row_sense[r];
  if (rows->start[r + 1] - rows->start[r] != 2 || std::abs(s) != 1) return 0;
  if (std::fabs(ctx->node.row_rhs[r]) > ctx->settings.zero_tol) return 0;
  double aj = 0, ak = 0;
  *k = -1;
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int c = lmatrix_plain_index(rows->index[p]);
    if (c == j)
      aj = rows->value[p];
    else
      *k = c, ak = rows->value[p];
  }
  if (*k < 0 || !(s * ak > 0) || !(s * aj < 0)) return 0;
  return -aj / ak;
}

// Whether j's cost and rows let one step down of j stand for a better point: j a general integer
// in no row but its link row, locked down only, with a positive cost.
bool steps_down_pay(const MipBnbContext *ctx, int j) {
  const BbLpData &lp = ctx->lpdata;
  if (bnb_int_index(ctx, j) < 0 || !steps_are_plain(ctx)) return false;
  if (bblpdata_column_entries(&lp, j).count != 1) return false;
  if (lp.col_class.empty() || lp.col_class[j] != kColLockedDown) return false;
  return lp.obj_sign * bblpdata_objective_coef(&lp, j) > ctx->settings.zero_tol;
}

bool linked_to(const MipBnbContext *ctx, int k, int j) {
  const BnbBranchState &br = ctx->branch;
  return !br.col_partner.empty() && std::abs(br.col_partner[k]) - 1 == j &&
         !br.col_partner_coef.empty() && br.col_partner_coef[k] > 0;
}

}  // namespace

int node_ibou_cut_pair(MipBnbContext *ctx, int col) {
  const double *x = child_point(ctx), *slacks = mip_relaxation_slacks(ctx);
  const BbLpData &lp = ctx->lpdata;
  if (!x || !slacks || !lp.row_matrix) return 0;
  const BbColumnEntries entries = bblpdata_column_entries(&lp, col);
  for (int t = 0; t < entries.count; ++t) {
    const int r = lmatrix_plain_index(entries.rows[t]);
    if (r >= lp.row_count || !(std::fabs(slacks[r]) > kSlackAway) || !bandb_work_arrays_fit(ctx))
      continue;
    if (mip_row_class(ctx, r) != kRowIntegerContinuous) continue;
    int k = -1;
    const double f = pair_ratio(ctx, r, col, &k);
    if (!(f > 0) || global_lower(ctx, k) != 0 || global_upper(ctx, k) == 0) continue;
    if (global_lower(ctx, col) != 0 || !linked_to(ctx, k, col) || !steps_down_pay(ctx, col))
      continue;
    if (!(f * (x[col] - 1) > x[k] + kIbouPairViolation)) continue;
    const bool j_first = col < k;
    const int cols[2] = {j_first ? col : k, j_first ? k : col};
    const double coefs[2] = {j_first ? f : -1, j_first ? -1 : f};
    int cut_count = 0;
    if (divbandb_add_cut(ctx, 1, 1, ctx->settings.zero_tol, f, 2, cols, coefs, &cut_count, 0,
                         nullptr, 0, kTag) == 1)
      return 1;
  }
  return 0;
}

int node_ibou_cut_from_row(MipBnbContext *ctx, int b, const double *x, double *coef_work,
                           int *index_work, int work_len, int work_len2, int at_upper) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || !lp.row_matrix || !bandb_work_arrays_fit(ctx)) return 0;
  if (static_cast<int>(ctx->work.col_mark.size()) < lp.col_count) return 0;
  const int room = std::min(work_len, work_len2);
  const SparseMatrix *rows = lp.row_matrix;
  const BbColumnEntries entries = bblpdata_column_entries(&lp, b);
  int added = 0;
  for (int t = 0; t < entries.count; ++t) {
    const int r = lmatrix_plain_index(entries.rows[t]);
    if (r >= lp.row_count || !(lp.row_flags[r] & kRowForcingLinks)) continue;
    const int length = rows->start[r + 1] - rows->start[r];
    if (length + 1 >= room) continue;
    RowCover cover(ctx, x, b, r, coef_work, index_work);
    if (!cover.start(at_upper != 0) || !cover.first_pass()) continue;
    if (length <= kLongestGreedyRow) {
      if (!(cover.room() > kRoomTol)) continue;
      cover.extend();
    }
    bool stop = false;
    added += cover.add_cuts(&stop);
    if (stop) break;
  }
  return added;
}

int node_ibou_cuts_by_links(MipBnbContext *ctx, int col, double *coef_work, int *index_work,
                            int work_len, int work_len2) {
  const double *x = child_point(ctx);
  const BbLpData &lp = ctx->lpdata;
  if (!x || !lp.row_matrix) return 0;
  const SparseMatrix *rows = lp.row_matrix;
  const BbColumnEntries entries = bblpdata_column_entries(&lp, col);
  int added = 0;
  for (int t = 0; t < entries.count && !ctx->branch.col_partner.empty(); ++t) {
    const int r = lmatrix_plain_index(entries.rows[t]);
    if (r >= lp.row_count || mip_row_class(ctx, r) != kRowVariableBound) continue;
    for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
      const int b = lmatrix_plain_index(rows->index[p]);
      if (b == col || ctx->branch.col_partner[b] == 0) continue;
      if (x[b] > kNearUpper * global_upper(ctx, b))
        added += node_ibou_cut_from_row(ctx, b, x, coef_work, index_work, work_len, work_len2, 1);
      else if (x[b] < ctx->settings.feas_tol)
        added += node_ibou_cut_from_row(ctx, b, x, coef_work, index_work, work_len, work_len2, 0);
    }
  }
  return added;
}
