// Bound reductions inside a proportional group of parallel columns.
//
// Every rule rests on one exchange: the members act on every row only through Y, so moving value
// from one member to another with Y unchanged leaves every row as it was, and changes the
// objective by the difference of their costs per unit of Y. Where the rows give Y a bound, or a
// level beyond which they are all satisfied, the costlier (cheaper) members need not carry more
// (less) than what is left; each tightening keeps an optimal solution of the model as it stands,
// so a sequence of them does too.
#include "mippresolve/mip_parallel_groups.h"

#include <algorithm>
#include <cmath>

#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr double kMinLevelTol = 1e-5;
// A head coefficient outside this magnitude range makes the group bounds give up.
constexpr double kSmallestHeadCoef = 1e-3;
constexpr double kLargestHeadCoef = 1e3;
// New bounds beyond this magnitude are not applied.
constexpr double kBoundWindow = 1e8;
// The levels read from the rows are moved outward by this much, relative and absolute.
constexpr double kLevelPad = 1e-8;
// Groups of this many members first tighten the other continuous columns of their rows.
constexpr int kNeighbourGroup = 11;
constexpr int kNeighbourRowExtra = 100;
constexpr int kMaxNeighbours = 100;
constexpr double kNeighbourBoundLimit = 1e6;
// A shift of more than this (times 100) is not made.
constexpr double kShiftLimit = 1e8;

const MipPresolveTolerances kDefaults{};

const MipPresolveTolerances &tolerances_of(const MipPresolveTolerances *settings) {
  return settings ? *settings : kDefaults;
}

double level_tol(const MipPresolveTolerances *settings) {
  return std::max(kMinLevelTol, tolerances_of(settings).feas_tol);
}

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

// The coefficient of member j at the head's entry `offset` (the members share the pattern).
double member_coef(const BbLpData *lp, int j, int offset) {
  return lp->col_matrix->value[lp->col_matrix->start[j] + offset];
}

// A copy of one row's activity sums.
struct RowSums {
  int min_finite, max_finite;
  double min_residual, max_residual;
};

RowSums sums_of(const BbLpData *lp, int r) {
  return {lp->min_finite[r], lp->max_finite[r], lp->min_residual[r], lp->max_residual[r]};
}

// Takes the term c x (x within b) out of the sums.
void take_out(RowSums *s, double c, const BbColumnBounds &b) {
  const bool min_on_lower = c > 0;
  const double min_bound = min_on_lower ? b.lo : b.up, max_bound = min_on_lower ? b.up : b.lo;
  if (min_on_lower ? b.lo_finite : b.up_finite) {
    --s->min_finite;
    s->min_residual += c * min_bound;
  }
  if (min_on_lower ? b.up_finite : b.lo_finite) {
    --s->max_finite;
    s->max_residual += c * max_bound;
  }
}

// What a row says about Y once the members are out, for the head's coefficient a: Y <= upper
// when upper_count equals the remaining terms, Y >= lower likewise.
struct RowLevels {
  double upper, lower;
  int upper_count, lower_count;
};

RowLevels row_levels(const RowSums &s, double a) {
  if (a > 0) return {s.min_residual / a, s.max_residual / a, s.min_finite, s.max_finite};
  return {s.max_residual / a, s.min_residual / a, s.max_finite, s.min_finite};
}

// ---- Group bound tightening ------------------------------------------------------------------

// The levels of Y the rows give. F: above it every row that limits Y from below is satisfied
// (valid while t is set); G: a lower bound of Y (once u is set); H: below it every row that
// limits Y from above is satisfied (valid while f is set); O: an upper bound of Y (once v is set).
struct GroupLevels {
  bool used = false, stopped = false;
  bool t = true, f = true, u = false, v = false;
  bool f_seen = false, h_seen = false;
  double F = 0, G = 0, H = 0, O = 0;
};

double padded_up(double v) {
  return v + kLevelPad + kLevelPad * std::fabs(v);
}
double padded_down(double v) {
  return v - kLevelPad - kLevelPad * std::fabs(v);
}

void note_row(GroupLevels *g, const RowLevels &y, int sense, double alpha, int others) {
  const int slack = sense == kSenseEqual ? 0 : 1;
  if (alpha < 0 || sense == kSenseEqual) {
    if (y.upper_count < others - slack) g->t = false;
    const double p = padded_up(y.upper);
    if (!g->f_seen || (g->t && p > g->F)) g->F = g->f_seen ? std::max(g->F, p) : p;
    g->f_seen = true;
    if (y.lower_count == others) {
      const double q = padded_down(y.lower);
      g->G = g->u ? std::max(g->G, q) : q;
      g->u = true;
    }
  }
  if (alpha > 0 || sense == kSenseEqual) {
    if (y.lower_count < others - slack) g->f = false;
    const double q = padded_down(y.lower);
    if (!g->h_seen || (g->f && q < g->H)) g->H = g->h_seen ? std::min(g->H, q) : q;
    g->h_seen = true;
    if (y.upper_count == others) {
      const double p = padded_up(y.upper);
      g->O = g->v ? std::min(g->O, p) : p;
      g->v = true;
    }
  }
}

// The group in units of the head: members, factors w_j and keys, and the range of Y.
struct Group {
  MipPresolveContext *ctx;
  int n;
  const int *list;
  const MipDuplicateWork &work;
  double ymin = 0, ymax = 0;
  int nmin = 0, nmax = 0;

  int column(int k) const { return work.keys[k].column; }
  double factor(int k) const { return work.factors[work.keys[k].position]; }

  // The member's share of Y's minimum (max_side false) or maximum; false when infinite.
  bool term(int k, bool max_side, double *v) const {
    const int j = column(k);
    const double w = factor(k);
    const bool on_upper = (w >= 0) == max_side;
    const double b = on_upper ? ctx->upper[j] : ctx->lower[j];
    const bool finite = on_upper ? b < kActivityInfinity : b > -kActivityInfinity;
    *v = w * b;
    return finite;
  }
  void measure() {
    ymin = ymax = 0;
    nmin = nmax = 0;
    // A removed member keeps its fixed value in its bounds and counts with it.
    for (int k = 0; k < n; ++k) {
      double v;
      if (term(k, false, &v)) ymin += v, ++nmin;
      if (term(k, true, &v)) ymax += v, ++nmax;
    }
  }
  // Y's minimum (maximum) without member k's term; false when another member's term is infinite.
  bool rest(int k, bool max_side, double *v) const {
    double own;
    const bool finite = term(k, max_side, &own);
    const int count = (max_side ? nmax : nmin) - (finite ? 1 : 0);
    if (count != n - 1) return false;
    *v = (max_side ? ymax : ymin) - (finite ? own : 0.0);
    return true;
  }
};

bool in_window(double v) {
  return v > -kBoundWindow && v < kBoundWindow;
}

// Outcome of one tightening.
enum Move { kNotMoved, kMoved, kMoveNoMemory };

// Removes member j when its bounds met.
Move settle(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j) {
  if (ctx->lower[j] != ctx->upper[j]) return kMoved;
  return mippresl_remove_column_at_value(ctx, stack, j, counters) ? kMoved : kMoveNoMemory;
}

// Lowers member k's upper bound to v (at least its lower bound) when that is worth it.
Move lower_upper(Group *g, PresolveStack *stack, PresolveCounters *counters, int k, double v,
                 double tol) {
  MipPresolveContext *ctx = g->ctx;
  const int j = g->column(k);
  v = std::max(v, ctx->lower[j]);
  if (!in_window(v) || !(v < ctx->upper[j] - tol)) return kNotMoved;
  mippresl_set_upper(ctx, j, v);
  const Move m = settle(ctx, stack, counters, j);
  g->measure();
  return m;
}

// Raises member k's lower bound to v (at most its upper bound) when that is worth it.
Move raise_lower(Group *g, PresolveStack *stack, PresolveCounters *counters, int k, double v,
                 double tol) {
  MipPresolveContext *ctx = g->ctx;
  const int j = g->column(k);
  v = std::min(v, ctx->upper[j]);
  if (!in_window(v) || !(v > ctx->lower[j] + tol)) return kNotMoved;
  mippresl_set_lower(ctx, j, v);
  const Move m = settle(ctx, stack, counters, j);
  g->measure();
  return m;
}

// Member k carries no more of Y's maximum than `level` leaves it: with a finite rest its bound
// follows (level - rest) / w, else it goes to the bound that gives its smallest share.
Move cap_member(Group *g, PresolveStack *stack, PresolveCounters *counters, int k, double level,
                double tol) {
  const int j = g->column(k);
  const double w = g->factor(k);
  double rest;
  const bool finite = g->rest(k, true, &rest);
  if (w >= 0)
    return lower_upper(g, stack, counters, k, finite ? (level - rest) / w : g->ctx->lower[j], tol);
  return raise_lower(g, stack, counters, k, finite ? (level - rest) / w : g->ctx->upper[j], tol);
}

// Member k carries at least what `level` leaves of Y's minimum.
Move floor_member(Group *g, PresolveStack *stack, PresolveCounters *counters, int k, double level,
                  double tol) {
  const int j = g->column(k);
  const double w = g->factor(k);
  double rest;
  const bool finite = g->rest(k, false, &rest);
  if (w > 0)
    return raise_lower(g, stack, counters, k, finite ? (level - rest) / w : g->ctx->upper[j], tol);
  return lower_upper(g, stack, counters, k, finite ? (level - rest) / w : g->ctx->lower[j], tol);
}

// The other continuous columns of the head's rows tightened to their implied bounds.
void tighten_neighbours(MipPresolveContext *ctx, int n, const int *list, int *marks, double tol) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix, *rw = lp->row_matrix;
  int listed[kMaxNeighbours];
  int count = 0;
  for (int k = 0; k < n; ++k) marks[list[k]] = 1;
  const int h = list[0];
  for (int p = cw->start[h]; p < cw->start[h + 1] && count < kMaxNeighbours; ++p) {
    const int r = cw->index[p];
    if (rw->start[r + 1] - rw->start[r] >= n + kNeighbourRowExtra) continue;
    for (int q = rw->start[r]; q < rw->start[r + 1] && count < kMaxNeighbours; ++q) {
      const int c = rw->index[q];
      if (rw->value[q] == 0.0 || !live(ctx, c) || marks[c] != 0 ||
          mippresl_integer_index(ctx, c) >= 0)
        continue;
      marks[c] = -1;
      listed[count++] = c;
      double lo, up;
      const int found = mippresl_implied_column_bounds(lp, ctx->ip, ctx->lower, ctx->upper,
                                                       ctx->rhs, c, nullptr, &lo, &up);
      if ((found & kImpliedUpper) && up < ctx->upper[c] - tol && up < kNeighbourBoundLimit)
        mippresl_set_upper(ctx, c, up);
      if ((found & kImpliedLower) && lo > ctx->lower[c] + tol && lo > -kNeighbourBoundLimit)
        mippresl_set_lower(ctx, c, lo);
    }
  }
  for (int k = 0; k < count; ++k) marks[listed[k]] = 0;
  for (int k = 0; k < n; ++k) marks[list[k]] = 0;
}

// The sort records and factors of the members from their coefficients at the head's entry.
void fill_keys(const MipPresolveContext *ctx, int n, const int *list, int offset, double a,
               const MipDuplicateWork &work) {
  const BbLpData *lp = ctx->lp;
  for (int k = 0; k < n; ++k) {
    const int j = list[k];
    const double w = member_coef(lp, j, offset) / a;
    work.factors[k] = w;
    work.keys[k] = {j, k, ctx->costs[j] * lp->obj_sense / w};
  }
}

// Reads the head's rows into the levels; false when a row cannot be read (the group is left).
bool read_levels(MipPresolveContext *ctx, int n, const int *list, const MipDuplicateWork &work,
                 GroupLevels *g) {
  BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const int h = list[0];
  for (int p = cw->start[h]; p < cw->start[h + 1]; ++p) {
    const int r = cw->index[p], offset = p - cw->start[h];
    const double a = cw->value[p];
    if (a == 0.0 || mippresl_row_deleted(lp, r)) continue;
    const int sense = lp->row_sense[r];
    if (sense == kSenseFree) continue;
    const double alpha = sense == kSenseEqual ? a : a * sense;
    if (mippresl_row_excluded(lp, r) || std::fabs(alpha) < kSmallestHeadCoef ||
        std::fabs(alpha) > kLargestHeadCoef)
      return false;
    mippresl_refresh_row(ctx, r);
    if (!g->used) fill_keys(ctx, n, list, offset, a, work);
    g->used = true;
    RowSums s = sums_of(lp, r);
    for (int k = 0; k < n; ++k)
      take_out(&s, member_coef(lp, list[k], offset), mippresl_column_bounds(ctx, list[k]));
    note_row(g, row_levels(s, a), sense, alpha, lp->term_count[r] - n);
  }
  return g->used;
}

// The costliest members against F, from the last record down: a member whose cap leaves Y's
// maximum above F is passed only once it is fixed, so that every member still to be capped is
// the costliest one left.
Move cap_costliest(Group *g, PresolveStack *stack, PresolveCounters *counters, double level,
                   double tol, bool *changed) {
  for (int k = g->n - 1; k >= 1; --k) {
    const int j = g->column(k);
    if (!live(g->ctx, j) || g->work.keys[k].key < 0) return kNotMoved;
    const Move m = cap_member(g, stack, counters, k, level, tol);
    if (m == kMoveNoMemory) return m;
    if (m == kNotMoved) return kNotMoved;
    *changed = true;
    const bool fixed = !live(g->ctx, j) || g->ctx->lower[j] == g->ctx->upper[j];
    if (g->factor(k) >= 0 || !fixed || (g->nmax == g->n && g->ymax < level + tol)) return kMoved;
  }
  return kNotMoved;
}

// Steps against the levels: each applies to the group as the previous left it.
int tighten_group(Group *g, const GroupLevels &lv, PresolveStack *stack, PresolveCounters *counters,
                  double tol) {
  bool changed = false;
  const int last = g->n - 1;
  auto apply = [&](Move m) {
    if (m == kMoved) changed = true;
    return m != kMoveNoMemory;
  };
  g->measure();
  if (lv.v && (g->ymax > lv.O + tol || g->nmax < g->n) && g->factor(last) >= 0 &&
      live(g->ctx, g->column(last)) && !apply(cap_member(g, stack, counters, last, lv.O, tol)))
    return kPassNoMemory;
  const bool cheapest_live = live(g->ctx, g->column(0));
  if (lv.f && (g->ymin < lv.H - tol || g->nmin < g->n) && cheapest_live &&
      g->work.keys[0].key <= 0 && !apply(floor_member(g, stack, counters, 0, lv.H, tol)))
    return kPassNoMemory;
  if (lv.u && (g->ymin < lv.G - tol || g->nmin < g->n) && live(g->ctx, g->column(0)) &&
      !apply(floor_member(g, stack, counters, 0, lv.G, tol)))
    return kPassNoMemory;
  if (lv.t && (g->ymax > lv.F + tol || g->nmax < g->n) &&
      cap_costliest(g, stack, counters, lv.F, tol, &changed) == kMoveNoMemory)
    return kPassNoMemory;
  return changed ? kPassChanged : kPassNoChange;
}

// ---- Unit-ratio shifts -------------------------------------------------------------------------

// The unit part of a group: members j with coefficients s_j times the head's.
class UnitPart {
 public:
  UnitPart(MipPresolveContext *ctx, int m, const int *list, bool integer)
      : ctx_(ctx), m_(m), list_(list), integer_(integer) {}

  int sign(int k) const {
    const BbLpData *lp = ctx_->lp;
    return (member_coef(lp, list_[k], 0) > 0) == (member_coef(lp, list_[0], 0) > 0) ? 1 : -1;
  }
  // Cost per unit of Y in the minimising sense.
  double unit_cost(int k) const { return ctx_->costs[list_[k]] * sign(k) * ctx_->lp->obj_sense; }
  // Member k's bounds as the row sums count them (an integer member by its integer bounds).
  BbColumnBounds bounds(int k) const { return mippresl_column_bounds(ctx_, list_[k]); }
  // Member k's bounds as they hold: an integer member beyond the int range by its double bounds.
  BbColumnBounds held(int k) const { return mippresl_held_bounds(ctx_, list_[k]); }

  // The bounds the rows force on Y: *has_lb / *has_ub when a row gives one.
  void levels(bool *has_lb, double *lb, bool *has_ub, double *ub) const {
    BbLpData *lp = ctx_->lp;
    const SparseMatrix *cw = lp->col_matrix;
    const int h = list_[0];
    *has_lb = *has_ub = false;
    for (int p = cw->start[h]; p < cw->start[h + 1]; ++p) {
      const int r = cw->index[p], offset = p - cw->start[h];
      const double a = cw->value[p];
      if (a == 0.0 || mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r)) continue;
      mippresl_refresh_row(ctx_, r);
      RowSums s = sums_of(lp, r);
      for (int k = 0; k < m_; ++k) take_out(&s, member_coef(lp, list_[k], offset), bounds(k));
      const RowLevels y = row_levels(s, a);
      const int others = lp->term_count[r] - m_;
      if (y.upper_count == others) {
        *ub = *has_ub ? std::min(*ub, y.upper) : y.upper;
        *has_ub = true;
      }
      if (y.lower_count == others) {
        *lb = *has_lb ? std::max(*lb, y.lower) : y.lower;
        *has_lb = true;
      }
    }
  }

  // The range of Y over the members' bounds as they hold (infinite as -1e30 / 1e30): a member
  // beyond the int range has no room past its double bounds, whatever its integer bounds count.
  void range(double *ymin, double *ymax) const {
    *ymin = *ymax = 0;
    bool min_inf = false, max_inf = false;
    for (int k = 0; k < m_; ++k) {
      const BbColumnBounds b = held(k);
      const bool lo_side_finite = sign(k) > 0 ? b.lo_finite : b.up_finite;
      const bool up_side_finite = sign(k) > 0 ? b.up_finite : b.lo_finite;
      min_inf = min_inf || !lo_side_finite;
      max_inf = max_inf || !up_side_finite;
      if (lo_side_finite) *ymin += sign(k) > 0 ? b.lo : -b.up;
      if (up_side_finite) *ymax += sign(k) > 0 ? b.up : -b.lo;
    }
    if (min_inf) *ymin = -kStoredInfinity;
    if (max_inf) *ymax = kStoredInfinity;
  }

  // The member with a free range and the smallest (largest) cost per unit of Y, or -1.
  int pick(bool largest) const {
    int best = -1;
    for (int k = 0; k < m_; ++k) {
      const int j = list_[k];
      if (ctx_->lower[j] == ctx_->upper[j]) continue;
      if (best < 0 || (largest ? unit_cost(k) > unit_cost(best) : unit_cost(k) < unit_cost(best)))
        best = k;
    }
    return best;
  }

  // Moves member k's share of Y up (`up`) or down by d through the bound on that side. False
  // when the continuous move is too small to make.
  bool shift(int k, double d, bool up, double tol) {
    const int j = list_[k];
    const bool raise_lower = (sign(k) > 0) == up;
    const double old = raise_lower ? ctx_->lower[j] : ctx_->upper[j];
    if (!integer_ && d <= (std::fabs(old) + 1) * tol) return false;
    const double v = raise_lower ? old + d : old - d;
    // Which member gives up range is the costs' choice: a dual move.
    mippresl_declare_dual_move(ctx_, j);
    if (integer_) {
      const int q = mippresl_integer_index(ctx_, j);
      const int step = static_cast<int>(d);
      if (raise_lower)
        mippresl_set_int_lower(ctx_, j, q, ctx_->ip->int_lower[q] + step);
      else
        mippresl_set_int_upper(ctx_, j, q, ctx_->ip->int_upper[q] - step);
      return true;
    }
    if (raise_lower)
      mippresl_set_lower(ctx_, j, v);
    else
      mippresl_set_upper(ctx_, j, v);
    return true;
  }

  bool met(int k) const {
    const int j = list_[k];
    if (!integer_) return ctx_->lower[j] == ctx_->upper[j];
    const int q = mippresl_integer_index(ctx_, j);
    return ctx_->ip->int_lower[q] == ctx_->ip->int_upper[q];
  }

  int members() const { return m_; }

 private:
  MipPresolveContext *ctx_;
  int m_;
  const int *list_;
  bool integer_;
};

// Raises Y's minimum to lb (up) or lowers its maximum to ub, the cheapest (costliest) way first.
bool close_range(UnitPart *u, bool up, double level, bool integer, double tol) {
  bool changed = false;
  for (int guard = 0; guard <= u->members(); ++guard) {
    double ymin, ymax;
    u->range(&ymin, &ymax);
    const double gap = up ? level - ymin : ymax - level;
    if (gap <= (std::fabs(level) + 1) * tol) break;
    const int k = u->pick(!up);
    if (k < 0) break;
    const BbColumnBounds b = u->held(k);
    const double span = b.lo_finite && b.up_finite ? b.up - b.lo : kStoredInfinity;
    const double d = std::min(span, gap);
    if (100 * d > kShiftLimit) break;
    if (!u->shift(k, d, up, tol)) break;
    changed = changed || !integer || u->met(k);
  }
  return changed;
}

// The second rule: members toward their cost-preferred bounds where the level of Y allows. A
// member points up when moving it toward that bound raises Y.
bool preferred_bounds(MipPresolveContext *ctx, UnitPart *u, const int *list, bool has_lb, double lb,
                      bool has_ub, double ub, double tol) {
  const int m = u->members();
  double s = 0;
  for (int k = 0; k < m; ++k) {
    const int j = list[k];
    const bool to_lower = ctx->costs[j] * ctx->lp->obj_sense >= 0;
    const double pref = to_lower ? ctx->lower[j] : ctx->upper[j];
    if (std::fabs(pref) >= kActivityInfinity) return false;
    s += u->sign(k) * pref;
  }
  bool changed = false;
  for (int k = 0; k < m; ++k) {
    const int j = list[k];
    const bool to_lower = ctx->costs[j] * ctx->lp->obj_sense >= 0;
    const bool points_up = to_lower == (u->sign(k) < 0);
    if (points_up ? !has_lb : !has_ub) continue;
    const double e = std::max(0.0, points_up ? s - lb : ub - s);
    if (to_lower) {
      const double v = ctx->lower[j] + e, old = ctx->upper[j];
      if (!(v < old - tol && v < kBoundWindow)) continue;
      mippresl_declare_dual_move(ctx, j);
      mippresl_set_upper(ctx, j, v);
      changed = changed || old - v > (std::fabs(old) + 1) * tol || ctx->lower[j] == v;
    } else {
      const double v = ctx->upper[j] - e, old = ctx->lower[j];
      if (!(v > old + tol && v > -kBoundWindow)) continue;
      mippresl_declare_dual_move(ctx, j);
      mippresl_set_lower(ctx, j, v);
      changed = changed || v - old > (std::fabs(old) + 1) * tol || ctx->upper[j] == v;
    }
  }
  return changed;
}

// Removes the members of the whole group whose bounds met; the others move up in the list.
int remove_fixed_members(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                         bool integer, int *count, int *list) {
  int kept = 0;
  for (int k = 0; k < *count; ++k) {
    const int j = list[k];
    if (live(ctx, j) && ctx->lower[j] == ctx->upper[j]) {
      const int ok = integer ? mippresl_remove_fixed_column(ctx, stack, j, counters, 1, 0)
                             : mippresl_remove_column_at_value(ctx, stack, j, counters);
      if (!ok) return kPassNoMemory;
      continue;
    }
    list[kept++] = j;
  }
  *count = kept;
  return kPassNoChange;
}

int unit_shift(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances *settings,
               PresolveCounters *counters, int m, int *count, int *list, bool integer) {
  if (m < 2) return kPassNoChange;
  const double tol = level_tol(settings);
  UnitPart u(ctx, m, list, integer);
  bool has_lb, has_ub;
  double lb = 0, ub = 0;
  u.levels(&has_lb, &lb, &has_ub, &ub);
  if (integer) {
    const double it = tolerances_of(settings).rounding_slack;
    if (has_lb) lb = std::ceil(lb - it);
    if (has_ub) ub = std::floor(ub + it);
  }
  bool changed = false;
  if (has_lb) changed = close_range(&u, true, lb, integer, tol);
  if (has_ub) changed = close_range(&u, false, ub, integer, tol) || changed;
  if (!changed && !integer && (has_lb || has_ub))
    changed = preferred_bounds(ctx, &u, list, has_lb, lb, has_ub, ub, tol);
  if (!changed) return kPassNoChange;
  const int r = remove_fixed_members(ctx, stack, counters, integer, count, list);
  return r != kPassNoChange ? r : kPassChanged;
}

}  // namespace

int mipdup_group_dual_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int n, const int *list, const MipDuplicateWork &work) {
  if (work.capacity < n || n < 2) return kPassNoChange;
  const double tol = level_tol(settings);
  if (n >= kNeighbourGroup && work.marks) tighten_neighbours(ctx, n, list, work.marks, tol);
  GroupLevels levels;
  if (!read_levels(ctx, n, list, work, &levels)) return kPassNoChange;
  mipdup_sort_keys(work.keys, n);
  Group g{ctx, n, list, work};
  return tighten_group(&g, levels, stack, counters, tol);
}

int mipdup_unit_group_shift(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            int m, int *count, int *list) {
  return unit_shift(ctx, stack, settings, counters, m, count, list, false);
}

int mipdup_integer_unit_shift(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int m, int *count, int *list) {
  return unit_shift(ctx, stack, settings, counters, m, count, list, true);
}
