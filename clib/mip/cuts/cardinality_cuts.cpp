// Cardinality cuts by probing.
#include "mip/cuts/cardinality_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/search_stop.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/cuts/separator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/info_items.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// A column in this many cuts of one call is not taken again.
constexpr int kMostCutsPerColumn = 2;
// An accepted cut is violated by at least this much.
constexpr double kLeastViolation = 1e-5;
// A column is added to the row only when its value leaves the row violated by this much.
constexpr double kAddMargin = 0.01;
// The probe budget without a time limit, and its cap.
constexpr double kNoTimeLimit = 36000;
constexpr double kLongestProbe = 100;
// The model status of a relaxation solved to a basic optimum: no entry solve is needed.
constexpr int kModelSolvedBasic = 2;

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

// Infeasible or cut off: no solution worth finding satisfies the probed row.
bool refuted(int status) {
  return status == kRelaxInfeasible || status == kRelaxCutOff;
}

// A probe's own deadline also ends it with 2017; the call ends only when the solve's time is up.
bool call_ending(MipBnbContext *ctx, int status) {
  if (status == ZKERR_TIME_LIMIT) return bandb_check_stop(ctx) != 0;
  return status == ZKERR_USER_INTERRUPT || status == ZKERR_OUT_OF_MEMORY;
}

enum class Attempt { kAccepted, kDropped, kEndCall };

class CardinalitySeparator {
 public:
  CardinalitySeparator(MipBnbContext *ctx, int buckets)
      : ctx_(ctx), buckets_(buckets), tol_(ctx->cuts.bound_round_tol) {}

  int allocate() {
    try {
      cuts_of_column_.assign(ctx_->lpdata.col_count, 0);
      coef_.assign(ctx_->lpdata.col_count, 0.0);
      const BbIpData &ip = ctx_->ipdata;
      records_.reserve(ip.int_col_count);
      row_cols_.assign(ip.int_col_list.begin(), ip.int_col_list.begin() + ip.int_col_count);
      row_coefs_.assign(ip.int_col_count, 0.0);
      entries_.reserve(ip.int_col_count);
    } catch (const std::bad_alloc &) {
      return ZKERR_OUT_OF_MEMORY;
    }
    return 0;
  }

  // One cut: its attempts, then the cut offered. Returns 1 stored, or the call's end code.
  int separate_one(int max_cuts, int *cut_count) {
    if (!collect_records()) return -1;
    int t = reach();
    if (t < 0) return -1;
    for (int i = 0; i <= buckets_; ++i) {
      const Attempt a = attempt(i, t);
      if (a == Attempt::kEndCall) return end_code_;
      if (a == Attempt::kAccepted) return offer(max_cuts, cut_count);
      t = std::min(t + 2, buckets_);
    }
    return -1;
  }

 private:
  double value(int c) const { return ctx_->relax.snapshot.x[c]; }
  int column_class(int c) const {
    const auto &cls = ctx_->lpdata.col_class;
    return c < static_cast<int>(cls.size()) ? cls[c] : 0;
  }
  bool is_binary(int p) const {
    return ctx_->ipdata.int_lower[p] == 0 && ctx_->ipdata.int_upper[p] == 1;
  }

  // Step 4: the binaries with their values, by ascending value.
  bool collect_records() {
    records_.clear();
    const BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p)
      if (is_binary(p)) records_.push_back({ip.int_col_list[p], value(ip.int_col_list[p])});
    std::qsort(records_.data(), records_.size(), sizeof(CardRecord), cardgub2_cmp_value_asc);
    return !records_.empty();
  }

  // Step 5: the boundaries and the reach t, -1 when no boundary reaches past the zeros.
  int reach() {
    const int nb = static_cast<int>(records_.size());
    int zeros = 0;
    while (zeros < nb && records_[zeros].value == 0) ++zeros;
    const int step = (nb - 1) / buckets_;
    boundaries_.assign(buckets_ + 1, 0);
    for (int i = 0; i <= buckets_; ++i) boundaries_[i] = i * step;
    for (int i = 0; i <= buckets_; ++i)
      if (boundaries_[i] >= zeros) return std::max(i, 1);
    return -1;
  }

  double draw() { return bnb_random_next(&ctx_->random) / 32768.0; }

  // Steps 7.1 to 7.4: the candidate row in coef_ and entries_, its rhs in d_.
  void build_candidate(int i, int t) {
    for (int c : entries_) coef_[c] = 0;
    entries_.clear();
    const double h = (i + 1) * 0.5;
    const int nb = static_cast<int>(records_.size());
    const int last = std::min(boundaries_[t], nb - 1);
    for (int k = 0; k <= last; ++k) {
      const double r = draw();
      const int c = records_[k].column, cls = column_class(c);
      const double v = std::fabs(records_[k].value);
      if ((v <= tol_ && r > h && cls != kColLockedDown) ||
          cuts_of_column_[c] > kMostCutsPerColumn || (v > 1 - tol_ && cls != kColLockedDown) ||
          (v <= 1 - tol_ && cls == kColLockedUp))
        continue;
      take(c, 1);
    }
    // The down pass only when the up pass took nothing.
    const int first_down = entries_.empty() ? nb - 1 : -1;
    for (int k = first_down; k >= std::max(0, nb - 1 - boundaries_[t]); --k) {
      const double r = draw();
      const int c = records_[k].column, cls = column_class(c);
      const double v = std::fabs(records_[k].value);
      if ((v <= 1 - tol_ && r > h && cls != kColLockedUp) ||
          cuts_of_column_[c] > kMostCutsPerColumn || (v < tol_ && cls != kColLockedUp) ||
          (v >= tol_ && cls == kColLockedDown))
        continue;
      take(c, -1);
    }
    double sum = 0;
    for (int c : entries_) sum += coef_[c] * value(c);
    d_ = std::floor(sum);
  }

  void take(int c, double a) {
    coef_[c] = a;
    entries_.push_back(c);
  }

  double slack() const {
    double s = d_;
    for (int c : entries_) s -= coef_[c] * value(c);
    return s;
  }

  // Step 7.8: the deadline of every probe of this attempt, in seconds from the start.
  double probe_deadline() const {
    const PackedTimeStamp now = tstamp_now();
    const double elapsed = tstamp_seconds(tstamp_diff(&now, &ctx_->stats.start_time));
    const double longest = tstamp_seconds(ctx_->relax.root_relax_time);
    const double allowance = std::min(10 * longest + 1, kLongestProbe);
    const double rest =
        ctx_->settings.has_time_limit ? ctx_->settings.timlim - elapsed : kNoTimeLimit;
    return bandb_deadline_within_limit(ctx_, elapsed + std::min(allowance, rest / 100 + 1));
  }

  // A coefficient pass makes a probe per binary: each first asks whether the solve must stop.
  int probe() {
    if (const int stop = bandb_check_stop(ctx_)) return stop;
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx_, &status, deadline_, -1, kRelaxCallTree, nullptr, 0, &below, 0, 0,
                           1);
    return status;
  }

  // Step 7.7: the candidate as the pool's last cut, written over every integer column (zero
  // entries kept, so that every coefficient can be set and put back).
  bool add_probing_row() {
    const int n = static_cast<int>(row_cols_.size());
    for (int k = 0; k < n; ++k) row_coefs_[k] = coef_[row_cols_[k]];
    int added = 0;
    // The trial row is no cut: the probes ask whether the relaxation refutes it.
    const MipDebugTentativeRows trial(ctx_);
    if (divbandb_add_cut(ctx_, 1, 1, ctx_->settings.zero_tol, d_, n, row_cols_.data(),
                         row_coefs_.data(), &added, 1, nullptr, 0, "CARD") != 1)
      return false;
    cutpool_get_status(ctx_->model, &probe_cut_, nullptr);
    --probe_cut_;
    return true;
  }

  int set_coef(int c, double a) {
    coef_[c] = a;
    return cutpool_set_coef(ctx_->model, probe_cut_, c, a);
  }
  int set_rhs(double d) {
    d_ = d;
    return cutpool_set_rhs(ctx_->model, 1, &probe_cut_, &d);
  }

  // code: the status that stops the solve, or -1 for a pool call that failed.
  Attempt end_call(int code) {
    end_code_ = code;
    return Attempt::kEndCall;
  }

  // Step 7.9: the first probe, and the one with d - 1 after a solved one.
  Attempt first_probes() {
    const int status = probe();
    if (refuted(status)) return Attempt::kAccepted;
    if (call_ending(ctx_, status)) return end_call(status);
    if (!solved(status)) return Attempt::kDropped;
    if (set_rhs(d_ - 1)) return end_call(-1);
    const int again = probe();
    if (refuted(again)) return Attempt::kAccepted;
    if (call_ending(ctx_, again)) return end_call(again);
    return Attempt::kDropped;
  }

  // Step 7.10, an entry of the row: leaves it when the probe stays refuted. The trial row is the
  // one the probed row implies without the entry: the same rhs for a +1 entry (x_c >= 0), one
  // more for a -1 entry (-x_c >= -1). Refuting it gives the stronger cut; a rhs one less, as some
  // descriptions have it, is refuted all too easily and leaves a cut the point satisfies.
  Attempt try_removal(int c) {
    const double o = coef_[c], v = value(c);
    const double trial_rhs = o < 0 ? d_ + 1 : d_;
    if (trial_rhs - (d_ - slack() - o * v) > -tol_) return Attempt::kAccepted;
    const double d = d_;
    if ((o < 0 && set_rhs(trial_rhs)) || set_coef(c, 0)) return end_call(-1);
    const int status = probe();
    if (refuted(status)) {
      std::erase(entries_, c);
      return Attempt::kAccepted;
    }
    if (solved(status) || status == kRelaxUnbounded) {
      if (set_coef(c, o) || (o < 0 && set_rhs(d))) return end_call(-1);
      return Attempt::kAccepted;
    }
    return call_ending(ctx_, status) ? end_call(status) : Attempt::kDropped;
  }

  // Step 7.10, a column outside the row: joins it with -1 when the probe stays refuted. Returns
  // kDropped when the pass is to stop here.
  Attempt try_addition(int c) {
    if (!(slack() + value(c) < -kAddMargin) || column_class(c) == kColLockedDown)
      return Attempt::kAccepted;
    if (set_coef(c, -1)) return end_call(-1);
    entries_.push_back(c);
    const int status = probe();
    if (refuted(status)) return Attempt::kAccepted;
    entries_.pop_back();
    if (set_coef(c, 0)) return end_call(-1);
    if (call_ending(ctx_, status)) return end_call(status);
    return solved(status) || status == kRelaxUnbounded ? Attempt::kAccepted : Attempt::kDropped;
  }

  // Step 7.10: over the binaries in integer-index order. kDropped only for a removal probe that
  // failed; an addition probe that failed ends the pass with the row as it stood.
  Attempt coefficient_pass() {
    const BbIpData &ip = ctx_->ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      if (!is_binary(p)) continue;
      const int c = ip.int_col_list[p];
      if (coef_[c] != 0) {
        const Attempt a = try_removal(c);
        if (a != Attempt::kAccepted) return a;
      } else {
        const Attempt a = try_addition(c);
        if (a == Attempt::kEndCall) return a;
        if (a == Attempt::kDropped) break;
      }
    }
    return Attempt::kAccepted;
  }

  // Step 7 for one attempt.
  Attempt attempt(int i, int t) {
    build_candidate(i, t);
    if (entries_.size() < 2 || slack() > -tol_) return Attempt::kDropped;
    deadline_ = probe_deadline();
    if (!add_probing_row()) return end_call(-1);
    Attempt a = first_probes();
    if (a == Attempt::kAccepted) a = coefficient_pass();
    const int gone[] = {probe_cut_};
    if (cutpool_delete_cuts(ctx_->model, 1, gone) && a != Attempt::kEndCall) a = end_call(-1);
    if (a != Attempt::kAccepted) return a;
    // Step 7.12: the complement must cut the point off.
    return (d_ + 1) - (d_ - slack()) < kLeastViolation ? Attempt::kDropped : Attempt::kAccepted;
  }

  // Steps 9 and 10: the cut sum a x >= d + 1, then the relaxation with it.
  int offer(int max_cuts, int *cut_count) {
    int n = 0;
    for (int c : row_cols_) {
      if (!(std::fabs(coef_[c]) > ctx_->settings.zero_tol)) continue;
      row_coefs_[n] = coef_[c];
      entries_[n++] = c;  // the cut's columns in integer-index order
    }
    if (divbandb_add_cut(ctx_, max_cuts, -1, ctx_->settings.zero_tol, d_ + 1, n, entries_.data(),
                         row_coefs_.data(), cut_count, 1, nullptr, 0, "CARD") != 1)
      return -1;
    for (int k = 0; k < n; ++k) ++cuts_of_column_[entries_[k]];
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx_, &status, ctx_->settings.timlim, -1, kRelaxCallTree, nullptr, 0,
                           &below, 0, 0, 1);
    if (solved(status)) {
      const int rc = bnb_snapshot_fill(&ctx_->relax.snapshot, ctx_, 1, nullptr);
      return rc ? rc : 1;
    }
    int count = 0;
    cutpool_get_status(ctx_->model, &count, nullptr);
    const int last[] = {count - 1};
    cutpool_delete_cuts(ctx_->model, 1, last);
    --*cut_count;
    const bool reported = status == ZKERR_OUT_OF_MEMORY || status == ZKERR_TIME_LIMIT ||
                          status == ZKERR_USER_INTERRUPT;
    return reported ? status : -1;
  }

  MipBnbContext *ctx_;
  int buckets_;
  double tol_;
  std::vector<CardRecord> records_;
  std::vector<int> boundaries_;
  std::vector<int> cuts_of_column_;
  std::vector<double> coef_;   // the candidate's coefficient per column, 0 outside it
  std::vector<int> entries_;   // the candidate's columns
  std::vector<int> row_cols_;  // every integer column, in integer-index order
  std::vector<double> row_coefs_;
  double d_ = 0;
  double deadline_ = -1;
  int probe_cut_ = -1;
  int end_code_ = -1;
};

}  // namespace

int cardgub2_cmp_value_asc(const void *a, const void *b) {
  const auto *x = static_cast<const CardRecord *>(a);
  const auto *y = static_cast<const CardRecord *>(b);
  if (x->value != y->value) return x->value > y->value ? 1 : -1;
  return (x->column > y->column) - (x->column < y->column);
}

int cardgub2_cardinality_cuts(MipBnbContext *ctx, int buckets, int max_cuts, int *cut_count,
                              double) {
  *cut_count = 0;
  if (!divbandb_optimality_cuts_allowed(ctx) || !ctx->model->cut_rows_flag || buckets <= 0)
    return 0;
  int model_status = 0;
  if (model_get_info(ctx->model, ZK_IINFO_MODEL_STATUS, &model_status) != 0 ||
      model_status != kModelSolvedBasic) {
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallTree, nullptr, 0,
                           &below, 0, 0, 1);
    if (call_ending(ctx, status)) return status;
    if (!solved(status)) return 0;
  }
  ZK_CALL(bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr));
  CardinalitySeparator separator(ctx, buckets);
  ZK_CALL(separator.allocate());
  for (int k = 0; k < max_cuts; ++k) {
    const int rc = separator.separate_one(max_cuts, cut_count);
    if (rc != 1) return rc;
  }
  return 0;
}

int cardgub2_cardinality_run(const MipView &view, SeparatorCall &call) {
  constexpr int kRoundBuckets = 10;
  return cardgub2_cardinality_cuts(view.records, kRoundBuckets, call.room, &call.count, call.tol);
}
