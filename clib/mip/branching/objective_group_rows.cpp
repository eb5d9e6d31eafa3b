// Row branching on an objective group (see objective_group_rows.h).
#include "mip/branching/objective_group_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "core/param_blocks.h"
#include "mip/analysis/objective_step.h"
#include "mip/branching/branch_children.h"
#include "mip/branching/branching_family.h"
#include "mip/branching/strong_child_eval.h"
#include "mip/branching/tentative_child.h"
#include "mip/context/bnb_context.h"
#include "mip/context/branch_data.h"
#include "mip/context/debug_solution.h"
#include "mip/cuts/add_cut.h"
#include "mip/nodes/node_bases.h"
#include "mip/nodes/node_changes.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr int kUserInterrupt = 2023;
constexpr int kCutSenseG = -1;  // divbandb_add_cut: a 'G' row
constexpr int kCutStored = 1;
constexpr int kClassCount = 11;  // classes 0 to 10
constexpr int kNoClass = -1;
// Integer bounds beyond these are taken as unbounded: such a column ends a walk.
constexpr int kLowestBound = -2147483645;
constexpr int kHighestBound = 2147483644;

// One accumulator: the members' value part S (how far they sit from their bounds), constant
// part C (R = S + C) and magnitude m.
struct Group {
  int n = 0;
  double S = 0, C = 0, m = 0;
};

double fractionality(double v) {
  const double f = v - std::floor(v);
  return std::min(f, 1 - f);
}

double cost_of(const MipBnbContext *ctx, int j) {
  const auto &dense = ctx->lpdata.obj_dense;
  if (j < static_cast<int>(dense.size())) return dense[j];
  return ctx->model && ctx->model->obj_coef ? ctx->model->obj_coef[j] : 0.0;
}

// The literal of column j (+x_j for a cost that grows with x in the internal sense, else -x_j).
bool positive_literal(const MipBnbContext *ctx, int j) {
  return cost_of(ctx, j) * ctx->lpdata.obj_sign > 0;
}

// Column j's share of R at value v between its bounds lo and up.
void add_share(const MipBnbContext *ctx, int j, double lo, double up, double v, Group *g) {
  if (positive_literal(ctx, j)) {
    g->S += v - lo;
    g->C += lo;
  } else {
    g->S += up - v;
    g->C -= up;
  }
}

// The bounds a column of the group holds at the node: its integer bounds, or, for a continuous
// column integral at every integer point, its (integral) real bounds.
struct ColumnBounds {
  bool usable = false;
  double lo = 0, up = 0;
};

ColumnBounds integer_bounds(const MipBnbContext *ctx, int p) {
  ColumnBounds b;
  b.lo = ctx->ipdata.int_lower[p];
  b.up = ctx->ipdata.int_upper[p];
  b.usable = b.lo != b.up;
  return b;
}

bool in_range(const ColumnBounds &b) {
  return b.lo >= kLowestBound && b.up <= kHighestBound;
}

// The degradations (internal sense) of the plain split on the column: the children strong
// branching solved, else the pseudo-costs times the distances.
struct SplitDegradation {
  float vmin = 0, vmax = 0;
};

SplitDegradation split_degradation(const MipBnbContext *ctx, const ObjectiveRowCall &call,
                                   double z) {
  const int k = bnb_int_index(ctx, call.column);
  const SbOutcome *o = call.outcome;
  const bool known = o && (o->down_column == call.column || o->up_column == call.column);
  const double f = std::fabs(call.frac);
  const float down = known && o->down_done ? static_cast<float>(std::fabs(o->down_obj - z))
                                           : static_cast<float>(f) * pscost_down(ctx, k);
  const float up = known && o->up_done ? static_cast<float>(std::fabs(o->up_obj - z))
                                       : static_cast<float>(1 - f) * pscost_up(ctx, k);
  return {std::min(down, up), std::max(down, up)};
}

// The test's working state.
struct RowTest {
  MipBnbContext *ctx;
  const ObjectiveRowCall &call;
  double z = 0, G = 0;  // internal objective, gap to the incumbent
  SplitDegradation v;
  int nint = 0, nbin = 0;
  Group groups[kClassCount];
  int L = kNoClass, D = kNoClass;
  int nonempty = 0;
  double M = 0;
  std::vector<int> &list;  // the collected columns, in walk order
};

void add_to_class(RowTest *t, int g, int j, double lo, double up) {
  Group &acc = t->groups[g];
  if (acc.n == 0) {
    ++t->nonempty;
    acc.m = std::fabs(cost_of(t->ctx, j));
  }
  t->list.push_back(j);
  ++acc.n;
  add_share(t->ctx, j, lo, up, t->call.x[j], &acc);
  if (j == t->call.column) t->L = g;
}

// Calls visit(j, bounds, |cost|) for the integer columns in list order that have usable bounds
// and a cost, up to the first whose range is too wide: the group tests stop there.
template <class Visit>
void visit_costed_integers(const RowTest &t, Visit visit) {
  const MipBnbContext *ctx = t.ctx;
  for (int p = 0; p < t.nint; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const ColumnBounds b = integer_bounds(ctx, p);
    const double c = std::fabs(cost_of(ctx, j));
    if (!b.usable || c <= ctx->settings.zero_tol) continue;
    if (!in_range(b)) return;
    visit(j, b, c);
  }
}

// Two-valued objectives: the columns of the first magnitude against those of the second.
int pick_two_valued(RowTest *t, std::vector<int> *second, double *rhs) {
  MipBnbContext *ctx = t->ctx;
  const double first = std::fabs(ctx->bounds.obj_lattice_steps[0]);
  Group g1, g2;
  t->list.clear();
  second->clear();
  visit_costed_integers(*t, [&](int j, const ColumnBounds &b, double c) {
    const bool one = c == first;
    (one ? t->list : *second).push_back(j);
    add_share(ctx, j, b.lo, b.up, t->call.x[j], one ? &g1 : &g2);
  });
  const double w1 = fractionality(g1.S), w2 = fractionality(g2.S);
  if (std::max(w1, w2) <= 0.01) return 0;
  const Group &chosen = w2 <= w1 ? g1 : g2;
  if (w2 > w1) t->list.swap(*second);
  *rhs = chosen.C + std::trunc(chosen.S);
  return 1;
}

// The gate of the objectives that are not two-valued, outside class mode. True: no row.
bool ungrouped_gate_fails(const RowTest &t, int h) {
  const MipBnbContext *ctx = t.ctx;
  const BnbSettings &s = ctx->settings;
  const double imax = ctx->root_analysis.int_obj_max;
  const double G = t.G;
  if (s.light_submip() && h > 49) return true;
  if (G <= 10 * t.v.vmax && imax <= 2 * G) return true;
  if (t.nint < 21) return true;
  if (ctx->incumbent.incumbent_obj >= 1e30) return true;
  const bool ordered =
      static_cast<int>(ctx->lpdata.obj_level_order.size()) >= ctx->lpdata.col_count;
  if (!ordered &&
      imax <= std::min(std::max(0.01 * std::fabs(ctx->bounds.best_bound), 2 * G), 10 * G))
    return true;
  return G <= 0.5;
}

int level_of(const MipBnbContext *ctx, int j) {
  const auto &level = ctx->lpdata.obj_level;
  return j < static_cast<int>(level.size()) ? level[j] : 0;
}

void group_by_class(RowTest *t) {
  MipBnbContext *ctx = t->ctx;
  const bool all_binary = t->nbin == t->nint;
  visit_costed_integers(*t, [&](int j, const ColumnBounds &b, double c) {
    const int g = level_of(ctx, j);
    if (g < 0 || g >= kClassCount) return;
    if (all_binary && c > 2 * t->G) {
      if (t->D == kNoClass) t->D = g;
      add_to_class(t, t->D, j, b.lo, b.up);
      return;
    }
    const Group &acc = t->groups[g];
    if (acc.n == 0 || std::fabs(c - acc.m) < ctx->settings.zero_tol)
      add_to_class(t, g, j, b.lo, b.up);
  });
}

// The bounds of column j for the ungrouped modes: an integer column's integer bounds, or a
// continuous column integral at every integer point with its integral real bounds.
ColumnBounds ungrouped_bounds(const MipBnbContext *ctx, int j) {
  const int p = bnb_int_index(ctx, j);
  const bool integral_valued = col_flags(ctx, j) & kColIntegralValued;
  ColumnBounds b;
  if (p >= 0) {
    b = integer_bounds(ctx, p);
    if (!b.usable && integral_valued && ctx->node.col_lower[j] != ctx->node.col_upper[j])
      b.usable = true;
    return b;
  }
  if (!integral_valued || j >= static_cast<int>(ctx->node.col_lower.size())) return b;
  b.lo = ctx->node.col_lower[j];
  b.up = ctx->node.col_upper[j];
  b.usable = b.lo != b.up && b.lo == std::floor(b.lo) && b.up == std::floor(b.up) && in_range(b);
  return b;
}

void add_to_class0(RowTest *t, int j, const ColumnBounds &b) {
  const double c = std::fabs(cost_of(t->ctx, j));
  add_to_class(t, 0, j, b.lo, b.up);
  t->groups[0].m = std::max(t->groups[0].m, c);
  t->M = std::max(t->M, c);
}

// The columns by increasing cost magnitude, walked from the costliest down.
void group_ordered(RowTest *t, double u) {
  MipBnbContext *ctx = t->ctx;
  const std::vector<int> &order = ctx->lpdata.obj_level_order;
  for (int q = static_cast<int>(order.size()) - 1; q >= 0; --q) {
    const int j = order[q];
    const ColumnBounds b = ungrouped_bounds(ctx, j);
    if (!b.usable || !in_range(b) || std::fabs(cost_of(ctx, j)) <= u) continue;
    add_to_class0(t, j, b);
    if (t->groups[0].n >= 2 && fractionality(t->groups[0].S) > 0.001) return;
  }
}

// The columns above a threshold; when the costliest of them stand far above it, the two tiers
// below and above a second threshold may take class 0's place.
int group_by_threshold(RowTest *t, double u, std::vector<int> *tier_list) {
  MipBnbContext *ctx = t->ctx;
  for (int p = 0; p < t->nint; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const ColumnBounds b = integer_bounds(ctx, p);
    const bool integral_valued = col_flags(ctx, j) & kColIntegralValued;
    const bool used =
        b.usable || (integral_valued && ctx->node.col_lower[j] != ctx->node.col_upper[j]);
    if (std::fabs(cost_of(ctx, j)) <= ctx->settings.zero_tol || !in_range(b) || !used) continue;
    if (std::fabs(cost_of(ctx, j)) > u) add_to_class0(t, j, b);
  }
  if (t->M <= 4 * u) return 0;
  const double T = std::max(2 * u, t->M / 4);
  Group tiers[2];
  double tier2_max = 0;
  std::vector<int> &tier2 = *tier_list;
  std::vector<int> &tier1 = ctx->branch.group_tier;
  tier1.clear();
  tier2.clear();
  for (int p = 0; p < t->nint; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    const ColumnBounds b = integer_bounds(ctx, p);
    const double c = std::fabs(cost_of(ctx, j));
    if (!b.usable || !in_range(b) || c <= ctx->settings.zero_tol) continue;
    if (c > T) {
      tier1.push_back(j);
      ++tiers[0].n;
      add_share(ctx, j, b.lo, b.up, t->call.x[j], &tiers[0]);
    } else if (c > u / 10) {
      tier2.push_back(j);
      ++tiers[1].n;
      add_share(ctx, j, b.lo, b.up, t->call.x[j], &tiers[1]);
      tier2_max = std::max(tier2_max, c);
    }
  }
  if (tiers[0].n < 2) return 0;
  const auto replace = [&](const Group &tier, std::vector<int> &members, double m) {
    t->groups[0] = tier;
    t->groups[0].m = m;
    t->list.swap(members);
    t->L =
        std::find(t->list.begin(), t->list.end(), t->call.column) != t->list.end() ? 0 : kNoClass;
  };
  if (fractionality(tiers[0].S) > 0.001 || t->nonempty == 1)
    replace(tiers[0], tier1, t->M);
  else if (tiers[1].n > 0 && fractionality(tiers[1].S) > 0.001)
    replace(tiers[1], tier2, tier2_max);
  t->nonempty = 1;
  return 0;
}

// Steps of the class choice: the class Y the row is built over, with its fractionality w.
struct Choice {
  int Y = kNoClass;
  double w = 0;
};

Choice choose_class(const RowTest &t) {
  int P = kNoClass, Q = kNoClass;
  double best_p = 0, best_q = 0, wQ = 0, wL = 0;
  double w[kClassCount] = {};
  const auto better = [&](double value, double best, int g, int incumbent) {
    return value > best ||
           (std::fabs(value - best) <= 0.001 && t.groups[g].n > t.groups[incumbent].n);
  };
  for (int g = 0; g < kClassCount; ++g) {
    const Group &acc = t.groups[g];
    if (acc.n == 0) continue;
    w[g] = fractionality(acc.S);
    if (g == t.L) wL = w[g];
    if (acc.n <= 1 || w[g] <= 1e-4) continue;
    const double vp = std::fabs((1 - w[g]) * acc.m), vq = std::fabs(w[g] * acc.m);
    if (P == kNoClass || better(vp, best_p, g, P)) {
      P = g;
      best_p = vp;
    }
    if (Q == kNoClass || better(vq, best_q, g, Q)) {
      Q = g;
      best_q = vq;
      wQ = w[g];
    }
  }
  Choice c{Q, wQ};
  if (P != kNoClass && Q != kNoClass && best_p > 2 * t.G &&
      std::fabs((1 - c.w) * t.groups[Q].m) < 0.5 * t.G)
    c.Y = P;
  if (c.Y == kNoClass) return c;
  if (t.L != kNoClass && t.L != c.Y && wL > 0.001 &&
      (std::trunc(t.groups[t.L].S + 1e-5) == 0 ||
       (wL > 0.5 * c.w && c.Y < t.L && t.groups[c.Y].S > 2 * t.groups[t.L].S))) {
    c.Y = t.L;
    c.w = wL;
  }
  return c;
}

// The row over class Y's columns (or, with one class only, over every collected column): the
// kept columns into `kept`, their R's parts into *row. With an integral value the kept column
// with the least fractional value of its own goes to *least (-1 none).
void build_row(const RowTest &t, const Choice &c, bool dominant, bool integral,
               std::vector<int> *kept, Group *row, int *least) {
  const MipBnbContext *ctx = t.ctx;
  const double m = t.groups[c.Y].m;
  const double thr = dominant ? 2 * t.G : 0.5 * ctx->bounds.obj_step + t.G;
  kept->clear();
  *least = -1;
  double least_w = 2;
  for (const int j : t.list) {
    const double a = std::fabs(cost_of(ctx, j));
    const bool keep =
        t.nonempty == 1 || (dominant ? a > thr : std::fabs(a - m) <= ctx->settings.zero_tol);
    if (!keep) continue;
    kept->push_back(j);
    const int p = bnb_int_index(ctx, j);
    const ColumnBounds b = p >= 0 ? integer_bounds(ctx, p) : ungrouped_bounds(ctx, j);
    ++row->n;
    add_share(ctx, j, b.lo, b.up, t.call.x[j], row);
    const double wj = fractionality(t.call.x[j]);
    if (integral && !dominant && wj > 1e-4 && wj < least_w) {
      least_w = wj;
      *least = static_cast<int>(kept->size()) - 1;
    }
  }
}

// The BRANCH row over `cols` (coefficient +1 for a +x literal, -1 for -x) with R <= rhs, in the
// pool with kCutFlagBranch and active for the trials. Returns the cut, -1 when not stored.
int add_row(MipBnbContext *ctx, const std::vector<int> &cols, double rhs) {
  std::vector<double> &coefs = ctx->branch.group_coefs;
  coefs.resize(cols.size());
  for (size_t t = 0; t < cols.size(); ++t) coefs[t] = positive_literal(ctx, cols[t]) ? 1 : -1;
  int stored = 0;
  // One side of a split, for the trials and the children: no cut of the node's box.
  const MipDebugTentativeRows side(ctx);
  if (divbandb_add_cut(ctx, INT_MAX, kCutSenseG, 0, rhs, static_cast<int>(cols.size()), cols.data(),
                       coefs.data(), &stored, 0, nullptr, 0, "BRANCH") != kCutStored)
    return -1;
  // The children rely on the row: the pool's rows are in every relaxation from here on.
  ctx->model->cut_rows_flag = 1;
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  const int cut = count - 1;
  const uint8_t flag = kCutFlagBranch;
  cutpool_set_flags(ctx->model, 1, &cut, &flag);
  return cut;
}

void set_side(MipBnbContext *ctx, int cut, double rhs, char sense) {
  cutpool_set_rhs(ctx->model, 1, &cut, &rhs);
  cutpool_set_senses(ctx->model, 1, &cut, &sense);
  cutpool_activate_cuts(ctx->model, 1, &cut);
}

void drop_row(MipBnbContext *ctx, ObjectiveRowSplit *split) {
  cutpool_delete_cuts(ctx->model, 1, &split->cut);
  split->cut = -1;
}

// One side tried: the relaxation with the row at rhs and sense solved under a child's deadline,
// then the node's basis back. Returns the verdict codes of strong_child_eval.h, an integral
// point (offered as incumbent) counting as a pruned side; *obj the side's objective (model
// sense), the node's own when the solve gave a bound only.
int try_side(MipBnbContext *ctx, const ObjectiveRowCall &call, int cut, double rhs, char sense,
             double *obj, int *err) {
  set_side(ctx, cut, rhs, sense);
  TentativeScratch &s = ctx->branch.group_trial;
  const double deadline = node_child_deadline(ctx, 0);
  const double limit = ctx->settings.timlim;
  const int before_limit = deadline >= 0 && (limit < 0 || deadline < limit);
  const int status = node_tentative_solve(ctx, deadline, 0, &s);
  int frac = 0;
  double child_obj = call.objective;
  int v = node_tentative_verdict(ctx, status, before_limit, &child_obj, &frac, err, &s);
  if (!ctx->structure.nonlinear) bandb_load_node_basis(ctx, call.node, 0, nullptr);
  if (v == kChildIntegral) v = kChildPruned;
  *obj = v == kChildBound ? call.objective : child_obj;
  return v;
}

// A failed trial: the row leaves the pool; a user interrupt goes on to the caller, the other
// errors of a trial only end the test.
int fail(MipBnbContext *ctx, ObjectiveRowSplit *split, int *err) {
  if (*err != kUserInterrupt) *err = 0;
  drop_row(ctx, split);
  return kObjectiveRowNone;
}

bool side_failed(int verdict, int err) {
  return verdict < kChildPruned || err != 0;
}

// The two sides of a fractional row (the two-valued case): 1 both solved, or the result.
int test_plain_sides(MipBnbContext *ctx, const ObjectiveRowCall &call, double rhs,
                     ObjectiveRowSplit *split, int *err, bool *both) {
  *both = false;
  double obj = 0;
  int v = try_side(ctx, call, split->cut, rhs, 'L', &obj, err);
  if (*err == kOutOfMemory) return kObjectiveRowNone;
  if (side_failed(v, *err)) return fail(ctx, split, err);
  if (v == kChildPruned) {
    set_side(ctx, split->cut, rhs + 1, 'G');
    return kObjectiveRowTighten;
  }
  split->rhs_l = rhs;
  split->obj_l = obj;
  v = try_side(ctx, call, split->cut, rhs + 1, 'G', &obj, err);
  if (*err == kOutOfMemory) return kObjectiveRowNone;
  if (side_failed(v, *err)) return fail(ctx, split, err);
  if (v == kChildPruned) {
    set_side(ctx, split->cut, rhs, 'L');
    return kObjectiveRowTighten;
  }
  split->rhs_g = rhs + 1;
  split->obj_g = obj;
  cutpool_deactivate_cuts(ctx->model, 1, &split->cut);
  *both = true;
  return kObjectiveRowNone;
}

struct SideDegradation {
  float d_l = 0, d_g = 0, rmin = 0, rmax = 0;
};

SideDegradation side_degradation(const MipBnbContext *ctx, const ObjectiveRowCall &call,
                                 const ObjectiveRowSplit &split) {
  const double K = ctx->lpdata.obj_sign;
  SideDegradation r;
  r.d_l = static_cast<float>((split.obj_l - call.objective) * K);
  r.d_g = static_cast<float>((split.obj_g - call.objective) * K);
  r.rmin = std::min(r.d_l, r.d_g);
  r.rmax = std::max(r.d_l, r.d_g);
  return r;
}

// The two-valued case's decision: the row pays when neither side degrades less than the
// column's split and one degrades clearly more.
bool two_valued_pays(const SplitDegradation &v, const SideDegradation &r) {
  return v.vmin <= r.rmin && v.vmax <= r.rmax &&
         (v.vmin * 1.00001f < r.rmin || v.vmax * 1.00001f < r.rmax);
}

// The weighted score of a split with degradations lo <= hi.
double split_score(const MipBnbContext *ctx, double lo, double hi, double G) {
  const double wmin = ctx->settings.pseudo_cost_up, wmax = ctx->settings.pseudo_cost_down;
  double a = wmin * lo + wmax * hi;
  if (G < 1e30) a += 0.9 * (hi * (hi - lo) * wmin / G - (hi - lo) * wmax);
  return a;
}

bool class_row_rejected(const RowTest &t, const SideDegradation &r, const ObjectiveRowSplit &s,
                        bool forced) {
  const MipBnbContext *ctx = t.ctx;
  const double vmin = t.v.vmin, vmax = t.v.vmax, rmin = r.rmin, rmax = r.rmax;
  if (forced) return false;
  if (!(2 * vmax <= t.G || vmax <= 2 * rmax)) return false;
  const double av = split_score(ctx, vmin, vmax, t.G), ar = split_score(ctx, rmin, rmax, t.G);
  if (av < ctx->settings.zero_tol || ar - 1e-6 > av) return false;
  const double limit = std::max({2 * vmax, 9.999999999999999e-05, 5 * vmin});
  const bool light = ctx->settings.light_submip();
  if (!(rmax <= limit || light)) return false;
  if (rmax <= 1e-6) return true;
  const bool no_equality = !s.equal_g && !s.equal_l;
  return (rmax <= vmax || (no_equality && (std::fabs(vmin - rmin) >= 1e-6 || vmax <= 1e-6))) &&
         (rmax < vmax || rmin + 1e-8 < vmin || (rmax <= 1.00001 * vmax && rmin <= 1.00001 * vmin));
}

// Which side the column's split follows in, when the row split is taken.
void mark_consumed(const SplitDegradation &v, const SideDegradation &r, ObjectiveRowSplit *s) {
  if (s->consume_l) return;
  if (v.vmin > 2 * r.rmin) {
    (r.d_g < r.rmax ? s->consume_g : s->consume_l) = 1;
    return;
  }
  if (r.rmin <= 1.05f * v.vmin || v.vmax <= r.rmax) return;
  (r.rmax <= r.d_g ? s->consume_g : s->consume_l) = 1;
}

int two_valued_test(RowTest *t, ObjectiveRowSplit *split, int *err) {
  MipBnbContext *ctx = t->ctx;
  double rhs = 0;
  if (!pick_two_valued(t, &ctx->branch.group_kept, &rhs) || t->list.size() < 2) return 0;
  split->cut = add_row(ctx, t->list, rhs);
  if (split->cut < 0) return kObjectiveRowNone;
  bool both = false;
  const int r = test_plain_sides(ctx, t->call, rhs, split, err, &both);
  if (!both) return r;
  if (two_valued_pays(t->v, side_degradation(ctx, t->call, *split))) return kObjectiveRowBranch;
  drop_row(ctx, split);
  return kObjectiveRowNone;
}

// The sides of a class row; `integral` when R's value is integral (tried as R <= v - 1 and
// R >= v + 1, an infeasible first side leaving R = v).
int test_class_sides(RowTest *t, const Choice &c, double rhs, bool integral,
                     ObjectiveRowSplit *split, int *err) {
  MipBnbContext *ctx = t->ctx;
  const ObjectiveRowCall &call = t->call;
  double cur = integral ? rhs - 1 : rhs, obj = 0;
  int v = try_side(ctx, call, split->cut, cur, 'L', &obj, err);
  if (*err == kOutOfMemory) return kObjectiveRowNone;
  if (side_failed(v, *err)) return fail(ctx, split, err);
  if (v == kChildPruned && integral) {
    if (t->L != c.Y) return fail(ctx, split, err);
    split->obj_l = call.objective;
    split->consume_l = split->equal_l = 1;
    cur += 1;
    integral = false;
    split->rhs_l = cur;
  } else if (v == kChildPruned) {
    set_side(ctx, split->cut, cur + 1, 'G');
    return kObjectiveRowTighten;
  } else {
    split->rhs_l = cur;
    split->obj_l = obj;
  }
  const double g = cur + (integral ? 2 : 1);
  v = try_side(ctx, call, split->cut, g, 'G', &obj, err);
  if (*err == kOutOfMemory) return kObjectiveRowNone;
  if (side_failed(v, *err) || integral || (v == kChildPruned && split->equal_l))
    return fail(ctx, split, err);
  if (v == kChildPruned) {
    set_side(ctx, split->cut, g - 1, 'L');
    return kObjectiveRowTighten;
  }
  split->rhs_g = g;
  split->obj_g = obj;
  cutpool_deactivate_cuts(ctx->model, 1, &split->cut);
  return kObjectiveRowBranch;
}

int class_test(RowTest *t, ObjectiveRowSplit *split, int *err) {
  MipBnbContext *ctx = t->ctx;
  const BnbSettings &s = ctx->settings;
  const int h = ctx->lpdata.obj_level_count;
  const bool class_mode = h >= 1 && h <= 10 && 2 * h < t->nint;
  if (!class_mode && ungrouped_gate_fails(*t, h)) return 0;
  double u =
      std::max({ctx->root_analysis.int_obj_max / 10, 2 * t->G,
                static_cast<double>(static_cast<float>(0.01 * std::fabs(ctx->bounds.best_bound)))});
  if (!s.is_submip && s.submip_mode < 2 && !ctx->branch.implied_lower_list.empty() &&
      10 * t->nint < ctx->lpdata.col_count) {
    bool general = false;
    for (int p = 0; p < t->nint && !general; ++p) {
      const int j = ctx->ipdata.int_col_list[p];
      general = ctx->node.col_upper[j] - ctx->node.col_lower[j] > 1.5;
    }
    if (!general) return 0;
  }
  t->list.clear();
  const bool ordered =
      static_cast<int>(ctx->lpdata.obj_level_order.size()) >= ctx->lpdata.col_count;
  if (class_mode) {
    group_by_class(t);
  } else if (ordered) {
    u = 5 * t->G;
    group_ordered(t, u);
  } else {
    group_by_threshold(t, u, &ctx->branch.group_kept);
  }
  if (t->nonempty < 1) return 0;
  const Choice c = choose_class(*t);
  if (c.Y == kNoClass) return 0;
  bool integral = c.w < 0.001;
  const bool dominant = t->D != kNoClass && c.Y == t->D;
  std::vector<int> &kept = ctx->branch.group_kept;
  Group row;
  int least = -1;
  build_row(*t, c, dominant, integral, &kept, &row, &least);
  if (integral && least >= 0 && ctx->branch.int_row_tried && t->nonempty >= 2 && !dominant) {
    const int j = kept[least];
    const int p = bnb_int_index(ctx, j);
    const ColumnBounds b = p >= 0 ? integer_bounds(ctx, p) : ungrouped_bounds(ctx, j);
    Group gone;
    add_share(ctx, j, b.lo, b.up, t->call.x[j], &gone);
    row.S -= gone.S;
    row.C -= gone.C;
    kept.erase(kept.begin() + least);
    integral = false;
  }
  const double whole = std::trunc(row.S + 1e-5);
  const double rhs = row.C + whole;
  if (whole == 0) split->min_activity = 1;
  if (kept.size() < 2) return 0;
  split->cut = add_row(ctx, kept, rhs);
  if (split->cut < 0) return kObjectiveRowNone;
  if (integral) ctx->branch.int_row_tried = 1;
  const int r = test_class_sides(t, c, rhs, integral, split, err);
  if (r != kObjectiveRowBranch) return r;
  const SideDegradation d = side_degradation(ctx, t->call, *split);
  const bool forced =
      !split->equal_l && !split->equal_g && !dominant && split->min_activity && t->L == c.Y;
  if (class_row_rejected(*t, d, *split, forced)) {
    drop_row(ctx, split);
    return kObjectiveRowNone;
  }
  mark_consumed(t->v, d, split);
  return kObjectiveRowBranch;
}

// The cheap tests before any row: true when the column's split already looks decisive enough
// and the objective holds no column costly enough to matter.
bool cheap_gate_fails(const RowTest &t, double x) {
  const MipBnbContext *ctx = t.ctx;
  const double A = std::fabs(x) + 1;
  const float t1 = static_cast<float>(std::min(t.G, A));
  const float t2 = static_cast<float>(std::min(0.99 * t.G, 0.01 * A));
  const bool bounded = ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj;
  const bool tiny_split = t.v.vmax <= t2 / 100 && (!bounded || t.v.vmin < t1);
  if (tiny_split || t.call.root || (t.v.vmin < 1e-6 && t.v.vmax < t.G)) return false;
  return !ctx->bounds.obj_lattice && ctx->root_analysis.int_obj_max < std::max(t1, t2) / 10;
}

}  // namespace

int node_try_objective_row(MipBnbContext *ctx, const ObjectiveRowCall &call,
                           ObjectiveRowSplit *split, int *err) {
  *split = ObjectiveRowSplit{};
  *err = 0;
  if (ctx->blocks.block_count != 0 || !call.x || bnb_int_index(ctx, call.column) < 0) return 0;
  TentativeScratch &s = ctx->branch.group_trial;
  if (static_cast<int>(s.x.size()) != ctx->lpdata.col_count ||
      static_cast<int>(s.save_lower.size()) != ctx->ipdata.int_col_count) {
    if (node_tentative_size_scratch(ctx, &s)) {
      *err = kOutOfMemory;
      return 0;
    }
  }
  RowTest t{ctx, call, 0, 0, {}, 0, 0, {}, kNoClass, kNoClass, 0, 0, ctx->branch.group_list};
  t.z = call.objective * ctx->lpdata.obj_sign;
  t.G = std::fabs(t.z - ctx->incumbent.incumbent_obj);
  t.v = split_degradation(ctx, call, t.z);
  if (cheap_gate_fails(t, call.objective)) return 0;
  t.nint = ctx->ipdata.int_col_count;
  for (int p = 0; p < t.nint; ++p)
    t.nbin += ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
  if (int rc = node_flush_int_bounds(ctx)) {
    *err = rc;
    return 0;
  }
  try {
    return ctx->bounds.obj_lattice ? two_valued_test(&t, split, err) : class_test(&t, split, err);
  } catch (const std::bad_alloc &) {
    if (split->cut >= 0) drop_row(ctx, split);
    *err = kOutOfMemory;
    return 0;
  }
}

int objrow_try_run(const MipView &view, BranchingCall &call) {
  const int r =
      node_try_objective_row(view.records, *call.objective_row, call.row_split, &call.err);
  if (r != kObjectiveRowNone) call.found = 1;
  return r;
}
