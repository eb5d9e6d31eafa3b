// Enumeration of the fractional columns of a relaxation point (see fractional_enumeration.h).
#include "mip/heuristics/fractional_enumeration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/heuristics/enumeration_search.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/rounding_passes.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "zunka.h"

namespace {

// Nodes one enumeration may visit: the neighbourhood has at most 2^26 points, most of them cut
// off early; a search that would need more is left unfinished (no cut).
constexpr long kEnumerationNodeAllowance = 200000;
constexpr int kSlotCutLimit = 10;

// The unit-range columns of the point: how many, how many at each bound.
struct UnitCounts {
  int unit = 0, low = 0, up = 0;
  int fractional() const { return unit - low - up; }
};

enum class Place { kOther, kLower, kUpper, kFractional };

class FractionalEnumeration {
 public:
  FractionalEnumeration(MipBnbContext *ctx, int *iwork, int iwork_len)
      : ctx_(ctx), ip_(ctx->ipdata), tol_(std::max(0.001, ctx->settings.inttol)) {
    if (iwork && iwork_len >= 2 * ip_.int_col_count) {
      saved_lo_ = iwork;
      saved_up_ = iwork + ip_.int_col_count;
    }
  }

  // Where integer position p lies at the snapshot's point.
  Place place(int p) const {
    const int lb = ip_.int_lower[p], ub = ip_.int_upper[p];
    if (lb <= kIntLowerInfinite || ub >= kIntUpperInfinite || ub != lb + 1) return Place::kOther;
    const double x = ctx_->relax.snapshot.x[ip_.int_col_list[p]];
    if (std::fabs(x - lb) <= tol_) return Place::kLower;
    if (std::fabs(x - ub) <= tol_) return Place::kUpper;
    return Place::kFractional;
  }

  UnitCounts count() const {
    UnitCounts c;
    for (int p = 0; p < ip_.int_col_count; ++p) {
      const Place w = place(p);
      if (w == Place::kOther) continue;
      c.unit += 1;
      c.low += w == Place::kLower;
      c.up += w == Place::kUpper;
    }
    return c;
  }

  // Steps 3-5: the integral unit-range columns fixed where they are, then the safest freed.
  void fix(const UnitCounts &c) {
    if (!saved_lo_) {
      own_.resize(2 * static_cast<size_t>(ip_.int_col_count));
      saved_lo_ = own_.data();
      saved_up_ = own_.data() + ip_.int_col_count;
    }
    std::copy_n(ip_.int_lower.begin(), ip_.int_col_count, saved_lo_);
    std::copy_n(ip_.int_upper.begin(), ip_.int_col_count, saved_up_);
    fixed_.clear();
    for (int p = 0; p < ip_.int_col_count; ++p) {
      const Place w = place(p);
      if (w == Place::kLower) {
        set_upper(p, ip_.int_lower[p]);
        fixed_.push_back(~p);
      } else if (w == Place::kUpper) {
        set_lower(p, ip_.int_upper[p]);
        fixed_.push_back(p);
      }
    }
    while (fixed_.size() > 1 && c.unit - static_cast<int>(fixed_.size()) < kEnumerationFreeLimit) {
      const int k = safest_to_free();
      if (k < 0) break;
      release(fixed_[k]);
      fixed_[k] = fixed_.back();
      fixed_.pop_back();
    }
  }

  // Step 7: the fixings undone, with the exclusion cut of what stayed fixed: +1 for a column at
  // its upper bound, -1 at its lower, at most the left-hand side there less one. *violation is
  // the cut's violation at the snapshot's point.
  void undo(double *rhs, double *violation) {
    cols_.clear();
    coefs_.clear();
    double r = -1, lhs = 0;
    const std::vector<double> &x = ctx_->relax.snapshot.x;
    for (const int f : fixed_) {
      const int p = f < 0 ? ~f : f;
      const int j = ip_.int_col_list[p];
      release(f);
      const double a = f < 0 ? -1 : 1;
      r += a * ip_.int_lower[p] + (f < 0 ? 0 : 1);
      cols_.push_back(j);
      coefs_.push_back(a);
      lhs += a * x[j];
    }
    *rhs = r;
    *violation = lhs - r;
  }

  const std::vector<int> &cols() const { return cols_; }
  const std::vector<double> &coefs() const { return coefs_; }

 private:
  void set_upper(int p, int v) {
    bblpdata_int_upper_changed(&ctx_->lpdata, ip_.int_col_list[p], ip_.int_upper[p], v);
    ip_.int_upper[p] = v;
  }
  void set_lower(int p, int v) {
    bblpdata_int_lower_changed(&ctx_->lpdata, ip_.int_col_list[p], ip_.int_lower[p], v);
    ip_.int_lower[p] = v;
  }
  // Gives the column of fixing entry f its saved bounds back.
  void release(int f) {
    const int p = f < 0 ? ~f : f;
    if (f < 0)
      set_upper(p, saved_up_[p]);
    else
      set_lower(p, saved_lo_[p]);
  }

  // The fixed column that can leave its fixing without breaking a row (class 4 at its lower
  // bound, class 3 at its upper) with the smallest reduced cost, ties to the smaller cost.
  int safest_to_free() const {
    const double ftol = ctx_->settings.feas_tol;
    const std::vector<double> &dj = ctx_->relax.snapshot.dj;
    int best = -1;
    double best_rc = 0, best_cost = 0;
    for (size_t k = 0; k < fixed_.size(); ++k) {
      const int f = fixed_[k];
      const int j = ip_.int_col_list[f < 0 ? ~f : f];
      const int cls = bnbround_col_class(ctx_->lpdata, j);
      if (!((cls == kColLockedDown && f < 0) || (cls == kColLockedUp && f >= 0))) continue;
      const double rc = j < static_cast<int>(dj.size()) ? std::fabs(dj[j]) : 0;
      const double cost = std::fabs(bnbround_cost(ctx_, j));
      if (best < 0 || rc < best_rc - ftol || (std::fabs(rc - best_rc) <= ftol && cost < best_cost)) {
        best = static_cast<int>(k);
        best_rc = rc;
        best_cost = cost;
      }
    }
    return best;
  }

  MipBnbContext *ctx_;
  BbIpData &ip_;
  const double tol_;
  std::vector<int> own_;
  int *saved_lo_ = nullptr, *saved_up_ = nullptr;
  std::vector<int> fixed_;  // p for a column fixed at its upper bound, ~p at its lower
  std::vector<int> cols_;
  std::vector<double> coefs_;
};

// Keeps the enumeration within its node allowance for the call.
class NodeAllowance {
 public:
  explicit NodeAllowance(BnbSettings *s) : s_(s), saved_(s->enumeration_node_limit) {
    if (saved_ <= 0 || saved_ > kEnumerationNodeAllowance)
      s_->enumeration_node_limit = kEnumerationNodeAllowance;
  }
  NodeAllowance(const NodeAllowance &) = delete;
  NodeAllowance &operator=(const NodeAllowance &) = delete;
  ~NodeAllowance() { s_->enumeration_node_limit = saved_; }

 private:
  BnbSettings *s_;
  long saved_;
};

bool time_limit_reached(const MipBnbContext *ctx) {
  if (!ctx->settings.has_time_limit || ctx->settings.timlim < 0) return false;
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time)) >= ctx->settings.timlim;
}

// Step 6: the search over what the fixing left open. Returns its error; *status its status.
int search(MipBnbContext *ctx, int *status) {
  BnbWorkArrays &w = ctx->work;
  *status = 0;
  double unused = 0;
  int rc;
  {
    const NodeAllowance allowance(&ctx->settings);
    rc = knapsolve_enumerate(ctx, ctx->relax.snapshot.x.data(), nullptr, status, w.work_i.data(),
                             w.work_d.data(), w.work_i_len, w.work_d_len, 0, 0, nullptr, nullptr,
                             &unused, nullptr);
  }
  // The allowance ran out before the clock: the search is unfinished, not the solve.
  if (rc == ZKERR_TIME_LIMIT && !time_limit_reached(ctx)) rc = 0, *status = 0;
  return rc;
}

// Step 9: the relaxation under the new cut. Returns 0 to go on, else the error that ends the
// call; *relaxation_status as bnbheu_enumerate_fractional reports it.
int resolve_relaxation(MipBnbContext *ctx, int *relaxation_status) {
  const int status = divbandb_solve_cut_relaxation(ctx, ctx->cuts.cut_node_depth > 0);
  if (status == kRelaxInfeasible || status == kRelaxCutOff) *relaxation_status = 1;
  if (status == kRelaxUnbounded) *relaxation_status = -1;
  if (status == kRelaxFailed) {
    *relaxation_status = -1;
    return ZKERR_NUMERIC_INSTABILITY;
  }
  if (status == ZKERR_OUT_OF_MEMORY || status == ZKERR_TIME_LIMIT || status == ZKERR_USER_INTERRUPT)
    return status;
  const bool solved =
      status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
  if (solved && *relaxation_status == 0) return bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  return 0;
}

}  // namespace

int bnbheu_enumerate_fractional(MipBnbContext *ctx, int *iwork, int iwork_len, int cut_limit,
                                int *cut_count, int *error, int *relaxation_status, int resolve) {
  *error = 0;
  *relaxation_status = 0;
  if (ctx->lpdata.has_nonlinear || ctx->lpdata.nonlinear_rows > 0) return 0;
  const int n = ctx->lpdata.col_count;
  if (static_cast<int>(ctx->relax.snapshot.x.size()) < n) return 0;
  BnbWorkArrays &w = ctx->work;
  if (w.work_i_len < n + ctx->lpdata.row_count) return 0;
  FractionalEnumeration fe(ctx, iwork, iwork_len);
  // The cheap count first: the shape test of the continuous columns reads the whole model.
  if (fe.count().fractional() >= kEnumerationFractionalLimit) return 0;
  int listed = 0;
  if (!knapsolve_collect_continuous_columns(ctx, &listed, w.work_i.data(), w.work_i.data() + n))
    return 0;
  int result = 0;
  for (;;) {
    const double c0 = ctx->incumbent.incumbent_obj;
    const UnitCounts counts = fe.count();
    if (counts.fractional() >= kEnumerationFractionalLimit) return result;
    fe.fix(counts);
    int status = 0;
    *error = search(ctx, &status);
    double rhs = 0, violation = 0;
    fe.undo(&rhs, &violation);
    if (*error != 0 || status <= 0 || *cut_count >= cut_limit) return result;
    const bool moved = ctx->incumbent.incumbent_obj != c0;
    if (!(violation > 0.001 || (moved && violation > 0.0001))) return result;
    const std::vector<int> &cols = fe.cols();
    if (heuristic_add_cut(ctx, heuristic_cut(1, rhs, static_cast<int>(cols.size()), cols.data(),
                                             fe.coefs().data(), "ENUM", cut_limit,
                                             ctx->settings.zero_tol, cut_count)) != 1)
      return result;
    result = 1;
    if ((*error = bandb_grow_work_arrays(ctx)) != 0) return result;
    // Without a re-solve the next pass would see the same point and search the same region.
    if (!resolve) return result;
    if ((*error = resolve_relaxation(ctx, relaxation_status)) != 0) return result;
    if (*relaxation_status != 0 || ctx->incumbent.incumbent_obj == c0) return result;
  }
}

int bnbheu_fractional_enumeration_run(const MipView &view, HeuristicCall &call) {
  int cuts = 0, relaxation_status = 0;
  bnbheu_enumerate_fractional(view.records, nullptr, 0, kSlotCutLimit, &cuts, &call.error,
                              &relaxation_status, call.arg);
  call.result = cuts;
  call.outcome = relaxation_status;
  return call.error;
}
