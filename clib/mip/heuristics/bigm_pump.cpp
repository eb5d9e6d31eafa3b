// The big-M tightening pump (see bigm_pump.h).
#include "mip/heuristics/bigm_pump.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/analysis/bound_links.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/heuristic_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/pump_round.h"
#include "mip/heuristics/rounding_driver.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "mipdata/column_classes.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/modify.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kShrinkShare = 0.333333;  // shrinks within this share of the largest are taken
constexpr int kStallLimit = 9;
constexpr double kFactor = 0.5;
constexpr double kStepCap = 1e8;
constexpr int kPassesBetweenChecks = 10;

// The column's class: the rounding's classes when they were given, else the root analysis's.
int column_class(const MipBnbContext *ctx, int j) {
  const std::vector<short> &own = ctx->lpdata.col_class;
  if (j < static_cast<int>(own.size()) && own[j] != 0) return own[j];
  const std::vector<short> &root = ctx->root_analysis.col_class;
  return j < static_cast<int>(root.size()) ? root[j] : 0;
}

bool is_binary(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0 && ctx->node.col_lower[j] == 0 && ctx->node.col_upper[j] == 1;
}

// Whether column j has a link in half 0 (the primary links) or 1 (the secondary ones).
bool linked(const MipBnbContext *ctx, int j, int half = 0) {
  const std::vector<int> &links = ctx->branch.col_partner;
  const int n = ctx->lpdata.col_count;
  const size_t k = static_cast<size_t>(half) * n + j;
  if (k >= links.size()) return false;
  const int l = std::abs(links[k]);
  return l >= 1 && l <= 2 * n;
}

bool integral_valued(const MipBnbContext *ctx, int j) {
  const std::vector<int> &flags = ctx->lpdata.col_flags;
  return bnb_int_index(ctx, j) >= 0 ||
         (j < static_cast<int>(flags.size()) && (flags[j] & kColIntegralValued));
}

// Rewrites the variable-upper-bound rows of z in the working model for the working bound D: the
// binary's coefficient (and for a row of the complement the right-hand side) so that the row
// reads z <= D y or z <= D (1 - y). Only the first such row when z has a single link.
void rewrite_rows(MipBnbContext *ctx, int z, double D, BigMRowMarks marks) {
  const bool single = !linked(ctx, z, 1);
  const double tol = ctx->settings.zero_tol;
  const RoundColumn col = bnbround_column(ctx, z);
  for (int e = 0; e < col.count; ++e) {
    const int r = col.row(e);
    if (r >= ctx->lpdata.row_count) continue;
    int y = -1, other = -1;
    double a_y = 0, a_z = 0, b = 0;
    if (!bnbheu_vub_row_columns(r, ctx, &y, &other, &a_y, &a_z, &b) || other != z || a_z <= 0)
      continue;
    const double d = ctx->lpdata.row_sense[r] == kSenseGreater ? -1 : 1;
    if (a_y < 0 && std::fabs(b) < tol) {
      modify_set_coefficient(ctx->model, r, y, -D * a_z * d);
      marks.row_mark[r] = std::max(marks.row_mark[r], 1);
    } else if (a_y > 0 && std::fabs(b - a_y) < tol) {
      const double v = D * a_z * d;
      if (marks.row_mark[r] != 2) marks.saved_rhs[r] = ctx->model->rhs[r];
      modify_rhs(ctx->model, 1, &r, &v);
      modify_set_coefficient(ctx->model, r, y, v);
      marks.row_mark[r] = 2;
    } else {
      continue;
    }
    marks.col_mark[y] = 1;
    if (single) return;
  }
}

// The integral shrink step of a candidate at v below its working bound m.
double integral_shrink(double m, double v, double factor, double tol) {
  const double room = std::max(0.0, m - v);
  double s = std::trunc(factor * room) + 1;
  if (s > room - tol) s = std::max(0.0, s - 1);
  return s;
}

struct Step {
  int col;
  double step;
};

// What the working model's rows and basis were before the heuristic: given back on every exit.
class BigMScope {
 public:
  explicit BigMScope(MipBnbContext *ctx)
      : ctx_(ctx),
        clock_(ctx),
        row_mark_(ctx->lpdata.row_count, 0),
        col_mark_(ctx->lpdata.col_count, 0),
        saved_rhs_(ctx->lpdata.row_count, 0.0) {
    int cuts = 0;
    cutpool_get_status(ctx->model, &cuts, nullptr);
    col_status_.resize(ctx->model->num_cols);
    row_status_.resize(static_cast<size_t>(ctx->model->num_rows) + cuts);
    basis_saved_ = query_basis(ctx->model, col_status_.data(), row_status_.data()) == 0;
  }
  ~BigMScope() {
    restore_rows();
    if (basis_saved_) load_install_basis(ctx_->model, col_status_.data(), row_status_.data());
  }
  BigMScope(const BigMScope &) = delete;
  BigMScope &operator=(const BigMScope &) = delete;

  BigMRowMarks marks() { return {row_mark_.data(), col_mark_.data(), saved_rhs_.data()}; }

  // One rewritten entry (column -1: the right-hand side) of a working row.
  struct WorkingEntry {
    int row, col;
    double value;
  };

  // Gives the model its own rows while a point is judged, and returns the working rows to put
  // back with `show_working_rows`. The incumbent update and the rounding measure a point by the
  // working model's rows, and a working bound above a row's own big M leaves that row weaker
  // than the model's: a point that breaks the model's row would pass.
  std::vector<WorkingEntry> show_own_rows() {
    std::vector<WorkingEntry> working;
    const SolverModel *m = ctx_->model;
    for (int j = 0; j < static_cast<int>(col_mark_.size()); ++j) {
      if (!col_mark_[j]) continue;
      for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k) {
        const int r = m->a_rows[k];
        if (r < static_cast<int>(row_mark_.size()) && row_mark_[r] != 0)
          working.push_back({r, j, m->a_values[k]});
      }
    }
    for (int r = 0; r < static_cast<int>(row_mark_.size()); ++r)
      if (row_mark_[r] == 2) working.push_back({r, -1, m->rhs[r]});
    restore_rows();
    return working;
  }

  void show_working_rows(const std::vector<WorkingEntry> &working) {
    for (const WorkingEntry &e : working) {
      if (e.col >= 0)
        modify_set_coefficient(ctx_->model, e.row, e.col, e.value);
      else
        modify_rhs(ctx_->model, 1, &e.row, &e.value);
    }
  }

 private:
  // Every marked row gets its marked columns' coefficients back from the branch-and-bound row
  // copy, and a row marked 2 the right-hand side it had.
  void restore_rows() {
    const SparseMatrix *rm = ctx_->lpdata.row_matrix;
    for (int r = 0; r < static_cast<int>(row_mark_.size()); ++r) {
      if (row_mark_[r] == 0) continue;
      for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
        const int j = lmatrix_plain_index(rm->index[e]);
        if (col_mark_[j]) modify_set_coefficient(ctx_->model, r, j, rm->value[e]);
      }
      if (row_mark_[r] == 2) modify_rhs(ctx_->model, 1, &r, &saved_rhs_[r]);
    }
  }

  MipBnbContext *ctx_;
  const HeuristicClock clock_;
  std::vector<int> row_mark_, col_mark_;
  std::vector<double> saved_rhs_;
  std::vector<int> col_status_, row_status_;
  bool basis_saved_ = false;
};

// The candidates of a qualifying model (every integer column a one-sided binary or linked, at
// least one binary, every continuous candidate integral-valued), with their working bounds at
// their upper bounds. Empty when the model does not qualify.
std::vector<int> qualify(const MipBnbContext *ctx, std::vector<double> *M) {
  const BbLpData &lp = ctx->lpdata;
  const int n = lp.col_count;
  int binaries = 0;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const int cls = column_class(ctx, j);
    if (is_binary(ctx, j) && (cls == kColLockedUp || cls == kColLockedDown))
      binaries += 1;
    else if (!linked(ctx, j))
      return {};
  }
  std::vector<int> cols;
  for (int j = 0; j < n; ++j) {
    if (!linked(ctx, j) || ctx->node.col_lower[j] != 0 || is_binary(ctx, j)) continue;
    if (!integral_valued(ctx, j)) return {};
    cols.push_back(j);
    (*M)[j] = ctx->node.col_upper[j];
  }
  if (binaries == 0) return {};
  return cols;
}

class BigMPump {
 public:
  BigMPump(MipBnbContext *ctx, double time_limit, std::vector<int> cols, std::vector<double> M)
      : ctx_(ctx),
        time_limit_(time_limit),
        start_(tstamp_now()),
        deadline_(deadline_of(ctx, start_, time_limit)),
        cols_(std::move(cols)),
        M_(std::move(M)) {}

  int run(BigMScope &scope) {
    const BigMRowMarks marks = scope.marks();
    const int n = ctx_->lpdata.col_count;
    x_ = ctx_->relax.snapshot.x;
    px_ = x_;
    if (bnb_snapshot_create(&point_, n, ctx_->model->num_rows, 0) != 0) return ZKERR_OUT_OF_MEMORY;
    std::vector<int> fractional(n);
    int stall = 0;
    for (int pass = 0;;) {
      if (!bnbheu_bigm_adjust(ctx_, static_cast<int>(cols_.size()), cols_.data(), M_.data(),
                              x_.data(), px_.data(), marks, kFactor, ctx_->settings.feas_tol,
                              &stall))
        return 0;
      pass += 1;
      if (pass >= 2) px_ = x_;
      int status = 0, below = 0;
      bandb_solve_relaxation(ctx_, &status, deadline_, -1, kRelaxCallTree, ctx_->work.work_i.data(),
                             2, &below, 0, bandb_block_cutoff(ctx_), 1);
      if (status == ZKERR_OUT_OF_MEMORY || status == 2016 || status == ZKERR_USER_INTERRUPT)
        return status;
      if (status != kRelaxOptimal && status != kRelaxBasicOptimal && status != kRelaxUnreliable)
        return 0;
      if (int rc = bnb_snapshot_fill(&point_, ctx_, 0, nullptr); rc != 0) return rc;
      std::copy_n(point_.x.begin(), n, x_.begin());
      int fixed_fractional = 0;
      const int num_frac = bbipdata_collect_fractional(
          &ctx_->ipdata, x_.data(), fractional.data(), nullptr, &fixed_fractional,
          ctx_->settings.inttol, ctx_->settings.rel_int_tol);
      // The point and its roundings are judged by the model's own rows.
      const auto working = scope.show_own_rows();
      if (num_frac == 0) return offer(status);
      if (int rc = round(num_frac, fractional.data()); rc != 0) return rc;
      scope.show_working_rows(working);
      if (pass % kPassesBetweenChecks == 0) {
        const int answer = callback_dispatch(ctx_->model, start_, time_limit_, kLocMip, 0);
        if (answer < 0) return ZKERR_USER_INTERRUPT;
        if (answer > 0) return 0;
      }
      if (pass >= ctx_->settings.fp_itr_limit || stall > kStallLimit) return 0;
    }
  }

 private:
  // The relaxations' deadline (seconds from the solve's start, -1 none) for an allowance of
  // time_limit seconds from `start`.
  static double deadline_of(const MipBnbContext *ctx, PackedTimeStamp start, double time_limit) {
    if (time_limit < 0) return -1;
    const PackedTimeStamp since = tstamp_diff(&start, &ctx->stats.start_time);
    return tstamp_seconds(since) + time_limit;
  }

  // An integral relaxation point is offered (unless its solve was doubtful and left it
  // infeasible) and ends the heuristic.
  int offer(int status) {
    if (status == kRelaxUnreliable && point_.pinf >= 10 * ctx_->settings.feas_tol) return 0;
    int error = 0;
    heuristic_offer_point(ctx_, heuristic_point(x_.data(), point_.obj, kFoundByPump), &error);
    return error;
  }

  int round(int num_frac, const int *fractional) {
    BnbWorkArrays &w = ctx_->work;
    int improved = 0;
    return bnbround_round_relaxation(ctx_, x_.data(), nullptr, point_.obj, num_frac, 0, 0,
                                     fractional, &improved, w.work_i.data(), w.work_d.data(),
                                     w.work_i_len, w.work_d_len, kRoundingEffortRoot);
  }

  MipBnbContext *ctx_;
  const double time_limit_;
  const PackedTimeStamp start_;
  const double deadline_;
  std::vector<int> cols_;
  std::vector<double> M_, x_, px_;
  RelaxationSnapshot point_;
};

}  // namespace

int bnbheu_vub_row_columns(int row, const MipBnbContext *ctx, int *binary_col, int *other_col,
                           double *binary_coef, double *other_coef, double *residual) {
  *binary_col = *other_col = -1;
  const BbLpData &lp = ctx->lpdata;
  const int sense = lp.row_sense[row];
  if (sense != kSenseLess && sense != kSenseGreater) return 0;
  if (static_cast<unsigned char>(lp.row_class[row]) != kRowVariableBound) return 0;
  double a_y = 0, a_z = 0, rest = 0;
  if (!bandb_link_row_columns(ctx, row, binary_col, other_col, &a_y, &a_z, &rest)) return 0;
  const double d = sense == kSenseGreater ? -1 : 1;
  *binary_coef = d * a_y;
  *other_coef = d * a_z;
  *residual = d * rest;
  return 1;
}

int bnbheu_bigm_adjust(MipBnbContext *ctx, int count, const int *cols, double *M, const double *x,
                       const double *px, BigMRowMarks marks, double factor, double tol,
                       int *stall) {
  std::vector<Step> shrinks;
  shrinks.reserve(count);
  int changed = 0, fallback = -1;
  for (int k = 0; k < count; ++k) {
    const int z = cols[k];
    const double U = ctx->node.col_upper[z], v = x[z], m = M[z], pv = px[z];
    if (!(v > tol && v < U - tol)) continue;
    const bool integral = integral_valued(ctx, z);
    if ((v <= pv + tol && std::fabs(v - m) > tol) || m == U) {
      if (!integral) {
        const double s = factor * std::max(0.0, m - v);
        if (s > tol && m - s > std::max(0.001 * U, -3.0))
          shrinks.push_back({z, std::min(s, kStepCap) + tol});
        continue;
      }
      const double s = integral_shrink(m, v, factor, tol);
      if (s > tol && m - s >= 1)
        shrinks.push_back({z, s});
      else if (s <= tol && m > 1.5 && (fallback < 0 || m < M[fallback]))
        fallback = z;
      continue;
    }
    if (!((v > pv + tol && 2 * v > m / 3) || (std::fabs(v - pv) <= tol && std::fabs(v - m) <= tol)))
      continue;
    const double o = integral ? std::max(v - pv, 1.0) : v - pv;
    double step = std::min({(U - m) * factor, std::max(0.0, m - v), o});
    if (integral) {
      const double s = step;
      step = std::trunc(factor * s + 1);
      if (step > s - tol) step = std::max(1.0, step - 1);
    }
    if (step > tol && m + step <= U) {
      M[z] = m + step;
      changed += 1;
      rewrite_rows(ctx, z, M[z], marks);
    }
  }
  if (!shrinks.empty()) {
    std::sort(shrinks.begin(), shrinks.end(),
              [](const Step &a, const Step &b) { return a.step < b.step; });
    const double largest = shrinks.back().step;
    for (auto it = shrinks.rbegin(); it != shrinks.rend() && it->step >= kShrinkShare * largest;
         ++it) {
      M[it->col] -= it->step;
      changed += 1;
      rewrite_rows(ctx, it->col, M[it->col], marks);
    }
  }
  if (changed > 0 || fallback < 0) return changed > 0 ? 1 : 0;
  // Nothing moved: the integral candidates of the smallest working bounds lose one unit.
  std::vector<Step> keyed;
  for (int k = 0; k < count; ++k) {
    const int z = cols[k];
    const double U = ctx->node.col_upper[z], v = x[z], m = M[z];
    if (!integral_valued(ctx, z) || !(v > tol && v < U - tol) || !(v <= px[z] || m == U)) continue;
    const double s = integral_shrink(m, v, factor, tol);
    if (s > tol && m - s >= 1) keyed.push_back({z, m});
  }
  if (keyed.empty()) return 0;
  *stall += 1;
  std::sort(keyed.begin(), keyed.end(),
            [](const Step &a, const Step &b) { return a.step < b.step; });
  const double smallest = keyed.front().step;
  for (const Step &s : keyed) {
    if (s.step > smallest + 1) break;
    M[s.col] -= 1;
    changed += 1;
    rewrite_rows(ctx, s.col, M[s.col], marks);
  }
  return changed > 0 ? 1 : 0;
}

int bnbheu_bigm_heuristic(MipBnbContext *ctx, double time_limit, int *ran_out) {
  *ran_out = 0;
  const BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || lp.nonlinear_rows > 0 || ctx->branch.col_partner.empty()) return 0;
  if (!lp.row_matrix || !lp.col_matrix || lp.row_class.empty()) return 0;
  if (static_cast<int>(ctx->relax.snapshot.x.size()) < lp.col_count) return 0;
  std::vector<double> M(lp.col_count, 0.0);
  std::vector<int> cols = qualify(ctx, &M);
  if (cols.empty()) return 0;
  *ran_out = 1;
  BigMScope scope(ctx);
  BigMPump pump(ctx, time_limit, std::move(cols), std::move(M));
  return pump.run(scope);
}

int bnbheu_bigm_run(const MipView &view, HeuristicCall &call) {
  return bnbheu_bigm_heuristic(view.records, call.time_limit, &call.result);
}
