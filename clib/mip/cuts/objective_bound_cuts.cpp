// The lattice generator of objective cuts: the objective's analysis, the hull walk and the class
// bounds, each cut stored once and rewritten in place afterwards.
#include "mip/cuts/objective_bound_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/cuts/separator_family.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr double kLargestBound = 1e8;
// A cut is stored only when the point violates it by more than this.
constexpr double kLeastHullViolation = 1e-4;
constexpr double kLeastBoundViolation = 0.0055625;
// The hull is walked only while the budget spans at most this many steps of the larger
// magnitude.
constexpr double kLongestWalk = 10000;
// The incumbent's distances are whole up to this much.
constexpr double kMinWalkTol = 1e-5;

// The lattice in the coordinates of one walk: w along the axis of magnitude `big`, o along the
// other; the incumbent's point (w_inc, o_inc) is no improvement.
struct Walk {
  double big, small, budget, tol;
  int w_inc, o_inc;
  // The most o that fits beside w.
  int other(int w) const {
    const double v = std::trunc((budget - w * big) / small + tol);
    if (!(std::fabs(v) < 2147483647.0)) return -1;
    int o = static_cast<int>(v);
    if (w == w_inc && o == o_inc) --o;
    return o;
  }
};

LatticeFacet reduced(int p, int q, int w0, int o0) {
  const int g = std::gcd(std::abs(p), std::abs(q));
  const double c = static_cast<double>(p) * w0 + static_cast<double>(q) * o0;
  if (g > 1) return {p / g, q / g, std::ceil(c / g)};
  return {p, q, c};
}

// The upper edge of the hull from (0, other(0)) on, as facets P w + Q o <= c.
std::vector<LatticeFacet> walk_hull(const Walk &walk) {
  std::vector<LatticeFacet> facets;
  const double w_limit = std::trunc(walk.budget / walk.big + walk.tol);
  if (!(w_limit >= 0) || w_limit > kLongestWalk) return facets;
  const int w_max = static_cast<int>(w_limit);
  int w0 = 0, o0 = walk.other(0);
  if (o0 < 0) return facets;
  for (;;) {
    int best = -1, best_o = 0;
    double best_slope = 0;
    for (int w = w0 + 1; w <= w_max; ++w) {
      const int o = walk.other(w);
      if (o < 0) continue;
      const double slope = static_cast<double>(o0 - o) / (w - w0);
      if (best < 0 || slope <= best_slope) best = w, best_o = o, best_slope = slope;
    }
    if (best < 0) break;
    facets.push_back(reduced(o0 - best_o, best - w0, w0, o0));
    w0 = best;
    o0 = best_o;
  }
  return facets;
}

// Where the objective's columns stand at the node: the distances of the point and of the
// incumbent from each column's best bound, summed per class.
struct LatticePoint {
  double x = 0, y = 0;
  int x_inc = -1, y_inc = -1;
  double floor = 0;  // least linear objective over the bounds (minimising sense)
};

bool is_class_a(const MipBnbContext *ctx, double c) {
  return std::fabs(std::fabs(c) - ctx->objective_cuts.coef_a) <= ctx->settings.zero_tol;
}

LatticePoint lattice_point(const MipBnbContext *ctx) {
  const SolverModel *model = ctx->model;
  const double s = ctx->lpdata.obj_sign, z = ctx->settings.zero_tol;
  const double *x = ctx->relax.snapshot.x.data();
  const bool with_incumbent =
      ctx->outcome.mip_status == 3 &&
      static_cast<int>(ctx->incumbent.incumbent_x.size()) >= ctx->lpdata.col_count;
  LatticePoint p;
  double x_inc = 0, y_inc = 0;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = s * model->obj_coef[j], l = model->lower[j], u = model->upper[j];
    if (!(std::fabs(c) > z)) continue;
    p.floor += c * (c > 0 ? l : u);
    if (l == u) continue;
    const double d = c < 0 ? u - x[j] : x[j] - l;
    double dz = 0;
    if (with_incumbent) {
      const double zj = ctx->incumbent.incumbent_x[j];
      dz = std::trunc((c < 0 ? u - zj : zj - l) + ctx->settings.inttol);
    }
    (is_class_a(ctx, c) ? p.x : p.y) += d;
    (is_class_a(ctx, c) ? x_inc : y_inc) += dz;
  }
  if (with_incumbent && x_inc < 2147483647.0 && y_inc < 2147483647.0) {
    p.x_inc = static_cast<int>(x_inc);
    p.y_inc = static_cast<int>(y_inc);
  }
  return p;
}

// A cut over the distances: v_a X + v_b Y (sense) rhs, written over the columns.
struct DistanceCut {
  double v_a = 0, v_b = 0;
  int sense = 1;  // 1 'L', -1 'G'
  double rhs = 0;
  int slot = 0;
};

struct ColumnCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
};

ColumnCut column_cut(const MipBnbContext *ctx, const DistanceCut &d) {
  const SolverModel *model = ctx->model;
  const double s = ctx->lpdata.obj_sign, z = ctx->settings.zero_tol;
  ColumnCut out;
  out.rhs = d.rhs;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = s * model->obj_coef[j];
    if (!(std::fabs(c) > z)) continue;
    const double v = is_class_a(ctx, c) ? d.v_a : d.v_b;
    if (v == 0) continue;
    out.cols.push_back(j);
    if (c < 0) {
      out.coefs.push_back(-v);
      out.rhs -= v * model->upper[j];
    } else {
      out.coefs.push_back(v);
      out.rhs += v * model->lower[j];
    }
  }
  return out;
}

int pool_count(SolverModel *model) {
  int k = 0;
  cutpool_get_status(model, &k, nullptr);
  return k;
}

// Rewrites the cut the slot remembers, or stores a new one and remembers it. Returns 1 when a
// cut went into the pool, 0 when none, or an error code (negated).
int store_or_rewrite(MipBnbContext *ctx, const DistanceCut &d, int limit, int *count) {
  const ColumnCut cut = column_cut(ctx, d);
  if (cut.cols.empty()) return 0;
  int &slot = ctx->cuts.remembered_cuts[kRememberedBoundCutFirst + d.slot];
  const char sense = d.sense > 0 ? 'L' : 'G';
  if (slot != 0) {
    std::vector<int> work(ctx->lpdata.col_count, -1);
    const int rc = cutpool_rewrite_cut(ctx->model, std::abs(slot) - 1, sense, cut.rhs,
                                       static_cast<int>(cut.cols.size()), cut.cols.data(),
                                       cut.coefs.data(), work.data());
    if (rc == 0) return 1;
    slot = 0;  // a cut on other columns: store it anew
  }
  int local_count = *count;
  const int rc = divbandb_add_cut(ctx, limit, d.sense, ctx->settings.zero_tol, cut.rhs,
                                  static_cast<int>(cut.cols.size()), cut.cols.data(),
                                  cut.coefs.data(), &local_count, 0, nullptr, 0, "OBJCUT2");
  if (rc != 1) return 0;
  *count = local_count;
  slot = pool_count(ctx->model);
  return 1;
}

// The budget C of the linear objective: below the incumbent by the granularity, or the user's
// cutoff. Returns false without either.
bool lattice_budget(const MipBnbContext *ctx, double *budget) {
  const double s = ctx->lpdata.obj_sign, shift = s * ctx->lpdata.obj_constant;
  if (ctx->outcome.mip_status == 3) {
    *budget = s * ctx->incumbent.incumbent_user_obj - shift - ctx->bounds.obj_grid;
    return true;
  }
  if (ctx->incumbent.usecutoffobj > 0) {
    *budget = s * ctx->incumbent.cutoffobj - shift;
    return true;
  }
  return false;
}

// Steps 8 and 9 for one class: the least (or greatest) amount of the class whose best companion
// still reaches the bound F''. `walk` gives the other class's most beside an amount.
bool class_bound(const Walk &walk, double amount, double floor_bound, double step_tol,
                 DistanceCut *d) {
  const double limit = std::trunc(walk.budget / walk.big + step_tol);
  if (!(limit < 2147483647.0)) return false;
  const int w_max = static_cast<int>(limit);
  auto reaches = [&](int w) {
    const int o = walk.other(w);
    return o >= 0 && w * walk.big + o * walk.small > floor_bound;
  };
  if (w_max - amount >= amount) {
    if (w_max < 0) return false;
    int j = w_max + 1;
    for (int w = 0; w <= w_max; ++w)
      if (reaches(w)) {
        j = w;
        break;
      }
    if (!(j > 0 && j - amount > kLeastBoundViolation)) return false;
    d->sense = -1;
    d->rhs = j;
    return true;
  }
  int h = -1;
  for (int w = w_max; w >= 0; --w)
    if (reaches(w)) {
      h = w;
      break;
    }
  if (!(amount - h > kLeastBoundViolation)) return false;
  d->sense = 1;
  d->rhs = h;
  return true;
}

// Step 7: the most violated hull facet as a distance cut.
bool hull_cut(const MipBnbContext *ctx, const LatticePoint &p, double budget, double tol,
              DistanceCut *d) {
  const double h = ctx->objective_cuts.coef_a, i = ctx->objective_cuts.coef_b;
  if (ctx->bounds.obj_step != 0 || !(budget < std::max(h, i) * kLongestWalk)) return false;
  const std::vector<LatticeFacet> facets =
      divbandb_lattice_facets(h, i, budget, tol, p.x_inc, p.y_inc);
  double best = 0;
  const LatticeFacet *chosen = nullptr;
  for (const LatticeFacet &f : facets) {
    const double v = f.p * p.x + f.q * p.y - f.c;
    if (!chosen || v > best) chosen = &f, best = v;
  }
  if (!chosen || !(best > kLeastHullViolation)) return false;
  *d = {static_cast<double>(chosen->p), static_cast<double>(chosen->q), 1, chosen->c, 0};
  return true;
}

bool entry_allowed(MipBnbContext *ctx, int limit, int cut_level, double f) {
  if (!divbandb_optimality_cuts_allowed(ctx) || !(cut_level & kCutLevelObjective) ||
      !(10 * std::fabs(f) <= kLargestBound) || limit <= 0 || ctx->cuts.cut_node_depth != 0)
    return false;
  divbandb_analyse_objective(ctx);
  return ctx->objective_cuts.integral || ctx->objective_cuts.bounded;
}

// Step 3: nothing changed since the last call.
bool unchanged_since_last(MipBnbContext *ctx, double budget, double f) {
  BnbObjectiveCuts &oc = ctx->objective_cuts;
  if (oc.lattice_tried && std::fabs(budget - oc.lattice_last_cutoff) <= ctx->settings.zero_tol &&
      std::fabs(f - oc.lattice_last_bound) <= (std::fabs(f) + 1) * 1e-6)
    return true;
  oc.lattice_last_cutoff = budget;
  oc.lattice_last_bound = f;
  oc.lattice_tried = 1;
  return false;
}

// Steps 7 to 9: at most one cut. Returns 1 stored, 0 none, or a negated error.
int lattice_cut(MipBnbContext *ctx, double budget, double f, int limit, int *count) {
  BnbObjectiveCuts &oc = ctx->objective_cuts;
  const LatticePoint p = lattice_point(ctx);
  oc.node_floor = p.floor;
  const double c1 = budget - p.floor, f1 = f - p.floor;
  const double t = std::max(kMinWalkTol, ctx->cuts.bound_round_tol);
  const double h = oc.coef_a, i = oc.coef_b;
  DistanceCut d;
  if (hull_cut(ctx, p, c1, t, &d)) return store_or_rewrite(ctx, d, limit, count);
  const double f2 = f1 - (std::fabs(f1) + 1) * t, g = ctx->cuts.bound_round_tol;
  const Walk along_a{h, i, c1, t, p.x_inc, p.y_inc};
  if (class_bound(along_a, p.x, f2, g, &d)) {
    d.v_a = 1, d.v_b = 0, d.slot = d.sense < 0 ? 1 : 2;
    return store_or_rewrite(ctx, d, limit, count);
  }
  const Walk along_b{i, h, c1, t, p.y_inc, p.x_inc};
  if (class_bound(along_b, p.y, f2, g, &d)) {
    d.v_a = 0, d.v_b = 1, d.slot = d.sense < 0 ? 3 : 4;
    return store_or_rewrite(ctx, d, limit, count);
  }
  return 0;
}

}  // namespace

std::vector<LatticeFacet> divbandb_lattice_facets(double h, double i, double budget, double tol,
                                                  int x_inc, int y_inc) {
  if (!(h > 0) || !(i > 0)) return {};
  if (h > i) return walk_hull({h, i, budget, tol, x_inc, y_inc});
  std::vector<LatticeFacet> facets = walk_hull({i, h, budget, tol, y_inc, x_inc});
  for (LatticeFacet &f : facets) std::swap(f.p, f.q);
  return facets;
}

void divbandb_analyse_objective(MipBnbContext *ctx) {
  BnbObjectiveCuts &oc = ctx->objective_cuts;
  if (oc.analysed) return;
  oc.analysed = 1;
  const SolverModel *model = ctx->model;
  const double s = ctx->lpdata.obj_sign, z = ctx->settings.zero_tol;
  std::vector<double> magnitudes;
  bool integral = true, bounded = true;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = s * model->obj_coef[j];
    if (!(std::fabs(c) > z)) continue;
    if (bnb_int_index(ctx, j) < 0) integral = false;
    if (c > 0 ? !(model->lower[j] > kIntLowerInfinite) : !(model->upper[j] < kIntUpperInfinite))
      bounded = false;
    const auto known = [&](double m) { return std::fabs(m - std::fabs(c)) <= z; };
    if (std::none_of(magnitudes.begin(), magnitudes.end(), known))
      magnitudes.push_back(std::fabs(c));
  }
  oc.integral = integral;
  oc.bounded = integral && bounded;
  if (magnitudes.size() == 2) {
    oc.coef_a = magnitudes[0];
    oc.coef_b = magnitudes[1];
  }
}

int divbandb_objective_bound_cuts(MipBnbContext *ctx, int resolve, int limit, int *count,
                                  int *lp_status, int *node_done, int cut_level) {
  if (node_done) *node_done = 0;
  const double f = ctx->bounds.best_bound - ctx->lpdata.obj_sign * ctx->lpdata.obj_constant;
  if (!entry_allowed(ctx, limit, cut_level, f)) return 0;
  double budget = 0;
  if (!lattice_budget(ctx, &budget) || unchanged_since_last(ctx, budget, f)) return 0;
  const BnbObjectiveCuts &oc = ctx->objective_cuts;
  if (!oc.bounded || !(oc.coef_a > 0) || !(oc.coef_b > 0)) return 0;
  if (lattice_cut(ctx, budget, f, limit, count) != 1) return 0;
  const int grown = bandb_grow_work_arrays(ctx);
  if (!resolve || grown) return grown;
  return divbandb_objective_resolve(ctx, {0, 0, 0, 0}, lp_status, node_done, grown);
}

int divbandb_objective_bound_run(const MipView &view, SeparatorCall &call) {
  int node_done = 0;
  return divbandb_objective_bound_cuts(view.records, 1, call.room, &call.count, call.lp_status,
                                       &node_done, call.cut_level);
}
