// The fixing heuristic driver (see fixing_driver.h).
#include "mip/heuristics/fixing_driver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_params.h"
#include "mip/context/work_clock.h"
#include "mip/heuristics/fix_and_solve.h"
#include "mip/heuristics/fixing_bookkeeping.h"
#include "mip/heuristics/heuristic_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/neighbourhood_search.h"
#include "mip/heuristics/rins.h"
#include "mip/heuristics/submip_support.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kStrongBranchCap = 10;
constexpr double kStartTolerance = 0.05;
constexpr int kColFlowColumn = 0x8000;
constexpr double kNoTimeLimitLeft = 36000;

bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3;
}

int row_class_of(const BbLpData &lp, int i) {
  return static_cast<unsigned char>(lp.row_class[i]);
}

// Integer columns of a set-packing row (class 3 or 15), marked per column; their number.
int mark_packing_columns(const MipBnbContext *ctx, std::vector<char> *marks) {
  const BbLpData &lp = ctx->lpdata;
  marks->assign(static_cast<size_t>(lp.col_count), 0);
  const SparseMatrix *a = lp.row_matrix;
  if (!a) return 0;
  int marked = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    const int cls = row_class_of(lp, i);
    if (cls != kRowSetPacking && cls != kRowSetPackingReversed) continue;
    for (int e = a->start[i]; e < a->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(a->index[e]);
      if (bnb_int_index(ctx, j) < 0 || (*marks)[j]) continue;
      (*marks)[j] = 1;
      ++marked;
    }
  }
  return marked;
}

// The integer columns by shape: binaries (range 1), general integers (range above 1), those of
// them with a structure the worker's fixings read (column class 3 or 4, or a flow column), and
// the columns pushed one way by their rows (classes 3, 4, 17, 18) or fixed; and the covering
// rows (class 4 or 22).
struct ShapeCounts {
  int bin = 0, gen = 0, gen_structured = 0, settled = 0, eq_like = 0;
};

ShapeCounts shape_of(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  ShapeCounts c;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    const int cls = lp.col_class[j];
    const long long range = static_cast<long long>(ip.int_upper[p]) - ip.int_lower[p];
    if (cls == 3 || cls == 4 || cls == 17 || cls == 18 || range == 0) ++c.settled;
    if (range == 1) ++c.bin;
    if (range <= 1) continue;
    ++c.gen;
    if (cls == 3 || cls == 4 || (lp.col_flags[j] & kColFlowColumn)) ++c.gen_structured;
  }
  for (int i = 0; i < lp.row_count; ++i) {
    const int cls = row_class_of(lp, i);
    if (cls == kRowSetCovering || cls == kRowSetCoveringReversed) ++c.eq_like;
  }
  return c;
}

// The relaxation-induced search pays on models of mostly binaries whose general integers all
// have a structure, once an incumbent exists.
bool rins_wanted(const MipBnbContext *ctx, const ShapeCounts &c) {
  return ctx->ipdata.int_col_count < 4 * c.bin && c.gen > 0 && c.gen == c.gen_structured &&
         has_incumbent(ctx);
}

// The worker's arguments that differ between the driver's configurations.
struct WorkerCall {
  int fix_target = -1;
  int level = -1;
  double gap_offset = 0;
  bool with_cuts = true;
  int dive = 0, full_dive = 0, no_cost_fixing = 0, incumbent_first = 0, submip_mode = 0;
  double frac_tol = -1;        // -1: the driver's
  int *local_limit = nullptr;  // a limit of the call instead of the kept one
};

// Where the stages go next.
enum class Stage { kGoOn, kFinal, kClosing, kExit };

class FixingDriver {
 public:
  FixingDriver(MipBnbContext *ctx, int *work, int work_len, int *cuts_added, int max_cuts,
               int with_relaxation, int time_factor, int allow_dive, double frac_tol,
               CutStatistics *stats, int *error, int *stop)
      : ctx_(ctx),
        work_(work),
        work_len_(work_len),
        cuts_added_(cuts_added),
        max_cuts_(max_cuts),
        with_relaxation_(with_relaxation),
        time_factor_(time_factor),
        allow_dive_(allow_dive),
        frac_tol_(frac_tol),
        stats_(stats),
        error_(error),
        stop_(stop) {}

  int run(int first_call, int cut_round);

 private:
  int *search_work() const { return work_ + ctx_->lpdata.col_count; }
  int search_work_len() const { return work_len_ - ctx_->lpdata.col_count; }
  int records() const { return static_cast<int>(records_.size()); }
  int binary_neighbourhood(int cut_round);
  int neighbourhood_search(std::vector<int> *mask);
  bool rins();
  int worker(const WorkerCall &c);
  double gap() const;
  bool gap_allows(double o) const;
  bool halted();
  // The stages' time: on the work clock, or under a time limit on the wall clock when that ran
  // ahead of it.
  double elapsed() const {
    if (!ctx_->settings.has_time_limit) return start_.seconds();
    return std::max(start_.seconds(), submip_wall_seconds(ctx_) - wall_start_);
  }
  bool rule_a() const {
    return ctx_->settings.light_submip() || !allow_dive_ || ctx_->lpdata.has_nonlinear;
  }
  int rule_b() const { return allow_dive_ && keep_dive_ ? 1 : 0; }
  Stage block_stage(int cut_round);
  Stage incumbent_stage();
  void set_levels();
  Stage dive_stage(int first_call, int cut_round);
  void shaped_levels();
  Stage fixing_stages();
  Stage structural_stage();
  Stage final_stages();
  void extra_tries();
  void last_dive();

  MipBnbContext *ctx_;
  int *work_;
  int work_len_;
  int *cuts_added_;
  int max_cuts_;
  int with_relaxation_, time_factor_, allow_dive_;
  double frac_tol_;
  CutStatistics *stats_;
  int *error_, *stop_;
  WorkMark start_{ctx_};
  double wall_start_ = submip_wall_seconds(ctx_);
  std::vector<FixingCandidate> records_;
  std::vector<double> dwork_;
  std::vector<char> packing_;
  int marked_ = 0, basic_ = 0;
  ShapeCounts shape_;
  double entry_gap_ = 1e30, entry_objective_ = 1e30, cap_ = 0;

  // The worker's out-values, shared by every call.
  int last_fixed_ = 0, presolve_solved_ = 0, target_reached_ = 0, infeasible_out_ = 0,
      stopped_early_ = 0, structural_fired_ = 0, call_count_ = 0, fail_count_ = 0;
  int last_ = 0;                // the last worker result
  bool worker_failed_ = false;  // an error ended a worker call
  int neighbourhood_ = 0;       // the outcome of the searches
  int f_ = 0;                   // the outcome of the fixing stages
  int g_ = 1;                   // the sub-MIP level of the worker's configurations
  int keep_dive_ = 1, no_success_ = 1, dive_failed_ = 0, shaped_ = 0, target8_ = -1;
  bool no_dive_done_ = false, w6_ran_ = false;
  int cut_round_ = 0;

  // The time left before the solve's limits, on the clock nearer to them.
  double seconds_left() const {
    const double wall = submip_time_left(ctx_);
    const double work = bnbwork_time_left(ctx_, kNoTimeLimitLeft);
    return wall < 0 ? work : std::min(work, wall);
  }
  // Under a time limit every sub-MIP of the stages ends by the cap on both clocks, each counted
  // from the driver's start as the stages count it; without one their budgets on the work clock
  // hold them.
  void hold_to_cap() {
    if (!ctx_->settings.has_time_limit) return;
    const auto hold = [](double *deadline, double end) {
      *deadline = *deadline < 0 ? end : std::min(*deadline, end);
    };
    hold(&ctx_->heuristics.wall_deadline, wall_start_ + cap_);
    hold(&ctx_->heuristics.work_deadline, bnbwork_elapsed(ctx_) - start_.seconds() + cap_);
  }
};

// One run of the neighbourhood search over the columns of `mask`: 2 when it added cuts, else 0.
int FixingDriver::neighbourhood_search(std::vector<int> *mask) {
  if (*error_ != 0 || *stop_ != 0) return 0;
  const int cuts_before = *cuts_added_;
  bnbheu_neighbourhood_search(ctx_, mask->data(), records_.data(), search_work(), records(),
                              search_work_len(), cuts_added_, max_cuts_, with_relaxation_, 1,
                              error_, stop_, kStartTolerance, 0);
  return *cuts_added_ > cuts_before ? 2 : 0;
}

// The neighbourhood search once the cut rounds have begun, outside a heuristic sub-MIP, with an
// incumbent: over every binary when (nearly) all integer columns lie in set-packing rows, else
// over the binaries of those rows when they are more than half of the integer columns.
int FixingDriver::binary_neighbourhood(int cut_round) {
  const BbIpData &ip = ctx_->ipdata;
  const int n_int = ip.int_col_count;
  if (cut_round < 1 || ctx_->settings.light_submip() || !has_incumbent(ctx_) || marked_ == 0)
    return 0;
  const bool all_rows = marked_ == n_int || (n_int - marked_ < 10 && marked_ > 10);
  if (!all_rows && !(n_int < 2 * marked_)) return 0;
  std::vector<int> mask;
  try {
    mask.assign(static_cast<size_t>(ctx_->lpdata.col_count), 0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  int listed = 0;
  for (int p = 0; p < n_int; ++p) {
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] != 0 || ip.int_upper[p] != 1 || (!all_rows && !packing_[j])) continue;
    mask[j] = 1;
    ++listed;
  }
  if (!all_rows && 2 * listed <= n_int) return 0;
  return neighbourhood_search(&mask);
}

bool FixingDriver::rins() {
  return bnbheu_rins(ctx_, records_.data(), records(), search_work(), search_work_len(),
                     time_factor_, error_) != 0;
}

int FixingDriver::worker(const WorkerCall &c) {
  int &kept_limit = ctx_->heuristics.fix_limit;
  if (kept_limit < 0) kept_limit = ctx_->ipdata.int_col_count;
  const int fixed_before = last_fixed_;
  last_ = bnbheu_fix_and_solve(
      ctx_, dwork_.data(), work_, static_cast<int>(dwork_.size()), work_len_, cuts_added_,
      c.with_cuts ? max_cuts_ : 0, c.fix_target, with_relaxation_, time_factor_, c.dive, c.level,
      c.frac_tol < 0 ? frac_tol_ : c.frac_tol, c.gap_offset, error_, &last_fixed_, stats_,
      &presolve_solved_, c.full_dive, &target_reached_, stop_, c.no_cost_fixing, &infeasible_out_,
      &stopped_early_, cut_round_, c.incumbent_first, c.submip_mode,
      c.local_limit ? c.local_limit : &kept_limit, &structural_fired_, &call_count_, &fail_count_);
  if (*error_ != 0) {
    worker_failed_ = true;
    last_fixed_ = fixed_before;
  }
  return last_;
}

// The relative distance of the incumbent to the best bound (both minimising), 1e30 without
// an incumbent.
double FixingDriver::gap() const {
  double bound = 0, reference = 0;
  bandb_get_bounds(ctx_, &bound, &reference);
  const double s = ctx_->lpdata.obj_sign;
  const double b = std::max(s * bound, ctx_->bounds.best_bound), u = s * reference;
  return u < 1e30 ? std::fabs(b - u) / (std::fabs(u) + 1) : 1e30;
}

// The later stages run while the gap did not shrink below its entry value by much and the
// incumbent did not change, or while the gap is still wide.
bool FixingDriver::gap_allows(double o) const {
  return (entry_gap_ <= o || o > 0.001) &&
         (ctx_->incumbent.incumbent_obj == entry_objective_ || o > 0.01);
}

// A stop, a worker that stopped at its tolerance, or a gap test that ends the search.
bool FixingDriver::halted() {
  double rel_gap = 0, aopt = 0;
  return *stop_ != 0 || stopped_early_ != 0 || bandb_gap_test(ctx_, &rel_gap, &aopt) != 0;
}

// On a model the search has split into independent blocks, before the cut rounds have begun and
// while the gap is open: the worker once over the blocks, whose restricted sub-MIP solves every
// block that is not closed on its own and then again without the fixings inside it; the
// closing dive follows when it fixed anything.
Stage FixingDriver::block_stage(int cut_round) {
  const BnbBlockState &bl = ctx_->blocks;
  if (bl.block_count < 2 || !with_relaxation_ || !has_incumbent(ctx_) || bl.cur_block >= 0 ||
      ctx_->settings.light_submip() || !(entry_gap_ > 0.001) || cut_round >= 1)
    return Stage::kGoOn;
  const auto open = std::count_if(bl.block_status.begin(), bl.block_status.begin() + bl.block_count,
                                  [](int s) { return s != kBlockClosed; });
  if (open < 2) return Stage::kGoOn;
  WorkerCall w1;
  w1.fix_target = last_fixed_ / 2;
  w1.level = 2;
  w1.gap_offset = 10;
  w1.submip_mode = 2;
  worker(w1);
  if (*error_ != 0) return Stage::kExit;
  // A call that fixed nothing ran no sub-MIP: the other stages still have their turn.
  if (last_fixed_ == 0) return Stage::kGoOn;
  g_ = 2;
  return Stage::kFinal;
}

// The fix-and-solve worker around the incumbent, when the relaxation already agrees with it on
// all but a tenth of the free integer columns.
Stage FixingDriver::incumbent_stage() {
  if (!has_incumbent(ctx_) || ctx_->settings.light_submip()) return Stage::kGoOn;
  const BbIpData &ip = ctx_->ipdata;
  const double *x = ctx_->relax.snapshot.x.data();
  const double *xi = ctx_->model->mip_solution->x;
  int differing = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] != ip.int_upper[p] && std::fabs(x[j] - xi[j]) > 1e-5) ++differing;
  }
  if (10 * differing >= ip.int_col_count) return Stage::kGoOn;
  WorkerCall w2;
  w2.dive = 1;
  w2.full_dive = rule_a();
  w2.no_cost_fixing = 1;
  w2.incumbent_first = 2;
  const int r = worker(w2);
  if (*error_ != 0) return Stage::kExit;
  if (*stop_ != 0 || stopped_early_ || halted()) {
    g_ = 2;
    return Stage::kFinal;
  }
  if (r > 0) neighbourhood_ = std::max(neighbourhood_, r);
  return Stage::kGoOn;
}

void FixingDriver::set_levels() {
  const BbLpData &lp = ctx_->lpdata;
  const int n_int = ctx_->ipdata.int_col_count, level = ctx_->settings.heu_level;
  const bool all_int = n_int == lp.col_count;
  if ((level < 6 && n_int <= 99 && all_int) || (level >= 6 && n_int < 5000))
    g_ = 3;
  else if (level > 3 || (!ctx_->settings.light_submip() && n_int <= 100 && all_int) ||
           (ctx_->settings.light_submip() && n_int < 10001))
    g_ = 2;
  else
    g_ = 1;
  if (5 * lp.row_count < n_int && g_ > 1) g_ = 2;
  if (10 * lp.row_count < n_int || (n_int < 100 && lp.row_count < 5 * n_int && all_int))
    keep_dive_ = 0;
}

// RINS and the dives of the worker on the first call with the relaxation.
Stage FixingDriver::dive_stage(int first_call, int cut_round) {
  if (!with_relaxation_ || !first_call) return Stage::kGoOn;
  const BbLpData &lp = ctx_->lpdata;
  const int n_int = ctx_->ipdata.int_col_count;
  if (rins_wanted(ctx_, shape_)) {
    if (rins()) neighbourhood_ = std::max(neighbourhood_, 1);
    if (*error_ != 0) {
      f_ = std::min(1, neighbourhood_);
      return Stage::kExit;
    }
  }
  if (lp.has_nonlinear && !ctx_->settings.light_submip() && cut_round >= 1 &&
      shape_.eq_like >= lp.row_count / 4) {
    WorkerCall w3;
    w3.with_cuts = false;
    w3.dive = w3.full_dive = w3.no_cost_fixing = 1;
    const int r = worker(w3);
    if (*error_ != 0) return Stage::kExit;
    if (r > 0) no_success_ = 0;
    if (r == 2 || halted()) return Stage::kFinal;
  }
  const bool w4 = n_int < 4 * shape_.settled && (n_int > 10000 || 10 * shape_.settled >= 9 * n_int);
  const bool w5 = !w4 && 10 * n_int < lp.col_count && 9 * n_int < 10 * basic_;
  if (!w4 && !w5) return Stage::kGoOn;
  WorkerCall w;
  w.with_cuts = false;
  w.dive = w.no_cost_fixing = 1;
  w.full_dive = w4 ? rule_a() : 1;
  if (w5) {
    w.level = g_;
    w.frac_tol = std::max(frac_tol_, n_int > 100 ? 0.075 : 0.1);
  }
  dive_failed_ = 0;
  const int r = worker(w);
  if (*error_ != 0) return Stage::kExit;
  keep_dive_ = infeasible_out_ ? 0 : 1;
  if (r < 0) dive_failed_ = 1;
  if (r > 0) no_success_ = 0;
  return r == 2 || halted() ? Stage::kFinal : Stage::kGoOn;
}

void FixingDriver::shaped_levels() {
  const BbLpData &lp = ctx_->lpdata;
  const int rows = lp.row_count, cols = lp.col_count;
  const int ratio = cols / (rows + 1);
  const bool nonlinear = lp.has_nonlinear != 0;
  const bool shaped_model = (ratio > 10 && (rows < 1001 || ratio > 100)) ||
                            (10 * cols < rows && cols < 2001) ||
                            (rows < 500 && cols < 2 * ctx_->ipdata.bin_count && ratio > 7);
  if (shaped_model && !ctx_->settings.light_submip() && ctx_->settings.heu_level <= 3) {
    shaped_ = 1;
    if (rows < 2 * shape_.eq_like && g_ < 2) g_ = 2;
  } else if (g_ < 3 && nonlinear) {
    g_ = 2;
  }
  f_ = std::max(no_success_ ? 0 : 1, neighbourhood_);
}

// Steps of the worker that fix a share of the columns: on models with many continuous columns
// first with dives, then by levels of the sub-MIP, and a last try without a dive.
Stage FixingDriver::fixing_stages() {
  const BbLpData &lp = ctx_->lpdata;
  const int n_int = ctx_->ipdata.int_col_count, cols = lp.col_count;
  const bool all_int = n_int == cols;
  const bool continuous_rich =
      (cols - n_int > 1000 && cols < 10 * (cols - n_int)) || (n_int < 100 && !all_int);
  bool to_12a = true;
  if (continuous_rich && g_ != 1 && no_success_ && shaped_ + ctx_->settings.heu_level <= 3 &&
      gap_allows(gap())) {
    WorkerCall w6;
    w6.dive = rule_b();
    w6.full_dive = rule_a();
    if (!allow_dive_ || !keep_dive_) no_dive_done_ = true;
    w6_ran_ = true;
    int r = worker(w6);
    if (*error_ != 0) return Stage::kExit;
    if (infeasible_out_) keep_dive_ = 0;
    if (r == 0 && target_reached_ && !halted() && gap_allows(gap())) {
      WorkerCall w7;
      w7.dive = rule_b();
      w7.full_dive = 1;
      if (!allow_dive_ || !keep_dive_) no_dive_done_ = true;
      r = worker(w7);
      if (*error_ != 0) return Stage::kExit;
    }
    if (last_ == 2 || halted()) {
      f_ = last_;
      return Stage::kFinal;
    }
    f_ = std::max(f_, last_);
    to_12a = last_fixed_ == 0 && all_int;
    if (last_fixed_ == 0) g_ = 1;
  }
  if (!to_12a) return structural_stage();
  target8_ = n_int < 10 * last_fixed_ && n_int < 100 ? last_fixed_ / 2 : -1;
  if (!(2 * cap_ > 3 * elapsed() && gap_allows(gap()))) return structural_stage();
  WorkerCall w8;
  w8.fix_target = target8_;
  w8.level = g_;
  w8.dive = rule_b();
  w8.full_dive = rule_a() || w6_ran_ ? 1 : 0;
  if (!allow_dive_ || !keep_dive_) no_dive_done_ = true;
  const int r8 = worker(w8);
  if (*error_ != 0) {
    worker_failed_ = false;  // an error of this stage keeps the outcome reached so far
    return Stage::kExit;
  }
  f_ = std::max(f_, r8);
  if (halted()) return structural_stage();
  bool raised = false;
  if (keep_dive_ == 0 && !has_incumbent(ctx_) && infeasible_out_) {
    keep_dive_ = 1;
    raised = true;
  }
  if ((r8 == 0 && target_reached_ && gap_allows(gap())) ||
      (raised && !ctx_->settings.light_submip())) {
    WorkerCall w9;
    w9.fix_target = target8_;
    w9.level = g_;
    w9.dive = rule_b();
    w9.full_dive = 1;
    if (!allow_dive_ || !keep_dive_) no_dive_done_ = true;
    const int r9 = worker(w9);
    if (*error_ != 0) {
      worker_failed_ = false;
      return Stage::kExit;
    }
    f_ = std::max(f_, r9);
    if (r9 == 2 || halted()) return Stage::kFinal;
  }
  if ((last_fixed_ == 0 || (!ctx_->settings.light_submip() && !has_incumbent(ctx_))) && !w6_ran_ &&
      last_ < 0 && f_ == 0 && gap_allows(gap())) {
    WorkerCall w10;
    int local_limit = last_fixed_ / 5;
    if (last_fixed_ >= 1) {
      w10.dive = !allow_dive_;
      w10.local_limit = &local_limit;
      if (allow_dive_) no_dive_done_ = true;
    } else {
      w10.dive = allow_dive_;
      if (!allow_dive_) no_dive_done_ = true;
    }
    const int r10 = worker(w10);
    if (*error_ != 0) return Stage::kExit;
    if (r10 >= 0) f_ = r10;
    if (r10 == 2) return Stage::kFinal;
  }
  return structural_stage();
}

// The worker once more without dives, when only its structural fixings fired so far and no
// incumbent exists.
Stage FixingDriver::structural_stage() {
  if (call_count_ != 1 || !structural_fired_ || has_incumbent(ctx_)) return Stage::kGoOn;
  no_dive_done_ = true;
  const int r = worker(WorkerCall{});
  if (*error_ != 0) return Stage::kExit;
  return r == 2 ? Stage::kClosing : Stage::kGoOn;
}

// The extra tries with higher levels, with a larger rounding of the objective bound, when the
// worker's sub-MIPs were settled by their presolve or found the restricted problem infeasible.
void FixingDriver::extra_tries() {
  const int n_int = ctx_->ipdata.int_col_count;
  g_ += 1;
  if (last_fixed_ > 0) g_ = std::min(10, std::max(n_int / last_fixed_, g_));
  // The worker's stand-in target without an incumbent moves ten times farther to the worse side
  // for these tries, so that they fix by reduced cost against a wider gap; the driver puts it
  // back when it returns.
  double &rounded = ctx_->rcdata.rounded_root_objective;
  rounded = rounded < 0 ? rounded / 10 : rounded * 10;
  if (presolve_solved_) g_ *= 2;
  const int p = -f_;
  int r = f_;
  bool ran = false;
  if (last_fixed_ > 0) {
    WorkerCall w14;
    w14.fix_target = target8_;
    w14.level = g_;
    w14.full_dive = 1;
    no_dive_done_ = true;
    r = worker(w14);
    ran = true;
    if (*error_ != 0) return;
    if (r == 2 || halted()) {
      f_ = r;
      return;
    }
  }
  if (((dive_failed_ && basic_ > 10 && ctx_->settings.heu_level > 3) || last_fixed_ == 0 ||
       presolve_solved_) &&
      *stop_ == 0 && gap_allows(gap())) {
    basic_ = presolve_solved_ ? basic_ / 8 : basic_ / 2;
    last_fixed_ = basic_;
    WorkerCall w15;
    w15.fix_target = basic_ / 2;
    w15.level = g_ + 2;
    w15.gap_offset = 10;
    no_dive_done_ = true;
    r = worker(w15);
    ran = true;
    if (*error_ != 0) return;
    if (r == 2) {
      f_ = 2;
      return;
    }
  }
  if (ran) f_ = std::max(r, p);
}

// The closing dive of the worker around two thirds of the integer columns.
void FixingDriver::last_dive() {
  if (no_dive_done_ || call_count_ > 1 || !with_relaxation_ || ctx_->settings.light_submip())
    return;
  WorkerCall w12;
  w12.fix_target = 2 * ctx_->ipdata.int_col_count / 3;
  w12.level = g_;
  w12.gap_offset = 10;
  w12.submip_mode = 1;
  worker(w12);
}

Stage FixingDriver::final_stages() {
  const double e = elapsed(), o = gap();
  const BbLpData &lp = ctx_->lpdata;
  const int n_int = ctx_->ipdata.int_col_count;
  const bool wanted = ((presolve_solved_ || (infeasible_out_ && !has_incumbent(ctx_))) &&
                       (allow_dive_ || ctx_->settings.in_fixing_driver) &&
                       ((10 * basic_ < 9 * n_int && n_int > 500) || n_int < 10 * lp.col_count)) ||
                      (last_fixed_ == n_int && lp.has_nonlinear);
  const bool extra =
      (wanted && last_ == 0 && *stop_ == 0 && 3 * cap_ > 2 * e && !stopped_early_ &&
       gap_allows(o)) ||
      (!with_relaxation_ && !has_incumbent(ctx_) && ctx_->incumbent.usecutoffobj == 0);
  if (extra) {
    extra_tries();
    if (*error_ != 0) return Stage::kExit;
    if (f_ == 2 || halted()) return Stage::kClosing;
  }
  const bool to_last_dive =
      (ctx_->blocks.block_count <= 1 &&
       (with_relaxation_ || has_incumbent(ctx_) || ctx_->incumbent.usecutoffobj)) ||
      ctx_->settings.light_submip() || (with_relaxation_ && o <= 0.01);
  if (to_last_dive) {
    last_dive();
  } else {
    WorkerCall w13;
    w13.fix_target = last_fixed_ / 2;
    w13.level = g_;
    w13.gap_offset = 10;
    w13.submip_mode = 1;
    worker(w13);
  }
  return *error_ != 0 ? Stage::kExit : Stage::kClosing;
}

int FixingDriver::run(int first_call, int cut_round) {
  cut_round_ = cut_round;
  const BbLpData &lp = ctx_->lpdata;
  const int n = lp.col_count;
  try {
    records_.resize(3 * static_cast<size_t>(n) + lp.row_count);
    dwork_.assign(records_.size(), 0.0);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  entry_gap_ = gap();
  entry_objective_ = ctx_->incumbent.incumbent_obj;
  cap_ = bnbheu_fixing_time_cap(bnbwork_root_seconds(ctx_), bnbwork_presolve_seconds(ctx_),
                                seconds_left(), ctx_->params.mip_heumintimlim,
                                ctx_->settings.light_submip());
  hold_to_cap();
  *stop_ = 0;
  const int basis_rows = lpsolution_row_count(ctx_->model);
  if (work_len_ < n + basis_rows || bnbheu_get_basis(ctx_, ctx_->model, work_, work_ + n) != 0)
    return 0;
  marked_ = mark_packing_columns(ctx_, &packing_);
  for (int p = 0; p < ctx_->ipdata.int_col_count; ++p)
    if (work_[ctx_->ipdata.int_col_list[p]] >= 0) ++basic_;
  neighbourhood_ = binary_neighbourhood(cut_round);
  if (*error_ != 0) return neighbourhood_;
  shape_ = shape_of(ctx_);
  Stage next = block_stage(cut_round);
  if (next == Stage::kGoOn) next = incumbent_stage();
  if (next == Stage::kGoOn) {
    set_levels();
    next = dive_stage(first_call, cut_round);
  }
  if (next == Stage::kGoOn) {
    shaped_levels();
    next = fixing_stages();
  }
  if (next == Stage::kGoOn) next = final_stages();
  if (next == Stage::kFinal) {
    last_dive();
    next = *error_ != 0 ? Stage::kExit : Stage::kClosing;
  }
  if (next == Stage::kExit) return worker_failed_ ? 0 : f_;
  if (rins_wanted(ctx_, shape_) && *error_ == 0 && *stop_ == 0 && rins())
    neighbourhood_ = std::max(neighbourhood_, 1);
  if (*error_ != 0) return 0;
  return std::min(2, std::max({f_, neighbourhood_, last_ != 0 ? last_ : 0}));
}

}  // namespace

double bnbheu_fixing_time_cap(double root_seconds, double presolve_seconds, double seconds_left,
                              double min_heuristic_time, bool in_heuristic_submip) {
  const double t = root_seconds, s = std::min(10.0, presolve_seconds);
  const double a = std::max(1800.0, 2 * t);
  const double c = std::max(100.0, (t > 10 ? 30 : 50) * t + 10 * s);
  double cap = std::min(c, a);
  if (min_heuristic_time > 0 && 2 * seconds_left > min_heuristic_time)
    cap = std::max(cap, min_heuristic_time);
  if (!in_heuristic_submip) cap = std::min(cap, 2 * seconds_left / 3);
  return cap;
}

int bnbheu_fixing_driver(MipBnbContext *ctx, int *work, int work_len, int *cuts_added, int max_cuts,
                         int with_relaxation, int time_factor, int allow_dive, int first_call,
                         double frac_tol, CutStatistics *stats, int *error, int *stop,
                         int cut_round) {
  // Inside a heuristic sub-MIP the driver's time is the caller's heuristic's.
  const HeuristicClock clock(ctx, !ctx->settings.light_submip());
  *error = 0;
  int &strong_branch_level = ctx->settings.strong_branch_level;
  const int kept_level = strong_branch_level;
  strong_branch_level = std::min(strong_branch_level, kStrongBranchCap);
  const double kept_deadline = ctx->heuristics.wall_deadline;
  const double kept_work_deadline = ctx->heuristics.work_deadline;
  const double kept_rounded = ctx->rcdata.rounded_root_objective;
  FixingDriver driver(ctx, work, work_len, cuts_added, max_cuts, with_relaxation, time_factor,
                      allow_dive, frac_tol, stats, error, stop);
  const int outcome = driver.run(first_call, cut_round);
  strong_branch_level = kept_level;
  ctx->heuristics.wall_deadline = kept_deadline;
  ctx->heuristics.work_deadline = kept_work_deadline;
  ctx->rcdata.rounded_root_objective = kept_rounded;
  return outcome;
}

int bnbheu_fixing_driver_run(const MipView &view, HeuristicCall &call) {
  call.result =
      bnbheu_fixing_driver(view.records, call.work, call.work_len, call.cuts, call.room,
                           call.with_relaxation, call.time_factor, call.allow_dive, call.first_call,
                           call.frac_tol, call.stats, &call.error, call.stop, call.cut_round);
  return call.error;
}
