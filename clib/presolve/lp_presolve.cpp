// The LP presolve driver: set-up, the slack steps, the pass rounds, the log and the progress
// checks.
#include "presolve/lp_presolve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "mipdata/bblpdata_activity.h"
#include "model/callback_dispatch.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_passes.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/lp_reduced_model.h"
#include "presolve/presolve_matrix.h"

namespace {

// The builder as the pass table calls it; a failed load counts as running out of memory, and
// the model half built goes again.
int build_reduced(LpPresolveContext *ctx, PresolveCounters *, SolverModel **reduced) {
  int outcome = kReducedNothingRemoved;
  const int rc = genpre_build_reduced_model(reduced, ctx->stack->model, ctx->stack, ctx, &outcome);
  if (rc == 0) return outcome;
  if (*reduced) model_delete(reduced);
  return kPassNoMemory;
}

constexpr GenprePasses kDefaultPasses = {.row_pass = genpre_row_pass,
                                         .column_pass = genpre_column_pass,
                                         .forcing_rows = genpre_forcing_rows,
                                         .fix_forced_columns = genpre_fix_forced_columns,
                                         .dual_bounds = geneli_dual_bounds_pass,
                                         .duplicate_rows = geneli_duplicate_rows,
                                         .duplicate_columns = geneli_duplicate_columns,
                                         .elimination = geneli_screened_elimination_pass,
                                         .quadratic_substitution = genpre_quadratic_substitution,
                                         .build_reduced_model = build_reduced};
const GenprePasses *g_passes = &kDefaultPasses;

// Stop codes of a dispatch, pending until the loop that saw them returns.
constexpr int kStopUser = 4;
constexpr int kStopTime = 5;

struct Run {
  SolverModel *model;
  LpPresolveContext *ctx;
  PresolveCounters counters;
  const GenprePasses *passes;
  int level;
  int fill_limit;
  int print_level;
  double time_limit;
  int stop;
  int pass_count;
  int last_pass;

  bool has(int bit) const { return (level & bit) != 0; }
};

void log_text(const Run &r, const char *text) {
  if (r.print_level > 0 && r.model->log_cb) r.model->log_cb(r.model, text, r.model->log_cb_data);
}

void write_statistics(Run &r) {
  int32_t *s = r.model->presolve_counters;
  s[0] = r.pass_count;
  s[1] = r.last_pass;
  s[2] = r.counters.rows;
  s[3] = r.counters.cols;
  s[4] = r.counters.nnz;
  s[5] = r.counters.int_cols;
}

// Dispatches progress at the presolve's location; a stop becomes pending.
void dispatch(Run &r, double time_limit, int force) {
  const int d = callback_dispatch(r.model, r.counters.start, time_limit, kLocPresolve, force);
  if (d < 0) r.stop = kStopUser;
  if (d > 0) r.stop = kStopTime;
}

void log_line(Run &r, const char *tag) {
  const PackedTimeStamp now = tstamp_now();
  const PackedTimeStamp spent = tstamp_diff(&now, &r.counters.start);
  const int cs = std::max(0, tstamp_centiseconds(spent));
  char line[128];
  std::snprintf(line, sizeof line, "\n %s      %6u     %6u     %8u      %d.%02d", tag,
                static_cast<unsigned>(r.counters.rows), static_cast<unsigned>(r.counters.cols),
                static_cast<unsigned>(r.counters.nnz), cs / 100, cs % 100);
  log_text(r, line);
}

// A logged pass: the line, the statistics, then the forced dispatch.
void log_pass(Run &r, const char *tag, int bit, double time_limit) {
  log_line(r, tag);
  ++r.pass_count;
  r.last_pass = bit;
  write_statistics(r);
  dispatch(r, time_limit, 1);
}

int compact_columns(Run &r) {
  return mippresl_compact_columns(&r.ctx->lp, r.ctx->col_status, 1);
}

// Compacts the column-wise copy and rebuilds both copies, so that every column lists its rows
// in ascending order.
int compact_both(Run &r) {
  return compact_columns(r) && presolve_rebuild_colwise(&r.ctx->lp);
}

// compact_both for copies that are in step and hold every column in ascending row order (as
// the record is made): when the compaction drops nothing, the copies already are what the
// rebuilds would make of them, and the transposes are left out. On an LP the presolve cannot
// reduce they were a sixth of its work.
int compact_in_step(Run &r) {
  BbLpData &lp = r.ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  const bool packed = cw->start[0] == 0;
  const int held = cw->start[cw->num_vectors];
  mippresl_compact_columns(&lp, r.ctx->col_status, 0);
  if (packed && cw->start[cw->num_vectors] == held) return 1;
  return presolve_rebuild_rowwise(&lp) && presolve_rebuild_colwise(&lp);
}

int bound_pass(Run &r) {
  LpPresolveContext *ctx = r.ctx;
  return (ctx->basis_flag || ctx->col_basis) ? r.passes->forcing_rows(ctx, &r.counters)
                                             : r.passes->fix_forced_columns(ctx, &r.counters);
}

// The row and column passes until neither asks for more, then the bound pass; returns 0, 3,
// or a negative result. *doubleton_acted reports a doubleton elimination of the row pass.
// `compacted`: the copies are compacted, in step and ordered on entry, so there is nothing to
// compact (as the slack step leaves them).
int singleton_loop(Run &r, int eli_started, int first, bool compacted, int *out_changed,
                   int *doubleton_acted) {
  LpPresolveContext *ctx = r.ctx;
  *out_changed = 0;
  *doubleton_acted = 0;
  if (!compacted && !compact_columns(r)) return kPassNoMemory;
  bool any = false;
  for (;;) {
    bool unbounded = false, sweep = false;
    for (int i = 0;; ++i) {
      bool repeat = false;
      int acted = 0;
      const int g = r.passes->row_pass(ctx, &r.counters, i == 0, 0, eli_started, &acted);
      if (acted) *doubleton_acted = 1;
      if (g == kPassUnbounded) {
        unbounded = true;
        break;
      }
      if (g < 0 || g == kPassNoMemory) return g;
      sweep = sweep || g > 0;
      repeat = g == kPassRepeat;
      if (!first) {
        const int h = r.passes->column_pass(ctx, &r.counters, i == 0);
        if (h < -ctx->lp.col_count) {
          unbounded = true;
          break;
        }
        if (h < 0) return kPassInfeasible;
        if (h == kPassNoMemory) return h;
        sweep = sweep || h > 0;
        repeat = repeat || h == kPassRepeat;
      }
      if (!repeat && i >= 1) break;
    }
    if (unbounded) {
      if (!r.has(kPassBounds)) return kPassUnbounded;
      const int b = bound_pass(r);
      if (b < 0 || b == kPassNoMemory) return b < 0 ? kPassInfeasible : b;
      return kPassUnbounded;
    }
    any = any || sweep;
    if (sweep) {
      log_pass(r, "sp1", kPassSingletons, r.time_limit);
      if (r.stop) return 0;
    }
    const bool bounds = !first && r.has(kPassBounds);
    const int b = bounds ? bound_pass(r) : kPassNoChange;
    dispatch(r, r.time_limit, 0);
    if (r.stop) return 0;
    if (b == kPassNoMemory) return b;
    if (b < 0) return kPassInfeasible;
    if (b > 0) {
      log_pass(r, "spb", kPassBounds, r.time_limit);
      if (r.stop) return 0;
      *out_changed = 1;
      continue;
    }
    break;
  }
  if (any) *out_changed = 1;
  if (*out_changed && !compact_columns(r)) return kPassNoMemory;
  return 0;
}

// Runs the singleton loop and folds its outcome into the round: returns true when the caller
// must return *result at once.
bool run_singletons(Run &r, int eli_started, int first, bool compacted, int *changed, int *limit,
                    int d, int *result) {
  int acted = 0;
  const int g = singleton_loop(r, eli_started, first, compacted, changed, &acted);
  if (acted) *limit = std::max(*limit, d);
  if (g < 0 || g > 2) {
    *result = g;
    return true;
  }
  if (r.stop) {
    *result = r.stop;
    return true;
  }
  return false;
}

int pass_loop(Run &r, int *out_changed) {
  LpPresolveContext *ctx = r.ctx;
  BbLpData &lp = ctx->lp;
  *out_changed = 0;
  int result = 0;
  if (lp.has_nonlinear && r.fill_limit > 100) r.fill_limit = std::max(100, r.fill_limit / 10);
  // The slack step compacted the copies and left them in step and ordered, and it removes
  // nothing: they need no second compaction here, nor in the first singleton loop (on an LP the
  // presolve cannot reduce, each was a scan of the whole matrix that found nothing).
  bool deleted = false;
  for (int i = 0; i < lp.row_count; ++i) {
    if (lp.row_sense[i] != -2 || (lp.row_flags[i] & (kRowIgnored | kRowNonlinear))) continue;
    if (!geneli_record_row_removal(i, ctx, ctx->stack, &r.counters, 1)) return kPassNoMemory;
    deleted = true;
  }
  if (deleted) {
    if (!compact_both(r)) return kPassNoMemory;
    result = 1;
  }
  int d = 0, limit = 2, eli_started = 0, restricted = 1, columns_compact = 1, more = 0;
  int stop_result = 0;
  if (r.has(kPassSingletons) && run_singletons(r, 0, 0, true, &more, &limit, d, &stop_result))
    return stop_result;
  for (;;) {
    int changed = 0;
    bool round_over = false;
    if (r.has(kPassDualBounds)) {
      const int g = r.passes->dual_bounds(ctx, &r.counters);
      if (g < 0 || g == kPassNoMemory) return g;
      if (g > 0) {
        changed = 1;
        log_pass(r, "sdb", kPassDualBounds, r.time_limit);
        columns_compact = 0;
        round_over = true;
      }
    }
    if (!round_over && r.has(kPassDuplicateRows) && d <= limit) {
      const int g = r.passes->duplicate_rows(ctx, &r.counters);
      ++d;
      if (g < 0) return kPassInfeasible;
      if (g == kPassNoMemory) return g;
      if (g > 0) {
        changed = 1;
        log_pass(r, "drp", kPassDuplicateRows, r.time_limit);
      }
    }
    if (!round_over && !r.stop && r.has(kPassDuplicateColumns)) {
      const int g = r.passes->duplicate_columns(ctx, &r.counters);
      if (g < 0 || g == kPassNoMemory) return g;
      if (g > 0) {
        changed = 1;
        if (!compact_columns(r)) return kPassNoMemory;
        log_pass(r, "dcp", kPassDuplicateColumns, r.time_limit);
      }
    }
    if (changed) round_over = true;
    if (!round_over && !r.stop && r.has(kPassElimination)) {
      if (!eli_started) {
        eli_started = 1;
        if (r.has(kPassSingletons) &&
            run_singletons(r, 1, 1, false, &changed, &limit, d, &stop_result))
          return stop_result;
      }
      if (!changed) {
        int infeasible = 0;
        int g = r.passes->elimination(ctx, &r.counters, restricted, r.fill_limit, &infeasible);
        if (g == 0 && restricted && !infeasible) {
          restricted = 0;
          g = r.passes->elimination(ctx, &r.counters, 0, r.fill_limit, &infeasible);
        }
        if (infeasible || g < 0) return kPassInfeasible;
        if (g == kPassNoMemory) return g;
        if (g > 0) {
          limit = std::max(limit, d);
          changed = 1;
          log_pass(r, "eli", kPassElimination, r.time_limit);
        }
      }
    }
    if (r.stop) return r.stop;
    if (!changed) {
      if (more) *out_changed = result = 1;
      break;
    }
    *out_changed = result = 1;
    more = 0;
    if (r.has(kPassSingletons) &&
        run_singletons(r, eli_started, 0, false, &more, &limit, d, &stop_result))
      return stop_result;
    if (!columns_compact) {
      if (!compact_both(r)) return kPassNoMemory;
      columns_compact = 1;
    }
  }
  int acted = 0;
  const int g = r.passes->row_pass(ctx, &r.counters, 1, 1, 0, &acted);
  if (g < 0 || g == kPassNoMemory) return g;
  if (g > 0) {
    *out_changed = result = 1;
    log_pass(r, "sp1", kPassSingletons, r.time_limit);
  }
  return r.stop ? r.stop : result;
}

// Puts the slack columns from `first_slack` on into the row-wise copy, each behind the entries
// of its row. The copies were in step, and every slack column comes after every other column,
// so this is the transpose a rebuild would make, for one move of the entries. False when the
// copy has no room.
bool append_slack_entries(LpPresolveContext *ctx, int first_slack) {
  BbLpData &lp = ctx->lp;
  SparseMatrix *rw = lp.row_matrix;
  const SparseMatrix *cw = lp.col_matrix;
  const int m = lp.row_count;
  auto slack_of = [&](int i) {
    const int s = ctx->row_slack[i] - 1;
    return s >= first_slack ? s : -1;
  };
  int shift = 0;
  for (int i = 0; i < m; ++i) shift += slack_of(i) >= 0 ? 1 : 0;
  rw->num_vectors = m;
  if (rw->start[m] + shift > rw->nz_capacity) return false;
  for (int i = m - 1; i >= 0 && shift > 0; --i) {
    const int begin = rw->start[i], end = rw->start[i + 1];
    const int s = slack_of(i);
    if (s >= 0) {
      rw->index[end + shift - 1] = s;
      rw->value[end + shift - 1] = cw->value[cw->start[s]];
      --shift;
    }
    std::memmove(rw->index + begin + shift, rw->index + begin, sizeof(int) * (end - begin));
    std::memmove(rw->value + begin + shift, rw->value + begin, sizeof(double) * (end - begin));
    rw->start[i + 1] = end + shift + (s >= 0 ? 1 : 0);
  }
  return true;
}

// "ini": one slack column per inequality row. Returns 1 when a slack was added, 0 when none,
// 3 when a push failed.
int add_slacks(Run &r) {
  LpPresolveContext *ctx = r.ctx;
  BbLpData &lp = ctx->lp;
  // The record and the column counts leave the copies in step and ordered.
  if (!compact_in_step(r)) return kPassNoMemory;
  SparseMatrix *cw = lp.col_matrix;
  const int first_slack = lp.col_count;
  int added = 0;
  for (int i = 0; i < lp.row_count; ++i) {
    const int sense = lp.row_sense[i];
    if ((lp.row_flags[i] & (kRowIgnored | kRowNonlinear)) || (sense != 1 && sense != -1)) continue;
    if (lp.extra_col_used == lp.extra_col_capacity) break;
    const int s = lp.col_count;
    if (cw->nz_capacity - cw->start[s] < 1 || !lmatrix_extend_vectors(cw, s + 1)) break;
    int32_t *ints = mippresl_stack_push_ints(ctx->stack, 4);
    if (!ints) return kPassNoMemory;
    ints[0] = sense;
    ints[1] = i;
    ints[2] = s;
    ints[3] = kRecSlackAdded;
    const int p = cw->start[s];
    cw->index[p] = i;
    cw->value[p] = sense;
    cw->start[s + 1] = p + 1;
    ctx->col_status[s] = 1;
    ctx->costs[s] = 0.0;
    ctx->lower[s] = 0.0;
    ctx->upper[s] = 1e30;
    if (ctx->col_basis) {
      if (ctx->row_basis[i] < 0) {
        ctx->col_basis[s] = -1;
      } else {
        ctx->col_basis[s] = ctx->row_basis[i];
        ctx->row_basis[i] = -1;
      }
    }
    ctx->row_slack[i] = s + 1;
    ctx->slack_row[s] = i + 1;
    lp.row_sense[i] = 0;
    ++lp.col_count;
    ++lp.extra_col_used;
    ++r.counters.cols;
    ++r.counters.nnz;
    added = 1;
  }
  if (!append_slack_entries(ctx, first_slack)) return kPassNoMemory;
  return added;
}

// "end": a zero-cost slack whose bound the rest of its row implies goes back into the row as
// its slack. Returns 1 when one did, 0 when none, 3 when a push failed.
int remove_slacks(Run &r) {
  LpPresolveContext *ctx = r.ctx;
  BbLpData &lp = ctx->lp;
  if (!compact_both(r)) return kPassNoMemory;
  const SparseMatrix *cw = lp.col_matrix;
  int converted = 0;
  for (int j = lp.col_count - lp.extra_col_used; j < lp.col_count; ++j) {
    if (ctx->col_status[j] != 1 || ctx->costs[j] != 0.0) continue;
    if (cw->start[j + 1] - cw->start[j] != 1) continue;
    const int row = cw->index[cw->start[j]];
    const double c = cw->value[cw->start[j]];
    if (lp.row_sense[row] != 0 || (lp.row_flags[row] & (kRowIgnored | kRowNonlinear))) continue;
    if (lp.row_flags[row] & kRowStale)
      bblpdata_recompute_row(&lp, ctx->rhs, ctx->lower, ctx->upper, nullptr, nullptr, nullptr, row,
                             ctx->col_status);
    const double lower = ctx->lower[j], upper = ctx->upper[j];
    int min_n = lp.min_finite[row], max_n = lp.max_finite[row];
    double min_r = lp.min_residual[row], max_r = lp.max_residual[row];
    int mark = 0;
    // Take the slack's own terms out of the sums.
    if (lower > -kActivityInfinity) {
      if (c > 0)
        --min_n, min_r += c * lower;
      else
        --max_n, max_r += c * lower;
    } else {
      mark |= 2;
    }
    if (upper < kActivityInfinity) {
      if (c > 0)
        --max_n, max_r += c * upper;
      else
        --min_n, min_r += c * upper;
    } else {
      mark |= 4;
    }
    const int others = lp.term_count[row] - 1;
    const bool max_full = max_n == others, min_full = min_n == others;
    const bool lower_implied =
        (max_full && c > 0 && max_r / c >= lower) || (min_full && c < 0 && min_r / c >= lower);
    const bool upper_implied =
        (max_full && c < 0 && upper >= max_r / c) || (min_full && c > 0 && upper >= min_r / c);
    // Mark 2: the slack's lower bound binds nothing (infinite or implied by the row); mark
    // 4 the same for its upper bound. A slack with one such side and a moderate other bound
    // moves that bound into the row's right-hand side.
    if (lower_implied) mark |= 2;
    if (upper_implied) mark |= 4;
    if (!((mark & 2) && upper < 1e8) && !((mark & 4) && lower > -1e8)) continue;
    if (ctx->col_basis) ctx->row_basis[row] = ctx->col_basis[j] < 0 ? -1 : 0;
    if (!(lp.row_flags[row] & kRowStale)) {
      lp.row_flags[row] |= kRowStale;
      ++lp.stale_count;
    }
    double bound;
    int sense;
    if (lower > -kActivityInfinity && (mark & 4)) {
      ctx->rhs[row] -= lower * c;
      bound = lower;
      sense = c < 0 ? -1 : 1;
    } else {
      ctx->rhs[row] -= upper * c;
      bound = upper;
      sense = c < 0 ? 1 : -1;
    }
    lp.row_sense[row] = sense;
    ctx->col_status[j] = -1;
    --r.counters.cols;
    --r.counters.nnz;
    int32_t *ints;
    double *doubles;
    if (!presolve_push_record(ctx->stack, 4, 2, &ints, &doubles)) return kPassNoMemory;
    ints[0] = sense;
    ints[1] = row;
    ints[2] = j;
    ints[3] = kRecSlackRemoved;
    doubles[0] = c;
    doubles[1] = bound;
    converted = 1;
  }
  if (converted && !compact_both(r)) return kPassNoMemory;
  return converted;
}

// Every array of the working context, allocated once per call.
struct ContextArrays {
  LpPresolveContext ctx{};
  QuadTermList new_terms;
  int32_t *nl_counts = nullptr;  // lent to the stack for the call
  int32_t *nl_rows = nullptr;
  ~ContextArrays() {
    std::free(nl_counts);
    std::free(nl_rows);
    std::free(ctx.lower);
    std::free(ctx.upper);
    std::free(ctx.rhs);
    std::free(ctx.costs);
    std::free(ctx.col_status);
    std::free(ctx.col_basis);
    std::free(ctx.row_basis);
    std::free(ctx.row_slack);
    std::free(ctx.slack_row);
    free_queue(&ctx.changed_rows);
    free_queue(&ctx.changed_cols);
    bblpdata_free(&ctx.lp);
  }
  static void free_queue(ChangeQueue *q) {
    std::free(q->items);
    std::free(q->queued);
  }
};

template <typename T>
int zeroed(T **p, int64_t count) {
  return mem_detail::new_block(p, static_cast<uint64_t>(std::max<int64_t>(count, 1)),
                               MemInit::kZeroed);
}

int make_queue(ChangeQueue *q, int capacity) {
  q->capacity = std::max(capacity, 1);
  int rc = zeroed(&q->items, q->capacity);
  return rc != 0 ? rc : zeroed(&q->queued, q->capacity);
}

// Allocates the context's arrays and reads the model's data into them.
int read_model(SolverModel *model, LpPresolveContext *ctx, int n, int m, int k, int basis_mode) {
  const int64_t cols = static_cast<int64_t>(n) + k;
  int rc = 0;
  if (rc == 0) rc = zeroed(&ctx->lower, cols);
  if (rc == 0) rc = zeroed(&ctx->upper, cols);
  if (rc == 0) rc = zeroed(&ctx->costs, cols);
  if (rc == 0) rc = zeroed(&ctx->rhs, m);
  if (rc == 0) rc = zeroed(&ctx->col_status, cols);
  if (rc == 0) rc = zeroed(&ctx->row_slack, m);
  if (rc == 0) rc = zeroed(&ctx->slack_row, cols);
  if (rc == 0) rc = make_queue(&ctx->changed_rows, m);
  if (rc == 0) rc = make_queue(&ctx->changed_cols, static_cast<int>(cols));
  if (rc != 0) return rc;
  std::copy(model->rhs, model->rhs + m, ctx->rhs);
  std::copy(model->obj_coef, model->obj_coef + n, ctx->costs);
  std::copy(model->lower, model->lower + n, ctx->lower);
  std::copy(model->upper, model->upper + n, ctx->upper);
  const LpSolution *sol = model->lp_solution;
  if (basis_mode == 0 && sol && sol->col_basis && sol->row_basis) {
    rc = zeroed(&ctx->col_basis, cols);
    if (rc == 0) rc = zeroed(&ctx->row_basis, m);
    if (rc != 0) return rc;
    std::copy(sol->col_basis, sol->col_basis + n, ctx->col_basis);
    std::copy(sol->row_basis, sol->row_basis + m, ctx->row_basis);
  }
  return 0;
}

// Column status := live entries of each column; with `linear` zero coefficients are dropped.
int count_columns(BbLpData &lp, int32_t *col_status, int linear) {
  const SparseMatrix *cw = lp.col_matrix;
  bool zeros = false;
  for (int j = 0; j < lp.col_count; ++j) {
    int live = 0;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] != 0.0 || !linear)
        ++live;
      else
        zeros = true;
    }
    col_status[j] = live;
  }
  return zeros ? mippresl_compact_columns(&lp, col_status, 1) : 1;
}

// Per row, the nonlinear nonzeros of the model, lent to the stack with a scratch list of one
// column's nonlinear rows: the removal of a nonlinear column lowers its rows' counts.
int count_nonlinear_entries(SolverModel *model, ContextArrays *arrays, PresolveStack *stack) {
  const int n = model->num_cols, m = model->num_rows;
  int rc = zeroed(&arrays->nl_counts, m);
  if (rc == 0) rc = zeroed(&arrays->nl_rows, m);
  if (rc != 0) return rc;
  for (int j = 0; j < n; ++j) {
    int count = 0;
    rc = query_nlp_column(model, j, &count, arrays->nl_rows, nullptr);
    if (rc != 0) return rc;
    for (int k = 0; k < count; ++k) ++arrays->nl_counts[arrays->nl_rows[k]];
  }
  stack->row_nl_counts = arrays->nl_counts;
  stack->nl_rows = arrays->nl_rows;
  return 0;
}

// The row sums over the bounds the context holds (read_model copied them from the model); the
// right-hand sides are read into a scratch block that leaves with the call.
int compute_row_sums(SolverModel *model, LpPresolveContext *ctx) {
  double *scratch = nullptr;
  if (zeroed(&scratch, model->num_rows) != 0) return ZKERR_OUT_OF_MEMORY;
  const int read = bblpdata_reset_rows(&ctx->lp, model, scratch, 0, ctx->lower, ctx->upper, nullptr,
                                       nullptr, nullptr);
  std::free(scratch);
  return read ? 0 : ZKERR_INTERNAL_ERROR;
}

int stop_code(int stop) {
  return stop == kStopUser ? ZKERR_USER_INTERRUPT : ZKERR_TIME_LIMIT;
}

// The passes, the closing steps and the reduced model. Returns the driver's result.
int run_passes(Run &r, PresolveStack *stack, SolverModel **reduced, int *status, int keep_going) {
  LpPresolveContext *ctx = r.ctx;
  r.counters.rows = ctx->lp.row_count;
  r.counters.cols = ctx->lp.col_count;
  r.counters.nnz = ctx->lp.col_matrix->start[ctx->lp.col_count];
  write_statistics(r);
  r.model->presolve_report = 1;
  log_text(r, "\n\ntpre       ncons      nvars         nnzA      time");
  if (add_slacks(r) == kPassNoMemory) return ZKERR_OUT_OF_MEMORY;
  log_line(r, "ini");
  write_statistics(r);
  dispatch(r, r.time_limit, 1);
  if (r.stop) return stop_code(r.stop);
  int changed = 0;
  const int g = pass_loop(r, &changed);
  if (g == kStopUser || g == kStopTime) return stop_code(g);
  if (g == kPassNoMemory) return ZKERR_OUT_OF_MEMORY;
  if (g == kPassUnbounded)
    *status = kPresolveUnbounded;
  else if (g < 0)
    *status = kPresolveInfeasible;
  bool removed = g > 0;
  if (*status >= 0 && ctx->lp.quad_terms != 0 && r.has(kPassElimination)) {
    const int q = r.passes->quadratic_substitution(ctx, &r.counters);
    if (q == kPassNoMemory) return ZKERR_OUT_OF_MEMORY;
    if (q == 1 || q == 2) {
      log_pass(r, "spq", kPassSingletons, r.time_limit);
      if (r.stop) return stop_code(r.stop);
      removed = true;
    }
  }
  if (!(removed || (changed && *status < 0 && keep_going))) return 0;
  const int e = remove_slacks(r);
  if (e == kPassNoMemory) return ZKERR_OUT_OF_MEMORY;
  if (e == 1) {
    log_line(r, "end");
    ++r.pass_count;
    r.last_pass = kPassSingletons;
    write_statistics(r);
    dispatch(r, -1.0, 1);
    r.stop = 0;
  }
  const int built = r.passes->build_reduced_model(ctx, &r.counters, reduced);
  stack->presolve_status = *status;
  switch (built) {
    case 0:
      *status = kPresolveNoModel;
      stack->int_top = stack->double_top = 0;
      return 0;
    case 1:
      *status = kPresolveReduced;
      return 0;
    case 2:
      stack->solved_objective = ctx->lp.obj_constant;
      if (*status >= 0) *status = kPresolveSolved;
      return 0;
    case -2:
      *status = kPresolveNotEvaluable;
      return 0;
    default:
      return ZKERR_OUT_OF_MEMORY;
  }
}

}  // namespace

const GenprePasses &genpre_passes() {
  return *g_passes;
}

void genpre_set_passes(const GenprePasses *passes) {
  g_passes = passes ? passes : &kDefaultPasses;
}

int genpre_presolve(SolverModel *model, SolverModel **reduced, PresolveStack *stack, int level,
                    int fill_limit, int print_level, double time_limit, int *status, int basis_mode,
                    int keep_going, int linear) {
  *reduced = nullptr;
  *status = kPresolveNoModel;
  stack->presolve_level = level;
  stack->linear_only = linear;
  int rc = query_data_readable(model);
  if (rc != 0) return rc;
  const int n = model->num_cols, m = model->num_rows;
  const int nnz = model->num_nz;
  int k = 0;
  for (int i = 0; i < m; ++i)
    if (model->con_types[i] != 'E') ++k;
  const int64_t spare64 = nnz / (m + 1) <= 500
                              ? std::max(1000, m) + static_cast<int64_t>(n) + nnz / 2
                              : std::max(1000, m) + static_cast<int64_t>(n) / 10 + nnz / 100;
  const int spare = static_cast<int>(std::min<int64_t>(spare64, INT32_MAX / 4));
  ContextArrays arrays;
  LpPresolveContext *ctx = &arrays.ctx;
  const double zero_tol = std::max(1e-10, model->lp_params->lp_aij_zerotol);
  // The passes keep their bounds and right-hand sides in the context (read_model): the record
  // holds no second copy of them.
  rc = bblpdata_create(model, 0, 1, &ctx->lp, 0, k, spare, zero_tol / 100, 1, 0);
  if (rc != 0) return rc;
  BbLpData &lp = ctx->lp;
  lp.coef_tol = zero_tol;
  if (linear) {
    std::fill(lp.col_flags.begin(), lp.col_flags.end(), 0);
    for (int i = 0; i < m; ++i) lp.row_flags[i] &= ~kRowNonlinear;
    for (unsigned char &f : lp.row_nonlinear) f &= ~kRowNonlinear;
    lp.nonlinear_rows = lp.has_nonlinear = lp.quad_terms = 0;
  }
  stack->obj_sense = lp.obj_sign;
  if (!mippresl_create_stack(stack, 3 * (n + m))) return ZKERR_OUT_OF_MEMORY;
  stack->presolve_level = level;
  stack->linear_only = linear;
  stack->model = model;
  stack->orig_ncols = n;
  stack->orig_nrows = m;
  stack->partner_budget = 2 * (static_cast<int64_t>(nnz) + n + m);
  ctx->basis_flag = (basis_mode == 0 || basis_mode == 2) ? 1 : 0;
  stack->basis_mapped = ctx->basis_flag;
  ctx->stack = stack;
  ctx->new_quadratic_terms = &arrays.new_terms;
  ctx->params = model->lp_params;
  ctx->level = level;
  rc = read_model(model, ctx, n, m, k, basis_mode);
  if (rc == 0 && !linear && model->nlp_nz > 0) rc = count_nonlinear_entries(model, &arrays, stack);
  if (rc != 0) return rc;
  if (!count_columns(lp, ctx->col_status, linear)) return ZKERR_OUT_OF_MEMORY;
  if ((rc = compute_row_sums(model, ctx)) != 0) return rc;
  Run r{};
  r.model = model;
  r.ctx = ctx;
  r.passes = g_passes;
  r.level = level;
  r.fill_limit = fill_limit;
  r.print_level = model->log_cb ? print_level : 0;
  r.time_limit = time_limit;
  r.counters.model = model;
  const LpSolution *sol = model->lp_solution;
  const bool solving = sol && (sol->start.seconds != 0 || sol->start.milliseconds != 0);
  r.counters.start = solving ? sol->start : tstamp_now();
  if (level != 0) rc = run_passes(r, stack, reduced, status, keep_going);
  log_text(r, "\n\n");
  model->presolve_report = 0;
  stack->row_nl_counts = stack->nl_rows = nullptr;  // the arrays go with the call
  if (rc == 0) {
    mippresl_stack_reserve_ints(stack, stack->int_top + 1);
    mippresl_stack_reserve_doubles(stack, stack->double_top + 1);
  }
  return rc;
}
