// The incumbent-neighbourhood search with exclusion cuts (see neighbourhood_search.h).
#include "mip/heuristics/neighbourhood_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_params.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/restart_test.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/point_rounding.h"
#include "mip/heuristics/rins.h"
#include "mip/heuristics/submip_restricted.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kStartTolerance = 0.05;
constexpr float kExactScore = 1e-6f;
constexpr int kColOutOfNeighbourhood = 0x20000;  // column flag: never fixed by the search
constexpr double kMinCutViolation = 0.1;
constexpr double kImprovementFactor = 1e-5;
constexpr int kResolvePasses = 3;

int column_of(int code) {
  return code >= 0 ? code : ~code;
}

bool is_solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

// The class-3 and class-15 rows, equality rows first, each part by increasing row.
std::vector<int> set_packing_rows(const BbLpData &lp) {
  std::vector<int> rows;
  for (const bool equality : {true, false})
    for (int r = 0; r < lp.row_count; ++r) {
      const int cls = static_cast<unsigned char>(lp.row_class[r]);
      if (cls != kRowSetPacking && cls != kRowSetPackingReversed) continue;
      if ((lp.row_sense[r] == kSenseEqual) == equality) rows.push_back(r);
    }
  return rows;
}

// What one sub-MIP over a fixed prefix of the list gave.
struct RegionOutcome {
  bool improved = false;
  int exhausted = 0;
};

class NeighbourhoodSearch {
 public:
  NeighbourhoodSearch(MipBnbContext *ctx, int *mask, FixingCandidate *records, int *int_work,
                      int int_work_len, int *cuts_added, int max_cuts, int cuts_allowed, int *error,
                      int *stop)
      : ctx_(ctx),
        ip_(ctx->ipdata),
        mask_(mask),
        records_(records),
        list_(int_work),
        saved_lb_(int_work + ctx->ipdata.int_col_count),
        saved_ub_(saved_lb_ + ctx->ipdata.int_col_count),
        col_status_(saved_ub_ + ctx->ipdata.int_col_count),
        int_work_len_(int_work_len),
        cuts_added_(cuts_added),
        max_cuts_(max_cuts),
        cuts_allowed_(cuts_allowed != 0 && divbandb_optimality_cuts_allowed(ctx)),
        error_(error),
        stop_(stop) {}

  void run();

 private:
  int row_room() const { return int_work_len_ - 3 * ip_.int_col_count - ctx_->lpdata.col_count; }
  bool fix_costs_ready() const {
    const BnbReducedCostData &rc = ctx_->rcdata;
    const size_t n = static_cast<size_t>(ctx_->lpdata.col_count);
    return rc.rc_data_valid && rc.rc_up_cost.size() >= n && rc.rc_down_cost.size() >= n;
  }
  // The cost of moving a listed column off its fixing.
  float fix_cost_score(int code) const {
    const int j = column_of(code);
    return code < 0 ? ctx_->rcdata.rc_up_cost[j] : -ctx_->rcdata.rc_down_cost[j];
  }
  // The fix cost of the column at list position k (from 1), 0 without fix costs.
  double fix_cost_at(int k) const {
    if (!use_fix_costs_) return 0;
    const int j = column_of(list_[k - 1]);
    return std::max(ctx_->rcdata.rc_up_cost[j], -ctx_->rcdata.rc_down_cost[j]);
  }
  // Every round ends with this check, whether or not its region was searched out: fewer
  // successes than rounds, or a restart of the search wanted now.
  bool rounds_end() { return successes_ < round_ || bandb_restart_wanted(ctx_) != 0; }
  int pool_cuts() const {
    int n = 0;
    cutpool_get_status(ctx_->model, &n, nullptr);
    return n;
  }

  int list_candidates();
  void order_records();
  int region_size();
  RegionOutcome solve_region(int count, int round, bool shrinking);
  int add_exclusion_cut(int count, double *violation);
  void next_limit_after_cut(int o, int count, bool improved);
  int shrink(int count, bool *ended);
  int first_shrink(int count);
  int second_shrink(int count) const;
  void resolve_under_cuts();
  void examine(int status, int pass, bool *progress);
  void finish();

  MipBnbContext *ctx_;
  BbIpData &ip_;
  int *mask_;
  FixingCandidate *records_;
  int *list_, *saved_lb_, *saved_ub_, *col_status_;
  int int_work_len_;
  int *cuts_added_;
  int max_cuts_;
  bool cuts_allowed_;
  int *error_, *stop_;
  bool use_fix_costs_ = false;

  std::vector<int> rows_;
  std::vector<int> cut_cols_;  // the exclusion cut's columns
  std::vector<double> cut_coefs_;
  std::vector<double> fix_costs_;  // per list position, for the first shrink
  KeptBasis basis_;
  double entry_cutoff_ = 0;
  int entry_pool_ = 0;

  // Round state.
  double d_ = kStartTolerance;
  int limit_ = -1;  // the most columns to fix, -1 none yet
  int successes_ = 2;
  int round_ = 0;
  int exact_rounds_ = 0;
  bool shrink_ok_ = true;
  float m_ = 0;  // the largest agreement distance of the round's records
  int count_ = 0, exact_ = 0;
};

int NeighbourhoodSearch::list_candidates() {
  const BbLpData &lp = ctx_->lpdata;
  const SparseMatrix *a = lp.row_matrix;
  const std::vector<double> &lower = ctx_->node.col_lower, &upper = ctx_->node.col_upper;
  const double *x = ctx_->relax.snapshot.x.data();
  const double *xi = ctx_->model->mip_solution->x;
  int count = 0;
  for (const int r : rows_) {
    if (lp.row_sense[r] == kSenseFree) continue;
    const double sign =
        static_cast<unsigned char>(lp.row_class[r]) == kRowSetPackingReversed ? -1 : 1;
    for (int e = a->start[r]; e < a->start[r + 1] && count < ip_.int_col_count; ++e) {
      const int j = lmatrix_plain_index(a->index[e]);
      if (bnb_int_index(ctx_, j) < 0 || lower[j] == upper[j] || (mask_[j] != 1 && mask_[j] != -1))
        continue;
      const double distance = std::fabs(x[j] - xi[j]);
      if (distance > d_ || (lp.col_flags[j] & kColOutOfNeighbourhood)) continue;
      if (lp.col_class[j] == 17 || lp.col_class[j] == 18) continue;
      // The side that leaves the row free: 0 under a positive coefficient, 1 under another.
      const bool at_zero = sign * a->value[e] > 0;
      if (static_cast<int>((at_zero ? x[j] : 1 - x[j]) + 0.5) != 0) continue;
      records_[count++] = FixingCandidate{at_zero ? ~j : j, static_cast<float>(distance)};
      mask_[j] *= 2;
    }
  }
  for (int k = 0; k < count; ++k) mask_[column_of(records_[k].index)] /= 2;
  return count;
}

void NeighbourhoodSearch::order_records() {
  FixingCandidate *begin = records_, *end = records_ + count_;
  FixingCandidate *inexact = std::stable_partition(
      begin, end, [](const FixingCandidate &r) { return r.key < kExactScore; });
  exact_ = static_cast<int>(inexact - begin);
  const auto by_decreasing = [](const FixingCandidate &a, const FixingCandidate &b) {
    return a.key > b.key;
  };
  const auto with_fix_costs = [&](FixingCandidate *from, FixingCandidate *to) {
    if (!use_fix_costs_) return;
    for (FixingCandidate *r = from; r != to; ++r) r->key = fix_cost_score(r->index);
    std::stable_sort(from, to, by_decreasing);
  };
  if (exact_ == count_ || d_ == 0) {
    with_fix_costs(begin, end);
    if (count_ >= 11) {
      double sum = 0, smallest = begin->key;
      for (FixingCandidate *r = begin; r != end; ++r) {
        sum += r->key;
        smallest = std::min<double>(smallest, r->key);
      }
      const double mean = sum / count_;
      const double theta = exact_rounds_ > 0 ? std::max(10 * smallest, 1e-4 * mean) : 1e-5 * mean;
      while (count_ > 10 && records_[count_ - 1].key < theta) --count_;
    }
    ++exact_rounds_;
    m_ = 0;
  } else {
    with_fix_costs(begin, inexact);
    if (count_ - exact_ >= 2)
      std::stable_sort(inexact, end, [](const FixingCandidate &a, const FixingCandidate &b) {
        return a.key < b.key;
      });
    const double *x = ctx_->relax.snapshot.x.data();
    double sum = 0;
    for (int k = exact_; k < count_; ++k) {
      const int code = records_[k].index, j = column_of(code);
      sum += code >= 0 ? 1 - x[j] : x[j];
      if (sum <= 0.99) continue;
      if (limit_ >= 0 && k < limit_) limit_ = k;
      break;
    }
    m_ = records_[count_ - 1].key;
  }
  for (int k = 0; k < count_; ++k) list_[k] = records_[k].index;
}

int NeighbourhoodSearch::region_size() {
  std::copy(ip_.int_lower.begin(), ip_.int_lower.begin() + ip_.int_col_count, saved_lb_);
  std::copy(ip_.int_upper.begin(), ip_.int_upper.begin() + ip_.int_col_count, saved_ub_);
  *stop_ = 0;
  const int n = bnbheu_neighbourhood_fix_count(limit_, count_);
  if (limit_ < 0) limit_ = count_;
  return n;
}

// Fixes the first `count` list entries, solves the rest as a restricted sub-MIP and takes the
// fixings back. The heuristic level of the sub-MIP is 1 (the budget rule may raise it from 1
// while shrinking).
RegionOutcome NeighbourhoodSearch::solve_region(int count, int round, bool shrinking) {
  RegionOutcome out;
  MipParamBlock submip = ctx_->params;
  double budget = 0, left = 0, left2 = 0, min_time = 0;
  if (shrinking) submip.mip_heulevel = 1;
  bnbheu_submip_time_budget(ctx_, &submip, &budget, &left, &left2, &min_time, count, 0);
  if (shrinking || round >= 1) budget *= 2;
  if (!shrinking) submip.mip_heulevel = 1;
  bnbheu_fix_listed_columns(ctx_, count, list_);
  const double c0 = ctx_->incumbent.incumbent_obj;
  // The fixings are the bounds of the sub-MIP's own problem; the model keeps its own.
  SubMipShape fixings;
  if (bnbheu_shape_with_fixings(ctx_, saved_lb_, saved_ub_, ip_.int_lower.data(),
                                ip_.int_upper.data(), &fixings)) {
    int optimal = 0, stopped_early = 0, no_solution = 0, improved = 0, presolve_solved = 0;
    bnbheu_solve_restricted_submip(
        ctx_, ctx_->work.work_d.data(), budget, left, left, count, error_, &out.exhausted, &optimal,
        &stopped_early, &no_solution, &improved, &presolve_solved, saved_lb_, saved_ub_,
        ctx_->relax.snapshot.x.data(), 1, nullptr, nullptr, &submip, &fixings);
  } else if (*error_ == 0) {
    *error_ = ZKERR_OUT_OF_MEMORY;
  }
  bnbheu_restore_unfixed_bounds(ctx_, saved_lb_, saved_ub_);
  out.improved = ctx_->incumbent.incumbent_obj < c0 - (std::fabs(c0) + 1) * kImprovementFactor;
  return out;
}

// The exclusion cut of the first `count` fixings: at least one of them must leave its bound.
// With its violation at the relaxation point in *violation; added only when that exceeds
// kMinCutViolation and there is room. Returns divbandb_add_cut's answer, 0 when not offered.
int NeighbourhoodSearch::add_exclusion_cut(int count, double *violation) {
  const double *x = ctx_->relax.snapshot.x.data();
  double rhs = count - 1, activity = 0;
  for (int k = 0; k < count; ++k) {
    const int code = list_[k];
    cut_cols_[k] = column_of(code);
    cut_coefs_[k] = code >= 0 ? 1 : -1;
    if (code < 0) rhs -= 1;
    activity += cut_coefs_[k] * x[cut_cols_[k]];
  }
  *violation = activity - rhs;
  if (*violation <= kMinCutViolation || !cuts_allowed_ || *cuts_added_ >= max_cuts_) return 0;
  return heuristic_add_cut(
      ctx_, heuristic_cut(1, rhs, count, cut_cols_.data(), cut_coefs_.data(), "HEU", max_cuts_,
                          ctx_->settings.zero_tol, cuts_added_));
}

void NeighbourhoodSearch::next_limit_after_cut(int o, int count, bool improved) {
  if (improved) {
    limit_ = m_ == 0 ? o - 1 : o - 3;
  } else if (d_ > 0 && m_ != 0) {
    limit_ = o - 5;
    d_ = std::max(std::min(d_ / 2, static_cast<double>(m_) / 2), d_ / 50);
  } else {
    limit_ = count <= 10 ? o - 1 : count <= 50 ? o - 5 : o - std::min(count / 10, 100);
  }
}

int NeighbourhoodSearch::first_shrink(int count) {
  fix_costs_.resize(static_cast<size_t>(count));
  for (int k = 1; k <= count; ++k) fix_costs_[k - 1] = fix_cost_at(k);
  return bnbheu_first_shrink_prefix(count, exact_, fix_costs_.data());
}

int NeighbourhoodSearch::second_shrink(int count) const {
  const double f = fix_cost_at(count);
  if (f <= 1e-6) return std::max(count - std::max(count / 9, 10), count / 2);
  int u = count;
  while (3 * count < 4 * u && fix_cost_at(u) <= 4 * f) --u;
  return u;
}

// Up to two sub-MIPs over shorter prefixes of the list; an exhausted one replaces the round's
// exclusion cut (the pool's last cut) by its own, shorter one. Returns the last prefix whose
// region was exhausted (the round's count when none was); *ended when a stop or an error ends
// the search.
int NeighbourhoodSearch::shrink(int count, bool *ended) {
  for (int s = 0; s < 2; ++s) {
    const int u = s == 0 ? first_shrink(count) : second_shrink(count);
    if (u < 1 || u >= count) break;
    const RegionOutcome out = solve_region(u, round_, true);
    if (out.improved) ++successes_;
    if (bandb_user_tolerance_met(ctx_)) {
      *stop_ = 2;
      *ended = true;
    }
    if (*error_ != 0) *ended = true;
    if (out.exhausted == 0) {
      if (s == 0) {
        shrink_ok_ = false;
        --successes_;
      }
      break;
    }
    if (*ended) break;
    const int last = pool_cuts() - 1;
    if (last < entry_pool_ || cutpool_delete_cuts(ctx_->model, 1, &last) != 0) break;
    double violation = 0;
    const int added = add_exclusion_cut(u, &violation);
    count = u;
    if (added != 1 || u <= 2) break;
  }
  return count;
}

// Node fixing, then up to three passes of the relaxation solve with reduced-cost fixing, node
// fixing and node preprocessing; a pass runs only when the one before changed bounds.
void NeighbourhoodSearch::resolve_under_cuts() {
  bnbheu_put_basis_back(ctx_, &basis_);
  int err = 0;
  if (ctx_->node.node_cut_depth == 0)
    propagator_run_mode(ctx_, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0, &err);
  if (err != 0) {
    *error_ = err;
    return;
  }
  for (int pass = 0; pass < kResolvePasses; ++pass) {
    bool progress = false;
    examine(divbandb_solve_cut_relaxation(ctx_, 0), pass, &progress);
    if (!progress || *stop_ != 0 || *error_ != 0) return;
  }
}

// What a re-solve's status settles: an infeasible or cut-off relaxation closes the root, a time
// limit or an interrupt ends the search; a solved one fills the snapshot, fixes columns by its
// reduced costs and (in the first two passes) by node fixing, and raises the best bound.
// Node preprocessing is left out: it also drops set rows that others contain, and a restricted
// sub-MIP solved after such a drop at the root missed better points of its region, so that
// its exclusion cut cut them off.
void NeighbourhoodSearch::examine(int status, int pass, bool *progress) {
  if (status == kRelaxInfeasible || status == kRelaxCutOff) {
    *stop_ = 1;
    return;
  }
  if (status == ZKERR_TIME_LIMIT || status == ZKERR_USER_INTERRUPT) {
    *error_ = status;
    return;
  }
  if (!is_solved(status)) return;
  const double sign = ctx_->lpdata.obj_sign;
  RelaxationSnapshot &snap = ctx_->relax.snapshot;
  bnb_snapshot_fill(&snap, ctx_, 1, nullptr);
  int err = 0, fixed = 0;
  if (ctx_->node.node_cut_depth == 0)
    fixed = propagator_reduced_cost_fixing(ctx_, MipCallPlace::kRootCutRound, snap.obj * sign,
                                           snap.dj.data(), &err);
  if (err == 0 && fixed >= 0 && pass < 2) {
    fixed =
        propagator_run_mode(ctx_, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 0, &err);
    if (fixed > 0) *progress = true;
  }
  if (err != 0) {
    *error_ = err;
    return;
  }
  if (fixed < 0) {
    *stop_ = 1;
    return;
  }
  if (const int rc = bandb_update_best_bound(ctx_, snap.obj * sign, snap.x.data(), -1, 0, 1))
    *error_ = rc;
}

// The basis back, the cuts added during the call that the relaxation point leaves loose
// deleted, and a changed incumbent polished by the point rounding.
void NeighbourhoodSearch::finish() {
  bnbheu_put_basis_back(ctx_, &basis_);
  const int pool = pool_cuts();
  if (pool > entry_pool_) {
    std::vector<int> candidates, list(static_cast<size_t>(pool - entry_pool_));
    for (int k = entry_pool_; k < pool; ++k) candidates.push_back(k);
    int removed = 0, remaining = pool, lp_status = 0;
    // The removal solves the relaxation again; the snapshot follows it.
    if (divbandb_remove_loose_cuts(ctx_, list.data(), &removed, &remaining,
                                   ctx_->relax.snapshot.x.data(), ctx_->settings.feas_tol,
                                   candidates.data(), static_cast<int>(candidates.size()),
                                   &lp_status) > 0 &&
        is_solved(lp_status))
      bnb_snapshot_fill(&ctx_->relax.snapshot, ctx_, 1, nullptr);
  }
  if (*stop_ != 0 || *error_ != 0 || ctx_->outcome.mip_status != 3 ||
      ctx_->incumbent.incumbent_obj == entry_cutoff_)
    return;
  const int n = ctx_->lpdata.col_count;
  std::vector<double> &work = ctx_->work.work_d;
  const MipSolution *mip = ctx_->model->mip_solution;
  std::copy(mip->x, mip->x + n, work.begin());
  int found = 0;
  bnbround_round_point(ctx_, work.data(), mip->obj, &found, work.data() + n,
                       static_cast<int>(work.size()) - n);
}

void NeighbourhoodSearch::run() {
  const int n_int = ip_.int_col_count, n = ctx_->lpdata.col_count;
  rows_ = set_packing_rows(ctx_->lpdata);
  if (rows_.empty() || !ctx_->lpdata.row_matrix) return;
  entry_cutoff_ = ctx_->incumbent.incumbent_obj;
  entry_pool_ = pool_cuts();
  use_fix_costs_ = fix_costs_ready();
  cut_cols_.resize(static_cast<size_t>(std::max(n_int, 1)));
  cut_coefs_.resize(cut_cols_.size());
  basis_ = bnbheu_keep_basis(ctx_, col_status_, col_status_ + n, row_room());
  for (;;) {
    if (static_cast<long long>(pool_cuts()) + n + ctx_->lpdata.row_count + 3LL * n_int >=
        int_work_len_)
      break;
    count_ = list_candidates();
    if (count_ == 0) break;
    order_records();
    const int count = region_size();
    if (count < 1) break;
    const RegionOutcome out = solve_region(count, round_, false);
    if (out.improved)
      ++successes_;
    else if (successes_ > 1)
      --successes_;
    if (bandb_user_tolerance_met(ctx_)) {
      *stop_ = 2;
      break;
    }
    if (*error_ != 0) break;
    const bool own_submip = ctx_->settings.light_submip();
    if (out.exhausted == 0 || own_submip) {
      if (!out.improved) break;
      limit_ = n;
      d_ = round_ > 1 ? 0.5 : d_ < 0.25 ? 2 * d_ : d_;
      ++round_;
      if (rounds_end()) break;
      continue;
    }
    double violation = 0;
    const int o = limit_;
    limit_ = o - 5;
    const bool room = cuts_allowed_ && *cuts_added_ < max_cuts_;
    const int added = add_exclusion_cut(count, &violation);
    if (violation <= kMinCutViolation) break;
    if (room) {
      if (added != 1) break;
      next_limit_after_cut(o, count, out.improved);
      if ((*error_ = bandb_grow_work_arrays(ctx_)) != 0) break;
      if (basis_.saved && basis_.rows < row_room()) basis_.row_status[basis_.rows++] = 1;
      bool ended = false;
      const int kept =
          out.improved || !shrink_ok_ || count <= 10 || !(round_ == 0 || 3 * count < 4 * exact_)
              ? count
              : shrink(count, &ended);
      if (ended) break;
      limit_ = std::min(limit_, kept - 4);
      resolve_under_cuts();
      if (*stop_ != 0 || *error_ != 0) break;
      ++round_;
      if (limit_ < 1) break;
    } else {
      ++round_;
      if (limit_ < 1) break;
      d_ /= 4;
    }
    if (rounds_end()) break;
    if (!basis_.saved) basis_ = bnbheu_keep_basis(ctx_, col_status_, col_status_ + n, row_room());
  }
  finish();
}

}  // namespace

int bnbheu_neighbourhood_fix_count(int limit, int records) {
  int n = limit < 0 ? records : std::min(limit, records);
  if (n < 10 && n % 2 == 0) n = std::min(n + 1, records - 1);
  return n;
}

int bnbheu_first_shrink_prefix(int count, int exact, const double *fix_costs) {
  const int v = count - std::max(count / 10, 10);
  int u = std::max(9 * count / 10, count - 10) < exact || exact <= 1 ? std::max(v, count / 2)
                                                                     : std::max(v, exact - 1);
  if (u > exact) return u;
  const auto cost = [&](int k) { return fix_costs ? fix_costs[k - 1] : 0.0; };
  const double w = std::max(3 * cost(count), 1e-6);
  while (3 * count < 4 * u && cost(u) <= w) --u;
  return u;
}

long long bnbheu_neighbourhood_work_need(const MipBnbContext *ctx) {
  return bnbheu_rins_work_need(ctx);
}

int bnbheu_neighbourhood_search(MipBnbContext *ctx, int *mask, FixingCandidate *records,
                                int *int_work, int record_count, int int_work_len, int *cuts_added,
                                int max_cuts, int, int cuts_allowed, int *error, int *stop, double,
                                int) {
  const MipSolution *mip = ctx->model->mip_solution;
  const int n = ctx->lpdata.col_count;
  if (int_work_len <= bnbheu_neighbourhood_work_need(ctx) ||
      record_count < ctx->ipdata.int_col_count || ctx->outcome.mip_status != 3 || !mip || !mip->x ||
      mip->cols_held < n || static_cast<int>(ctx->relax.snapshot.x.size()) < n)
    return 0;
  NeighbourhoodSearch search(ctx, mask, records, int_work, int_work_len, cuts_added, max_cuts,
                             cuts_allowed, error, stop);
  search.run();
  return 0;
}
