// The clique cover of one row: member scan, touched lists, grouping, singletons, extremes.
#include "mippresolve/mip_row_clique_cover.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_lists.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

// Splits one row's entries into groups in which at most one literal can be 1, and turns that into
// tighter activity slacks. The start step marks the members in the shared position map and counts,
// per list, the ungrouped unfixed members it holds. Grouping then takes the list with the largest
// count again and again, and a column that joins a group lowers the counts of its other lists. The
// extremes step reads the finished groups and has to be run again after bounds or coefficients
// change. The clear step comes last, because the next row's start expects the shared arrays at
// zero.
constexpr double kNoExtreme = 1e30;

bool listed_class(int row_class) {
  return row_class == kRowSetPacking || row_class == kRowOddBinaryForcing ||
         row_class == kRowSetPackingReversed || row_class == kRowOddBinaryForcingReversed;
}

// Undoes the pair coding: a plain list stores its row and a pair list the complement of it, so -8
// stands for row 7.
int list_target(int value) {
  return value >= 0 ? value : ~value;
}

// Whether list L counts for row r: its row is another live row of a listed class.
bool list_counts(const MipPresolveContext *ctx, const MipCliqueListIndex &index, int r, int L) {
  const BbLpData *lp = ctx->lp;
  const int t = list_target(index.list_row[L]);
  // Row r's own lists do not count, so a group rests on a different row. This is what allows r to
  // be reduced or deleted on the strength of its cliques.
  if (t == r || t < 0 || t >= lp->row_count) return false;
  return !mippresl_row_deleted(lp, t) && listed_class(lp->row_class[t]);
}

bool column_fixed(const MipPresolveContext *ctx, int j) {
  return ctx->lower[j] == ctx->upper[j];
}

// Column j's unfixed membership leaves every counted list it lies in.
void drop_counts(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                 MipRowCliqueShared *shared, int r, int j) {
  // The start step counted no fixed column, so taking one off here would leave the list's count
  // too small.
  if (column_fixed(ctx, j)) return;
  for (int p = index.start[j]; p < index.start[j + 1]; ++p) {
    const int L = index.incidence[p];
    // The filter is the one used when counting up, evaluated on the rows as they are now; the test
    // for a positive count keeps it from going below zero.
    if (list_counts(ctx, index, r, L) && shared->list_count[L] > 0) --shared->list_count[L];
  }
}

// Row t's activity range with the literals a and b at 1 leaves no room for its right-hand side:
// the two literals conflict there.
bool literals_conflict(const MipPresolveContext *ctx, int t, GubLiteral a, GubLiteral b) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  double lo = 0, hi = 0;
  bool lo_finite = true, hi_finite = true;
  for (int p = rw->start[t]; p < rw->start[t + 1]; ++p) {
    const int j = rw->index[p];
    const double v = rw->value[p];
    if (v == 0.0 || ctx->col_status[j] < 0) continue;
    double l = ctx->lower[j], u = ctx->upper[j];
    // A literal at 1 puts its column at 1 when the sign is positive and at 0 for a complement.
    // Both columns enter as fixed values while the other columns keep their whole range.
    if (j == a.col || j == b.col) {
      const int sign = j == a.col ? a.sign : b.sign;
      l = u = sign > 0 ? 1.0 : 0.0;
    }
    const double low = v > 0 ? l : u, high = v > 0 ? u : l;
    if (std::fabs(low) >= kActivityInfinity)
      lo_finite = false;
    else
      lo += v * low;
    if (std::fabs(high) >= kActivityInfinity)
      hi_finite = false;
    else
      hi += v * high;
  }
  const double tol = ctx->tolerances ? ctx->tolerances->feas_tol : 1e-7;
  const int sense = lp->row_sense[t];
  // Only a finite end proves a conflict. In 2x + y <= 2 with both binaries at 1 the smallest
  // activity is 3, above 2, so the two conflict; the largest activity says nothing for a <= row.
  const bool above = lo_finite && lo > ctx->rhs[t] + tol;
  const bool below = hi_finite && hi < ctx->rhs[t] - tol;
  if (sense == kSenseLess) return above;
  if (sense == kSenseGreater) return below;
  return sense == kSenseEqual && (above || below);
}

// The candidates of a pair list ~t of rank `rank` among the pair lists of t: its first non-unit
// entry and its rank-th unit entry whose column lies in the list, as literals; false when the pair
// cannot be formed or is no conflict of the row as it stands.
bool pair_candidates(const MipPresolveContext *ctx, const MipCliqueListIndex &index, int t,
                     int rank, std::vector<GubLiteral> *out) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  // A >= row is read with its signs turned, so that the literals below are those of a <= row.
  const int orientation = ctx->lp->row_sense[t] < 0 ? -1 : 1;
  int odd = -1, unit = -1, units = 0;
  for (int p = rw->start[t]; p < rw->start[t + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    if (std::fabs(a) != 1.0) {
      if (odd < 0) odd = p;
      continue;
    }
    // Unit entries are counted up to the one of the wanted rank: rank 1 takes the second. If that
    // entry's column does not lie in a pair list of t, unit stays -1 and no pair is formed.
    if (unit >= 0 || units++ != rank) continue;
    for (int q = index.start[j]; q < index.start[j + 1]; ++q)
      if (index.list_row[index.incidence[q]] == ~t) unit = p;
  }
  if (odd < 0 || unit < 0) return false;
  auto literal = [&](int p) {
    // In a <= row a positive coefficient uses up room when the column is 1, a negative one when it
    // is 0, which makes the literal 1 - x.
    return GubLiteral{rw->index[p], rw->value[p] * orientation > 0 ? 1 : -1};
  };
  out->assign({literal(odd), literal(unit)});
  // The index may be older than the row's present coefficients, bounds and right-hand side, so the
  // conflict is proved again before the pair is used.
  return literals_conflict(ctx, t, (*out)[0], (*out)[1]);
}

// The candidates of list L: the literals of its clique row, or its pair. *whole_row tells whether
// they are every literal of a clique equation.
bool list_candidates(const MipPresolveContext *ctx, const MipCliqueListIndex &index, int L,
                     std::vector<GubLiteral> *out, bool *equation) {
  const int v = index.list_row[L];
  *equation = false;
  if (v >= 0) {
    if (!mipgub_row_literals(ctx, v, false, out)) return false;
    *equation = mipgub_row_is_equation(ctx->lp, v);
    return true;
  }
  // The rank is the number of neighbours before L with the same value. If lists 5, 6 and 7 all
  // hold ~t, list 7 has rank 2.
  int rank = 0;
  while (L - 1 - rank >= 0 && index.list_row[L - 1 - rank] == v) ++rank;
  return pair_candidates(ctx, index, ~v, rank, out);
}

// A pair that cannot be formed: the non-unit entries of row t that are ungrouped members of the
// row under study take part in no clique group (they become singletons).
void withdraw_entries(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                      MipRowCliqueShared *shared, MipRowCover *cover, int t) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[t]; p < rw->start[t + 1]; ++p) {
    const int j = rw->index[p];
    const int pos = shared->position[j];
    // A position of 0 is a column outside the studied row and a positive one is already grouped;
    // only a negative one can be turned back into an entry index with ~.
    if (pos >= 0 || std::fabs(rw->value[p]) == 1.0 || cover->withdrawn[~pos]) continue;
    cover->withdrawn[~pos] = 1;
    // The position stays negative, so the entry is still found when the singletons are made, but
    // it no longer makes a list look worth picking.
    drop_counts(ctx, index, shared, cover->row, j);
  }
}

bool binary_column(const MipPresolveContext *ctx, int j) {
  return mippresl_unit_binary(ctx, j) && ctx->lower[j] == 0.0 && ctx->upper[j] == 1.0;
}

// The candidates that are ungrouped, unfixed binary members of the row join group g. Returns how
// many joined.
int join_group(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
               MipRowCliqueShared *shared, MipRowCover *cover, int g,
               const std::vector<GubLiteral> &candidates) {
  int joined = 0;
  for (const GubLiteral &l : candidates) {
    const int pos = shared->position[l.col];
    // The candidates come from another row, so they may include columns the studied row lacks, and
    // columns that were grouped earlier or whose bounds are no longer 0 and 1.
    if (pos >= 0 || cover->withdrawn[~pos] || !binary_column(ctx, l.col)) continue;
    const int k = ~pos;
    shared->position[l.col] = g;
    cover->type[k] = l.sign;
    cover->group[k] = g;
    cover->positions.push_back(k);
    // The column now belongs to g, so the other lists keep only the members they could still
    // group.
    drop_counts(ctx, index, shared, cover->row, l.col);
    ++joined;
  }
  return joined;
}

// The active touched list of the largest count (the first of equals), or -1 when it is below 2.
// A count that reaches the previous pick's is the largest there can be.
int pick_list(const MipRowCover &cover, const MipRowCliqueShared &shared, int active,
              int previous) {
  // Starting at 1 means that a list needs at least two ungrouped members; a group of one would
  // tighten nothing.
  int best = -1, best_count = 1;
  for (int i = 0; i < active; ++i) {
    const int c = shared.list_count[cover.touched[i]];
    if (c > best_count) {
      best = i;
      best_count = c;
    }
    // Counts only fall while groups are formed, so no later list can beat the previous pick. With
    // counts 3, 5, 5 and a previous pick of 5 the scan ends at the second list.
    if (c >= previous) break;
  }
  return best;
}

int singleton_type(const MipPresolveContext *ctx, int j) {
  if (mippresl_integer_index(ctx, j) < 0) return kEntryContinuousSingleton;
  // The bounds decide, not only the range: an integer column on [2, 3] is an integer singleton,
  // not a binary one.
  return ctx->lower[j] == 0.0 && ctx->upper[j] == 1.0 ? kEntryBinarySingleton
                                                      : kEntryIntegerSingleton;
}

bool singletons_without_cliques(const MipPresolveContext *ctx, int r) {
  const int cls = ctx->lp->row_class[r];
  return ctx->lp->row_sense[r] != kSenseEqual &&
         (cls == kRowUnitBinary || cls == kRowBinaryKnapsack || cls == kRowOddBinary);
}

}  // namespace

void mipgub_build_list_index(const MipPresolveContext *ctx, MipCliqueListIndex *index) {
  const BbLpData *lp = ctx->lp;
  const int n = lp->col_count;
  index->start.assign(static_cast<size_t>(n) + 1, 0);
  int total = 0;
  // The lists are sized in steps: the first call gives their number, the second fills their rows
  // and the total incidence, and only then can the incidence array be sized and filled.
  const int lists = mipgub_count_list_incidence(lp, ctx->ip, &total, nullptr, index->start.data(),
                                                ctx->lower, ctx->upper);
  index->list_row.assign(static_cast<size_t>(lists), 0);
  mipgub_count_list_incidence(lp, ctx->ip, &total, index->list_row.data(), index->start.data(),
                              ctx->lower, ctx->upper);
  index->incidence.assign(static_cast<size_t>(total), 0);
  mipgub_fill_list_incidence(lp, ctx->ip, lists, index->incidence.data(), index->list_row.data(),
                             index->start.data(), ctx->lower, ctx->upper);
  index->lists = lists;
}

void mipgub_cover_start(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                        MipRowCliqueShared *shared, int r, MipRowCover *cover) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *rw = lp->row_matrix;
  cover->row = r;
  cover->base = rw->start[r];
  cover->length = rw->start[r + 1] - cover->base;
  // The slack is one term of an inequality and absent from an equation: 4 terms with sense 1 or -1
  // leave 3, with sense 0 they leave 4.
  cover->structural = lp->term_count[r] - std::abs(lp->row_sense[r]);
  cover->binaries = 0;
  cover->type.assign(static_cast<size_t>(cover->length), 0);
  cover->group.assign(static_cast<size_t>(cover->length), 0);
  cover->withdrawn.assign(static_cast<size_t>(cover->length), 0);
  cover->touched.clear();
  cover->seen.clear();
  cover->positions.clear();
  cover->group_list.clear();
  cover->clique_groups = cover->groups = 0;
  for (int k = 0; k < cover->length; ++k) {
    const int j = rw->index[cover->base + k];
    if (ctx->col_status[j] < 0 || rw->value[cover->base + k] == 0.0) continue;
    // The complement is negative even for entry 0, which gives -1, so 0 is left to mean that the
    // column is no member.
    shared->position[j] = ~k;
    cover->seen.push_back(j);
    if (mippresl_integer_index(ctx, j) >= 0 && ctx->upper[j] - ctx->lower[j] == 1.0)
      ++cover->binaries;
  }
  for (int j : cover->seen) {
    if (column_fixed(ctx, j)) continue;
    for (int p = index.start[j]; p < index.start[j + 1]; ++p) {
      const int L = index.incidence[p];
      if (!list_counts(ctx, index, r, L)) continue;
      // A list enters touched only when its count leaves 0, so it is there once however many
      // members it holds. The clear step relies on this list to find the counts to reset.
      if (shared->list_count[L]++ == 0) cover->touched.push_back(L);
    }
  }
}

void mipgub_cover_group(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                        MipRowCliqueShared *shared, MipRowCover *cover) {
  std::vector<GubLiteral> candidates;
  int active = static_cast<int>(cover->touched.size()), grouped = 0, previous = INT_MAX;
  while (cover->structural > 0 && grouped < cover->structural) {
    const int i = pick_list(*cover, *shared, active, previous);
    if (i < 0) break;
    previous = shared->list_count[cover->touched[i]];
    // The picked list is swapped behind the active part instead of being erased, so that the clear
    // step still reaches its count.
    std::swap(cover->touched[i], cover->touched[active - 1]);
    const int L = cover->touched[--active];
    // The number is provisional. It is taken only if a candidate joins, which keeps the clique
    // groups numbered without gaps.
    const int g = cover->clique_groups + 1;
    bool equation = false;
    if (!list_candidates(ctx, index, L, &candidates, &equation)) {
      if (index.list_row[L] < 0) withdraw_entries(ctx, index, shared, cover, ~index.list_row[L]);
      continue;
    }
    const int first = static_cast<int>(cover->positions.size());
    const int joined = join_group(ctx, index, shared, cover, g, candidates);
    if (joined == 0) continue;
    cover->clique_groups = g;
    cover->group_list.push_back(index.list_row[L]);
    grouped += joined;
    // Exactly one literal is 1 only if the row holds the whole equation. For x + y + z = 1 with
    // just x and y in the row, both may be 0, so the codes stay at 1; with z present they become
    // 2.
    if (equation && joined == static_cast<int>(candidates.size()))
      for (size_t q = static_cast<size_t>(first); q < cover->positions.size(); ++q)
        cover->type[cover->positions[q]] *= 2;
  }
  cover->groups = cover->clique_groups;
  // Here groups is still 0, which tells the caller that there is nothing to work on.
  if (cover->clique_groups == 0 && !singletons_without_cliques(ctx, cover->row)) return;
  for (int k = 0; k < cover->length; ++k) {
    const int j = mipgub_entry_column(ctx, *cover, k);
    if (ctx->col_status[j] < 0 || mipgub_entry_coef(ctx, *cover, k) == 0.0) continue;
    if (shared->position[j] >= 0) continue;
    shared->position[j] = ++cover->groups;
    cover->group[k] = cover->groups;
    cover->type[k] = singleton_type(ctx, j);
  }
}

double mipgub_group_min_value(const MipPresolveContext *ctx, const MipRowCover &c, int g) {
  // The smallest entry also shows whether the group has a live member at all; the extremes step
  // must have set it before this call.
  const int e = c.min_entry[g - 1];
  if (e < 0) return 0.0;
  const double v = mipgub_literal_coef(ctx, c, e);
  // Literal coefficients 2 and 5 give a smallest contribution of 2 in a partition group but 0 in a
  // packing group; the largest is 5 in both.
  return mipgub_partition_group(c, g) ? v : std::min(0.0, v);
}

double mipgub_group_max_value(const MipPresolveContext *ctx, const MipRowCover &c, int g) {
  const int e = c.max_entry[g - 1];
  if (e < 0) return 0.0;
  const double v = mipgub_literal_coef(ctx, c, e);
  return mipgub_partition_group(c, g) ? v : std::max(0.0, v);
}

void mipgub_cover_extremes(const MipPresolveContext *ctx, MipRowCover *cover) {
  const int groups = cover->groups;
  cover->min_entry.assign(static_cast<size_t>(groups), -1);
  cover->max_entry.assign(static_cast<size_t>(groups), -1);
  cover->extreme.assign(static_cast<size_t>(groups), kNoExtreme);
  double c0 = ctx->rhs[cover->row];
  std::vector<int> live;
  for (int k = 0; k < cover->length; ++k) {
    if (cover->group[k] == 0) continue;
    if (ctx->col_status[mipgub_entry_column(ctx, *cover, k)] < 0) continue;
    live.push_back(k);
    // A complemented member is rewritten as a x = a - a (1 - x), and the constant a goes to the
    // right. For -3x in a row with right-hand side 4, c0 becomes 7 and the literal coefficient is
    // 3.
    if (cover->type[k] < 0) c0 -= mipgub_entry_coef(ctx, *cover, k);
  }
  for (int k : live) {
    const int g = cover->group[k] - 1;
    const double v = mipgub_literal_coef(ctx, *cover, k);
    if (v < cover->extreme[g]) {
      cover->extreme[g] = v;
      cover->min_entry[g] = k;
    }
  }
  // The array served as scratch for the minimum and is refilled, since it has to end up holding
  // the largest coefficients.
  std::fill(cover->extreme.begin(), cover->extreme.end(), -kNoExtreme);
  for (int k : live) {
    const int g = cover->group[k] - 1;
    const double v = mipgub_literal_coef(ctx, *cover, k);
    if (v > cover->extreme[g]) {
      cover->extreme[g] = v;
      cover->max_entry[g] = k;
    }
  }
  cover->max_slack = cover->min_slack = c0;
  for (int g = 1; g <= cover->clique_groups; ++g) {
    // For 3x + 2y + z <= 4 with x and y in one packing group, the largest activity is 3 + 1, so
    // the slack is 0; the plain sum 6 would give -2.
    cover->max_slack -= mipgub_group_max_value(ctx, *cover, g);
    cover->min_slack -= mipgub_group_min_value(ctx, *cover, g);
  }
  // A singleton whose column was removed sits in the right-hand side: finite on both sides.
  cover->finite_max = cover->finite_min = 0;
  for (int k = 0; k < cover->length; ++k) {
    if (cover->group[k] <= cover->clique_groups) continue;
    const int j = mipgub_entry_column(ctx, *cover, k);
    if (ctx->col_status[j] < 0) {
      ++cover->finite_max;
      ++cover->finite_min;
      continue;
    }
    const double a = mipgub_entry_coef(ctx, *cover, k);
    const double l = ctx->lower[j], u = ctx->upper[j];
    const double high = a > 0 ? u : l, low = a > 0 ? l : u;
    // An infinite bound is left out of the slack and of the count. A slack is a true bound only
    // when its count equals the number of singleton groups.
    if (std::fabs(high) < kActivityInfinity) {
      cover->max_slack -= a * high;
      ++cover->finite_max;
    }
    if (std::fabs(low) < kActivityInfinity) {
      cover->min_slack -= a * low;
      ++cover->finite_min;
    }
  }
}

void mipgub_cover_drop_column(const MipPresolveContext *ctx, const MipCliqueListIndex &index,
                              MipRowCliqueShared *shared, const MipRowCover &cover, int j) {
  // A grouped column already left its lists' counts when it joined, so only an ungrouped one, with
  // a negative position, takes them down here.
  if (shared->position[j] < 0) drop_counts(ctx, index, shared, cover.row, j);
  shared->position[j] = 0;
}

void mipgub_cover_clear(MipRowCliqueShared *shared, MipRowCover *cover) {
  // Only the entries this row set are reset, so the cost follows the size of the row and not that
  // of the model.
  for (int j : cover->seen) shared->position[j] = 0;
  for (int L : cover->touched) shared->list_count[L] = 0;
  cover->seen.clear();
}
