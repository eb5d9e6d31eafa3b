// The clique pass of the MIP presolve.
#include "mippresolve/mip_clique_pass.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_binary_rows.h"
#include "mippresolve/mip_clique_extension.h"
#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_row_clique_reduce.h"
#include "mippresolve/mip_singleton_columns.h"
#include "model/callback_dispatch.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kProgressInterval = 300;
constexpr int kAttemptsPerRow = 10;
constexpr int kExtensionRounds = 3;
constexpr int kSpareSlots = 1000;
// The tag of the fixings the extension's second look listed, made at the end of the pass.
constexpr int kDeferredFixingTag = 4332;

bool final_result(int r) {
  return r < 0 || r > 2;
}

struct PassState {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipCliquePassArgs &args;
  CliqueIndex index;
  CliqueBoundRowWork bound_work;
  std::vector<int> fixed;  // the follow-up's list: room for every column
  std::vector<int> work;
  int changed = 0;
  int gub_changed = 0;  // the extension changed a packing row
};

// What the extension of the packing rows keeps over its calls.
struct ExtensionWork {
  std::vector<int> lit_mark, share_count, col_scratch, row_scratch, space;
  std::vector<int> fixed;  // room for every column, then the cover-row list
  int fixed_count = 0;
  int rewrite = 0;
  int use_matrix = 0;
  int longest = 0;  // the longest stored row
  // The rows worked on and how much they grew, for the one room reservation of a call.
  int processed = 0, grown = 0, growth = 0;
  bool reserved = false;
};

bool within_limit(const PassState &s, int i) {
  return s.args.row_size_limit < 0 || s.ctx->lp->term_count[i] <= s.args.row_size_limit;
}

bool row_taken(const PassState &s, int i) {
  const BbLpData *lp = s.ctx->lp;
  return !mippresl_row_deleted(lp, i) && !mippresl_row_excluded(lp, i) && within_limit(s, i);
}

// 0 go on, kPassStopped, or kPassTimeLimit.
int progress(const PassState &s, int position) {
  if (position % kProgressInterval != 0) return 0;
  const int answer =
      callback_dispatch(s.counters->model, s.counters->start, s.args.time_limit, kLocMip, 0);
  if (answer < 0) return kPassStopped;
  return answer > 0 ? kPassTimeLimit : 0;
}

// The rows of the listed columns go through the row step after a change.
int follow_up(PassState *s, const std::vector<int> &columns) {
  if (columns.empty()) return kPassNoChange;
  s->fixed.assign(columns.begin(), columns.end());
  s->fixed.resize(columns.size() + static_cast<size_t>(s->ctx->lp->col_count));
  MipFixedColumns list{s->fixed.data(), static_cast<int>(columns.size())};
  return mipgub_follow_fixings(s->ctx, s->stack, s->ctx->tolerances, s->counters, &list, 0,
                               s->work.data(), static_cast<int>(s->work.size()));
}

// The single live column of row i, or -1.
int single_live_column(const PassState &s, int i) {
  const SparseMatrix *rw = s.ctx->lp->row_matrix;
  int col = -1, count = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (rw->value[p] == 0.0 || s.ctx->col_status[rw->index[p]] < 0) continue;
    col = rw->index[p];
    ++count;
  }
  return count == 1 ? col : -1;
}

// After row i changed (result r, the removed columns listed): when the row went through a
// change that may have left columns in it alone, or nothing was removed and it kept a single
// entry, its single-row columns go to the singleton-column reduction, and the columns that
// removed are listed; an entry left alone lists its column. Then the rows of the listed
// columns go through the row step.
int follow_row(PassState *s, int i, int r, std::vector<int> removed) {
  MipPresolveContext *ctx = s->ctx;
  if (mippresl_row_deleted(ctx->lp, i)) return follow_up(s, removed);
  const int single = single_live_column(*s, i);
  if (r == kPassRepeat || (r < kPassRepeat && removed.empty() && single >= 0)) {
    const SparseMatrix *rw = ctx->lp->row_matrix;
    const std::vector<int> cols(rw->index + rw->start[i], rw->index + rw->start[i + 1]);
    for (int j : cols) {
      if (ctx->col_status[j] != 1) continue;
      const int c = mippresl_singleton_column(ctx, s->stack, ctx->tolerances, s->counters, 0, j, 0,
                                              static_cast<int>(s->work.size()), s->work.data(),
                                              nullptr, nullptr);
      if (final_result(c)) return c;
      if (ctx->col_status[j] < 0) removed.push_back(j);
    }
    const int left = single_live_column(*s, i);
    if (removed.empty() && left >= 0) removed.push_back(left);
  }
  return follow_up(s, removed);
}

// A row over binaries with general coefficients is tightened from the row alone while that
// changes it.
int tighten_binary_row(PassState *s, int i) {
  int outcome = kPassNoChange;
  for (int attempt = 0; attempt < kAttemptsPerRow; ++attempt) {
    if (s->ctx->lp->row_class[i] != kRowBinaryKnapsack || mippresl_row_deleted(s->ctx->lp, i))
      break;
    s->fixed.assign(static_cast<size_t>(s->ctx->lp->col_count), 0);
    MipFixedColumns list{s->fixed.data(), 0};
    const int r =
        mipgub_tighten_binary_row(s->ctx, i, s->stack, s->ctx->tolerances, s->counters, &list,
                                  s->work.data(), static_cast<int>(s->work.size()));
    if (final_result(r)) return r;
    if (r == kPassNoChange) break;
    outcome = kPassChanged;
  }
  return outcome;
}

// The removed columns among those the reduction changed.
std::vector<int> removed_columns(const PassState &s, const std::vector<int> &changed) {
  std::vector<int> out;
  for (int j : changed)
    if (s.ctx->col_status[j] < 0) out.push_back(j);
  return out;
}

// One row against the cliques, retried while it changes.
int reduce_row(PassState *s, MipRowCliqueRun *run, int i) {
  for (int attempt = 0; attempt < kAttemptsPerRow; ++attempt) {
    if (!row_taken(*s, i) || !mipgub_clique_reduced_class(s->ctx->lp->row_class[i])) return kPassNoChange;
    const int r = mipgub_row_clique_reduce(run, i);
    const std::vector<int> removed = removed_columns(*s, run->changed_cols);
    for (int j : run->changed_cols) run->col_marks[j] = 0;
    run->changed_cols.clear();
    if (final_result(r)) return r;
    if (r == kPassNoChange) return kPassNoChange;
    s->changed = 1;
    const int f = follow_row(s, i, r, removed);
    if (final_result(f)) return f;
    const int t = tighten_binary_row(s, i);
    if (final_result(t)) return t;
    if (r != 2 && f == kPassNoChange && t == kPassNoChange) return kPassNoChange;
  }
  return kPassNoChange;
}

int reduce_rows(PassState *s, MipRowCliqueRun *run) {
  for (int i = 0; i < s->ctx->lp->row_count; ++i) {
    const int p = progress(*s, i);
    if (p) return p;
    const int r = reduce_row(s, run, i);
    if (final_result(r)) return r;
  }
  return kPassNoChange;
}

int tighten_aggregated_rows(PassState *s) {
  const BbLpData *lp = s->ctx->lp;
  for (int k = 0; k < lp->row_count; ++k) {
    if (lp->row_class[k] != kRowOddBinaryForcing || !row_taken(*s, k)) continue;
    const int r =
        mipgub_tighten_aggregated_row(s->ctx, s->stack, s->counters, &s->index, k, &s->bound_work);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    s->index.kill_pair_cliques(k);
    s->changed = 1;
    const int j = mippresl_row_deleted(lp, k) ? -1 : single_live_column(*s, k);
    if (j >= 0) {
      const int g = follow_up(s, {j});
      if (final_result(g)) return g;
    }
    const int f = follow_up(s, s->bound_work.fixed);
    if (final_result(f)) return f;
  }
  return kPassNoChange;
}

// The second look of the rows the row reductions marked.
int second_look(PassState *s, MipRowCliqueRun *run) {
  if (run->deferred.count == 0) return kPassNoChange;
  run->apply = 1;
  run->first_sweep = 0;
  for (int i = 0; i < s->ctx->lp->row_count; ++i) {
    if (!run->deferred.marked[i] || !row_taken(*s, i)) continue;
    const int r = mipgub_row_clique_reduce(run, i);
    for (int j : run->changed_cols) run->col_marks[j] = 0;
    run->changed_cols.clear();
    if (final_result(r)) return r;
    if (r != kPassNoChange) s->changed = 1;
  }
  return kPassNoChange;
}

// ---- The extension of the packing rows ----------------------------------------------------

MipCliqueIndexView view_of(CliqueIndex *index) {
  MipCliqueIndexView v;
  v.slot_count = static_cast<int>(index->entries.size());
  v.entries = index->entries.data();
  v.slot_of_row = index->slot_of_row.data();
  v.col_start = index->col_start.data();
  v.col_slots = index->col_slots.data();
  return v;
}

int stored_length(const BbLpData *lp, int i) {
  return lp->row_matrix->start[i + 1] - lp->row_matrix->start[i];
}

void extension_setup(const PassState &s, ExtensionWork *x) {
  const BbLpData *lp = s.ctx->lp;
  const size_t n = static_cast<size_t>(lp->col_count), m = static_cast<size_t>(lp->row_count);
  x->lit_mark.assign(n, 0);
  x->share_count.assign(std::max(s.index.entries.size(), m), 0);
  x->col_scratch.assign(n, 0);
  x->row_scratch.assign(m, 0);
  x->fixed.assign(n + m, 0);
  for (int i = 0; i < lp->row_count; ++i) x->longest = std::max(x->longest, stored_length(lp, i));
}

// The work room of one call: what the extension asks for row p, with the room its covering,
// append and shortening steps take from behind it (the row's length for each, the longest
// row for the append).
int extension_room(const PassState &s, const ExtensionWork &x, const MipCliqueIndexView &view,
                   int p) {
  return mipgub_extension_work_needed(s.ctx, view, x.use_matrix, p) +
         3 * stored_length(s.ctx->lp, p) + x.longest;
}

int extend_row(PassState *s, ExtensionWork *x, int p, int deferred, int *merged) {
  MipCliqueExtensionArgs a;
  a.row = p;
  a.index = view_of(&s->index);
  const int need = extension_room(*s, *x, a.index, p);
  if (static_cast<int>(x->space.size()) < need) x->space.assign(static_cast<size_t>(need), 0);
  a.lit_mark = x->lit_mark.data();
  a.share_count = x->share_count.data();
  a.col_scratch = x->col_scratch.data();
  a.row_scratch = x->row_scratch.data();
  a.work = x->space.data();
  a.work_room = static_cast<int>(x->space.size());
  a.deferred = deferred;
  a.use_matrix = x->use_matrix;
  a.fixed_list = x->fixed.data();
  a.fixed_count = &x->fixed_count;
  a.rewrite_flag = &x->rewrite;
  a.merged_flag = merged;
  return mipgub_extend_clique_by_neighbours(s->ctx, s->stack, s->counters, a);
}

// A result of the extension that ends the pass: infeasible, out of memory, or a callee's code
// above 2 other than the shortening's 4.
bool final_extension(int r) {
  return r < 0 || r == kPassNoMemory || r > 4;
}

// The live packing rows of the index: equations first, the longest first, then inequalities
// from the shortest.
std::vector<int> gub_order(const PassState &s) {
  const BbLpData *lp = s.ctx->lp;
  std::vector<std::pair<int, int>> keyed;
  for (int e : s.index.entries) {
    if (e < 0 || !mipgub_is_gub_row(lp, e)) continue;
    keyed.push_back({lp->row_sense[e] == kSenseEqual ? -lp->term_count[e] : lp->term_count[e], e});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<int> rows;
  for (const auto &k : keyed) rows.push_back(k.second);
  return rows;
}

// The columns the extension fixed (plain column numbers) that are removed by now.
std::vector<int> listed_removed(const PassState &s, const ExtensionWork &x) {
  std::vector<int> out;
  for (int t = 0; t < x.fixed_count; ++t) {
    const int j = x.fixed[static_cast<size_t>(t)];
    if (j >= 0 && j < s.ctx->lp->col_count && s.ctx->col_status[j] < 0) out.push_back(j);
  }
  return out;
}

// Whether the rows grew enough to reserve room for the next ones, once per call.
bool room_wanted(const PassState &s, const ExtensionWork &x) {
  if (x.reserved) return false;
  const int g = x.growth, n = x.processed, k = x.grown;
  if (g > 0 && (s.ctx->lp->row_count < 100 ||
                (g > 500 && (g / (n + 1) > 10 || (n > 50 && g > 2 * k + 2) || g > 2000))))
    return true;
  return k > 50 && 2 * k > n;
}

// Gives every live binary of two or more cliques col_request free slots in the column-wise
// copy and every live packing row row_request in the row-wise copy, with spare room behind
// the last vector of each.
int reserve_room_in(SparseMatrix *m, const std::vector<int> &extra) {
  if (!lmatrix_reserve_per_vector(m, extra.data())) return 0;
  if (m->nz_capacity - m->start[m->num_vectors] < kSpareSlots &&
      !lmatrix_resize_nnz(m, m->nz_capacity + kSpareSlots))
    return 0;
  return 1;
}

int reserve_clique_room(PassState *s, int col_request, int row_request) {
  MipPresolveContext *ctx = s->ctx;
  BbLpData *lp = ctx->lp;
  std::vector<int> extra(static_cast<size_t>(lp->col_count), 0);
  for (int j = 0; j < lp->col_count; ++j)
    if (ctx->col_status[j] >= 0 && mippresl_unit_binary(ctx, j) &&
        s->index.col_start[j + 1] - s->index.col_start[j] > 1)
      extra[static_cast<size_t>(j)] = col_request;
  if (!reserve_room_in(lp->col_matrix, extra)) return 0;
  extra.assign(static_cast<size_t>(lp->row_count), 0);
  for (int i = 0; i < lp->row_count; ++i)
    if (mipgub_is_gub_row(lp, i)) extra[static_cast<size_t>(i)] = row_request;
  return reserve_room_in(lp->row_matrix, extra);
}

// The requests follow the observed growth and the ratio of rows to binaries.
void reserve_for_growth(PassState *s, ExtensionWork *x) {
  x->reserved = true;
  const int rows = s->counters->rows, binaries = s->counters->bin_cols;
  const int l = std::max(5, 4 * x->growth / std::max(1, x->grown));
  int m = std::min(l, 50), n = 10;
  if (rows > 100 * binaries) {
    n = 50;
    m = std::min(m, 40);
  } else if (rows > 10 * binaries) {
    n = 30;
    m = std::min(m, 30);
  } else if (binaries > 100 * rows) {
    m = std::min(l, 100);
  } else if (binaries > 10 * rows) {
    n = 20;
    m = std::min(l, 75);
  }
  // Reserving only saves the insertions their own moves: a refusal changes nothing else.
  if (mippresl_compact_columns(s->ctx->lp, s->ctx->col_status, 1)) reserve_clique_room(s, n, m);
}

// Row p before its extension: a single live entry sends its column's rows to the row step, and
// with the doubleton switch an equation of two entries goes to the doubleton reduction.
int prepare_row(PassState *s, int p) {
  const int j = single_live_column(*s, p);
  if (j >= 0) return follow_up(s, {j});
  const BbLpData *lp = s->ctx->lp;
  if (!s->args.doubleton_equations || lp->row_sense[p] != kSenseEqual ||
      mipgub_live_count(lp, p) != 2)
    return kPassNoChange;
  return mippresl_doubleton_equation(s->ctx, s->stack, s->ctx->tolerances, s->counters, p, nullptr,
                                     nullptr, s->work.data(), static_cast<int>(s->work.size()));
}

// Extends packing row p while that changes it. Sets *productive when a call changed the model.
int extend_gub_row(PassState *s, ExtensionWork *x, int p, bool *productive) {
  const BbLpData *lp = s->ctx->lp;
  const int before = stored_length(lp, p);
  ++x->processed;
  for (int attempt = 0; attempt < kAttemptsPerRow; ++attempt) {
    if (!row_taken(*s, p) || !mipgub_is_gub_class(lp->row_class[p])) break;
    int merged = 0;
    const int r = extend_row(s, x, p, 0, &merged);
    if (final_extension(r)) return r;
    if (r > 0 || merged) {
      *productive = true;
      x->use_matrix = 1;
    }
    if (r == 0) break;
    const int slot = s->index.slot_of_row[p] - 1;
    if (slot >= 0 && s->index.entries[slot] == p) s->index.kill(slot);
    s->gub_changed = 1;
    s->changed = 1;
    const int f = follow_row(s, p, r, listed_removed(*s, *x));
    if (final_result(f)) return f;
    if (mippresl_row_deleted(lp, p) || (r == 1 && !merged && f == kPassNoChange)) break;
  }
  if (!mippresl_row_deleted(lp, p) && stored_length(lp, p) > before) {
    ++x->grown;
    x->growth += stored_length(lp, p) - before;
    x->longest = std::max(x->longest, stored_length(lp, p));
  }
  return kPassNoChange;
}

int extension_rounds(PassState *s, ExtensionWork *x) {
  const std::vector<int> order = gub_order(*s);
  for (int round = 0; round < kExtensionRounds; ++round) {
    if (round > 0) x->use_matrix = 1;
    bool productive = false;
    for (size_t t = 0; t < order.size(); ++t) {
      const int p = order[t];
      const int g = progress(*s, static_cast<int>(t));
      if (g) return g;
      if (!row_taken(*s, p)) continue;
      const int pre = prepare_row(s, p);
      if (final_result(pre)) return pre;
      if (pre != kPassNoChange) s->changed = 1;
      const int r = extend_gub_row(s, x, p, &productive);
      if (r) return r;
      if (room_wanted(*s, *x)) reserve_for_growth(s, x);
    }
    if (!productive) break;
  }
  return kPassNoChange;
}

// The fixings the second look listed (+(j + 1) column j at its upper bound, -(j + 1) at its
// lower bound, one entry per column), made once every clique had its look.
int apply_deferred_fixings(PassState *s, ExtensionWork *x) {
  std::vector<int> fixed;
  for (int t = 0; t < x->fixed_count; ++t) {
    const int code = x->fixed[static_cast<size_t>(t)];
    const int j = (code > 0 ? code : -code) - 1;
    if (j < 0 || j >= s->ctx->lp->col_count || s->ctx->col_status[j] < 0) continue;
    const int r = mipgub_fix_literal(s->ctx, s->stack, s->counters, {j, 1}, code > 0 ? 1 : 0, 1,
                                     kDeferredFixingTag);
    if (r < 0 || r == kPassNoMemory) return r;
    if (r == kPassChanged) fixed.push_back(j);
  }
  x->fixed_count = 0;
  if (fixed.empty()) return kPassNoChange;
  s->changed = 1;
  const int f = follow_up(s, fixed);
  return final_result(f) ? f : kPassNoChange;
}

// The second look of the packing rows when a shortening asked for it: fixings are listed only.
int extension_second_look(PassState *s, ExtensionWork *x) {
  x->fixed_count = 0;
  for (size_t slot = 0; slot < s->index.entries.size(); ++slot) {
    for (int attempt = 0; attempt < kAttemptsPerRow; ++attempt) {
      const int p = s->index.entries[slot];
      if (p < 0 || !row_taken(*s, p)) break;
      int merged = 0;
      const int r = extend_row(s, x, p, 1, &merged);
      if (final_extension(r)) return r;
      if (r == 1 || r == 2) s->index.kill(static_cast<int>(slot));
      if (r > 0) s->changed = 1;
      if (r <= 3) break;
    }
  }
  return apply_deferred_fixings(s, x);
}

int extend_gub_rows(PassState *s) {
  ExtensionWork x;
  extension_setup(*s, &x);
  const int r = extension_rounds(s, &x);
  if (r) return r;
  if (x.rewrite && s->args.second_look && !s->gub_changed) return extension_second_look(s, &x);
  return kPassNoChange;
}

int live_rows_of_class(const BbLpData *lp, int a, int b) {
  int count = 0;
  for (int i = 0; i < lp->row_count; ++i)
    if (!mippresl_row_deleted(lp, i) && (lp->row_class[i] == a || lp->row_class[i] == b)) ++count;
  return count;
}

int run_steps(PassState *s) {
  MipRowCliqueRun run;
  if (s->args.row_reductions) {
    run.ctx = s->ctx;
    run.stack = s->stack;
    run.counters = s->counters;
    run.coef_switch = s->args.coef_switch;
    mipgub_row_clique_setup(&run);
    const int r = reduce_rows(s, &run);
    if (r) return r;
  }
  const int a = tighten_aggregated_rows(s);
  if (a) return a;
  const int e = extend_gub_rows(s);
  if (e) return e;
  if (s->args.row_reductions && s->args.second_look && !s->gub_changed) return second_look(s, &run);
  return kPassNoChange;
}

}  // namespace

void mipgub_build_clique_index(MipPresolveContext *ctx, CliqueIndex *index) {
  BbLpData *lp = ctx->lp;
  for (int i = 0; i < lp->row_count; ++i)
    if (mippresl_row_deleted(lp, i)) lp->row_class[i] = kRowClassDeleted;
  MipCliqueListIndex lists;
  mipgub_build_list_index(ctx, &lists);
  index->nrows = lp->row_count;
  index->entries = std::move(lists.list_row);
  index->col_start = std::move(lists.start);
  index->col_slots = std::move(lists.incidence);
  index->slot_of_row.assign(static_cast<size_t>(lp->row_count), 0);
  for (int slot = static_cast<int>(index->entries.size()) - 1; slot >= 0; --slot)
    index->slot_of_row[index->row_of(slot)] = slot + 1;
}

int mipgub_clique_pass(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       const MipCliquePassArgs &args) {
  const BbLpData *lp = ctx->lp;
  if (live_rows_of_class(lp, kRowSetPacking, kRowSetPackingReversed) +
          live_rows_of_class(lp, kRowOddBinaryForcing, kRowOddBinaryForcing) <
      1)
    return kPassNoChange;
  PassState s{ctx, stack, counters, args, {}, {}, {}, {}, 0, 0};
  mipgub_build_clique_index(ctx, &s.index);
  if (s.index.entries.empty()) return kPassNoChange;
  mipgub_clique_bound_work_setup(ctx, s.index, &s.bound_work);
  s.work.assign(static_cast<size_t>(2 * (lp->col_count + lp->row_count)), 0);
  const int r = run_steps(&s);
  if (r == kPassTimeLimit) return s.changed ? kPassChanged : kPassNoChange;
  if (r) return r;
  return s.changed ? kPassChanged : kPassNoChange;
}
