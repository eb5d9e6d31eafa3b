// The clique pass of the MIP presolve.
#include "presolve/mip_clique_pass.h"

#include <vector>

#include "model/callback_dispatch.h"
#include "presolve/lp_presolve.h"
#include "presolve/mip_binary_rows.h"
#include "presolve/mip_gub_support.h"
#include "presolve/mip_pass_loop.h"
#include "presolve/mip_row_clique_reduce.h"

namespace {

// The callback is asked at rows 0, 300, 600 and so on, so a model with 700 rows gets three calls
// in the row sweep.
constexpr int kProgressInterval = 300;
constexpr int kAttemptsPerRow = 10;

// Results 0 to 2 let the pass go on; a negative one or one above 2 ends it and is handed up
// unchanged by the helpers below.
bool final_result(int r) {
  return r < 0 || r > 2;
}

// The classes of the rows the clique reduction takes.
bool reduced_class(int row_class) {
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

// Lives for one call of the pass and is shared by its steps; args is a reference, so the caller's
// arguments must outlive it.
struct PassState {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipCliquePassArgs &args;
  CliqueIndex index;
  CliqueBoundRowWork bound_work;
  std::vector<int> fixed;  // the follow-up's list: room for every column
  std::vector<int> work;
  // Set as soon as a reduction changes a row, since the steps return kPassNoChange even after
  // changes that did not end the pass.
  int changed = 0;
};

// A negative limit means no limit; a row with exactly the limit's number of terms is still taken.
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
  // The list starts with the given columns and has col_count spare places behind them: 3 columns
  // in a model of 100 give 103 places, 3 in use. The pointer is taken after the resize, which may
  // move the storage.
  s->fixed.resize(columns.size() + static_cast<size_t>(s->ctx->lp->col_count));
  MipFixedColumns list{s->fixed.data(), static_cast<int>(columns.size())};
  return mipgub_follow_fixings(s->ctx, s->stack, s->ctx->tolerances, s->counters, &list, 0,
                               s->work.data(), static_cast<int>(s->work.size()));
}

// A row over binaries with general coefficients is tightened from the row alone while that
// changes it.
int tighten_binary_row(PassState *s, int i) {
  int outcome = kPassNoChange;
  for (int attempt = 0; attempt < kAttemptsPerRow; ++attempt) {
    // Class and deletion are read again on each attempt, because the previous tightening may have
    // altered either.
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
    if (!row_taken(*s, i) || !reduced_class(s->ctx->lp->row_class[i])) return kPassNoChange;
    const int r = mipgub_row_clique_reduce(run, i);
    const std::vector<int> removed = removed_columns(*s, run->changed_cols);
    // The marks are reset through the list itself, which avoids sweeping all columns, and before
    // any return, so the next row starts with none left from this one.
    for (int j : run->changed_cols) run->col_marks[j] = 0;
    run->changed_cols.clear();
    if (final_result(r)) return r;
    if (r == kPassNoChange) return kPassNoChange;
    s->changed = 1;
    const int f = follow_up(s, removed);
    if (final_result(f)) return f;
    const int t = tighten_binary_row(s, i);
    if (final_result(t)) return t;
    // A result of 2 asks for another attempt by itself; a result of 1 earns one only if the
    // follow-up or the tightening also changed something.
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
    // The class is tested first, so only rows of this one class reach the tightening; each gets a
    // single attempt.
    if (lp->row_class[k] != kRowOddBinaryForcing || !row_taken(*s, k)) continue;
    const int r =
        mipgub_tighten_aggregated_row(s->ctx, s->stack, s->counters, &s->index, k, &s->bound_work);
    if (final_result(r)) return r;
    if (r == kPassNoChange) continue;
    // The row no longer has the form the index was built from, so its pair cliques are dropped
    // before later rows consult the index.
    s->index.kill_pair_cliques(k);
    s->changed = 1;
    const int f = follow_up(s, s->bound_work.fixed);
    if (final_result(f)) return f;
  }
  return kPassNoChange;
}

// The second look of the rows the row reductions marked.
int second_look(PassState *s, MipRowCliqueRun *run) {
  if (run->deferred.count == 0) return kPassNoChange;
  // The run is the one the first sweep used, so its deferred marks are still there; both switches
  // must be set before the reduction reads them.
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

// A row is counted once even when a and b are the same class, which lets a caller ask for a single
// class by passing it twice.
int live_rows_of_class(const BbLpData *lp, int a, int b) {
  int count = 0;
  for (int i = 0; i < lp->row_count; ++i)
    if (!mippresl_row_deleted(lp, i) && (lp->row_class[i] == a || lp->row_class[i] == b)) ++count;
  return count;
}

int run_steps(PassState *s) {
  // Declared outside the branch because the second look needs the state the first sweep left;
  // without row reductions it stays unprepared and is not used.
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
  if (s->args.row_reductions && s->args.second_look) return second_look(s, &run);
  return kPassNoChange;
}

}  // namespace

void mipgub_build_clique_index(MipPresolveContext *ctx, CliqueIndex *index) {
  BbLpData *lp = ctx->lp;
  // Deleted rows take their own class before the lists are built, so that class and deletion
  // agree.
  for (int i = 0; i < lp->row_count; ++i)
    if (mippresl_row_deleted(lp, i)) lp->row_class[i] = kRowClassDeleted;
  MipCliqueListIndex lists;
  mipgub_build_list_index(ctx, &lists);
  index->nrows = lp->row_count;
  index->entries = std::move(lists.list_row);
  index->col_start = std::move(lists.start);
  index->col_slots = std::move(lists.incidence);
  index->slot_of_row.assign(static_cast<size_t>(lp->row_count), 0);
  // Zero means the row has no slot, otherwise the value is slot + 1. Walking backwards lets the
  // lowest slot win: if slots 4, 5 and 6 belong to one row, the last value written is 5.
  for (int slot = static_cast<int>(index->entries.size()) - 1; slot >= 0; --slot)
    index->slot_of_row[index->row_of(slot)] = slot + 1;
}

int mipgub_clique_pass(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                       const MipCliquePassArgs &args) {
  const BbLpData *lp = ctx->lp;
  // This cheap count spares building the index when no live row has one of the three classes.
  if (live_rows_of_class(lp, kRowSetPacking, kRowSetPackingReversed) +
          live_rows_of_class(lp, kRowOddBinaryForcing, kRowOddBinaryForcing) <
      1)
    return kPassNoChange;
  // The values are matched by position, so their order must follow the fields of PassState.
  PassState s{ctx, stack, counters, args, {}, {}, {}, {}, 0};
  mipgub_build_clique_index(ctx, &s.index);
  if (s.index.entries.empty()) return kPassNoChange;
  mipgub_clique_bound_work_setup(ctx, s.index, &s.bound_work);
  s.work.assign(static_cast<size_t>(2 * (lp->col_count + lp->row_count)), 0);
  const int r = run_steps(&s);
  // Running out of time is not passed on: the caller learns only whether anything changed, while
  // other nonzero results, such as a stop, go through as they are.
  if (r == kPassTimeLimit) return s.changed ? kPassChanged : kPassNoChange;
  if (r) return r;
  return s.changed ? kPassChanged : kPassNoChange;
}
