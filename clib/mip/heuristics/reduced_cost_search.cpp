// The reduced-cost fix-and-solve heuristic at the root (see reduced_cost_search.h).
#include "mip/heuristics/reduced_cost_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/restart_test.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/heuristics/heuristic_basis.h"
#include "mip/heuristics/heuristic_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/one_flip_fixing.h"
#include "mip/heuristics/rc_fix_and_solve.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// Ranks the integer columns by what leaving their bound would cost and hands them, largest score
// first, to the fix-and-solve iterations, at most twice per run. Gates on the gap and the
// objective step come first; then a scope object records the cut pool and the basis, and its
// destructor restores them on every exit. Each call copies the current relaxation point, collects
// candidates from it and chooses the reference objective afresh, since the call before may have
// moved both. Unless there was an error, a finished solve or an earlier one-flip run, the root
// one-flip fixing follows while the scope is still alive.
constexpr double kLeastGap = 1e-4;
constexpr double kLeastScore = 1e-4;
constexpr int kIterationLimit = 4;

// The sizes are tested along with the flag because the collector indexes both cost arrays by
// column number.
bool costs_ready(const MipBnbContext *ctx) {
  const BnbReducedCostData &rc = ctx->rcdata;
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  return rc.rc_data_valid && rc.rc_up_cost.size() >= n && rc.rc_down_cost.size() >= n;
}

// What the run changes in the pool and the relaxation for a while, given back on every exit:
// the cuts it adds (deleted), the pool cuts it switches off (switched on again) and the basis
// (reloaded when it could be saved).
class PoolAndBasisScope {
 public:
  // The status call with a null array yields only the count, which sizes the buffer for the second
  // call. The row statuses get room for the model's rows plus every pool cut at entry.
  explicit PoolAndBasisScope(MipBnbContext *ctx) : ctx_(ctx) {
    SolverModel *model = ctx->model;
    cutpool_get_status(model, &pool_at_entry_, nullptr);
    status_at_entry_.resize(pool_at_entry_);
    if (pool_at_entry_ > 0) cutpool_get_status(model, &pool_at_entry_, status_at_entry_.data());
    col_status_.resize(ctx->lpdata.col_count);
    row_status_.resize(static_cast<size_t>(model->num_rows) + pool_at_entry_);
    basis_ = bnbheu_keep_basis(ctx, col_status_.data(), row_status_.data(),
                               static_cast<int>(row_status_.size()));
  }
  ~PoolAndBasisScope() {
    SolverModel *model = ctx_->model;
    int pool = 0;
    cutpool_get_status(model, &pool, nullptr);
    // Added cuts go first, from the end of the pool, so that the positions below pool_at_entry_
    // line up with status_at_entry_. With 7 cuts at entry and 10 now, the last 3 are deleted.
    if (pool > pool_at_entry_) divbandb_delete_last_cuts(ctx_, pool - pool_at_entry_);
    std::vector<int8_t> now(pool_at_entry_);
    if (pool_at_entry_ > 0) cutpool_get_status(model, &pool, now.data());
    std::vector<int> switched_off;
    for (int i = 0; i < pool_at_entry_; ++i)
      if (status_at_entry_[i] != 0 && now[i] == 0) switched_off.push_back(i);
    if (!switched_off.empty())
      cutpool_activate_cuts(model, static_cast<int>(switched_off.size()), switched_off.data());
    // The basis comes last, once the cuts it was saved with are back in place.
    bnbheu_put_basis_back(ctx_, &basis_);
  }
  // A copy would run the destructor's deletions and the basis reload a second time.
  PoolAndBasisScope(const PoolAndBasisScope &) = delete;
  PoolAndBasisScope &operator=(const PoolAndBasisScope &) = delete;

  int pool_at_entry() const { return pool_at_entry_; }

 private:
  MipBnbContext *ctx_;
  int pool_at_entry_ = 0;
  std::vector<int8_t> status_at_entry_;
  std::vector<int> col_status_, row_status_;
  KeptBasis basis_;
};

// The relative gap the run is judged by: the gap test's, or against the cutoff when the objective
// moves in steps.
double run_gap(MipBnbContext *ctx) {
  double g = 1e30, seconds_left = -1;
  bandb_gap_test(ctx, &g, &seconds_left);
  const double cutoff = ctx->incumbent.incumbent_obj;
  // The + 1 keeps the divisor above zero for a cutoff of 0. Bound 95 and cutoff 99 give 4 / 100 =
  // 0.04, which replaces the gap test's value.
  if (cutoff < 1e30 && ctx->bounds.obj_step > 0)
    g = std::fabs(ctx->bounds.best_bound - cutoff) / (std::fabs(cutoff) + 1);
  return g;
}

bool worth_running(MipBnbContext *ctx, double g) {
  if (!costs_ready(ctx) || ctx->lpdata.has_nonlinear || g < kLeastGap) return false;
  const double step = ctx->bounds.obj_step;
  // Step 1, bound 100 and incumbent 108 give 10 > 8 and no run; a distance of exactly 10 still
  // runs.
  return !(step > 0 &&
           10 * step > std::fabs(ctx->incumbent.incumbent_obj - ctx->bounds.best_bound));
}

// The candidate of column j at value x in [l, u] with up cost `up` and down cost magnitude `dn`:
// its code and score, or false when the column gives none.
bool candidate_of(int j, double x, double l, double u, double up, double dn, double tol,
                  HeuValueRecord *out) {
  double score = 0;
  int code = j;
  // The comparisons are exact. A column with l equal to u fails all three cases and gives no
  // candidate, and so does a value outside its bounds.
  if (x == l && x != u) {
    score = up;
    if (!(std::fabs(score) > kLeastScore)) return false;
  } else if (x == u && x != l) {
    // The complement is negative for every column, 0 included (~0 is -1), so the sign alone tells
    // which bound is meant.
    code = ~j;
    score = dn;
    if (!(std::fabs(score) > kLeastScore)) return false;
  } else if (x > l && x < u) {
    if (!(std::max(up, dn) > tol)) return false;
    const double dl = std::max(0.0, x - l), du = std::max(0.0, u - x);
    if (u <= l + 1.5) {
      // Each side's cost is weighted by the distance to the other bound's side: x = 0.25 in [0, 1]
      // with up 4 and dn 2 compares 2 * 0.25 = 0.5 with 4 * 0.75 = 3 and yields the plain code
      // with score 3.
      if (dn * dl <= up * du) {
        score = up * du;
      } else {
        code = ~j;
        score = dn * dl;
      }
    } else if (dl < 1) {
      // Within one unit of its lower bound: fixed there, at the cost of reaching the next value.
      score = up * (1 - dl);
    } else if (du < 1) {
      // With bounds [0, 5], x = 4.5 and dn 2, du is 0.5 and the score is 2 * 0.5 = 1.
      code = ~j;
      score = dn * (1 - du);
    } else {
      return false;
    }
    // Nearly a whole unit from the bound, a wide column's score shrinks toward zero: up 0.01 and
    // dl 0.995 give 0.00005, below the least tol of 1e-4.
    if (u > l + 1.5 && !(score != 0 && score > tol)) return false;
  } else {
    return false;
  }
  out->item = code;
  out->value = static_cast<float>(score);
  return true;
}

// The objective the gap of the iterations is measured from, and whether that is the cutoff.
double reference_objective(const MipBnbContext *ctx, int *cutoff_is_reference) {
  double r = ctx->rcdata.rounded_root_objective;
  *cutoff_is_reference = 0;
  if (ctx->outcome.mip_status == 3) {
    r = ctx->incumbent.incumbent_obj;
    *cutoff_is_reference = 1;
  }
  // The sign brings the user's cutoff to the internal sense, where smaller is better: with
  // obj_sign -1 a cutoff of 50 becomes -50 and replaces an r of -40.
  const double user = ctx->incumbent.cutoffobj * ctx->lpdata.obj_sign;
  if (ctx->incumbent.usecutoffobj && user < r) {
    r = user;
    *cutoff_is_reference = 1;
  }
  return r;
}

}  // namespace

void bnbheu_collect_reduced_cost_candidates(const MipBnbContext *ctx, const double *point,
                                            int *list, int *count, HeuValueRecord *records) {
  *count = 0;
  if (!costs_ready(ctx)) return;
  const BbIpData &ip = ctx->ipdata;
  const BnbReducedCostData &rc = ctx->rcdata;
  const double tol = std::max(1e-4, ctx->settings.relopttol);
  int n = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (ip.int_lower[p] == ip.int_upper[p]) continue;
    const int j = ip.int_col_list[p];
    // The record is written only on success, so a rejected column leaves slot n for the next one.
    // Down costs are negated to get the magnitude the scoring expects.
    if (candidate_of(j, point[j], ctx->node.col_lower[j], ctx->node.col_upper[j], rc.rc_up_cost[j],
                     -rc.rc_down_cost[j], tol, &records[n]))
      ++n;
  }
  std::qsort(records, n, sizeof(HeuValueRecord), bnbheu_compare_abs_value_desc);
  for (int k = 0; k < n; ++k) list[k] = records[k].item;
  *count = n;
}

int bnbheu_root_reduced_cost_search(MipBnbContext *ctx, int *cut_count, int cut_room, int resolve,
                                    int time_factor, int *error, int *done) {
  *cut_count = *error = *done = 0;
  const double g = run_gap(ctx);
  if (!worth_running(ctx, g)) return 0;
  const int n = ctx->ipdata.int_col_count;
  const int cols = ctx->lpdata.col_count;
  const HeuristicClock clock(ctx);
  const PoolAndBasisScope scope(ctx);
  std::vector<double> reference(cols), cut_coefficients(n);
  std::vector<int> list(n), saved_lb(n), saved_ub(n), cut_indices(n);
  std::vector<HeuValueRecord> records(n);
  int result = 0, limit = kIterationLimit, one_flip_ran = 0, last_cut = -1;
  for (int call = 0; call < 2; ++call) {
    const std::vector<double> &x = ctx->relax.snapshot.x;
    if (static_cast<int>(x.size()) < cols) break;
    // The iterations can solve the relaxation again; the copy keeps their reference point
    // unaffected by a changed snapshot.
    std::copy(x.begin(), x.begin() + cols, reference.begin());
    int cutoff_is_reference = 0;
    const double r = reference_objective(ctx, &cutoff_is_reference);
    int k = 0;
    bnbheu_collect_reduced_cost_candidates(ctx, reference.data(), list.data(), &k, records.data());
    // Above the least gap, a quarter of the integer columns must be candidates: of 100, 25 go on
    // and 24 stop. At exactly the least gap it takes half.
    if ((g <= kLeastGap || 4 * k < n) && 2 * k < n) break;
    if (call == 0) {
      int active = 0;
      divbandb_drop_slack_cuts(ctx, &active, reference.data(), 0.001, scope.pool_at_entry(),
                               nullptr, 5);
    }
    const double bb = std::fabs(ctx->bounds.best_bound);
    const int v = bnbheu_reduced_cost_fix_and_solve(
        ctx, cut_count, cut_room, k, list.data(), saved_lb.data(), saved_ub.data(), &last_cut,
        error, done, reference.data(), cut_indices.data(), cut_coefficients.data(), resolve,
        cutoff_is_reference, 10.0, std::fabs(r - ctx->bounds.best_bound), 1e-4, bb,
        ctx->bounds.obj_grid, call, time_factor, limit, &one_flip_ran);
    // The sum reaches 2 only with a kept exclusion cut plus either fixed columns or a reached
    // iteration limit; anything less gives a second call nothing to build on.
    if (v == 0 || *error || *done || v < 2) break;
    if (bandb_restart_wanted(ctx)) limit = 1;
    result = 1;
  }
  if (*error || *done || one_flip_ran) return result;
  int outcome = kOneFlipNothing;
  *error = bnbheu_root_one_flip_fixing(ctx, &outcome);
  if (outcome == kOneFlipSettled) *done = 1;
  return outcome > 0 ? 1 : result;
}

int bnbheu_reduced_cost_search_run(const MipView &view, HeuristicCall &call) {
  // The family's result slot receives the done code; the function's own return value is not passed
  // on.
  bnbheu_root_reduced_cost_search(view.records, call.cuts, call.room, 1, call.time_factor,
                                  &call.error, &call.result);
  return call.error;
}
