// The objective-based single-row cuts, the row cuts over costly binaries and the pair cuts.
//
// Why the single-row cuts hold at every optimum. Read the row in its <= direction as
// sum a x + W y <= r and let m be the least activity of the other entries, V = r - m.
//  - Supply row (W < 0), y costly: an optimum takes y = max(l, ceil(need / |W|)) with
//    need = sum a x - r, else lowering y by one keeps every row and lowers the cost. The
//    general-integer form y <= need / |W| + 1 holds when need / |W| >= l - 1 at every point,
//    that is V + l |W| <= |W|; with integral coefficients ceil(need / |W|) <= (need + |W| - 1) /
//    |W| adds 1. The binary form sum a x - V' (y - l) >= r + |W| l - (u - l) max(V', 1) with
//    V' = V + l |W| holds at y = l by the least activity and, at y = l + d, because need then
//    exceeds |W| (l + d - 1).
//  - Demand row (a > 0), y profitable: an optimum takes y = u or leaves no room for y + 1, so
//    sum a x + alpha (y - l) >= r - a (l + 1) for every alpha >= a, and alpha >= V - a keeps the
//    cut at y = u; with integral coefficients the point left short of room is short by at least
//    1, so alpha = max(1 - a + V, 0) and a right-hand side one higher hold (with l >= 0).
//  - A linked row r (its column j in no other row, pulled by its cost against r and stopped by
//    nothing else) is tight at every optimum, so moving y by one against r's reading moves j
//    by |a_y / b_j| in the direction its cost pulls, saving |c_j a_y / b_j|: with that saving
//    counted into y's cost, y is costly (profitable) exactly when the moves above improve the
//    objective, and the arguments hold with the linked row among y's rows. The saving is only
//    sure when j's bound on that side can never bind, hence the reach test of the link.
// Why the row cut holds. In the >= reading with every binary's literal of positive weight, the
// special candidate is costly and the row is its one supply row: when the binaries of S are on
// and their weights cover the row, turning the special off keeps every row and lowers the cost,
// so at an optimum the special is off; with k members of S off, any k + 1 of the special and the
// candidates of weight at least the largest of S would cover for them, so at most k are on.
// The cover is measured over the row's binaries only: a row with another free column could need
// the special where that column cannot go up (its description subtracted the column's largest
// contribution, which cuts off optima).
#include "mip/cuts/wh_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/objective_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/small_solvers/knapsack_solver.h"
#include "mipdata/bb_records.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"

namespace {

constexpr double kFreeBound = 1e8;
constexpr double kInfinity = 1e30;
constexpr double kLeastLinkCoef = 1e-6;
constexpr double kIntLowerLimit = -2147483646;
constexpr double kIntUpperLimit = 2147483645;
constexpr int kDeepRowLimit = 100;
constexpr double kLeastRoom = 1e-7;
constexpr double kAtOne = 0.9999;
constexpr int kClassNoPairs1 = 5, kClassNoPairs2 = 7;

int col_flags_of(const MipBnbContext *ctx, int j) {
  const auto &flags = ctx->lpdata.col_flags;
  return static_cast<size_t>(j) < flags.size() ? flags[j] : 0;
}

double cost_of(const MipBnbContext *ctx, int j) {
  return ctx->lpdata.obj_sign * bblpdata_objective_coef(&ctx->lpdata, j);
}

// The bounds, right-hand sides and used marks a cut is derived under.
struct WhView {
  MipBnbContext *ctx;
  const double *lower, *upper, *x;
  std::vector<double> rhs;  // residual right-hand sides
  int *row_used;
};

WhView make_view(MipBnbContext *ctx, const double *x, SeparationWorkspace *ws) {
  WhView v{ctx, nullptr, nullptr, x, {}, nullptr};
  const int m = ctx->lpdata.row_count;
  if (ws) {
    v.lower = ws->lower;
    v.upper = ws->upper;
    v.rhs.assign(ws->row_rhs, ws->row_rhs + m);
    v.row_used = ws->row_used;
    return v;
  }
  v.lower = ctx->node.col_lower.data();
  v.upper = ctx->node.col_upper.data();
  v.rhs = ctx->node.row_rhs;
  v.rhs.resize(m, 0);
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int r = 0; r < m; ++r)
    for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
      const int j = lmatrix_plain_index(rows->index[p]);
      if (v.lower[j] == v.upper[j]) v.rhs[r] -= rows->value[p] * v.lower[j];
    }
  return v;
}

bool is_free(const WhView &v, int j) {
  return v.lower[j] != v.upper[j];
}

bool is_binary(const WhView &v, int j) {
  return bnb_int_index(v.ctx, j) >= 0 && v.lower[j] == 0 && v.upper[j] == 1;
}

// Row r read in direction sigma with y's coefficient apart: the other free entries, the
// least activity m of them (finite or not), whether every free entry is integer.
struct ReadRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  double r = 0, w = 0, least = 0;
  bool finite = true, all_integer = true;
  int length = 0;
};

ReadRow read_row(const WhView &v, int r, int y, double sigma) {
  ReadRow row;
  const SparseMatrix *rows = v.ctx->lpdata.row_matrix;
  row.r = sigma * v.rhs[r];
  row.length = rows->start[r + 1] - rows->start[r];
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rows->index[p]);
    if (!is_free(v, j)) continue;
    const double a = sigma * rows->value[p];
    if (bnb_int_index(v.ctx, j) < 0) row.all_integer = false;
    if (j == y) {
      row.w += a;
      continue;
    }
    row.cols.push_back(j);
    row.coefs.push_back(a);
    const double bound = a > 0 ? v.lower[j] : v.upper[j];
    if (!(bound > -kFreeBound && bound < kFreeBound))
      row.finite = false;
    else
      row.least += a * bound;
  }
  return row;
}

// Offers sum coefs x + beta y >= rhs when x violates it by more than min_violation; the add-cut
// result, or 0 when not offered.
int offer_cut(const WhView &v, const ReadRow &row, int y, double beta, double rhs,
              double min_violation, int room, int *cut_count) {
  std::vector<int> cols = row.cols;
  std::vector<double> coefs = row.coefs;
  double lhs = beta * v.x[y];
  for (size_t k = 0; k < cols.size(); ++k) lhs += coefs[k] * v.x[cols[k]];
  if (!(rhs - lhs > min_violation)) return 0;
  cols.push_back(y);
  coefs.push_back(beta);
  return divbandb_add_cut(v.ctx, room, -1, v.ctx->settings.zero_tol, rhs,
                          static_cast<int>(cols.size()), cols.data(), coefs.data(), cut_count, 0,
                          nullptr, 0, "WH");
}

bool too_deep(const WhView &v, const ReadRow &row) {
  return v.ctx->cuts.cut_node_depth > 0 && row.length > kDeepRowLimit;
}

bool strengthened(const WhView &v, const ReadRow &row, int r) {
  return row.all_integer && (mip_row_flags(v.ctx, r) & kRowIntegralCoefs);
}

double sense_sign(const MipBnbContext *ctx, int r) {
  return ctx->lpdata.row_sense[r] >= 0 ? 1 : -1;
}

// The cuts of costly y from its supply row p; -1 when a general-integer cut was stored (the
// binary form is then not tried), else the number of add-cut calls.
int supply_cuts(const WhView &v, int p, int y, double cost, double min_violation, int room,
                int *cut_count, int *offered) {
  const double sigma = sense_sign(v.ctx, p);
  const ReadRow row = read_row(v, p, y, sigma);
  if (!row.finite || too_deep(v, row) || !(row.w < 0)) return 0;
  const double l = v.lower[y], u = v.upper[y], big_w = -row.w;
  const double room_left = row.r - row.least;
  const bool integral = strengthened(v, row, p);
  // Without a cost, lowering y to what P needs keeps some optimum only, not every one: the dual
  // reductions may keep the one at y's upper bound instead, and the two together lose them all.
  // So both forms want a cost.
  if (!(cost > v.ctx->settings.zero_tol)) return 0;
  if (u - l > 1.5 && v.x[y] - l > min_violation + 1 && room_left <= big_w &&
      room_left + l * big_w <= big_w) {
    const int result = offer_cut(v, row, y, row.w, row.r + row.w + (integral ? 1 : 0),
                                 min_violation, room, cut_count);
    if (result != 0) {
      ++*offered;
      v.row_used[p] = 1;
    }
    if (result == 1) return -1;
  }
  if (!(room_left > kLeastRoom || (integral && room_left >= 0)) || !(room_left < kFreeBound))
    return 0;
  const double lifted = room_left + l * big_w;
  if (lifted < 0) return 0;
  double beta = -lifted;
  double rhs = row.r + big_w * l + beta * l - (u - l) * std::fmax(lifted, 1);
  if (integral) {
    beta -= 1;
    rhs -= l;
  }
  const int result = offer_cut(v, row, y, beta, rhs, min_violation, room, cut_count);
  if (result != 0) {
    ++*offered;
    v.row_used[p] = 1;
  }
  return result == 1 ? -1 : 0;
}

// The cut of profitable y from its demand row o.
void demand_cut(const WhView &v, int o, int y, double cost, double min_violation, int room,
                int *cut_count, int *offered) {
  const double sigma = sense_sign(v.ctx, o);
  const ReadRow row = read_row(v, o, y, sigma);
  if (!row.finite || too_deep(v, row) || !(row.w > 0) || v.lower[y] < 0) return;
  const double l = v.lower[y], a = row.w;
  const double room_left = row.r - row.least;
  const bool integral = strengthened(v, row, o);
  if (!(room_left > kLeastRoom || (integral && room_left >= 0)) || !(room_left < kFreeBound))
    return;
  if (room_left < 0) return;
  if (!(std::fabs(cost) > v.ctx->settings.zero_tol)) return;
  double alpha = std::fmax(a, std::fmax(room_left - a, 0.0));
  double rhs = row.r - a * l - a;
  if (integral) {
    alpha = std::fmax(1 - a + room_left, 0.0);
    rhs += 1;
  }
  rhs += alpha * l;
  const int result = offer_cut(v, row, y, alpha, rhs, min_violation, room, cut_count);
  if (result != 0) ++*offered;
  if (result == 1) v.row_used[o] = 1;
}

// The rows that carry a cost of their own: row r is linked to a continuous column j that occurs
// in no other row, whose cost pulls it in the direction d that tightens r, and whose bound in
// that direction never binds (infinite, or beyond every value r leaves j over the other columns'
// bounds). At every optimum r is then tight with j on it, so r reads as the inequality that j's
// other bound leaves (orientation s = sign(b d), b j's coefficient, s = +1 a <= reading); moving
// another column of r by delta against that reading (relaxing it) lets j follow at a saving of
// |c_j / b| |a delta|. A row with two such columns is linked to neither.
struct RowLinks {
  std::vector<int> link;          // per row: 0 none, s (j + 1)
  std::vector<double> unit_cost;  // per linked row: |c_j / b|, the cost of a unit of its activity
};

// The largest value of d x_j that row r allows with the other free columns in their bounds
// (j of coefficient b); +infinity when it is not bounded.
double farthest_reach(const WhView &v, int r, int j, double b, double d) {
  const SparseMatrix *rows = v.ctx->lpdata.row_matrix;
  const double t = d / b;
  double least = 0;  // least of sum t a_i x_i over the others
  for (int p = rows->start[r]; p < rows->start[r + 1]; ++p) {
    const int i = lmatrix_plain_index(rows->index[p]);
    if (i == j || !is_free(v, i) || rows->value[p] == 0) continue;
    const double a = t * rows->value[p];
    const double bound = a > 0 ? v.lower[i] : v.upper[i];
    if (!(bound > -kFreeBound && bound < kFreeBound)) return kInfinity;
    least += a * bound;
  }
  return t * v.rhs[r] - least;
}

RowLinks row_links(const WhView &v) {
  const MipBnbContext *ctx = v.ctx;
  const int m = ctx->lpdata.row_count;
  RowLinks links;
  links.link.assign(m, 0);
  links.unit_cost.assign(m, 0);
  std::vector<int> owner(m, -1);  // the row's one candidate column, -2 for two
  std::vector<double> coef(m, 0);
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    const double c = cost_of(ctx, j);
    if (bnb_int_index(ctx, j) >= 0 || !is_free(v, j) || (col_flags_of(ctx, j) & kColNonlinear) ||
        !(std::fabs(c) > ctx->settings.zero_tol))
      continue;
    const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
    int row = -1, count = 0;
    double b = 0;
    for (int k = 0; k < col.count; ++k)
      if (col.values[k] != 0 && ctx->lpdata.row_sense[col.rows[k]] != kSenseFree) {
        row = col.rows[k];
        b = col.values[k];
        ++count;
      }
    // A tiny coefficient would make the column's saving rest on noise in the row.
    if (count != 1 || !(std::fabs(b) >= kLeastLinkCoef)) continue;
    const double d = c > 0 ? -1 : 1;
    const int sense = ctx->lpdata.row_sense[row];
    if ((mip_row_flags(ctx, row) & kRowNonlinear) ||
        (sense != kSenseEqual && sense != (b * d > 0 ? 1 : -1)))
      continue;
    owner[row] = owner[row] == -1 ? j : -2;
    coef[row] = b;
  }
  for (int r = 0; r < m; ++r) {
    const int j = owner[r];
    if (j < 0) continue;
    const double c = cost_of(ctx, j), b = coef[r];
    const double d = c > 0 ? -1 : 1;
    const double bound = d > 0 ? v.upper[j] : v.lower[j];
    if (std::fabs(bound) < kInfinity && !(farthest_reach(v, r, j, b, d) <= d * bound)) continue;
    links.link[r] = (b * d > 0 ? 1 : -1) * (j + 1);
    links.unit_cost[r] = std::fabs(c / b);
  }
  return links;
}

// The unique supply and demand rows of y, with the cost that moving y by one hands to the
// column linked to each (0 for an unlinked row); false when a row stops the column.
struct ColumnRows {
  int supply = -1, demand = -1;
  bool supply_unique = true, demand_unique = true;
  double supply_transfer = 0, demand_transfer = 0;
};

bool column_rows(const WhView &v, const RowLinks &links, int y, ColumnRows *out) {
  const BbColumnEntries col = bblpdata_column_entries(&v.ctx->lpdata, y);
  for (int k = 0; k < col.count; ++k) {
    const int r = col.rows[k];
    const double a = col.values[k];
    const int sense = v.ctx->lpdata.row_sense[r];
    if (a == 0 || sense == kSenseFree) continue;
    int s = links.link[r] > 0 ? 1 : -1;
    if (links.link[r] == 0) {
      if (sense == kSenseEqual || (mip_row_flags(v.ctx, r) & kRowTight)) return false;
      const int flags = mip_row_flags(v.ctx, r);
      s = (flags & kRowActsGreater) ? -1 : (flags & kRowActsLess) ? 1 : sense;
      if (s != sense) return false;
    }
    const bool supply = a * s <= 0;
    int &slot = supply ? out->supply : out->demand;
    bool &unique = supply ? out->supply_unique : out->demand_unique;
    if (slot >= 0) unique = false;
    slot = r;
    (supply ? out->supply_transfer : out->demand_transfer) = std::fabs(a) * links.unit_cost[r];
  }
  if (!out->supply_unique) out->supply = -1;
  if (!out->demand_unique) out->demand = -1;
  return true;
}

bool integer_range(const MipBnbContext *ctx, const WhView &v, int y) {
  return v.lower[y] != v.upper[y] && v.lower[y] > kIntLowerLimit && v.upper[y] < kIntUpperLimit &&
         !(col_flags_of(ctx, y) & kColNonlinear);
}

// The row cuts of the rows of the recorded pairs.
int row_cuts_of_pairs(MipBnbContext *ctx, std::vector<CutIntPair> *pairs, int *cut_count, int room,
                      const double *x, SeparationWorkspace *ws, int *marks, double min_violation,
                      int *rows_cut) {
  std::stable_sort(pairs->begin(), pairs->end(),
                   [](const CutIntPair &a, const CutIntPair &b) { return a.first < b.first; });
  int offered = 0;
  size_t i = 0;
  while (i < pairs->size()) {
    size_t end = i;
    const int r = (*pairs)[i].first;
    while (end < pairs->size() && (*pairs)[end].first == r) marks[(*pairs)[end++].second] = -1;
    const int result = cutgen_wh_row_cut(r, ctx, cut_count, room, x, ws, marks, min_violation);
    for (size_t k = i; k < end; ++k) marks[(*pairs)[k].second] = 1;
    if (result == -1) break;
    if (result == 1) {
      ++offered;
      ++*rows_cut;
    }
    i = end;
  }
  for (const auto &pair : *pairs) marks[pair.second] = 0;
  return offered;
}

}  // namespace

int cutgen_wh_cuts(MipBnbContext *ctx, int *cut_count, int room, const double *x,
                   SeparationWorkspace *ws, double min_violation) {
  if (!divbandb_optimality_cuts_allowed(ctx) || !ctx->lpdata.row_matrix || !ws->row_rhs) return 0;
  int offered = 0;
  try {
    const WhView v = make_view(ctx, x, ws);
    const RowLinks links = row_links(v);
    std::vector<CutIntPair> pairs;
    for (int y : ctx->ipdata.int_col_list) {
      if (!integer_range(ctx, v, y)) continue;
      const int flags = col_flags_of(ctx, y);
      if (!(flags & kColWhCandidate) && bblpdata_column_entries(&ctx->lpdata, y).count != 2)
        continue;
      ColumnRows rows;
      if (!column_rows(v, links, y, &rows)) continue;
      const double gamma = cost_of(ctx, y);
      // Lowering y relaxes its demand row, raising it its supply row: the linked column of that
      // row then follows and adds its saving to y's own cost.
      const double costly = gamma + (rows.demand >= 0 ? rows.demand_transfer : 0);
      const double profitable = gamma - (rows.supply >= 0 ? rows.supply_transfer : 0);
      if (rows.supply >= 0 && !links.link[rows.supply] && costly >= 0) {
        const int cls = mip_row_class(ctx, rows.supply);
        if (cls != kRowBinarySwitch && cls != kRowBinarySwitchTight &&
            cls != kRowBinarySwitchWeak) {
          if (costly > ctx->settings.zero_tol) pairs.push_back({rows.supply, y});
          supply_cuts(v, rows.supply, y, costly, min_violation, room, cut_count, &offered);
        }
      }
      if (rows.demand >= 0 && !links.link[rows.demand] && profitable <= 0) {
        if (profitable < -ctx->settings.zero_tol) pairs.push_back({rows.demand, y});
        demand_cut(v, rows.demand, y, profitable, min_violation, room, cut_count, &offered);
      }
      if (rows.supply < 0 && rows.supply_unique &&
          static_cast<size_t>(y) < ctx->lpdata.col_flags.size())
        ctx->lpdata.col_flags[y] &= ~kColWhCandidate;
    }
    std::vector<CutIntPair> kept;
    for (const auto &pair : pairs)
      if (!ws->row_used[pair.first] && mip_row_class(ctx, pair.first) == kRowBinaryKnapsack)
        kept.push_back(pair);
    int rows_cut = 0;
    offered += row_cuts_of_pairs(ctx, &kept, cut_count, room, x, ws, ws->col_scratch, min_violation,
                                 &rows_cut);
  } catch (const std::bad_alloc &) {
    return offered;
  }
  return offered;
}

namespace {

// A binary of the row cut in the row's >= reading: its literal (x, or 1 - x when complemented)
// has the positive weight q.
struct RowBinary {
  int col;
  bool complemented;
  double q, w;
  bool candidate;
};

struct RowCutPlan {
  int special = -1;
  std::vector<int> cover;  // positions of S
  double d = 0, t = 0;
};

// Solves the covering of need d by `items` at the least cost; false when there is no cover.
// *failed is set when the knapsack solver returned an error.
bool cheapest_cover(MipBnbContext *ctx, const std::vector<RowBinary> &bins,
                    const std::vector<int> &items, double d, std::vector<int> *chosen,
                    bool *failed) {
  const int n = static_cast<int>(items.size());
  std::vector<double> weights(n), costs(n), sol(n);
  for (int i = 0; i < n; ++i) {
    weights[i] = bins[items[i]].q;
    costs[i] = 1 - bins[items[i]].w;
  }
  const int work = 2 * n + 4096;
  std::vector<double> dwork(work);
  std::vector<int> iwork(work);
  double objective = 0;
  int status = 0;
  const int rc =
      knapsolve_knapsack(ctx->model, -1, n, weights.data(), d, costs.data(), nullptr, sol.data(),
                         dwork.data(), iwork.data(), work, work, &objective, &status, -2,
                         ctx->settings.zero_tol, kLeastRoom, ctx->settings.inttol, tstamp_now());
  if (rc != 0) {
    *failed = true;
    return false;
  }
  if (status != kKnapsackSolved) return false;
  for (int i = 0; i < n; ++i)
    if (sol[i] > 0.5) chosen->push_back(items[i]);
  return true;
}

// One attempt with the candidates still marked; false when there is no cut for them.
bool plan_row_cut(MipBnbContext *ctx, const std::vector<RowBinary> &bins, double d0,
                  double min_violation, RowCutPlan *plan, bool *failed) {
  plan->special = -1;
  for (int i = 0; i < static_cast<int>(bins.size()); ++i) {
    if (!bins[i].candidate) continue;
    const int s = plan->special;
    if (s < 0 || bins[i].w > bins[s].w + ctx->settings.zero_tol ||
        (std::fabs(bins[i].w - bins[s].w) <= ctx->settings.zero_tol && bins[i].q < bins[s].q))
      plan->special = i;
  }
  if (plan->special < 0) return false;
  plan->cover.clear();
  plan->d = d0;
  plan->t = 0;
  double sum = 0;
  std::vector<int> items;
  for (int i = 0; i < static_cast<int>(bins.size()); ++i) {
    if (i == plan->special) continue;
    if (bins[i].w >= kAtOne) {
      plan->d -= bins[i].q;
      sum += 1 - bins[i].w;
      plan->t = std::fmax(plan->t, bins[i].q);
      plan->cover.push_back(i);
    } else if (bins[i].w > min_violation) {
      items.push_back(i);
    }
  }
  std::vector<int> chosen;
  if (plan->d > 0 && items.size() == 1) {
    if (!(plan->d - bins[items[0]].q <= ctx->settings.zero_tol)) return false;
    chosen = items;
  } else if (plan->d > 0 && items.size() > 1) {
    if (!cheapest_cover(ctx, bins, items, plan->d, &chosen, failed)) return false;
  }
  for (int i : chosen) {
    plan->t = std::fmax(plan->t, bins[i].q);
    plan->d -= bins[i].q;
    sum += 1 - bins[i].w;
    plan->cover.push_back(i);
  }
  return bins[plan->special].w - sum >= min_violation && plan->d <= 0;
}

}  // namespace

int cutgen_wh_row_cut(int row, MipBnbContext *ctx, int *cut_count, int room, const double *x,
                      SeparationWorkspace *ws, const int *marks, double min_violation) {
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  if (!ctx->lpdata.row_matrix ||
      (!ws && (ctx->node.col_lower.size() < n || ctx->node.col_upper.size() < n)))
    return 0;
  try {
    const WhView v = make_view(ctx, x, ws);
    const SparseMatrix *rows = ctx->lpdata.row_matrix;
    const double h = ctx->lpdata.row_sense[row] == kSenseLess ? -1 : 1;
    double d = h * v.rhs[row];
    std::vector<RowBinary> bins;
    for (int p = rows->start[row]; p < rows->start[row + 1]; ++p) {
      const int j = lmatrix_plain_index(rows->index[p]);
      if (!is_free(v, j) || rows->value[p] == 0) continue;
      if (!is_binary(v, j)) return 0;
      const double q = h * rows->value[p];
      const bool complemented = q < 0;
      if (complemented) d -= q;
      bins.push_back(
          {j, complemented, std::fabs(q), complemented ? 1 - x[j] : x[j], marks[j] == -1});
    }
    RowCutPlan plan;
    bool failed = false;
    while (!plan_row_cut(ctx, bins, d, min_violation, &plan, &failed)) {
      if (failed) return -1;
      if (plan.special < 0 || !(bins[plan.special].w > 0.5)) return 0;
      const double value = bins[plan.special].w;
      for (auto &b : bins)
        if (b.candidate && b.w == value) b.candidate = false;
    }
    std::vector<bool> in_cut(bins.size(), false);
    for (int i : plan.cover) {
      if (bins[i].w >= kAtOne && bins[i].q <= -plan.d) {
        plan.d += bins[i].q;
        continue;
      }
      in_cut[i] = true;
    }
    int size = 0;
    for (bool b : in_cut) size += b;
    in_cut[plan.special] = true;
    if (bins[plan.special].q >= std::fmin(plan.d, 0.0) + plan.t)
      for (size_t i = 0; i < bins.size(); ++i)
        if (bins[i].candidate && bins[i].q >= plan.t) in_cut[i] = true;
    // -sum literals >= -|S|, a complemented literal 1 - x moving its 1 to the right.
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs = -size;
    for (size_t i = 0; i < bins.size(); ++i) {
      if (!in_cut[i]) continue;
      cols.push_back(bins[i].col);
      coefs.push_back(bins[i].complemented ? 1 : -1);
      if (bins[i].complemented) rhs += 1;
    }
    const int result =
        divbandb_add_cut(ctx, room, -1, ctx->settings.zero_tol, rhs, static_cast<int>(cols.size()),
                         cols.data(), coefs.data(), cut_count, 0, nullptr, 0, "WH");
    if (result != 1) return -1;
    if (v.row_used) v.row_used[row] = 1;
    return 1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

int cutgen_pair_candidate(const MipBnbContext *ctx, int e, const double *x, CutIntPair *pair) {
  const int p = bnb_int_index(ctx, e);
  const auto &lo = ctx->node.col_lower, &hi = ctx->node.col_upper;
  if (p < 0 || static_cast<size_t>(e) >= lo.size() || static_cast<size_t>(e) >= hi.size() ||
      lo[e] != 0 || hi[e] != 1)
    return 0;
  const auto &il = ctx->ipdata.int_lower, &iu = ctx->ipdata.int_upper;
  if (static_cast<size_t>(p) >= il.size() || il[p] != iu[p]) return 0;
  const double f = cost_of(ctx, e);
  const double zero = ctx->settings.zero_tol;
  if (!((f > zero && il[p] == 1) || (f < -zero && il[p] == 0))) return 0;
  const auto &classes = ctx->lpdata.col_class;
  const int cls = static_cast<size_t>(e) < classes.size() ? classes[e] : 0;
  if (!(col_flags_of(ctx, e) & kColWhCandidate) || cls == kClassNoPairs1 || cls == kClassNoPairs2)
    return 0;
  int plus = 0, minus = 0, last_plus = -1, last_minus = -1;
  const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, e);
  for (int k = 0; k < col.count; ++k) {
    const int r = col.rows[k];
    const int sense = ctx->lpdata.row_sense[r];
    if (sense == kSenseEqual) return 0;
    if (sense == kSenseFree) continue;
    if (sense * col.values[k] > 0) {
      ++plus;
      last_plus = r;
    } else {
      ++minus;
      last_minus = r;
    }
  }
  const int r = f > zero ? (minus == 1 ? last_minus : -1) : (plus == 1 ? last_plus : -1);
  if (r < 0 || mip_row_class(ctx, r) != kRowBinaryKnapsack) return 0;
  const int sense = ctx->lpdata.row_sense[r];
  if (!((sense == kSenseGreater && x[e] > 0.01) || (sense == kSenseLess && x[e] < 0.99))) return 0;
  *pair = {r, e};
  return 1;
}

void cutgen_pair_candidates(const MipBnbContext *ctx, const double *x,
                            std::vector<CutIntPair> *pairs) {
  pairs->clear();
  for (int e : ctx->ipdata.int_col_list) {
    CutIntPair pair;
    if (cutgen_pair_candidate(ctx, e, x, &pair)) pairs->push_back(pair);
  }
}

int cutgen_pair_cuts(MipBnbContext *ctx, int *cut_count, int room, const double *x,
                     double min_violation, int column) {
  *cut_count = 0;
  const size_t n = static_cast<size_t>(ctx->lpdata.col_count);
  if (!divbandb_optimality_cuts_allowed(ctx) || !ctx->lpdata.row_matrix ||
      ctx->node.col_lower.size() < n || ctx->node.col_upper.size() < n)
    return 0;
  int rows_cut = 0;
  try {
    std::vector<CutIntPair> pairs;
    CutIntPair one;
    if (column >= 0) {
      if (cutgen_pair_candidate(ctx, column, x, &one)) pairs.push_back(one);
    } else {
      cutgen_pair_candidates(ctx, x, &pairs);
    }
    std::vector<int> marks(ctx->lpdata.col_count, 0);
    row_cuts_of_pairs(ctx, &pairs, cut_count, room, x, nullptr, marks.data(), min_violation,
                      &rows_cut);
  } catch (const std::bad_alloc &) {
    return rows_cut;
  }
  return rows_cut;
}

int cutgen_wh_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  const int before = *c.round_cuts;
  if (cutgen_wh_cuts(view.records, c.round_cuts, *c.room, c.x, c.ws, c.sep_tol) != 0)
    c.stats->disagg_cuts += *c.round_cuts - before;
  return 0;
}
