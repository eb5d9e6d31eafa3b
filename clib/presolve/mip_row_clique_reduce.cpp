// The per-row clique reduction and its pass.
#include "presolve/mip_row_clique_reduce.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "presolve/lp_presolve.h"
#include "presolve/mip_group_coefficients.h"
#include "presolve/mip_gub_rows.h"
#include "presolve/mip_gub_support.h"
#include "presolve/mip_reduction_support.h"
#include "presolve/mip_removal.h"

namespace {

// A row whose calls keep reporting changes gets at most this many calls in the first sweep, then
// the pass moves on to the next row.
constexpr int kCallsPerRow = 10;
constexpr double kSharedLimit = 10000;
constexpr double kSharedGap = 1e-4;
constexpr int kOutsideMembersLimit = 10;

// Results 0 to 2 are ordinary (nothing, or some degree of change). Negative values and values
// above 2 end the work, which is why the change counts built further down must stay at or below 2.
bool final_result(int r) {
  return r < 0 || r > 2;
}

// The work record holds pointers into `run`, not copies, so the helpers that receive it write
// straight into the run's cover, shared arrays and change lists. It must not outlive the run.
MipGroupWork group_work(MipRowCliqueRun *run) {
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

// The set packing classes are absent from this list, so the pass leaves such rows alone; they come
// in as the cliques that other rows are compared with.
bool taken_class(int row_class) {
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

// ---- Set-partitioning substitution ----------------------------------------------------------

// The value most members share (ties to the largest) and how many do not share it.
double shared_value(const std::vector<double> &values, int *others) {
  // Values are compared exactly, without a tolerance, and the list must not be empty. For 2, 2, 5
  // the result is 2 with one other; for 2, 5 the counts tie, so the larger value 5 wins, again
  // with one other.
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
  // The partition's literals sum to 1, so taking off `a` times that sum and `a` from the
  // right-hand side keeps the same solutions. With x + (1 - y) = 1 and 3x - 3y + z <= 2, both
  // literal values are 3: both entries vanish, the right-hand side goes up by 3 for the
  // complemented y and down by 3 for the partition, and z <= 2 remains.
  MipPresolveContext *ctx = run->ctx;
  const int r = run->cover.row;
  const double ztol = mipgub_group_tolerances(ctx).zero;
  for (size_t q = 0; q < lits.size(); ++q) {
    double k = values[q] - a;
    if (std::fabs(k) <= ztol) k = 0.0;
    const int j = lits[q].col;
    // A complemented member's constant follows its literal coefficient.
    if (lits[q].sign < 0) ctx->rhs[r] += values[q] - k;
    // A column whose coefficient vanishes leaves the cover before its entry is overwritten with 0.
    if (k == 0.0) mipgub_cover_drop_column(ctx, run->index, &run->shared, run->cover, j);
    mipgub_set_entry(ctx, run->counters, r, j, lits[q].sign > 0 ? k : -k);
  }
  // The partition's own right-hand side of 1, times `a`, comes off once, after the loop; the row
  // is refreshed when its entries and right-hand side are both final.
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
    // Not every clique list has a row behind it: a negative number means there is none, and such a
    // list cannot serve as a partition.
    const int p = run->index.list_row[L];
    if (p < 0 || mippresl_row_deleted(ctx->lp, p) || !mipgub_row_is_equation(ctx->lp, p)) continue;
    if (!mipgub_row_literals(ctx, p, false, &lits)) continue;
    const int e = static_cast<int>(lits.size());
    // The partition must lie wholly inside r, so the count of its members seen in r has to reach
    // its length, and it must be strictly shorter than r's binaries.
    if (e == 0 || e >= c.binaries || run->shared.list_count[L] < e) continue;
    values.clear();
    for (const GubLiteral &l : lits) {
      // A member of r stores the complement of its entry index here, so a value of 0 or more means
      // the column is not an entry of r. The early break leaves `values` short, and the length
      // test after the loop then rejects the partition.
      const int pos = run->shared.position[l.col];
      if (pos >= 0) break;
      const double a = mipgub_entry_coef(ctx, c, ~pos);
      values.push_back(l.sign > 0 ? a : -a);
    }
    if (static_cast<int>(values.size()) != e) continue;
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    // With all literal coefficients equal within the tolerance, the whole partition cancels out of
    // r.
    if (hi - lo <= ztol) {
      subtract_partition(run, lits, values, values[0]);
      changed = true;
      continue;
    }
    // Otherwise the substitution is made when all members but one share a value, so that a single
    // entry is left of the partition. For 2x + 2y + 5z with x + y + z = 1, subtracting 2 leaves 3z
    // and lowers the right-hand side by 2.
    int others = 0;
    const double a = shared_value(values, &others);
    if (others != 1 || std::fabs(a) >= kSharedLimit) continue;
    // The odd member must differ from the shared value by more than the gap, or the substitution
    // would leave a tiny coefficient in the row.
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

// The graph has two nodes per column: j for the column at 1 and j + n for the column at 0. With n
// = 100, the complemented literal of column 7 is node 107. An edge says that its two literals
// cannot both be true.
int node_of(const ConflictGraph *g, int j, int sign) {
  return sign > 0 ? j : j + g->n;
}

// A covering row of one clique group and one binary y: a literal of the group's clique row
// outside the row forces y's literal.
void covering_implications(MipRowCliqueRun *run) {
  // Example: with the row a + b + y >= 1 and the clique a + b + c <= 1, c = 1 puts a and b at 0,
  // so y must be 1. The edge joins c with the complement of y.
  MipPresolveContext *ctx = run->ctx;
  const MipRowCover &c = run->cover;
  const int r = c.row;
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
    // Group 1 is the clique and group 2 the lone binary, as the test on the group counts ensures.
    // A clique member must appear with the same literal in the row as in the clique, since
    // otherwise a true outside literal would not make the row's literal false.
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
  // Without more literals in the clique row than members in r, no outside literal exists to imply
  // anything.
  if (y < 0 || ylit.sign == 0 || static_cast<int>(lits.size()) <= members) return;
  for (const GubLiteral &m : lits) {
    if (m.col == y || run->shared.position[m.col] != 0 || ctx->col_status[m.col] < 0) continue;
    add_edge(ctx, node_of(ctx->graph, m.col, m.sign), node_of(ctx->graph, y, -ylit.sign));
  }
}

// Row r as unit binaries with right-hand side 0: the literals of the side opposite to a clique
// group that holds the whole other side form a clique, and each of them forces a literal of the
// group, so the other literals of the group's clique row.
void zero_row_implications(MipRowCliqueRun *run) {
  // Example: from x1 + x2 - g1 - g2 <= 0 with g1 and g2 in one clique, x1 + x2 <= 1 follows, so x1
  // and x2 exclude each other. If x1 = 1, one of g1 and g2 is 1, and the clique's remaining
  // literals are 0.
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
    if (std::fabs(mipgub_entry_coef(ctx, c, k)) != 1.0 || !mippresl_unit_binary(ctx, j)) return;
  }
  // The first round takes the negative entries as the clique side. Exchanging the two sides is
  // valid just for an equation, so an inequality stops after one round.
  for (double side : {-1.0, 1.0}) {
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
      // One entry on this side that is in no clique group, is complemented in its clique or
      // belongs to a second group spoils the argument, because the side's sum could then exceed 1.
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
      // No pairwise edges are added when the row consists of at most two groups, all of them
      // cliques; in the other cases a pair that already shares a clique group is skipped.
      if (!(c.groups <= 2 && all_cliques)) {
        for (size_t b = a + 1; b < others.size(); ++b) {
          if (c.group[others[b]] == c.group[others[a]] && mipgub_in_clique_group(c, others[a]))
            continue;
          add_edge(ctx, x, mipgub_entry_column(ctx, c, others[b]));
          ++added;
        }
      }
      if (!outside) continue;
      int in_group = 0;
      for (int k = 0; k < c.length; ++k) in_group += c.group[k] == group;
      // The total runs over all the opposite literals, which bounds the edges to outside members.
      // With 4 outside members each, it reads 4, 8, 12, so the third literal gets none. These
      // edges also wait until some pairwise edge has been added.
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
  // A >= row is negated so that it reads as <=. An equation can be read either way, so its
  // direction is flipped when no entry agrees with its clique literal in the first one.
  int o = sense == kSenseGreater ? -1 : 1;
  auto positive = [&](int k) { return c.type[k] * o * mipgub_entry_coef(ctx, c, k) > 0; };
  std::vector<int> live;
  for (int k = 0; k < c.length; ++k)
    if (c.group[k] != 0 && ctx->col_status[mipgub_entry_column(ctx, c, k)] >= 0) live.push_back(k);
  if (sense == kSenseEqual && std::none_of(live.begin(), live.end(), positive)) o = -o;
  if (!std::all_of(live.begin(), live.end(), positive)) return 0;
  // Each negative entry is rewritten by -x = (1 - x) - 1, which raises the right-hand side by 1.
  // For x - z + y + w <= 1 with cliques {x, 1 - z} and {y, w}, the literal right-hand side is 1 +
  // 1 = 2, the number of cliques, so the row says nothing beyond them.
  int negative = 0;
  for (int k : live) negative += o * mipgub_entry_coef(ctx, c, k) < 0;
  const double literal_rhs = o * ctx->rhs[r] + negative;
  if (std::fabs(literal_rhs - c.clique_groups) > ztol || literal_rhs <= 0) return 0;
  if (sense == kSenseEqual) {
    // Each clique needs a row that can become an equation. This is checked for all groups before
    // the first fixing, so that a missing row does not stop the work halfway.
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
      // Cliques of at most 1 each that sum to their number must each equal 1 on the members inside
      // r. For the clique a + b + c <= 1 with a and b in r, a + b = 1 follows and c is fixed at 0.
      const int f =
          mipgub_fix_literals_except(ctx, run->stack, run->counters, lits, inside, 1, 218);
      if (f < 0 || f == kPassNoMemory) return f;
      // The clique row must take over the demand for a true literal before r is deleted, or that
      // demand would be lost.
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
    // The activity extremes are computed anew in each round, because the fixings of the round
    // before have moved them.
    mipgub_cover_extremes(ctx, w->cover);
    const int f = mipgub_group_forcing(w, changed);
    if (f < 0 || f > 1) return f;
    // Forcing can delete the row while reporting an ordinary result, so the row is tested again
    // before propagation uses it.
    if (!row_live(ctx, w->cover->row)) return 1;
    int refixed = 0;
    const int p = mipgub_group_propagate(w, 0, changed, &refixed);
    if (p != 0) return p;
    if (!refixed) break;
  }
  // The coefficient reduction relies on the extremes too, so they are brought up to date after the
  // last propagation.
  mipgub_cover_extremes(ctx, w->cover);
  int coefs = 0;
  if (run->listed)
    mipgub_group_coef_reduce_listed(w, run->coef_switch, changed, &coefs);
  else
    mipgub_group_coef_reduce(w, 1, run->coef_switch, changed, &coefs);
  if (coefs) *changed = 1;
  return 0;
}

// Each exit of the row reduction after the cover is started goes through here, since the position
// and count arrays are shared between rows and the next row must not see this row's entries.
int finish(MipRowCliqueRun *run, int result) {
  mipgub_cover_clear(&run->shared, &run->cover);
  return result;
}

}  // namespace

// Must run before the first row is reduced: the arrays are sized here from the model's columns and
// rows and from the number of clique lists, and are then reused for all rows.
void mipgub_row_clique_setup(MipRowCliqueRun *run) {
  const BbLpData *lp = run->ctx->lp;
  mipgub_build_list_index(run->ctx, &run->index);
  run->shared.position.assign(static_cast<size_t>(lp->col_count), 0);
  run->shared.list_count.assign(static_cast<size_t>(run->index.lists), 0);
  run->col_marks.assign(static_cast<size_t>(lp->col_count), 0);
  run->deferred.marked.assign(static_cast<size_t>(lp->row_count), 0);
  run->deferred.count = 0;
  run->changed_cols.clear();
}

// Returns 0 for no change, 1 or 2 for a change, and otherwise a final result. The steps run from
// comparison with partitions, through grouping by cliques, to the test for redundancy and the
// reduction loop, each able to end the row early.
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
    if (d == 2) return finish(run, changed + 1);
    if (final_result(d)) return finish(run, d);
    if (d == 1) partition_changed = 1;
    // The second sweep stops here for these classes: it carries out the partition comparison and
    // leaves out the grouping and all that follows.
    if (run->apply) return finish(run, changed + partition_changed);
  } else if (substitute_partitions(run)) {
    changed = 1;
  }
  // Grouping comes after the partition steps because they can change the row's entries.
  mipgub_cover_group(ctx, run->index, &run->shared, &run->cover);
  if (run->cover.groups == 0) return finish(run, changed + partition_changed);
  if (run->first_sweep) {
    covering_implications(run);
    zero_row_implications(run);
  }
  const int red = clique_redundancy(run);
  if (red != 0) return finish(run, final_result(red) ? red : changed + 1);
  const int loop = reduction_loop(run, &w, &changed);
  if (final_result(loop)) return finish(run, loop);
  // The cap matters: 1 + 1 + 1 = 3 would be taken by the caller for a final result.
  if (loop != 0) return finish(run, std::min(2, changed + partition_changed + 1));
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
    for (int call = 0; call < kCallsPerRow; ++call) {
      // Tested before each call, since the previous call may have deleted the row or given it
      // another class.
      if (mippresl_row_deleted(lp, r) || mippresl_row_excluded(lp, r) ||
          !taken_class(lp->row_class[r]))
        break;
      const int res = mipgub_row_clique_reduce(&run, r);
      // The marks are taken back through the list of changed columns, which avoids clearing the
      // whole per-column array after each call.
      for (int j : run.changed_cols) run.col_marks[j] = 0;
      run.changed_cols.clear();
      if (res < 0) return kPassInfeasible;
      if (res > 2) return kPassNoMemory;
      if (res == 0) break;
      outcome = kPassChanged;
    }
  }
  if (run.deferred.count == 0) return outcome;
  // Comparisons put off in the first sweep are carried out now, once per marked row that is still
  // there, with the implication steps switched off.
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
