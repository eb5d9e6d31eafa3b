// Parallel integer columns of one pattern: subgroups, dominance, unit shifts and merges.
#include "mippresolve/mip_parallel_integers.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_duplicate_columns.h"
#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// A merged bound this close above (below) a whole number is taken as that number.
constexpr double kWholeSlack = 1e-5;
// Two binaries merge only when the first has this many alike partners after it.
constexpr int kBinaryMergeMatches = 11;
// The pairwise rule looks at every pair of a subgroup only below this size.
constexpr int kPairGroupLimit = 100;
// A merge over bounds this large leaves its rows' sums to be recomputed.
constexpr double kLargeBound = 1e11;

const MipPresolveTolerances kDefaults{};

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

double first_coef(const BbLpData *lp, int j) {
  return lp->col_matrix->value[lp->col_matrix->start[j]];
}

double coef_in_row(const BbLpData *lp, int j, int r) {
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == r) return cw->value[p];
  return 0.0;
}

// The integer range of column j (upper minus lower), as a double.
double int_range(const MipPresolveContext *ctx, int j) {
  const int k = mippresl_integer_index(ctx, j);
  return static_cast<double>(ctx->ip->int_upper[k]) - ctx->ip->int_lower[k];
}

bool fixed(const MipPresolveContext *ctx, int j) {
  return int_range(ctx, j) <= 0;
}

double whole_lower(double v) {
  if (v <= -kActivityInfinity) return v;
  const double below = std::floor(v);
  return v - below <= kWholeSlack ? below : std::ceil(v);
}

double whole_upper(double v) {
  if (v >= kActivityInfinity) return v;
  const double above = std::ceil(v);
  return above - v <= kWholeSlack ? above : std::floor(v);
}

int as_int_lower(double v) {
  return v > kIntLowerInfinite ? static_cast<int>(v) : kIntMinusInfinity;
}
int as_int_upper(double v) {
  return v < kIntUpperInfinite ? static_cast<int>(v) : kIntPlusInfinity;
}

// Rotates slot `from` of a per-integer array (stride values a slot) to slot `to`, the slots
// between moving one place toward `from`.
template <typename T>
void move_slot(T *values, size_t size, int from, int to, int stride) {
  const size_t lo = static_cast<size_t>(std::min(from, to)) * stride;
  const size_t hi = static_cast<size_t>(std::max(from, to) + 1) * stride;
  if (!values || size < hi || from == to) return;
  if (from < to)
    std::rotate(values + lo, values + lo + stride, values + hi);
  else
    std::rotate(values + lo, values + hi - stride, values + hi);
}

// Moves integer slot `from` to `to` in every per-integer array and renumbers the map.
void move_integer_slot(MipPresolveContext *ctx, int from, int to) {
  BbIpData &ip = *ctx->ip;
  mippresl_for_each_integer_array(ctx, [&](auto *values, size_t size, int stride) {
    move_slot(values, size, from, to, stride);
  });
  for (int q = std::min(from, to); q <= std::max(from, to); ++q) ip.int_map[ip.int_col_list[q]] = q;
}

// Column j, no longer 0-1, leaves the binary part of the integer list for its place by column
// among the general integers.
void leave_binaries(MipPresolveContext *ctx, int j) {
  BbIpData &ip = *ctx->ip;
  const int last_binary = ip.bin_count - 1;
  move_integer_slot(ctx, ip.int_map[j], last_binary);
  --ip.bin_count;
  const auto begin = ip.int_col_list.begin();
  const int place = static_cast<int>(
      std::upper_bound(begin + ip.bin_count + 1, begin + ip.int_col_count, j) - begin - 1);
  move_integer_slot(ctx, ip.bin_count, place);
}

bool keeps_row_class(int cls) {
  return cls == kRowSkipped || cls == kRowContinuous || cls == kRowContinuousUniform;
}

bool any_large_bound(const MipPresolveContext *ctx, int g, int t) {
  for (double v : {ctx->lower[g], ctx->upper[g], ctx->lower[t], ctx->upper[t]})
    if (std::fabs(v) < kActivityInfinity && std::fabs(v) > kLargeBound) return true;
  return false;
}

// The sums of g's rows lose g's and t's old terms and take t's new one.
void update_rows(MipPresolveContext *ctx, int g, int t, const BbColumnBounds &bg,
                 const BbColumnBounds &old_t, bool stale, bool left_binaries) {
  BbLpData *lp = ctx->lp;
  const BbColumnBounds new_t = mippresl_column_bounds(ctx, t);
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[g]; p < cw->start[g + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, r)) continue;
    const double at = coef_in_row(lp, t, r);
    mippresl_activity_add_bounds(lp, r, cw->value[p], bg.lo, bg.up, bg.lo_finite, bg.up_finite);
    mippresl_activity_add_bounds(lp, r, at, old_t.lo, old_t.up, old_t.lo_finite, old_t.up_finite);
    mippresl_activity_remove_bounds(lp, r, at, new_t.lo, new_t.up, new_t.lo_finite,
                                    new_t.up_finite);
    if (stale) bblpdata_mark_stale(lp, r);
    if (left_binaries && !keeps_row_class(static_cast<unsigned char>(lp->row_class[r])))
      lp->row_class[r] = kRowMixed;
  }
}

// ---- The subgroups ----------------------------------------------------------------------------

struct IntegerGroups {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  const MipPresolveTolerances *settings;
  PresolveCounters *counters;
  int prior_calls;
  const MipDuplicateWork &work;
  double tol;
  bool changed = false;

  bool pairs_allowed() const { return prior_calls == 0; }

  // The pairwise rule on g and t: 0, or 3 out of memory.
  int offer_pair(int g, int t) {
    int cut = 0;
    const int r = mipdup_dominate_integer_pair(g, t, ctx, stack, settings, counters, &cut);
    if (cut) changed = true;
    return r == kPassNoMemory ? kPassNoMemory : kPassNoChange;
  }
};

// Moves list[q] past the end of the list, which shrinks by one.
void drop_at(int q, int *size, int *list) {
  std::swap(list[q], list[*size - 1]);
  --*size;
}

// Gathers the members parallel to the head list[from] right behind it (ratio +-1 first; *units
// counts them with the head) and offers the others to the pairwise rule; removed columns leave
// the list. *end receives the subgroup's end, or -1 when the head was removed. 0 or 3.
int split_subgroup(IntegerGroups *G, int from, int *size, int *list, int *end, int *units) {
  const MipPresolveContext *ctx = G->ctx;
  const int h = list[from];
  *end = from + 1;
  *units = 1;
  for (int q = from + 1; q < *size;) {
    const int j = list[q];
    if (!live(ctx, j)) {
      drop_at(q, size, list);
      continue;
    }
    double ratio;
    if (mipdup_parallel_columns(ctx->lp, h, j, G->tol, &ratio)) {
      std::swap(list[*end], list[q]);
      if (std::fabs(std::fabs(ratio) - 1) < G->tol) std::swap(list[*end], list[from + (*units)++]);
      ++*end;
      ++q;
      continue;
    }
    if (G->pairs_allowed() && !fixed(ctx, h) && !fixed(ctx, j)) {
      if (G->offer_pair(h, j) == kPassNoMemory) return kPassNoMemory;
      if (!live(ctx, h)) {
        *end = -1;
        return kPassNoChange;
      }
      if (!live(ctx, j)) continue;
    }
    ++q;
  }
  return kPassNoChange;
}

// Moves the members after `start` whose first coefficient is the head's or its negative right
// behind group[start]; returns the run's length.
int gather_run(const MipPresolveContext *ctx, double tol, int start, int count, int *group) {
  const double a = std::fabs(first_coef(ctx->lp, group[start]));
  int length = 1;
  for (int q = start + 1; q < count; ++q)
    if (std::fabs(std::fabs(first_coef(ctx->lp, group[q])) - a) <= tol)
      std::swap(group[start + length++], group[q]);
  return length;
}

// The integer unit shift on each run of members of one coefficient magnitude, the first run
// being the subgroup's unit part (`units` long). 0 or 3.
int unit_runs(IntegerGroups *G, int units, int *count, int *group) {
  for (int start = 0, length = units;;) {
    int rest = *count - start;
    const int before = rest;
    const int r = mipdup_integer_unit_shift(G->ctx, G->stack, G->settings, G->counters, length,
                                            &rest, group + start);
    if (r == kPassNoMemory) return r;
    if (r == kPassChanged) G->changed = true;
    *count = start + rest;
    const int next = start + length - (before - rest);
    if (next >= *count) return kPassNoChange;
    start = next;
    length = gather_run(G->ctx, G->tol, start, *count, group);
  }
}

void sort_members(const MipPresolveContext *ctx, int count, const int *group,
                  const MipDuplicateWork &work) {
  for (int k = 0; k < count; ++k) {
    const int j = group[k];
    work.keys[k] = {j, k, ctx->costs[j] * ctx->lp->obj_sense / first_coef(ctx->lp, j)};
  }
  mipdup_sort_keys(work.keys, count);
  for (int k = 0; k < count; ++k) work.factors[k] = first_coef(ctx->lp, work.keys[k].column);
}

// Whether t's cost is f times g's (f = a_g / a_t), so that the pair may merge.
bool costs_agree(const IntegerGroups &G, int g, int t) {
  const MipPresolveContext *ctx = G.ctx;
  const double f = first_coef(ctx->lp, g) / first_coef(ctx->lp, t);
  return std::fabs((ctx->costs[g] - ctx->costs[t] * f) * ctx->lp->obj_sense) <= G.tol;
}

bool unit_ratio(const IntegerGroups &G, int g, int t) {
  const double f = first_coef(G.ctx->lp, g) / first_coef(G.ctx->lp, t);
  return std::fabs(std::fabs(f) - 1) < G.tol;
}

// The alike live partners after binary g at position p (merge candidates), counted up to 11.
int binary_matches(const IntegerGroups &G, int p, int count) {
  const int g = G.work.keys[p].column;
  int matches = 0;
  for (int q = p + 1; q < count && matches < kBinaryMergeMatches; ++q) {
    const int t = G.work.keys[q].column;
    if (!live(G.ctx, t)) continue;
    if (!costs_agree(G, g, t)) break;
    if (unit_ratio(G, g, t)) ++matches;
  }
  return matches;
}

// Each member merged into the first later one of ratio +-1 and equal cost; the pairs met on the
// way go to the pairwise rule. 0 or 3.
int merge_members(IntegerGroups *G, int count) {
  MipPresolveContext *ctx = G->ctx;
  for (int p = 0; p < count; ++p) {
    const int g = G->work.keys[p].column;
    if (!live(ctx, g)) continue;
    const int matches = mippresl_unit_binary(ctx, g) ? binary_matches(*G, p, count) : 0;
    for (int q = p + 1; q < count; ++q) {
      const int t = G->work.keys[q].column;
      if (!live(ctx, t)) continue;
      if (!costs_agree(*G, g, t)) break;
      const bool binaries = int_range(ctx, g) == 1 && int_range(ctx, t) == 1;
      if (unit_ratio(*G, g, t) && (!binaries || matches >= kBinaryMergeMatches)) {
        const double f = first_coef(ctx->lp, g) / first_coef(ctx->lp, t) > 0 ? 1.0 : -1.0;
        if (!mipdup_merge_integer_pair(ctx, G->stack, G->counters, g, t, f)) return kPassNoMemory;
        G->changed = true;
        break;
      }
      if (!G->pairs_allowed()) continue;
      if (G->offer_pair(g, t) == kPassNoMemory) return kPassNoMemory;
      if (!live(ctx, g) || fixed(ctx, g)) break;
    }
  }
  return kPassNoChange;
}

// Every live pair of a small subgroup through the pairwise rule. 0 or 3.
int offer_all_pairs(IntegerGroups *G, int count) {
  if (!G->pairs_allowed() || count >= kPairGroupLimit) return kPassNoChange;
  for (int p = 0; p < count; ++p) {
    const int g = G->work.keys[p].column;
    for (int q = p + 1; q < count && live(G->ctx, g) && !fixed(G->ctx, g); ++q) {
      const int o = G->work.keys[q].column;
      if (!live(G->ctx, o) || fixed(G->ctx, o)) continue;
      if (G->offer_pair(g, o) == kPassNoMemory) return kPassNoMemory;
    }
  }
  return kPassNoChange;
}

void keep_live(const MipPresolveContext *ctx, int *count, int *group) {
  int kept = 0;
  for (int k = 0; k < *count; ++k)
    if (live(ctx, group[k])) group[kept++] = group[k];
  *count = kept;
}

// One proportional subgroup (`count` members in `group`, its first `units` of ratio +-1). 0 or
// 3.
int treat_subgroup(IntegerGroups *G, int count, int units, int *group) {
  MipPresolveContext *ctx = G->ctx;
  int r = mipdup_fix_costlier_columns(ctx, G->stack, G->settings, G->counters, &count, group);
  if (r == kPassNoMemory) return r;
  if (r == kPassChanged) {
    G->changed = true;
    units = 0;
  }
  if (count >= 2 && unit_runs(G, units, &count, group) == kPassNoMemory) return kPassNoMemory;
  keep_live(ctx, &count, group);
  if (count < 2 || count > G->work.capacity) return kPassNoChange;
  sort_members(ctx, count, group, G->work);
  if (merge_members(G, count) == kPassNoMemory) return kPassNoMemory;
  r = mipdup_fix_dominated_members(ctx, G->stack, G->settings, G->counters, count, G->work.keys,
                                   G->work.factors, true, &G->changed);
  if (r == kPassNoMemory) return r;
  return offer_all_pairs(G, count);
}

}  // namespace

int mipdup_merge_integer_pair(MipPresolveContext *ctx, PresolveStack *stack,
                              PresolveCounters *counters, int g, int t, double f) {
  double lo, up;
  mipdup_merged_bounds(ctx, g, t, f, &lo, &up);
  lo = whole_lower(lo);
  up = whole_upper(up);
  if (!mipdup_record_merged_columns(g, t, t, 1, f, ctx->lower, ctx->upper, stack)) return 0;
  const bool stale = any_large_bound(ctx, g, t);
  const BbColumnBounds bg = mippresl_column_bounds(ctx, g), old_t = mippresl_column_bounds(ctx, t);
  mippresl_drop_graph_node(ctx, t);
  mippresl_drop_graph_node(ctx, g);
  ctx->lower[t] = lo;
  ctx->upper[t] = up;
  if (counters) {
    --counters->cols;
    --counters->int_cols;
    counters->nnz -= ctx->col_status[g];
  }
  const bool binary = lo == 0 && up == 1;
  for (int j : {g, t}) {
    if (!ctx->binary_marks || !ctx->binary_marks[j] || (j == t && binary)) continue;
    ctx->binary_marks[j] = 0;
    if (counters) --counters->bin_cols;
  }
  BbIpData &ip = *ctx->ip;
  const bool left_binaries = ip.int_map[t] < ip.bin_count && !binary;
  if (left_binaries) leave_binaries(ctx, t);
  const int k = ip.int_map[t];
  ip.int_lower[k] = as_int_lower(lo);
  ip.int_upper[k] = as_int_upper(up);
  update_rows(ctx, g, t, bg, old_t, stale, left_binaries);
  if (ctx->costs[g] != 0.0 || ctx->costs[t] != 0.0) ctx->lp->obj_flags |= kRowStale;
  ctx->col_status[g] = -1;
  return 1;
}

int mipdup_merge_integer_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int n, int *list, int *room, int prior_calls,
                                 const MipDuplicateWork &work) {
  IntegerGroups G{ctx,
                  stack,
                  settings,
                  counters,
                  prior_calls,
                  work,
                  (settings ? *settings : kDefaults).zero_tol};
  int size = n;
  for (int from = 0; from < size;) {
    if (!live(ctx, list[from])) {
      drop_at(from, &size, list);
      continue;
    }
    int end = 0, units = 0;
    if (split_subgroup(&G, from, &size, list, &end, &units) == kPassNoMemory) return kPassNoMemory;
    if (end < 0) {
      ++from;
      continue;
    }
    const int count = end - from;
    if (count >= 2 && !fixed(ctx, list[from])) {
      std::copy(list + from, list + end, room);
      if (treat_subgroup(&G, count, units, room) == kPassNoMemory) return kPassNoMemory;
    }
    from = end;
  }
  return G.changed ? kPassChanged : kPassNoChange;
}
