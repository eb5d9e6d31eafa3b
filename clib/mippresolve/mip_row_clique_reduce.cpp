// The per-row clique reduction and its pass.
#include "mippresolve/mip_row_clique_reduce.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_group_coefficients.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

// Uses the clique cover of a row to substitute partitions, add conflict edges, delete the row,
// force and fix columns, and shrink coefficients. The pass builds the list index once, then calls
// the row reduction on each live row of a suitable class until a call reports no change or the
// call limit is met. Within a call, the steps that need ungrouped members run before grouping, and
// the small-row comparison runs only if nothing else changed. Results 0 to 2 mean progress,
// negative ones infeasibility and larger ones lack of memory. Rows deferred on the way get a
// second sweep in apply mode.
constexpr int kCallsPerRow = 10;
constexpr double kSharedLimit = 10000;
constexpr double kSharedGap = 1e-4;
constexpr int kOutsideMembersLimit = 10;

// Results 0, 1 and 2 let the pass go on. The others must reach it unaltered, as it tells
// infeasibility from lack of memory by the sign.
bool final_result(int r) {
  return r < 0 || r > 2;
}

MipGroupWork group_work(MipRowCliqueRun *run) {
  // The record only points into the run, so it sees each later change of the cover and must not
  // outlive the run.
  MipGroupWork w;
  w.ctx = run->ctx;
  w.stack = run->stack;
  w.counters = run->counters;
  w.shared = &run->shared;
  w.cover = &run->cover;
  w.changed_cols = &run->changed_cols;
  w.col_marks = &run->col_marks;
  return w;
}

// ---- Set-partitioning substitution ----------------------------------------------------------

// The value most members share (ties to the largest) and how many do not share it.
double shared_value(const std::vector<double> &values, int *others) {
  // The list must not be empty. Values are compared exactly: {3, 3, 5} gives 3 with one other, and
  // the tie {3, 5} gives 5 with one other.
  double best = values[0];
  int best_count = 0;
  for (double v : values) {
    const int c = static_cast<int>(std::count(values.begin(), values.end(), v));
    if (c > best_count || (c == best_count && v > best)) {
      best = v;
      best_count = c;
    }
  }
  *others = static_cast<int>(values.size()) - best_count;
  return best;
}

// Row r less `a` times the partitioning row of `lits` in literal form: each member's literal
// coefficient drops by a (a member left at 0 leaves r), and so does the right-hand side.
void subtract_partition(MipRowCliqueRun *run, const std::vector<GubLiteral> &lits,
                        const std::vector<double> &values, double a) {
  MipPresolveContext *ctx = run->ctx;
  const int r = run->cover.row;
  const double ztol = mipgub_group_tolerances(ctx).zero;
  for (size_t q = 0; q < lits.size(); ++q) {
    // Subtracting 3 times x + y + z = 1 from 3x + 3y + 5z + w <= 7 leaves 2z + w <= 4. A remainder
    // within the zero tolerance is snapped to 0, so that rounding does not keep a member in the
    // row.
    double k = values[q] - a;
    if (std::fabs(k) <= ztol) k = 0.0;
    const int j = lits[q].col;
    // A complemented member's constant follows its literal coefficient.
    if (lits[q].sign < 0) ctx->rhs[r] += values[q] - k;
    // The column also leaves the cover, so that later partitions and the grouping no longer count
    // it as a member.
    if (k == 0.0) mipgub_cover_drop_column(ctx, run->index, &run->shared, run->cover, j);
    mipgub_set_entry(ctx, run->counters, r, j, lits[q].sign > 0 ? k : -k);
  }
  ctx->rhs[r] -= a;
  mippresl_refresh_row(ctx, r);
}

// The partitioning rows r holds whole and shorter than r's binaries. True when r changed.
bool substitute_partitions(MipRowCliqueRun *run) {
  MipPresolveContext *ctx = run->ctx;
  MipRowCover &c = run->cover;
  const double ztol = mipgub_group_tolerances(ctx).zero;
  bool changed = false;
  std::vector<GubLiteral> lits;
  std::vector<double> values;
  for (int L : c.touched) {
    const int p = run->index.list_row[L];
    // Only an equation may be subtracted from a row without changing its solutions, so pair lists
    // and packing inequalities are passed over.
    if (p < 0 || mippresl_row_deleted(ctx->lp, p) || !mipgub_row_is_equation(ctx->lp, p)) continue;
    if (!mipgub_row_literals(ctx, p, false, &lits)) continue;
    const int e = static_cast<int>(lits.size());
    // A count below e already shows that a literal is not an unfixed member of r. The count is
    // read afresh for each list, since an earlier substitution may have lowered it.
    if (e == 0 || e >= c.binaries || run->shared.list_count[L] < e) continue;
    values.clear();
    for (const GubLiteral &l : lits) {
      const int pos = run->shared.position[l.col];
      // A literal outside the row ends the scan early, and the size comparison after the loop then
      // rejects the partition. Members have negative positions only before grouping, so this step
      // has to come first.
      if (pos >= 0) break;
      const double a = mipgub_entry_coef(ctx, c, ~pos);
      values.push_back(l.sign > 0 ? a : -a);
    }
    if (static_cast<int>(values.size()) != e) continue;
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    // With equal coefficients the whole partition is a constant: 2x + 2y + 2z + 5w <= 6 with x + y
    // + z = 1 becomes 5w <= 4.
    if (hi - lo <= ztol) {
      subtract_partition(run, lits, values, values[0]);
      changed = true;
      continue;
    }
    int others = 0;
    const double a = shared_value(values, &others);
    // Otherwise all but one member must share the value, so that one entry survives. The limit on
    // its size keeps a large multiple from being subtracted from the right-hand side.
    if (others != 1 || std::fabs(a) >= kSharedLimit) continue;
    // The odd member has to differ clearly, or the substitution would leave a tiny coefficient in
    // the row.
    const bool gap = std::any_of(values.begin(), values.end(),
                                 [&](double v) { return v != a && std::fabs(v - a) > kSharedGap; });
    if (!gap) continue;
    subtract_partition(run, lits, values, a);
    changed = true;
  }
  return changed;
}

// ---- Conflict-graph implications ------------------------------------------------------------

int edge_limit(const MipPresolveContext *ctx) {
  return 3 * ctx->lp->col_count;
}

void add_edge(MipPresolveContext *ctx, int u, int v) {
  bnbgraph_add_edge(ctx->graph, u, v, 1, edge_limit(ctx));
}

// A plain literal is node j and its complement node j + n: with n = 10, column 3 has nodes 3 and
// 13.
int node_of(const ConflictGraph *g, int j, int sign) {
  return sign > 0 ? j : j + g->n;
}

// A covering row of one clique group and one binary y: a literal of the group's clique row
// outside the row forces y's literal.
void covering_implications(MipRowCliqueRun *run) {
  MipPresolveContext *ctx = run->ctx;
  const MipRowCover &c = run->cover;
  const int r = c.row;
  // The argument needs exactly one clique group and one further entry, which then is group 2. The
  // clique must come from a whole row, as a pair list has no third literal to draw on.
  if (!ctx->graph || !mipgub_is_cover_class(ctx->lp->row_class[r]) || c.clique_groups != 1 ||
      c.groups != 2 || c.group_list[0] < 0)
    return;
  std::vector<GubLiteral> own, lits;
  if (!mipgub_row_literals(ctx, r, true, &own)) return;
  const int p = c.group_list[0];
  if (!mipgub_row_literals(ctx, p, false, &lits)) return;
  int members = 0, y = -1;
  GubLiteral ylit{-1, 0};
  for (int k = 0; k < c.length; ++k) {
    if (c.group[k] == 0) continue;
    const int j = mipgub_entry_column(ctx, c, k);
    const int sign = mipgub_literal_sign(own, j);
    if (c.group[k] == 2) {
      y = j;
      ylit = {j, sign};
    } else if (sign != c.type[k]) {
      return;
    } else {
      ++members;
    }
  }
  // If the clique row has no more literals than the group, none lies outside r and there is
  // nothing to add.
  if (y < 0 || ylit.sign == 0 || static_cast<int>(lits.size()) <= members) return;
  for (const GubLiteral &m : lits) {
    if (m.col == y || run->shared.position[m.col] != 0 || ctx->col_status[m.col] < 0) continue;
    // With x1 + x2 + y >= 1 and the clique x1 + x2 + z <= 1, z = 1 puts x1 and x2 at 0, so y must
    // be 1. The edge joins z and 1 - y.
    add_edge(ctx, node_of(ctx->graph, m.col, m.sign), node_of(ctx->graph, y, -ylit.sign));
  }
}

// Row r as unit binaries with right-hand side 0: the literals of the side opposite to a clique
// group that holds the whole other side form a clique, and each of them forces a literal of the
// group, so the other literals of the group's clique row.
void zero_row_implications(MipRowCliqueRun *run) {
  MipPresolveContext *ctx = run->ctx;
  const MipRowCover &c = run->cover;
  const int r = c.row, sense = ctx->lp->row_sense[r];
  const double ztol = mipgub_group_tolerances(ctx).zero;
  if (!ctx->graph || ctx->lp->row_class[r] != kRowUnitBinary || c.clique_groups == 0 ||
      std::fabs(ctx->rhs[r]) > ztol || sense == kSenseGreater)
    return;
  for (int k = 0; k < c.length; ++k) {
    const int j = mipgub_entry_column(ctx, c, k);
    if (ctx->col_status[j] < 0 || mipgub_entry_coef(ctx, c, k) == 0.0) continue;
    // Every live entry has to be a unit binary; a single other entry would break the counting
    // argument, so the row is given up.
    if (std::fabs(mipgub_entry_coef(ctx, c, k)) != 1.0 || !mippresl_unit_binary(ctx, j)) return;
  }
  // Example for the first side: in x1 + x2 - y1 - y2 <= 0 with y1 and y2 in one clique, the y part
  // is at most 1, so x1 and x2 cannot both be 1. If x1 is 1, one y is 1, so any other literal of
  // their clique row is 0.
  for (double side : {-1.0, 1.0}) {
    // The mirrored argument needs the row to hold in the other direction too, which only an
    // equation provides.
    if (side > 0 && sense != kSenseEqual) break;
    int group = 0;
    bool one_group = true;
    std::vector<int> others;
    for (int k = 0; k < c.length; ++k) {
      const int j = mipgub_entry_column(ctx, c, k);
      const double a = mipgub_entry_coef(ctx, c, k);
      if (ctx->col_status[j] < 0 || a == 0.0) continue;
      if (a * side < 0) {
        others.push_back(k);
        continue;
      }
      // The group side must be plain literals of a single clique group. A complement, a singleton
      // or a second group would let that side exceed 1.
      if (!mipgub_in_clique_group(c, k) || c.type[k] < 0 || (group != 0 && c.group[k] != group))
        one_group = false;
      group = c.group[k];
    }
    if (!one_group || group == 0) continue;
    const bool all_cliques = c.groups == c.clique_groups;
    std::vector<GubLiteral> lits;
    const int p = c.group_list[group - 1];
    const bool outside = p >= 0 && mipgub_row_literals(ctx, p, false, &lits);
    int total = 0, added = 0;
    for (size_t a = 0; a < others.size(); ++a) {
      const int x = mipgub_entry_column(ctx, c, others[a]);
      // Two groups that are both cliques need no pair edges, since the opposite side already lies
      // in a clique.
      if (!(c.groups <= 2 && all_cliques)) {
        for (size_t b = a + 1; b < others.size(); ++b) {
          // Two members of one clique group conflict through that clique already.
          if (c.group[others[b]] == c.group[others[a]] && mipgub_in_clique_group(c, others[a]))
            continue;
          add_edge(ctx, x, mipgub_entry_column(ctx, c, others[b]));
          ++added;
        }
      }
      if (!outside) continue;
      int in_group = 0;
      for (int k = 0; k < c.length; ++k) in_group += c.group[k] == group;
      // The total grows with each x and caps the edges for the whole side. A clique row of 6
      // literals with 2 in the group adds 4 each time: 4, 8, then 12, so the third x gets no
      // outside edges.
      total += static_cast<int>(lits.size()) - in_group;
      if (total > kOutsideMembersLimit || added == 0) continue;
      for (const GubLiteral &m : lits)
        if (run->shared.position[m.col] == 0 && ctx->col_status[m.col] >= 0)
          add_edge(ctx, x, node_of(ctx->graph, m.col, m.sign));
    }
  }
}

// ---- Rows the cliques imply -----------------------------------------------------------------

// A row of unit literals, one per clique group, whose right-hand side is the number of groups: an
// inequality is implied by its cliques and goes; an equation makes every clique an equation
// first. 1 when the row went, 0, or a final result.
int clique_redundancy(MipRowCliqueRun *run) {
  MipPresolveContext *ctx = run->ctx;
  const MipRowCover &c = run->cover;
  const int r = c.row, sense = ctx->lp->row_sense[r];
  const double ztol = mipgub_group_tolerances(ctx).zero;
  if (ctx->lp->row_class[r] != kRowUnitBinary || c.clique_groups == 0 ||
      c.groups != c.clique_groups)
    return 0;
  // A >= row is read with its signs turned, and positive tests whether a member's literal has a
  // positive coefficient in that reading.
  int o = sense == kSenseGreater ? -1 : 1;
  auto positive = [&](int k) { return c.type[k] * o * mipgub_entry_coef(ctx, c, k) > 0; };
  std::vector<int> live;
  for (int k = 0; k < c.length; ++k)
    if (c.group[k] != 0 && ctx->col_status[mipgub_entry_column(ctx, c, k)] >= 0) live.push_back(k);
  // An equation has no preferred direction. If no member is positive as it stands, the turned
  // reading is tried.
  if (sense == kSenseEqual && std::none_of(live.begin(), live.end(), positive)) o = -o;
  if (!std::all_of(live.begin(), live.end(), positive)) return 0;
  int negative = 0;
  for (int k : live) negative += o * mipgub_entry_coef(ctx, c, k) < 0;
  // Each complemented literal moves 1 to the right. For x1 + x2 - y1 - y2 <= 0 with groups {x1,
  // x2} and {1 - y1, 1 - y2}, the literal right-hand side is 0 + 2, equal to the two groups. Each
  // group adds at most 1, so the row can never be violated.
  const double literal_rhs = o * ctx->rhs[r] + negative;
  if (std::fabs(literal_rhs - c.clique_groups) > ztol || literal_rhs <= 0) return 0;
  // The sum reaches the number of groups only if each clique has a literal at 1. For a + b + c + d
  // = 2 with cliques a + b + e <= 1 and c + d <= 1, e is fixed at 0 and both clique rows become
  // equations, after which the row says nothing new.
  if (sense == kSenseEqual) {
    // All groups are checked before the first literal is fixed, so a pair list further on cannot
    // stop the work halfway.
    for (int g = 1; g <= c.clique_groups; ++g)
      if (c.group_list[g - 1] < 0) return 0;
    std::vector<GubLiteral> lits, inside;
    for (int g = 1; g <= c.clique_groups; ++g) {
      const int p = c.group_list[g - 1];
      if (!mipgub_row_literals(ctx, p, false, &lits)) return 0;
      inside.clear();
      for (int k : live)
        if (c.group[k] == g) inside.push_back({mipgub_entry_column(ctx, c, k), c.type[k]});
      std::sort(inside.begin(), inside.end(),
                [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
      const int f =
          mipgub_fix_literals_except(ctx, run->stack, run->counters, lits, inside, 1, 218);
      if (f < 0 || f == kPassNoMemory) return f;
      // This has to come before r is deleted: the equations then carry what r demanded.
      if (!mipgub_row_is_equation(ctx->lp, p)) mipgub_make_equation(ctx, p);
    }
  }
  for (int k : live) run->shared.position[mipgub_entry_column(ctx, c, k)] = 0;
  const int d = mippresl_delete_row(r, ctx, run->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  return final_result(d) ? d : 1;
}

// ---- The reduction loop ---------------------------------------------------------------------

bool row_live(const MipPresolveContext *ctx, int r) {
  return !mippresl_row_deleted(ctx->lp, r);
}

// Forcing and propagation until the propagation fixes nothing more, then the coefficient
// reduction. Returns 0 or the result that ends the row (1 deleted, 2, or a final one).
int reduction_loop(MipRowCliqueRun *run, MipGroupWork *w, int *changed) {
  MipPresolveContext *ctx = run->ctx;
  for (;;) {
    // Each round changes bounds, so the extremes and slacks from the round before no longer fit
    // and are computed again.
    mipgub_cover_extremes(ctx, w->cover);
    const int f = mipgub_group_forcing(w, changed);
    if (f < 0 || f > 1) return f;
    // Forcing may have removed the row itself, in which case its cover must not be used any
    // further.
    if (!row_live(ctx, w->cover->row)) return 1;
    int refixed = 0;
    const int p = mipgub_group_propagate(w, 0, changed, &refixed);
    if (p != 0) return p;
    // As long as propagation fixed something, the fixings may allow more forcing, so the loop goes
    // round again.
    if (!refixed) break;
  }
  // The coefficient reduction reads the slacks, so they are brought up to date with what the last
  // propagation did.
  mipgub_cover_extremes(ctx, w->cover);
  int coefs = 0;
  if (run->listed)
    mipgub_group_coef_reduce_listed(w, run->coef_switch, changed, &coefs);
  else
    mipgub_group_coef_reduce(w, 1, run->coef_switch, changed, &coefs);
  if (coefs) *changed = 1;
  return 0;
}

// ---- Small rows over the row's binaries ------------------------------------------------------

constexpr int kDominatedRowLength = 5;
constexpr int kDominatedColumnRows = 10;

bool dominated_candidate_class(int row_class) {
  return row_class == kRowUnitBinary || row_class == kRowBinaryKnapsack ||
         row_class == kRowSetCovering || row_class == kRowImplication ||
         row_class == kRowSetCoveringReversed;
}

// A row p over binary singletons of r, read in the orientation tau that makes it a <= row whose
// coefficients share the signs of r's (r also read as a <= row): complementing the columns of
// negative coefficient gives sum |p_k| z_k <= rho and sum |a_k| z_k plus the rest of r.
struct SmallRow {
  int row = -1;
  std::vector<int> entries;     // r's entries of p's columns
  std::vector<double> p_coefs;  // |tau p_k|
  double rho = 0;
  double complemented = 0;  // sum of |a_k| over the complemented columns
};

// Reads p as in this example: with r as 4x - 3y + ... <= 6 and p as x - y <= 0, complementing y
// turns p into x + z <= 1, so rho is 1, both p coefficients are 1 and complemented is 3. It
// returns false as soon as a column of p does not fit.
bool read_small_row(const MipRowCliqueRun &run, int p, int j, SmallRow *out) {
  const MipPresolveContext *ctx = run.ctx;
  const MipRowCover &c = run.cover;
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  // The caller leaves equations out, so sigma is 1 or -1 and multiplying by it gives r as a <=
  // row.
  const int r = c.row, sigma = lp->row_sense[r];
  const double a_j = sigma * mipgub_row_coefficient(ctx, r, j);
  int tau = lp->row_sense[p];
  // An equation p may be read in either direction; the one that agrees with r in the sign of
  // column j is taken.
  if (tau == kSenseEqual) tau = a_j * mipgub_row_coefficient(ctx, p, j) >= 0 ? 1 : -1;
  if (tau != 1 && tau != -1) return false;
  out->row = p;
  out->entries.clear();
  out->p_coefs.clear();
  out->rho = tau * ctx->rhs[p];
  out->complemented = 0;
  for (int q = rw->start[p]; q < rw->start[p + 1]; ++q) {
    const int i = rw->index[q];
    const double v = tau * rw->value[q];
    if (v == 0.0 || ctx->col_status[i] < 0) continue;
    const int g = run.shared.position[i];
    // Position 0 means that the column is not in r, and a number up to clique_groups that it lies
    // in a clique. Only singletons with bounds 0 and 1 may vary independently in the bounds
    // computed later.
    if (g <= c.clique_groups || !mippresl_unit_binary(ctx, i) || ctx->lower[i] != 0.0 ||
        ctx->upper[i] != 1.0)
      return false;
    int k = -1;
    // The position map now holds group numbers, not entries, so the entry is searched for. A
    // singleton group has just one.
    for (int e = 0; e < c.length && k < 0; ++e)
      if (c.group[e] == g) k = e;
    const double a = sigma * mipgub_entry_coef(ctx, c, k);
    // The signs must agree in every column, or complementing would not make both rows nonnegative
    // in the same variables.
    if (a * v <= 0) return false;
    out->entries.push_back(k);
    out->p_coefs.push_back(std::fabs(v));
    if (v < 0) {
      out->rho += -v;
      out->complemented += std::fabs(a);
    }
  }
  return true;
}

// r as a <= row: the largest and smallest activity slacks without the columns of `small`.
void slacks_without(const MipRowCliqueRun &run, const SmallRow &small, double *room_max,
                    double *room_min) {
  const MipPresolveContext *ctx = run.ctx;
  const MipRowCover &c = run.cover;
  const int sigma = ctx->lp->row_sense[c.row];
  // Turning a >= row into a <= row negates its activity, so the largest and smallest sides change
  // places as well as sign.
  double hi = sigma > 0 ? c.max_slack : -c.min_slack;
  double lo = sigma > 0 ? c.min_slack : -c.max_slack;
  for (int k : small.entries) {
    const double a = sigma * mipgub_entry_coef(ctx, c, k);
    // Each of these columns lies on [0, 1], so its largest contribution was max(a, 0) and its
    // smallest min(a, 0). Adding them back leaves the slack of the remaining columns.
    hi += std::max(a, 0.0);
    lo += std::min(a, 0.0);
  }
  *room_max = hi;
  *room_min = lo;
}

// The fractional knapsack bound of sum |a_k| z_k under sum |p_k| z_k <= rho.
double knapsack_bound(const MipRowCliqueRun &run, const SmallRow &small) {
  const MipRowCover &c = run.cover;
  std::vector<int> order(small.entries.size());
  for (size_t q = 0; q < order.size(); ++q) order[q] = static_cast<int>(q);
  auto weight = [&](int q) { return std::fabs(mipgub_entry_coef(run.ctx, c, small.entries[q])); };
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    // Entries with the most weight per unit of p's room come first. The p coefficients are
    // nonzero, since zero entries were skipped on reading, so the division is defined.
    return weight(x) / small.p_coefs[x] > weight(y) / small.p_coefs[y];
  });
  double left = small.rho, bound = 0;
  for (int q : order) {
    if (small.p_coefs[q] <= left) {
      bound += weight(q);
      left -= small.p_coefs[q];
      continue;
    }
    // The first entry that does not fit counts in part, which makes this an upper bound for all
    // 0-1 choices. Weights 4 and 3 with p coefficients 1 and 1 and rho 1.5 give 4 + 0.5 * 3 = 5.5.
    bound += left / small.p_coefs[q] * weight(q);
    break;
  }
  return bound;
}

// An infinite singleton bound leaves the count short. Removed singletons were counted as finite,
// so they do not spoil the comparison.
bool side_finite(const MipRowCover &c, bool max_side) {
  return (max_side ? c.finite_max : c.finite_min) == mipgub_singleton_count(c);
}

// One small row p of binary singleton j: p deleted when r implies it, r deleted when p makes it
// redundant, else r's coefficients reduced on the activity p allows. 0 nothing, 1 p deleted or r
// changed, 2 r deleted, or a final result.
int use_small_row(MipRowCliqueRun *run, MipGroupWork *w, int p, int j, int *changed) {
  MipPresolveContext *ctx = run->ctx;
  MipRowCover &c = run->cover;
  const int sigma = ctx->lp->row_sense[c.row];
  const double feas = mipgub_group_tolerances(ctx).feas;
  SmallRow small;
  if (!read_small_row(*run, p, j, &small) || small.entries.empty()) return 0;
  double room_max = 0, room_min = 0;
  slacks_without(*run, small, &room_max, &room_min);
  // r's min side (as a <= row) bounds sum |a_k| z_k by A.
  const bool min_side = side_finite(c, sigma < 0);
  // With the rest of r at its smallest, room_min is what p's columns may use; adding the
  // complemented coefficients expresses it in the variables z.
  const double a_room = room_min + small.complemented;
  if (min_side && a_room > feas && small.rho > feas && !mipgub_row_is_equation(ctx->lp, p)) {
    bool implied = true;
    // If each p_k is at most rho / A times |a_k|, then p's sum is at most rho / A times A, which
    // is rho. With 4x + 6y <= 8 from r, the row 2x + 3y <= 4 is implied, as the factor 0.5 gives 2
    // and 3. An equation p is kept, since r bounds only one side.
    for (size_t q = 0; q < small.entries.size(); ++q)
      implied = implied &&
                small.p_coefs[q] <=
                    std::fabs(small.rho / a_room * mipgub_entry_coef(ctx, c, small.entries[q]));
    if (implied) {
      *changed = 1;
      const int d = mippresl_delete_row(p, ctx, run->counters, 0, 0, nullptr, nullptr, nullptr, 0);
      return final_result(d) ? d : 1;
    }
  }
  if (!(small.rho > 0) || !side_finite(c, sigma > 0)) return 0;
  // This is r's slack when the other columns are at their largest and p's columns take the most
  // that p allows. For 3x + 3y + 2w <= 5 with x + y <= 1, room_max is 3 and the bound is 3, so the
  // slack is 0 and r can go.
  const double strengthened = room_max - (knapsack_bound(*run, small) - small.complemented);
  if (strengthened >= 0) {
    const int d =
        mippresl_delete_row(c.row, ctx, run->counters, 0, 0, nullptr, nullptr, nullptr, 0);
    return final_result(d) ? d : 2;
  }
  double &slack = sigma > 0 ? c.max_slack : c.min_slack;
  const double kept = slack;
  // The stronger slack replaces the cover's own just for the next call. It depends on p as well as
  // on r, so it must not stay behind as a property of r alone.
  slack = sigma > 0 ? strengthened : -strengthened;
  int coefs = 0;
  w->held = &small.entries;
  mipgub_group_coef_reduce(w, 0, run->coef_switch, changed, &coefs);
  w->held = nullptr;
  // The extremes are computed again over the present coefficients, which also overwrites the
  // borrowed slack, as the reference points into the cover. Without a coefficient change the exact
  // earlier value is put back.
  mipgub_cover_extremes(ctx, &c);
  if (!coefs) slack = kept;
  return coefs ? 1 : 0;
}

// The live rows of column j, or an empty list beyond the row limit.
std::vector<int> small_row_candidates(const MipRowCliqueRun &run, int j) {
  const MipPresolveContext *ctx = run.ctx;
  const BbLpData *lp = ctx->lp;
  std::vector<int> rows = mipgub_rows_of_column(ctx, j, run.cover.row, -1);
  if (rows.size() + 1 > static_cast<size_t>(kDominatedColumnRows)) return {};
  // Every column of p must be a singleton of r, so a longer p can never fit; the constant also
  // caps the length.
  const int limit = std::min(mipgub_singleton_count(run.cover), kDominatedRowLength);
  std::vector<int> out;
  for (int p : rows)
    if (dominated_candidate_class(lp->row_class[p]) && mipgub_live_count(lp, p) <= limit)
      out.push_back(p);
  return out;
}

// The small rows over r's binary singletons. 0, 1 changed, 2 r deleted, or a final result.
int dominated_rows(MipRowCliqueRun *run, MipGroupWork *w, int *changed) {
  MipPresolveContext *ctx = run->ctx;
  MipRowCover &c = run->cover;
  const int r = c.row, cls = ctx->lp->row_class[r];
  // Equations end here, which gives the helpers a sense of 1 or -1 to work with.
  if (mipgub_row_is_equation(ctx->lp, r) || mipgub_is_packing_class(cls) ||
      cls == kRowOddBinaryForcing)
    return 0;
  int outcome = 0;
  for (int k = 0; k < c.length; ++k) {
    if (c.group[k] <= c.clique_groups || c.type[k] != kEntryBinarySingleton) continue;
    const int j = mipgub_entry_column(ctx, c, k);
    // Columns may have been removed or changed since the groups were formed, so the stored type
    // code alone is not enough.
    if (ctx->col_status[j] < 0 || !mippresl_unit_binary(ctx, j)) continue;
    for (int p : small_row_candidates(*run, j)) {
      if (mippresl_row_deleted(ctx->lp, p)) continue;
      const int u = use_small_row(run, w, p, j, changed);
      if (u == 2 || final_result(u)) return u;
      if (u == 1) {
        outcome = 1;
        // After a change the remaining rows of this column are left, and the scan goes on with r's
        // next singleton.
        break;
      }
    }
  }
  return outcome;
}

int finish(MipRowCliqueRun *run, int result) {
  // Each exit of the row reduction passes through here. Marks left behind would make the next row
  // take foreign columns for its own members.
  mipgub_cover_clear(&run->shared, &run->cover);
  return result;
}

}  // namespace

bool mipgub_clique_reduced_class(int row_class) {
  switch (row_class) {
    case kRowUnitBinary:
    case kRowBinaryKnapsack:
    case kRowSetCovering:
    case kRowMixed:
    case kRowImplication:
    case kRowIntegerContinuous:
    case kRowSetCoveringReversed:
    case kRowOddBinary:
    case kRowInteger:
    case kRowUnitInteger:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

void mipgub_row_clique_setup(MipRowCliqueRun *run) {
  const BbLpData *lp = run->ctx->lp;
  // The index comes first, because it tells how many lists the shared counts need.
  mipgub_build_list_index(run->ctx, &run->index);
  run->shared.position.assign(static_cast<size_t>(lp->col_count), 0);
  run->shared.list_count.assign(static_cast<size_t>(run->index.lists), 0);
  run->col_marks.assign(static_cast<size_t>(lp->col_count), 0);
  run->deferred.marked.assign(static_cast<size_t>(lp->row_count), 0);
  run->deferred.count = 0;
  run->changed_cols.clear();
}

int mipgub_row_clique_reduce(MipRowCliqueRun *run, int r) {
  MipPresolveContext *ctx = run->ctx;
  MipGroupWork w = group_work(run);
  mipgub_cover_start(ctx, run->index, &run->shared, r, &run->cover);
  int changed = 0, partition_changed = 0;
  const int cls = ctx->lp->row_class[r];
  if (cls == kRowUnitBinary || mipgub_is_cover_class(cls)) {
    const int d =
        cls == kRowUnitBinary
            ? mipgub_cardinality_vs_partition(&w, run->index, run->apply, &changed)
            : mipgub_cover_vs_partition(&w, run->index, run->apply, &run->deferred, &changed);
    // Result 2 ends the row. A result of 1 is remembered apart from changed, because the later
    // steps have their own use for that flag.
    if (d == 2) return finish(run, changed + 1);
    if (final_result(d)) return finish(run, d);
    if (d == 1) partition_changed = 1;
    // In apply mode these classes are only here for the partition step, so the grouping is
    // skipped.
    if (run->apply) return finish(run, changed + partition_changed);
  } else if (substitute_partitions(run)) {
    changed = 1;
  }
  // From here on grouped members have positive positions, so nothing that looks for ungrouped
  // entries through the map may follow.
  mipgub_cover_group(ctx, run->index, &run->shared, &run->cover);
  if (run->cover.groups == 0) return finish(run, changed + partition_changed);
  // Conflict edges are derived only while first_sweep is set; the pass clears it before it returns
  // to the deferred rows.
  if (run->first_sweep) {
    covering_implications(run);
    zero_row_implications(run);
  }
  const int red = clique_redundancy(run);
  if (red != 0) return finish(run, final_result(red) ? red : changed + 1);
  const int loop = reduction_loop(run, &w, &changed);
  if (final_result(loop)) return finish(run, loop);
  // The cap matters, as a value above 2 would be taken for lack of memory: 1 + 1 + 1 is returned
  // as 2.
  if (loop != 0) return finish(run, std::min(2, changed + partition_changed + 1));
  // The small-row search is the last resort for a row that nothing else changed. After a change
  // the pass calls the row again, and the search gets its turn once the other steps are finished.
  if (changed == 0 && partition_changed == 0) {
    const int d = dominated_rows(run, &w, &changed);
    if (final_result(d)) return finish(run, d);
    // The row is gone, and 1 reports it as a change; the pass notices the deletion before it would
    // call again.
    if (d == 2) return finish(run, 1);
  }
  return finish(run, std::min(2, changed + partition_changed));
}

int mipgub_row_clique_pass(MipPresolveContext *ctx, PresolveStack *stack,
                           PresolveCounters *counters, int coef_switch) {
  MipRowCliqueRun run;
  run.ctx = ctx;
  run.stack = stack;
  run.counters = counters;
  run.coef_switch = coef_switch;
  mipgub_row_clique_setup(&run);
  const BbLpData *lp = ctx->lp;
  int outcome = kPassNoChange;
  for (int r = 0; r < lp->row_count; ++r) {
    // Each successful call can open the way for another, and the limit stops a row that keeps
    // changing by small amounts.
    for (int call = 0; call < kCallsPerRow; ++call) {
      // The tests are repeated before each call, because the call before may have deleted the row.
      if (mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r) ||
          !mipgub_clique_reduced_class(lp->row_class[r]))
        break;
      const int res = mipgub_row_clique_reduce(&run, r);
      // The marks are reset through the list of changed columns, so each call starts with clean
      // marks without a walk over all columns.
      for (int j : run.changed_cols) run.col_marks[j] = 0;
      run.changed_cols.clear();
      // Both failures end the pass at once, whatever outcome had been reached, and the remaining
      // rows are not looked at.
      if (res < 0) return kPassInfeasible;
      if (res > 2) return kPassNoMemory;
      if (res == 0) break;
      outcome = kPassChanged;
    }
  }
  if (run.deferred.count == 0) return outcome;
  // The deferred rows are handled after the whole first sweep, in apply mode and with one call
  // each. A row deleted since it was marked is skipped.
  run.apply = 1;
  run.first_sweep = 0;
  for (int r = 0; r < lp->row_count; ++r) {
    if (!run.deferred.marked[r] || mippresl_row_deleted(lp, r)) continue;
    const int res = mipgub_row_clique_reduce(&run, r);
    if (res < 0) return kPassInfeasible;
    if (res > 2) return kPassNoMemory;
    if (res > 0) outcome = kPassChanged;
  }
  return outcome;
}
