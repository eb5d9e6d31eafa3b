// Knapsack cover cuts from one row (see knapsack_cover_cuts.h).
#include "mip/cuts/knapsack_cover_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/knapsack_cover_lifting.h"
#include "mip/cuts/knapsack_cover_variants.h"
#include "model/cut_pool.h"

namespace {

constexpr double kLowerLimit = -1e28;  // a needed lower bound at or below is missing
constexpr double kUpperLimit = 1e8;    // a needed upper bound or slack width at or above is
// Limits the items that are fractional or at one at the point together; items at zero are not
// counted, so a long row can still be searched.
constexpr int kMaxItemsNotAtZero = 50;
constexpr int kMaxExactItems = 10;
constexpr int kMaxConfigItems = 100;

// Finds a violated cover inequality for one row and works in stages that share row_, r_ and the
// item arrays of the scratch. Since build_items only adds to the counters and to r_, an object
// serves a single run. Item arrays keep the fractional items in positions 0 to front - 1 and the
// items at one or zero behind them; the later stages rely on that split.
class CoverSeparator {
 public:
  CoverSeparator(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, int n,
                 const int *idx, const double *coefs, KnapsackScratch *s,
                 const KnapsackTolerances &tol)
      : ctx_(ctx),
        ws_(ws),
        x_(x),
        n_(n),
        idx_(idx),
        coefs_(coefs),
        s_(s),
        it_(s->items),
        tol_(tol) {}

  // Returns 0 whether or not a cut was offered, since cuts leave through rec or the direct-add
  // settings; a nonzero value is the code of the knapsack routine or the result of
  // cutgen_config_cover_step.
  int run(int sense, double rhs, CutCandidate *rec, int source_row);

 private:
  bool move_slack(int i, double w, double *r) const;
  bool build_items(double sign, double rhs);
  void complement_and_split();
  void swap_items(int a, int b);
  void raise_weights();
  void set_target();
  bool search_allowed() const;
  void minimal_cover();
  bool weight_step(CutCandidate *rec);
  bool lifted_cover(CutCandidate *rec, int source_row);

  MipBnbContext *ctx_;
  SeparationWorkspace *ws_;
  const double *x_;
  int n_;
  const int *idx_;
  const double *coefs_;
  KnapsackScratch *s_;
  KnapsackItems &it_;
  // Held by reference, like the scratch behind s_, so both must outlive the separator.
  const KnapsackTolerances &tol_;
  KnapsackRowMeasures row_;
  // fractional_ counts with the caller's delta, whereas the later split into front and tail uses
  // tol_.y / 10, so fractional_ and front can differ.
  int binaries_ = 0, fractional_ = 0;
  bool integral_weights_ = true;
  // Right-hand side while the row is being rewritten: first net of continuous, fixed and slack
  // terms, then of complemented items, and finally of the items at one.
  double r_ = 0;
};

// The raw slack of model row i (or pool cut i - m) with coefficient w: a <= row's slack lies in
// [0, width], a >= row's in [-width, 0]; the term is moved to r at the end that keeps the row a
// relaxation.
bool CoverSeparator::move_slack(int i, double w, double *r) const {
  const BbLpData &lp = ctx_->lpdata;
  const int m = lp.row_count;
  bool greater = false;
  double width = 0;
  if (i < m) {
    const int sense = lp.row_sense[i];
    greater = sense == kSenseGreater || sense == kSenseFree;
    // An equation or tight row has no room in its slack, so the slack's width is 0 and its term
    // disappears.
    const bool fixed = sense == kSenseEqual || (lp.row_flags[i] & kRowTight);
    const std::vector<double> &cap = ctx_->structure.row_slack_cap;
    // Rows beyond the end of the cap array count as unbounded, which makes the width test below
    // reject them if their slack is needed.
    width = fixed ? 0 : i < static_cast<int>(cap.size()) ? cap[i] : kStoredInfinity;
  } else {
    const int cut = i - m;
    char sense = 'L';
    cutpool_get_senses(ctx_->model, 1, &cut, &sense);
    greater = sense == 'G';
    width = cutpool_get_slack_bound(ctx_->model, cut);
  }
  // Only the sign that lets the term go below zero needs the width; otherwise its minimum is 0, at
  // slack 0, and r stays. For a <= row with w = -2 and width 5 the term is at least -10, so r
  // grows by 10.
  if (greater ? !(w > 0) : !(w < 0)) return true;
  if (!(width < kUpperLimit)) return false;
  *r += greater ? w * width : -w * width;
  return true;
}

// The row, times its sense sign, as items and a right-hand side r. False when a needed bound
// is missing.
bool CoverSeparator::build_items(double sign, double rhs) {
  const int ncols = ctx_->lpdata.col_count;
  r_ = sign * rhs;
  row_.true_binaries = true;
  int count = 0;
  for (int k = 0; k < n_; ++k) {
    if (coefs_[k] == 0) continue;
    const double w = sign * coefs_[k];
    const int j = idx_[k];
    if (j >= ncols) {
      if (!move_slack(j - ncols, w, &r_)) return false;
      continue;
    }
    const double l = ws_->lower[j], u = ws_->upper[j];
    if (l == u) {
      r_ -= w * l;
    } else if (bnb_int_index(ctx_, j) >= 0 && u - l == 1) {
      it_.code[count] = j;
      it_.row_pos[count] = k;
      it_.weight[count++] = w;
      if (l != 0) r_ -= w * l;
      ++binaries_;
      row_.true_binaries = row_.true_binaries && l == 0 && u == 1;
      integral_weights_ = integral_weights_ && std::fabs(w - std::round(w)) <= tol_.eps;
      const double v = x_[j] - l;
      if (tol_.delta < v && v < 1 - tol_.delta) ++fractional_;
    } else if (w > 0) {
      if (!(l > kLowerLimit)) return false;
      r_ -= w * l;
    } else {
      if (!(u < kUpperLimit)) return false;
      r_ -= w * u;
    }
  }
  // count can be below n_, because zero coefficients, slacks, fixed columns and wider columns give
  // no item; row_pos leads back to the entry of the row.
  it_.count = count;
  return true;
}

// Leaves in_cover, marks and saved_weight where they are, so it may be used only while these are
// equal for both positions, as in the split, where all three have just been cleared.
void CoverSeparator::swap_items(int a, int b) {
  std::swap(it_.code[a], it_.code[b]);
  std::swap(it_.row_pos[a], it_.row_pos[b]);
  std::swap(it_.weight[a], it_.weight[b]);
  std::swap(it_.cost[a], it_.cost[b]);
}

// Items of negative weight become complements; the items at one and at zero go to the tail,
// the weights of those at one out of the capacity.
void CoverSeparator::complement_and_split() {
  for (int i = 0; i < it_.count; ++i) {
    if (it_.weight[i] < 0) {
      // Uses w z = w + |w| (1 - z): -3 z <= 2 becomes 3 z' <= 5, with the code ~j marking the
      // complement.
      r_ -= it_.weight[i];
      it_.weight[i] = -it_.weight[i];
      it_.code[i] = ~it_.code[i];
    }
    // The cost is the item's distance from one, so a cover inequality is violated exactly when its
    // members' costs sum to less than 1.
    it_.cost[i] = 1 - knapsack_item_value(it_.code[i], x_, ws_->lower);
    it_.in_cover[i] = 0;
    it_.marks[i] = 0;
    it_.saved_weight[i] = 0;
  }
  // Taken before the items at one leave r_: capacity belongs to the whole knapsack, capacity_left
  // to the fractional items alone.
  row_.capacity = r_;
  const double near = tol_.y / 10;
  int front = 0;
  for (int i = 0; i < it_.count; ++i) {
    const double t = it_.cost[i];
    if (t < near || t > 1 - near) continue;
    // Position front holds an item already found not fractional, or item i itself, so the swap
    // never moves an unexamined item backwards.
    swap_items(i, front++);
  }
  it_.front = front;
  for (int i = front; i < it_.count; ++i) {
    if (it_.cost[i] < near) {
      it_.cost[i] = 0;
      // Items at one cost nothing and enter the cover at once; the search then has to fill only
      // the capacity that they leave.
      it_.in_cover[i] = 1;
      r_ -= it_.weight[i];
    } else {
      it_.cost[i] = 1;
    }
  }
  row_.capacity_left = r_;
  row_.frac_count = front;
  row_.min_weight = 1e300;
  for (int i = 0; i < it_.count; ++i) {
    row_.min_weight = std::min(row_.min_weight, it_.weight[i]);
    row_.max_weight = std::max(row_.max_weight, it_.weight[i]);
  }
  for (int i = 0; i < front; ++i) {
    row_.frac_weight += it_.weight[i];
    if (row_.largest_frac < 0 || it_.weight[i] > it_.weight[row_.largest_frac])
      row_.largest_frac = i;
  }
  row_.strong = fractional_ > 3 && row_.true_binaries;
}

// A fractional item too heavy to share the knapsack with any other item may as well weigh X:
// the 0/1 points of the knapsack stay the same.
void CoverSeparator::raise_weights() {
  // With capacity 10 and smallest weight 4, an item of weight 7 excludes every other one (7 + 4 >
  // 10) and is raised to 10. Both values come from complement_and_split, which has to run first.
  const double x = row_.capacity, v = row_.min_weight;
  for (int i = 0; i < it_.front; ++i) {
    const double a = it_.weight[i];
    if (a < x && a + v > x + tol_.y * (std::fabs(x) + 1)) it_.weight[i] = x;
  }
}

void CoverSeparator::set_target() {
  const double u = row_.capacity_left;
  // With no capacity left the target stays at or below tol_.y, and search_allowed turns the row
  // down.
  if (!(u > tol_.y)) {
    row_.target = u;
    row_.margin = 0;
    return;
  }
  // A cover must outweigh the capacity strictly. With integral weights a full unit is asked for,
  // so a remaining capacity of 7 gives target 8; otherwise the margin is a small amount scaled to
  // the size of the numbers.
  row_.margin = integral_weights_ && u < 1e6
                    ? 1
                    : 1000 * tol_.y * (std::max(std::fabs(u), row_.max_weight) + 1);
  row_.target = u + row_.margin;
}

bool CoverSeparator::search_allowed() const {
  int not_at_zero = it_.front;
  for (int i = it_.front; i < it_.count; ++i) not_at_zero += knapsack_item_at_one(it_, i);
  // If even all fractional items together miss the target, no cover exists and the search is
  // skipped.
  return row_.target > tol_.y && row_.frac_weight >= row_.target &&
         not_at_zero <= kMaxItemsNotAtZero;
}

// Members leave the cover, the most expensive first, while the others still reach the target;
// then the estimate phi of the cover inequality's violation.
void CoverSeparator::minimal_cover() {
  // Sums only the fractional members, because the target is already net of the items at one; those
  // stay in the cover throughout.
  double wc = 0;
  for (int i = 0; i < it_.front; ++i)
    if (it_.in_cover[i]) wc += it_.weight[i];
  for (;;) {
    int worst = -1;
    for (int i = 0; i < it_.front; ++i) {
      if (!it_.in_cover[i] || !(wc - it_.weight[i] >= row_.target)) continue;
      if (worst < 0 || it_.cost[i] > it_.cost[worst]) worst = i;
    }
    if (worst < 0) break;
    it_.in_cover[worst] = 0;
    wc -= it_.weight[worst];
    row_.cover_cost -= it_.cost[worst];
  }
  double k = 0;
  for (int i = 0; i < it_.count; ++i)
    if (it_.in_cover[i]) k = std::max(k, it_.weight[i]);
  // A heavier item outside the cover can join the left side without raising the right-hand side.
  // Members costing 0.2 and 0.3 give 0.5, and an outside item of value 0.4, at least as heavy as
  // every member, lifts the estimate to 0.9.
  row_.violation = 1 - row_.cover_cost;
  for (int i = 0; i < it_.front; ++i)
    if (!it_.in_cover[i] && it_.weight[i] >= k) row_.violation += 1 - it_.cost[i];
}

// The weight inequality; the cover is kept for the lifted cover when it gives none.
bool CoverSeparator::weight_step(CutCandidate *rec) {
  // Borrows the solution array of the knapsack routine, which is free by now: the search has
  // already copied its result to in_cover.
  double *members = s_->knap_x;
  for (int i = 0; i < it_.count; ++i) members[i] = it_.in_cover[i];
  if (cutgen_weight_cover_step(ctx_, ws_, s_, row_, tol_, x_, rec)) return true;
  for (int i = 0; i < it_.count; ++i) it_.in_cover[i] = members[i] != 0;
  return false;
}

// Extension, lifting, writing, the packing-row improvement and the offer. False when the
// extension gave up.
bool CoverSeparator::lifted_cover(CutCandidate *rec, int source_row) {
  double acc = 0, full_target = 0;
  int lifted = 0;
  const double phi = cutgen_extend_cover(ctx_, &it_, row_, tol_, x_, ws_->lower, s_->records,
                                         s_->keys, &full_target, &lifted, &acc);
  // Lets run go on to the configuration step; every later exit returns true and ends the row, even
  // if no cut was offered.
  if (phi < 0) return false;
  int *idx = s_->cut_idx;
  double *coef = s_->cut_coef;
  int nnz = 0;
  double row_weight = 0;
  double rhs = cutgen_build_cover_cut(it_, ws_->lower, coefs_, &acc, idx, coef, &nnz, &row_weight);
  // The packing-row improvement reads a cut with coefficients +-1: the lifted cut waits aside.
  const double lifted_rhs = rhs;
  const int lifted_nnz = nnz;
  if (lifted) {
    std::copy(idx, idx + nnz, s_->saved_idx);
    std::copy(coef, coef + nnz, s_->saved_coef);
    for (int k = 0; k < nnz; ++k) {
      if (!(std::fabs(coef[k]) > 1.5)) continue;
      // For x in [0, 1], -3 x >= -x - 2, so reducing the coefficient to -1 must raise the
      // right-hand side by 2. A positive coefficient can shrink without such a change, because x
      // >= 0.
      if (coef[k] < 0) rhs += -coef[k] - 1;
      coef[k] = coef[k] < 0 ? -1 : 1;
    }
  }
  const int changed =
      cutgen_improve_cover_with_rows(ctx_, ws_, source_row, &nnz, idx, coef, &rhs, s_->cut_work,
                                     s_->cut_capacity - nnz, rec->row_use_marks);
  // Without an improvement the flattened cut would only be weaker than the lifted one, so the
  // saved copy is put back.
  if (!changed && lifted) {
    nnz = lifted_nnz;
    rhs = lifted_rhs;
    std::copy(s_->saved_idx, s_->saved_idx + nnz, idx);
    std::copy(s_->saved_coef, s_->saved_coef + nnz, coef);
  }
  // Complement codes become plain column indices, which the violation and the offer need to index
  // x_.
  for (int k = 0; k < nnz; ++k)
    if (idx[k] < 0) idx[k] = ~idx[k];
  const double g = row_.margin;
  // Holds the cut back unless the weight reported by cutgen_build_cover_cut passes the whole
  // capacity by the margin, up to rhs_tol: with capacity 10 and margin 1 it must reach about 11.
  if (!(row_weight >= row_.capacity + g - (g + 1) * tol_.rhs_tol)) return true;
  double violation = 0;
  cutgen_cut_violation(nnz, coef, rhs, x_, idx, &violation);
  knapsack_offer_cut(ctx_, ws_, rec, s_->direct, x_, tol_, nnz, idx, coef, rhs, violation);
  return true;
}

int CoverSeparator::run(int sense, double rhs, CutCandidate *rec, int source_row) {
  if (!build_items(sense < 0 ? -1 : 1, rhs)) return 0;
  // Without a fractional item there is nothing to separate, and a cover cut needs at least two
  // binaries to choose from.
  if (fractional_ < 1 || binaries_ < 2) return 0;
  complement_and_split();
  raise_weights();
  set_target();
  if (!search_allowed()) return 0;
  int status = 0, solve_rc = 0;
  const int none =
      cutgen_find_cover(ctx_, s_, tol_, row_.target, &row_.cover_cost, &status, &solve_rc);
  // Tested before none, since a failed knapsack call also makes cutgen_find_cover return nonzero
  // and would otherwise pass for a row without a cover.
  if (solve_rc != 0) return solve_rc;
  if (none) return 0;
  minimal_cover();
  const double mu = tol_.min_violation;
  // A cover costing more than 1 gives no violated cover inequality by itself, so the weight
  // inequality is tried first; the lifted cover follows only if the extension estimate still
  // promises a violation.
  if (row_.cover_cost > 1 + mu && row_.true_binaries && weight_step(rec)) return 0;
  if ((row_.violation > mu || row_.cover_cost <= 1 + mu) && lifted_cover(rec, source_row)) return 0;
  if (row_.strong && it_.front < kMaxConfigItems && row_.largest_frac >= 0)
    return cutgen_config_cover_step(ctx_, ws_, s_, row_, tol_, x_, rec);
  return 0;
}

// ---- the cover search ----

struct CoverSearch {
  // The search works on the front items only. v is the weight to reach, and run and exact return 0
  // when in_cover holds a cover and nonzero when there is none or the routine failed.
  MipBnbContext *ctx;
  KnapsackScratch *s;
  KnapsackItems &it;
  const KnapsackTolerances &tol;
  double v;
  double *cost;
  int *status;
  int *solve_rc;

  int take(int count, int status_code, double total_cost) {
    // Relies on records still being in the order in which the cover was built, and on the marks of
    // the front items having been cleared.
    for (int q = 0; q < count; ++q) it.in_cover[s->records[q].item] = 1;
    *cost = total_cost;
    *status = status_code;
    return 0;
  }
  int none() {
    *cost = 1;
    *status = -1;
    return 1;
  }
  // Whether a run of the first greedy items, shorter than the greedy run, weighs at least a and
  // costs less than t.
  bool dominated(int greedy, double a, double t) const {
    double w = 0, c = 0;
    for (int q = 0; q + 1 < greedy; ++q) {
      w += it.weight[s->records[q].item];
      c += it.cost[s->records[q].item];
      if (w >= a && c < t) return true;
    }
    return false;
  }
  int exact(int left);
  int run();
};

// At most kMaxExactItems items left: the rounded ratio cover, or the knapsack routine's least
// cost cover when the linear bound leaves room for a violated one.
int CoverSearch::exact(int left) {
  int count = 0;
  // Items set aside by run have weight 0; they are left out, which also keeps the ratio from
  // dividing by zero.
  for (int i = 0; i < it.front; ++i)
    if (it.weight[i] != 0)
      s->records[count++] = {i, static_cast<float>(it.cost[i] / it.weight[i]), it.weight[i]};
  std::qsort(s->records, count, sizeof(CutFloatDoubleKey), cutgen_cmp_float_then_double);
  double w = 0, c = 0;
  int p = 0;
  while (p < left && w + it.weight[s->records[p].item] < v - tol.eps) {
    w += it.weight[s->records[p].item];
    c += it.cost[s->records[p].item];
    ++p;
  }
  if (p >= left) return 1;
  const int m = s->records[p].item;
  // Taking part of the next item gives the least cost of a fractional cover, taking all of it a
  // real cover. With v = 10 and items of weight 6, cost 0.2 and weight 8, cost 0.4, bound is 0.2 +
  // 4/8 * 0.4 = 0.4 and rounded is 0.6.
  const double bound = c + (v - w) / it.weight[m] * it.cost[m], rounded = c + it.cost[m];
  const double mu = tol.min_violation;
  // The exact solve is skipped when no cover can be violated enough (bound near 1 or above) or
  // when the rounded one already clearly is.
  if (bound >= 1 - mu || rounded <= 1 - 4 * mu || w >= v) return take(p + 1, 3, rounded);
  const int n = it.front;
  std::copy(it.weight, it.weight + n, s->knap_weight);
  double objective = 0;
  int knap_status = 0;
  *status = 1;
  const int rc = s->solve(ctx->model, -1, n, s->knap_weight, v, it.cost, nullptr, s->knap_x,
                          s->dwork, s->iwork, s->dwork_len, s->iwork_len, &objective, &knap_status,
                          -2.0, tol.zero_tol, tol.rhs_tol, tol.int_tol, PackedTimeStamp{});
  *solve_rc = rc;
  if (rc != 0) return rc;
  double chosen = 0;
  for (int i = 0; i < n; ++i)
    if (s->knap_x[i] > 0.5) chosen += it.weight[i];
  // The weight is summed again from the chosen items, so a solution that misses the target is
  // dropped in favour of the rounded cover, provided that costs at most 1.
  if (knap_status == 0 && chosen >= v - tol.eps) {
    for (int i = 0; i < n; ++i) it.in_cover[i] = s->knap_x[i] > 0.5;
    *cost = objective;
    return 0;
  }
  if (rounded <= 1) return take(p + 1, 3, rounded);
  return knap_status != 0 ? knap_status : 1;
}

int CoverSearch::run() {
  const int c = it.front;
  *solve_rc = 0;
  if (c == 0) return none();
  if (c == 1) {
    if (!(it.weight[0] >= v - tol.eps)) return none();
    s->records[0] = {0, 0, it.weight[0]};
    return take(1, -2, it.cost[0]);
  }
  for (int i = 0; i < c; ++i) s->records[i] = {i, static_cast<float>(it.cost[i]), it.weight[i]};
  std::qsort(s->records, c, sizeof(CutFloatDoubleKey), cutgen_cmp_float_then_double);
  double w = 0, sum = 0, total = 0;
  int greedy = 0;
  // Takes the cheapest items until they reach the target or their cost reaches 1; greedy is at
  // least 1 here for a target above eps.
  while (greedy < c && w < v - tol.eps && sum < 1) {
    w += it.weight[s->records[greedy].item];
    sum += it.cost[s->records[greedy].item];
    ++greedy;
  }
  for (int i = 0; i < c; ++i) total += it.weight[i];
  const double first_cost = it.cost[s->records[0].item];
  // Sets aside items that cannot help: those dearer than a greedy cover that reaches the target,
  // those that need a partner and then cost about 1 or more, and those matched by a shorter,
  // cheaper greedy run. For example, cost 0.7 goes when the greedy cover costs 0.6.
  for (int q = c - 1; q >= greedy; --q) {
    const int i = s->records[q].item;
    const double a = it.weight[i], t = it.cost[i];
    const bool costly = t > sum && w >= v - tol.eps;
    const bool not_violated =
        (a < v - (std::fabs(v) + 1) * tol.eps || sum < 1) && t + first_cost > 1 - tol.y;
    if (!costly && !not_violated && !(sum < 1 && dominated(greedy, a, t))) continue;
    total -= a;
    knapsack_set_aside(&it, i);
  }
  // Once the items set aside are gone, the rest may be too light for any cover.
  if (total < v) return none();
  int left = 0;
  for (int i = 0; i < c; ++i) left += it.weight[i] != 0;
  const double mu = tol.min_violation;
  // The loop above stops at greedy, so the cheapest item is never set aside; a single survivor is
  // therefore records[0], and its weight alone reaches v by the test on total.
  if (left == 1) return take(1, -3, it.cost[s->records[0].item]);
  if (left <= kMaxExactItems && ((1 < greedy && greedy < left - 1) || sum >= 1 - mu))
    return exact(left);
  if (sum >= 1 - mu || w < v - tol.eps) return none();
  return take(greedy, -4, sum);
}

}  // namespace

int cutgen_find_cover(MipBnbContext *ctx, KnapsackScratch *s, const KnapsackTolerances &tol,
                      double target, double *cost, int *status, int *solve_rc) {
  // Clears the front only: the items at one keep their marks, since the target assumes that they
  // are in the cover.
  for (int i = 0; i < s->items.front; ++i) s->items.in_cover[i] = 0;
  CoverSearch search{ctx, s, s->items, tol, target, cost, status, solve_rc};
  return search.run();
}

int cutgen_knapsack_cover_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, int n,
                               int sense, double rhs, const int *idx, const double *coefs,
                               CutWorkBuffer *scratch, double delta, double min_violation,
                               CutCandidate *rec, int source_row, CoverKnapsackSolve solve,
                               const CoverDirectAdd *direct) {
  KnapsackScratch s;
  // A row too short for a cover, or a buffer that cannot be carved for n entries, gives no cuts
  // and is not reported as an error.
  if (n < 2 || !knapsack_scratch_carve(&s, scratch, n)) return 0;
  s.solve = solve;
  s.direct = direct;
  const KnapsackTolerances tol = knapsack_tolerances(ctx, delta, min_violation);
  CoverSeparator separator(ctx, ws, x, n, idx, coefs, &s, tol);
  return separator.run(sense, rhs, rec, source_row);
}
